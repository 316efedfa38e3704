/*
 * Holds the MQTT links of the project as a tree: a link owns its publish and subscribe topics, and
 * a publish topic owns its tags. The whole tree lives in g_lstMqttLink under the single mutex
 * g_mtxMqttLink, which each public function takes for itself. Records go in and out as copies, so
 * a caller changes a link or a tag by getting it, editing the copy and handing it back, where it
 * is matched by ID. Topics and tags are addressed by the full path of IDs from the link down.
 */
#include "model/mqttstore.h"

#include "model/storecontainers.h"
#include "model/storeids.h"

#include <QDebug>
#include <QMutexLocker>

using namespace store;

namespace {

// Does nothing when the ID isn't found, which makes the delete functions harmless to repeat. The
// caller holds the lock. Whatever the record contains goes with it, so removing a link also
// removes its topics and their tags.
template <typename Record>
void RemoveByID(QList<Record> &lstRecords, quint32 nID)
{
    const int nIndex = IndexOfID(lstRecords, nID);
    if (nIndex >= 0)
        lstRecords.removeAt(nIndex);
}

// The return type follows the constness of the list: a const list gives a pointer to const, a
// plain one a pointer that can be written through. The decltype expression is never evaluated, so
// first() is no problem on an empty list. The pointer leads into the list itself and must not be
// used after the lock is released or the list changes.
template <typename LinkList>
auto FindPubTopic(LinkList &lstLinks, quint32 nLinkID, quint32 nTopicID)
    -> decltype(&lstLinks.first().TOPICPUB.first())
{
    const auto pLink = FindByID(lstLinks, nLinkID);
    return pLink ? FindByID(pLink->TOPICPUB, nTopicID) : nullptr;
}

} // namespace

// stLinkCfg is output only; what the caller put in it is overwritten by the new record.
bool AddMqttLinkCfg(MQTT_LINK_PARA_S &stLinkCfg)
{
    MQTT_LINK_PARA_S stNew;
    stNew.kpav = 60;
    stNew.clnssn = 1;
    QMutexLocker objLock(&g_mtxMqttLink);
    // The ID is chosen and the record appended under one lock, so two callers can't be given the
    // same ID. The default name is built from it: ID 3 gives "Link-3".
    stNew.ID = NextStoreID(g_lstMqttLink);
    stNew.Name = QStringLiteral("Link-%1").arg(stNew.ID);
    g_lstMqttLink.append(stNew);
    stLinkCfg = stNew;
    return true;
}

bool AddMqttPubTopic(quint32 nLinkID, MQTT_PUB_TOPIC_S &stTopic)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    MQTT_LINK_PARA_S *pLink = FindByID(g_lstMqttLink, nLinkID);
    if (!pLink)
        return false;
    MQTT_PUB_TOPIC_S stNew;
    // The ID is drawn from this link's own list, so finding the topic again takes the link ID as
    // well.
    stNew.ID = NextStoreID(pLink->TOPICPUB);
    stNew.Name = QStringLiteral("pubTopic-%1").arg(stNew.ID);
    stNew.period = 1000;
    pLink->TOPICPUB.append(stNew);
    stTopic = stNew;
    return true;
}

bool AddMqttSubTopic(quint32 nLinkID, MQTT_SUB_TOPIC_S &stTopic)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    MQTT_LINK_PARA_S *pLink = FindByID(g_lstMqttLink, nLinkID);
    if (!pLink)
        return false;
    MQTT_SUB_TOPIC_S stNew;
    // Numbered from TOPICSUB, separately from the publish topics, so an ID must be used with the
    // functions of its own topic kind.
    stNew.ID = NextStoreID(pLink->TOPICSUB);
    stNew.Name = QStringLiteral("subTopic-%1").arg(stNew.ID);
    pLink->TOPICSUB.append(stNew);
    stTopic = stNew;
    return true;
}

bool AddMqttSelfFlag(quint32 nLinkID, quint32 nTopicID, MQTT_SELF_FLAG_S &stFlag)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    MQTT_PUB_TOPIC_S *pTopic = FindPubTopic(g_lstMqttLink, nLinkID, nTopicID);
    if (!pTopic)
        return false;
    // Only the ID is set here; the caller fills the rest through SetMqttSelfFlag.
    MQTT_SELF_FLAG_S stNew;
    stNew.ID = NextStoreID(pTopic->TAGS);
    pTopic->TAGS.append(stNew);
    stFlag = stNew;
    return true;
}

// Replaces the entire record, topic lists and tags included, so the caller should start from a
// fresh copy: topics added since the copy was taken would be lost. An unknown ID is ignored, not
// added.
void SetMqttLinkCfg(const MQTT_LINK_PARA_S &stLinkCfg)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    if (MQTT_LINK_PARA_S *pLink = FindByID(g_lstMqttLink, stLinkCfg.ID))
        *pLink = stLinkCfg;
}

void SetMqttSelfFlag(quint32 nLinkID, quint32 nTopicID, const MQTT_SELF_FLAG_S &stFlag)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    MQTT_PUB_TOPIC_S *pTopic = FindPubTopic(g_lstMqttLink, nLinkID, nTopicID);
    if (MQTT_SELF_FLAG_S *pFlag = pTopic ? FindByID(pTopic->TAGS, stFlag.ID) : nullptr)
        *pFlag = stFlag;
}

