#include "services/alarmpass.h"

#include "app/enumlabel.h"
#include "app/sleepingtick.h"
#include "app/syspara.h"
#include "app/threadstop.h"
#include "app/utility.h"
#include "device/realvaluestore.h"
#include "model/alarmstore.h"
#include "model/datastore.h"
#include "services/alarmeval.h"
#include "services/alarmsound.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Read by the GUI (the major-alarm pop-up), written by the alarm pass.
QMutex s_objProblemMutex;
QString s_strAlarmStoreProblem;

constexpr int ALARM_TIMER_MS = 100;
constexpr quint32 ALARM_LEVEL_MAJOR = 0;
constexpr int SOUND_EVERY_PASSES = 30;
// Writes that failed are tried again after this many passes (a second).
constexpr int RETRY_AFTER_PASSES = 10;
// Writes kept while the table cannot take them; the oldest go beyond this.
constexpr int MAX_WAITING_WRITES = 100000;

// What a write does to the set of triggered alarms.
enum : int {
    ALARM_WRITE_TRIGGER = 0,
    ALARM_WRITE_RECOVER = 1,
    ALARM_WRITE_CONFIRM = 2,
    ALARM_WRITE_CLEAR = 3,
};

// Table and column names are constants; every value is bound.
const char SQL_CREATE_TABLE[] =
    "create table if not exists alarm_data(id integer, name string, type string, level string, "
    "state_t string, state_c string, time_t datetime, time_c datetime, time_r datetime, data_s string)";
// Indexes let the statements find open rows without scanning the table, so
// their cost does not grow with the finished rows: the triggered alarms and
// an alarm's open row (recovery), the unconfirmed rows and the finished ones
// in their order (confirmation, the alarm page and summary). The first
// covers what the index on (id, state_t) of earlier files did, which only
// costs every write. Files with or without them read the same.
const char *const SQL_CREATE_INDEXES[] = {
    "create index if not exists alarm_data_state_t on alarm_data(state_t, id)",
    "create index if not exists alarm_data_state_c on alarm_data(state_c, state_t, time_r)",
    "drop index if exists alarm_data_id_state",
};
const char SQL_ACTIVE_IDS[] = "SELECT DISTINCT id FROM alarm_data WHERE state_t == 'YES'";
const char SQL_INSERT[] =
    "INSERT INTO alarm_data(id, name, type, level, state_t, state_c, time_t, time_c, time_r, data_s) "
    "VALUES(?, ?, ?, ?, 'YES', ?, ?, ?, '', ?)";
const char SQL_RECOVER[] = "UPDATE alarm_data SET state_t='NO',time_r=? WHERE id == ? AND state_t == 'YES'";
const char SQL_CONFIRM_ONE[] = "UPDATE alarm_data SET state_c='YES',time_c=? WHERE id == ? AND state_c == 'NO'";
const char SQL_CONFIRM_ALL[] = "UPDATE alarm_data SET state_c='YES',time_c=? WHERE state_c == 'NO'";
const char SQL_CLEAR[] = "delete from alarm_data";
const char SQL_SOUNDING[] = "SELECT id FROM alarm_data WHERE state_t == 'YES' AND state_c == 'NO'";

bool RunStatement(QSqlQuery &objQuery, const char *szSql, const QVariantList &lstValues)
{
    if (!objQuery.prepare(QString::fromLatin1(szSql)))
        return false;
    for (const QVariant &objValue : lstValues)
        objQuery.addBindValue(objValue);
    return objQuery.exec();
}

const ALARM_CONDITION_S &ConditionAt(const ALARM_PARA_S &stAlarm, int nIndex)
{
    return nIndex == 0 ? stAlarm.Condition1 : (nIndex == 1 ? stAlarm.Condition2 : stAlarm.Condition3);
}

} // namespace

CAlarmPass::CAlarmPass(QObject *pParent)
    : QObject(pParent),
      m_pAlarmTick(new CSleepingTick(ALARM_TIMER_MS, [this] { return slAlarmDataProcTimer(); }, this,
                                     QStringLiteral("alarmTimer")))
{
}

