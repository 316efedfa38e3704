#include "services/hisrecorder.h"

#include "app/clock.h"
#include "app/sleepingtick.h"
#include "app/syspara.h"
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

#include <algorithm>

namespace {

// Devices of a history tick written before the other timers get their turn.
constexpr int HIS_DEVICES_PER_SLICE = 50;

} // namespace

CHisRecorder::CHisRecorder(QObject *pParent)
    : QObject(pParent),
      m_pHisTick(new CSleepingTick(int(m_nHisDataSaveIntvl * 1000u), [this] { return HisTick(); }, this,
                                   QStringLiteral("HisDataSaveTimer")))
{
}

CHisRecorder::~CHisRecorder()
{
    SetHisDataCfgAddedHook({});
}

void CHisRecorder::Init()
{
    // A setting of 0 (missing or not a number) would make a timer that spins.
    m_nHisDataSaveIntvl = HisSaveIntvlSecs(g_stSysPara.HisDataSaveIntvl);
    if (!QSqlDatabase::contains(QStringLiteral("HIS_DATA_DB")))
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("HIS_DATA_DB"));
    m_objHisDb = QSqlDatabase::database(QStringLiteral("HIS_DATA_DB"), false);
    // One tick now follows the file and the selection; then the tick
    // sleeps until a point is selected for recording.
    m_pHisTick->SetInterval(int(m_nHisDataSaveIntvl * 1000u));
    SetHisDataCfgAddedHook([this] { m_pHisTick->Wake(); });
    m_pHisTick->Wake();
}

void CHisRecorder::slHisDataSaveIntvl(quint32 nTime)
{
    const quint32 nSecs = HisSaveIntvlSecs(nTime);
    if (nSecs == m_nHisDataSaveIntvl)
        return;
    m_nHisDataSaveIntvl = nSecs;
    m_pHisTick->SetInterval(int(m_nHisDataSaveIntvl * 1000u));
}

bool CHisRecorder::NoteHisDbResult(bool bOk, const QString &strWhat, const QString &strFile)
{
    if (bOk) {
        m_bHisDbFailing = false;
        return true;
    }
    if (!m_bHisDbFailing) {
        m_bHisDbFailing = true;
        m_strHisFailFile = strFile;
        qWarning().noquote() << "His DB Failed:" << strWhat << strFile;
        emit siHisStoreFailed(strFile);
    }
    return false;
}

bool CHisRecorder::HisTick()
{
    slHisDataSaveTimer();
    // A selection made empty was followed by this tick: nothing is left to
    // record until a point is selected again, which wakes the tick.
    return GetHisDataCfgCount() > 0;
}

void CHisRecorder::slHisDataSaveTimer()
{
    // One reading of the clock: the row's time and its file agree at midnight.
    const QDateTime objNow = CurrentDateTime();
    const bool bOpening = !m_objHisDb.isOpen() || m_strOpenDay != GetHisDataDayText(objNow.date());
    if (!OpenHisDb(objNow.date())) {
        // Only a selection makes rows that are now lost.
        if (GetHisDataCfgCount() > 0)
            NoteHisDbResult(false, QStringLiteral("open"), GetHisDataDbPath(objNow.date()));
        return;
    }
    // A file that opens again ends a run of failures to open it; one that
    // was open all along may still refuse writes.
    if (bOpening)
        NoteHisDbResult(true, QString(), QString());
    // Recording starts and stops with the selection, not with the next file.
    HIS_DATA_SEL_MAP mapSelection;
    GetHisDataCfgs(mapSelection);
    if (mapSelection != m_mapHisSelection)
        FollowHisSelection(mapSelection);
    // A tick still writing (a very large project) takes this one's turn;
    // with nothing selected no row is written, and the file's tables are
    // not listed for none.
    if (m_stHisTick.bRunning || m_mapHisSelection.isEmpty())
        return;
    m_stHisTick.strDay = m_strOpenDay;
    m_stHisTick.strTime = HisRowTimeText(objNow);
    m_stHisTick.lstDevices.clear();
    m_stHisTick.nNext = 0;
    for (const QString &strTable : m_objHisDb.tables()) {
        const quint32 nDeviceID = HisDataTblDeviceID(strTable);
        if (nDeviceID != 0)
            m_stHisTick.lstDevices.append(nDeviceID);
    }
    m_stHisTick.bRunning = true;
    WriteHisSlice();
}

