// The history side of the core services: the day's database opened (or
// switched at midnight) on first use with its tables brought in line with
// the history selection, and one row per well-answering device every
// history interval.

#include "services/corefunc.h"

#include "app/clock.h"
#include "app/threadstop.h"
#include "device/deviceagent.h"
#include "device/realvaluestore.h"
#include "model/devicestore.h"
#include "model/selectionstore.h"
#include "services/hisdatanames.h"
#include "services/hisdatarules.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// One device's row of a tick, gathered before anything is written.
struct HIS_ROW_S
{
    quint32 nDeviceID = 0;
    QList<quint32> lstDataIDs;
    QStringList lstValues;
};

// All rows of a tick in one transaction, each with its time in the insert
// itself, so no reader and no crash ever sees a row without its time.
void WriteHisRows(QSqlDatabase &objDb, const QString &strTime, const QList<HIS_ROW_S> &lstRows)
{
    if (lstRows.isEmpty())
        return;
    const bool bInTransaction = objDb.transaction();
    for (const HIS_ROW_S &stRow : lstRows) {
        QSqlQuery objQuery(objDb);
        if (!objQuery.prepare(HisInsertSql(stRow.nDeviceID, stRow.lstDataIDs)))
            continue;
        objQuery.addBindValue(strTime);
        for (const QString &strValue : stRow.lstValues)
            objQuery.addBindValue(strValue);
        objQuery.exec();
    }
    if (bInTransaction && !objDb.commit())
        objDb.rollback();
}

} // namespace

void CCoreFunc::slHisDataSaveIntvl(quint32 nTime)
{
    const quint32 nSecs = HisSaveIntvlSecs(nTime);
    if (nSecs == m_nHisDataSaveIntvl)
        return;
    m_nHisDataSaveIntvl = nSecs;
    StartHisSaveTimer();
}

void CCoreFunc::slHisDataSaveTimer()
{
    // One reading of the clock: the row's time and its file agree at midnight.
    const QDateTime objNow = CurrentDateTime();
    if (!OpenHisDb(objNow.date()))
        return;
    CRealValueStore *pValues = CRealValueStore::GetInstance();
    QList<HIS_ROW_S> lstRows;
    const QStringList lstTables = m_objHisDb.tables();
    for (const QString &strTable : lstTables) {
        const quint32 nDeviceID = HisDataTblDeviceID(strTable);
        if (nDeviceID == 0)
            continue;
        // Asked before the transaction: the device manager may take its time.
        if (!IsHisRecordState(GetDeviceState(nDeviceID)))
            continue;
        HIS_ROW_S stRow;
        stRow.nDeviceID = nDeviceID;
        stRow.lstDataIDs = HisTableDataIDs(GetHisTableColumns(nDeviceID));
        if (stRow.lstDataIDs.isEmpty())
            continue;
        DTL_DATA_VALUE objValues;
        if (!pValues->GetDeviceValues(nDeviceID, objValues))
            continue;
        stRow.lstValues = HisRowValues(stRow.lstDataIDs, objValues);
        lstRows.append(stRow);
    }
    WriteHisRows(m_objHisDb, HisRowTimeText(objNow), lstRows);
}

void CCoreFunc::slGetDeviceFieldNames(quint32 nDeviceID, QStringList &objAllFields)
{
    objAllFields.clear();
    if (!OpenHisDb(CurrentDateTime().date()))
        return;
    for (quint32 nDataID : HisTableDataIDs(GetHisTableColumns(nDeviceID)))
        objAllFields.append(GetHisDataColName(nDataID));
}

