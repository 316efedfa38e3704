/*
 * Checks the backend link in two steps: how it builds and reads bytes in memory, then how its
 * calls behave over local sockets. A socket test usually starts a FakeBackend with a reply
 * function, points the link at its port through a LinkScope, makes the call and compares the
 * result, the bytes the server received or the time taken. The link's settings are shared by the
 * whole process, so the LinkScope has to outlive the call under test. It is declared after the
 * server, so the old settings are back before the server is destroyed.
 */
#include "comm/backendlink.h"
#include "support/fakebackend.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QtTest>


namespace {

// Points the link at a local port for the life of a scope.
class LinkScope
{
public:
    // The initializer copies the settings in force before the body replaces them, so the
    // destructor can put them back even when a failed check leaves the test function early.
    explicit LinkScope(quint16 nTemplatePort, quint16 nFeedbackPort = 0, const QString &strHost = "127.0.0.1")
        : m_stSaved(GetBackendLinkCfg())
    {
        BACKEND_LINK_CFG_S stCfg;
        stCfg.Host = strHost;
        stCfg.TemplatePort = nTemplatePort;
        stCfg.FeedbackPort = nFeedbackPort;
        SetBackendLinkCfg(stCfg);
    }
    ~LinkScope() { SetBackendLinkCfg(m_stSaved); }

private:
    BACKEND_LINK_CFG_S m_stSaved;
};

// A port on which nothing listens.
quint16 ClosedPort()
{
    // Port 0 lets the system choose a free port. The number is read before the destructor closes
    // the server, so a later connection to it is refused.
    QTcpServer objServer;
    objServer.listen(QHostAddress::LocalHost, 0);
    return objServer.serverPort();
}

// Low byte first, as the frame's length field and the upload's inner lengths are written: Le32(5)
// gives 05 00 00 00.
QByteArray Le32(quint32 nValue)
{
    QByteArray baOut(4, '\0');
    qToLittleEndian<quint32>(nValue, baOut.data());
    return baOut;
}

QByteArray Hex(const char *pText)
{
    return QByteArray::fromHex(pText);
}

// A qCompress-framed zlib stream of nBytes zeros that claims nStated bytes.
QByteArray ZeroBomb(quint32 nStated, int nBytes)
{
    QByteArray baOut = qCompress(QByteArray(nBytes, '\0'), 9);
    // Only the four size bytes in front are overwritten and the zlib stream behind them stays
    // valid. ZeroBomb(16, 40 * 1024 * 1024) thus claims 16 bytes but expands to 41943040.
    qToBigEndian<quint32>(nStated, baOut.data());
    return baOut;
}

// The second entry leaves out dnc and rec on purpose of the checks: queryReplies expects a missing
// dnc to read as 0, while the first entry must give 7 and 3.
const QByteArray LIST_JSON =
    R"({"tmpls":[{"id":"a1","type":"MB_MASTER","fac":"M","name":"Pump","mdl":"P100","ver":"V1.0","aut":"Lina","dnc":7,"rec":3},)"
    R"({"id":"b2","name":"Valve"}]})";

// The whole frame goes out as one chunk with no pause; queryReplies builds its Reply itself
// because it varies both.
FakeBackend::Reply Answer(const QByteArray &baFrame)
{
    return {{baFrame}, 0, false};
}

} // namespace

// QtTest calls a slot ending in _data first to fill a table, then runs the slot of the same name
// once for each row. The tests above the blank line work on bytes in memory; those below it call
// the link through a LinkScope.
class TestBackendLink : public QObject
{
    Q_OBJECT

private slots:
    void framesAreByteExact_data();
    void framesAreByteExact();
    void boundedUncompress_data();
    void boundedUncompress();
    void templateListParsing_data();
    void templateListParsing();
    void clientIdText_data();
    void clientIdText();

    void requestsReachTheServerAsFrames_data();
    void requestsReachTheServerAsFrames();
    void queryReplies_data();
    void queryReplies();
    void downloadReplies_data();
    void downloadReplies();
    void uploadSucceedsOnItsReply();
    void noHostSendsNothing();
    void waitsAreBounded_data();
    void waitsAreBounded();
    void feedbackCarriesPrefixAndIdentity();
    void feedbackToClosedPortFails();
};

