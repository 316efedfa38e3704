#pragma once

// The project store's MQTT links with their publish topics, subscribe topics
// and the publish topics' tags, under one lock: the dialogs edit them while
// the core services read copies.

#include "model/configrecords.h"

#include <QList>
#include <QString>

bool AddMqttLinkCfg(MQTT_LINK_PARA_S &stLinkCfg);
bool AddMqttPubTopic(quint32 nLinkID, MQTT_PUB_TOPIC_S &stTopic);
bool AddMqttSubTopic(quint32 nLinkID, MQTT_SUB_TOPIC_S &stTopic);
bool AddMqttSelfFlag(quint32 nLinkID, quint32 nTopicID, MQTT_SELF_FLAG_S &stFlag);
void SetMqttLinkCfg(const MQTT_LINK_PARA_S &stLinkCfg);
void SetMqttSelfFlag(quint32 nLinkID, quint32 nTopicID, const MQTT_SELF_FLAG_S &stFlag);
QString RenameMqttPubTopic(quint32 nLinkID, quint32 nTopicID, const QString &strName);
QString RenameMqttSubTopic(quint32 nLinkID, quint32 nTopicID, const QString &strName);
void DeleteMqttLinkCfg(quint32 nLinkID);
void DeleteMqttPubTopic(quint32 nLinkID, quint32 nTopicID);
void DeleteMqttSubTopic(quint32 nLinkID, quint32 nTopicID);
void DeleteMqttSelfFlag(quint32 nLinkID, quint32 nTopicID, quint32 nFlagID);

void GetMqttLinkCfgs(QList<MQTT_LINK_PARA_S> &lstLinkCfgs);
bool GetMqttLinkCfg(quint32 nLinkID, MQTT_LINK_PARA_S &stLinkCfg);
bool GetMqttPubTopic(quint32 nLinkID, quint32 nTopicID, MQTT_PUB_TOPIC_S &stTopic);
bool GetMqttSubTopic(quint32 nLinkID, quint32 nTopicID, MQTT_SUB_TOPIC_S &stTopic);
bool GetMqttSelfFlag(quint32 nLinkID, quint32 nTopicID, quint32 nFlagID, MQTT_SELF_FLAG_S &stFlag);
