#pragma once

// The core services: alarm evaluation with the alarm database, history
// recording and MQTT forwarding, all on timers of their own in the
// core-services thread. They poll the project store and the current-value
// store; the rest of the program reaches them through queued slots and
// hears from them through signals.

#include "model/alarmstore.h"
#include "model/configrecords.h"
#include "model/selectionstore.h"
#include "services/mqttclient.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

class CAlarmSound;
class QDate;
class CSleepingTick;

class CCoreFunc : public QObject
{
    Q_OBJECT

public:
    // Created on the first call; the core-services thread makes that call.
    static CCoreFunc *GetInstance();
    static void DeleteInstance();

    // Connections, timers and sounds, in the core-services thread. True.
    bool Init();

    // Any thread: the alarm database file while alarms cannot be written to
    // it, else empty.
    static QString AlarmStoreProblem();

signals:
    void siAlarmRecordChanged();
    void siMajorAlarm(QString strInfo);
    // Once per run of failures: the alarm database cannot record alarms;
    // evaluation goes on from memory and the rows are written once it can.
    // strInfo names the database file. A listener that connects after the
    // announcement hears it then, once.
    void siAlarmStoreFailed(QString strInfo);
    // Once per run of failures: history rows cannot be written and are lost.
    // strInfo names the day's database file. Heard late as above.
    void siHisStoreFailed(QString strInfo);
    // A link's state: 0 connected, 1 connecting, 2 disconnected, 4 no client.
    void siMqttLinkState(quint32 nLinkID, int nCurrState);

public slots:
    // One alarm pass; false when it found nothing to evaluate or write.
    bool slAlarmDataProcTimer();
    void slAlarmConfirm(quint32 nAlarmID);
    void slClearAllAlarm();
    void slHisDataSaveIntvl(quint32 nTime);
    void slHisDataSaveTimer();
    // The data column names of the device's table in today's file; other
    // threads call it through a blocking queued connection.
    void slGetDeviceFieldNames(quint32 nDeviceID, QStringList &objAllFields);
    // One MQTT tick; false when no link, held write or refusal is left.
    bool slMqttTimer();
    void slConnectMqtt(quint32 nLinkID, bool bIsConnect);
    void slMqttLinkStateReport(quint32 nLinkID);
    void slMqttLinkDel(quint32 nLinkID);
    void slMqttLinkStateChanged();
    void slMqttLinkError(CMqttClient::ClientError enError);
    void slMqttMessageReceived(QByteArray baMessage, QString strTopic, bool bRetained);

protected:
    void connectNotify(const QMetaMethod &objSignal) override;

private:
    CCoreFunc();
    ~CCoreFunc() override;

    // Runs a history tick; whether a next one is needed.
    bool HisTick();
    // History.
    bool OpenHisDb(const QDate &objToday);
    void SyncHisTables(quint32 nDeviceID, const QStringList &lstTables);
    void SyncHisTableColumns(quint32 nDeviceID, const QList<quint32> &lstDataIDs);
    void DropStaleHisTables();
    void DropHisTable(quint32 nDeviceID);
    void AddTableColumn(quint32 nDeviceID, const QString &strName, const QString &strType);
    void DropTableColumn(quint32 nDeviceID, const QString &strName);
    bool RunHisColumnFix(const QString &strSql);
    QStringList GetHisTableColumns(quint32 nDeviceID);
    // The data IDs of a device's table in the open file, read once a file.
    QList<quint32> HisTableDataIDsOf(quint32 nDeviceID);
    // Of those, the ones the selection records now.
    QList<quint32> HisRecordedDataIDsOf(quint32 nDeviceID);
    // A selection changed during the day: tables and columns for what was
    // added (none dropped, today's rows stay readable), and rows from now on
    // only for what is selected.
    void FollowHisSelection(const HIS_DATA_SEL_MAP &mapSelection);
    // The next devices of the running tick: their rows in one transaction,
    // then the rest after the events that wait (the MQTT and alarm ticks).
    void WriteHisSlice();
    bool WriteHisRow(quint32 nDeviceID, const QList<quint32> &lstDataIDs, const QStringList &lstValues,
                     const QString &strTime, QString &strError);
    // Alarms.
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
    void AnnounceUnheardFailures();
    // Emits siMajorAlarm for each name, after those kept while nobody listened.
    void AnnounceMajorAlarms(const QStringList &lstMajors);
    static void SetAlarmStoreProblem(const QString &strFile);
    bool NoteHisDbResult(bool bOk, const QString &strWhat, const QString &strFile);

