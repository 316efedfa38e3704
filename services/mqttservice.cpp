/*
 * Runs the MQTT links of the configuration: one CMqttClient for each opened link, publications
 * paced by a shared tick, and device writes asked for by incoming messages. m_mapMqttLinks ties a
 * link ID to its client, and the client signals are traced back to the ID through sender(). Every
 * tick renews the write budget, drains writes held over from before, retries links that are down
 * and publishes the topics that are due. Messages arriving between ticks spend what is left of the
 * budget and queue the rest. The tick sleeps when no link, held write or unreported refusal
 * remains.
 */
#include "services/mqttservice.h"

#include "app/sleepingtick.h"
#include "app/utility.h"
#include "device/deviceagent.h"
#include "device/realvaluestore.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/mqttstore.h"
#include "services/mqttmessages.h"

#include <QDebug>

namespace {

// MqttPeriodTicks divides periods by the same 100, so changing one without the other would alter
// every publishing period.
constexpr int MQTT_TIMER_MS = 100;
// Pace of attempts for a link whose client could not start (ticks).
constexpr int RETRY_FIRST_TICKS = 10;
// At 100 ms a tick, the delays run from 1 s (10 ticks) to 60 s (600 ticks).
constexpr int RETRY_MAX_TICKS = 600;
// Bounds on the writes that command messages can ask for.
constexpr int MQTT_ELEMENTS_PER_MESSAGE = 100;
// Shared by all links: 200 writes in a 100 ms tick make at most about 2000 a second, and two full
// messages of 100 elements use up one tick.
constexpr int MQTT_COMMANDS_PER_TICK = 200;
// A burst of refused commands is over when none came for this long.
constexpr qint64 REFUSAL_QUIET_MS = 1000;

// These numbers are what siMqttLinkState carries. 4 is also what slMqttLinkStateReport sends for a
// link without a client.
int StateCode(CMqttClient::ClientState enState)
{
    switch (enState) {
    case CMqttClient::Connected:
        return 0;
    case CMqttClient::Connecting:
        return 1;
    case CMqttClient::Disconnected:
        return 2;
    }
    return 4;
}

} // namespace

CMqttService::CMqttService(QObject *pParent)
    : QObject(pParent),
      m_pMqttTick(new CSleepingTick(MQTT_TIMER_MS, [this] { return slMqttTimer(); }, this,
                                    QStringLiteral("mqttTimer")))
{
}

CMqttService::~CMqttService()
{
    // Writes out the bursts still being counted without waiting for their quiet time, since no
    // further tick will do it.
    WriteRefusalBursts(true);
}

void CMqttService::Init()
{
    QList<MQTT_LINK_PARA_S> lstLinks;
    GetMqttLinkCfgs(lstLinks);
    for (const MQTT_LINK_PARA_S &stLink : qAsConst(lstLinks))
        AddOneMqttLink(stLink);
    // This counts the configured links; one with an empty host is included although AddOneMqttLink
    // opens no client for it.
    qDebug() << "Init Mqtt Links:" << lstLinks.size();
    m_pMqttTick->Wake();
}

void CMqttService::AddOneMqttLink(const MQTT_LINK_PARA_S &stLink)
{
    // Dropping any present client first lets the same call serve a new link and a changed one.
    // With an empty host the link therefore ends up closed.
    slMqttLinkDel(stLink.ID);
    if (stLink.host.isEmpty())
        return;
    auto *pClient = new CMqttClient(this);
    pClient->setHostname(stLink.host);
    pClient->setPort(stLink.port);
    pClient->setClientId(stLink.clientid);
    pClient->setKeepAlive(int(stLink.kpav));
    pClient->setProtocolVersion(GetMqttProtocolVersion(stLink.vsion));
    pClient->setUsername(stLink.user);
    pClient->setPassword(stLink.psw);
    pClient->setCleanSession(stLink.clnssn != 0);
    // Certificate and key are handed over only when sslcv is set; empty names make the client
    // connect without a certificate of its own.
    if (stLink.ssl != 0)
        pClient->setTls(stLink.sslcap, stLink.sslcv != 0 ? stLink.ssllcp : QString(),
                        stLink.sslcv != 0 ? stLink.sslkp : QString());
    // The entry must exist before connectToHost, which emits stateChanged while it runs: the slot
    // looks the client up in this map and ignores one it can't find.
    m_mapMqttLinks.insert(stLink.ID, {pClient, 0, RETRY_FIRST_TICKS});
    // Publishing periods and attempts to connect count its ticks.
    m_pMqttTick->Wake();
    connect(pClient, &CMqttClient::stateChanged, this, &CMqttService::slMqttLinkStateChanged);
    connect(pClient, &CMqttClient::messageReceived, this, &CMqttService::slMqttMessageReceived);
    connect(pClient, &CMqttClient::errorChanged, this, &CMqttService::slMqttLinkError);
    emit siMqttLinkState(stLink.ID, 1);
    pClient->connectToHost();
    // Checked directly because a client that fails before reaching Connecting emits no
    // stateChanged. The entry stays in the map, so the tick will try again.
    if (pClient->state() == CMqttClient::Disconnected) {
        // Could not even start (encryption not possible, a bad address).
        if (pClient->error() == CMqttClient::TlsFailed)
            qDebug() << "Mqtt Link Refused, Encryption Not Possible:" << stLink.ID;
        emit siMqttLinkState(stLink.ID, 2);
    }
}