CAlarmPass::~CAlarmPass()
{
    SetAlarmCfgAddedHook({});
    SetStoreProblem(QString());
}

void CAlarmPass::Init()
{
    if (!QSqlDatabase::contains(QStringLiteral("ALARM_DATA_DB")))
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ALARM_DATA_DB"));
    m_objAlarmDb = QSqlDatabase::database(QStringLiteral("ALARM_DATA_DB"), false);
    m_objAlarmDb.close();
    m_objAlarmDb.setDatabaseName(GetDataPath() + QStringLiteral("/db_file/alarmdata.db"));
    if (m_objAlarmDb.open())
        qDebug("Success to Link Alarm DB!");
    else
        qDebug("Err: Failed to Link Alarm DB!");
    NoteAlarmDbResult(CreateAlarmTbl(), QStringLiteral("create table: ") + m_objAlarmDb.lastError().text());

    // An alarm added in any thread wakes the pass.
    SetAlarmCfgAddedHook([this] { m_pAlarmTick->Wake(); });
    m_pAlarmTick->Wake();
    m_nSoundPass = 0;
    m_pAlarmSound = new CAlarmSound(this);
}

QString CAlarmPass::StoreProblem()
{
    QMutexLocker objLock(&s_objProblemMutex);
    return s_strAlarmStoreProblem;
}

void CAlarmPass::SetStoreProblem(const QString &strFile)
{
    QMutexLocker objLock(&s_objProblemMutex);
    s_strAlarmStoreProblem = strFile;
}

bool CAlarmPass::CreateAlarmTbl()
{
    QSqlQuery objQuery(m_objAlarmDb);
    if (!RunStatement(objQuery, SQL_CREATE_TABLE, {}))
        return false;
    for (const char *szSql : SQL_CREATE_INDEXES) {
        if (!RunStatement(objQuery, szSql, {}))
            return false;
    }
    return true;
}

bool CAlarmPass::NoteAlarmDbResult(bool bOk, const QString &strWhat)
{
    if (bOk) {
        // A table that answers reads may still refuse writes (a full disk).
        if (m_bAlarmDbFailing && m_lstAlarmWrites.isEmpty()) {
            m_bAlarmDbFailing = false;
            SetStoreProblem(QString());
        }
        return true;
    }
    if (!m_bAlarmDbFailing) {
        m_bAlarmDbFailing = true;
        const QString strFile = m_objAlarmDb.databaseName();
        SetStoreProblem(strFile);
        qWarning().noquote() << "Alarm DB Failed:" << strWhat << strFile;
        emit siAlarmStoreFailed(strFile);
    }
    return false;
}

void CAlarmPass::RefreshActiveAlarms()
{
    QSqlQuery objQuery(m_objAlarmDb);
    objQuery.setForwardOnly(true);
    const bool bRead = RunStatement(objQuery, SQL_ACTIVE_IDS, {});
    if (NoteAlarmDbResult(bRead, QStringLiteral("read active: ") + objQuery.lastError().text())) {
        m_setTableActive.clear();
        while (objQuery.next())
            m_setTableActive.insert(objQuery.value(0).toUInt());
    }
    m_setActiveAlarms = m_setTableActive;
    ApplyAlarmWrites(m_setActiveAlarms, m_lstAlarmWrites);
}

void CAlarmPass::QueueAlarmWrite(int nKind, quint32 nAlarmID, const char *szSql, const QVariantList &lstValues)
{
    if (nKind == ALARM_WRITE_CLEAR)
        m_lstAlarmWrites.clear();
    if (m_lstAlarmWrites.size() >= MAX_WAITING_WRITES)
        m_lstAlarmWrites.removeFirst();
    m_lstAlarmWrites.append({nKind, nAlarmID, szSql, lstValues});
    ApplyAlarmWrites(m_setActiveAlarms, {m_lstAlarmWrites.last()});
    m_bAlarmsChanged = true;
}

