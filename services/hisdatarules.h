#pragma once

// The rules of history recording that need no database: the recording
// interval, which device states get a row, the statements on a device's
// table, the repair of its columns and the texts of one row. Every table
// and column name in a statement is made from numbers here and quoted.

#include "comm/runtimerecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Seconds between rows when the setting holds none.
constexpr quint32 HIS_SAVE_INTVL_DEFAULT = 10;

// The interval the history timer runs with: 0 (a missing or damaged
// setting) gives the default; beyond a day it is held at a day, so the
// period in milliseconds stays within the timer's range.
quint32 HisSaveIntvlSecs(quint32 nSecs);

// Only a device that answers well gets a row: running after a good reply,
// or cycling after one. A simulated slave's values are its own, whoever
// polls it (or nobody): it gets a row while it is not stopped.
bool IsHisRecordState(quint16 nState, int nDeviceType);

// The selection as columns are made from it: in order, without 0 and
// without repeats.
QList<quint32> HisColumnDataIDs(const QList<quint32> &lstSelection);

// "create table if not exists" with id, dtime and one column per data ID.
QString HisCreateTableSql(quint32 nDeviceID, const QList<quint32> &lstDataIDs);
QString HisDropTableSql(quint32 nDeviceID);

// One step of bringing an existing table in line with the selection.
struct HIS_COLUMN_FIX_S
{
    bool bAdd = true;
    QString strName;
    QString strType; // for an added column
};

// The steps for a table with these columns: dtime and id added when
// missing, a column added for each selected data point that has none (in
// selection order), and every data column no longer selected dropped.
// Columns named otherwise are someone else's and stay.
QList<HIS_COLUMN_FIX_S> PlanHisColumnFixes(const QStringList &lstColumns, const QList<quint32> &lstDataIDs);
QString HisColumnFixSql(quint32 nDeviceID, const HIS_COLUMN_FIX_S &stFix);

// The data IDs of a table's data columns, in table order.
QList<quint32> HisTableDataIDs(const QStringList &lstColumns);

// One row: the insert with dtime and the data columns as bound values, the
// time text, and the value texts in column order ("" for a point without
// a value, never null, so the column holds an empty text).
QString HisInsertSql(quint32 nDeviceID, const QList<quint32> &lstDataIDs);
QString HisRowTimeText(const QDateTime &objTime);
QStringList HisRowValues(const QList<quint32> &lstDataIDs, const DTL_DATA_VALUE &objValues);