void CMqttService::slConnectMqtt(quint32 nLinkID, bool bIsConnect)
{
    if (!bIsConnect) {
        slMqttLinkDel(nLinkID);
        return;
    }
    MQTT_LINK_PARA_S stLink;
    // The settings are read afresh from the store, so a reconnect picks up changes. If the link is
    // no longer configured, nothing happens and a running client is left as it is.
    if (GetMqttLinkCfg(nLinkID, stLink))
        AddOneMqttLink(stLink);
}

void CMqttService::slMqttLinkDel(quint32 nLinkID)
{
    auto it = m_mapMqttLinks.find(nLinkID);
    if (it == m_mapMqttLinks.end())
        return;
    // Goes backwards because removeAt shifts the later elements down; a forward loop would step
    // over the one after each removal.
    for (int i = m_lstPubCounters.size() - 1; i >= 0; --i) {
        if (m_lstPubCounters.at(i).nLinkID == nLinkID)
            m_lstPubCounters.removeAt(i);
    }
    CMqttClient *pClient = it->pClient;
    // The pointer was copied out first, as erasing ends the life of the entry it refers to.
    m_mapMqttLinks.erase(it);
    if (pClient != nullptr) {
        // Cutting the signals first keeps disconnectFromHost from calling back into this object
        // about a link that is already gone from the map. State 2 is then emitted by hand.
        pClient->disconnect(this);
        pClient->disconnectFromHost();
        emit siMqttLinkState(nLinkID, 2);
        // Deletion is deferred because this may run inside one of the client's own signals, which
        // still has to return into it.
        pClient->deleteLater();
    }
}

void CMqttService::slMqttLinkStateReport(quint32 nLinkID)
{
    const auto it = m_mapMqttLinks.constFind(nLinkID);
    if (it == m_mapMqttLinks.constEnd() || it->pClient == nullptr) {
        emit siMqttLinkState(nLinkID, 4);
        return;
    }
    qDebug() << "Mqtt Link State:" << nLinkID << it->pClient->state();
    emit siMqttLinkState(nLinkID, StateCode(it->pClient->state()));
}

quint32 CMqttService::GetLinkIdOfClient(const QObject *pClient) const
{
    for (auto it = m_mapMqttLinks.constBegin(); it != m_mapMqttLinks.constEnd(); ++it) {
        if (it->pClient == pClient)
            return it.key();
    }
    // 0 stands for "no such client", and the slots drop such events, so a link needs a non-zero
    // ID.
    return 0;
}

void CMqttService::slMqttLinkStateChanged()
{
    auto *pClient = qobject_cast<CMqttClient *>(sender());
    const quint32 nLinkID = GetLinkIdOfClient(pClient);
    if (nLinkID == 0)
        return;
    slMqttLinkStateReport(nLinkID);
    if (pClient->state() != CMqttClient::Connected)
        return;
    MQTT_LINK_ENTRY_S &stEntry = m_mapMqttLinks[nLinkID];
    // A working connection starts the backoff over, so the next failure is again retried after 10
    // ticks and not after the delay reached earlier.
    stEntry.nRetry = 0;
    stEntry.nRetryDelay = RETRY_FIRST_TICKS;
    MQTT_LINK_PARA_S stLink;
    if (!GetMqttLinkCfg(nLinkID, stLink))
        return;
    // Done at every connection, because with a clean session the broker forgets the subscriptions
    // when the link drops. The topic list comes from the store, so it is the current one.
    for (const MQTT_SUB_TOPIC_S &stTopic : qAsConst(stLink.TOPICSUB))
        pClient->subscribe(stTopic.Name, stTopic.qos);
}

