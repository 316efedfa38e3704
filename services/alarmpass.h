#pragma once

// The alarm pass: one evaluation every 100 ms over the alarm configurations,
// with the alarm database, the writes waiting for it, confirmations and the
// alarm sound. Lives in the core-services thread.

#include "model/alarmstore.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

class CAlarmSound;
class CSleepingTick;

class CAlarmPass : public QObject
{
    Q_OBJECT

public:
    explicit CAlarmPass(QObject *pParent);
    ~CAlarmPass() override;

    // Opens the database and starts the pass and the sound.
    void Init();

    // Any thread: the alarm database file while alarms cannot be written to
    // it, else empty.
    static QString StoreProblem();

    // Whether the run of failures announced by siAlarmStoreFailed goes on.
    bool IsStoreFailing() const { return m_bAlarmDbFailing; }
    QString DatabaseName() const { return m_objAlarmDb.databaseName(); }

signals:
    void siAlarmRecordChanged();
    // A major alarm that needs confirmation triggered; after the pass's
    // siAlarmRecordChanged.
    void siMajorAlarm(QString strInfo);
    // Once per run of failures; strInfo names the database file.
    void siAlarmStoreFailed(QString strInfo);

public slots:
    // One alarm pass; false when it found nothing to evaluate or write.
    bool slAlarmDataProcTimer();
    void slAlarmConfirm(quint32 nAlarmID);
    void slClearAllAlarm();

private:
    struct ALARM_WRITE_S
    {
        int nKind;
        quint32 nAlarmID;
        const char *szSql;
        QVariantList lstValues;
    };

    bool CreateAlarmTbl();
    void ProcOneAlarm(const ALARM_PARA_S &stAlarm);
    bool IsAlarmActive(quint32 nAlarmID);
    bool EvalAlarmConditions(const ALARM_PARA_S &stAlarm, bool bActive);
    bool EvalCondition(quint32 nAlarmID, int nIndex, const ALARM_CONDITION_S &stCond, bool bActive);
    bool EvalIntCondition(const ALARM_CONDITION_S &stCond, const QString &strValue, const QString &strTh1,
                          int nBase, bool bActive);
    bool EvalRealCondition(const ALARM_CONDITION_S &stCond, const QString &strValue, const QString &strTh1,
                           bool bActive);
    bool GetIntThreshold2(const ALARM_CONDITION_S &stCond, QString &strTh2);
    bool GetRealThreshold2(const ALARM_CONDITION_S &stCond, QString &strTh2);
    void RecordAlarmTrigger(const ALARM_PARA_S &stAlarm);
    void RecordAlarmRecovery(const ALARM_PARA_S &stAlarm);
    QString BuildAlarmDataText(const ALARM_PARA_S &stAlarm);
    QString BuildConditionText(const ALARM_CONDITION_S &stCond);
    void PlayAlarmSound();
    void CloseRemovedAlarms(const ALARM_CFG_MAP &mapAlarms);
    void SetAlarmOutputs(const ALARM_PARA_S &stAlarm, const QString &strValue);
    // Every statement result passes here: failures are logged once per run
    // of failures and announced once; a success ends the run, once no write
    // is left waiting.
    bool NoteAlarmDbResult(bool bOk, const QString &strWhat);
    // The alarms the table holds as triggered, with the waiting writes applied.
    void RefreshActiveAlarms();
    // A write of the pass; all of them go to the table together at its end.
    void QueueAlarmWrite(int nKind, quint32 nAlarmID, const char *szSql, const QVariantList &lstValues);
    // The waiting writes in one transaction; false, and all of them kept
    // for the next attempt, when any of them fails.
    bool FlushAlarmWrites();
    // After a pass or a command: writes what waits (a failed write again
    // only after a pause) and reports the changes.
    void FinishAlarmWrites(bool bRetryNow);
    static void SetStoreProblem(const QString &strFile);
    static void ApplyAlarmWrites(QSet<quint32> &setActive, const QList<ALARM_WRITE_S> &lstWrites);

    QSqlDatabase m_objAlarmDb;
    // The pass sleeps while no alarm is configured, none is left open and
    // nothing waits to be written.
    CSleepingTick *m_pAlarmTick = nullptr;
    CAlarmSound *m_pAlarmSound = nullptr;
    int m_nSoundPass = 0;
    QMap<quint32, int> m_mapTriggerCount;
    QMap<quint32, int> m_mapRecoverCount;
    // The alarms the table says are triggered, read once a pass and kept
    // in step with every committed write, so that evaluation stays right
    // while the database cannot answer.
    QSet<quint32> m_setTableActive;
    // The same with the writes still waiting applied: what evaluation sees.
    QSet<quint32> m_setActiveAlarms;
    // Writes not yet committed, in the order they were made.
    QList<ALARM_WRITE_S> m_lstAlarmWrites;
    // Passes to wait before writes that failed are tried again.
    int m_nAlarmRetryWait = 0;
    bool m_bAlarmsChanged = false;
    // Major alarms of the pass, announced after its writes.
    QStringList m_lstMajorAlarms;
    // Alarm IDs configured at the last pass; null before the first.
    QSet<quint32> m_setKnownAlarms;
    bool m_bKnownAlarmsRead = false;
    bool m_bAlarmDbFailing = false;
    // Alarm and condition pairs already logged as watching no data point.
    QSet<quint64> m_setLoggedNoPoint;
};
