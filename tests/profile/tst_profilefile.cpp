/*
 * Exercises the project's XML profile: what is written, what is read back, and what happens to the
 * open project when either fails. The fixture fills global stores, WriteProfile() or
 * SaveProfileToFile() turns them into XML, ClearProjectCfg() empties them and ImportProfile()
 * fills them again, so comparing the bytes before and after shows what was lost. Secrets are
 * sealed with keys from a folder the tests choose, and IsProfileModified() judges the stores
 * against the file named in g_stSysPara.ConfigFile. Stores, key folder, ConfigFile and message log
 * outlive a test function, so init() resets them before every test and data row.
 */
#include "profilefixture.h"

#include "app/msgtable.h"
#include "model/profilefile.h"
#include "model/selectionstore.h"
#include "model/storecontainers.h"
#include "model/xmlbuffer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <unistd.h>

using namespace profilefixture;

namespace {

// Grows only while CollectLog is installed as message handler. init() empties it, so a test does
// not see the messages of an earlier one.
QStringList g_lstLog;

// Takes the place of Qt's own handler, so messages caught here are kept for searching and not
// printed. The message type is dropped because the search looks at the text alone.
void CollectLog(QtMsgType, const QMessageLogContext &, const QString &strMsg)
{
    g_lstLog.append(strMsg);
}

// Writes the current stores to memory, with no file involved. Tests use the bytes as a snapshot:
// two equal results mean that everything a profile holds is equal, while state that is not written
// does not show. Writing also seals new secrets in the store, so a call is not free of side
// effects.
QByteArray BuiltProfile()
{
    CXMLBuffer objBuffer;
    WriteProfile(&objBuffer);
    return objBuffer.Data();
}

// Attribute names of the first element with that name, in file order.
QStringList AttrNamesOf(const QByteArray &baDoc, const QString &strElement, const QString &strParentLine = QString())
{
    // Works on lines and not on parsed XML, so it relies on the writer putting a start tag with
    // all its attributes on one line.
    const QStringList lstLines = QString::fromUtf8(baDoc).split(QLatin1Char('\n'));
    int nFrom = 0;
    // The search begins at the first line with this prefix, that line included. "<CURVE" thus
    // leads to the first DATA below the curve section, while a longer prefix such as "<DEVICE
    // ID=\"3\"" picks one particular element. A prefix that is not found moves nFrom to the end,
    // and the result is empty.
    if (!strParentLine.isEmpty()) {
        while (nFrom < lstLines.size() && !lstLines.at(nFrom).trimmed().startsWith(strParentLine))
            ++nFrom;
    }
    // A name counts when white space stands before it and =" right after it. The pattern is
    // static, so it is compiled once for all calls.
    static const QRegularExpression s_reAttr(QStringLiteral("\\s([A-Za-z_0-9]+)=\""));
    for (int i = nFrom; i < lstLines.size(); ++i) {
        // The blank after the name keeps "DEVICE" from matching "<DEVICE_LIST" and "DATA" from
        // matching "<DATAS".
        if (!lstLines.at(i).trimmed().startsWith(QLatin1Char('<') + strElement + QLatin1Char(' ')))
            continue;
        QStringList lstNames;
        auto it = s_reAttr.globalMatch(lstLines.at(i));
        while (it.hasNext())
            lstNames.append(it.next().captured(1));
        return lstNames;
    }
    // An element that is missing and one without attributes give the same empty list. A check that
    // a name is absent therefore says something only if the element is known to be there.
    return QStringList();
}

QList<DEVICE_PARA_S> Devices()
{
    QList<DEVICE_PARA_S> lstDevices;
    GetDeviceCfgs(lstDevices);
    return lstDevices;
}

// Tests that change an entry of this list hand it back with SetMqttLinkCfg(), and fetch the list
// again to see what a write has added to the store.
QList<MQTT_LINK_PARA_S> MqttLinks()
{
    QList<MQTT_LINK_PARA_S> lstLinks;
    GetMqttLinkCfgs(lstLinks);
    return lstLinks;
}

// The answer of GetNetLinkCfg() is not looked at, so a name that is not stored shows only in the
// values the caller compares.
NET_LINK_PARA_S StoredNetLink(const QString &strName)
{
    NET_LINK_PARA_S stNet;
    GetNetLinkCfg(strName, stNet);
    return stNet;
}

// Puts the sections into a root with an empty flow path. Nothing is escaped, so the caller has to
// pass well-formed XML.
QString Profile(const QString &strSections)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<Korvant fwpath=\"\">") + strSections + QStringLiteral("</Korvant>\n");
}

// The same in bytes, with a flow path of its own.
QByteArray ProfileBytes(const QByteArray &baSections, const QByteArray &baFlowPath = QByteArray())
{
    // Both arguments go in as they are, which lets the rows place references, comments and CDATA
    // sections exactly where they want them.
    return "<?xml version=\"1.0\"?>\n<Korvant fwpath=\"" + baFlowPath + "\">" + baSections + "</Korvant>\n";
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row, with init() and cleanup()
// around each run.
class TestProfileFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fullProjectRoundTripsByteIdentical();
    void writingTheSameStoreTwiceGivesTheSameBytes();
    void newProfileHoldsTheEmptySectionsAndOpensWithTheHomePage();
    void attributesAreWrittenInTheirOrder_data();
    void attributesAreWrittenInTheirOrder();
    void fractionalValuesIgnoreTheProcessLocale();
    void hugeAttributeTextsRoundTrip();
    void learningIsWrittenOnlyWhenSet();
    void valueOverAMegabyteIsNeitherWrittenNorRead();
    void oversizedValueRefusesTheWholeFile_data();
    void oversizedValueRefusesTheWholeFile();

    void secretsNeverAppearInClear();
    void sealedSecretsDifferPerSaveButNotPerUnchangedWrite();
    void legacyPlainSecretsAreReadAndResavedSealed();
    void secretsSealedByAnotherUserReadAsUnset();
    void emptySecretsAreWrittenEmpty();

    void modifiedFollowsTheFileContent();
    void serialPortsFoundByAScanChangeNoProject_data();
    void serialPortsFoundByAScanChangeNoProject();
    void modifiedWithoutFileCountsUserContent_data();
    void modifiedWithoutFileCountsUserContent();

    void unreadableInputKeepsTheOpenProject_data();
    void unreadableInputKeepsTheOpenProject();
    void missingSectionsLoadEmpty();
    void unknownElementsAreIgnored();
    void newProfileOnAnUnwritablePathKeepsTheOpenProject();
    void failedSaveReportsFalseAndKeepsTheOldFile();

    void flowIsNamedFromTheProfileAndGoesAlongIntoAnotherFolder_data();
    void flowIsNamedFromTheProfileAndGoesAlongIntoAnotherFolder();
    void flowTakenAlongIsTakenBackWhenTheProfileIsNotWritten();

private:
    // Key folder for the whole run. It has to live as long as the tests do, since a secret sealed
    // with its keys can be opened again only while they are in use.
    QTemporaryDir m_objKeys;
    // Shared by all tests and removed with the object, so files of earlier tests and rows are
    // still there. A test that needs a path to be free has to clear it first.
    QTemporaryDir m_objDir;
    QString Path(const QString &strName) const { return m_objDir.filePath(strName); }
    QString ImportText(const QString &strName, const QString &strText);
};

// Runs once, before the first test; a failure here keeps the other tests from running.
void TestProfileFile::initTestCase()
{
    QVERIFY(m_objKeys.isValid());
    UseKeyFolder(m_objKeys.path());
    // The tests compare whole English message texts, so the language has to be settled before the
    // first of them. init() does not set it again.
    g_stSysPara.Language = 1;
}

void TestProfileFile::init()
{
    QVERIFY(m_objDir.isValid());
    // Set again for each test because secretsSealedByAnotherUserReadAsUnset() leaves the key
    // folder pointing at a temporary folder that is gone when it returns.
    UseKeyFolder(m_objKeys.path());
    // A path left from an earlier test would make IsProfileModified() compare with that test's
    // file. With no path it judges by the user content in the stores.
    g_stSysPara.ConfigFile.clear();
    ClearProjectCfg();
    g_lstLog.clear();
}

// Also runs after a failed check. QVERIFY and QCOMPARE leave the test function at once, so a test
// that installed CollectLog may not have reached its own reset.
void TestProfileFile::cleanup()
{
    qInstallMessageHandler(nullptr);
}