void TestBackendLink::framesAreByteExact_data()
{
    QTest::addColumn<quint32>("cmd");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("head");

    // The expected head is twelve bytes: the command with its low byte first, so 01 0a 00 00
    // stands for 0x0a01, then eight zero bytes.
    QTest::newRow("query") << quint32(CLOUD_CMD_QUERY) << BuildQueryPayload("REC", "SENSOR")
                           << Hex("010a0000" "0000000000000000");
    QTest::newRow("download") << quint32(CLOUD_CMD_DOWNLOAD) << QByteArray(R"({"id":"x"})")
                              << Hex("010c0000" "0000000000000000");
    QTest::newRow("upload") << quint32(CLOUD_CMD_UPLOAD) << QByteArray("abc") << Hex("010b0000" "0000000000000000");
}

void TestBackendLink::framesAreByteExact()
{
    QFETCH(quint32, cmd);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, head);

    const QByteArray baFrame = BuildCloudFrame(cmd, payload);
    const QByteArray baZip = qCompress(payload);
    // The layout checked here is the twelve-byte head, four bytes of length at offset 12 and the
    // compressed block from offset 16. That length counts the compressed block, including the four
    // size bytes qCompress puts in front, and not the plain payload.
    QCOMPARE(baFrame.left(12), head);
    QCOMPARE(baFrame.mid(12, 4), Le32(quint32(baZip.size())));
    QCOMPARE(baFrame.mid(16), baZip);
    // qCompress leads with the big-endian size of the plain payload.
    QCOMPARE(qFromBigEndian<quint32>(baFrame.constData() + 16), quint32(payload.size()));
}

void TestBackendLink::boundedUncompress_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("size");

    QTest::newRow("plain") << qCompress(QByteArray(1000, 'a')) << true << 1000;
    QTest::newRow("empty payload") << qCompress(QByteArray()) << true << 0;
    // qCompress turns an empty payload into its four size bytes alone, which the row above accepts
    // as a result of 0 bytes. Two bytes cannot even hold that size, so they must fail.
    QTest::newRow("too short") << QByteArray("\x00\x00", 2) << false << 0;
    QTest::newRow("corrupt zlib") << (QByteArray("\x00\x00\x00\x10", 4) + "not a zlib stream") << false << 0;
    QByteArray baCut = qCompress(QByteArray(5000, 'b'));
    // A zlib stream ends in a four-byte checksum. Cutting six bytes removes it and the last two
    // bytes of the data before it, so the stream has no proper end.
    baCut.chop(6);
    QTest::newRow("truncated stream") << baCut << false << 0;
    // The stream holds just 10 bytes, so it is the claim of 2147483648, one more than a signed
    // 32-bit int can hold, that has to be refused.
    QTest::newRow("claims 2 GiB") << ZeroBomb(0x80000000u, 10) << false << 0;
    // Understates its size: expansion stops at the cap however small the claim.
    QTest::newRow("bomb beyond cap") << ZeroBomb(16, 40 * 1024 * 1024) << false << 0;
}

void TestBackendLink::boundedUncompress()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, ok);
    QFETCH(int, size);

    // The output starts out filled so that the failing rows, which expect size 0, also prove that
    // old content is cleared on failure.
    QByteArray baOut("stale");
    QCOMPARE(BoundedUncompress(data, baOut, MAX_CLOUD_PAYLOAD_BYTES), ok);
    QCOMPARE(baOut.size(), size);
}

void TestBackendLink::templateListParsing_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("firstDownloads");

    QTest::newRow("two templates") << LIST_JSON << true << QStringList{"a1", "b2"} << 7;
    QTest::newRow("no dnc gives 0") << QByteArray(R"({"tmpls":[{"id":"z"}]})") << true << QStringList{"z"} << 0;
    // A missing tmpls, or one that is not an array, counts as an empty list and still succeeds.
    // Failure is kept for input whose root is not a JSON object, as in the last two rows.
    QTest::newRow("no tmpls") << QByteArray(R"({"other":1})") << true << QStringList{} << -1;
    QTest::newRow("tmpls not an array") << QByteArray(R"({"tmpls":{"id":"a"}})") << true << QStringList{} << -1;
    QTest::newRow("array root") << QByteArray(R"([{"id":"a"}])") << false << QStringList{} << -1;
    QTest::newRow("not json") << QByteArray("tmpls") << false << QStringList{} << -1;
}

void TestBackendLink::templateListParsing()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(QStringList, ids);
    QFETCH(int, firstDownloads);

    QList<CLOUD_TMPL_INFO_S> lstOut;
    QCOMPARE(ParseCloudTemplateList(json, lstOut), ok);
    QStringList lstIds;
    for (const CLOUD_TMPL_INFO_S &stT : lstOut)
        lstIds << stT.id;
    QCOMPARE(lstIds, ids);
    // The rows with -1 expect an empty list, on which first() must not be called.
    if (firstDownloads >= 0)
        QCOMPARE(lstOut.first().dnc, firstDownloads);
}

