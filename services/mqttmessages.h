#pragma once

// The MQTT messages of the data services, apart from clients and stores:
// the JSON of a publication, the compressed form, the write commands of a
// subscription, the publication pace and the protocol level.

#include "model/configrecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// vsion 0, 1, 2 give protocol levels 3, 4, 5; any other value 5.
int GetMqttProtocolVersion(quint32 nVersion);

// A topic of period P ms publishes every max(1, P / 100) ticks of 100 ms.
quint32 MqttPeriodTicks(quint32 nPeriodMs);

// What a publication shows of one listed data point; bExists false leaves
// the point out of "datas".
struct MQTT_POINT_VIEW_S
{
    bool bExists = false;
    QString strName;
    quint16 nAddr = 0;
    quint16 nBlock = 0;
    QString strValue;
    QString strDevice;
};
using MqttPointLookup = std::function<MQTT_POINT_VIEW_S(const DEVICE_DATA_REF_S &)>;

// The compact JSON of a publication: the named tags (Fixed value, the time
// as "yyyy-MM-dd hh:mm:ss" or with ":zzz"), then "datas" with one object a
// listed point, every value a string, members in ascending name order.
QByteArray BuildMqttPublication(const MQTT_PUB_TOPIC_S &stTopic, const MqttPointLookup &fnLookup,
                                const QString &strTimeText, const QString &strMsTimeText);

// The compressed form: a 4-byte big-endian length, then a zlib stream.
QByteArray ZipMqttPayload(const QByteArray &baPayload);
// Largest uncompressed size of a compressed command, declared or real.
constexpr quint32 MQTT_UNZIP_LIMIT = 16u * 1024u * 1024u;
enum MQTT_UNZIP_EN
{
    MQTT_UNZIP_OK,
    MQTT_UNZIP_BROKEN,       // too short, or not a zlib stream
    MQTT_UNZIP_OVER_LIMIT,   // declares or expands to more than the limit
};
// Expands as a stream and stops at the limit, whatever the size header says.
MQTT_UNZIP_EN UnzipMqttPayload(const QByteArray &baZipped, QByteArray &baPlain);

// One write a command message asks for.
struct MQTT_COMMAND_S
{
    QString strDevice;
    bool bByAddr = false;
    quint16 nType = 0;      // register area (by address)
    quint16 nAddr = 0;
    QString strDataName;    // by name
    QString strValue;
};

// The elements of the "cmd" array of a command message, read for the
// topic's format (0 by name, 1 by address). Numbers and decimal texts are
// both taken for "dataType", "dataAddr" and "value"; an element with a
// member missing or of another kind is skipped, and so is any element past
// nMaxElements. pnSkipped counts what was left out.
QList<MQTT_COMMAND_S> ParseMqttCommands(const QByteArray &baJson, quint16 nFormat, int nMaxElements,
                                        int *pnSkipped = nullptr);