// Writes the text as UTF-8 and imports it. The answer is that of ImportProfile(), "OK" or a
// message; a failed write gives a text of its own, so the caller's comparison with "OK" fails and
// shows the cause.
QString TestProfileFile::ImportText(const QString &strName, const QString &strText)
{
    const QString strPath = Path(strName);
    if (!WriteAll(strPath, strText.toUtf8()))
        return QStringLiteral("cannot write test file");
    return ImportProfile(strPath);
}

// Goes from store to file to store to file and compares the two files. They can be equal although
// sealing is not repeatable, because an imported secret keeps the sealed form it was read with.
// The field checks afterwards compare with the fixture's values, which finds a value that is
// missing from both files alike.
void TestProfileFile::fullProjectRoundTripsByteIdentical()
{
    BuildFullProject();
    const QString strFirst = Path("first.kel");
    const QString strSecond = Path("second.kel");
    QVERIFY(SaveProfileToFile(strFirst));
    QCOMPARE(XmlLintErrors(strFirst), QString());

    // Emptied first, so what the stores hold after the import can come from the file alone.
    ClearProjectCfg();
    QCOMPARE(ImportProfile(strFirst), QStringLiteral("OK"));
    QVERIFY(SaveProfileToFile(strSecond));
    QCOMPARE(XmlLintErrors(strSecond), QString());

    QCOMPARE(ReadAll(strSecond), ReadAll(strFirst));

    // The secrets came back through their sealed forms.
    const QList<MQTT_LINK_PARA_S> lstLinks = MqttLinks();
    QCOMPARE(lstLinks.size(), 3);
    QCOMPARE(lstLinks.at(0).psw, MQTT_PASSWORD);
    QCOMPARE(lstLinks.at(1).psw, MQTT_PASSWORD2);
    // The third link has no password. It has to come back as an empty one.
    QCOMPARE(lstLinks.at(2).psw, QString());
    QCOMPARE(StoredNetLink("NET001").SessionKey, SESSION_KEY);
    // The TLS settings: paths and the role table as they were, the key's password through its sealed form.
    const NET_LINK_PARA_S stTlsClient = StoredNetLink("NET001");
    // It stays sealed in the store, opened only to load the key.
    QVERIFY(stTlsClient.TlsKeyPass.isEmpty());
    QCOMPARE(OpenTlsKeyPassword(stTlsClient), TLS_KEY_PASSWORD);
    // The characters beyond ASCII in this path show that UTF-8 text survives both writing and
    // reading.
    QCOMPARE(stTlsClient.TlsCert, QStringLiteral("/etc/korvant/pki/\u5ba2\u6237\u7aef.pem"));
    QCOMPARE(stTlsClient.TlsPin, QStringLiteral("ab:cd"));
    QCOMPARE(int(stTlsClient.Tls), 1);
    const NET_LINK_PARA_S stTlsServer = StoredNetLink("NET002");
    // The %3D has to stay encoded. Turned into '=', the second entry would read a=b=r, and where
    // the role's name ends could no longer be told.
    QCOMPARE(stTlsServer.TlsRoles, QStringLiteral("operator=rw;a%3Db=r"));
    QCOMPARE(int(stTlsServer.TlsNoRole), 1);
    QCOMPARE(stTlsServer.TlsKeyPass, QString());
    QCOMPARE(Devices().size(), 4);
    QList<DEVICE_DATA_PARA_S> lstData;
    QVERIFY(GetDeviceDataCfgs(Devices().first().ID, lstData));
    const QList<DEVICE_DATA_PARA_S> lstExpected = EveryFormatDataPoints();
    QCOMPARE(lstData.size(), lstExpected.size());
    for (int i = 0; i < lstData.size(); ++i) {
        // The row index has to match the position in the list, counted from 0, in the order the
        // points were written.
        QCOMPARE(lstData.at(i).nRowIndex, i);
        // On floating-point values QCOMPARE accepts a tiny relative difference. That the numbers
        // are written exactly alike is shown by the byte comparison above.
        QCOMPARE(lstData.at(i).Gain, lstExpected.at(i).Gain);
        QCOMPARE(lstData.at(i).Offset, lstExpected.at(i).Offset);
        QCOMPARE(lstData.at(i).Name, lstExpected.at(i).Name);
        QCOMPARE(lstData.at(i).VALUE.MinValue, lstExpected.at(i).VALUE.MinValue);
    }
}

// The first write seals the secrets and keeps the sealed forms in the store, and the second reuses
// them. Sealed anew on each write, the secrets alone would make the bytes differ. The last check
// ties the file on disk to the bytes written to memory.
void TestProfileFile::writingTheSameStoreTwiceGivesTheSameBytes()
{
    BuildFullProject();
    const QByteArray baFirst = BuiltProfile();
    QVERIFY(baFirst.startsWith("<?xml version=\"1.0\"?>\n<Korvant fwpath="));
    QCOMPARE(BuiltProfile(), baFirst);
    const QString strPath = Path("same.kel");
    QVERIFY(SaveProfileToFile(strPath));
    QCOMPARE(ReadAll(strPath), baFirst);
}

void TestProfileFile::newProfileHoldsTheEmptySectionsAndOpensWithTheHomePage()
{
    BuildFullProject();
    const QString strPath = Path("new.kel");
    QCOMPARE(CreateNewProfile(strPath), QStringLiteral("OK"));
    // Creating the profile has already emptied the open project. There is no page yet either: the
    // home page comes with the import further down.
    QCOMPARE(Devices().size(), 0);
    QCOMPARE(GetPageCfgList().size(), 0);
    // The whole text is compared, so the order of the sections, the tabs and the TYPELIST inside
    // ALARM_LIST are all fixed by this.
    QCOMPARE(QString::fromUtf8(ReadAll(strPath)),
             QStringLiteral("<?xml version=\"1.0\"?>\n"
                            "<Korvant fwpath=\"\">\n"
                            "\t<PORT_LIST />\n"
                            "\t<MQTT />\n"
                            "\t<CURVE />\n"
                            "\t<HISDATA />\n"
                            "\t<ALARM_LIST>\n"
                            "\t\t<TYPELIST />\n"
                            "\t</ALARM_LIST>\n"
                            "\t<SYS_DATA />\n"
                            "\t<DEVICE_LIST />\n"
                            "</Korvant>\n"));
    QCOMPARE(XmlLintErrors(strPath), QString());

    QCOMPARE(ImportProfile(strPath), QStringLiteral("OK"));
    // The file holds SYS_DATA without a page, and the import makes one for it. A profile that
    // lacks SYS_DATA gets none, see missingSectionsLoadEmpty().
    QCOMPARE(GetPageCfgList().size(), 1);
    const PAGE_PARA_S stPage = GetPageCfgList().first();
    QCOMPARE(stPage.ID, 1u);
    QCOMPARE(stPage.Name, QStringLiteral("HOME"));
    QCOMPARE(stPage.width, 1920);
    QCOMPARE(stPage.hight, 1080);
    QCOMPARE(stPage.BackColor, QStringLiteral("#FFFFFFFF"));
    QVERIFY(stPage.PicPath.isEmpty());
}