void TestBackendLink::clientIdText_data()
{
    QTest::addColumn<QByteArray>("machineId");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("blanks only") << QByteArray("  \n ") << QString();
    // Blanks at the ends go, inner runs of white space become one blank, and the rest is
    // upper-cased behind the prefix: " ab12 \n cd " becomes "ab12 cd", then "KVAB12 CD". The rows
    // above show that an id without visible characters gives empty text and not the bare prefix.
    QTest::newRow("simplified and upper-cased") << QByteArray(" ab12 \n cd ") << QString("KVAB12 CD");
}

void TestBackendLink::clientIdText()
{
    QFETCH(QByteArray, machineId);
    QFETCH(QString, text);
    QCOMPARE(MakeClientIdText(machineId), text);
}

void TestBackendLink::requestsReachTheServerAsFrames_data()
{
    // Selects the call the test makes: 0 queries, 1 downloads, 2 uploads.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("expected");

    // The call's first argument, REC, ends up under type and the second, SENSOR, under name. The
    // keys stand in alphabetical order because QJsonObject writes them sorted.
    QTest::newRow("query") << 0 << BuildCloudFrame(CLOUD_CMD_QUERY, R"({"name":"SENSOR","type":"REC"})");
    QTest::newRow("download") << 1 << BuildCloudFrame(CLOUD_CMD_DOWNLOAD, R"({"id":"a1"})");
    CLOUD_TMPL_INFO_S stInfo;
    // The id and the download count of 99 are set here but left out of the expected JSON below, so
    // an upload that sent either would fail the byte comparison.
    stInfo.id = "never sent";
    stInfo.type = "MB_MASTER";
    stInfo.fac = "M";
    stInfo.name = "Pump";
    stInfo.mdl = "P100";
    stInfo.ver = "V1.0";
    stInfo.aut = "Lina";
    stInfo.dnc = 99;
    const QByteArray baJson = QJsonDocument(QJsonObject{{"devid", GetClientIdText()}, {"type", "MB_MASTER"}, {"fac", "M"},
                                                        {"mdl", "P100"}, {"ver", "V1.0"}, {"aut", "Lina"},
                                                        {"name", "Pump"}})
                                  .toJson(QJsonDocument::Compact);
    // An upload payload is two blocks, each behind its own little-endian length: the JSON
    // description, then the document, here the five bytes of "<X/>\n".
    QTest::newRow("upload") << 2
                            << BuildCloudFrame(CLOUD_CMD_UPLOAD, Le32(quint32(baJson.size())) + baJson + Le32(5) + "<X/>\n");
}

void TestBackendLink::requestsReachTheServerAsFrames()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, expected);

    FakeBackend objServer(FakeBackend::FrameMode, [](const QByteArray &baReq) {
        const quint32 nCmd = qFromLittleEndian<quint32>(baReq.constData());
        // A query is answered with a reply command of its own, the other two with the command they
        // sent. The payload "{}" suits all three: an object without tmpls is an empty list, and a
        // download needs a payload that is not empty.
        return Answer(FakeBackend::Frame(nCmd == CLOUD_CMD_QUERY ? CLOUD_CMD_QUERY_REPLY : nCmd, "{}"));
    });
    LinkScope objScope(objServer.port());
    QList<CLOUD_TMPL_INFO_S> lstOut;
    QByteArray baData;
    // These values have to match those in the upload row of the data function, or the frames
    // differ.
    CLOUD_TMPL_INFO_S stInfo;
    stInfo.id = "never sent";
    stInfo.type = "MB_MASTER";
    stInfo.fac = "M";
    stInfo.name = "Pump";
    stInfo.mdl = "P100";
    stInfo.ver = "V1.0";
    stInfo.aut = "Lina";
    stInfo.dnc = 99;
    if (kind == 0)
        QVERIFY(QueryCloudTemplates("REC", "SENSOR", lstOut));
    else if (kind == 1)
        QVERIFY(DownloadCloudTemplate("a1", baData));
    else
        QVERIFY(UploadCloudTemplate(stInfo, "<X/>\n"));
    // value(0) gives an empty array when no request arrived, so the test fails on the comparison
    // instead of on an index. Hex keeps differing binary bytes readable in the failure message.
    QCOMPARE(objServer.requests().value(0).toHex(), expected.toHex());
}

