// The curve window as the program runs it: a master in the store polls a
// Modbus server on 127.0.0.1 through the device runtime; a point of its
// data-point table is put on the first panel and the curve grows with the
// server's values. A point renamed in its table renames its legend.

#include "app/syspara.h"
#include "curves/curvegraph.h"
#include "curves/dlgrealcurvemgr.h"
#include "curves/dlgrealdatacurve.h"
#include "datatables/datatablefixture.h"
#include "devcfg/datapointrules.h"
#include "devcfg/dlgdevicedatahost.h"
#include "devcfg/dlgdevicedatamb.h"
#include "model/portparastore.h"
#include "model/selectionstore.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/peerprocess.h"
#include "support/polledmaster.h"
#include "widgets/kvtablewidget.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

namespace {

// The device runtime behind the agent for one test; at its end the curve
// window goes, then the runtime, then the project.
class CurveRuntime
{
public:
    // qWait keeps events running while the thread starts. After 5 seconds the constructor goes on
    // without an error, which is why the tests check Started() right after it.
    CurveRuntime()
    {
        m_objThread.start();
        QDeadlineTimer objDeadline(5000);
        while (!m_objThread.bStarted && !objDeadline.hasExpired())
            QTest::qWait(5);
        CDeviceAgent::GetInstance();
    }
    ~CurveRuntime()
    {
        CDlgRealCurveMgr::DestroyInstance();
        // Delivers pending deleteLater calls now, so that nothing of the window outlives the
        // runtime and the project it reads.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_objThread.quit();
        // The thread has to end before m_objThread is destroyed, as destroying a running QThread
        // aborts the program.
        m_objThread.wait(5000);
        ClearProjectCfg();
    }
    CurveRuntime(const CurveRuntime &) = delete;
    CurveRuntime &operator=(const CurveRuntime &) = delete;
    bool Started() const { return m_objThread.bStarted; }

private:
    CDeviceMgrThread m_objThread;
};

} // namespace

// The tests share the project store and g_stSysPara. Each therefore clears the project, resets
// window 0, and fills the store before it makes a CurveRuntime and loads the curves.
class TestRealCurveLive : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests; the meta types have to be registered before a runtime thread
    // sends them through queued signals.
    void initTestCase()
    {
        InitGuiTestLook();
        RegisterRuntimeMetaTypes();
        SetUserType(USER_TYPE_ADMIN);
    }
    // The same scenario runs with UpdateMode 0 and 1, and both must give the same curve.
    void curveOfATablePointGrowsWithTheServer_data()
    {
        QTest::addColumn<uint>("mode");
        QTest::newRow("polled") << 0u;
        QTest::newRow("pushed") << 1u;
    }
    void curveOfATablePointGrowsWithTheServer();
    void renamedPointRenamesItsLegend_data();
    void renamedPointRenamesItsLegend();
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
    // Reads each record and writes it back, so only IsBRead changes and the rest of the seeded
    // point stays.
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
    // Starts from defaults, so nothing set by an earlier row or test carries over.
    g_stSysPara.CurveWin[0] = CURVE_WIN_PARA_S();
    g_stSysPara.CurveWin[0].UpdateMode = mode;
    // A short window, so the few seconds of the test fill the plot.
    g_stSysPara.CurveWin[0].WinViewTime = 10;
    g_stSysPara.SplitNum = 1;

    // Declared after objServer and so destroyed before it: polling stops while the server is still
    // there.
    CurveRuntime objRuntime;
    QVERIFY(objRuntime.Started());
    CDlgRealCurveMgr *pMgr = CDlgRealCurveMgr::GetInstance();
    pMgr->LoadCurveCfg();
    // The data-point table's curve command shows the window.
    CDlgDeviceDataBase::SetRealCurveOpener([pMgr](QWidget *) { pMgr->showNormal(); });
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(nMasterID);
    // Goes through the table's own command, so the window appears only if the opener set above is
    // called.
    objTable.slShowDataCurve();
    QVERIFY(QTest::qWaitForWindowExposed(pMgr));
    pMgr->resize(1100, 600);

    CDlgRealDataCurve *pPanel = pMgr->Panel(0);
    QCOMPARE(pPanel->Legends().size(), 1);
    CCurveGraph *pGraph = pPanel->Legends().first()->pGraph;
    // The size is tested first, so the last point is not read from an empty curve.
    QTRY_VERIFY_WITH_TIMEOUT(pGraph->data()->size() >= 5 && (pGraph->data()->constEnd() - 1)->value == 10.0, 15000);
    const int nSeen = pGraph->data()->size();
    // More points than a moment ago show that the curve keeps growing and was not filled just
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(pGraph->data()->size() > nSeen, 5000);
    QCOMPARE(pGraph->Stat().fMax, 10.0);
    pPanel->RefreshLegendList();
    QTest::qWait(300);
    // Only the polled row saves a picture, as both rows would use the same name.
    if (mode == 0)
        QVERIFY(!SaveScreenshot(pMgr, "curves", "livecurve").isEmpty());
    // The opener holds pMgr, which objRuntime destroys when this function ends, so it is emptied
    // before that.
    CDlgDeviceDataBase::SetRealCurveOpener({});
}