// strAfterLine is the line prefix from which AttrNamesOf() starts to search, empty for the top of
// the file. strNames lists the expected attributes with one blank between them. The prefixes are
// needed because names such as DATA, DEVICE, DeviceData and CHIPV occur in several sections with
// different attributes.
void TestProfileFile::attributesAreWrittenInTheirOrder_data()
{
    QTest::addColumn<QString>("strElement");
    QTest::addColumn<QString>("strAfterLine");
    QTest::addColumn<QString>("strNames");
    QTest::newRow("root") << "Korvant" << "" << "fwpath";
    QTest::newRow("COM") << "COM" << "" << "Name Remarks Baund Parity StopBit DataBit FlowCtrl DTR TransMode CharType BreakTime";
    // The channel's own inter-frame silence and a slave's answer to unmapped
    // addresses are written only when set.
    QTest::newRow("COM, frame silence set") << "COM" << "<COM Name=\"/dev/ttyS1\"" << "Name Remarks Baund Parity StopBit DataBit FlowCtrl DTR TransMode CharType BreakTime FrameSilence";
    // The most connections of a server channel is written only when set, so
    // a channel that leaves it to the port number is written as before.
    // So are the TLS settings: a channel without them is written as before.
    QTest::newRow("NET") << "NET" << "<NET cip=\"\" Name=\"NET003\"" << "cip Name Remarks DesIP LocalPortID LocalIP SessionKeyp DesPortID LinkMode LinkResetTime LinkHoldTime TransMode CharType MaxAsynNum mintv";
    // With no prefix the first NET of the file is taken, which is the TLS client of the full
    // project. It has a key password and a pin but no roles; the server in the next row has roles
    // but neither of those two.
    QTest::newRow("NET, TLS client") << "NET" << "" << "cip Name Remarks DesIP LocalPortID LocalIP SessionKeyp DesPortID LinkMode LinkResetTime LinkHoldTime TransMode CharType MaxAsynNum mintv Tls TlsCA TlsCert TlsKey TlsKeyPassp TlsPin";
    QTest::newRow("NET, connections and TLS roles set") << "NET" << "<NET cip=\"127.0.0\"" << "cip Name Remarks DesIP LocalPortID LocalIP SessionKeyp DesPortID LinkMode LinkResetTime LinkHoldTime TransMode CharType MaxAsynNum mintv MaxLinkNum Tls TlsCA TlsCert TlsKey TlsRoles TlsNoRole";
    QTest::newRow("LINK") << "LINK" << "" << "ID Name clientid host port user pswdp vsion kpav clnssn snexpitvl shortlk ssl sslsv sslcv sslcap ssllcp sslkp";
    QTest::newRow("TOPICPUB") << "TOPICPUB" << "" << "ID Name period qos zip retain format";
    QTest::newRow("tag") << "tag" << "" << "ID Type Name Value";
    // A DeviceData below a topic has two attributes, while the one below SYS_DATA further down has
    // ExtroPara as well.
    QTest::newRow("topic DeviceData") << "DeviceData" << "<DATAS" << "DeviceID DataID";
    QTest::newRow("TOPICSUB") << "TOPICSUB" << "" << "ID Name qos unzip format";
    QTest::newRow("CURVE DATA") << "DATA" << "<CURVE" << "DeviceID DataID IsRightY Color spsn";
    QTest::newRow("HISDATA DEVICE") << "DEVICE" << "<HISDATA" << "ID";
    QTest::newRow("HISDATA DATA") << "DATA" << "<HISDATA" << "ID";
    QTest::newRow("ALARM") << "ALARM" << "" << "ID Name Type Level GenTime ClearTime Ralation12 Ralation23 Confirm Sound";
    QTest::newRow("OUT DATA") << "DATA" << "<OUT" << "desDev desData";
    QTest::newRow("Condition3") << "Condition3" << "" << "isValid DeviceID DataID Type Th1 Th2 Rd1 Rd2 isDes desDv1 desData1 desDv2 desData2";
    QTest::newRow("Type") << "Type" << "<TYPELIST" << "Name";
    QTest::newRow("PAGE") << "PAGE" << "" << "ID Name width hight BackColor PicPath";
    // Below PAGE a CHIPV says where a chip is placed. The next row starts at a CHIPV line with a
    // lock attribute, which is the chip itself.
    QTest::newRow("placement") << "CHIPV" << "<PAGE" << "ID Width Height PosX PosY";
    QTest::newRow("chip") << "CHIPV" << "<CHIPV ID=\"1\" lock" << "ID lock Type Intvl ExtroPara";
    QTest::newRow("chip DeviceData") << "DeviceData" << "<SYS_DATA" << "DeviceID DataID ExtroPara";
    QTest::newRow("DEVICE") << "DEVICE" << "<DEVICE_LIST" << "ID Name DeviceType BindMode BindDeviceID Addr mr_reg mr_bit p_invl btime AddrUIMode CRCByteOder BlockBitOder AddrOffset PackWay BitGap RegGap OneReg10 OneCoil0F BCast1 BCast2 IsBCDevice BathReadMode cGp";
    QTest::newRow("DEVICE, unmapped read as 0") << "DEVICE" << "<DEVICE ID=\"3\"" << "ID Name DeviceType BindMode BindDeviceID Addr mr_reg mr_bit p_invl btime AddrUIMode CRCByteOder BlockBitOder AddrOffset PackWay BitGap RegGap OneReg10 OneCoil0F BCast1 BCast2 IsBCDevice BathReadMode cGp UnmappedZero";
    QTest::newRow("port") << "port" << "" << "Name";
    QTest::newRow("SELF_CMD") << "SELF_CMD" << "" << "sel ID cmd Name timeout timedelay";
    QTest::newRow("data point") << "DATA" << "<DATA_LIST" << "ID Name BLOCK PrtcTYPE PointNum Unit ShowType Addr Gain Offset Size BitOffset BitNum Range CmdValue Color ByteOder WordOder IntervalTime IsBRead";
    QTest::newRow("TIMEOUT") << "TIMEOUT" << "" << "Time ResendCount";
    QTest::newRow("VALUE") << "VALUE" << "" << "Stategy TimeBngrWay Coef_a Coef_b Coef_c Coef_d Coef_e ResetStep XInvl MaxRadom MinRadom MaxValue MinValue datarry BindDeviceID BindDataID";
    QTest::newRow("enum") << "enum" << "" << "Value Name";
}

// XML gives the order of attributes no meaning, but the byte comparisons in the other tests depend
// on it. A missing element gives an empty string and fails too, as no row expects one.
void TestProfileFile::attributesAreWrittenInTheirOrder()
{
    QFETCH(QString, strElement);
    QFETCH(QString, strAfterLine);
    QFETCH(QString, strNames);
    BuildFullProject();
    QCOMPARE(AttrNamesOf(BuiltProfile(), strElement, strAfterLine).join(' '), strNames);
}

// The C library's number functions follow LC_NUMERIC. Under a German locale 0.1 would be printed
// as "0,1", and reading "0.1" would stop at the dot and give 0. Both the write and the import
// therefore run here while a comma is the decimal sign.
void TestProfileFile::fractionalValuesIgnoreTheProcessLocale()
{
    const char *arrCommaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    // Called with a null pointer, setlocale() only asks for the current name. The text it returns
    // may be overwritten by the next call, so it is copied into a byte array.
    const QByteArray baOld = std::setlocale(LC_NUMERIC, nullptr);
    const char *szUsed = nullptr;
    // Systems spell the same locale differently, and setlocale() returns null for one that is not
    // installed. The first name accepted stays in force.
    for (const char *szLocale : arrCommaLocales) {
        if (std::setlocale(LC_NUMERIC, szLocale)) {
            szUsed = szLocale;
            break;
        }
    }
    // None installed: compile one for this test from the locale sources.
    QTemporaryDir objLocales;
    // The compiler runs only when no installed locale was found. If localedef is missing,
    // QProcess::execute() gives a negative number, so that case ends in the skip below like a
    // failed compilation.
    if (!szUsed && QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", objLocales.filePath("de_DE.UTF-8")}) == 0) {
        // Tells the C library where to look for the compiled locale, so it has to be set before
        // setlocale() is called again.
        qputenv("LOCPATH", QFile::encodeName(objLocales.path()));
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            szUsed = "de_DE.UTF-8";
    }
    if (!szUsed)
        QSKIP("no locale with a decimal comma is installed or can be compiled");
    // Makes sure that the comma is really in force; without it the rest would pass and prove
    // nothing.
    QCOMPARE(std::localeconv()->decimal_point, ",");

    BuildFullProject();
    const QByteArray baDoc = BuiltProfile();
    const QString strPath = Path("locale.kel");
    QVERIFY(WriteAll(strPath, baDoc));
    ClearProjectCfg();
    const QString strResult = ImportProfile(strPath);
    // A failing QCOMPARE leaves the function at once, so the locale and LOCPATH are put back
    // before the import's result is compared.
    std::setlocale(LC_NUMERIC, baOld.constData());
    qunsetenv("LOCPATH");
    QCOMPARE(strResult, QStringLiteral("OK"));
    // This is 0.1 with 17 significant digits, enough for any double to be read back as the same
    // value.
    QVERIFY(baDoc.contains("Gain=\"0.10000000000000001\""));
    // Written this time under the old locale, and it has to equal the document written under the
    // comma.
    QCOMPARE(BuiltProfile(), baDoc);
}

