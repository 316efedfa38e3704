/*
 * Node that merges four bit inputs into one output, where the last non-empty text to arrive wins.
 * setInputData overwrites m_strY and announces it; no input is remembered by itself.
 */
#include "flow/flowmodelbitmux.h"

#include "flow/ndbitdata.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

QString CFlowModelBitMux::caption() const
{
    return QStringLiteral("BIT-MUX");
}

QString CFlowModelBitMux::name() const
{
    return QStringLiteral("BitMux");
}

unsigned int CFlowModelBitMux::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 4 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelBitMux::portCaptionVisible(PortType, PortIndex) const
{
    return false;
}

QString CFlowModelBitMux::portCaption(PortType, PortIndex) const
{
    return QString();
}

QtNodes::NodeDataType CFlowModelBitMux::dataType(PortType, PortIndex) const
{
    return CNDBITData().type();
}

// The port index does not matter: "1" on input 0 followed by "0" on input 3 leaves "0".
void CFlowModelBitMux::setInputData(const QString &strValue, PortIndex)
{
    // An input that empties (a removed connection) says nothing new.
    if (strValue.isEmpty())
        return;
    m_strY = strValue;
    // Announced even when the text equals the previous one.
    emit dataUpdated(0);
}

QString CFlowModelBitMux::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelBitMux::embeddedWidget()
{
    return nullptr;
}
