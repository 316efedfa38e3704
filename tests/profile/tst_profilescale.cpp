// The profile file at scale and at its edges: files written today stay
// byte-identical through a load and a save, unusual layouts load exactly as
// the whole-document reader loads them, secrets are never dropped silently,
// and no character XML forbids is ever written.
//
// KORVANT_RECORD_FIXTURES=1 rewrites the recorded fixtures from the present
// writer (only when a format change is intended).

#include "profilefixture.h"
#include "support/buildtree.h"

#include "app/msgtable.h"
#include "model/devicetemplate.h"
#include "model/profilefile.h"
#include "model/profilescanner.h"
#include "model/xmlbuffer.h"
#include "app/platform/secretprotect.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace profilefixture;

namespace {

// Both sizes feed BuildLargeProject, so changing either one changes the saved bytes and makes the
// recorded digest fail until it is recorded again.
constexpr int LARGE_DEVICES = 100;
constexpr int LARGE_POINTS = 1000;

// The path points into the source tree and not the build folder, so a recording run rewrites the
// same fixtures that later runs compare with.
QString FixturePath(const QString &strName)
{
    return buildtree::SourceFile("tests/profile/fixtures/") + strName;
}

// Qt's message handler is a plain function with no context argument, so the collected lines have
// to live at file scope. init() empties the list before every test row.
QStringList g_lstLog;

// While this is installed, messages go only into the list and no longer reach the test output.
void CollectLog(QtMsgType, const QMessageLogContext &, const QString &strMsg)
{
    g_lstLog.append(strMsg);
}

// Counts lines, not occurrences: a line holding the text twice still adds one.
int LogLinesWith(const QString &strText)
{
    int nCount = 0;
    for (const QString &strLine : qAsConst(g_lstLog))
        nCount += strLine.contains(strText) ? 1 : 0;
    return nCount;
}

// A small profile of two devices in the layout the writer uses; the marks
// BEFORE, INSIDE, BETWEEN and AFTER are replaced by the variant under test.
QByteArray SmallProfile(const QByteArray &baBefore = QByteArray(), const QByteArray &baInside = QByteArray(),
                        const QByteArray &baBetween = QByteArray(), const QByteArray &baAfter = QByteArray())
{
    // The text in front of the root goes after the XML declaration, because a declaration must
    // come first in a document. The unit 'a>b' is there on purpose: a reader that ends a tag at
    // the first '>' without tracking quotes would split that element in the wrong place.
    return QByteArray("<?xml version=\"1.0\"?>\n") + baBefore
        + "<Korvant fwpath=\"\">\n"
          "\t<PORT_LIST />\n"
          "\t<SYS_DATA>\n\t\t<PAGE ID=\"1\" Name=\"HOME\" width=\"1920\" hight=\"1080\" BackColor=\"#FFFFFFFF\" PicPath=\"\" />\n\t</SYS_DATA>\n"
          "\t<DEVICE_LIST>\n"
          "\t\t<DEVICE ID=\"7\" Name=\"Boiler &amp; pump\" DeviceType=\"4\">\n"
          "\t\t\t<DATA_LIST>\n"
        + baInside
        + "\t\t\t\t<DATA ID=\"1\" Name=\"T1\" Unit='a>b' />\n"
          "\t\t\t\t<DATA ID=\"2\" Name=\"T2\" />\n"
          "\t\t\t</DATA_LIST>\n"
          "\t\t</DEVICE>\n"
        + baBetween
        + "\t\t<DEVICE ID=\"9\" Name=\"Second\" DeviceType=\"4\" />\n"
          "\t</DEVICE_LIST>\n"
          "</Korvant>\n"
        + baAfter;
}

// An unset variable, or one that is not a number, reads as 0 and so means no recording.
bool Recording()
{
    return qEnvironmentVariableIntValue("KORVANT_RECORD_FIXTURES") == 1;
}

// Serialises the current project store in memory. The tests use the result as a snapshot: two
// equal byte arrays mean that the writer sees the same project, without comparing the store field
// by field.
QByteArray BuiltProfile()
{
    CXMLBuffer objBuffer;
    WriteProfile(&objBuffer);
    return objBuffer.Data();
}

// Installs the fixture key as the user's key, so the sealed secrets of the
// recorded file open and are written back as they are.
bool InstallFixtureKey(const QString &strConfigHome)
{
    const QString strDir = strConfigHome + QStringLiteral("/korvant");
    QDir().mkpath(strDir);
    QFile::setPermissions(strDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString strKey = strDir + QStringLiteral("/secret.key");
    // QFile::copy never overwrites, so a key left at the target would make the copy fail.
    QFile::remove(strKey);
    if (!QFile::copy(FixturePath(QStringLiteral("secret.key")), strKey))
        return false;
    // The copy takes over the permissions of the fixture in the source tree, which may be readable
    // by others, so they are narrowed to the owner afterwards.
    return QFile::setPermissions(strKey, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which then runs once per
// row. The project store, g_stSysPara and the key folder are global and outlive a single test, so
// each test relies on init() to start from an empty project.
class TestProfileScale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordedFullProjectRoundTripsByteIdentical();
    void largeProjectWritesTheRecordedBytes();

    void scannerFindsTheDevicesOrGivesUp_data();
    void scannerFindsTheDevicesOrGivesUp();
    void unusualLayoutsLoadAsTheWholeDocument_data();
    void unusualLayoutsLoadAsTheWholeDocument();
    void brokenFilesFailWithTheWholeDocumentMessage_data();
    void brokenFilesFailWithTheWholeDocumentMessage();
    void manyDevicesKeepTheirIDsAndDuplicatesAreRenumbered();

    void secretsThatCannotBeSealedRefuseTheSave_data();
    void secretsThatCannotBeSealedRefuseTheSave();
    void charactersXmlForbidsAreNeverWritten_data();
    void charactersXmlForbidsAreNeverWritten();
    void characterReferencesOfOlderFilesStillLoad();

private:
    // Keys and test files have separate temporary folders, so a file written by a test cannot
    // touch the installed key. Both folders are removed when the test object is destroyed.
    QTemporaryDir m_objKeys;
    QTemporaryDir m_objDir;
    QString Path(const QString &strName) const { return m_objDir.filePath(strName); }
};

// A failed check here makes Qt Test skip all the tests, which is wanted: without the folders or
// the fixture key, later failures would say nothing about the profile code.
void TestProfileScale::initTestCase()
{
    QVERIFY(m_objKeys.isValid());
    QVERIFY(m_objDir.isValid());
    UseKeyFolder(m_objKeys.path());
    QVERIFY(InstallFixtureKey(m_objKeys.path()));
    g_stSysPara.Language = 1;
}

void TestProfileScale::init()
{
    // Set again before every row because the sealing test points the key folder at a place that
    // cannot exist.
    UseKeyFolder(m_objKeys.path());
    g_stSysPara.ConfigFile.clear();
    ClearProjectCfg();
    g_lstLog.clear();
}

void TestProfileScale::cleanup()
{
    // A failed check returns from the test at once, possibly with CollectLog still installed.
    // Restoring the default handler here keeps the messages of later tests visible.
    qInstallMessageHandler(nullptr);
}

void TestProfileScale::recordedFullProjectRoundTripsByteIdentical()
{
    const QString strFixture = FixturePath(QStringLiteral("full-project.kel"));
    // A recording run goes on through the checks below, so a fresh fixture also has to survive a
    // load and a save.
    if (Recording()) {
        BuildFullProject();
        QVERIFY(SaveProfileToFile(strFixture));
    }
    QCOMPARE(ImportProfile(strFixture), QStringLiteral("OK"));
    const QString strSaved = Path(QStringLiteral("full.kel"));
    QVERIFY(SaveProfileToFile(strSaved));
    // The comparison covers the sealed secrets too. It can hold only because the fixture key opens
    // them and they are written back in their stored form.
    QCOMPARE(ReadAll(strSaved), ReadAll(strFixture));
    QCOMPARE(XmlLintErrors(strSaved), QString());

    // With the fixture as the open file and the store just loaded from it, the modified test must
    // find no difference.
    g_stSysPara.ConfigFile = strFixture;
    QVERIFY(!IsProfileModified());
}

void TestProfileScale::largeProjectWritesTheRecordedBytes()
{
    const QString strDigestFile = FixturePath(QStringLiteral("large-project.sha256"));
    BuildLargeProject(LARGE_DEVICES, LARGE_POINTS);
    const QString strFirst = Path(QStringLiteral("large.kel"));
    QVERIFY(SaveProfileToFile(strFirst));
    const QByteArray baFirst = ReadAll(strFirst);
    // The recorded line is the hash in 64 hex digits, a space, the size in bytes and a newline. It
    // stands in for the large file itself, and the size gives a first hint when the hashes differ.
    const QByteArray baDigest = QCryptographicHash::hash(baFirst, QCryptographicHash::Sha256).toHex()
        + ' ' + QByteArray::number(baFirst.size()) + '\n';
    if (Recording())
        QVERIFY(WriteAll(strDigestFile, baDigest));
    QCOMPARE(baDigest, ReadAll(strDigestFile));

    // Loaded back, the store writes the same bytes again.
    QCOMPARE(ImportProfile(strFirst), QStringLiteral("OK"));
    // The import replaced the built project, so this compares what the reader stored, written to
    // memory, with the file written from the original.
    QCOMPARE(BuiltProfile(), baFirst);
}

void TestProfileScale::scannerFindsTheDevicesOrGivesUp_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("devices");     // -1: gives up
    const QByteArray baPlain = SmallProfile();
    QTest::newRow("written layout") << baPlain << 2;
    QTest::newRow("comments and instructions outside the root")
        << SmallProfile("<!-- saved by hand -->\n<?app x?>\n", {}, {}, "<!-- end -->\n") << 2;
    QTest::newRow("comment among the root's sections")
        << QByteArray(baPlain).replace("\t<PORT_LIST />", "\t<!-- c -->\n\t<PORT_LIST />") << 2;
    // A list without devices counts as giving up, not as a layout with zero devices.
    QTest::newRow("empty device list") << QByteArray(
        "<?xml version=\"1.0\"?>\n<Korvant fwpath=\"\">\n\t<DEVICE_LIST />\n</Korvant>\n") << -1;
    QTest::newRow("document type") << SmallProfile("<!DOCTYPE Korvant>\n") << -1;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + baPlain << -1;
    QTest::newRow("comment inside a device") << SmallProfile({}, "<!-- x -->\n") << -1;
    // The CDATA text looks like a start tag, so a plain search for "<DEVICE" would count a device
    // that is not there.
    QTest::newRow("CDATA inside a device") << SmallProfile({}, "<![CDATA[<DEVICE>]]>\n") << -1;
    QTest::newRow("instruction inside a device") << SmallProfile({}, "<?x y?>\n") << -1;
    QTest::newRow("comment between devices") << SmallProfile({}, {}, "<!-- x -->\n") << -1;
    QTest::newRow("text between devices") << SmallProfile({}, {}, "stray\n") << -1;
    QTest::newRow("another element in the list") << SmallProfile({}, {}, "<OTHER />\n") << -1;
    QTest::newRow("second device list")
        << QByteArray(baPlain).replace("</Korvant>", "\t<DEVICE_LIST><DEVICE ID=\"3\" /></DEVICE_LIST>\n</Korvant>") << -1;
    QTest::newRow("element after the root") << SmallProfile({}, {}, {}, "<Korvant />\n") << -1;
    // The cut falls right after the opening quote of the second data name, so the text ends inside
    // an attribute value.
    QTest::newRow("truncated in a device") << baPlain.left(baPlain.indexOf("T2")) << -1;
    // The text ends in Unit='a> here: the last character looks like the end of a tag but belongs
    // to a value whose quote never closes.
    QTest::newRow("truncated in a quoted value") << baPlain.left(baPlain.indexOf("a>b") + 2) << -1;
    // Both devices and the end of the list are complete; only the root's end tag is gone. The
    // scanner must therefore read on to the end of the document before it reports a usable layout.
    QTest::newRow("truncated after the list") << baPlain.left(baPlain.indexOf("</Korvant>")) << -1;
    // Start and end tag are both renamed, so the document is well formed and only the root name is
    // wrong.
    QTest::newRow("other root") << QByteArray(baPlain).replace("Korvant", "Other") << -1;
}

void TestProfileScale::scannerFindsTheDevicesOrGivesUp()
{
    QFETCH(QByteArray, text);
    QFETCH(int, devices);
    const PROFILE_LAYOUT_S stLayout = ScanProfileLayout(text.constData(), text.size());
    QCOMPARE(stLayout.bChunked, devices >= 0);
    // Without a chunked layout the ranges carry no promise, so they are not looked at.
    if (devices < 0)
        return;
    QCOMPARE(stLayout.vecDevices.size(), devices);
    for (const PROFILE_LAYOUT_S::RANGE_S &stRange : stLayout.vecDevices) {
        // The ranges are byte offsets into the scanned text, with the end one past the last byte.
        // In the written layout the first device ends in its end tag and the second in "/>". The
        // space after "<DEVICE" in the check rules out a range that starts at the list element.
        const QByteArray baDevice = text.mid(int(stRange.nBegin), int(stRange.nEnd - stRange.nBegin));
        QVERIFY2(baDevice.startsWith("<DEVICE ") && (baDevice.endsWith("</DEVICE>") || baDevice.endsWith("/>")),
                 baDevice.constData());
    }
}

void TestProfileScale::unusualLayoutsLoadAsTheWholeDocument_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("written layout") << SmallProfile();
    QTest::newRow("document type") << SmallProfile("<!DOCTYPE Korvant>\n");
    QTest::newRow("comment inside a device") << SmallProfile({}, "\t\t\t\t<!-- x -->\n");
    // The device inside the CDATA section is text. If it were read as markup, a device 99 would
    // appear in the store and the comparison would fail.
    QTest::newRow("CDATA inside a device") << SmallProfile({}, "<![CDATA[<DEVICE ID=\"99\">]]>\n");
    QTest::newRow("comment between devices") << SmallProfile({}, {}, "\t\t<!-- x -->\n");
    QTest::newRow("instruction between devices") << SmallProfile({}, {}, "\t\t<?x y?>\n");
    QTest::newRow("carriage returns and single quotes")
        << QByteArray(SmallProfile()).replace("\n", "\r\n").replace("\"Second\"", "'Second'");
}

void TestProfileScale::unusualLayoutsLoadAsTheWholeDocument()
{
    QFETCH(QByteArray, text);
    // The reference: the plain layout, whose store is known.
    const QString strPlain = Path(QStringLiteral("plain.kel"));
    QVERIFY(WriteAll(strPlain, SmallProfile()));
    QCOMPARE(ImportProfile(strPlain), QStringLiteral("OK"));
    // Taken before the variant is loaded. The two checks below prove that the reference holds real
    // content, as two empty stores would also compare equal. The unit was read from single quotes
    // and comes back in double quotes, with its '>' unescaped.
    const QByteArray baExpected = BuiltProfile();
    QVERIFY(baExpected.contains("Name=\"Boiler &amp; pump\""));
    QVERIFY(baExpected.contains("Unit=\"a>b\""));

    // Without this, data left from the plain file could pass for the result of the variant.
    ClearProjectCfg();
    const QString strPath = Path(QStringLiteral("variant.kel"));
    QVERIFY(WriteAll(strPath, text));
    QCOMPARE(ImportProfile(strPath), QStringLiteral("OK"));
    QCOMPARE(BuiltProfile(), baExpected);
}

void TestProfileScale::brokenFilesFailWithTheWholeDocumentMessage_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray baPlain = SmallProfile();
    QTest::newRow("truncated in a device") << baPlain.left(baPlain.indexOf("T2"));
    QTest::newRow("truncated after the list") << baPlain.left(baPlain.indexOf("</Korvant>"));
    QTest::newRow("mismatched end tag in a device") << QByteArray(baPlain).replace("</DATA_LIST>", "</DATA_LST>");
    QTest::newRow("mismatched end of the list") << QByteArray(baPlain).replace("</DEVICE_LIST>", "</DEVICE_LST>");
    // A raw '<' in a value is an error by the XML rules, yet a lenient parser may accept it. The
    // test asks pugixml for its verdict instead of fixing the outcome per row.
    QTest::newRow("bad character in a device") << QByteArray(baPlain).replace("Name=\"T2\"", "Name=\"T<2\"");
    QTest::newRow("unknown entity") << QByteArray(baPlain).replace("&amp;", "&nope;");
}

