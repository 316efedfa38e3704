/*
 * Stores the two input texts, has the subclass work out Y from them and announces the result.
 * Subclasses supply Compute and may change the number of inputs and their captions; the port
 * handling here follows those hooks.
 */
#include "flow/flowmodeldigitalbase.h"

#include "flow/ndbitdata.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

unsigned int CFlowModelDigitalBase::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? InputCount() : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelDigitalBase::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelDigitalBase::portCaption(PortType enPortType, PortIndex nIndex) const
{
    // The limit comes from InputCount, so a node with one input gives no caption for index 1.
    if (nIndex >= portCount(enPortType))
        return QString();
    if (enPortType == PortType::Out)
        return QStringLiteral("Y");
    if (SetResetCaptions())
        return nIndex == 0 ? QStringLiteral("S") : QStringLiteral("R");
    return nIndex == 0 ? QStringLiteral("X1") : QStringLiteral("X2");
}

QtNodes::NodeDataType CFlowModelDigitalBase::dataType(PortType, PortIndex) const
{
    return CNDBITData().type();
}

void CFlowModelDigitalBase::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex == 0)
        m_strX1 = strValue;
    else if (nIndex == 1)
        m_strX2 = strValue;
    else
        return;
    // Runs after the new text is stored, because Compute takes its inputs from the fields.
    Compute();
    emit dataUpdated(0);
}

QString CFlowModelDigitalBase::outputData(PortIndex nIndex)
{
    return nIndex == 0 ? m_strY : QString();
}

QWidget *CFlowModelDigitalBase::embeddedWidget()
{
    return nullptr;
}