bool CAlarmPass::FlushAlarmWrites()
{
    if (m_lstAlarmWrites.isEmpty())
        return true;
    // One transaction: one disk sync for a storm of triggers, and a pass
    // whose rows cannot all be written leaves none half written.
    bool bOk = m_objAlarmDb.transaction();
    // What failed, told only then: a storm's writes build no texts.
    QString strWhat;
    if (!bOk)
        strWhat = QStringLiteral("begin: ") + m_objAlarmDb.lastError().text();
    // Each statement prepared once for the whole flush.
    QHash<const char *, QSqlQuery> hashPrepared;
    for (const ALARM_WRITE_S &stWrite : qAsConst(m_lstAlarmWrites)) {
        if (!bOk)
            break;
        auto it = hashPrepared.find(stWrite.szSql);
        if (it == hashPrepared.end()) {
            it = hashPrepared.insert(stWrite.szSql, QSqlQuery(m_objAlarmDb));
            bOk = it->prepare(QString::fromLatin1(stWrite.szSql));
        }
        for (int i = 0; bOk && i < stWrite.lstValues.size(); ++i)
            it->bindValue(i, stWrite.lstValues.at(i));
        bOk = bOk && it->exec();
        if (!bOk)
            strWhat = QString::fromLatin1(stWrite.szSql).section(QLatin1Char(' '), 0, 0) + QStringLiteral(": ")
                + it->lastError().text();
    }
    if (bOk) {
        bOk = m_objAlarmDb.commit();
        if (!bOk)
            strWhat = QStringLiteral("commit: ") + m_objAlarmDb.lastError().text();
    }
    if (!bOk) {
        m_objAlarmDb.rollback();
        NoteAlarmDbResult(false, strWhat);
        return false;
    }
    ApplyAlarmWrites(m_setTableActive, m_lstAlarmWrites);
    m_lstAlarmWrites.clear();
    NoteAlarmDbResult(true, strWhat);
    return true;
}

void CAlarmPass::ApplyAlarmWrites(QSet<quint32> &setActive, const QList<ALARM_WRITE_S> &lstWrites)
{
    for (const ALARM_WRITE_S &stWrite : lstWrites) {
        if (stWrite.nKind == ALARM_WRITE_TRIGGER)
            setActive.insert(stWrite.nAlarmID);
        else if (stWrite.nKind == ALARM_WRITE_RECOVER)
            setActive.remove(stWrite.nAlarmID);
        else if (stWrite.nKind == ALARM_WRITE_CLEAR)
            setActive.clear();
    }
}

void CAlarmPass::FinishAlarmWrites(bool bRetryNow)
{
    if (!m_lstAlarmWrites.isEmpty() && (bRetryNow || m_nAlarmRetryWait == 0)) {
        if (FlushAlarmWrites())
            m_bAlarmsChanged = true;
        else
            m_nAlarmRetryWait = RETRY_AFTER_PASSES;
    }
    const QStringList lstMajors = m_lstMajorAlarms;
    m_lstMajorAlarms.clear();
    if (m_bAlarmsChanged) {
        m_bAlarmsChanged = false;
        emit siAlarmRecordChanged();
    }
    for (const QString &strName : lstMajors)
        emit siMajorAlarm(strName);
}

