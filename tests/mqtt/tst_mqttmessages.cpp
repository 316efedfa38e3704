/*
 * Checks the MQTT message functions on their own: protocol version mapping, publish periods,
 * publication JSON, compressed payloads and command parsing. Each slot ending in _data builds a
 * table, and Qt Test runs the slot of the same name once per row, fetching the columns by name.
 * The small helpers supply a fixed topic and a fixed set of points, and times are passed in as
 * text, so the JSON can be compared byte for byte. Rows for bad input state what must come out as
 * well as that the input is refused.
 */
#include "services/mqttmessages.h"

#include <QJsonDocument>
#include <QtEndian>
#include <QtTest>

namespace {

// The device name is the same for every view, so the expected JSON repeats "Boiler" in each
// element.
MQTT_POINT_VIEW_S View(const QString &strName, quint16 nAddr, quint16 nBlock, const QString &strValue)
{
    MQTT_POINT_VIEW_S stView;
    stView.bExists = true;
    stView.strName = strName;
    stView.nAddr = nAddr;
    stView.nBlock = nBlock;
    stView.strValue = strValue;
    stView.strDevice = QStringLiteral("Boiler");
    return stView;
}

// Points 1 and 2 exist; point 3 was deleted.
MQTT_POINT_VIEW_S Lookup(const DEVICE_DATA_REF_S &stRef)
{
    // Only DataID is compared; the device ID 9 that Topic puts into its references plays no part
    // in the result.
    if (stRef.DataID == 1)
        return View(QStringLiteral("Temp"), 100, 3, QStringLiteral("21.5"));
    // An existing point with an empty value. It must still be published, with "value":"", unlike a
    // point that is gone.
    if (stRef.DataID == 2)
        return View(QStringLiteral("Pump"), 7, 0, QString());
    return {};
}

MQTT_PUB_TOPIC_S Topic(quint16 nFormat, const QList<MQTT_SELF_FLAG_S> &lstTags)
{
    MQTT_PUB_TOPIC_S stTopic;
    stTopic.format = nFormat;
    stTopic.TAGS = lstTags;
    // The deleted point 3 sits between the two live ones, so the expected "datas" array shows that
    // a gap in the middle is dropped without ending the list: 1, 3, 2 gives Temp, Pump.
    stTopic.DATAS = {{9, 1}, {9, 3}, {9, 2}};
    return stTopic;
}

} // namespace

// Lets a QList of these structs serve as a test column. It has to stand at file scope, ahead of
// the first addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(MQTT_SELF_FLAG_S)

class TestMqttMessages : public QObject
{
    Q_OBJECT

private slots:
    void protocolLevels_data();
    void protocolLevels();
    void periodsBecomeTicks_data();
    void periodsBecomeTicks();
    void publicationJson_data();
    void publicationJson();
    void zippedPayloadsRoundTripAndAreBounded_data();
    void zippedPayloadsRoundTripAndAreBounded();
    void commandsAreReadStrictly_data();
    void commandsAreReadStrictly();
};

void TestMqttMessages::protocolLevels_data()
{
    QTest::addColumn<quint32>("version");
    QTest::addColumn<int>("level");
    QTest::newRow("3.1") << 0u << 3;
    QTest::newRow("3.1.1") << 1u << 4;
    QTest::newRow("5.0") << 2u << 5;
    // A number outside the table gets the same level as 2.
    QTest::newRow("other") << 9u << 5;
}

void TestMqttMessages::protocolLevels()
{
    QFETCH(quint32, version);
    QFETCH(int, level);
    QCOMPARE(GetMqttProtocolVersion(version), level);
}

void TestMqttMessages::periodsBecomeTicks_data()
{
    QTest::addColumn<quint32>("period");
    QTest::addColumn<quint32>("ticks");
    QTest::newRow("1000 ms") << 1000u << 10u;
    // A tick is 100 ms and the division rounds down: 250 / 100 gives 2. Periods of 50 and 0 would
    // come to 0 ticks and are raised to 1.
    QTest::newRow("250 ms") << 250u << 2u;
    QTest::newRow("50 ms") << 50u << 1u;
    QTest::newRow("0 ms") << 0u << 1u;
}

void TestMqttMessages::periodsBecomeTicks()
{
    QFETCH(quint32, period);
    QFETCH(quint32, ticks);
    QCOMPARE(MqttPeriodTicks(period), ticks);
}