void CMqttService::slMqttLinkError(CMqttClient::ClientError enError)
{
    qDebug() << "Link Error:" << GetLinkIdOfClient(sender()) << enError;
}

QByteArray CMqttService::PublishMqttData(const MQTT_PUB_TOPIC_S &stTopic)
{
    CRealValueStore *pValues = CRealValueStore::GetInstance();
    return BuildMqttPublication(stTopic, [this, pValues](const DEVICE_DATA_REF_S &stRef) {
        MQTT_POINT_VIEW_S stView;
        // The points of a device are indexed once a tick, not searched a point at a time.
        auto itDevice = m_hashTickPoints.find(stRef.DeviceID);
        // The first reference to a device loads all its points into the hash, and later references
        // in the same tick use it, also from other topics and links: 50 points of one device cost
        // one load, not 50.
        if (itDevice == m_hashTickPoints.end()) {
            QHash<quint32, DEVICE_DATA_PARA_S> hashPoints;
            QList<DEVICE_DATA_PARA_S> lstData;
            GetDeviceDataCfgs(stRef.DeviceID, lstData);
            for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstData))
                hashPoints.insert(stData.ID, stData);
            itDevice = m_hashTickPoints.insert(stRef.DeviceID, hashPoints);
        }
        const auto itPoint = itDevice->constFind(stRef.DataID);
        // The default view has bExists false, which makes BuildMqttPublication leave out a point
        // that is no longer configured.
        if (itPoint == itDevice->constEnd())
            return stView;
        const DEVICE_DATA_PARA_S &stData = *itPoint;
        stView.bExists = true;
        stView.strName = stData.Name;
        stView.nAddr = stData.Addr;
        stView.nBlock = stData.BLOCK;
        stView.strValue = pValues->GetValue(stRef.DeviceID, stRef.DataID);
        stView.strDevice = GetDeviceName(stRef.DeviceID);
        return stView;
    }, GetCurrTimeText(), GetCurrMsTimeText());
}

bool CMqttService::slMqttTimer()
{
    // The budget is renewed before the held writes run, so these come first and direct writes get
    // the remainder: after 50 held writes, 150 are left until the next tick.
    m_nCommandsThisTick = 0;
    WriteHeldMqttValues();
    // Emptied before publishing so that changes to the points since the last tick are seen, and
    // again at the end so that the copies do not stay in memory between ticks.
    m_hashTickPoints.clear();
    // Counters also advance while a link is down. A topic that fell due meanwhile is published
    // once on the first tick after the link returns, with no catching up on missed periods.
    for (MQTT_PUB_COUNTER_S &stCounter : m_lstPubCounters)
        ++stCounter.nTicks;

    QList<MQTT_LINK_PARA_S> lstLinks;
    GetMqttLinkCfgs(lstLinks);
    for (const MQTT_LINK_PARA_S &stLink : qAsConst(lstLinks)) {
        auto it = m_mapMqttLinks.find(stLink.ID);
        if (it == m_mapMqttLinks.end() || it->pClient == nullptr)
            continue;
        CMqttClient *pClient = it->pClient;
        if (pClient->state() == CMqttClient::Disconnected) {
            // A started client retries by itself (1 s doubling to 60 s);
            // one that could not start is tried again at the same pace.
            if (++it->nRetry >= it->nRetryDelay) {
                it->nRetry = 0;
                // The delay doubles up to the cap: 10, 20, 40, 80, 160, 320, then 600 ticks. The
                // entry is updated before connectToHost because that call emits signals whose
                // slots run at once.
                it->nRetryDelay = qMin(it->nRetryDelay * 2, RETRY_MAX_TICKS);
                pClient->connectToHost();
            }
            continue;
        }
        if (pClient->state() != CMqttClient::Connected)
            continue;
        for (const MQTT_PUB_TOPIC_S &stTopic : stLink.TOPICPUB) {
            if (stTopic.DATAS.isEmpty())
                continue;
            auto itCounter = std::find_if(m_lstPubCounters.begin(), m_lstPubCounters.end(),
                                          [&](const MQTT_PUB_COUNTER_S &stCounter) {
                                              return stCounter.nLinkID == stLink.ID && stCounter.nTopicID == stTopic.ID;
                                          });
            if (itCounter == m_lstPubCounters.end()) {
                // A topic seen for the first time starts at 0 and waits a full period: with 1000
                // ms it is published 10 ticks later. The append may move the list's elements, so
                // itCounter is not used after it.
                m_lstPubCounters.append({stLink.ID, stTopic.ID, 0});
                continue;
            }
            if (itCounter->nTicks < MqttPeriodTicks(stTopic.period))
                continue;
            // Reset before the message is built and sent, so a failed publish is not repeated on
            // the next tick but waits for the next period.
            itCounter->nTicks = 0;
            QByteArray baMessage = PublishMqttData(stTopic);
            if (baMessage.isEmpty())
                continue;
            if (stTopic.zip != 0)
                baMessage = ZipMqttPayload(baMessage);
            pClient->publish(stTopic.Name, baMessage, stTopic.qos, stTopic.retain != 0);
        }
    }
    m_hashTickPoints.clear();
    // Looked at on every tick, since a burst ends by silence and no event marks that. A pending
    // burst also keeps the tick awake through the return value below.
    WriteRefusalBursts(false);
    // Without a link there is nothing to count: the tick sleeps until one is added.
    return !m_mapMqttLinks.isEmpty() || !m_lstRefusalBursts.isEmpty() || !m_hashHeldWrites.isEmpty();
}

