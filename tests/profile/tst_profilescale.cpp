// The profile file at scale and at its edges: files written today stay
// byte-identical through a load and a save, unusual layouts load exactly as
// the whole-document reader loads them, secrets are never dropped silently,
// and no character XML forbids is ever written.
//
// KORVANT_RECORD_FIXTURES=1 rewrites the recorded fixtures from the present
// writer (only when a format change is intended).

#include "profilefixture.h"

#include "model/devicetemplate.h"
#include "model/profilefile.h"
#include "model/xmlbuffer.h"
#include "app/platform/secretprotect.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace profilefixture;

namespace {

constexpr int LARGE_DEVICES = 100;
constexpr int LARGE_POINTS = 1000;

QString FixturePath(const QString &strName)
{
    return QStringLiteral(KORVANT_PROFILE_FIXTURES "/") + strName;
}

QStringList g_lstLog;

void CollectLog(QtMsgType, const QMessageLogContext &, const QString &strMsg)
{
    g_lstLog.append(strMsg);
}

int LogLinesWith(const QString &strText)
{
    int nCount = 0;
    for (const QString &strLine : qAsConst(g_lstLog))
        nCount += strLine.contains(strText) ? 1 : 0;
    return nCount;
}

bool Recording()
{
    return qEnvironmentVariableIntValue("KORVANT_RECORD_FIXTURES") == 1;
}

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
    QFile::remove(strKey);
    if (!QFile::copy(FixturePath(QStringLiteral("secret.key")), strKey))
        return false;
    return QFile::setPermissions(strKey, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

class TestProfileScale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordedFullProjectRoundTripsByteIdentical();
    void largeProjectWritesTheRecordedBytes();

    void secretsThatCannotBeSealedRefuseTheSave_data();
    void secretsThatCannotBeSealedRefuseTheSave();
    void charactersXmlForbidsAreNeverWritten_data();
    void charactersXmlForbidsAreNeverWritten();
    void characterReferencesOfOlderFilesStillLoad();

private:
    QTemporaryDir m_objKeys;
    QTemporaryDir m_objDir;
    QString Path(const QString &strName) const { return m_objDir.filePath(strName); }
};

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
    UseKeyFolder(m_objKeys.path());
    g_stSysPara.ConfigFile.clear();
    ClearProjectCfg();
    g_lstLog.clear();
}

void TestProfileScale::cleanup()
{
    qInstallMessageHandler(nullptr);
}

void TestProfileScale::recordedFullProjectRoundTripsByteIdentical()
{
    const QString strFixture = FixturePath(QStringLiteral("full-project.kel"));
    if (Recording()) {
        BuildFullProject();
        QVERIFY(SaveProfileToFile(strFixture));
    }
    QCOMPARE(ImportProfile(strFixture), QStringLiteral("OK"));
    const QString strSaved = Path(QStringLiteral("full.kel"));
    QVERIFY(SaveProfileToFile(strSaved));
    QCOMPARE(ReadAll(strSaved), ReadAll(strFixture));
    QCOMPARE(XmlLintErrors(strSaved), QString());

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
    const QByteArray baDigest = QCryptographicHash::hash(baFirst, QCryptographicHash::Sha256).toHex()
        + ' ' + QByteArray::number(baFirst.size()) + '\n';
    if (Recording())
        QVERIFY(WriteAll(strDigestFile, baDigest));
    QCOMPARE(baDigest, ReadAll(strDigestFile));

    // Loaded back, the store writes the same bytes again.
    QCOMPARE(ImportProfile(strFirst), QStringLiteral("OK"));
    QCOMPARE(BuiltProfile(), baFirst);
}

void TestProfileScale::secretsThatCannotBeSealedRefuseTheSave_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<bool>("saved");
    QTest::newRow("mqtt password") << "mqtt" << false;
    QTest::newRow("channel session key") << "session" << false;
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
    const QByteArray baOld("<?xml version=\"1.0\"?>\n<Korvant />\n");
    QVERIFY(WriteAll(strPath, baOld));

    // A key folder below a plain file can be neither read nor made.
    const QString strBlocker = Path(QStringLiteral("blocker-%1").arg(secret));
    QVERIFY(WriteAll(strBlocker, "not a folder"));
    UseKeyFolder(strBlocker + QStringLiteral("/config"));
    const QString strKeyFile = SecretKeyFilePath();

    QCOMPARE(SaveProfileToFile(strPath), saved);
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
    stData.Unit = name;
    QList<DEVICE_DATA_PARA_S> lstInsert{stData};
    InsertDeviceDataCfgs(nHostID, lstInsert, 0);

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
        const uint nCode = strRef.startsWith('x') ? strRef.mid(1).toUInt(nullptr, 16) : strRef.toUInt();
        QVERIFY2(nCode == 9 || nCode == 10 || nCode == 13, qPrintable(strRef));
    }

    QCOMPARE(ImportProfile(strProfile), QStringLiteral("OK"));
    QList<DEVICE_PARA_S> lstDevices;
    GetDeviceCfgs(lstDevices);
    QList<DEVICE_DATA_PARA_S> lstData;
    QVERIFY(GetDeviceDataCfgs(lstDevices.first().ID, lstData));
    QCOMPARE(lstData.first().Name, kept);
    QCOMPARE(lstData.first().Unit, kept);
}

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

QTEST_GUILESS_MAIN(TestProfileScale)
#include "tst_profilescale.moc"
