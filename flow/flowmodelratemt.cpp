/*
 * Compares the speed at which X changes with the threshold R and announces a bit. Each measured X
 * becomes the reference for the next one, together with a restarted clock. An empty text at either
 * input sets Y to "0", announces it and forgets the reference, so the following X only sets a new
 * one.
 */
#include "flow/flowmodelratemt.h"

#include "flow/decimaldata.h"
#include "flow/ndbitdata.h"
#include "flow/flowvalues.h"

#include <cmath>

using QtNodes::PortIndex;
using QtNodes::PortType;

QString CFlowModelRateMt::caption() const
{
    return QStringLiteral("RATE-M");
}

QString CFlowModelRateMt::name() const
{
    return QStringLiteral("RateChangeMt");
}

unsigned int CFlowModelRateMt::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 2 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelRateMt::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelRateMt::portCaption(PortType enPortType, PortIndex nIndex) const
{
    static const char *const s_apszIn[] = {"R", "X"};
    static const char *const s_apszOut[] = {"Y"};
    if (nIndex >= portCount(enPortType))
        return QString();
    return QString::fromLatin1(enPortType == PortType::In ? s_apszIn[nIndex] : s_apszOut[nIndex]);
}

QtNodes::NodeDataType CFlowModelRateMt::dataType(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In)
        return DecimalData().type();
    return CNDBITData().type();
}

void CFlowModelRateMt::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex == 0) {
        m_strR = strValue;
        if (m_strR.isEmpty()) {
            m_strY = QStringLiteral("0");
            m_strLastX.clear();
            emit dataUpdated(0);
        }
        // A new threshold does not judge the last X again; it applies from the next X on.
        return;
    }
    if (nIndex != 1)
        return;
    if (strValue.isEmpty()) {
        m_strY = QStringLiteral("0");
        m_strLastX.clear();
        emit dataUpdated(0);
        return;
    }
    if (m_strLastX.isEmpty()) {
        m_strLastX = strValue;
        m_objElapsed.start();
        return;
    }
    // Without R neither the reference nor the clock moves, so the first X after R arrives is
    // measured against the older reference.
    if (m_strR.isEmpty())
        return;
    // A zero elapsed time makes a change infinitely fast and no change nan,
    // which compares false.
    const double fDt = double(m_objElapsed.elapsed()) / 1000.0;
    // Rises and falls count alike. From 10 to 16 in 2 s the rate is 3, which gives "1" for R 3 and
    // "0" for R 4.
    const double fRate = std::fabs(ReadFlowNumber(strValue) - ReadFlowNumber(m_strLastX)) / fDt;
    m_strY = fRate >= std::fabs(ReadFlowNumber(m_strR)) ? QStringLiteral("1") : QStringLiteral("0");
    // Announced for each measured X, even when Y keeps its value.
    emit dataUpdated(0);
    m_strLastX = strValue;
    m_objElapsed.start();
}

QString CFlowModelRateMt::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelRateMt::embeddedWidget()
{
    return nullptr;
}
