// History in the core-services thread, as the program runs it: the timer
// records on its own, and field-name queries from the GUI thread and from
// an export thread block until the services have answered.

#include "hisfixture.h"

#include "app/syspara.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "device/realvaluestore.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/projectstore.h"
#include "model/selectionstore.h"
#include "services/corefunc.h"
#include "services/corefuncthread.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace hisfixture;

// Stands for the history page and the export thread: asks for field names.
class FieldNameAsker : public QObject
{
    Q_OBJECT

public:
    explicit FieldNameAsker(CCoreFunc *pCore)
    {
        connect(this, &FieldNameAsker::siGetDeviceFieldNames, pCore, &CCoreFunc::slGetDeviceFieldNames,
                Qt::BlockingQueuedConnection);
    }

    QStringList Ask(quint32 nDeviceID)
    {
        QStringList lstFields;
        emit siGetDeviceFieldNames(nDeviceID, lstFields);
        return lstFields;
    }

signals:
    void siGetDeviceFieldNames(quint32 nDeviceID, QStringList &objAllFields);
};

// The device runtime and the core services in their threads, as the
// program starts them, stopped in the reverse order.
class RunningServices
{
public:
    ~RunningServices()
    {
        m_objServices.quit();
        m_objServices.wait(5000);
        m_objRuntime.quit();
        m_objRuntime.wait(5000);
        // The connections belong to the thread that made them; the next
        // run of the services makes its own.
        QSqlDatabase::removeDatabase(QStringLiteral("ALARM_DATA_DB"));
        QSqlDatabase::removeDatabase(QStringLiteral("HIS_DATA_DB"));
    }
    bool StartRuntime()
    {
        m_objRuntime.start();
        if (!QTest::qWaitFor([this] { return bool(m_objRuntime.bStarted); }, 5000))
            return false;
        CDeviceAgent::GetInstance();
        return true;
    }
    bool StartServices()
    {
        m_objServices.start();
        return QTest::qWaitFor([this] { return bool(m_objServices.bStarted); }, 5000);
    }

private:
    CDeviceMgrThread m_objRuntime;
    CCoreFuncThread m_objServices;
};

class TestHisThread : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recordsOnItsTimerAndAnswersBlockingQueries();
    void sleepsWhileNothingIsSelectedAndWakesForASelection();

private:
    // A host device of two points in a fresh project, recorded every second.
    quint32 AddChiller();

    std::unique_ptr<QTemporaryDir> m_pDir;
};

void TestHisThread::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(m_pDir->path() + QStringLiteral("/db_file")));
    g_stSysPara.DataPath.Set(m_pDir->path());
    g_stSysPara.HisDataSaveIntvl = 1;
    SetNow(QStringLiteral("2026-05-20 08:30:00"));
    RegisterRuntimeMetaTypes();
    ClearProjectCfg();
}

void TestHisThread::cleanup()
{
    SetClockSource(nullptr);
    ClearProjectCfg();
    m_pDir.reset();
}

quint32 TestHisThread::AddChiller()
{
    quint32 nDeviceID = 0;
    AddHostDeviceCfg(QStringLiteral("Chiller"), nDeviceID);
    QList<DEVICE_DATA_PARA_S> lstData;
    for (int i = 0; i < 2; ++i) {
        DEVICE_DATA_PARA_S stData;
        SetDataCfgDefaults(stData);
        lstData.append(stData);
    }
    InsertDeviceDataCfgs(nDeviceID, lstData, 0);
    return nDeviceID;
}

void TestHisThread::recordsOnItsTimerAndAnswersBlockingQueries()
{
    const quint32 nDeviceID = AddChiller();
    AddHisDataCfg(nDeviceID, 2);
    AddHisDataCfg(nDeviceID, 1);

    RunningServices objRunning;
    QVERIFY(objRunning.StartRuntime());
    CRealValueStore::GetInstance()->SetValue(nDeviceID, 1, QStringLiteral("4.5"));
    CRealValueStore::GetInstance()->SetValue(nDeviceID, 2, QStringLiteral("-1"));
    QVERIFY(objRunning.StartServices());
    CCoreFunc *pCore = CCoreFunc::GetInstance();

    FieldNameAsker objGuiAsker(pCore);
    QCOMPARE(objGuiAsker.Ask(nDeviceID), QStringList({"D_2", "D_1"}));
    QCOMPARE(objGuiAsker.Ask(nDeviceID + 1), QStringList());

    QStringList lstFromExport;
    QThread *pExport = QThread::create([pCore, nDeviceID, &lstFromExport] {
        FieldNameAsker objAsker(pCore);
        lstFromExport = objAsker.Ask(nDeviceID);
    });
    pExport->start();
    QVERIFY(pExport->wait(5000));
    delete pExport;
    QCOMPARE(lstFromExport, QStringList({"D_2", "D_1"}));

    QTRY_VERIFY_WITH_TIMEOUT(!DayLines(QStringLiteral("2026-05-20"),
                                       QStringLiteral("select dtime, D_2, D_1 from hisdata_%1").arg(nDeviceID))
                                  .isEmpty(),
                             5000);
    QCOMPARE(DayLines(QStringLiteral("2026-05-20"),
                      QStringLiteral("select dtime, D_2, D_1 from hisdata_%1 limit 1").arg(nDeviceID)),
             QStringList{"2026-05-20 08:30:00|-1|4.5"});
}

void TestHisThread::sleepsWhileNothingIsSelectedAndWakesForASelection()
{
    const quint32 nDeviceID = AddChiller();
    RunningServices objRunning;
    QVERIFY(objRunning.StartRuntime());
    QVERIFY(objRunning.StartServices());
    CCoreFunc *pCore = CCoreFunc::GetInstance();
    const auto isAwake = [pCore] {
        bool bAwake = false;
        QMetaObject::invokeMethod(
            pCore, [pCore, &bAwake] { bAwake = pCore->findChild<QTimer *>(QStringLiteral("HisDataSaveTimer"))->isActive(); },
            Qt::BlockingQueuedConnection);
        return bAwake;
    };
    // The first tick finds nothing to record: no wake-up every interval.
    QTRY_VERIFY_WITH_TIMEOUT(!isAwake(), 5000);
    const QString strTables = QStringLiteral("select name from sqlite_master where type='table'");
    QCOMPARE(DayLines(QStringLiteral("2026-05-20"), strTables), QStringList());

    // A point selected in another thread (the history page, a profile read)
    // wakes it: the next tick gives the day's file the point's table.
    AddHisDataCfg(nDeviceID, 1);
    QVERIFY(isAwake());
    QTRY_COMPARE_WITH_TIMEOUT(DayLines(QStringLiteral("2026-05-20"), strTables),
                              QStringList{GetHisDataTblName(nDeviceID)}, 5000);
    QVERIFY(isAwake());
}

QTEST_MAIN(TestHisThread)
#include "tst_histhread.moc"
