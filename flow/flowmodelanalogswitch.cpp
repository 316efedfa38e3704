/*
 * Node that passes on one of two inputs, chosen by a switch bit. setInputData keeps the latest
 * text of all three inputs, so turning the switch can bring out a value that arrived earlier. An
 * input that is not selected is stored without an announcement.
 */
#include "flow/flowmodelanalogswitch.h"

#include "flow/flowvalues.h"
#include "flow/ndbitdata.h"
#include "flow/decimaldata.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

QString CFlowModelAnalogSwitch::caption() const
{
    return QStringLiteral("SW-A");
}

QString CFlowModelAnalogSwitch::name() const
{
    return QStringLiteral("S_SW_A");
}

unsigned int CFlowModelAnalogSwitch::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 3 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelAnalogSwitch::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelAnalogSwitch::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (nIndex >= portCount(enPortType))
        return QString();
    if (enPortType == PortType::Out)
        return QStringLiteral("Y");
    static const char *const s_arrInputs[] = {"sw", "X1", "X2"};
    return QString::fromLatin1(s_arrInputs[nIndex]);
}

QtNodes::NodeDataType CFlowModelAnalogSwitch::dataType(PortType enPortType, PortIndex nIndex) const
{
    // Only the switch input carries a bit; X1, X2 and Y are decimal numbers.
    if (enPortType == PortType::In && nIndex == 0)
        return CNDBITData().type();
    return DecimalData().type();
}

void CFlowModelAnalogSwitch::setInputData(const QString &strValue, PortIndex nIndex)
{
    switch (nIndex) {
    case 0:
        m_strSw = strValue;
        // Only the exact texts select: with X1 = 5 and X2 = 7, "0" gives 5 and "1" gives 7. Any
        // other switch text, an empty one included, empties the output.
        m_strY = m_strSw == QLatin1String("1") ? m_strX2 : m_strSw == QLatin1String("0") ? m_strX1 : QString();
        break;
    case 1:
        m_strX1 = strValue;
        // Y does not depend on X1 unless the switch is "0", so the value is only kept for later
        // and nothing is announced.
        if (m_strSw != QLatin1String("0"))
            return;
        m_strY = m_strX1;
        break;
    case 2:
        m_strX2 = strValue;
        if (m_strSw != QLatin1String("1"))
            return;
        m_strY = m_strX2;
        break;
    default:
        return;
    }
    emit dataUpdated(0);
}

QString CFlowModelAnalogSwitch::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelAnalogSwitch::embeddedWidget()
{
    return nullptr;
}
