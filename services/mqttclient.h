#pragma once

// A small MQTT client in the manner of Qt's own network classes, over
// libmosquitto (MQTT 3.1, 3.1.1 and 5.0). The library runs the connection
// in a network thread of its own; every event comes back to this object's
// thread as a queued call, so the owner never blocks and sees the signals
// in its own event loop. Lost connections are retried by the library with
// a delay that starts at 1 s and doubles up to 60 s.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>

struct mosquitto;

class CMqttClient : public QObject
{
    Q_OBJECT

public:
    enum ClientState { Disconnected = 0, Connecting, Connected };
    Q_ENUM(ClientState)
    enum ClientError {
        NoError = 0,
        ConnectionRefused,     // the broker refused: protocol or identifier
        BadCredentials,        // user name or password refused
        NotAuthorized,
        TransportInvalid,      // the network failed or the connection dropped
        TlsFailed,             // encryption asked for but not possible
        UnknownError,
    };
    Q_ENUM(ClientError)

    explicit CMqttClient(QObject *pParent = nullptr);
    ~CMqttClient() override;

    // Settings, read by connectToHost.
    void setHostname(const QString &strHost) { m_strHost = strHost; }
    void setPort(quint16 nPort) { m_nPort = nPort; }
    void setClientId(const QString &strId) { m_strClientId = strId; }
    void setKeepAlive(int nSeconds) { m_nKeepAlive = nSeconds; }
    // 3 (MQTT 3.1), 4 (3.1.1) or 5 (5.0).
    void setProtocolVersion(int nLevel) { m_nProtocol = nLevel; }
    void setUsername(const QString &strUser) { m_strUser = strUser; }
    void setPassword(const QString &strPassword) { m_strPassword = strPassword; }
    void setCleanSession(bool bClean) { m_bCleanSession = bClean; }
    // Encrypts the connection, verifying the broker against the CA file.
    void setTls(const QString &strCaFile, const QString &strCertFile, const QString &strKeyFile);

    QString hostname() const { return m_strHost; }
    ClientState state() const { return m_enState; }
    ClientError error() const { return m_enError; }

    // Starts connecting; the library keeps the link up from then on until
    // disconnectFromHost. Nothing happens while already started.
    void connectToHost();
    void disconnectFromHost();

    // False when the message could not be queued (not connected, too large).
    bool publish(const QString &strTopic, const QByteArray &baMessage, int nQos, bool bRetain);
    bool subscribe(const QString &strFilter, int nQos);

signals:
    void stateChanged(CMqttClient::ClientState enState);
    void errorChanged(CMqttClient::ClientError enError);
    // bRetained: the broker delivered a retained message, not a new one.
    void messageReceived(QByteArray baMessage, QString strTopic, bool bRetained);

private:
    static void OnConnect(mosquitto *pMosq, void *pObj, int nResult);
    static void OnDisconnect(mosquitto *pMosq, void *pObj, int nResult);
    static void OnMessage(mosquitto *pMosq, void *pObj, const struct mosquitto_message *pMessage);

    void SetState(ClientState enState);
    void SetError(ClientError enError);
    void Stop();

    QString m_strHost;
    quint16 m_nPort = 1883;
    QString m_strClientId;
    int m_nKeepAlive = 60;
    int m_nProtocol = 4;
    QString m_strUser;
    QString m_strPassword;
    bool m_bCleanSession = true;
    bool m_bTls = false;
    QString m_strCaFile;
    QString m_strCertFile;
    QString m_strKeyFile;

    mosquitto *m_pMosq = nullptr;
    ClientState m_enState = Disconnected;
    ClientError m_enError = NoError;
};