// A slave's learn setting, a learnt point's mark and a point's read-only
// mark are attributes of their own, written only when set, so other
// profiles stay byte for byte as before.
void TestProfileFile::learningIsWrittenOnlyWhenSet()
{
    QList<quint32> lstSlaves;
    AddDeviceCfgs({QStringLiteral("NET002")}, lstSlaves, DEV_TYPE_MB_SLAVE, 1, 2);
    // The three points cover the cases: index 0 stays without a mark, 1 is learnt and 2 is
    // read-only. Of the two slaves, the first gets the points and the second the Learn setting, so
    // each mark also has a neighbour without it.
    QList<DEVICE_DATA_PARA_S> lstData = EveryFormatDataPoints().mid(0, 3);
    lstData[1].Learnt = 1;
    lstData[2].Access = DATA_ACCESS_READ_ONLY;
    InsertDeviceDataCfgs(lstSlaves.at(0), lstData, 0);
    DEVICE_PARA_S stLearning;
    GetDeviceCfg(lstSlaves.at(1), stLearning);
    stLearning.Learn = 1;
    SetDeviceCfg(stLearning);

    const QByteArray baDoc = BuiltProfile();
    QVERIFY(!AttrNamesOf(baDoc, "DEVICE").contains("Learn"));
    // last() because the mark comes after the usual attributes, which keep their places.
    QCOMPARE(AttrNamesOf(baDoc, "DEVICE", QString("<DEVICE ID=\"%1\"").arg(lstSlaves.at(1))).last(), QString("Learn"));
    QVERIFY(!AttrNamesOf(baDoc, "DATA").contains("Learnt"));
    QCOMPARE(AttrNamesOf(baDoc, "DATA", QString("<DATA ID=\"%1\"").arg(lstData.at(1).ID)).last(), QString("Learnt"));
    // "Learn=" is not part of "Learnt=", so the two counts do not mix.
    QCOMPARE(baDoc.count("Learn=\"1\""), 1);
    QCOMPARE(baDoc.count("Learnt=\"1\""), 1);
    QCOMPARE(AttrNamesOf(baDoc, "DATA", QString("<DATA ID=\"%1\"").arg(lstData.at(2).ID)).last(), QString("Access"));
    QCOMPARE(baDoc.count("Access="), 1);

    const QString strPath = Path("learning.kel");
    QVERIFY(WriteAll(strPath, baDoc));
    ClearProjectCfg();
    QCOMPARE(ImportProfile(strPath), QStringLiteral("OK"));
    DEVICE_PARA_S stRead;
    QVERIFY(GetDeviceCfg(lstSlaves.at(1), stRead));
    QCOMPARE(stRead.Learn, quint16(1));
    QVERIFY(GetDeviceCfg(lstSlaves.at(0), stRead));
    // A missing attribute has to read as 0, and must not take over the value from the other slave.
    QCOMPARE(stRead.Learn, quint16(0));
    QList<DEVICE_DATA_PARA_S> lstRead;
    GetDeviceDataCfgs(lstSlaves.at(0), lstRead);
    QCOMPARE(lstRead.at(0).Learnt, quint16(0));
    QCOMPARE(lstRead.at(1).Learnt, quint16(1));
    // The learnt point was written without Access, so it has to come back with the default.
    QCOMPARE(lstRead.at(1).Access, quint16(DATA_ACCESS_AREA));
    QCOMPARE(lstRead.at(2).Access, quint16(DATA_ACCESS_READ_ONLY));
    // Written again as they were read.
    const QByteArray baAgain = BuiltProfile();
    QCOMPARE(baAgain.count("Learn=\"1\""), 1);
    QCOMPARE(baAgain.count("Learnt=\"1\""), 1);
    // The bare word is found in both Learn and Learnt, so 2 is one of each. A mark written as "0"
    // anywhere would raise the count.
    QCOMPARE(baAgain.count("Learn"), 2);
    QCOMPARE(baAgain.count("Access=\"1\""), 1);
}

// The longest text a value may hold, with characters the file escapes.
void TestProfileFile::hugeAttributeTextsRoundTrip()
{
    const QString strTail = QStringLiteral("<&\"end\u00e9");
    // The limit counts UTF-8 bytes. The tail has 7 characters but 8 bytes, as its last letter
    // takes two, so 1048568 times 'x' plus the tail makes exactly 1048576. In the file the text is
    // longer still, because '<', '&' and the quote are written as references.
    const QString strHuge = QString(1024 * 1024 - strTail.toUtf8().size(), QLatin1Char('x')) + strTail;
    QCOMPARE(strHuge.toUtf8().size(), 1024 * 1024);
    quint32 nHostID = 0;
    AddHostDeviceCfg(strHuge, nHostID);
    const QString strPath = Path("huge.kel");
    QVERIFY(SaveProfileToFile(strPath));
    ClearProjectCfg();
    QCOMPARE(ImportProfile(strPath), QStringLiteral("OK"));
    QCOMPARE(GetDeviceName(nHostID), strHuge);
}

// A text longer than a value may hold is never written (the file would not
// open again) and a file that holds one is refused whole, naming where it is.
void TestProfileFile::valueOverAMegabyteIsNeitherWrittenNorRead()
{
    const QString strPath = Path("over.kel");
    // Old content to be found again, which shows that the save is refused before the target is
    // touched.
    QVERIFY(WriteAll(strPath, "old"));
    quint32 nHostID = 0;
    // One byte over the limit: 1048577 against 1048576.
    AddHostDeviceCfg(QString(1024 * 1024 + 1, QLatin1Char('x')), nHostID);
    QVERIFY(!SaveProfileToFile(strPath));
    QCOMPARE(GetProfileSaveError(), QStringLiteral("A value in the profile is too long: element DEVICE, attribute Name, "
                                                   "length in bytes (found / most allowed): 1048577 / 1048576. "));
    QCOMPARE(ReadAll(strPath), QByteArray("old"));
    // ConfigFile is empty here, so the added host device counts as user content, and the refused
    // save has not changed that.
    QVERIFY(IsProfileModified());
}

