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

#include <QScopeGuard>
#include <QTemporaryDir>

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

class TestHisThread : public QObject
{
    Q_OBJECT

private slots:
    void recordsOnItsTimerAndAnswersBlockingQueries();
};

void TestHisThread::recordsOnItsTimerAndAnswersBlockingQueries()
{
    QTemporaryDir objDir;
    QVERIFY(QDir().mkpath(objDir.path() + QStringLiteral("/db_file")));
    g_stSysPara.DataPath.Set(objDir.path());
    g_stSysPara.HisDataSaveIntvl = 1;
    SetNow(QStringLiteral("2026-05-20 08:30:00"));
    auto objClock = qScopeGuard([] { SetClockSource(nullptr); });
    RegisterRuntimeMetaTypes();
    ClearProjectCfg();
    quint32 nDeviceID = 0;
    AddHostDeviceCfg(QStringLiteral("Chiller"), nDeviceID);
    QList<DEVICE_DATA_PARA_S> lstData;
    for (int i = 0; i < 2; ++i) {
        DEVICE_DATA_PARA_S stData;
        SetDataCfgDefaults(stData);
        lstData.append(stData);
    }
    InsertDeviceDataCfgs(nDeviceID, lstData, 0);
    AddHisDataCfg(nDeviceID, 2);
    AddHisDataCfg(nDeviceID, 1);

    CDeviceMgrThread objRuntime;
    objRuntime.start();
    auto objStopRuntime = qScopeGuard([&objRuntime] {
        objRuntime.quit();
        objRuntime.wait(5000);
    });
    QTRY_VERIFY_WITH_TIMEOUT(objRuntime.bStarted, 5000);
    CDeviceAgent::GetInstance();
    CRealValueStore::GetInstance()->SetValue(nDeviceID, 1, QStringLiteral("4.5"));
    CRealValueStore::GetInstance()->SetValue(nDeviceID, 2, QStringLiteral("-1"));

    CCoreFuncThread objThread;
    objThread.start();
    auto objStopServices = qScopeGuard([&objThread] {
        objThread.quit();
        objThread.wait(5000);
    });
    QTRY_VERIFY_WITH_TIMEOUT(objThread.bStarted, 5000);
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

QTEST_MAIN(TestHisThread)
#include "tst_histhread.moc"