bool CAlarmPass::slAlarmDataProcTimer()
{
    ALARM_CFG_MAP mapAlarms;
    GetAlarmCfgs(mapAlarms);
    // No alarm configured, none left open and nothing to write: the pass
    // would read the table only to find it as it was.
    // Nor will the next one: the pass sleeps until an alarm is added or a
    // command leaves a write waiting.
    if (mapAlarms.isEmpty() && m_bKnownAlarmsRead && m_setKnownAlarms.isEmpty() && m_setActiveAlarms.isEmpty()
        && m_lstAlarmWrites.isEmpty() && m_lstMajorAlarms.isEmpty() && !m_bAlarmsChanged) {
        // A sound the last alarm left playing (it loops) stops with it.
        if (m_pAlarmTick->IsAwake())
            m_pAlarmSound->PlayLevel(-1);
        return false;
    }
    // One reading of the table a pass instead of one query an alarm.
    RefreshActiveAlarms();
    CloseRemovedAlarms(mapAlarms);
    for (const ALARM_PARA_S &stAlarm : qAsConst(mapAlarms)) {
        // A thread asked to stop leaves the rest of a long pass unevaluated;
        // what it found so far is still written.
        if (IsThreadStopRequested())
            break;
        ProcOneAlarm(stAlarm);
    }
    if (m_nAlarmRetryWait > 0)
        --m_nAlarmRetryWait;
    FinishAlarmWrites(false);
    if (IsThreadStopRequested())
        return true;
    if (++m_nSoundPass >= SOUND_EVERY_PASSES) {
        m_nSoundPass = 0;
        PlayAlarmSound();
    }
    return true;
}

void CAlarmPass::CloseRemovedAlarms(const ALARM_CFG_MAP &mapAlarms)
{
    if (!m_bKnownAlarmsRead) {
        // Rows left open by alarms removed while the program was not running.
        m_setKnownAlarms = m_setActiveAlarms;
        m_bKnownAlarmsRead = true;
    }
    const QSet<quint32> setNow(mapAlarms.keyBegin(), mapAlarms.keyEnd());
    for (quint32 nAlarmID : qAsConst(m_setKnownAlarms)) {
        if (setNow.contains(nAlarmID))
            continue;
        // A removed alarm can never recover by itself, and an alarm added
        // later under its ID must start inactive.
        QueueAlarmWrite(ALARM_WRITE_RECOVER, nAlarmID, SQL_RECOVER, {GetCurrMsTimeText(), nAlarmID});
        m_mapTriggerCount.remove(nAlarmID);
        m_mapRecoverCount.remove(nAlarmID);
    }
    m_setKnownAlarms = setNow;
}

bool CAlarmPass::IsAlarmActive(quint32 nAlarmID)
{
    return m_setActiveAlarms.contains(nAlarmID);
}

void CAlarmPass::ProcOneAlarm(const ALARM_PARA_S &stAlarm)
{
    const quint32 nID = stAlarm.ID;
    const bool bActive = IsAlarmActive(nID);
    const bool bHolds = EvalAlarmConditions(stAlarm, bActive);
    QMap<quint32, int> &mapCount = bHolds ? m_mapTriggerCount : m_mapRecoverCount;
    (bHolds ? m_mapRecoverCount : m_mapTriggerCount).remove(nID);
    if (bHolds == bActive)
        return;

    const quint32 nDelay = bHolds ? stAlarm.GenTime : stAlarm.ClearTime;
    if (nDelay != 0) {
        auto it = mapCount.find(nID);
        if (it == mapCount.end()) {
            mapCount.insert(nID, AlarmDelayPasses(nDelay));
            return;
        }
        if (--it.value() > 0)
            return;
        mapCount.erase(it);
    }
    if (bHolds)
        RecordAlarmTrigger(stAlarm);
    else
        RecordAlarmRecovery(stAlarm);
}

bool CAlarmPass::EvalAlarmConditions(const ALARM_PARA_S &stAlarm, bool bActive)
{
    ALARM_COND_EN aenResult[3] = {ALARM_COND_UNUSED, ALARM_COND_UNUSED, ALARM_COND_UNUSED};
    for (int i = 0; i < 3; ++i) {
        const ALARM_CONDITION_S &stCond = ConditionAt(stAlarm, i);
        if (!stCond.isValid)
            continue;
        aenResult[i] = EvalCondition(stAlarm.ID, i, stCond, bActive) ? ALARM_COND_TRUE : ALARM_COND_FALSE;
    }
    return CombineAlarmConditions(aenResult[0], aenResult[1], aenResult[2], int(stAlarm.Ralation12),
                                  int(stAlarm.Ralation23));
}

