#pragma once

// The MQTT service: one client a link, publications at each topic's period
// on the 100 ms tick, write commands from subscriptions with the writes held
// past a tick's limit. Lives in the core-services thread.

#include "model/configrecords.h"
#include "services/mqttclient.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QObject>

class CSleepingTick;

class CMqttService : public QObject
{
    Q_OBJECT

public:
    explicit CMqttService(QObject *pParent);
    ~CMqttService() override;

    // Starts a client for every configured link.
    void Init();

signals:
    // A link's state: 0 connected, 1 connecting, 2 disconnected, 4 no client.
    void siMqttLinkState(quint32 nLinkID, int nCurrState);

public slots:
    // One MQTT tick; false when no link, held write or refusal is left.
    bool slMqttTimer();
    void slConnectMqtt(quint32 nLinkID, bool bIsConnect);
    void slMqttLinkStateReport(quint32 nLinkID);
    void slMqttLinkDel(quint32 nLinkID);

private slots:
    // From the link clients: each names its link by being the sender.
    void slMqttLinkStateChanged();
    void slMqttLinkError(CMqttClient::ClientError enError);
    void slMqttMessageReceived(QByteArray baMessage, QString strTopic, bool bRetained);

private:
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

    // The tick runs while there is a link, a held write or a refusal burst
    // to write.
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
};
