/*
 * Builds the history file, table and column names from a date or a number, and turns table and
 * column names back into their numbers. Both directions share the two prefixes and the reverse
 * lookups go through CanonicalID, so changing a prefix makes existing tables or columns
 * unrecognised.
 */
#include "services/hisdatanames.h"

#include "app/syspara.h"

namespace {

const QLatin1String TBL_PREFIX("hisdata_");
const QLatin1String COL_PREFIX("D_");

// The number after the prefix when the text is the prefix followed by the
// canonical decimal form of a non-zero 32-bit number; 0 otherwise.
quint32 CanonicalID(const QString &strName, QLatin1String strPrefix)
{
    if (!strName.startsWith(strPrefix))
        return 0;
    const QString strDigits = strName.mid(strPrefix.size());
    // Ten digits are enough for 4294967295; refusing a leading zero also refuses "0" itself.
    if (strDigits.isEmpty() || strDigits.size() > 10 || strDigits.startsWith(QLatin1Char('0')))
        return 0;
    for (const QChar objChar : strDigits) {
        if (objChar < QLatin1Char('0') || objChar > QLatin1Char('9'))
            return 0;
    }
    bool bOk = false;
    const qulonglong nValue = strDigits.toULongLong(&bOk);
    // Ten digits can still exceed 32 bits: "D_4294967296" gets this far and gives 0.
    return bOk && nValue <= 0xFFFFFFFFull ? quint32(nValue) : 0;
}

} // namespace

QString GetHisDataDayText(const QDate &objDate)
{
    return objDate.toString(QStringLiteral("yyyyMMdd"));
}

QString GetHisDataDbPath(const QDate &objDate)
{
    return GetDataPath() + QStringLiteral("/db_file/hisdata%1.db").arg(GetHisDataDayText(objDate));
}

QString GetHisDataTblName(quint32 nDeviceID)
{
    return TBL_PREFIX + QString::number(nDeviceID);
}

QString GetHisDataColName(quint32 nDataID)
{
    return COL_PREFIX + QString::number(nDataID);
}

quint32 HisDataTblDeviceID(const QString &strTable)
{
    return CanonicalID(strTable, TBL_PREFIX);
}

quint32 HisDataColDataID(const QString &strColumn)
{
    return CanonicalID(strColumn, COL_PREFIX);
}