void TestProfileFile::oversizedValueRefusesTheWholeFile_data()
{
    QTest::addColumn<QByteArray>("baContent");
    QTest::addColumn<QString>("strReason");   // empty: the file loads
    // 2 MB is 2097152 bytes, twice the limit. The flow path in the first row has "/x/" before it
    // and so is reported as 2097155.
    const QByteArray baLong(2 * 1024 * 1024, 'a');
    QTest::newRow("flow path") << ProfileBytes("", "/x/" + baLong) << "A value in the profile is too long: element Korvant, attribute fwpath, length in bytes (found / most allowed): 2097155";
    QTest::newRow("remark in single quotes")
        << ProfileBytes("<PORT_LIST><NET Name=\"NET1\" Remarks='" + baLong + "' /></PORT_LIST>")
        << "A value in the profile is too long: element NET, attribute Remarks, length in bytes (found / most allowed): 2097152";
    QTest::newRow("text of an element") << ProfileBytes("<PORT_LIST>" + baLong + "</PORT_LIST>")
                                        << "A value in the profile is too long: element PORT_LIST, length in bytes (found / most allowed): 2097152";
    // The first device is valid and the second is not. The file has to be refused as a whole,
    // without the first device getting into the stores.
    QTest::newRow("a device's value among devices")
        << ProfileBytes("<DEVICE_LIST><DEVICE ID=\"1\" DeviceType=\"4\"/><DEVICE ID=\"2\" DeviceType=\"4\" Name=\"" + baLong
                   + "\"/></DEVICE_LIST>")
        << "A value in the profile is too long: element DEVICE, attribute Name, length in bytes (found / most allowed): 2097152";
    // What counts is the text the value holds, each reference one character.
    QByteArray baRefs;
    // 300000 references of 5 bytes each are 1500000 bytes in the file but 300000 characters once
    // read, which is below the limit of 1048576.
    for (int i = 0; i < 300000; ++i)
        baRefs += "&amp;";
    QTest::newRow("references: 1.5 MB written, 300 KB held")
        << ProfileBytes("<DEVICE_LIST><DEVICE ID=\"2\" DeviceType=\"4\" Name=\"" + baRefs + "\"/></DEVICE_LIST>") << "";
    QTest::newRow("a comment holds no value") << ProfileBytes("<!--" + baLong + "-->") << "";
    // The parser ends a value at its closing quote only: a '<' every
    // kilobyte inside it cuts nothing short.
    QByteArray baLess;
    // 2048 pieces of 1023 letters and one '<' are again 2097152 bytes, so a length cut at a '<'
    // would show in the reported number.
    for (int i = 0; i < 2048; ++i)
        baLess += QByteArray(1023, 'a') + '<';
    QTest::newRow("remark with a '<' every kilobyte")
        << ProfileBytes("<PORT_LIST><NET Name=\"NET1\" Remarks=\"" + baLess + "\" /></PORT_LIST>")
        << "A value in the profile is too long: element NET, attribute Remarks, length in bytes (found / most allowed): 2097152";
    // Inside CDATA a '<' is plain text, so the whole content counts as the text of PORT_LIST. The
    // reported length leaves out the section's markers.
    QTest::newRow("CDATA section with '<' inside")
        << ProfileBytes("<PORT_LIST><![CDATA[" + baLess + "]]></PORT_LIST>")
        << "A value in the profile is too long: element PORT_LIST, length in bytes (found / most allowed): 2097152";
    // The 2 MB lie in an entity that is declared but not used, so no element or attribute comes to
    // hold them.
    QTest::newRow("a document type holds no value")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE Korvant [<!ENTITY e \"" + baLong + "\">]>\n<Korvant fwpath=\"\"></Korvant>\n"
        << "";
}

void TestProfileFile::oversizedValueRefusesTheWholeFile()
{
    QFETCH(QByteArray, baContent);
    QFETCH(QString, strReason);
    BuildFullProject();
    const QByteArray baBefore = BuiltProfile();
    const QString strPath = Path("long.kel");
    QVERIFY(WriteAll(strPath, baContent));
    const QString strResult = ImportProfile(strPath);
    // A file that loads replaces the open project, so there is nothing to compare with the
    // snapshot.
    if (strReason.isEmpty()) {
        QCOMPARE(strResult, QStringLiteral("OK"));
        return;
    }
    // The rows hold only the part of the message that differs. The limit and the path are added
    // here, giving for example "2097152 / 1048576. " followed by the path.
    QCOMPARE(strResult, "Open profile failed!" + strReason + " / 1048576. " + strPath);
    QCOMPARE(BuiltProfile(), baBefore);
}

void TestProfileFile::secretsNeverAppearInClear()
{
    // Installed before the project is built, so messages from building, saving and importing are
    // all collected.
    qInstallMessageHandler(CollectLog);
    BuildFullProject();
    const QString strPath = Path("secret.kel");
    QVERIFY(SaveProfileToFile(strPath));
    ClearProjectCfg();
    QCOMPARE(ImportProfile(strPath), QStringLiteral("OK"));
    // The second save covers secrets that came from a file, where the first covers those set in
    // the store.
    QVERIFY(SaveProfileToFile(strPath));
    qInstallMessageHandler(nullptr);

    const QByteArray baFile = ReadAll(strPath);
    const QByteArray baLog = g_lstLog.join('\n').toUtf8();
    for (const QString &strSecret : {MQTT_PASSWORD, MQTT_PASSWORD2, SESSION_KEY, TLS_KEY_PASSWORD}) {
        const QByteArray baUtf8 = strSecret.toUtf8();
        // The secret is searched for as it is, in Base64, in hex of either case and with markup
        // characters escaped, since a password holding '&' or '<' would stand in XML in that form.
        for (const QByteArray &baForm : {baUtf8, baUtf8.toBase64(), baUtf8.toHex(), baUtf8.toHex().toUpper(),
                                         strSecret.toHtmlEscaped().toUtf8()}) {
            QVERIFY2(!baFile.contains(baForm), baForm.constData());
            QVERIFY2(!baLog.contains(baForm), baForm.constData());
        }
    }
    // The blank in front ties the match to the start of an attribute name. psw and SessionKey are
    // the names for plain secrets; sealed ones are written as pswdp and SessionKeyp.
    QVERIFY(!baFile.contains(" psw=\""));
    QVERIFY(!baFile.contains(" SessionKey=\""));
    // The checks above would also pass on a file without any link, so this makes sure that one was
    // written.
    QVERIFY(!AttrNamesOf(baFile, "LINK").isEmpty());
    // At least 40 Base64 characters stand for 30 bytes or more, so an empty or very short value
    // does not match.
    QVERIFY(QRegularExpression(QStringLiteral("pswdp=\"[A-Za-z0-9+/]{40,}={0,2}\"")).match(QString::fromUtf8(baFile)).hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("TlsKeyPassp=\"[A-Za-z0-9+/]{40,}={0,2}\"")).match(QString::fromUtf8(baFile)).hasMatch());
}

void TestProfileFile::sealedSecretsDifferPerSaveButNotPerUnchangedWrite()
{
    BuildFullProject();
    const QByteArray baFirst = BuiltProfile();
    // The same password on a second link is sealed on its own.
    QList<MQTT_LINK_PARA_S> lstLinks = MqttLinks();
    lstLinks[1].psw = MQTT_PASSWORD;
    SetMqttLinkCfg(lstLinks[1]);
    // Called for its effect on the store: the write seals the changed password and keeps the
    // result in pswdp. The list fetched earlier does not show that, so it is read again.
    BuiltProfile();
    lstLinks = MqttLinks();
    QVERIFY(!lstLinks.at(0).pswdp.isEmpty());
    QVERIFY(!lstLinks.at(1).pswdp.isEmpty());
    // Both links now have the same password, and yet the sealed forms differ, so a file does not
    // reveal that two passwords are equal.
    QVERIFY(lstLinks.at(0).pswdp != lstLinks.at(1).pswdp);
    QVERIFY(BuiltProfile() != baFirst);
    QCOMPARE(BuiltProfile(), BuiltProfile());
}

void TestProfileFile::legacyPlainSecretsAreReadAndResavedSealed()
{
    const QString strPath = Path("legacy.kel");
    // The first NET and LINK have only the plain attribute and are read from it. The second ones
    // have the sealed attribute too, and it wins even when empty, so the text "ignored" must not
    // turn up.
    QCOMPARE(ImportText("legacy.kel", Profile(
        "<PORT_LIST><NET Name=\"NET001\" SessionKey=\"HEX0102\" DesIP=\"10.0.0.1\"/>"
        "<NET Name=\"NET002\" SessionKeyp=\"\" SessionKey=\"ignored\"/></PORT_LIST>"
        "<MQTT><LINK ID=\"1\" Name=\"old\" psw=\"Legacy-Secret-99\"/><LINK ID=\"2\" pswdp=\"\" psw=\"ignored\"/></MQTT>")),
        QStringLiteral("OK"));
    QCOMPARE(StoredNetLink("NET001").SessionKey, QStringLiteral("HEX0102"));
    // "--" is what the store holds for a session key that is not set.
    QCOMPARE(StoredNetLink("NET002").SessionKey, QStringLiteral("--"));
    QCOMPARE(MqttLinks().at(0).psw, QStringLiteral("Legacy-Secret-99"));
    QCOMPARE(MqttLinks().at(1).psw, QString());

    // Saved over the file it came from, after which the plain texts have to be gone from it.
    QVERIFY(SaveProfileToFile(strPath));
    const QByteArray baFile = ReadAll(strPath);
    QVERIFY(!baFile.contains("Legacy-Secret-99"));
    QVERIFY(!baFile.contains("HEX0102"));
    QVERIFY(!baFile.contains(" psw="));
    QVERIFY(!baFile.contains(" SessionKey="));
    ClearProjectCfg();
    QCOMPARE(ImportProfile(strPath), QStringLiteral("OK"));
    QCOMPARE(StoredNetLink("NET001").SessionKey, QStringLiteral("HEX0102"));
    QCOMPARE(MqttLinks().at(0).psw, QStringLiteral("Legacy-Secret-99"));
}

