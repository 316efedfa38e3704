/*
 * Marks its data with one fixed type shared by decimal ports.
 */
#include "flow/decimaldata.h"

QtNodes::NodeDataType DecimalData::type() const
{
    return QtNodes::NodeDataType{QStringLiteral("decimal"), QStringLiteral("Decimal")};
}
