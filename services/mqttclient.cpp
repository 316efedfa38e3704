/*
 * Wraps one libmosquitto handle in a QObject. Connecting builds the handle, applies the stored
 * settings and starts the library's network thread; stopping disconnects, joins that thread and
 * frees the handle. A non-null m_pMosq means started, while m_enState tells whether the link is
 * up. The static callbacks recover the object from the user pointer and post a lambda to it, so
 * state and error change in the object's thread without a lock, and the public methods belong in
 * that thread too.
 */
#include "services/mqttclient.h"

#include <QDebug>
#include <QFile>
#include <QMetaObject>
#include <QMutex>

#include <mosquitto.h>

namespace {

constexpr unsigned int RECONNECT_FIRST_S = 1;
constexpr unsigned int RECONNECT_MAX_S = 60;

// libmosquitto wants one initialisation per process before any client.
void InitLibrary()
{
    // The static local runs its initialiser on the first call alone, and C++ makes any other
    // thread wait until it is done.
    static const int s_nInit = [] {
        mosquitto_lib_init();
        return 0;
    }();
    Q_UNUSED(s_nInit);
}

// One switch can serve both code families because their failure numbers do not overlap: 5 and 0x87
// both give NotAuthorized.
CMqttClient::ClientError ErrorOfConnack(int nResult)
{
    // MQTT 3 return codes and their MQTT 5 reason codes.
    switch (nResult) {
    case 0:
        return CMqttClient::NoError;
    case 1: case 2: case 0x84: case 0x85:
        return CMqttClient::ConnectionRefused;
    case 4: case 0x86:
        return CMqttClient::BadCredentials;
    case 5: case 0x87:
        return CMqttClient::NotAuthorized;
    case 3: case 0x88: case 0x89:
        return CMqttClient::TransportInvalid;
    default:
        return CMqttClient::UnknownError;
    }
}

} // namespace

CMqttClient::CMqttClient(QObject *pParent) : QObject(pParent)
{
    InitLibrary();
}

CMqttClient::~CMqttClient()
{
    Stop();
}

// Read when connectToHost builds a handle. The CA file is required there; without both certificate
// and key, no client certificate is offered.
void CMqttClient::setTls(const QString &strCaFile, const QString &strCertFile, const QString &strKeyFile)
{
    m_bTls = true;
    m_strCaFile = strCaFile;
    m_strCertFile = strCertFile;
    m_strKeyFile = strKeyFile;
}

void CMqttClient::SetState(ClientState enState)
{
    if (m_enState == enState)
        return;
    m_enState = enState;
    emit stateChanged(enState);
}

void CMqttClient::SetError(ClientError enError)
{
    m_enError = enError;
    emit errorChanged(enError);
}