void TestProfileFile::secretsSealedByAnotherUserReadAsUnset()
{
    BuildFullProject();
    const QString strPath = Path("other-user.kel");
    QVERIFY(SaveProfileToFile(strPath));

    QTemporaryDir objOtherUser;
    // Another key folder stands in for another user: the file is the same, but the keys that
    // sealed its secrets are not at hand.
    UseKeyFolder(objOtherUser.path());
    ClearProjectCfg();
    QCOMPARE(ImportProfile(strPath), QStringLiteral("OK"));
    const QList<MQTT_LINK_PARA_S> lstLinks = MqttLinks();
    QCOMPARE(lstLinks.size(), 3);
    // Only the secrets are lost. The import still succeeds, and the other settings of the link are
    // read as usual.
    QCOMPARE(lstLinks.at(0).host, QStringLiteral("broker.local"));
    QCOMPARE(lstLinks.at(0).psw, QString());
    // The sealed text that could not be opened is dropped as well, so the next save does not carry
    // it on.
    QCOMPARE(lstLinks.at(0).pswdp, QString());
    QCOMPARE(StoredNetLink("NET001").SessionKey, QStringLiteral("--"));
    QCOMPARE(StoredNetLink("NET001").SessionKeyp, QString());
    QCOMPARE(OpenTlsKeyPassword(StoredNetLink("NET001")), QString());
    QCOMPARE(StoredNetLink("NET001").TlsKeyPassp, QString());

    // Saved by the other user, the unreadable secrets are simply unset.
    QVERIFY(SaveProfileToFile(strPath));
    QVERIFY(ReadAll(strPath).contains("pswdp=\"\""));
    QVERIFY(ReadAll(strPath).contains("SessionKeyp=\"\""));
    // Unlike the two above, this attribute is left out when unset, as a channel without TLS
    // settings is written without their attributes.
    QVERIFY(!ReadAll(strPath).contains("TlsKeyPassp="));
}

void TestProfileFile::emptySecretsAreWrittenEmpty()
{
    NET_LINK_PARA_S stNet = NetLink("NET001", 0, 2);
    // The mark for an unset key has to be written as an empty attribute, not sealed as if "--"
    // were a key.
    stNet.SessionKey = QStringLiteral("--");
    SetNetLinkCfg(stNet);
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    const QByteArray baDoc = BuiltProfile();
    QVERIFY(baDoc.contains("SessionKeyp=\"\""));
    QVERIFY(baDoc.contains("pswdp=\"\""));
    const QString strPath = Path("empty-secrets.kel");
    QVERIFY(WriteAll(strPath, baDoc));
    ClearProjectCfg();
    QCOMPARE(ImportProfile(strPath), QStringLiteral("OK"));
    QCOMPARE(MqttLinks().at(0).psw, QString());
    QCOMPARE(StoredNetLink("NET001").SessionKey, QStringLiteral("--"));
}

void TestProfileFile::modifiedFollowsTheFileContent()
{
    BuildFullProject();
    g_stSysPara.ConfigFile = Path("modified.kel");
    // ConfigFile names a file that does not exist yet, so the content of the stores alone decides.
    QVERIFY(IsProfileModified());
    QVERIFY(SaveProfileToFile(g_stSysPara.ConfigFile));
    QVERIFY(!IsProfileModified());

    const quint32 nDeviceID = Devices().first().ID;
    DEVICE_DATA_PARA_S stData;
    QVERIFY(GetDeviceDataCfg(nDeviceID, 1, stData));
    const QString strName = stData.Name;
    stData.Name = QStringLiteral("Renamed");
    QVERIFY(SetDeviceDataCfg(nDeviceID, stData));
    QVERIFY(IsProfileModified());
    // With the old name set back, the project is unmodified again: the state follows from
    // comparing contents, not from a flag raised by a setter.
    stData.Name = strName;
    QVERIFY(SetDeviceDataCfg(nDeviceID, stData));
    QVERIFY(!IsProfileModified());

    // A new password is sealed anew; setting the old one back finds the
    // kept sealing no longer matching, so the project stays modified until
    // it is saved.
    MQTT_LINK_PARA_S stLink = MqttLinks().first();
    stLink.psw = QStringLiteral("changed");
    SetMqttLinkCfg(stLink);
    QVERIFY(IsProfileModified());
    QVERIFY(SaveProfileToFile(g_stSysPara.ConfigFile));
    QVERIFY(!IsProfileModified());

    NET_LINK_PARA_S stNet = StoredNetLink("NET001");
    stNet.SessionKey = QStringLiteral("other key");
    SetNetLinkCfg(stNet);
    QVERIFY(IsProfileModified());

    // Modified means a change the user made, not bytes another program
    // wrote otherwise (other blanks and line ends, no flow file): opened,
    // such a file is not modified, and a change made after that is.
    QVERIFY(SaveProfileToFile(g_stSysPara.ConfigFile));
    QByteArray baFile = ReadAll(g_stSysPara.ConfigFile);
    // Changes the blanks, line ends and tag ends but no element or value, as another XML writer
    // might.
    baFile.replace("\t", "  ").replace("\n", "\r\n").replace("\" />", "\"/>");
    QVERIFY(baFile.contains("fwpath=\""));
    const int nFlowAt = baFile.indexOf("fwpath=\"");
    // Cuts out the attribute with its old value. fwpath=" has 8 characters, so the search for the
    // closing quote starts there. For fwpath="a.klcc" the quote is at offset 14, and 15 characters
    // are replaced.
    baFile.replace(nFlowAt, baFile.indexOf('"', nFlowAt + 8) - nFlowAt + 1, "fwpath=\"\"");
    QVERIFY(WriteAll(g_stSysPara.ConfigFile, baFile));
    QCOMPARE(ImportProfile(g_stSysPara.ConfigFile), QStringLiteral("OK"));
    QVERIFY(!IsProfileModified());
    // Read again because the import has filled the stores anew since stData was last used.
    QVERIFY(GetDeviceDataCfg(nDeviceID, 1, stData));
    stData.Name = QStringLiteral("Renamed");
    QVERIFY(SetDeviceDataCfg(nDeviceID, stData));
    QVERIFY(IsProfileModified());
}

// Opening a window that lists the serial ports adds the ones this machine
// has: that changes no project, until one of them is set up; a save then
// keeps them all.
void TestProfileFile::serialPortsFoundByAScanChangeNoProject_data()
{
    QTest::addColumn<QString>("strChange");
    QTest::addColumn<bool>("bModified");
    QTest::newRow("found, untouched") << "" << false;
    QTest::newRow("found, nickname set") << "remarks" << true;
    QTest::newRow("found, the same nickname again") << "same remarks" << false;
    QTest::newRow("found, parameters set") << "para" << true;
    QTest::newRow("this machine's own ports") << "scan" << false;
}

void TestProfileFile::serialPortsFoundByAScanChangeNoProject()
{
    QFETCH(QString, strChange);
    QFETCH(bool, bModified);
    BuildFullProject();
    g_stSysPara.ConfigFile = Path("found-ports.kel");
    QVERIFY(SaveProfileToFile(g_stSysPara.ConfigFile));
    QVERIFY(!IsProfileModified());
    if (strChange == "scan") {
        // Which ports this finds depends on the machine, so that row checks only that the project
        // stays unmodified.
        ScanSerialPorts();
    } else {
        COM_PORT_PARA_S stFound;
        // Entered as if a scan had found it, which gives the other rows a port that does not
        // depend on the machine.
        stFound.Name = QStringLiteral("ttyFOUND0");
        stFound.bPresent = 1;
        stFound.bFound = 1;
        AppendComPort(stFound);
    }
    if (strChange == "remarks")
        SetComPortRemarks(QStringLiteral("ttyFOUND0"), QStringLiteral("Boiler line"));
    else if (strChange == "same remarks")
        SetComPortRemarks(QStringLiteral("ttyFOUND0"), QString());
    else if (strChange == "para") {
        COM_PORT_PARA_S stPara;
        // The stored parameters are read first, so the one difference handed back is the baud
        // rate.
        QVERIFY(GetComPortCfg(QStringLiteral("ttyFOUND0"), stPara));
        stPara.Baund = 19200;
        QVERIFY(SetComPortCfg(stPara));
    }
    QCOMPARE(IsProfileModified(), bModified);
    // Saved, every port is in the file, and the project is as saved.
    QVERIFY(SaveProfileToFile(g_stSysPara.ConfigFile));
    // The port is written even where it was left untouched. Only the scan row did not add it, and
    // there the name must be missing.
    QCOMPARE(ReadAll(g_stSysPara.ConfigFile).contains("ttyFOUND0"), strChange != "scan");
    QVERIFY(!IsProfileModified());
}