// A non-empty result means the name was refused and is the current name for the caller to show
// again: an empty strName on "pubTopic-2" returns "pubTopic-2". An empty result means the rename
// was done or the topic doesn't exist. Names may repeat among publish topics.
QString RenameMqttPubTopic(quint32 nLinkID, quint32 nTopicID, const QString &strName)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    MQTT_PUB_TOPIC_S *pTopic = FindPubTopic(g_lstMqttLink, nLinkID, nTopicID);
    if (!pTopic) {
        // Released before logging, because qDebug runs the installed message handler within this
        // call.
        objLock.unlock();
        qDebug().noquote() << "Error: Invalid Pub Topic ID:" << nLinkID << nTopicID;
        return QString();
    }
    if (strName.isEmpty())
        return pTopic->Name;
    pTopic->Name = strName;
    return QString();
}

// Answers like RenameMqttPubTopic, but also refuses a name that another subscribe topic of the
// same link has. With topics "a" and "b", renaming "b" to "a" returns "b" and changes nothing.
QString RenameMqttSubTopic(quint32 nLinkID, quint32 nTopicID, const QString &strName)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    MQTT_LINK_PARA_S *pLink = FindByID(g_lstMqttLink, nLinkID);
    MQTT_SUB_TOPIC_S *pTopic = pLink ? FindByID(pLink->TOPICSUB, nTopicID) : nullptr;
    if (!pTopic) {
        objLock.unlock();
        qDebug().noquote() << "Error: Invalid Sub Topic ID:" << nLinkID << nTopicID;
        return QString();
    }
    if (strName.isEmpty())
        return pTopic->Name;
    if (strName == pTopic->Name)
        return QString();
    // Walking the list as const keeps it from detaching, so pTopic still points into the storage
    // being compared by address.
    for (const MQTT_SUB_TOPIC_S &stOther : qAsConst(pLink->TOPICSUB)) {
        if (&stOther != pTopic && stOther.Name == strName)
            return pTopic->Name;
    }
    pTopic->Name = strName;
    return QString();
}

void DeleteMqttLinkCfg(quint32 nLinkID)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    RemoveByID(g_lstMqttLink, nLinkID);
}

void DeleteMqttPubTopic(quint32 nLinkID, quint32 nTopicID)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    if (MQTT_LINK_PARA_S *pLink = FindByID(g_lstMqttLink, nLinkID))
        RemoveByID(pLink->TOPICPUB, nTopicID);
}

void DeleteMqttSubTopic(quint32 nLinkID, quint32 nTopicID)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    if (MQTT_LINK_PARA_S *pLink = FindByID(g_lstMqttLink, nLinkID))
        RemoveByID(pLink->TOPICSUB, nTopicID);
}

void DeleteMqttSelfFlag(quint32 nLinkID, quint32 nTopicID, quint32 nFlagID)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    if (MQTT_PUB_TOPIC_S *pTopic = FindPubTopic(g_lstMqttLink, nLinkID, nTopicID))
        RemoveByID(pTopic->TAGS, nFlagID);
}

void GetMqttLinkCfgs(QList<MQTT_LINK_PARA_S> &lstLinkCfgs)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    // Qt lists share their data until one side is modified, so the lock is held only briefly even
    // for a long list.
    lstLinkCfgs = g_lstMqttLink;
}

bool GetMqttLinkCfg(quint32 nLinkID, MQTT_LINK_PARA_S &stLinkCfg)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    // The const view lets the lookup run without detaching the list from copies that
    // GetMqttLinkCfgs handed out.
    const MQTT_LINK_PARA_S *pLink = FindByID(qAsConst(g_lstMqttLink), nLinkID);
    if (!pLink)
        return false;
    stLinkCfg = *pLink;
    return true;
}

bool GetMqttPubTopic(quint32 nLinkID, quint32 nTopicID, MQTT_PUB_TOPIC_S &stTopic)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    const MQTT_PUB_TOPIC_S *pTopic = FindPubTopic(qAsConst(g_lstMqttLink), nLinkID, nTopicID);
    if (!pTopic)
        return false;
    stTopic = *pTopic;
    return true;
}

bool GetMqttSubTopic(quint32 nLinkID, quint32 nTopicID, MQTT_SUB_TOPIC_S &stTopic)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    const MQTT_LINK_PARA_S *pLink = FindByID(qAsConst(g_lstMqttLink), nLinkID);
    const MQTT_SUB_TOPIC_S *pTopic = pLink ? FindByID(pLink->TOPICSUB, nTopicID) : nullptr;
    if (!pTopic)
        return false;
    stTopic = *pTopic;
    return true;
}

// Walks link, topic and tag in turn; a miss at any level returns false and leaves stFlag
// unchanged.
bool GetMqttSelfFlag(quint32 nLinkID, quint32 nTopicID, quint32 nFlagID, MQTT_SELF_FLAG_S &stFlag)
{
    QMutexLocker objLock(&g_mtxMqttLink);
    const MQTT_PUB_TOPIC_S *pTopic = FindPubTopic(qAsConst(g_lstMqttLink), nLinkID, nTopicID);
    const MQTT_SELF_FLAG_S *pFlag = pTopic ? FindByID(pTopic->TAGS, nFlagID) : nullptr;
    if (!pFlag)
        return false;
    stFlag = *pFlag;
    return true;
}