bool CCoreFunc::OpenHisDb(const QDate &objToday)
{
    const QString strToday = GetHisDataDayText(objToday);
    if (m_objHisDb.isOpen()) {
        if (m_strOpenDay == strToday)
            return true;
        m_objHisDb.close();
    }
    m_objHisDb.setDatabaseName(GetHisDataDbPath(objToday));
    if (!m_objHisDb.open()) {
        qDebug().noquote() << "Err: Failed to Link His DB!" << strToday;
        m_objHisDb.close();
        return false;
    }
    m_strOpenDay = strToday;
    qDebug().noquote() << "Success to Link His DB!" << strToday;
    QList<DEVICE_PARA_S> lstDevices;
    GetDeviceCfgs(lstDevices);
    // One commit for all tables: hundreds of devices would otherwise cost a
    // disk sync each, while the GUI may be waiting for field names.
    const bool bInTransaction = m_objHisDb.transaction();
    const QStringList lstTables = m_objHisDb.tables();
    for (const DEVICE_PARA_S &stDevice : qAsConst(lstDevices)) {
        // A big project takes a while; a stop request leaves the rest to the next start.
        if (IsThreadStopRequested())
            break;
        SyncHisTables(stDevice.ID, lstTables);
    }
    DropStaleHisTables();
    if (bInTransaction && !m_objHisDb.commit())
        m_objHisDb.rollback();
    return true;
}

void CCoreFunc::SyncHisTables(quint32 nDeviceID, const QStringList &lstTables)
{
    QList<quint32> lstDataIDs;
    GetDeviceHisDataCfg(nDeviceID, lstDataIDs);
    lstDataIDs = HisColumnDataIDs(lstDataIDs);
    const bool bExists = lstTables.contains(GetHisDataTblName(nDeviceID));
    if (lstDataIDs.isEmpty()) {
        if (bExists)
            DropHisTable(nDeviceID);
        return;
    }
    if (bExists) {
        SyncHisTableColumns(nDeviceID, lstDataIDs);
        return;
    }
    QSqlQuery objQuery(m_objHisDb);
    objQuery.exec(HisCreateTableSql(nDeviceID, lstDataIDs));
}

void CCoreFunc::SyncHisTableColumns(quint32 nDeviceID, const QList<quint32> &lstDataIDs)
{
    const QList<HIS_COLUMN_FIX_S> lstFixes = PlanHisColumnFixes(GetHisTableColumns(nDeviceID), lstDataIDs);
    for (const HIS_COLUMN_FIX_S &stFix : lstFixes) {
        if (stFix.bAdd)
            AddTableColumn(nDeviceID, stFix.strName, stFix.strType);
        else
            DropTableColumn(nDeviceID, stFix.strName);
    }
}

void CCoreFunc::DropStaleHisTables()
{
    // Only our own tables of devices no longer configured; a table of any
    // other name belongs to someone else and stays.
    const QStringList lstTables = m_objHisDb.tables();
    for (const QString &strTable : lstTables) {
        const quint32 nDeviceID = HisDataTblDeviceID(strTable);
        if (nDeviceID != 0 && !IsDeviceCfgExist(nDeviceID))
            DropHisTable(nDeviceID);
    }
}

void CCoreFunc::DropHisTable(quint32 nDeviceID)
{
    QSqlQuery objQuery(m_objHisDb);
    objQuery.exec(HisDropTableSql(nDeviceID));
}

void CCoreFunc::AddTableColumn(quint32 nDeviceID, const QString &strName, const QString &strType)
{
    RunHisColumnFix(HisColumnFixSql(nDeviceID, {true, strName, strType}));
}

void CCoreFunc::DropTableColumn(quint32 nDeviceID, const QString &strName)
{
    RunHisColumnFix(HisColumnFixSql(nDeviceID, {false, strName, QString()}));
}

bool CCoreFunc::RunHisColumnFix(const QString &strSql)
{
    QSqlQuery objQuery(m_objHisDb);
    if (objQuery.exec(strSql))
        return true;
    qDebug().noquote() << "Error: Fail to" << strSql << objQuery.lastError().text();
    return false;
}

QStringList CCoreFunc::GetHisTableColumns(quint32 nDeviceID)
{
    const QSqlRecord objRecord = m_objHisDb.record(GetHisDataTblName(nDeviceID));
    QStringList lstColumns;
    for (int i = 0; i < objRecord.count(); ++i)
        lstColumns.append(objRecord.fieldName(i));
    return lstColumns;
}