    // MQTT links.
    void InitMqttLinks();
    void AddOneMqttLink(const MQTT_LINK_PARA_S &stLink);
    QByteArray PublishMqttData(const MQTT_PUB_TOPIC_S &stTopic);
    quint32 GetLinkIdOfClient(const QObject *pClient) const;
    // Writes a command's value now, as a tick allows.
    void WriteMqttValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue, const QString &strWhere);
    // The writes held from the ticks before, as far as this tick allows.
    void WriteHeldMqttValues();
    void WriteMqttCommands(const MQTT_LINK_PARA_S &stLink, const MQTT_SUB_TOPIC_S &stTopic,
                           const QByteArray &baPayload);
    // Commands refused for expanding past the limit: counted per link and
    // topic through a burst, one log line for the burst once it is over
    // (bAll: every burst, at the end).
    void NoteUnzipRefusal(quint32 nLinkID, const QString &strTopic);
    void WriteRefusalBursts(bool bAll);

    QSqlDatabase m_objHisDb;
    QSqlDatabase m_objAlarmDb;
    quint32 m_nHisDataSaveIntvl = 10;
    // The history tick sleeps while nothing is selected for recording.
    CSleepingTick *m_pHisTick = nullptr;
    // The alarm pass sleeps while no alarm is configured, none is left open
    // and nothing waits to be written.
    CSleepingTick *m_pAlarmTick = nullptr;
    CAlarmSound *m_pAlarmSound = nullptr;
    int m_nSoundPass = 0;
    QMap<quint32, int> m_mapTriggerCount;
    QMap<quint32, int> m_mapRecoverCount;
    QString m_strOpenDay;
    // The history tick being written, a slice of devices at a time.
    struct HIS_TICK_S
    {
        bool bRunning = false;
        QString strDay;
        QString strTime;
        QList<quint32> lstDevices;
        int nNext = 0;
    };
    HIS_TICK_S m_stHisTick;
    // Of the open file: data columns and prepared inserts by device, and
    // the history selection its tables follow.
    QHash<quint32, QList<quint32>> m_hashHisDataIDs;
    QHash<quint32, QSqlQuery> m_hashHisInserts;
    HIS_DATA_SEL_MAP m_mapHisSelection;
    // The MQTT tick runs while there is a link, a held write or a refusal
    // burst to write.
    CSleepingTick *m_pMqttTick = nullptr;
    struct MQTT_LINK_ENTRY_S
    {
        CMqttClient *pClient = nullptr;
        int nRetry = 0;         // ticks since the link was last seen disconnected
        int nRetryDelay = 0;    // ticks to wait before the next attempt
    };
    QMap<quint32, MQTT_LINK_ENTRY_S> m_mapMqttLinks;
    struct MQTT_PUB_COUNTER_S
    {
        quint32 nLinkID;
        quint32 nTopicID;
        quint32 nTicks;
    };
    QList<MQTT_PUB_COUNTER_S> m_lstPubCounters;
    int m_nCommandsThisTick = 0;
    // Writes past a tick's limit wait for the next ticks, one per target
    // point: a later value for the same point replaces the one waiting, so
    // the last value given is the one that lands.
    struct MQTT_HELD_WRITE_S
    {
        quint32 nDeviceID;
        quint32 nDataID;
        QString strValue;
        QString strWhere;   // link, topic, device and point, for the log
    };
    QList<quint64> m_lstHeldOrder;
    QHash<quint64, MQTT_HELD_WRITE_S> m_hashHeldWrites;
    // Of the burst under way: writes held, and values a later one replaced.
    int m_nHeldInBurst = 0;
    int m_nReplacedInBurst = 0;
    struct MQTT_REFUSAL_BURST_S
    {
        quint32 nLinkID;
        QString strTopic;
        int nCount;
        qint64 nFirstMs;
        qint64 nLastMs;
    };
    QList<MQTT_REFUSAL_BURST_S> m_lstRefusalBursts;
    QElapsedTimer m_objMqttClock;
    // Data points of the devices published in the running tick, by data ID.
    QHash<quint32, QHash<quint32, DEVICE_DATA_PARA_S>> m_hashTickPoints;

    // The alarms the table says are triggered, read once a pass and kept
    // in step with every committed write, so that evaluation stays right
    // while the database cannot answer.
    QSet<quint32> m_setTableActive;
    // The same with the writes still waiting applied: what evaluation sees.
    QSet<quint32> m_setActiveAlarms;
    struct ALARM_WRITE_S
    {
        int nKind;
        quint32 nAlarmID;
        const char *szSql;
        QVariantList lstValues;
    };
    // Writes not yet committed, in the order they were made.
    QList<ALARM_WRITE_S> m_lstAlarmWrites;
    static void ApplyAlarmWrites(QSet<quint32> &setActive, const QList<ALARM_WRITE_S> &lstWrites);
    // Passes to wait before writes that failed are tried again.
    int m_nAlarmRetryWait = 0;
    bool m_bAlarmsChanged = false;
    QStringList m_lstMajorAlarms;
    // Major alarms announced while nothing listened to siMajorAlarm, at most
    // MAX_UNHEARD_MAJORS of the latest.
    static constexpr int MAX_UNHEARD_MAJORS = 64;
    QStringList m_lstUnheardMajors;
    // Alarm IDs configured at the last pass; null before the first.
    QSet<quint32> m_setKnownAlarms;
    bool m_bKnownAlarmsRead = false;
    bool m_bAlarmDbFailing = false;
    bool m_bAlarmFailUnheard = false;
    bool m_bHisDbFailing = false;
    bool m_bHisFailUnheard = false;
    QString m_strHisFailFile;
    // Alarm and condition pairs already logged as watching no data point.
    QSet<quint64> m_setLoggedNoPoint;
};
