/*
 * Types the port as decimal; the base does the writing.
 */
#include "flow/flowmodeldevcmdanalog.h"

#include "flow/decimaldata.h"

QtNodes::NodeDataType CFlowModelDevCMDAnalog::dataType(QtNodes::PortType, QtNodes::PortIndex) const
{
    return DecimalData().type();
}
