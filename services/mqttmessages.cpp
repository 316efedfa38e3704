/*
 * Converts between MQTT payload bytes and the program's records, without touching a client or a
 * store. Outgoing, a topic's tags and points become JSON, with point data fetched through a
 * callback, and may then be compressed. Incoming, a payload may be expanded first and is then
 * parsed into commands, where a bad element is counted and left out while the others are kept.
 */
#include "services/mqttmessages.h"

#include "app/boundeduncompress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

int GetMqttProtocolVersion(quint32 nVersion)
{
    switch (nVersion) {
    case 0:
        return 3;
    case 1:
        return 4;
    default:
        return 5;
    }
}

quint32 MqttPeriodTicks(quint32 nPeriodMs)
{
    // Integer division rounds down, so 250 ms gives 2 ticks; 50 ms would give 0 and is raised to
    // 1.
    return qMax<quint32>(1, nPeriodMs / 100);
}

QByteArray BuildMqttPublication(const MQTT_PUB_TOPIC_S &stTopic, const MqttPointLookup &fnLookup,
                                const QString &strTimeText, const QString &strMsTimeText)
{
    // Inserting an existing key replaces its value, so of two tags with the same name the later
    // one stays. "datas" is inserted last and wins over a tag of that name.
    QJsonObject objRoot;
    for (const MQTT_SELF_FLAG_S &stTag : stTopic.TAGS) {
        if (stTag.Name.isEmpty())
            continue;
        if (stTag.Type == 0)
            objRoot.insert(stTag.Name, stTag.Value);
        else if (stTag.Type == 1)
            objRoot.insert(stTag.Name, strTimeText);
        else if (stTag.Type == 2)
            objRoot.insert(stTag.Name, strMsTimeText);
    }
    QJsonArray objDatas;
    for (const DEVICE_DATA_REF_S &stRef : stTopic.DATAS) {
        // The callback is asked once for each listed reference. If no point exists the message
        // still goes out, with an empty "datas" array.
        const MQTT_POINT_VIEW_S stPoint = fnLookup(stRef);
        if (!stPoint.bExists)
            continue;
        QJsonObject objData;
        if (stTopic.format == 1) {
            objData.insert(QStringLiteral("addr"), QString::number(stPoint.nAddr));
            objData.insert(QStringLiteral("type"), QString::number(stPoint.nBlock));
        } else {
            objData.insert(QStringLiteral("name"), stPoint.strName);
        }
        objData.insert(QStringLiteral("value"), stPoint.strValue);
        objData.insert(QStringLiteral("device"), stPoint.strDevice);
        objDatas.append(objData);
    }
    objRoot.insert(QStringLiteral("datas"), objDatas);
    return QJsonDocument(objRoot).toJson(QJsonDocument::Compact);
}

QByteArray ZipMqttPayload(const QByteArray &baPayload)
{
    return qCompress(baPayload);
}

MQTT_UNZIP_EN UnzipMqttPayload(const QByteArray &baZipped, QByteArray &baPlain)
{
    bool bOverLimit = false;
    if (BoundedUncompress(baZipped, baPlain, MQTT_UNZIP_LIMIT, &bOverLimit))
        return MQTT_UNZIP_OK;
    // The flag separates the two failures because the caller reports them differently.
    return bOverLimit ? MQTT_UNZIP_OVER_LIMIT : MQTT_UNZIP_BROKEN;
}

namespace {

// A 16-bit number from an integral JSON number or a decimal text.
bool ReadUShort(const QJsonValue &objValue, quint16 &nOut)
{
    qint64 nValue = -1;
    if (objValue.isDouble()) {
        const double fValue = objValue.toDouble();
        if (!std::isfinite(fValue) || std::floor(fValue) != fValue)
            return false;
        nValue = qint64(fValue);
    } else if (objValue.isString()) {
        bool bOk = false;
        nValue = objValue.toString().trimmed().toLongLong(&bOk, 10);
        if (!bOk)
            return false;
    } else {
        return false;
    }
    // The check is made on the 64-bit value, since narrowing first would turn 65536 into 0. nOut
    // is written on success alone.
    if (nValue < 0 || nValue > 0xFFFF)
        return false;
    nOut = quint16(nValue);
    return true;
}

// A value text from a text or a number (written as JSON writes it).
bool ReadValueText(const QJsonValue &objValue, QString &strOut)
{
    if (objValue.isString()) {
        strOut = objValue.toString();
        return true;
    }
    if (objValue.isDouble()) {
        // 17 significant digits are enough to identify a double exactly; a whole number such as 21
        // still becomes "21".
        strOut = QString::number(objValue.toDouble(), 'g', 17);
        return true;
    }
    if (objValue.isBool()) {
        strOut = objValue.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    }
    return false;
}

bool ReadText(const QJsonObject &objElement, const char *szKey, QString &strOut)
{
    // A missing key yields an undefined value, which is not a string, so it fails like a wrong
    // type.
    const QJsonValue objValue = objElement.value(QLatin1String(szKey));
    if (!objValue.isString())
        return false;
    strOut = objValue.toString();
    return true;
}

} // namespace

QList<MQTT_COMMAND_S> ParseMqttCommands(const QByteArray &baJson, quint16 nFormat, int nMaxElements,
                                        int *pnSkipped)
{
    QList<MQTT_COMMAND_S> lstCommands;
    int nSkipped = 0;
    const QJsonDocument objDoc = QJsonDocument::fromJson(baJson);
    // Malformed JSON, a root that is no object or a "cmd" that is no array all end as an empty
    // array here: the result is an empty list with nothing counted as skipped.
    const QJsonArray objCmds = objDoc.object().value(QStringLiteral("cmd")).toArray();
    for (int i = 0; i < objCmds.size(); ++i) {
        if (i >= nMaxElements) {
            // Counts the whole remainder at once: with 103 elements and a limit of 100, the loop
            // stops at i = 100 and adds 3.
            nSkipped += objCmds.size() - i;
            break;
        }
        const QJsonObject objElement = objCmds.at(i).toObject();
        MQTT_COMMAND_S stCmd;
        // The chain stops at the first failed read. stCmd may then be half filled, which does no
        // harm because it is new for each element and appended only when bOk holds.
        bool bOk = objCmds.at(i).isObject() && ReadText(objElement, "devicename", stCmd.strDevice)
            && ReadValueText(objElement.value(QStringLiteral("value")), stCmd.strValue);
        if (bOk && nFormat == 1) {
            stCmd.bByAddr = true;
            bOk = ReadUShort(objElement.value(QStringLiteral("dataType")), stCmd.nType)
                && ReadUShort(objElement.value(QStringLiteral("dataAddr")), stCmd.nAddr);
        } else if (bOk) {
            bOk = ReadText(objElement, "dataName", stCmd.strDataName);
        }
        if (bOk)
            lstCommands.append(stCmd);
        else
            ++nSkipped;
    }
    if (pnSkipped != nullptr)
        *pnSkipped = nSkipped;
    return lstCommands;
}
