/*
 * Types both ports as bits and reduces the text read to "1", "0" or empty.
 */
#include "flow/flowmodeldevdatadigital.h"

#include "flow/decimaldata.h"
#include "flow/ndbitdata.h"

QtNodes::NodeDataType CFlowModelDevDataDigital::dataType(QtNodes::PortType enPortType, QtNodes::PortIndex) const
{
    if (enPortType == QtNodes::PortType::In)
        return CNDBITData().type();
    return CNDBITData().type();
}

QString CFlowModelDevDataDigital::OutputFor(const QString &strRead) const
{
    // Tested first, since the comparison below would turn a missing value into "0".
    if (strRead.isEmpty())
        return QString();
    return strRead == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
}
