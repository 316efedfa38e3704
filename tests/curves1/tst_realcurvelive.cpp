// The curve window as the program runs it: a master in the store polls a
// Modbus server on 127.0.0.1 through the device runtime; a point of its
// data-point table is put on the first panel and the curve grows with the
// server's values.

#include "app/syspara.h"
#include "curves/curvegraph.h"
#include "curves/dlgrealcurvemgr.h"
#include "curves/dlgrealdatacurve.h"
#include "datatables/datatablefixture.h"
#include "devcfg/dlgdevicedatamb.h"
#include "model/selectionstore.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/peerprocess.h"
#include "support/polledmaster.h"

#include <QScopeGuard>
#include <QtTest>

class TestRealCurveLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitGuiTestLook();
        RegisterRuntimeMetaTypes();
        SetUserType(USER_TYPE_ADMIN);
    }
    void curveOfATablePointGrowsWithTheServer_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::newRow("polled") << 0u;
        QTest::newRow("pushed") << 1u;
    }
    void curveOfATablePointGrowsWithTheServer();
};

void TestRealCurveLive::curveOfATablePointGrowsWithTheServer()
{
    QFETCH(uint, mode);
    const quint16 nServerPort = peers::FreeTcpPort();
    PeerProcess objServer;
    QVERIFY2(StartPymodbusNetServer(objServer, nServerPort), qPrintable(objServer.lastError()));

    ClearProjectCfg();
    const quint32 nMasterID = SeedPolledNetMaster(nServerPort);
    QVERIFY(nMasterID != 0);
    const QList<quint32> objIDs = datatablefixture::SeedPoints(nMasterID, 6);
    for (quint32 nDataID : objIDs) {
        DEVICE_DATA_PARA_S stData;
        GetDeviceDataCfg(nMasterID, nDataID, stData);
        stData.IsBRead = 1;
        SetDeviceDataCfg(nMasterID, stData);
    }
    // The point of row 1 (the server answers 10) goes on panel 0.
    CURVE_DATA_PARA_S stCurve;
    stCurve.spsn = 0;
    stCurve.DeviceID = nMasterID;
    stCurve.DataID = objIDs.at(1);
    stCurve.Color = "#0000ff";
    AddCurveDataCfg(stCurve);
    g_stSysPara.CurveWin[0] = CURVE_WIN_PARA_S();
    g_stSysPara.CurveWin[0].UpdateMode = mode;
    // A short window, so the few seconds of the test fill the plot.
    g_stSysPara.CurveWin[0].WinViewTime = 10;
    g_stSysPara.SplitNum = 1;

    CDeviceMgrThread objThread;
    auto objStop = qScopeGuard([&objThread] {
        CDlgRealCurveMgr::DestroyInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        objThread.quit();
        objThread.wait(5000);
        ClearProjectCfg();
    });
    objThread.start();
    QTRY_VERIFY_WITH_TIMEOUT(objThread.bStarted, 5000);
    CDeviceAgent::GetInstance();

    CDlgRealCurveMgr *pMgr = CDlgRealCurveMgr::GetInstance();
    pMgr->LoadCurveCfg();
    // The data-point table's curve command shows the window.
    CDlgDeviceDataBase::SetRealCurveOpener([pMgr](QWidget *) { pMgr->showNormal(); });
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(nMasterID);
    objTable.slShowDataCurve();
    QVERIFY(QTest::qWaitForWindowExposed(pMgr));
    pMgr->resize(1100, 600);

    CDlgRealDataCurve *pPanel = pMgr->Panel(0);
    QCOMPARE(pPanel->Legends().size(), 1);
    CCurveGraph *pGraph = pPanel->Legends().first()->pGraph;
    QTRY_VERIFY_WITH_TIMEOUT(pGraph->data()->size() >= 5 && (pGraph->data()->constEnd() - 1)->value == 10.0, 15000);
    const int nSeen = pGraph->data()->size();
    QTRY_VERIFY_WITH_TIMEOUT(pGraph->data()->size() > nSeen, 5000);
    QCOMPARE(pGraph->Stat().fMax, 10.0);
    pPanel->RefreshLegendList();
    QTest::qWait(300);
    if (mode == 0)
        QVERIFY(!SaveScreenshot(pMgr, "curves", "livecurve").isEmpty());
    CDlgDeviceDataBase::SetRealCurveOpener({});
}

QTEST_MAIN(TestRealCurveLive)
#include "tst_realcurvelive.moc"
