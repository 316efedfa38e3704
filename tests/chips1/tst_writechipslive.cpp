// Operating chips end to end: the demo profile's master polls its simulated
// slave over TCP on 127.0.0.1, both run by the device manager thread; a
// switch, a switch button, a command button and a data tag on the dashboard
// write through the device agent and the master, the slave takes the values,
// and the chips show what the master reads back. Runs on an Xvfb display when
// Xvfb is installed, else on the offscreen platform.

#include "app/msgtable.h"
#include "app/syspara.h"
#include "board/boardfixture.h"
#include "board/chipcmdbtn.h"
#include "board/chipdatalabel.h"
#include "board/chipswitch.h"
#include "board/chipswitchbtn.h"
#include "board/dlgsysboard.h"
#include "board/dlgsysdata.h"
#include "board/selectwidget.h"
#include "comm/runtimerecords.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "device/realvaluestore.h"
#include "model/datastore.h"
#include "support/buildtree.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/xvfbdisplay.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QtTest>

namespace {

constexpr quint32 DEMO_SLAVE_ID = 1;
constexpr quint32 DEMO_MASTER_ID = 2;
constexpr quint32 PRESSURE_ID = 2; // holding register 2
constexpr quint32 LEVEL_ID = 3;    // holding register 3
constexpr quint32 PUMP_ID = 11;    // coil 0
constexpr quint32 VALVE_ID = 12;   // coil 1
constexpr int VALUE_WAIT_MS = 15000;

// The slave answers a fixed point with the value last written to it; the
// demo simulates these points, which would hide what was written.
void HoldSlavePoint(quint32 nDataID, const QString &strValue)
{
    DEVICE_DATA_PARA_S stData;
    QVERIFY(GetDeviceDataCfg(DEMO_SLAVE_ID, nDataID, stData));
    stData.VALUE.Stategy = 0;
    stData.VALUE.Coef_a = strValue;
    QVERIFY(SetDeviceDataCfg(DEMO_SLAVE_ID, stData));
}

quint32 AddBoundChip(int nType, const QString &strParas, const QRect &objPlace, quint32 nDataID)
{
    const quint32 nChipID = AddTestChip(1, nType, strParas, objPlace, 1);
    CHIP_PARA_S stChip = StoredChip(nChipID);
    stChip.DeviceData = {{DEMO_MASTER_ID, nDataID, QString()}};
    SetChipCfg(stChip);
    return nChipID;
}

template <typename T>
T *FindChip(CDlgSysBoard *pBoard, quint32 nChipID)
{
    SelectWidget *pFrame = pBoard->FindChipFrame(nChipID);
    return pFrame != nullptr ? qobject_cast<T *>(pFrame->getWidget()) : nullptr;
}

QString SlaveValue(quint32 nDataID)
{
    return CRealValueStore::GetInstance()->GetValue(DEMO_SLAVE_ID, nDataID);
}

QString MasterValue(quint32 nDataID)
{
    return CRealValueStore::GetInstance()->GetValue(DEMO_MASTER_ID, nDataID);
}

} // namespace

class TestWriteChipsLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitGuiTestLook();
        RegisterRuntimeMetaTypes();
        qInfo() << "platform:" << QGuiApplication::platformName();
    }
    void chipsWriteSimulatedSlaveAndShowValueReadBack();
};