void CHisRecorder::WriteHisSlice()
{
    HIS_TICK_S &stTick = m_stHisTick;
    // The file changed day meanwhile (a field-name request at midnight), or
    // the thread ends: the rest of the tick is left.
    if (!stTick.bRunning || IsThreadStopRequested() || !m_objHisDb.isOpen() || m_strOpenDay != stTick.strDay) {
        stTick.bRunning = false;
        return;
    }
    // The rows first: the device manager may take its time to say a state.
    struct HIS_ROW_S
    {
        quint32 nDeviceID;
        QList<quint32> lstDataIDs;
        QStringList lstValues;
    };
    QList<HIS_ROW_S> lstRows;
    CRealValueStore *pValues = CRealValueStore::GetInstance();
    const int nEnd = qMin(stTick.nNext + HIS_DEVICES_PER_SLICE, stTick.lstDevices.size());
    for (; stTick.nNext < nEnd; ++stTick.nNext) {
        const quint32 nDeviceID = stTick.lstDevices.at(stTick.nNext);
        if (!IsHisRecordState(GetDeviceState(nDeviceID), GetDeviceType(nDeviceID)))
            continue;
        const QList<quint32> lstDataIDs = HisRecordedDataIDsOf(nDeviceID);
        DTL_DATA_VALUE objValues;
        if (lstDataIDs.isEmpty() || !pValues->GetDeviceValues(nDeviceID, objValues))
            continue;
        lstRows.append({nDeviceID, lstDataIDs, HisRowValues(lstDataIDs, objValues)});
    }
    // Then all of them in one transaction, each with its time in the insert
    // itself, so no reader and no crash ever sees a row without it.
    if (!lstRows.isEmpty()) {
        const bool bInTransaction = m_objHisDb.transaction();
        bool bAllWritten = true;
        QString strError;
        for (const HIS_ROW_S &stRow : qAsConst(lstRows)) {
            if (!WriteHisRow(stRow.nDeviceID, stRow.lstDataIDs, stRow.lstValues, stTick.strTime, strError))
                bAllWritten = false;
        }
        if (bInTransaction && !m_objHisDb.commit()) {
            strError = m_objHisDb.lastError().text();
            m_objHisDb.rollback();
            bAllWritten = false;
        }
        NoteHisDbResult(bAllWritten, QStringLiteral("write ") + strError, m_objHisDb.databaseName());
    }
    if (stTick.nNext >= stTick.lstDevices.size()) {
        stTick.bRunning = false;
        return;
    }
    QMetaObject::invokeMethod(this, &CHisRecorder::WriteHisSlice, Qt::QueuedConnection);
}

bool CHisRecorder::WriteHisRow(quint32 nDeviceID, const QList<quint32> &lstDataIDs, const QStringList &lstValues,
                            const QString &strTime, QString &strError)
{
    auto it = m_hashHisInserts.find(nDeviceID);
    if (it == m_hashHisInserts.end()) {
        QSqlQuery objQuery(m_objHisDb);
        if (!objQuery.prepare(HisInsertSql(nDeviceID, lstDataIDs))) {
            strError = objQuery.lastError().text();
            return false;
        }
        it = m_hashHisInserts.insert(nDeviceID, objQuery);
    }
    QSqlQuery &objQuery = it.value();
    objQuery.bindValue(0, strTime);
    for (int i = 0; i < lstValues.size(); ++i)
        objQuery.bindValue(i + 1, lstValues.at(i));
    if (objQuery.exec())
        return true;
    strError = objQuery.lastError().text();
    return false;
}

QList<quint32> CHisRecorder::HisTableDataIDsOf(quint32 nDeviceID)
{
    auto it = m_hashHisDataIDs.constFind(nDeviceID);
    if (it == m_hashHisDataIDs.constEnd())
        it = m_hashHisDataIDs.insert(nDeviceID, HisTableDataIDs(GetHisTableColumns(nDeviceID)));
    return it.value();
}

QList<quint32> CHisRecorder::HisRecordedDataIDsOf(quint32 nDeviceID)
{
    QList<quint32> lstDataIDs = HisTableDataIDsOf(nDeviceID);
    const QList<quint32> lstSelected = m_mapHisSelection.value(nDeviceID);
    lstDataIDs.erase(std::remove_if(lstDataIDs.begin(), lstDataIDs.end(),
                                    [&lstSelected](quint32 nDataID) { return !lstSelected.contains(nDataID); }),
                     lstDataIDs.end());
    return lstDataIDs;
}

