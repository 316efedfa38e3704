/*
 * Checks that secrets sealed with a per-user key file open again, and that damaged blobs, a
 * different key or a broken key file give a clean failure with empty output. The key file's
 * location comes from XDG_CONFIG_HOME, which the tests point at temporary folders to switch
 * between users. Since init deletes the key folder, each test begins without a key and the first
 * ProtectSecret creates one. The text functions are tested on the same key.
 */
#include "app/platform/secretprotect.h"
#include "model/profilesecret.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <QThread>
#include <sys/stat.h>

namespace {

// Changes the environment of the whole process, so it also decides which key later calls in the
// same test use.
void UseKeyFolder(const QString &strDir)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(strDir));
}

QByteArray Open(const QByteArray &baBlob, bool *pbOk)
{
    // The output starts with a stale value, so a failed call that leaves it untouched is caught by
    // the callers that expect an empty result.
    QByteArray baPlain("stale");
    *pbOk = UnprotectSecret(baBlob, baPlain);
    return baPlain;
}

} // namespace

class TestSecretProtect : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void sealedSecretsOpenAndDifferOnEveryCall_data();
    void sealedSecretsOpenAndDifferOnEveryCall();
    void keyFileIsCreatedPrivateOnFirstUse();
    void keyFileFollowsTheConfigFolder();
    void foreignOrDamagedBlobsDoNotOpen_data();
    void foreignOrDamagedBlobsDoNotOpen();
    void anotherUsersKeyDoesNotOpen();
    void damagedKeyFileIsNeverReplaced();
    void attributeTextKeepsItsSealingWhileItMatches();
    void threadsShareOneKey();

private:
    QTemporaryDir m_objDir;
    QString KeyPath() const { return m_objDir.filePath("korvant/secret.key"); }
};

void TestSecretProtect::init()
{
    QVERIFY(m_objDir.isValid());
    // Rows and tests share one temporary folder, so the key left by the previous one has to go
    // first.
    QDir(m_objDir.filePath("korvant")).removeRecursively();
    UseKeyFolder(m_objDir.path());
}

void TestSecretProtect::sealedSecretsOpenAndDifferOnEveryCall_data()
{
    QTest::addColumn<QByteArray>("baSecret");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("password") << QByteArray("s3cret!");
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("binary") << QByteArray("\0\x01\xff\x7f", 4);
    QTest::newRow("long") << QByteArray(100000, 'k');
}

void TestSecretProtect::sealedSecretsOpenAndDifferOnEveryCall()
{
    QFETCH(QByteArray, baSecret);
    const QByteArray baFirst = ProtectSecret(baSecret);
    const QByteArray baSecond = ProtectSecret(baSecret);
    QVERIFY(!baFirst.isEmpty());
    // The same secret must not produce the same blob twice, or equal secrets could be recognised
    // by comparing blobs.
    QVERIFY(baFirst != baSecond);
    // An empty secret is contained in any blob and a very short one could turn up by chance, so
    // the check applies from 4 bytes on.
    if (baSecret.size() >= 4)
        QVERIFY(!baFirst.contains(baSecret));
    bool bOk = false;
    QCOMPARE(Open(baFirst, &bOk), baSecret);
    QVERIFY(bOk);
    QCOMPARE(Open(baSecond, &bOk), baSecret);
    QVERIFY(bOk);
}

void TestSecretProtect::keyFileIsCreatedPrivateOnFirstUse()
{
    QVERIFY(!QFile::exists(KeyPath()));
    QVERIFY(!ProtectSecret("x").isEmpty());
    QCOMPARE(SecretKeyFilePath(), KeyPath());
    struct stat stKey {};
    QCOMPARE(::stat(QFile::encodeName(KeyPath()).constData(), &stKey), 0);
    // Owner read and write only; the folder check below likewise demands that group and others
    // have no rights.
    QCOMPARE(int(stKey.st_mode & 0777), 0600);
    QCOMPARE(int(stKey.st_size), 32);
    struct stat stDir {};
    QCOMPARE(::stat(QFile::encodeName(m_objDir.filePath("korvant")).constData(), &stDir), 0);
    QCOMPARE(int(stDir.st_mode & 077), 0);
    // No stray temporary files are left beside the key.
    QCOMPARE(QDir(m_objDir.filePath("korvant")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"secret.key"});
}

void TestSecretProtect::keyFileFollowsTheConfigFolder()
{
    // With the variable unset, and also with a relative path in it, the location falls back to
    // .config in the home folder. Only the path is asked for here; nothing is sealed.
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(SecretKeyFilePath(), QDir::homePath() + "/.config/korvant/secret.key");
    UseKeyFolder(QStringLiteral("relative/dir"));
    QCOMPARE(SecretKeyFilePath(), QDir::homePath() + "/.config/korvant/secret.key");
    UseKeyFolder(m_objDir.path());
    QCOMPARE(SecretKeyFilePath(), KeyPath());
}

void TestSecretProtect::foreignOrDamagedBlobsDoNotOpen_data()
{
    // -1 means no flip in this column and no cut in the next. Other negative positions count from
    // the end, so -2 is the last byte but one. The positions rest on the blob's layout and must
    // follow if it changes.
    QTest::addColumn<int>("nFlipAt");
    QTest::addColumn<int>("nCutTo");
    QTest::newRow("magic") << 0 << -1;
    QTest::newRow("nonce") << 5 << -1;
    QTest::newRow("ciphertext") << 17 << -1;
    QTest::newRow("tag") << -2 << -1;
    QTest::newRow("cut short") << -1 << 20;
    QTest::newRow("empty") << -1 << 0;
}