void TestProfileScale::brokenFilesFailWithTheWholeDocumentMessage()
{
    QFETCH(QByteArray, text);
    const QString strPath = Path(QStringLiteral("broken.kel"));
    QVERIFY(WriteAll(strPath, text));
    pugi::xml_document objDoc;
    // Parsing the whole file with pugixml gives the reference: whether the file loads at all and,
    // if not, the error text that the import has to repeat.
    const pugi::xml_parse_result objResult =
        objDoc.load_file(QFile::encodeName(strPath).constData(), pugi::parse_default, pugi::encoding_utf8);

    // A project is open before the import, so that a failure can be shown to leave it untouched.
    BuildFullProject();
    const QByteArray baOpen = BuiltProfile();
    const QString strResult = ImportProfile(strPath);
    if (objResult) {
        // Some damage a reader tolerates: then both readers agree it loads.
        QCOMPARE(strResult, QStringLiteral("OK"));
        return;
    }
    // The message is the table text, the parser's description and the path joined without
    // separators. An import that reads the file in pieces must still report the same description
    // as the whole-document parse.
    QCOMPARE(strResult, GetMsgText(341) + QString::fromUtf8(objResult.description()) + strPath);
    QCOMPARE(BuiltProfile(), baOpen);
}

void TestProfileScale::manyDevicesKeepTheirIDsAndDuplicatesAreRenumbered()
{
    // 3,000 devices; the 2,000th repeats the ID of the first and the last has none.
    QByteArray baText("<?xml version=\"1.0\"?>\n<Korvant fwpath=\"\">\n\t<DEVICE_LIST>\n");
    for (int i = 1; i <= 3000; ++i) {
        // Device i gets the ID 2 * i, except that the 2,000th repeats ID 2 and the 3,000th gets 0,
        // which leaves the attribute out below. The largest ID in the file is thus 5998, from
        // device 2,999.
        const int nID = i == 2000 ? 2 : (i == 3000 ? 0 : i * 2);
        baText += "\t\t<DEVICE " + (nID ? "ID=\"" + QByteArray::number(nID) + "\" " : QByteArray())
            + "Name=\"D" + QByteArray::number(i) + "\" DeviceType=\"4\" />\n";
    }
    baText += "\t</DEVICE_LIST>\n</Korvant>\n";
    const QString strPath = Path(QStringLiteral("many.kel"));
    QVERIFY(WriteAll(strPath, baText));
    QCOMPARE(ImportProfile(strPath), QStringLiteral("OK"));
    QList<DEVICE_PARA_S> lstDevices;
    GetDeviceCfgs(lstDevices);
    QCOMPARE(lstDevices.size(), 3000);
    QCOMPARE(lstDevices.at(0).ID, 2u);
    // Index 1998 is the 1,999th device, the last one before the duplicate, and it keeps 2 * 1999 =
    // 3998.
    QCOMPARE(lstDevices.at(1998).ID, 3998u);
    // Fresh IDs come after the largest ID of the file, in file order.
    QCOMPARE(lstDevices.at(1999).ID, 5999u);
    QCOMPARE(lstDevices.at(2999).ID, 6000u);
    QCOMPARE(lstDevices.at(2999).Name, QStringLiteral("D3000"));
}