// With no file to compare with, modified means that the stores hold something that counts as the
// user's work. Serial channels, MQTT links and curve selections do not count; the last eight rows
// name things that do.
void TestProfileFile::modifiedWithoutFileCountsUserContent_data()
{
    QTest::addColumn<QString>("strContent");
    QTest::addColumn<bool>("bModified");
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("serial channels of the port scan") << "com" << false;
    QTest::newRow("MQTT link") << "mqtt" << false;
    QTest::newRow("curve selection") << "curve" << false;
    QTest::newRow("one page") << "page" << true;
    QTest::newRow("one alarm type") << "alarmtype" << true;
    QTest::newRow("one alarm") << "alarm" << true;
    QTest::newRow("network channel") << "net" << true;
    QTest::newRow("host device") << "device" << true;
    QTest::newRow("empty user command list") << "cmds" << true;
    QTest::newRow("chip") << "chip" << true;
    QTest::newRow("history selection") << "history" << true;
    QTest::newRow("flow file") << "flow" << true;
}

// The key in strContent picks the one thing to add to the empty stores. The row "nothing" takes no
// branch and leaves them empty.
void TestProfileFile::modifiedWithoutFileCountsUserContent()
{
    QFETCH(QString, strContent);
    QFETCH(bool, bModified);
    if (strContent == "com") {
        COM_PORT_PARA_S stCom;
        stCom.Name = QStringLiteral("ttyS0");
        AppendComPort(stCom);
    } else if (strContent == "mqtt") {
        MQTT_LINK_PARA_S stLink;
        AddMqttLinkCfg(stLink);
    } else if (strContent == "curve") {
        AddCurveDataCfg({0, 1, 1, 0, QString()});
    } else if (strContent == "page") {
        PAGE_PARA_S stPage;
        AddPageCfg(stPage);
    } else if (strContent == "alarmtype") {
        SetAlarmTypeList({QStringLiteral("Process")});
    } else if (strContent == "alarm") {
        ALARM_PARA_S stAlarm;
        AddAlarmCfg(stAlarm);
    } else if (strContent == "net") {
        SetNetLinkCfg(NetLink("NET001", 0, 2));
    } else if (strContent == "device") {
        quint32 nID = 0;
        AddHostDeviceCfg(QStringLiteral("h"), nID);
    } else if (strContent == "cmds") {
        // The list has no commands, and device 5 was not added either. That a list was set at all
        // is what counts.
        SetDeviceSelfCmds(5, {});
    } else if (strContent == "chip") {
        CHIP_PARA_S stChip;
        AddChipCfg(stChip);
    } else if (strContent == "history") {
        AddHisDataCfg(1, 1);
    } else if (strContent == "flow") {
        SetFlowFilePath(Path("plant.klcc"));
    }
    QCOMPARE(IsProfileModified(), bModified);
    // A ConfigFile that does not exist counts the same way.
    g_stSysPara.ConfigFile = Path("missing/none.kel");
    QCOMPARE(IsProfileModified(), bModified);
}

void TestProfileFile::unreadableInputKeepsTheOpenProject_data()
{
    QTest::addColumn<QByteArray>("baContent");
    QTest::addColumn<QString>("strReason");
    QTest::newRow("not XML") << QByteArray("this is not a profile") << "No document element found";
    QTest::newRow("cut short") << QByteArray("<?xml version=\"1.0\"?>\n<Korvant fwpath=\"\">\n\t<PORT_LIST>")
                               << "Start-end tags mismatch";
    // The length is given because the content has zero bytes, at which a plain C string would end.
    // The 11 bytes are 8 of signature and 3 zeros.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11) << "No document element found";
    QTest::newRow("wrong root") << QByteArray("<?xml version=\"1.0\"?>\n<Project><DEVICE_LIST/></Project>\n")
                                << "No root element Korvant";
    // A null array means that no file is made, and "/" in the next row asks for a folder at that
    // path. The test function tells these apart from real content.
    QTest::newRow("missing file") << QByteArray() << "File was not found";
    // Opened as a file, a folder reports an end offset of exabytes.
    QTest::newRow("a folder") << QByteArray("/") << "Not a regular file";
}

void TestProfileFile::unreadableInputKeepsTheOpenProject()
{
    QFETCH(QByteArray, baContent);
    QFETCH(QString, strReason);
    BuildFullProject();
    const QByteArray baBefore = BuiltProfile();
    const QString strPath = Path("bad.kel");
    // The rows share one path, which an earlier row may have left as a file or as a folder.
    // QFile::remove() takes care of the first, removeRecursively() of the second.
    QFile::remove(strPath);
    QDir(strPath).removeRecursively();
    if (baContent == "/")
        QVERIFY(QDir().mkpath(strPath));
    else if (!baContent.isNull())
        QVERIFY(WriteAll(strPath, baContent));

    // The path follows the reason with nothing between them.
    QCOMPARE(ImportProfile(strPath), QStringLiteral("Open profile failed!") + strReason + strPath);
    QCOMPARE(BuiltProfile(), baBefore);
}

void TestProfileFile::missingSectionsLoadEmpty()
{
    QCOMPARE(ImportText("sections.kel", Profile("<DEVICE_LIST><DEVICE ID=\"3\" DeviceType=\"4\"/></DEVICE_LIST>"
                                                "<SYS_DATA/>")),
             QStringLiteral("OK"));
    QCOMPARE(Devices().size(), 1);
    QCOMPARE(MqttLinks().size(), 0);
    QList<CURVE_DATA_PARA_S> lstCurves;
    GetCurveDataCfgs(lstCurves);
    QCOMPARE(lstCurves.size(), 0);
    QCOMPARE(GetHisDataCfgCount(), 0);
    // The one page is the home page made for the empty SYS_DATA.
    QCOMPARE(GetPageCfgList().size(), 1);

    // Without SYS_DATA there is no page at all.
    QCOMPARE(ImportText("nopages.kel", Profile("")), QStringLiteral("OK"));
    QCOMPARE(GetPageCfgList().size(), 0);
    QCOMPARE(Devices().size(), 0);
}

void TestProfileFile::unknownElementsAreIgnored()
{
    // The device with ID 9 lies outside DEVICE_LIST and must not be found. In the list, the
    // comment, the unknown elements and the unknown attribute are passed over without losing
    // device 2.
    QCOMPARE(ImportText("unknown.kel", Profile(
        "<EXTRA a=\"1\"><DEVICE ID=\"9\"/></EXTRA>"
        "<DEVICE_LIST><!-- a comment --><NOTE/><DEVICE ID=\"2\" DeviceType=\"1\" Future=\"x\">"
        "<PORTS><port Name=\"NET001\"/></PORTS><SOMETHING/></DEVICE></DEVICE_LIST>")),
        QStringLiteral("OK"));
    QCOMPARE(Devices().size(), 1);
    QCOMPARE(Devices().first().ID, 2u);
}

// A new profile empties the stores, so that must not happen before the file could be written. Both
// ways to fail are tried: a folder that does not exist, and a path that is itself a folder.
void TestProfileFile::newProfileOnAnUnwritablePathKeepsTheOpenProject()
{
    BuildFullProject();
    const QByteArray baBefore = BuiltProfile();
    QCOMPARE(CreateNewProfile(Path("no-such-folder/new.kel")), QStringLiteral("Create profile failed!"));
    QCOMPARE(BuiltProfile(), baBefore);
    QCOMPARE(CreateNewProfile(m_objDir.path()), QStringLiteral("Create profile failed!"));
    QCOMPARE(BuiltProfile(), baBefore);
}

