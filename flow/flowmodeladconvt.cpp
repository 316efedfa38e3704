/*
 * Node that turns a number into a bit. setInputData stores the bit as text and announces output 0,
 * and outputData hands the stored text out.
 */
#include "flow/flowmodeladconvt.h"

#include "flow/decimaldata.h"
#include "flow/ndbitdata.h"
#include "flow/flowvalues.h"

#include <cfloat>
#include <cmath>

using QtNodes::PortIndex;
using QtNodes::PortType;

QString CFlowModelADConvt::caption() const
{
    return QStringLiteral("ADC");
}

QString CFlowModelADConvt::name() const
{
    return QStringLiteral("ADConvt");
}

unsigned int CFlowModelADConvt::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 1 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelADConvt::portCaptionVisible(PortType, PortIndex) const
{
    return false;
}

QString CFlowModelADConvt::portCaption(PortType, PortIndex) const
{
    return QString();
}

QtNodes::NodeDataType CFlowModelADConvt::dataType(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In)
        return DecimalData().type();
    return CNDBITData().type();
}

// A magnitude below DBL_EPSILON (about 2.2e-16) counts as zero, so 1e-17 gives "0" while 0.001 and
// -3 give "1". A nan fails the comparison and gives "1" too.
void CFlowModelADConvt::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex != 0)
        return;
    // Negative values are set bits too; an empty text reads as 0.
    m_strY = std::fabs(ReadFlowNumber(strValue)) < DBL_EPSILON ? QStringLiteral("0") : QStringLiteral("1");
    // Sent after m_strY is set, so a receiver that reads the output at once gets the new bit.
    emit dataUpdated(0);
}

QString CFlowModelADConvt::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelADConvt::embeddedWidget()
{
    return nullptr;
}