bool CAlarmPass::EvalCondition(quint32 nAlarmID, int nIndex, const ALARM_CONDITION_S &stCond, bool bActive)
{
    if (stCond.DeviceID == 0 || stCond.DataID == 0) {
        // Enabled but watching nothing: it never holds, and says so once.
        const quint64 nKey = (quint64(nAlarmID) << 2) | quint64(nIndex);
        if (!m_setLoggedNoPoint.contains(nKey)) {
            m_setLoggedNoPoint.insert(nKey);
            qDebug() << "Alarm Condition Without Data Point:" << nAlarmID << nIndex + 1;
        }
        return false;
    }
    CRealValueStore *pValues = CRealValueStore::GetInstance();
    const QString strValue = pValues->GetValue(stCond.DeviceID, stCond.DataID);
    if (strValue.isEmpty())
        return false;
    const ALARM_COMPARE_S stCompare = AlarmCompareOf(GetDataShowType(stCond.DeviceID, stCond.DataID));
    if (stCompare.enKind == ALARM_COMPARE_S::NONE)
        return false;
    const QString strTh1 = stCond.isDes ? pValues->GetValue(stCond.desDv1, stCond.desData1) : stCond.Th1;
    if (stCond.isDes && strTh1.isEmpty())
        return false;
    if (stCompare.enKind == ALARM_COMPARE_S::INTEGER)
        return EvalIntCondition(stCond, strValue, strTh1, stCompare.nBase, bActive);
    return EvalRealCondition(stCond, strValue, strTh1, bActive);
}

bool CAlarmPass::GetIntThreshold2(const ALARM_CONDITION_S &stCond, QString &strTh2)
{
    if (!stCond.isDes) {
        strTh2 = stCond.Th2;
        return true;
    }
    strTh2 = CRealValueStore::GetInstance()->GetValue(stCond.desDv2, stCond.desData2);
    return !strTh2.isEmpty();
}

bool CAlarmPass::GetRealThreshold2(const ALARM_CONDITION_S &stCond, QString &strTh2)
{
    return GetIntThreshold2(stCond, strTh2);
}

bool CAlarmPass::EvalIntCondition(const ALARM_CONDITION_S &stCond, const QString &strValue, const QString &strTh1,
                                 int nBase, bool bActive)
{
    QString strTh2;
    if (UsesThreshold2(stCond.Type) && !GetIntThreshold2(stCond, strTh2))
        return false;
    return EvalIntCompare(stCond.Type, AlarmIntOf(strValue, nBase), AlarmIntOf(strTh1, nBase),
                          AlarmIntOf(strTh2, nBase), AlarmIntOf(stCond.Rd1, nBase), AlarmIntOf(stCond.Rd2, nBase),
                          bActive);
}

bool CAlarmPass::EvalRealCondition(const ALARM_CONDITION_S &stCond, const QString &strValue, const QString &strTh1,
                                  bool bActive)
{
    QString strTh2;
    if (UsesThreshold2(stCond.Type) && !GetRealThreshold2(stCond, strTh2))
        return false;
    return EvalRealCompare(stCond.Type, AlarmRealOf(strValue), AlarmRealOf(strTh1), AlarmRealOf(strTh2),
                           AlarmRealOf(stCond.Rd1), AlarmRealOf(stCond.Rd2), bActive);
}

QString CAlarmPass::BuildConditionText(const ALARM_CONDITION_S &stCond)
{
    if (!stCond.isValid)
        return QString();
    // An unnamed point by its area and address, as every list shows it.
    const QString strName = GetDataLabel(stCond.DeviceID, stCond.DataID);
    const QString strValue = CRealValueStore::GetInstance()->GetValue(stCond.DeviceID, stCond.DataID);
    if (strName.isEmpty() || strValue.isEmpty())
        return QString();
    return QStringLiteral("%1:%2").arg(strName, strValue);
}