void TestProfileFile::failedSaveReportsFalseAndKeepsTheOldFile()
{
    BuildFullProject();
    QVERIFY(!SaveProfileToFile(Path("no-such-folder/p.kel")));
    QVERIFY(!SaveProfileToFile(m_objDir.path()));

    // A folder nobody may write into: permissions do not stop the superuser
    // (CI runs as root), the immutable attribute does.
    QTemporaryDir objReadOnly;
    const QString strPath = objReadOnly.filePath("kept.kel");
    // Written before the folder is locked, as no file can be made in it afterwards.
    QVERIFY(WriteAll(strPath, "old content"));
    const bool bRoot = ::geteuid() == 0;
    if (bRoot) {
        if (QProcess::execute("chattr", {"+i", objReadOnly.path()}) != 0)
            QSKIP("chattr cannot make the folder immutable here");
    } else {
        // The owner can still list the folder and open its files but cannot add or rename entries.
        // Writing over the old file in place would remain possible, so the expected failure shows
        // that the save works through a new entry in the folder.
        QVERIFY(QFile::setPermissions(objReadOnly.path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    // The result is kept until the folder is writable again. A check failing before that would
    // leave a folder that QTemporaryDir cannot remove.
    const bool bSaved = SaveProfileToFile(strPath);
    if (bRoot)
        QProcess::execute("chattr", {"-i", objReadOnly.path()});
    else
        QFile::setPermissions(objReadOnly.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!bSaved);
    QCOMPARE(ReadAll(strPath), QByteArray("old content"));
}

// A profile names a flow that lies in its folder (or below) from there, so
// the two copied together still find each other; saved into another folder,
// the project takes such a flow along, beside the new profile and named
// after it, never over another file. A flow kept elsewhere stays named by
// its whole path. <root> stands for the test's folder.
void TestProfileFile::flowIsNamedFromTheProfileAndGoesAlongIntoAnotherFolder_data()
{
    QTest::addColumn<QString>("strFlowNamed");   // fwpath of a/plant.kel, whose flow file is made
    QTest::addColumn<QString>("strSavedAs");
    QTest::addColumn<QByteArray>("baThereBefore"); // what b/line.klcc holds before, empty for no file
    QTest::addColumn<QString>("strWritten");     // fwpath of the saved profile
    QTest::addColumn<QString>("strFlowAfter");   // the project's flow after the save
    QTest::newRow("beside, saved in place") << "plant.klcc" << "a/plant.kel" << QByteArray() << "plant.klcc"
                                            << "a/plant.klcc";
    QTest::newRow("below, saved in place") << "flows/x.klcc" << "a/plant.kel" << QByteArray() << "flows/x.klcc"
                                           << "a/flows/x.klcc";
    // A whole path that leads into the profile's own folder is shortened to a relative one by the
    // save.
    QTest::newRow("named whole, lying beside") << "<root>/a/plant.klcc" << "a/plant.kel" << QByteArray()
                                               << "plant.klcc" << "a/plant.klcc";
    QTest::newRow("kept elsewhere stays there") << "<root>/c/x.klcc" << "b/line.kel" << QByteArray()
                                                << "<root>/c/x.klcc" << "c/x.klcc";
    QTest::newRow("another folder: taken along") << "plant.klcc" << "b/line.kel" << QByteArray() << "line.klcc"
                                                 << "b/line.klcc";
    // The name holds other content, so the flow gets the next free one, line-2.klcc. In the row
    // after this the file already holds the same bytes and is used as it is.
    QTest::newRow("another folder, the name taken") << "plant.klcc" << "b/line.kel" << QByteArray("other")
                                                    << "line-2.klcc" << "b/line-2.klcc";
    QTest::newRow("another folder, the same flow there") << "plant.klcc" << "b/line.kel" << QByteArray("FLOW")
                                                         << "line.klcc" << "b/line.klcc";
    // Seen from a/flows the flow already lies beside the new profile, so it is named from there
    // and not copied under another name.
    QTest::newRow("into the flow's own folder") << "flows/x.klcc" << "a/flows/line.kel" << QByteArray()
                                                << "x.klcc" << "a/flows/x.klcc";
}

void TestProfileFile::flowIsNamedFromTheProfileAndGoesAlongIntoAnotherFolder()
{
    QFETCH(QString, strFlowNamed);
    QFETCH(QString, strSavedAs);
    QFETCH(QByteArray, baThereBefore);
    QFETCH(QString, strWritten);
    QFETCH(QString, strFlowAfter);
    // A root of its own for each row, so that copies made by one row do not take names in the
    // next.
    QTemporaryDir objRoot;
    QVERIFY(objRoot.isValid());
    const QString strRoot = objRoot.path();
    const auto fnAt = [&strRoot](const QString &strName) { return strRoot + '/' + strName; };
    strFlowNamed.replace("<root>", strRoot);
    strWritten.replace("<root>", strRoot);
    for (const char *pDir : {"a/flows", "b", "c"})
        QVERIFY(QDir().mkpath(fnAt(pDir)));
    // A relative name is resolved against folder a; absoluteFilePath() returns a whole path
    // unchanged, so both kinds of row work.
    const QString strFlow = QDir(fnAt("a")).absoluteFilePath(strFlowNamed);
    QVERIFY(WriteAll(strFlow, "FLOW"));
    if (!baThereBefore.isEmpty())
        QVERIFY(WriteAll(fnAt("b/line.klcc"), baThereBefore));
    QVERIFY(WriteAll(fnAt("a/plant.kel"), ProfileBytes("", strFlowNamed.toUtf8())));
    QCOMPARE(ImportProfile(fnAt("a/plant.kel")), QStringLiteral("OK"));
    QCOMPARE(GetFlowFilePath(), strFlow);

    const QString strProfile = fnAt(strSavedAs);
    QVERIFY(SaveProfileToFile(strProfile));
    // Set after the save, so that IsProfileModified() compares with the file just written. The
    // flow may have moved in the store, and that must not count as a change by the user.
    g_stSysPara.ConfigFile = strProfile;
    QVERIFY(!IsProfileModified());
    QVERIFY2(ReadAll(strProfile).contains(QString("fwpath=\"%1\"").arg(strWritten).toUtf8()), ReadAll(strProfile).constData());
    QCOMPARE(GetFlowFilePath(), fnAt(strFlowAfter));
    // The flow has to be there under its new path, with its content, and not just be named in the
    // profile.
    QCOMPARE(ReadAll(fnAt(strFlowAfter)), QByteArray("FLOW"));
    // The flow it came with is as it was, and so is a file that held the name.
    QCOMPARE(ReadAll(strFlow), QByteArray("FLOW"));
    if (!baThereBefore.isEmpty())
        QCOMPARE(ReadAll(fnAt("b/line.klcc")), baThereBefore);

    // Opened again: the same project, unchanged.
    ClearProjectCfg();
    QCOMPARE(ImportProfile(strProfile), QStringLiteral("OK"));
    QCOMPARE(GetFlowFilePath(), fnAt(strFlowAfter));
    QVERIFY(!IsProfileModified());
    // Copied with its flow into a folder of its own, it names the copy when
    // the flow lay beside it; one kept elsewhere is still named whole.
    QVERIFY(QDir().mkpath(fnAt("d")));
    const QString strCopiedFlow = fnAt("d/") + QFileInfo(strFlowAfter).fileName();
    QVERIFY(QFile::copy(strProfile, fnAt("d/copy.kel")) && QFile::copy(fnAt(strFlowAfter), strCopiedFlow));
    QCOMPARE(ImportProfile(fnAt("d/copy.kel")), QStringLiteral("OK"));
    // A relative name is expected to lead into folder d, a whole path to stay as it was. Only the
    // path is compared: for flows/x.klcc it is d/flows/x.klcc, although the copy was put straight
    // into d.
    QCOMPARE(GetFlowFilePath(), QDir::isRelativePath(strWritten) ? QDir(fnAt("d")).absoluteFilePath(strWritten)
                                                                  : strWritten);
}

// The folder made at b/line.kel lets the profile's own write fail, while folder b can still take a
// copied flow.
void TestProfileFile::flowTakenAlongIsTakenBackWhenTheProfileIsNotWritten()
{
    QVERIFY(QDir().mkpath(Path("a")) && QDir().mkpath(Path("b/line.kel")));
    QVERIFY(WriteAll(Path("a/plant.klcc"), "FLOW"));
    QVERIFY(WriteAll(Path("a/plant.kel"), ProfileBytes("", "plant.klcc")));
    QCOMPARE(ImportProfile(Path("a/plant.kel")), QStringLiteral("OK"));
    QVERIFY(!SaveProfileToFile(Path("b/line.kel")));
    // The project goes on using the flow it had, not the name planned for the copy.
    QCOMPARE(GetFlowFilePath(), Path("a/plant.klcc"));
    // Files alone are listed, so the folder line.kel does not count, while a line.klcc left behind
    // would.
    QCOMPARE(QDir(Path("b")).entryList(QDir::Files), QStringList{});
}

// Makes a main() that runs without a graphical session. The class is defined in a .cpp file, so
// the code moc generates for its Q_OBJECT has to be included below it.
QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
