/*
 * Draws a random integer for each non-empty text at X, keeps it as text in m_strY and announces it
 * through dataUpdated. The content of the trigger does not matter, so "0" draws just as "1" does.
 */
#include "flow/flowmodelrandom.h"

#include "flow/decimaldata.h"
#include "flow/ndbitdata.h"
#include "flow/flowvalues.h"

#include <QRandomGenerator>

using QtNodes::PortIndex;
using QtNodes::PortType;

QString CFlowModelRandom::caption() const
{
    return QStringLiteral("RAND");
}

QString CFlowModelRandom::name() const
{
    return QStringLiteral("RandomNum");
}

unsigned int CFlowModelRandom::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 1 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelRandom::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelRandom::portCaption(PortType enPortType, PortIndex nIndex) const
{
    static const char *const s_apszIn[] = {"X"};
    static const char *const s_apszOut[] = {"Y"};
    if (nIndex >= portCount(enPortType))
        return QString();
    return QString::fromLatin1(enPortType == PortType::In ? s_apszIn[nIndex] : s_apszOut[nIndex]);
}

QtNodes::NodeDataType CFlowModelRandom::dataType(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In)
        return CNDBITData().type();
    return DecimalData().type();
}

void CFlowModelRandom::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex != 0 || strValue.isEmpty())
        return;
    // The next 32-bit value scaled onto 0..9999 and cut to an integer.
    const quint64 nDraw = QRandomGenerator64::global()->QRandomGenerator::generate();
    // The product stays below 2^46 and fits 64 bits. A draw of 2^31 gives 5000, and the largest
    // draw, 2^32 - 1, gives 9999, so 10000 is not reached.
    m_strY = FormatFlowNumber(double((nDraw * 10000U) >> 32));
    emit dataUpdated(0);
}

QString CFlowModelRandom::outputData(PortIndex)
{
    // Empty until the first draw; reading it does not draw again.
    return m_strY;
}

QWidget *CFlowModelRandom::embeddedWidget()
{
    return nullptr;
}