void TestProfileScale::secretsThatCannotBeSealedRefuseTheSave_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<bool>("saved");
    QTest::newRow("mqtt password") << "mqtt" << false;
    QTest::newRow("channel session key") << "session" << false;
    // With nothing to seal, an unusable key folder must not stand in the way of a save.
    QTest::newRow("no secret") << "none" << true;
}

void TestProfileScale::secretsThatCannotBeSealedRefuseTheSave()
{
    QFETCH(QString, secret);
    QFETCH(bool, saved);
    quint32 nHostID = 0;
    AddHostDeviceCfg(QStringLiteral("Host"), nHostID);
    if (secret == QLatin1String("mqtt")) {
        MQTT_LINK_PARA_S stLink;
        AddMqttLinkCfg(stLink);
        stLink.psw = QStringLiteral("secret-password");
        SetMqttLinkCfg(stLink);
    } else if (secret == QLatin1String("session")) {
        NET_LINK_PARA_S stNet = NetLink(QStringLiteral("NET001"), 0, 2);
        stNet.SessionKey = QStringLiteral("0A0B0C");
        SetNetLinkCfg(stNet);
    }
    const QString strPath = Path(QStringLiteral("secret-%1.kel").arg(secret));
    // Known old content in the target shows whether a refused save left the file alone and whether
    // a successful one replaced it.
    const QByteArray baOld("<?xml version=\"1.0\"?>\n<Korvant />\n");
    QVERIFY(WriteAll(strPath, baOld));

    // A key folder below a plain file can be neither read nor made.
    const QString strBlocker = Path(QStringLiteral("blocker-%1").arg(secret));
    QVERIFY(WriteAll(strBlocker, "not a folder"));
    UseKeyFolder(strBlocker + QStringLiteral("/config"));
    // Asked for after the folder was switched, so it names the blocked path that the error message
    // has to mention.
    const QString strKeyFile = SecretKeyFilePath();

    QCOMPARE(SaveProfileToFile(strPath), saved);
    // Makes the target the open file, which the modified test then compares with the store.
    g_stSysPara.ConfigFile = strPath;
    if (saved) {
        QVERIFY(ReadAll(strPath) != baOld);
        QCOMPARE(GetProfileSaveError(), QString());
        QVERIFY(!IsProfileModified());
        return;
    }
    QCOMPARE(ReadAll(strPath), baOld);
    QVERIFY2(GetProfileSaveError().contains(strKeyFile), qPrintable(GetProfileSaveError()));
    QVERIFY(IsProfileModified());
    // Nor does the modified test take the empty fields for the file's.
    QVERIFY(WriteProfile(nullptr, strPath) == false);
    QCOMPARE(ReadAll(strPath), baOld);
}

