/*
 * Turns a stream of arriving values into a two-state output, whatever the values say. The state is
 * the output text itself, and it changes before dataUpdated(0) is emitted, so a receiver that
 * reads outputData() during the signal gets the new text.
 */
#include "flow/flowmodeltriggerpulse.h"

#include "flow/ndbitdata.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

unsigned int CFlowModelTriggerPulse::portCount(PortType enPortType) const
{
    return enPortType == PortType::None ? 0 : 1;
}

bool CFlowModelTriggerPulse::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelTriggerPulse::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (nIndex != 0)
        return QString();
    if (enPortType == PortType::In)
        return QStringLiteral("X");
    return enPortType == PortType::Out ? QStringLiteral("Y") : QString();
}

QtNodes::NodeDataType CFlowModelTriggerPulse::dataType(PortType, PortIndex) const
{
    return CNDBITData().type();
}

void CFlowModelTriggerPulse::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex != 0 || strValue.isEmpty())
        return;
    // The initial empty text counts as not "1", so the arrivals "0", "5", "5" give "1", "0", "1".
    m_strY = m_strY == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
    emit dataUpdated(0);
}

QString CFlowModelTriggerPulse::outputData(PortIndex)
{
    return m_strY;
}
