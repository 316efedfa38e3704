// The profile file at scale and at its edges: files written today stay
// byte-identical through a load and a save, unusual layouts load exactly as
// the whole-document reader loads them, secrets are never dropped silently,
// and no character XML forbids is ever written.
//
// KORVANT_RECORD_FIXTURES=1 rewrites the recorded fixtures from the present
// writer (only when a format change is intended).

#include "profilefixture.h"

#include "model/profilefile.h"
#include "model/xmlbuffer.h"

#include <QCryptographicHash>
#include <QDir>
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

    void recordedFullProjectRoundTripsByteIdentical();
    void largeProjectWritesTheRecordedBytes();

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

QTEST_GUILESS_MAIN(TestProfileScale)
#include "tst_profilescale.moc"