void TestBackendLink::queryReplies_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");

    const QByteArray baGood = FakeBackend::Frame(CLOUD_CMD_QUERY_REPLY, LIST_JSON);
    QTest::newRow("one piece") << QList<QByteArray>{baGood} << 0 << true << 2;
    QList<QByteArray> lstSplit;
    // Pieces of 7 bytes split even the 16 bytes in front of the compressed block over three reads,
    // so the reader has to gather those too before it can know the length.
    for (int i = 0; i < baGood.size(); i += 7)
        lstSplit << baGood.mid(i, 7);
    QTest::newRow("split over many reads") << lstSplit << 20 << true << 2;
    QTest::newRow("bytes beyond the length") << QList<QByteArray>{baGood + "trailing junk"} << 0 << true << 2;
    // The content is good, but the frame carries the request's command instead of the reply's, and
    // that alone must make the query fail.
    QTest::newRow("wrong reply command")
        << QList<QByteArray>{FakeBackend::Frame(CLOUD_CMD_QUERY, LIST_JSON)} << 0 << false << 0;
    QByteArray baHuge = baGood.left(16);
    // Offset 12 holds the length of the compressed block. The frame now announces 2147483648 bytes
    // and delivers one, so the query has to give up on the announced length.
    qToLittleEndian<quint32>(0x80000000u, baHuge.data() + 12);
    QTest::newRow("announces 2 GiB") << QList<QByteArray>{baHuge + "x"} << 0 << false << 0;
    QTest::newRow("corrupt zlib")
        << QList<QByteArray>{FakeBackend::Frame(CLOUD_CMD_QUERY_REPLY, "\x00\x00\x00\x09garbage!!", false)} << 0 << false << 0;
    QTest::newRow("json without tmpls") << QList<QByteArray>{FakeBackend::Frame(CLOUD_CMD_QUERY_REPLY, "{}")} << 0 << true << 0;
    QTest::newRow("json not an object")
        << QList<QByteArray>{FakeBackend::Frame(CLOUD_CMD_QUERY_REPLY, "[1,2]")} << 0 << false << 0;
    // Nothing at all is not a JSON object and fails, unlike the "{}" above, which is an empty
    // list.
    QTest::newRow("empty payload") << QList<QByteArray>{FakeBackend::Frame(CLOUD_CMD_QUERY_REPLY, "")} << 0 << false << 0;
    // Three bytes short of the announced length, so the frame is never complete and the query must
    // report failure instead of parsing what came.
    QTest::newRow("incomplete frame") << QList<QByteArray>{baGood.left(baGood.size() - 3)} << 0 << false << 0;
}

void TestBackendLink::queryReplies()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, pauseMs);
    QFETCH(bool, ok);
    QFETCH(int, count);

    FakeBackend objServer(FakeBackend::FrameMode, [&](const QByteArray &) {
        return FakeBackend::Reply{chunks, pauseMs, true};
    });
    LinkScope objScope(objServer.port());
    QList<CLOUD_TMPL_INFO_S> lstOut;
    QCOMPARE(QueryCloudTemplates("SCH", "pump", lstOut), ok);
    QCOMPARE(lstOut.size(), count);
    // The rows that expect two templates all carry LIST_JSON, so its values can be checked here
    // whichever way the bytes were cut up.
    if (count == 2)
    {
        QCOMPARE(lstOut.at(0).name, QString("Pump"));
        QCOMPARE(lstOut.at(0).rec, 3);
        QCOMPARE(lstOut.at(1).dnc, 0);
    }
}

void TestBackendLink::downloadReplies_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("document") << FakeBackend::Frame(CLOUD_CMD_DOWNLOAD, "<Korvant/>") << true << QByteArray("<Korvant/>");
    // The frame itself is well formed, yet a download that yields no bytes counts as failed.
    QTest::newRow("empty document") << FakeBackend::Frame(CLOUD_CMD_DOWNLOAD, "") << false << QByteArray();
    QTest::newRow("does not decompress")
        << FakeBackend::Frame(CLOUD_CMD_DOWNLOAD, "\x00\x00\x00\x05zzzzz", false) << false << QByteArray();
}

void TestBackendLink::downloadReplies()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, ok);
    QFETCH(QByteArray, data);

    FakeBackend objServer(FakeBackend::FrameMode, [&](const QByteArray &) { return Answer(frame); });
    LinkScope objScope(objServer.port());
    QByteArray baOut;
    QCOMPARE(DownloadCloudTemplate("a1", baOut), ok);
    QCOMPARE(baOut, data);
}