void TestSecretProtect::foreignOrDamagedBlobsDoNotOpen()
{
    QFETCH(int, nFlipAt);
    QFETCH(int, nCutTo);
    QByteArray baBlob = ProtectSecret("password-123");
    if (nFlipAt != -1) {
        const int nPos = nFlipAt < 0 ? baBlob.size() + nFlipAt : nFlipAt;
        // Flipping one bit guarantees a different byte, whatever value was there.
        baBlob[nPos] = char(baBlob.at(nPos) ^ 0x01);
    }
    if (nCutTo >= 0)
        baBlob.truncate(nCutTo);
    bool bOk = true;
    QCOMPARE(Open(baBlob, &bOk), QByteArray());
    QVERIFY(!bOk);
}

void TestSecretProtect::anotherUsersKeyDoesNotOpen()
{
    const QByteArray baBlob = ProtectSecret("shared?");
    QTemporaryDir objOther;
    UseKeyFolder(objOther.path());
    bool bOk = true;
    QCOMPARE(Open(baBlob, &bOk), QByteArray());
    QVERIFY(!bOk);
    QString strPlain = QStringLiteral("stale");
    QVERIFY(!UnprotectText(QString::fromLatin1(baBlob.toBase64()), strPlain));
    QCOMPARE(strPlain, QString());
    // Going back to the first folder must open the blob again, which shows that the key made the
    // difference and not the blob.
    UseKeyFolder(m_objDir.path());
    QCOMPARE(Open(baBlob, &bOk), QByteArray("shared?"));
}

void TestSecretProtect::damagedKeyFileIsNeverReplaced()
{
    QTemporaryDir objUser;
    QVERIFY(QDir().mkpath(objUser.filePath("korvant")));
    const QString strKey = objUser.filePath("korvant/secret.key");
    QFile objFile(strKey);
    QVERIFY(objFile.open(QIODevice::WriteOnly));
    // Five bytes are no valid key. Sealing must then fail and leave the file alone, because a new
    // key would make everything sealed with the old one unreadable.
    objFile.write("short");
    objFile.close();
    UseKeyFolder(objUser.path());

    QCOMPARE(ProtectSecret("x"), QByteArray());
    // A sealing kept from before must be cleared on failure, so that it is not taken for the new
    // text's.
    QString strKept = QStringLiteral("old sealing");
    QCOMPARE(KeepProtectedText(QStringLiteral("secret"), strKept), QString());
    QCOMPARE(strKept, QString());
    QFile objAfter(strKey);
    QVERIFY(objAfter.open(QIODevice::ReadOnly));
    QCOMPARE(objAfter.readAll(), QByteArray("short"));
}

void TestSecretProtect::attributeTextKeepsItsSealingWhileItMatches()
{
    QString strKept;
    const QString strFirst = KeepProtectedText(QStringLiteral("pw"), strKept);
    QVERIFY(!strFirst.isEmpty());
    QCOMPARE(strKept, strFirst);
    // Two sealings of one text differ, so getting the identical text back proves that the kept one
    // was reused. This keeps unchanged passwords from altering the stored attribute.
    QCOMPARE(KeepProtectedText(QStringLiteral("pw"), strKept), strFirst);
    const QString strChanged = KeepProtectedText(QStringLiteral("pw2"), strKept);
    QVERIFY(strChanged != strFirst);
    QCOMPARE(strKept, strChanged);
    QString strPlain;
    QVERIFY(UnprotectText(strChanged, strPlain));
    QCOMPARE(strPlain, QStringLiteral("pw2"));
    QCOMPARE(KeepProtectedText(QString(), strKept), QString());
    QCOMPARE(strKept, QString());
    // The first text contains a character outside the base64 alphabet; the second is well-formed
    // base64 but not a sealed blob. Both must be refused.
    QVERIFY(!UnprotectText(QStringLiteral("not*base64"), strPlain));
    QVERIFY(!UnprotectText(QStringLiteral("cGxhaW4="), strPlain));
}

// No key exists at the start, so the threads compete to create it. If two of them ended up with
// different keys, some of the blobs would not open at the end.
void TestSecretProtect::threadsShareOneKey()
{
    QList<QByteArray> lstBlobs;
    QMutex objMutex;
    QList<QThread *> lstThreads;
    for (int i = 0; i < 8; ++i) {
        lstThreads.append(QThread::create([&] {
            const QByteArray baBlob = ProtectSecret("together");
            // Sealing runs outside the lock so that the calls can overlap; the mutex protects just
            // the list.
            QMutexLocker objLock(&objMutex);
            lstBlobs.append(baBlob);
        }));
    }
    for (QThread *pThread : lstThreads)
        pThread->start();
    for (QThread *pThread : lstThreads) {
        // The threads use this function's locals by reference, so they must have finished before
        // the blobs are read and the locals go away.
        QVERIFY(pThread->wait(10000));
        delete pThread;
    }
    for (const QByteArray &baBlob : lstBlobs) {
        bool bOk = false;
        QCOMPARE(Open(baBlob, &bOk), QByteArray("together"));
    }
}

QTEST_GUILESS_MAIN(TestSecretProtect)
#include "tst_secretprotect.moc"
