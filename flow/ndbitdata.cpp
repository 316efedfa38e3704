/*
 * Identifies bit data to QtNodes by its own type id.
 */
#include "flow/ndbitdata.h"

QtNodes::NodeDataType CNDBITData::type() const
{
    return QtNodes::NodeDataType{QStringLiteral("bool"), QStringLiteral("Bool")};
}