QString CAlarmPass::BuildAlarmDataText(const ALARM_PARA_S &stAlarm)
{
    QStringList lstParts;
    for (const ALARM_CONDITION_S *pCond : {&stAlarm.Condition1, &stAlarm.Condition2, &stAlarm.Condition3}) {
        const QString strPart = BuildConditionText(*pCond);
        if (!strPart.isEmpty())
            lstParts << strPart;
    }
    return lstParts.join(QLatin1Char(' '));
}

void CAlarmPass::SetAlarmOutputs(const ALARM_PARA_S &stAlarm, const QString &strValue)
{
    CRealValueStore *pValues = CRealValueStore::GetInstance();
    for (const DEVICE_DATA_REF_S &stOut : stAlarm.OUT)
        pValues->SetValue(stOut.DeviceID, stOut.DataID, strValue);
}

void CAlarmPass::RecordAlarmTrigger(const ALARM_PARA_S &stAlarm)
{
    const bool bNeedsConfirm = stAlarm.Confirm != 0;
    const QString strLevel = GetEnumName(ENUM_KEY_ALARM_LEVEL, qint32(stAlarm.Level));
    const QString strNow = GetCurrMsTimeText();
    // Written with the pass's other writes; active from now on, and kept
    // to be written later if the table cannot take it now. An alarm that
    // needs no confirmation is confirmed as it triggers, and says when.
    QueueAlarmWrite(ALARM_WRITE_TRIGGER, stAlarm.ID, SQL_INSERT,
                    {stAlarm.ID, stAlarm.Name, stAlarm.Type, strLevel,
                     bNeedsConfirm ? QStringLiteral("NO") : QStringLiteral("YES"), strNow,
                     bNeedsConfirm ? QString("") : strNow, BuildAlarmDataText(stAlarm)});
    if (stAlarm.Level == ALARM_LEVEL_MAJOR && bNeedsConfirm)
        m_lstMajorAlarms.append(stAlarm.Name);
    SetAlarmOutputs(stAlarm, QStringLiteral("1"));
}

void CAlarmPass::RecordAlarmRecovery(const ALARM_PARA_S &stAlarm)
{
    QueueAlarmWrite(ALARM_WRITE_RECOVER, stAlarm.ID, SQL_RECOVER, {GetCurrMsTimeText(), stAlarm.ID});
    SetAlarmOutputs(stAlarm, QStringLiteral("0"));
}

void CAlarmPass::slAlarmConfirm(quint32 nAlarmID)
{
    if (nAlarmID != 0)
        QueueAlarmWrite(ALARM_WRITE_CONFIRM, nAlarmID, SQL_CONFIRM_ONE, {GetCurrMsTimeText(), nAlarmID});
    else
        QueueAlarmWrite(ALARM_WRITE_CONFIRM, 0, SQL_CONFIRM_ALL, {GetCurrMsTimeText()});
    // Asked for by a user: tried at once, after the writes still waiting.
    FinishAlarmWrites(true);
    // A write the table refused is tried again by the pass.
    m_pAlarmTick->Wake();
}

void CAlarmPass::slClearAllAlarm()
{
    QueueAlarmWrite(ALARM_WRITE_CLEAR, 0, SQL_CLEAR, {});
    FinishAlarmWrites(true);
    m_pAlarmTick->Wake();
}

void CAlarmPass::PlayAlarmSound()
{
    QSqlQuery objQuery(m_objAlarmDb);
    quint32 nLevel = UINT_MAX;
    if (NoteAlarmDbResult(RunStatement(objQuery, SQL_SOUNDING, {}), QStringLiteral("query sounding"))) {
        while (objQuery.next()) {
            ALARM_PARA_S stAlarm;
            if (!GetAlarmCfg(objQuery.value(0).toUInt(), stAlarm) || stAlarm.Sound == 0)
                continue;
            nLevel = qMin(nLevel, stAlarm.Level);
        }
    }
    m_pAlarmSound->PlayLevel(nLevel <= 2 ? int(nLevel) : -1);
}
