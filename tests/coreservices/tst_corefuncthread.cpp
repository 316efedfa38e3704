// The core services in their own thread, as the program runs them: the
// alarm timer evaluates the project on its own, the rows land in the file,
// announcements arrive queued in the GUI thread, requests go in queued, and
// the thread ends promptly. A data folder where the databases cannot be made
// is told to a listener that connects after start-up, as the program's
// window does.

#include "alarmfixture.h"

#include "model/selectionstore.h"
#include "services/alarmsound.h"
#include "services/corefunc.h"
#include "services/corefuncthread.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>

using namespace alarmfixture;

namespace {

// The connections belong to the thread that made them; the next run of the
// services makes its own.
void ForgetConnections()
{
    QSqlDatabase::removeDatabase(QStringLiteral("ALARM_DATA_DB"));
    QSqlDatabase::removeDatabase(QStringLiteral("HIS_DATA_DB"));
}

} // namespace

class TestCoreFuncThread : public QObject
{
    Q_OBJECT

private slots:
    void alarmsRunInTheirThreadAndReachTheGui();
    void storeFailuresReachListenersThatConnectLate_data();
    void storeFailuresReachListenersThatConnectLate();
};

void TestCoreFuncThread::alarmsRunInTheirThreadAndReachTheGui()
{
    QTemporaryDir objDir;
    QVERIFY(QDir().mkpath(objDir.path() + QStringLiteral("/db_file")));
    g_stSysPara.DataPath.Set(objDir.path());
    g_stSysPara.Language = 1;
    SetAlarmSoundSink([](int) {});
    const quint32 nDevice = BuildAlarmProject();
    AddAlarm(QStringLiteral("Overflow"), Condition(nDevice, DEC_POINT, 0, QStringLiteral("10")), 0, true, 1, 0,
             {{nDevice, OUT_POINT}});

    CCoreFuncThread objThread;
    objThread.start();
    QTRY_VERIFY_WITH_TIMEOUT(objThread.bStarted, 5000);
    CCoreFunc *pCore = CCoreFunc::GetInstance();
    QCOMPARE(pCore->thread(), static_cast<QThread *>(&objThread));

    QStringList lstMajor;
    QList<QThread *> lstThreads;
    connect(pCore, &CCoreFunc::siMajorAlarm, this, [&](const QString &strInfo) {
        lstMajor.append(strInfo);
        lstThreads.append(QThread::currentThread());
    });

    SetValue(nDevice, DEC_POINT, QStringLiteral("12"));
    QTRY_COMPARE_WITH_TIMEOUT(lstMajor, QStringList{QStringLiteral("Overflow")}, 5000);
    QCOMPARE(lstThreads.first(), QThread::currentThread());
    QCOMPARE(Value(nDevice, OUT_POINT), QStringLiteral("1"));
    QTRY_COMPARE_WITH_TIMEOUT(SqliteRows(QStringLiteral("select name, state_t, state_c from alarm_data")),
                              QStringList{QStringLiteral("Overflow|YES|NO")}, 5000);

    QMetaObject::invokeMethod(pCore, "slAlarmConfirm", Qt::QueuedConnection, Q_ARG(quint32, 0));
    QTRY_COMPARE_WITH_TIMEOUT(SqliteRows(QStringLiteral("select state_c from alarm_data")), QStringList{"YES"}, 5000);

    SetValue(nDevice, DEC_POINT, QStringLiteral("3"));
    QTRY_COMPARE_WITH_TIMEOUT(SqliteRows(QStringLiteral("select state_t from alarm_data")), QStringList{"NO"}, 5000);
    QCOMPARE(Value(nDevice, OUT_POINT), QStringLiteral("0"));
    QCOMPARE(lstMajor.size(), 1);

    QElapsedTimer objTimer;
    objTimer.start();
    objThread.quit();
    QVERIFY(objThread.wait(1000));
    QVERIFY(objTimer.elapsed() < 1000);
    SetAlarmSoundSink({});
    ForgetConnections();
}

void TestCoreFuncThread::storeFailuresReachListenersThatConnectLate_data()
{
    QTest::addColumn<bool>("history");
    QTest::newRow("alarm database") << false;
    QTest::newRow("history database") << true;
}

void TestCoreFuncThread::storeFailuresReachListenersThatConnectLate()
{
    QFETCH(bool, history);
    // db_file is a plain file: no database can be made under it.
    QTemporaryDir objDir;
    QFile objBlock(objDir.path() + QStringLiteral("/db_file"));
    QVERIFY(objBlock.open(QIODevice::WriteOnly));
    objBlock.close();
    g_stSysPara.DataPath.Set(objDir.path());
    g_stSysPara.HisDataSaveIntvl = 1;
    SetAlarmSoundSink([](int) {});
    const quint32 nDevice = BuildAlarmProject();
    AddHisDataCfg(nDevice, DEC_POINT);

    CCoreFuncThread objThread;
    objThread.start();
    QTRY_VERIFY_WITH_TIMEOUT(objThread.bStarted, 5000);
    // Connected as the window connects: after start-up announced the alarm
    // failure, and (at the first history tick, a second on) the history one.
    QTest::qWait(history ? 1500 : 100);
    CCoreFunc *pCore = CCoreFunc::GetInstance();
    QStringList lstHeard;
    if (history)
        connect(pCore, &CCoreFunc::siHisStoreFailed, this, [&](const QString &strFile) { lstHeard << strFile; });
    else
        connect(pCore, &CCoreFunc::siAlarmStoreFailed, this, [&](const QString &strFile) { lstHeard << strFile; });
    QTRY_COMPARE_WITH_TIMEOUT(lstHeard.size(), 1, 5000);
    QVERIFY2(lstHeard.first().startsWith(objDir.path() + QStringLiteral("/db_file/")), qPrintable(lstHeard.first()));
    // Once per run of failures, however many ticks fail.
    QTest::qWait(1200);
    QCOMPARE(lstHeard.size(), 1);

    objThread.quit();
    QVERIFY(objThread.wait(1000));
    ForgetConnections();
    g_stSysPara.HisDataSaveIntvl = 10;
    ClearHisDataCfg();
    SetAlarmSoundSink({});
}

QTEST_MAIN(TestCoreFuncThread)
#include "tst_corefuncthread.moc"
