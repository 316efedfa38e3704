// The dashboard end to end with a dial gauge and a real-time curve bound to
// the demo master's points: the device runtime runs in its thread and the
// gauge's value and the curve's points follow the simulated slave. Runs on
// an Xvfb display when Xvfb is installed, else on the offscreen platform.

#include "app/syspara.h"
#include "board/boardfixture.h"
#include "board/chipgauge.h"
#include "board/chiprcurve.h"
#include "board/dlgsysboard.h"
#include "board/dlgsysdata.h"
#include "board/selectwidget.h"
#include "comm/runtimerecords.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "model/portparastore.h"
#include "model/profilefile.h"
#include "support/buildtree.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "support/peerprocess.h"
#include "support/xvfbdisplay.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QtTest>

namespace {

constexpr quint32 DEMO_MASTER_ID = 2;
constexpr int VALUE_WAIT_MS = 15000;

template <typename T>
T *FindChip(CDlgSysBoard *pBoard, quint32 nChipID)
{
    SelectWidget *pFrame = pBoard->FindChipFrame(nChipID);
    return pFrame != nullptr ? qobject_cast<T *>(pFrame->getWidget()) : nullptr;
}

} // namespace

class TestChipsLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitGuiTestLook();
        RegisterRuntimeMetaTypes();
        qInfo() << "platform:" << QGuiApplication::platformName();
    }
    void gaugeAndCurveFollowSimulatedSlave();
};

void TestChipsLive::gaugeAndCurveFollowSimulatedSlave()
{
    auto objClear = qScopeGuard([] { ClearProjectCfg(); });
    QCOMPARE(ImportDemoOnFreePort(buildtree::BuildDir()), QString());

    // A gauge on Temperature and a curve on Temperature, Pressure and Level.
    const quint32 nGaugeID = AddTestChip(1, 6, QString("max::100"), QRect(20, 20, 220, 220), 1);
    CHIP_PARA_S stGauge = StoredChip(nGaugeID);
    stGauge.DeviceData = {{DEMO_MASTER_ID, 1, QString()}};
    SetChipCfg(stGauge);
    const quint32 nCurveID = AddTestChip(1, 1, QString("period::1"), QRect(260, 20, 600, 260), 2);
    CHIP_PARA_S stCurve = StoredChip(nCurveID);
    stCurve.DeviceData = {{DEMO_MASTER_ID, 1, QString()}, {DEMO_MASTER_ID, 2, QString()},
                          {DEMO_MASTER_ID, 3, QString()}};
    SetChipCfg(stCurve);

    // The device runtime runs once per process: its agent stays bound to it.
    CDeviceMgrThread objThread;
    auto objStop = qScopeGuard([&objThread] {
        objThread.quit();
        objThread.wait(5000);
    });
    objThread.start();
    QTRY_VERIFY_WITH_TIMEOUT(objThread.bStarted, 5000);
    CDeviceAgent::GetInstance();
    SetUserType(USER_TYPE_ADMIN);

    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgSysData objPage;
        objPage.resize(1000, 400);
        objPage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objPage));
        CDlgSysBoard *pBoard = objPage.GetBoard();
        CChipGauge *pGauge = FindChip<CChipGauge>(pBoard, nGaugeID);
        CChipRCurve *pCurve = FindChip<CChipRCurve>(pBoard, nCurveID);
        QVERIFY(pGauge != nullptr);
        QVERIFY(pCurve != nullptr);
        QCOMPARE(pCurve->graphCount(), 3);

        // The curve gathers points on all three graphs and the gauge's value moves.
        QTRY_VERIFY_WITH_TIMEOUT(pCurve->graph(0)->dataCount() >= 2 && pCurve->graph(1)->dataCount() >= 2
                                     && pCurve->graph(2)->dataCount() >= 2,
                                 VALUE_WAIT_MS);
        const double fFirst = pGauge->value();
        QTRY_VERIFY_WITH_TIMEOUT(pGauge->value() != fFirst, VALUE_WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(pCurve->graph(0)->dataCount() >= 4, VALUE_WAIT_MS);
        QVERIFY(pCurve->xAxis->range().size() == 60000.0);
        QVERIFY(!SaveScreenshot(&objPage, "chips2", "dashboard-live").isEmpty());
    }
}

int main(int argc, char *argv[])
{
    // The display must exist before the application object picks its platform.
    XvfbDisplay objDisplay;
    if (!XvfbDisplay::findTool("Xvfb").isEmpty() && objDisplay.start()) {
        qputenv("DISPLAY", objDisplay.display().toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication objApp(argc, argv);
    TestChipsLive objTest;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&objTest, argc, argv);
}

#include "tst_chipslive.moc"