void TestRealCurveLive::renamedPointRenamesItsLegend_data()
{
    QTest::addColumn<bool>("bHost");
    QTest::newRow("host table") << true;
    QTest::newRow("Modbus table") << false;
}

// A name edited in the table must reach the store and then, through the refresher, the legend. No
// server is started, since the legend text comes from stored names and not from polled values.
void TestRealCurveLive::renamedPointRenamesItsLegend()
{
    QFETCH(bool, bHost);
    ClearProjectCfg();
    NET_LINK_PARA_S stLink;
    stLink.Name = "NET1";
    stLink.LocalIP = "127.0.0.1";
    stLink.DesIP = "127.0.0.1";
    stLink.DesPortID = 1;
    SetNetLinkCfg(stLink);
    // An empty list gives 0 here, which the next line catches.
    const quint32 nDeviceID = storefixture::SeedDevices(bHost ? "H Tank" : "M NET1 1").value(0);
    QVERIFY(nDeviceID != 0);
    const quint32 nDataID = datatablefixture::SeedPoints(nDeviceID, 2).at(1);
    CURVE_DATA_PARA_S stCurve;
    stCurve.spsn = 0;
    stCurve.DeviceID = nDeviceID;
    stCurve.DataID = nDataID;
    stCurve.Color = "#0000ff";
    AddCurveDataCfg(stCurve);
    g_stSysPara.CurveWin[0] = CURVE_WIN_PARA_S();
    g_stSysPara.SplitNum = 1;

    CurveRuntime objRuntime;
    QVERIFY(objRuntime.Started());
    // Declared after objRuntime, so it runs first, even when a failed check returns early. The
    // refresher holds pMgr and must be gone before the window is.
    auto objUnwire = qScopeGuard([] { CDlgDeviceDataBase::SetCurveLegendRefresher({}); });
    CDlgRealCurveMgr *pMgr = CDlgRealCurveMgr::GetInstance();
    pMgr->LoadCurveCfg();
    // As the program wires it.
    CDlgDeviceDataBase::SetCurveLegendRefresher([pMgr] { pMgr->RefreshLegendLists(); });
    std::unique_ptr<CDlgDeviceDataBase> pTable;
    if (bHost)
        pTable = std::make_unique<CDlgDeviceDataHost>();
    else
        pTable = std::make_unique<CDlgDeviceDataMB>();
    pTable->BuildUI();
    pTable->SetCurrDevice(nDeviceID);
    const int nNameColumn = bHost ? int(CDlgDeviceDataHost::COL_NAME) : int(MB_COL_NAME);
    QCOMPARE(pTable->Table()->item(1, nNameColumn)->text(), QString("P1"));

    const CDlgRealDataCurve *pPanel = pMgr->Panel(0);
    // Looks the cell up anew on each call, so no item pointer is kept across a refresh of the
    // list.
    const auto fnLegend = [pPanel] { return pPanel->LegendTable()->item(0, CDlgCurveBase::COL_NAME)->text(); };
    QCOMPARE(pPanel->Legends().size(), 1);
    QVERIFY2(fnLegend().endsWith(":P1"), qPrintable(fnLegend()));
    // Typed in the Name cell, as the table's editor hands it on.
    pTable->Table()->item(1, nNameColumn)->setText("Level");
    pTable->slInfoTblcellChanged(1, nNameColumn);
    DEVICE_DATA_PARA_S stStored;
    QVERIFY(GetDeviceDataCfg(nDeviceID, nDataID, stStored));
    QCOMPARE(stStored.Name, QString("Level"));
    // The curve has no name of its own, so its text comes from the point. The check after this one
    // pins the new name, as two equally outdated texts would pass here.
    QCOMPARE(fnLegend(), CDlgCurveBase::LegendDisplayText(nDeviceID, nDataID, QString()));
    QVERIFY2(fnLegend().endsWith(":Level"), qPrintable(fnLegend()));
}

QTEST_MAIN(TestRealCurveLive)
#include "tst_realcurvelive.moc"
