// The dashboard end to end: the demo profile's own page and chips of the
// test on it bound to the demo master's points, the device runtime running in its thread,
// and the chips showing the values the master reads from the simulated
// slave, changing as the slave's values change. Runs on an Xvfb display
// when Xvfb is installed, else on the offscreen platform.

#include "app/syspara.h"
#include "board/boardfixture.h"
#include "board/chipdatapanel.h"
#include "board/chipdatalabel.h"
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

QString ShownValue(CDlgSysBoard *pBoard, quint32 nChipID)
{
    SelectWidget *pFrame = pBoard->FindChipFrame(nChipID);
    QWidget *pWidget = pFrame != nullptr ? pFrame->getWidget() : nullptr;
    if (auto *pPanel = dynamic_cast<CChipDataPanel *>(pWidget))
        return pPanel->value();
    auto *pLabel = qobject_cast<CChipDataLabel *>(pWidget);
    return pLabel != nullptr ? pLabel->text().trimmed() : QString();
}

} // namespace

class TestDashboardLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitGuiTestLook();
        RegisterRuntimeMetaTypes();
        qInfo() << "platform:" << QGuiApplication::platformName();
    }
    void chipsFollowSimulatedSlave();
};

void TestDashboardLive::chipsFollowSimulatedSlave()
{
    auto objClear = qScopeGuard([] { ClearProjectCfg(); });
    // The demo's own page, as it ships, and below it three chips of the test.
    QCOMPARE(ImportDemoOnFreePort(buildtree::BuildDir(), true), QString());
    const int nDemoChips = GetChipCfgCount();
    QVERIFY2(nDemoChips >= 8, qPrintable(QString::number(nDemoChips)));

    // Temperature, Pressure and Level of the demo master on page 1.
    QList<quint32> lstChips;
    for (quint32 nDataID : {1u, 2u, 3u}) {
        // The data tag starts empty, so its first value shows as a change.
        const quint32 nChipID = AddTestChip(1, nDataID == 1 ? 15 : 36, QString("default::;"),
                                            QRect(40 + 240 * int(nDataID - 1), 600, 200, 100), 1);
        CHIP_PARA_S stChip = StoredChip(nChipID);
        stChip.DeviceData = {{DEMO_MASTER_ID, nDataID, QString()}};
        SetChipCfg(stChip);
        lstChips << nChipID;
    }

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
        objPage.resize(1200, 760);
        objPage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objPage));
        CDlgSysBoard *pBoard = objPage.GetBoard();
        QCOMPARE(pBoard->GetFrames().size(), nDemoChips + 3);

        // Every chip gets a value, and the values move with the slave's.
        for (quint32 nChipID : lstChips)
            QTRY_VERIFY_WITH_TIMEOUT(!ShownValue(pBoard, nChipID).isEmpty(), VALUE_WAIT_MS);
        QStringList lstFirst;
        for (quint32 nChipID : lstChips)
            lstFirst << ShownValue(pBoard, nChipID);
        auto fnChanged = [&] {
            for (int i = 0; i < lstChips.size(); ++i) {
                if (ShownValue(pBoard, lstChips.at(i)) != lstFirst.at(i))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(fnChanged(), VALUE_WAIT_MS);
        QVERIFY(!SaveScreenshot(&objPage, "board", "dashboard-live").isEmpty());

        // In edit mode nothing is polled: the shown values stand still.
        objPage.slOperModeChaned(true);
        QTest::qWait(300);
        QStringList lstFrozen;
        for (quint32 nChipID : lstChips)
            lstFrozen << ShownValue(pBoard, nChipID);
        QTest::qWait(1200);
        for (int i = 0; i < lstChips.size(); ++i)
            QCOMPARE(ShownValue(pBoard, lstChips.at(i)), lstFrozen.at(i));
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
    TestDashboardLive objTest;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&objTest, argc, argv);
}

#include "tst_dashboardlive.moc"
