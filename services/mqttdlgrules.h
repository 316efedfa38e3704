#pragma once

// The rules of the MQTT configuration dialog, apart from its widgets: how
// typed numbers become stored numbers, the defaults a field takes with its
// type, and which publication topic names are taken.

#include "model/configrecords.h"

#include <QString>

// A typed port: a decimal number that fits 16 bits, else 0.
quint16 ParseMqttPort(const QString &strText);
// A typed keep-alive or interval: an unsigned decimal number, else 0.
quint32 ParseMqttUnsigned(const QString &strText);

// The field name and value a field takes when its type is chosen; an
// unknown type gives empty texts, like Fixed.
void GetMqttFieldDefaults(quint32 nType, QString &strName, QString &strValue);

// True when another publication topic of the link already has the name.
bool IsMqttPubTopicNameTaken(const MQTT_LINK_PARA_S &stLink, quint32 nTopicID, const QString &strName);
