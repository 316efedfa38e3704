/*
 * Merges four number inputs into one output: the value that arrived last wins, whichever port it
 * came in on. The inputs are not remembered separately, so removing the connection that delivered
 * last leaves its value standing.
 */
#include "flow/flowmodeldatamux.h"

#include "flow/decimaldata.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

QString CFlowModelDataMux::caption() const
{
    return QStringLiteral("DATA-MUX");
}

QString CFlowModelDataMux::name() const
{
    return QStringLiteral("DataMux");
}

unsigned int CFlowModelDataMux::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 4 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelDataMux::portCaptionVisible(PortType, PortIndex) const
{
    return false;
}

QString CFlowModelDataMux::portCaption(PortType, PortIndex) const
{
    return QString();
}

QtNodes::NodeDataType CFlowModelDataMux::dataType(PortType, PortIndex) const
{
    return DecimalData().type();
}

void CFlowModelDataMux::setInputData(const QString &strValue, PortIndex)
{
    // An input that empties (a removed connection) says nothing new.
    if (strValue.isEmpty())
        return;
    // The same text again is announced again, since there is no comparison with the old value.
    m_strY = strValue;
    emit dataUpdated(0);
}

QString CFlowModelDataMux::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelDataMux::embeddedWidget()
{
    return nullptr;
}