void TestMqttMessages::publicationJson_data()
{
    // Qt Test checks each streamed value against its column's type, hence the quint16(...) casts
    // in the rows; a bare 0 would be an int and not fit.
    QTest::addColumn<quint16>("format");
    QTest::addColumn<QList<MQTT_SELF_FLAG_S>>("tags");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("by name, no tags")
        << quint16(0) << QList<MQTT_SELF_FLAG_S>{}
        << QByteArray("{\"datas\":[{\"device\":\"Boiler\",\"name\":\"Temp\",\"value\":\"21.5\"},"
                      "{\"device\":\"Boiler\",\"name\":\"Pump\",\"value\":\"\"}]}");
    // With format 1 the point's address and block replace its name, and both are written as JSON
    // text, not as numbers. Keys come out in alphabetical order, so "addr" precedes "device".
    QTest::newRow("by address")
        << quint16(1) << QList<MQTT_SELF_FLAG_S>{}
        << QByteArray("{\"datas\":[{\"addr\":\"100\",\"device\":\"Boiler\",\"type\":\"3\",\"value\":\"21.5\"},"
                      "{\"addr\":\"7\",\"device\":\"Boiler\",\"type\":\"0\",\"value\":\"\"}]}");
    // Each tag holds an ID, a type, a name and a value. Type 0 gives its own value ("north"), type
    // 1 the time in seconds and type 2 the time with milliseconds. Tag 4 has no name and tag 5 has
    // type 7, so both vanish; tag 6 is called "datas" and must not replace the array of points.
    QTest::newRow("tags sorted, unnamed and unknown left out, datas wins")
        << quint16(0)
        << QList<MQTT_SELF_FLAG_S>{{1, 0, QStringLiteral("site"), QStringLiteral("north")},
                                   {2, 1, QStringLiteral("at"), QString()},
                                   {3, 2, QStringLiteral("atms"), QString()},
                                   {4, 0, QString(), QStringLiteral("x")},
                                   {5, 7, QStringLiteral("odd"), QStringLiteral("y")},
                                   {6, 0, QStringLiteral("datas"), QStringLiteral("z")}}
        << QByteArray("{\"at\":\"2026-12-14 10:00:00\",\"atms\":\"2026-12-14 10:00:00:123\",\"datas\":["
                      "{\"device\":\"Boiler\",\"name\":\"Temp\",\"value\":\"21.5\"},"
                      "{\"device\":\"Boiler\",\"name\":\"Pump\",\"value\":\"\"}],\"site\":\"north\"}");
}

void TestMqttMessages::publicationJson()
{
    QFETCH(quint16, format);
    QFETCH(QList<MQTT_SELF_FLAG_S>, tags);
    QFETCH(QByteArray, json);
    // The comparison covers the raw bytes, so a change in key order or white space fails here too,
    // even where the JSON would mean the same.
    QCOMPARE(BuildMqttPublication(Topic(format, tags), Lookup, QStringLiteral("2026-12-14 10:00:00"),
                                  QStringLiteral("2026-12-14 10:00:00:123")),
             json);
}

void TestMqttMessages::zippedPayloadsRoundTripAndAreBounded_data()
{
    QTest::addColumn<QByteArray>("zipped");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("plain");
    const QByteArray baJson("{\"cmd\":[]}");
    QTest::newRow("round trip") << ZipMqttPayload(baJson) << int(MQTT_UNZIP_OK) << baJson;
    QByteArray baHuge = ZipMqttPayload(baJson);
    // The first four bytes state the unpacked size, big-endian. Here they claim one byte more than
    // the limit, though the stream itself unpacks to the 10 bytes of baJson: the claim alone is
    // enough for a refusal.
    qToBigEndian<quint32>(MQTT_UNZIP_LIMIT + 1, baHuge.data());
    QTest::newRow("declared size over the limit") << baHuge << int(MQTT_UNZIP_OVER_LIMIT) << QByteArray();
    // Two bytes cannot even hold the four-byte size.
    QTest::newRow("too short") << QByteArray("\x00\x00", 2) << int(MQTT_UNZIP_BROKEN) << QByteArray();
    QTest::newRow("not a zlib stream") << QByteArray("\x00\x00\x00\x10garbagegarbage") << int(MQTT_UNZIP_BROKEN)
                                       << QByteArray();
    // The stream, not the size it states, decides.
    const QByteArray baAtLimit(int(MQTT_UNZIP_LIMIT), ' ');
    QByteArray baUnderstated = ZipMqttPayload(baAtLimit);
    // The size now says 16 while the stream yields MQTT_UNZIP_LIMIT bytes. The whole content must
    // still come out, so the stated size may not be used to cut the output.
    qToBigEndian<quint32>(16, baUnderstated.data());
    QTest::newRow("exactly the limit, size understated") << baUnderstated << int(MQTT_UNZIP_OK) << baAtLimit;
    // One byte more than the row before, with the same understated size: the limit itself is
    // allowed, the next byte is not.
    QByteArray baBomb = ZipMqttPayload(QByteArray(int(MQTT_UNZIP_LIMIT) + 1, ' '));
    qToBigEndian<quint32>(16, baBomb.data());
    QTest::newRow("one byte past the limit, size understated") << baBomb << int(MQTT_UNZIP_OVER_LIMIT) << QByteArray();
}