void TestWriteChipsLive::chipsWriteSimulatedSlaveAndShowValueReadBack()
{
    auto objClear = qScopeGuard([] { ClearProjectCfg(); });
    QCOMPARE(ImportDemoOnFreePort(buildtree::BuildDir()), QString());
    HoldSlavePoint(PUMP_ID, "0");
    HoldSlavePoint(VALVE_ID, "0");
    HoldSlavePoint(PRESSURE_ID, "0");
    HoldSlavePoint(LEVEL_ID, "0");
    const quint32 nSwitchID = AddBoundChip(11, "openV::1;closeV::0;ro::ON;", QRect(20, 20, 100, 50), PUMP_ID);
    const quint32 nSwitchBtnID = AddBoundChip(37, "openV::1;closeV::0;openN::Open;closeN::Shut;",
                                              QRect(140, 20, 150, 50), VALVE_ID);
    const quint32 nCmdBtnID = AddBoundChip(25, "cmd::321;text::Set 321;", QRect(310, 20, 200, 50), PRESSURE_ID);
    const quint32 nLabelID = AddBoundChip(15, "uint::mm;", QRect(20, 100, 200, 50), LEVEL_ID);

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

    CDlgSysData objPage;
    objPage.resize(700, 220);
    objPage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objPage));
    CDlgSysBoard *pBoard = objPage.GetBoard();
    auto *pSwitch = FindChip<CChipSwitch>(pBoard, nSwitchID);
    auto *pSwitchBtn = FindChip<CChipSwitchBtn>(pBoard, nSwitchBtnID);
    auto *pCmdBtn = FindChip<CChipCMDBtn>(pBoard, nCmdBtnID);
    auto *pLabel = FindChip<CChipDataLabel>(pBoard, nLabelID);
    QVERIFY(pSwitch != nullptr && pSwitchBtn != nullptr && pCmdBtn != nullptr && pLabel != nullptr);

    // The master has read the slave's points before anything is written.
    for (quint32 nDataID : {PUMP_ID, VALVE_ID, PRESSURE_ID, LEVEL_ID})
        QTRY_COMPARE_WITH_TIMEOUT(MasterValue(nDataID), QString("0"), VALUE_WAIT_MS);
    QVERIFY(!pSwitch->checked());
    QVERIFY(!pSwitchBtn->getOpenState());
    QTRY_COMPARE_WITH_TIMEOUT(pLabel->text(), QString("0 mm"), VALUE_WAIT_MS);

    ToastLog objToasts;
    ScriptedPrompts objPrompts;
    objPrompts.answerYes();
    QTest::mouseClick(pSwitch, Qt::LeftButton, Qt::NoModifier, pSwitch->rect().center());
    QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(86)});
    QTest::mouseClick(pSwitchBtn, Qt::LeftButton, Qt::NoModifier, pSwitchBtn->rect().center());
    QTest::mouseClick(pCmdBtn, Qt::LeftButton, Qt::NoModifier, pCmdBtn->rect().center());
    objPrompts.onDialog([](QDialog *pDialog) {
        auto *pEdit = pDialog->findChild<QLineEdit *>();
        if (pEdit == nullptr)
            return int(QDialog::Rejected);
        pEdit->setText("77");
        return int(QDialog::Accepted);
    });
    QTest::mouseDClick(pLabel, Qt::LeftButton, Qt::NoModifier, pLabel->rect().center());
    QCOMPARE(objPrompts.unexpected(), 0);
    QCOMPARE(objPrompts.pending(), 0);

    // The slave took each value from the master's frames, and the chips
    // show the state the master reads back.
    QTRY_COMPARE_WITH_TIMEOUT(SlaveValue(PUMP_ID), QString("1"), VALUE_WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(SlaveValue(VALVE_ID), QString("1"), VALUE_WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(SlaveValue(PRESSURE_ID), QString("321"), VALUE_WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(SlaveValue(LEVEL_ID), QString("77"), VALUE_WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(pLabel->text(), QString("77 mm"), VALUE_WAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(pSwitch->checked(), VALUE_WAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(pSwitchBtn->getOpenState(), VALUE_WAIT_MS);
    QCOMPARE(objToasts.texts(), QStringList{});
    QTest::qWait(400); // the switch's slide ends
    QVERIFY(!SaveScreenshot(&objPage, "chips", "write-chips-live").isEmpty());

    // What the slave holds is what the chips follow: changed there, the
    // switches turn off with the next values read.
    CRealValueStore::GetInstance()->SetValue(DEMO_SLAVE_ID, PUMP_ID, "0");
    CRealValueStore::GetInstance()->SetValue(DEMO_SLAVE_ID, VALVE_ID, "0");
    CRealValueStore::GetInstance()->SetValue(DEMO_SLAVE_ID, LEVEL_ID, "5");
    QTRY_VERIFY_WITH_TIMEOUT(!pSwitch->checked(), VALUE_WAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(!pSwitchBtn->getOpenState(), VALUE_WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(pLabel->text(), QString("5 mm"), VALUE_WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(MasterValue(PRESSURE_ID), QString("321"), VALUE_WAIT_MS);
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
    TestWriteChipsLive objTest;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&objTest, argc, argv);
}

#include "tst_writechipslive.moc"
