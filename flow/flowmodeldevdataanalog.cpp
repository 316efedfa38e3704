/*
 * Gives the trigger the bit type and the output the decimal type, and passes the read text on
 * without conversion.
 */
#include "flow/flowmodeldevdataanalog.h"

#include "flow/decimaldata.h"
#include "flow/ndbitdata.h"

QtNodes::NodeDataType CFlowModelDevDataAnalog::dataType(QtNodes::PortType enPortType, QtNodes::PortIndex) const
{
    if (enPortType == QtNodes::PortType::In)
        return CNDBITData().type();
    return DecimalData().type();
}

QString CFlowModelDevDataAnalog::OutputFor(const QString &strRead) const
{
    return strRead;
}