void TestBackendLink::uploadSucceedsOnItsReply()
{
    FakeBackend objServer(FakeBackend::FrameMode, [](const QByteArray &) {
        // The reply's payload is arbitrary text: the upload has to succeed without finding
        // anything particular in it.
        return Answer(FakeBackend::Frame(CLOUD_CMD_UPLOAD, "whatever"));
    });
    LinkScope objScope(objServer.port());
    QVERIFY(UploadCloudTemplate(CLOUD_TMPL_INFO_S(), QByteArray(3 * 1024 * 1024, 'x')));
    const QByteArray baReq = objServer.requests().value(0);
    QByteArray baPayload;
    QVERIFY(BoundedUncompress(baReq.mid(16), baPayload, MAX_CLOUD_PAYLOAD_BYTES));
    // Walks the payload as a receiver would: the JSON length at offset 0, the JSON from 4, then
    // the document's length at 4 + nJson, which must be 3145728.
    const quint32 nJson = qFromLittleEndian<quint32>(baPayload.constData());
    QCOMPARE(qFromLittleEndian<quint32>(baPayload.constData() + 4 + nJson), quint32(3 * 1024 * 1024));
}

void TestBackendLink::noHostSendsNothing()
{
    FakeBackend objServer(FakeBackend::FrameMode);
    // Both ports lead to a listening server and just the host is empty, so the zero connections at
    // the end show that the empty host alone switches the link off.
    LinkScope objScope(objServer.port(), objServer.port(), QString());
    QElapsedTimer objTimer;
    objTimer.start();
    QList<CLOUD_TMPL_INFO_S> lstOut;
    QByteArray baData;
    QVERIFY(!IsCloudOnline());
    QVERIFY(!QueryCloudTemplates("REC", "SENSOR", lstOut));
    QVERIFY(!DownloadCloudTemplate("a", baData));
    QVERIFY(!UploadCloudTemplate(CLOUD_TMPL_INFO_S(), "x"));
    QVERIFY(!SendFeedbackMsg("hello there"));
    // All five calls together must stay below the 200 ms of a single connect wait, so none of them
    // may have waited for a connection.
    QVERIFY(objTimer.elapsed() < 100);
    QCOMPARE(objServer.connections(), 0);
}

void TestBackendLink::waitsAreBounded_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");

    // A refused connection fails at once, inside the 200 ms connect wait.
    QTest::newRow("closed port") << false << 0 << 400;
    // Connect, then 500 ms for the first data: about 0.7 s in all.
    QTest::newRow("silent server") << true << 450 << 1200;
}

void TestBackendLink::waitsAreBounded()
{
    QFETCH(bool, listening);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);

    std::unique_ptr<FakeBackend> pServer;
    if (listening)
        pServer.reset(new FakeBackend(FakeBackend::FrameMode, [](const QByteArray &) {
            // No chunks: the server takes the request and sends nothing back, which leaves the
            // query waiting for its first data.
            return FakeBackend::Reply{{}, 0, true};
        }));
    LinkScope objScope(pServer ? pServer->port() : ClosedPort());
    QElapsedTimer objTimer;
    objTimer.start();
    QList<CLOUD_TMPL_INFO_S> lstOut;
    QVERIFY(!QueryCloudTemplates("REC", "SENSOR", lstOut));
    // Read before IsCloudOnline runs, so that its own connection attempt does not count towards
    // the limits.
    const qint64 nElapsed = objTimer.elapsed();
    QVERIFY2(nElapsed >= minMs && nElapsed <= maxMs, qPrintable(QString::number(nElapsed)));
    // Being online means that a connection can be made, not that an answer comes: the silent
    // server counts as online although the query to it failed.
    QCOMPARE(IsCloudOnline(), listening);
}

void TestBackendLink::feedbackCarriesPrefixAndIdentity()
{
    FakeBackend objServer(FakeBackend::StreamMode);
    LinkScope objScope(0, objServer.port());
    QVERIFY(SendFeedbackMsg(QString("Nice tool — thanks").toUtf8()));
    // The call can return before the server has taken in the bytes, so this keeps the event loop
    // running until the message shows up.
    QTRY_COMPARE(objServer.requests().size(), 1);
    QCOMPARE(objServer.requests().first(),
             QByteArray("KORVANT::") + GetClientIdText().toLatin1() + "::" + QString("Nice tool — thanks").toUtf8());
    // An empty identity keeps both separators, which is why four colons stand in a row.
    QCOMPARE(BuildFeedbackBytes(QString(), "hi"), QByteArray("KORVANT::::hi"));
}

void TestBackendLink::feedbackToClosedPortFails()
{
    LinkScope objScope(0, ClosedPort());
    QElapsedTimer objTimer;
    objTimer.start();
    QVERIFY(!SendFeedbackMsg("hello there"));
    QVERIFY(objTimer.elapsed() < 700);
}

// Creates a QCoreApplication, which gives the sockets an event loop without needing a display.
QTEST_GUILESS_MAIN(TestBackendLink)
#include "tst_backendlink.moc"
