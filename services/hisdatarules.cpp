/*
 * Turns numbers, column lists and values into SQL text and decisions, without touching a database
 * itself. HisColumnDataIDs cleans a selection before it becomes columns; PlanHisColumnFixes
 * compares it with a table's columns, and HisColumnFixSql turns each resulting step into a
 * statement. For a row, HisInsertSql and HisRowValues must be given the same ID list, as values
 * meet their placeholders by position.
 */
#include "services/hisdatarules.h"

#include "model/configrecords.h"
#include "services/hisdatanames.h"

#include <QHash>
#include <QSet>

namespace {

// A day is 86,400,000 milliseconds, which fits a signed 32-bit int.
constexpr quint32 HIS_SAVE_INTVL_MAX = 24u * 3600u;

const QLatin1String COL_ID("id");
const QLatin1String COL_DTIME("dtime");

// Names here come only from the naming functions; quoting them anyway keeps
// every statement safe whatever a name holds.
QString Quoted(const QString &strName)
{
    QString strText = strName;
    strText.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + strText + QLatin1Char('"');
}

QString QuotedTable(quint32 nDeviceID)
{
    return Quoted(GetHisDataTblName(nDeviceID));
}

bool HasColumn(const QStringList &lstColumns, const QString &strName)
{
    // SQLite compares column names without case.
    return lstColumns.contains(strName, Qt::CaseInsensitive);
}

} // namespace

quint32 HisSaveIntvlSecs(quint32 nSecs)
{
    if (nSecs == 0)
        return HIS_SAVE_INTVL_DEFAULT;
    return qMin(nSecs, HIS_SAVE_INTVL_MAX);
}

bool IsHisRecordState(quint16 nState, int nDeviceType)
{
    if (nDeviceType == DEV_TYPE_MB_SLAVE)
        return nState != DEV_STATE_STOPPED;
    return nState == DEV_STATE_REPLY_OK || nState == DEV_STATE_CYCLIC_OK;
}

QList<quint32> HisColumnDataIDs(const QList<quint32> &lstSelection)
{
    QList<quint32> lstIDs;
    QSet<quint32> setSeen;
    // {5, 0, 3, 5} gives {5, 3}: the first occurrence keeps its place. A repeat left in would name
    // one column twice, which SQLite refuses in a create statement.
    for (quint32 nDataID : lstSelection) {
        if (nDataID == 0 || setSeen.contains(nDataID))
            continue;
        setSeen.insert(nDataID);
        lstIDs.append(nDataID);
    }
    return lstIDs;
}

namespace {

// Values are kept as the text they were recorded as. A column declared
// "string" has numeric affinity in SQLite: "1.50" came back as 1.5, "007"
// as 7 and a large 64-bit value rounded.
const char HIS_VALUE_TYPE[] = "text";

} // namespace

QString HisCreateTableSql(quint32 nDeviceID, const QList<quint32> &lstDataIDs)
{
    // As integer primary key, id is filled by SQLite itself, so HisInsertSql can leave it out.
    QString strSql = QStringLiteral("create table if not exists %1(%2 integer primary key, %3 datetime")
                         .arg(QuotedTable(nDeviceID), Quoted(COL_ID), Quoted(COL_DTIME));
    for (quint32 nDataID : HisColumnDataIDs(lstDataIDs))
        strSql += QStringLiteral(", %1 %2").arg(Quoted(GetHisDataColName(nDataID)), QLatin1String(HIS_VALUE_TYPE));
    return strSql + QLatin1Char(')');
}

QString HisDropTableSql(quint32 nDeviceID)
{
    return QStringLiteral("drop table if exists %1").arg(QuotedTable(nDeviceID));
}

// Additions are listed before drops. With columns id, dtime, D_1, D_2 and selection {2, 3}, the
// plan adds D_3 and then drops D_1.
QList<HIS_COLUMN_FIX_S> PlanHisColumnFixes(const QStringList &lstColumns, const QList<quint32> &lstDataIDs)
{
    QList<HIS_COLUMN_FIX_S> lstFixes;
    if (!HasColumn(lstColumns, COL_DTIME))
        lstFixes.append({true, COL_DTIME, QStringLiteral("datetime")});
    // Plain integer, because SQLite cannot add a primary key column to an existing table.
    if (!HasColumn(lstColumns, COL_ID))
        lstFixes.append({true, COL_ID, QStringLiteral("integer")});
    const QList<quint32> lstSelected = HisColumnDataIDs(lstDataIDs);
    for (quint32 nDataID : lstSelected) {
        const QString strName = GetHisDataColName(nDataID);
        if (!HasColumn(lstColumns, strName))
            lstFixes.append({true, strName, QLatin1String(HIS_VALUE_TYPE)});
    }
    const QSet<quint32> setSelected(lstSelected.cbegin(), lstSelected.cend());
    for (const QString &strColumn : lstColumns) {
        // This match is exact while HasColumn ignores case: a column d_5 keeps D_5 from being
        // added, yet gives 0 here and is not dropped.
        const quint32 nDataID = HisDataColDataID(strColumn);
        if (nDataID != 0 && !setSelected.contains(nDataID))
            lstFixes.append({false, strColumn, QString()});
    }
    return lstFixes;
}

QString HisColumnFixSql(quint32 nDeviceID, const HIS_COLUMN_FIX_S &stFix)
{
    // The type goes into the statement unquoted, so it must stay one of the fixed words the plan
    // sets.
    if (stFix.bAdd)
        return QStringLiteral("alter table %1 add column %2 %3").arg(QuotedTable(nDeviceID), Quoted(stFix.strName),
                                                                     stFix.strType);
    return QStringLiteral("alter table %1 drop column %2").arg(QuotedTable(nDeviceID), Quoted(stFix.strName));
}

QList<quint32> HisTableDataIDs(const QStringList &lstColumns)
{
    QList<quint32> lstIDs;
    for (const QString &strColumn : lstColumns) {
        const quint32 nDataID = HisDataColDataID(strColumn);
        if (nDataID != 0)
            lstIDs.append(nDataID);
    }
    return lstIDs;
}

QString HisInsertSql(quint32 nDeviceID, const QList<quint32> &lstDataIDs)
{
    QString strColumns = Quoted(COL_DTIME);
    // The first mark is for dtime, so the value at index i binds at i + 1. IDs {3, 7} give the
    // columns "dtime","D_3","D_7" and values(?,?,?).
    QString strMarks = QStringLiteral("?");
    for (quint32 nDataID : lstDataIDs) {
        strColumns += QLatin1Char(',') + Quoted(GetHisDataColName(nDataID));
        strMarks += QLatin1String(",?");
    }
    return QStringLiteral("insert into %1(%2) values(%3)").arg(QuotedTable(nDeviceID), strColumns, strMarks);
}

QString HisRowTimeText(const QDateTime &objTime)
{
    // Fixed width, largest unit first and a 24-hour clock: sorting these texts also sorts the
    // times.
    return objTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QStringList HisRowValues(const QList<quint32> &lstDataIDs, const DTL_DATA_VALUE &objValues)
{
    QHash<quint32, QString> hashValues;
    hashValues.reserve(objValues.size());
    for (const DATA_VALUE_S &stValue : objValues)
        hashValues.insert(stValue.nDataID, stValue.strValue);
    QStringList lstTexts;
    lstTexts.reserve(lstDataIDs.size());
    for (quint32 nDataID : lstDataIDs) {
        // A missing ID and a null value both come back null here, so one test covers both.
        const QString strValue = hashValues.value(nDataID);
        lstTexts.append(strValue.isNull() ? QStringLiteral("") : strValue);
    }
    return lstTexts;
}
