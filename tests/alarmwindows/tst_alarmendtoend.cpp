// End to end with the device runtime and the core services in their own
// threads: a value written into a simulated slave (as a master's write
// lands there) crossing its alarm threshold reaches the alarm page's
// active view, the summary counters and the main window's pop-up, and
// confirming it on the page is written to the alarm database.

#include "alarmdbfixture.h"
#include "alarmwindowparts.h"

#include "comm/runtimerecords.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "device/realvaluestore.h"
#include "mainwin/wtmainwidget.h"
#include "model/alarmstore.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/projectstore.h"
#include "services/alarmsound.h"
#include "services/alarmwin.h"
#include "services/corefuncthread.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "widgets/kvtableview.h"

using namespace alarmdb;

class TestAlarmEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void thresholdCrossingReachesEveryAlarmWindow();
};

void TestAlarmEndToEnd::thresholdCrossingReachesEveryAlarmWindow()
{
    InitGuiTestLook();
    DataFolder objFolder;
    g_stSysPara.Language = 1;
    g_stSysPara.AlarmDataPopUp = 1;
    g_stSysPara.ShowPages1 = QStringLiteral("2");
    SetUserType(1);
    SetAlarmSoundSink([](int) {});

    ClearProjectCfg();
    CRealValueStore::GetInstance()->Clear();
    QList<quint32> lstSlaves;
    QCOMPARE(AddDeviceCfgs({QStringLiteral("NET1")}, lstSlaves, 2, 1, 1), QStringLiteral("OK"));
    const quint32 nSlave = lstSlaves.first();
    DEVICE_DATA_PARA_S stPoint;
    SetDataCfgDefaults(stPoint);
    stPoint.Name = QStringLiteral("Pressure");
    stPoint.ShowType = 2;
    QList<DEVICE_DATA_PARA_S> lstPoints{stPoint};
    InsertDeviceDataCfgs(nSlave, lstPoints, 0);
    QVERIFY(GetDeviceDataCfgs(nSlave, lstPoints));
    const quint32 nPoint = lstPoints.first().ID;
    ALARM_PARA_S stAlarm;
    AddAlarmCfg(stAlarm);
    stAlarm.Name = QStringLiteral("Over pressure");
    stAlarm.Level = 0;
    stAlarm.Confirm = 1;
    stAlarm.Condition1.isValid = true;
    stAlarm.Condition1.DeviceID = nSlave;
    stAlarm.Condition1.DataID = nPoint;
    stAlarm.Condition1.Type = 0;
    stAlarm.Condition1.Th1 = QStringLiteral("100");
    SetAlarmCfg(stAlarm.ID, stAlarm);
    RegisterRuntimeMetaTypes();
    CDeviceMgrThread objDevices;
    objDevices.start();
    QTRY_VERIFY_WITH_TIMEOUT(objDevices.bStarted, 5000);
    CDeviceAgent::GetInstance();
    QCOMPARE(WriteDeviceData(nSlave, nPoint, QStringLiteral("50")), QStringLiteral("OK"));

    CCoreFuncThread objThread;
    objThread.start();
    QTRY_VERIFY_WITH_TIMEOUT(objThread.bStarted, 5000);

    CWTMainWidget objWindow(AlarmWindowParts());
    auto *pPage = objWindow.findChild<CDlgAlarmData *>();
    QVERIFY(pPage != nullptr);
    // The alarm page shown, as a user watching it has it.
    objWindow.show();
    objWindow.slTurnPage(2);
    QVERIFY(pPage->isVisible());
    CAlarmWin objSummary;
    QTest::qWait(300);
    QCOMPARE(pPage->TableView()->model()->rowCount(), 0);
    QVERIFY(objWindow.findChildren<CDlgAlarmPopTip *>().isEmpty());

    // The slave's value crosses the threshold.
    QCOMPARE(WriteDeviceData(nSlave, nPoint, QStringLiteral("150")), QStringLiteral("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(pPage->TableView()->model()->rowCount(), 1, 5000);
    const QAbstractItemModel *pModel = pPage->TableView()->model();
    QCOMPARE(pModel->index(0, 1).data().toString(), QStringLiteral("Over pressure"));
    QCOMPARE(pModel->index(0, 5).data().toString(), QStringLiteral("NO"));
    QCOMPARE(pModel->index(0, 9).data().toString(), QStringLiteral("Pressure:150"));
    QTRY_COMPARE_WITH_TIMEOUT(objWindow.findChildren<CDlgAlarmPopTip *>().size(), 1, 5000);
    CDlgAlarmPopTip *pPopup = objWindow.findChildren<CDlgAlarmPopTip *>().first();
    QCOMPARE(pPopup->TipText(), QStringLiteral("Over pressure"));
    QVERIFY(pPopup->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(objSummary.PendingButton()->text(), QStringLiteral("1"), 5000);
    QCOMPARE(objSummary.MajorButton()->text(), QStringLiteral("1"));

    // Confirmed on the page: the core services write it, every window follows.
    {
        ScriptedPrompts objPrompts;
        objPrompts.answerYes();
        emit pPage->TableView()->doubleClicked(pModel->index(0, 5));
        QCOMPARE(objPrompts.boxTexts(), QStringList{QStringLiteral("Confirm alarm:Over pressure?")});
    }
    QTRY_COMPARE_WITH_TIMEOUT(Sqlite(QStringLiteral("select name, state_t, state_c from alarm_data;")),
                              QStringList{QStringLiteral("Over pressure|YES|YES")}, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(objSummary.PendingButton()->text(), QStringLiteral("0"), 5000);
    QCOMPARE(objSummary.TotalButton()->text(), QStringLiteral("1"));
    QTRY_COMPARE_WITH_TIMEOUT(pPage->TableView()->model()->index(0, 5).data().toString(), QStringLiteral("YES"),
                              5000);

    // Back to normal: the finished alarm leaves the active view for the history.
    QCOMPARE(WriteDeviceData(nSlave, nPoint, QStringLiteral("20")), QStringLiteral("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(pPage->TableView()->model()->rowCount(), 0, 5000);
    pPage->slTransToHisAlarm();
    QCOMPARE(pPage->TableView()->model()->rowCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(objSummary.TotalButton()->text(), QStringLiteral("0"), 5000);

    objThread.quit();
    QVERIFY(objThread.wait(2000));
    objDevices.quit();
    QVERIFY(objDevices.wait(5000));
    SetAlarmSoundSink({});
}

QTEST_MAIN(TestAlarmEndToEnd)
#include "tst_alarmendtoend.moc"