void TestProfileScale::charactersXmlForbidsAreNeverWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("logLines");
    const QChar cNul(0);
    QTest::newRow("plain text") << "Pump 1" << "Pump 1" << 0;
    QTest::newRow("tab and line breaks stay") << "a\tb\r\nc" << "a\tb\r\nc" << 0;
    QTest::newRow("control characters") << QStringLiteral("a\u0001b\u001Fc\u0008") << "abc" << 1;
    QTest::newRow("NUL") << (QStringLiteral("a") + cNul + QStringLiteral("b")) << "ab" << 1;
    QTest::newRow("non-characters U+FFFE U+FFFF") << QStringLiteral("x\uFFFEy\uFFFF") << "xy" << 1;
    QTest::newRow("lone surrogates") << (QStringLiteral("p") + QChar(0xD800) + QStringLiteral("q") + QChar(0xDC00))
                                     << "pq" << 1;
    // This character takes two UTF-16 units, so a filter that judges each unit alone would wrongly
    // drop both.
    QTest::newRow("paired surrogates stay") << QStringLiteral("\U0001F600 ok") << QStringLiteral("\U0001F600 ok") << 0;
}

void TestProfileScale::charactersXmlForbidsAreNeverWritten()
{
    QFETCH(QString, name);
    QFETCH(QString, kept);
    QFETCH(int, logLines);
    quint32 nHostID = 0;
    AddHostDeviceCfg(QStringLiteral("Host"), nHostID);
    DEVICE_DATA_PARA_S stData;
    SetDataCfgDefaults(stData);
    stData.Name = name;
    // The same text goes into two fields, so a log line per field instead of per file would be
    // noticed.
    stData.Unit = name;
    QList<DEVICE_DATA_PARA_S> lstInsert{stData};
    InsertDeviceDataCfgs(nHostID, lstInsert, 0);

    // Installed only around the two writes, so that messages from the setup or the import are not
    // counted.
    qInstallMessageHandler(CollectLog);
    const QString strProfile = Path(QStringLiteral("chars.kel"));
    QVERIFY(SaveProfileToFile(strProfile));
    const QString strTemplate = Path(QStringLiteral("chars.xml"));
    QCOMPARE(ExportDeviceTemplateFile(nHostID, strTemplate, nullptr), QStringLiteral("OK"));
    qInstallMessageHandler(nullptr);
    // One line for the profile and one for the template, however many fields.
    QCOMPARE(LogLinesWith(QStringLiteral("Characters Not Allowed In XML Dropped")), 2 * logLines);
    QCOMPARE(XmlLintErrors(strProfile), QString());
    QCOMPARE(XmlLintErrors(strTemplate), QString());
    // Tab and line breaks travel as references; nothing else does.
    static const QRegularExpression s_reRef(QStringLiteral("&#(x[0-9A-Fa-f]+|[0-9]+);"));
    auto itRef = s_reRef.globalMatch(QString::fromUtf8(ReadAll(strProfile)));
    while (itRef.hasNext()) {
        const QString strRef = itRef.next().captured(1);
        // References come in hexadecimal or decimal form: "xA" loses its x and reads as 10, while
        // "13" is read as it stands. Only tab, line feed and carriage return may appear.
        const uint nCode = strRef.startsWith('x') ? strRef.mid(1).toUInt(nullptr, 16) : strRef.toUInt();
        QVERIFY2(nCode == 9 || nCode == 10 || nCode == 13, qPrintable(strRef));
    }

    // Loading the file back shows that dropping removed just the forbidden characters and that
    // tabs and line breaks survived the trip.
    QCOMPARE(ImportProfile(strProfile), QStringLiteral("OK"));
    QList<DEVICE_PARA_S> lstDevices;
    GetDeviceCfgs(lstDevices);
    QList<DEVICE_DATA_PARA_S> lstData;
    QVERIFY(GetDeviceDataCfgs(lstDevices.first().ID, lstData));
    QCOMPARE(lstData.first().Name, kept);
    QCOMPARE(lstData.first().Unit, kept);
}

// XML 1.0 forbids a reference to U+0001, but such a file must still open, with the character kept
// in the store. The filter belongs to writing, not to loading.
void TestProfileScale::characterReferencesOfOlderFilesStillLoad()
{
    const QString strPath = Path(QStringLiteral("older.kel"));
    QVERIFY(WriteAll(strPath, "<?xml version=\"1.0\"?>\n<Korvant fwpath=\"\">\n\t<DEVICE_LIST>\n"
                              "\t\t<DEVICE ID=\"5\" Name=\"a&#1;b\" DeviceType=\"4\" />\n"
                              "\t</DEVICE_LIST>\n</Korvant>\n"));
    QCOMPARE(ImportProfile(strPath), QStringLiteral("OK"));
    DEVICE_PARA_S stDevice;
    QVERIFY(GetDeviceCfg(5, stDevice));
    QCOMPARE(stDevice.Name, QStringLiteral("a\u0001b"));
}

// Runs with a core application only, so the test needs no display. The class is declared in this
// source file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(TestProfileScale)
#include "tst_profilescale.moc"