void CHisRecorder::FollowHisSelection(const HIS_DATA_SEL_MAP &mapSelection)
{
    m_mapHisSelection = mapSelection;
    m_hashHisInserts.clear();
    m_hashHisDataIDs.clear();
    const bool bInTransaction = m_objHisDb.transaction();
    const QStringList lstTables = m_objHisDb.tables();
    for (auto it = mapSelection.cbegin(); it != mapSelection.cend(); ++it) {
        const QList<quint32> lstDataIDs = HisColumnDataIDs(it.value());
        if (lstDataIDs.isEmpty() || !IsDeviceCfgExist(it.key()))
            continue;
        if (!lstTables.contains(GetHisDataTblName(it.key()))) {
            QSqlQuery objQuery(m_objHisDb);
            objQuery.exec(HisCreateTableSql(it.key(), lstDataIDs));
            continue;
        }
        for (const HIS_COLUMN_FIX_S &stFix : PlanHisColumnFixes(GetHisTableColumns(it.key()), lstDataIDs)) {
            if (stFix.bAdd)
                AddTableColumn(it.key(), stFix.strName, stFix.strType);
        }
    }
    if (bInTransaction && !m_objHisDb.commit())
        m_objHisDb.rollback();
    qDebug().noquote() << "His Data Selection Followed:" << mapSelection.size() << "devices";
}

void CHisRecorder::slGetDeviceFieldNames(quint32 nDeviceID, QStringList &objAllFields)
{
    objAllFields.clear();
    if (!OpenHisDb(CurrentDateTime().date()))
        return;
    for (quint32 nDataID : HisTableDataIDsOf(nDeviceID))
        objAllFields.append(GetHisDataColName(nDataID));
}

bool CHisRecorder::OpenHisDb(const QDate &objToday)
{
    const QString strToday = GetHisDataDayText(objToday);
    if (m_objHisDb.isOpen()) {
        if (m_strOpenDay == strToday)
            return true;
        m_hashHisInserts.clear();
        m_objHisDb.close();
    }
    // Tables are brought in line below: what was read of them is stale.
    m_hashHisInserts.clear();
    m_hashHisDataIDs.clear();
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
    GetHisDataCfgs(m_mapHisSelection);
    return true;
}

void CHisRecorder::SyncHisTables(quint32 nDeviceID, const QStringList &lstTables)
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

void CHisRecorder::SyncHisTableColumns(quint32 nDeviceID, const QList<quint32> &lstDataIDs)
{
    const QList<HIS_COLUMN_FIX_S> lstFixes = PlanHisColumnFixes(GetHisTableColumns(nDeviceID), lstDataIDs);
    for (const HIS_COLUMN_FIX_S &stFix : lstFixes) {
        if (stFix.bAdd)
            AddTableColumn(nDeviceID, stFix.strName, stFix.strType);
        else
            DropTableColumn(nDeviceID, stFix.strName);
    }
}

void CHisRecorder::DropStaleHisTables()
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

void CHisRecorder::DropHisTable(quint32 nDeviceID)
{
    QSqlQuery objQuery(m_objHisDb);
    objQuery.exec(HisDropTableSql(nDeviceID));
}

void CHisRecorder::AddTableColumn(quint32 nDeviceID, const QString &strName, const QString &strType)
{
    RunHisColumnFix(HisColumnFixSql(nDeviceID, {true, strName, strType}));
}

void CHisRecorder::DropTableColumn(quint32 nDeviceID, const QString &strName)
{
    RunHisColumnFix(HisColumnFixSql(nDeviceID, {false, strName, QString()}));
}

bool CHisRecorder::RunHisColumnFix(const QString &strSql)
{
    QSqlQuery objQuery(m_objHisDb);
    if (objQuery.exec(strSql))
        return true;
    qDebug().noquote() << "Error: Fail to" << strSql << objQuery.lastError().text();
    return false;
}

QStringList CHisRecorder::GetHisTableColumns(quint32 nDeviceID)
{
    const QSqlRecord objRecord = m_objHisDb.record(GetHisDataTblName(nDeviceID));
    QStringList lstColumns;
    for (int i = 0; i < objRecord.count(); ++i)
        lstColumns.append(objRecord.fieldName(i));
    return lstColumns;
}