void CMqttClient::connectToHost()
{
    if (m_pMosq != nullptr)
        return;
    const QByteArray baId = m_strClientId.toUtf8();
    // The library refuses a null identifier without a clean session, so an empty one forces a
    // clean session whatever m_bCleanSession says.
    m_pMosq = mosquitto_new(baId.isEmpty() ? nullptr : baId.constData(), m_bCleanSession || baId.isEmpty(), this);
    if (m_pMosq == nullptr) {
        SetError(ConnectionRefused);
        return;
    }
    const int nProtocol = m_nProtocol == 3 ? MQTT_PROTOCOL_V31 : (m_nProtocol == 5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
    mosquitto_int_option(m_pMosq, MOSQ_OPT_PROTOCOL_VERSION, nProtocol);
    mosquitto_connect_callback_set(m_pMosq, &CMqttClient::OnConnect);
    mosquitto_disconnect_callback_set(m_pMosq, &CMqttClient::OnDisconnect);
    mosquitto_message_callback_set(m_pMosq, &CMqttClient::OnMessage);
    mosquitto_reconnect_delay_set(m_pMosq, RECONNECT_FIRST_S, RECONNECT_MAX_S, true);
    if (!m_strUser.isEmpty() || !m_strPassword.isEmpty()) {
        const QByteArray baUser = m_strUser.toUtf8();
        const QByteArray baPassword = m_strPassword.toUtf8();
        mosquitto_username_pw_set(m_pMosq, baUser.isEmpty() ? nullptr : baUser.constData(),
                                  baPassword.isEmpty() ? nullptr : baPassword.constData());
    }
    if (m_bTls) {
        // Never fall back to a plain connection that would carry the
        // password in clear.
        const QByteArray baCa = QFile::encodeName(m_strCaFile);
        const QByteArray baCert = QFile::encodeName(m_strCertFile);
        const QByteArray baKey = QFile::encodeName(m_strKeyFile);
        const bool bClientCert = !m_strCertFile.isEmpty() && !m_strKeyFile.isEmpty();
        if (m_strCaFile.isEmpty()
            || mosquitto_tls_set(m_pMosq, baCa.constData(), nullptr, bClientCert ? baCert.constData() : nullptr,
                                 bClientCert ? baKey.constData() : nullptr, nullptr) != MOSQ_ERR_SUCCESS) {
            mosquitto_destroy(m_pMosq);
            m_pMosq = nullptr;
            // If the state is already Disconnected, SetState below emits nothing, so errorChanged
            // or a look at state() is how a caller learns of this failure.
            SetError(TlsFailed);
            SetState(Disconnected);
            return;
        }
    }
    // Set before the attempt, so that the failure paths below really change the state and emit
    // stateChanged. Events of the network thread are queued and arrive later.
    SetState(Connecting);
    const QByteArray baHost = m_strHost.toUtf8();
    // A keep-alive below 5 is raised to it: 0 and 3 both become 5.
    const int nResult = mosquitto_connect_async(m_pMosq, baHost.constData(), m_nPort, qMax(5, m_nKeepAlive));
    if (nResult != MOSQ_ERR_SUCCESS && nResult != MOSQ_ERR_ERRNO) {
        // A bad argument (empty host, invalid port): nothing will connect.
        mosquitto_destroy(m_pMosq);
        m_pMosq = nullptr;
        SetError(TransportInvalid);
        SetState(Disconnected);
        return;
    }
    // The network thread also retries a first connection that failed.
    if (mosquitto_loop_start(m_pMosq) != MOSQ_ERR_SUCCESS) {
        mosquitto_destroy(m_pMosq);
        m_pMosq = nullptr;
        SetError(UnknownError);
        SetState(Disconnected);
        return;
    }
    // The handle stays and its thread keeps trying, so here Disconnected goes with a non-null
    // m_pMosq. A later connectToHost then returns at once, and OnConnect can still bring
    // Connected.
    if (nResult == MOSQ_ERR_ERRNO)
        SetState(Disconnected);
}

void CMqttClient::Stop()
{
    if (m_pMosq == nullptr)
        return;
    // Must come first: an unforced mosquitto_loop_stop waits for the thread to end, and the
    // disconnect request is what ends it.
    mosquitto_disconnect(m_pMosq);
    // Wakes the network thread out of a wait or a reconnection delay and
    // joins it; no callback runs after this.
    mosquitto_loop_stop(m_pMosq, false);
    mosquitto_destroy(m_pMosq);
    m_pMosq = nullptr;
}

void CMqttClient::disconnectFromHost()
{
    Stop();
    // Stop leaves the state alone, so the destructor can use it without emitting signals.
    SetState(Disconnected);
}

bool CMqttClient::publish(const QString &strTopic, const QByteArray &baMessage, int nQos, bool bRetain)
{
    if (m_pMosq == nullptr || m_enState != Connected)
        return false;
    const QByteArray baTopic = strTopic.toUtf8();
    // True means that the library took the message, not that the broker has it. A QoS outside 0 to
    // 2 is clamped, so 3 is sent as 2.
    return mosquitto_publish(m_pMosq, nullptr, baTopic.constData(), baMessage.size(), baMessage.constData(),
                             qBound(0, nQos, 2), bRetain)
        == MOSQ_ERR_SUCCESS;
}

bool CMqttClient::subscribe(const QString &strFilter, int nQos)
{
    if (m_pMosq == nullptr || m_enState != Connected)
        return false;
    const QByteArray baFilter = strFilter.toUtf8();
    return mosquitto_subscribe(m_pMosq, nullptr, baFilter.constData(), qBound(0, nQos, 2)) == MOSQ_ERR_SUCCESS;
}

// The callbacks run in the library's network thread: they only hand the
// event over to the object's thread.
void CMqttClient::OnConnect(mosquitto *, void *pObj, int nResult)
{
    auto *pClient = static_cast<CMqttClient *>(pObj);
    // With pClient as the context, Qt drops the queued call if the object is destroyed before it
    // runs.
    QMetaObject::invokeMethod(pClient, [pClient, nResult] {
        if (nResult == 0) {
            pClient->m_enError = NoError;
            pClient->SetState(Connected);
        } else {
            // The error goes first, so that a stateChanged handler can already read the cause from
            // error().
            pClient->SetError(ErrorOfConnack(nResult));
            pClient->SetState(Disconnected);
        }
    }, Qt::QueuedConnection);
}

void CMqttClient::OnDisconnect(mosquitto *, void *pObj, int nResult)
{
    auto *pClient = static_cast<CMqttClient *>(pObj);
    QMetaObject::invokeMethod(pClient, [pClient, nResult] {
        // 0 follows a disconnect this client asked for; anything else is a lost link.
        if (nResult != 0)
            pClient->SetError(TransportInvalid);
        pClient->SetState(Disconnected);
    }, Qt::QueuedConnection);
}

void CMqttClient::OnMessage(mosquitto *, void *pObj, const struct mosquitto_message *pMessage)
{
    auto *pClient = static_cast<CMqttClient *>(pObj);
    // The library frees the message once the callback returns, so payload and topic are copied
    // before the call is queued.
    const QByteArray baPayload(static_cast<const char *>(pMessage->payload), pMessage->payloadlen);
    const QString strTopic = QString::fromUtf8(pMessage->topic);
    const bool bRetained = pMessage->retain;
    QMetaObject::invokeMethod(pClient, [pClient, baPayload, strTopic, bRetained] {
        emit pClient->messageReceived(baPayload, strTopic, bRetained);
    }, Qt::QueuedConnection);
}