void CMqttService::NoteUnzipRefusal(quint32 nLinkID, const QString &strTopic)
{
    if (!m_objMqttClock.isValid())
        m_objMqttClock.start();
    const qint64 nNow = m_objMqttClock.elapsed();
    // Refusals are gathered by link and topic. The first sets the start time, and later ones move
    // nLastMs on, so a steady flood remains one burst.
    for (MQTT_REFUSAL_BURST_S &stBurst : m_lstRefusalBursts) {
        if (stBurst.nLinkID == nLinkID && stBurst.strTopic == strTopic) {
            ++stBurst.nCount;
            stBurst.nLastMs = nNow;
            return;
        }
    }
    m_lstRefusalBursts.append({nLinkID, strTopic, 1, nNow, nNow});
}

void CMqttService::WriteRefusalBursts(bool bAll)
{
    // A flood of such messages writes one line when it is over, not one a message.
    const qint64 nNow = m_objMqttClock.isValid() ? m_objMqttClock.elapsed() : 0;
    for (auto it = m_lstRefusalBursts.begin(); it != m_lstRefusalBursts.end();) {
        // Refusals at 5000 and 5400 ms are reported on the first tick from 6400 ms on, as 2 in 400
        // ms.
        if (!bAll && nNow - it->nLastMs < REFUSAL_QUIET_MS) {
            ++it;
            continue;
        }
        qDebug().noquote() << "Mqtt Commands Refused, Over" << MQTT_UNZIP_LIMIT << "Bytes Unzipped:" << it->nLinkID
                           << it->strTopic << it->nCount << "in" << (it->nLastMs - it->nFirstMs) << "ms";
        it = m_lstRefusalBursts.erase(it);
    }
}

void CMqttService::slMqttMessageReceived(QByteArray baMessage, QString strTopic, bool bRetained)
{
    const quint32 nLinkID = GetLinkIdOfClient(sender());
    MQTT_LINK_PARA_S stLink;
    if (nLinkID == 0 || !GetMqttLinkCfg(nLinkID, stLink))
        return;
    // A retained message is an old state, not a command given now.
    if (bRetained) {
        qDebug() << "Mqtt Retained Command Ignored:" << nLinkID << strTopic;
        return;
    }
    for (const MQTT_SUB_TOPIC_S &stTopic : qAsConst(stLink.TOPICSUB)) {
        if (stTopic.Name == strTopic)
            WriteMqttCommands(stLink, stTopic, baMessage);
    }
}

