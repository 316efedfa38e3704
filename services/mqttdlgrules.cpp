/*
 * Turns the dialog's typed texts into numbers, looks up field defaults in a small table and checks
 * topic names, keeping no state between calls.
 */
#include "services/mqttdlgrules.h"

namespace {

struct MQTT_FIELD_DEFAULT_S
{
    quint32 nType;
    const char *pName;
    const char *pValue;
};

// The value of a time field is the format its time is written in.
constexpr MQTT_FIELD_DEFAULT_S FIELD_DEFAULTS[] = {
    {0, "", ""},
    {1, "time", "yyyy-MM-dd hh:mm:ss"},
    {2, "time", "yyyy-MM-dd hh:mm:ss:zzz"},
};

} // namespace

quint16 ParseMqttPort(const QString &strText)
{
    bool bOk = false;
    // The conversion fails on a sign, on other characters and on overflow: " 1883 " gives 1883,
    // "65536" gives 0. A typed 0 looks the same as a bad text.
    const quint16 nPort = strText.trimmed().toUShort(&bOk, 10);
    return bOk ? nPort : 0;
}

quint32 ParseMqttUnsigned(const QString &strText)
{
    bool bOk = false;
    const quint32 nValue = strText.trimmed().toUInt(&bOk, 10);
    return bOk ? nValue : 0;
}

void GetMqttFieldDefaults(quint32 nType, QString &strName, QString &strValue)
{
    strName.clear();
    strValue.clear();
    for (const MQTT_FIELD_DEFAULT_S &stDefault : FIELD_DEFAULTS) {
        if (stDefault.nType == nType) {
            strName = QString::fromLatin1(stDefault.pName);
            strValue = QString::fromLatin1(stDefault.pValue);
            return;
        }
    }
}

bool IsMqttPubTopicNameTaken(const MQTT_LINK_PARA_S &stLink, quint32 nTopicID, const QString &strName)
{
    for (const MQTT_PUB_TOPIC_S &stTopic : stLink.TOPICPUB) {
        // The topic's own ID is passed over, so that saving it under its present name is no clash.
        // The comparison is case-sensitive.
        if (stTopic.ID != nTopicID && stTopic.Name == strName)
            return true;
    }
    return false;
}
