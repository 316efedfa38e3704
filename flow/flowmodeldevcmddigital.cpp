/*
 * Types the port as a bit; the base does the writing.
 */
#include "flow/flowmodeldevcmddigital.h"

#include "flow/ndbitdata.h"

QtNodes::NodeDataType CFlowModelDevCMDDigital::dataType(QtNodes::PortType, QtNodes::PortIndex) const
{
    return CNDBITData().type();
}
