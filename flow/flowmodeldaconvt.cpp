/*
 * Passes a bit text unchanged from an input of bit type to an output of number type, so that a bit
 * can feed nodes that take numbers. Only the declared port types differ; the text itself, an empty
 * one included, is kept and announced at once.
 */
#include "flow/flowmodeldaconvt.h"

#include "flow/decimaldata.h"
#include "flow/ndbitdata.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

QString CFlowModelDAConvt::caption() const
{
    return QStringLiteral("DAC");
}

QString CFlowModelDAConvt::name() const
{
    return QStringLiteral("DAConvt");
}

unsigned int CFlowModelDAConvt::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 1 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelDAConvt::portCaptionVisible(PortType, PortIndex) const
{
    return false;
}

QString CFlowModelDAConvt::portCaption(PortType, PortIndex) const
{
    return QString();
}

QtNodes::NodeDataType CFlowModelDAConvt::dataType(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In)
        return CNDBITData().type();
    return DecimalData().type();
}

void CFlowModelDAConvt::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex != 0)
        return;
    // Stored before the announcement, so outputData() already gives the new text.
    m_strY = strValue;
    emit dataUpdated(0);
}

QString CFlowModelDAConvt::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelDAConvt::embeddedWidget()
{
    return nullptr;
}
