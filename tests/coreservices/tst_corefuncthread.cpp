// The core services in their own thread, as the program runs them: the
// alarm timer evaluates the project on its own, the rows land in the file,
// announcements arrive queued in the GUI thread, requests go in queued, and
// the thread ends promptly.

#include "alarmfixture.h"

#include "services/alarmsound.h"
#include "services/corefunc.h"
#include "services/corefuncthread.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace alarmfixture;

class TestCoreFuncThread : public QObject
{
    Q_OBJECT

private slots:
    void alarmsRunInTheirThreadAndReachTheGui();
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
}

QTEST_MAIN(TestCoreFuncThread)
#include "tst_corefuncthread.moc"
