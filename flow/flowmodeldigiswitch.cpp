/*
 * Routes one of two bit inputs to the output, as chosen by a third. Every delivery to a known port
 * stores its text, picks Y again from all the stored texts and announces it.
 */
#include "flow/flowmodeldigiswitch.h"

#include "flow/flowvalues.h"
#include "flow/ndbitdata.h"


using QtNodes::PortIndex;
using QtNodes::PortType;

QString CFlowModelDigiSwitch::caption() const
{
    return QStringLiteral("SW-D");
}

QString CFlowModelDigiSwitch::name() const
{
    return QStringLiteral("S_SW_D");
}

unsigned int CFlowModelDigiSwitch::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 3 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelDigiSwitch::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelDigiSwitch::portCaption(PortType enPortType, PortIndex nIndex) const
{
    // The range check keeps the index inside the caption table below.
    if (nIndex >= portCount(enPortType))
        return QString();
    if (enPortType == PortType::Out)
        return QStringLiteral("Y");
    static const char *const s_arrInputs[] = {"sw", "X1", "X2"};
    return QString::fromLatin1(s_arrInputs[nIndex]);
}

QtNodes::NodeDataType CFlowModelDigiSwitch::dataType(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In && nIndex == 0)
        return CNDBITData().type();
    return CNDBITData().type();
}

void CFlowModelDigiSwitch::setInputData(const QString &strValue, PortIndex nIndex)
{
    switch (nIndex) {
    case 0: m_strSw = strValue; break;
    case 1: m_strX1 = strValue; break;
    case 2: m_strX2 = strValue; break;
    default: return;
    }
    // Without a switch value there is no choice to make, so Y is emptied even if X1 and X2 hold
    // texts. With sw "0", X1 "1" and X2 "0", Y is "1".
    if (m_strSw.isEmpty())
        m_strY.clear();
    else
        m_strY = IsFlowBitSet(m_strSw) ? m_strX2 : m_strX1;
    // Sent even when the input that is not selected changed and Y stayed the same.
    emit dataUpdated(0);
}

QString CFlowModelDigiSwitch::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelDigiSwitch::embeddedWidget()
{
    return nullptr;
}