void TestMqttMessages::zippedPayloadsRoundTripAndAreBounded()
{
    QFETCH(QByteArray, zipped);
    QFETCH(int, result);
    QFETCH(QByteArray, plain);
    QByteArray baOut;
    QCOMPARE(int(UnzipMqttPayload(zipped, baOut)), result);
    // For refused payloads the expected text is empty, so no partly unpacked data may be left in
    // the output.
    QCOMPARE(baOut, plain);
}

void TestMqttMessages::commandsAreReadStrictly_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<quint16>("format");
    QTest::addColumn<QStringList>("commands");   // "device|type|addr|name|value"
    QTest::addColumn<int>("skipped");
    // In the by-name form type and address stay 0, as the second and third parts of the text show.
    QTest::newRow("by name")
        << QByteArray(R"({"cmd":[{"devicename":"B","dataName":"Temp","value":"5"}]})") << quint16(0)
        << QStringList{"B|0|0|Temp|5"} << 0;
    QTest::newRow("by address, text numbers")
        << QByteArray(R"({"cmd":[{"devicename":"B","dataType":"3","dataAddr":"100","value":"7"}]})") << quint16(1)
        << QStringList{"B|3|100||7"} << 0;
    // The number 12.5 has to arrive as the text "12.5", since a command carries its value as a
    // string.
    QTest::newRow("by address, JSON numbers and a numeric value")
        << QByteArray(R"({"cmd":[{"devicename":"B","dataType":2,"dataAddr":40,"value":12.5}]})") << quint16(1)
        << QStringList{"B|2|40||12.5"} << 0;
    QTest::newRow("missing address is skipped, not address 0")
        << QByteArray(R"({"cmd":[{"devicename":"B","dataType":2,"value":"1"}]})") << quint16(1)
        << QStringList{} << 1;
    // 65536 is one past the largest 16-bit address and must not wrap to 0; "0x10" is text but not
    // decimal. Each bad element counts once, so four are skipped.
    QTest::newRow("fractional, negative and too large addresses are skipped")
        << QByteArray(R"({"cmd":[{"devicename":"B","dataType":2,"dataAddr":1.5,"value":"1"},)"
                      R"({"devicename":"B","dataType":2,"dataAddr":-1,"value":"1"},)"
                      R"({"devicename":"B","dataType":2,"dataAddr":65536,"value":"1"},)"
                      R"({"devicename":"B","dataType":2,"dataAddr":"0x10","value":"1"}]})")
        << quint16(1) << QStringList{} << 4;
    // The three elements fail for different reasons: no value, no device name, and a string where
    // an object is expected.
    QTest::newRow("missing value or device is skipped")
        << QByteArray(R"({"cmd":[{"devicename":"B","dataName":"T"},{"dataName":"T","value":"1"},"x"]})")
        << quint16(0) << QStringList{} << 3;
    // Input without a command array has no elements to skip, so the count is 0 and not 1.
    QTest::newRow("not JSON") << QByteArray("nonsense") << quint16(0) << QStringList{} << 0;
    QTest::newRow("no cmd array") << QByteArray(R"({"cmd":{"devicename":"B"}})") << quint16(0) << QStringList{} << 0;
}

void TestMqttMessages::commandsAreReadStrictly()
{
    QFETCH(QByteArray, json);
    QFETCH(quint16, format);
    QFETCH(QStringList, commands);
    QFETCH(int, skipped);
    // Starts at -1 so that the parser has to write the count itself, even when it is 0 or the
    // input is not JSON.
    int nSkipped = -1;
    QStringList lstRead;
    // Each command is flattened to one line of text, so that a failing comparison prints the
    // fields that differ.
    for (const MQTT_COMMAND_S &stCmd : ParseMqttCommands(json, format, 100, &nSkipped))
        lstRead << QStringLiteral("%1|%2|%3|%4|%5").arg(stCmd.strDevice).arg(stCmd.nType).arg(stCmd.nAddr)
                       .arg(stCmd.strDataName, stCmd.strValue);
    QCOMPARE(lstRead, commands);
    QCOMPARE(nSkipped, skipped);
}

// Needs no display: the application object is created without a GUI.
QTEST_GUILESS_MAIN(TestMqttMessages)
#include "tst_mqttmessages.moc"