void CMqttService::WriteMqttCommands(const MQTT_LINK_PARA_S &stLink, const MQTT_SUB_TOPIC_S &stTopic,
                                  const QByteArray &baPayload)
{
    QByteArray baJson = baPayload;
    if (stTopic.unzip != 0) {
        const MQTT_UNZIP_EN enUnzip = UnzipMqttPayload(baPayload, baJson);
        // An oversized message is only counted here and reported later in one line, while a broken
        // one is logged at once. Neither reaches the parser.
        if (enUnzip == MQTT_UNZIP_OVER_LIMIT) {
            NoteUnzipRefusal(stLink.ID, stTopic.Name);
            return;
        }
        if (enUnzip != MQTT_UNZIP_OK) {
            qDebug() << "Mqtt Command Not Unpacked:" << stLink.ID << stTopic.Name;
            return;
        }
    }
    int nSkipped = 0;
    const QList<MQTT_COMMAND_S> lstCommands =
        ParseMqttCommands(baJson, stTopic.format, MQTT_ELEMENTS_PER_MESSAGE, &nSkipped);
    if (nSkipped > 0)
        qDebug() << "Mqtt Command Elements Skipped:" << stLink.ID << stTopic.Name << nSkipped;
    for (const MQTT_COMMAND_S &stCmd : lstCommands) {
        quint32 nDeviceID = 0;
        DEVICE_DATA_PARA_S stData;
        const bool bFound = stCmd.bByAddr
            ? FindDataCfgByAddr(stCmd.strDevice, stCmd.nType, stCmd.nAddr, nDeviceID, stData)
            : FindDataCfgByName(stCmd.strDevice, stCmd.strDataName, nDeviceID, stData);
        if (!bFound)
            continue;
        // The three names go into a single arg call, which replaces them in one pass; in separate
        // calls a device name containing "%4" would be taken for a placeholder.
        const QString strWhere =
            QString("%1 %2 %3 %4").arg(stLink.ID).arg(stTopic.Name, stCmd.strDevice, stData.Name);
        // A point with a write waiting takes the new value in its place:
        // written now, it would land before the older one.
        const quint64 nKey = (quint64(nDeviceID) << 32) | stData.ID;
        // The key holds the device ID in the upper 32 bits and the point ID in the lower: device
        // 2, point 5 gives 0x200000005. A replaced value keeps its place in the queue, so
        // m_lstHeldOrder needs no change.
        const auto itHeld = m_hashHeldWrites.find(nKey);
        if (itHeld != m_hashHeldWrites.end()) {
            itHeld->strValue = stCmd.strValue;
            ++m_nReplacedInBurst;
            continue;
        }
        // Writing directly does not overtake the queue: WriteHeldMqttValues stops either at an
        // empty queue or at a spent budget, so budget left over means that nothing is waiting.
        if (m_nCommandsThisTick < MQTT_COMMANDS_PER_TICK) {
            WriteMqttValue(nDeviceID, stData.ID, stCmd.strValue, strWhere);
            continue;
        }
        if (m_hashHeldWrites.isEmpty() && m_nHeldInBurst == 0)
            qDebug().noquote() << "Mqtt Commands Over The Tick Limit, Held:" << strWhere;
        // Hash and order list must hold the same keys, each once. The lookup above ensures this,
        // as a key already present does not get here.
        m_hashHeldWrites.insert(nKey, {nDeviceID, stData.ID, stCmd.strValue, strWhere});
        m_lstHeldOrder.append(nKey);
        ++m_nHeldInBurst;
        m_pMqttTick->Wake();
    }
}

void CMqttService::WriteMqttValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue, const QString &strWhere)
{
    // Failed writes count as well, since the budget limits attempts and not successes.
    ++m_nCommandsThisTick;
    const QString strResult = WriteDeviceData(nDeviceID, nDataID, strValue);
    // Only failures, and without the value: a steady stream of commands
    // adds nothing to the log, a stream of failures one line and its count.
    if (strResult != QLatin1String(RESULT_OK))
        qDebug().noquote() << "Mqtt Write Failed:" << strWhere << strResult;
}

void CMqttService::WriteHeldMqttValues()
{
    // Oldest first: 450 held writes leave as 200, 200 and 50 over three ticks. The entry is taken
    // out of both containers before it is written, so a newer value for that point is no longer
    // merged into it.
    while (!m_lstHeldOrder.isEmpty() && m_nCommandsThisTick < MQTT_COMMANDS_PER_TICK) {
        const MQTT_HELD_WRITE_S stHeld = m_hashHeldWrites.take(m_lstHeldOrder.takeFirst());
        WriteMqttValue(stHeld.nDeviceID, stHeld.nDataID, stHeld.strValue, stHeld.strWhere);
    }
    // The burst is over: one line for what it held and what it dropped.
    if (m_lstHeldOrder.isEmpty() && m_nHeldInBurst > 0) {
        qDebug().noquote() << "Mqtt Commands Over The Tick Limit:" << m_nHeldInBurst << "held,"
                           << m_nReplacedInBurst << "dropped for a later value of the same point";
        // Both counts start again from zero here, so the next overflow is announced and summed up
        // as a burst of its own.
        m_nHeldInBurst = 0;
        m_nReplacedInBurst = 0;
    }
}
