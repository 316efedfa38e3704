#pragma once

// The core services of the core-services thread: the alarm pass, the history
// recorder and the MQTT service, each on a tick of its own. They poll the
// project store and the current-value store; the rest of the program reaches
// them through the queued slots here and hears from them through the signals
// here, which also keep what was announced before anyone listened.

#include <QObject>
#include <QStringList>

class CAlarmPass;
class CHisRecorder;
class CMqttService;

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

protected:
    void connectNotify(const QMetaMethod &objSignal) override;

private:
    CCoreFunc();
    ~CCoreFunc() override;

    void OnAlarmStoreFailed(const QString &strFile);
    void OnHisStoreFailed(const QString &strFile);
    void AnnounceUnheardFailures();
    // Emits siMajorAlarm for each name, after those kept while nobody listened.
    void AnnounceMajorAlarms(const QStringList &lstMajors);

    CHisRecorder *m_pHisRecorder = nullptr;
    CAlarmPass *m_pAlarmPass = nullptr;
    CMqttService *m_pMqttService = nullptr;
    // Major alarms announced while nothing listened to siMajorAlarm, at most
    // MAX_UNHEARD_MAJORS of the latest.
    static constexpr int MAX_UNHEARD_MAJORS = 64;
    QStringList m_lstUnheardMajors;
    bool m_bAlarmFailUnheard = false;
    bool m_bHisFailUnheard = false;
};
