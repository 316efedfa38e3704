/*
 * Checks the widgets placed in flow nodes: those that fire by time, show a state, hold a number,
 * or read and write a device point. The clock tests freeze the time with ClockScope, move it on by
 * hand and call slTimer themselves, so none waits for a real date; the timer tests mix real ticks
 * with calls of the slot. Signal spies count what was emitted. The device test fills the shared
 * project configuration and starts a thread that is kept in the test class, and cleanupTestCase
 * stops that thread before it clears the configuration.
 */
#include "app/clock.h"
#include "app/msgtable.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "flow/widgetclock.h"
#include "flow/widgetdevdata.h"
#include "flow/widgetdrct.h"
#include "flow/widgetfixeddata.h"
#include "flow/widgettimer.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/switchbutton.h"

#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The time that FakeNow hands out. FakeNow takes no argument, so its value has to live outside it,
// where the tests can move it between two ticks.
QDateTime g_objNow;
QDateTime FakeNow()
{
    return g_objNow;
}

// Sets the time before the source is installed, so a reader never meets an older one. The
// destructor ends the fake time even when a failed check leaves the test early. Declare it before
// the widgets, which are then destroyed while it still holds, and do not nest two: the inner one
// would end the outer one's time as well.
struct ClockScope
{
    explicit ClockScope(const QDateTime &objNow)
    {
        g_objNow = objNow;
        SetClockSource(&FakeNow);
    }
    ~ClockScope() { SetClockSource(nullptr); }
};

// Counts the repaints a widget receives.
class PaintCounter : public QObject
{
public:
    int nPaints = 0;
    // Returns false so that the event goes on to the widget; counting must not keep it from
    // painting.
    bool eventFilter(QObject *, QEvent *pEvent) override
    {
        nPaints += pEvent->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

// The tests build their own widgets and share none. The one member is the device thread, which can
// still be running when the tests declared after devDataReadWriteClear have their turn.
class TestNodeWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }
    void cleanupTestCase();

    void timerPeriods_data();
    void timerPeriods();
    void timerUnitClamps_data();
    void timerUnitClamps();
    void timerMsEmitsAtOnceThenEveryPeriod();
    void timerLongUnitWaitsForThePeriod();
    void timerLocksItsBoxesWhileRunning();
    void switchesAnswerAClick_data();
    void switchesAnswerAClick();

    void clockTargets_data();
    void clockTargets();
    void clockSingleInThePastSwitchesOff();
    void clockSingleFiresOnceAtItsMoment();
    void clockCycleCatchesUp();
    void clockDamagedTextsNeverArm_data();
    void clockDamagedTextsNeverArm();
    void clockCycleDaysRange_data();
    void clockCycleDaysRange();

    void drctStates_data();
    void drctStates();
    void drctRepaintsOnlyOnChange();

    void fixedDataSignals();

    void devDataReadWriteClear();

    void screenshots();

private:
    // Null until devDataReadWriteClear has created it. It is a member so that a failed check there
    // does not destroy it while it runs, at which Qt would abort the program.
    std::unique_ptr<CDeviceMgrThread> m_pThread;
};

void TestNodeWidgets::cleanupTestCase()
{
    // The pointer is null when the device test was not run. The wait after quit() makes sure the
    // thread has ended before the configuration is cleared under it.
    if (m_pThread && m_pThread->isRunning()) {
        m_pThread->quit();
        QVERIFY(m_pThread->wait(5000));
    }
    ClearProjectCfg();
}

// The period is the count times the unit: 360 D is 360 × 86400000 = 31104000000 ms, far above the
// 2147483647 that an int holds, so the product needs 64 bits. The qint64 casts are needed because
// a cell must have exactly the type of its column.
void TestNodeWidgets::timerPeriods_data()
{
    QTest::addColumn<int>("nCount");
    QTest::addColumn<QString>("strUnit");
    QTest::addColumn<qint64>("nPeriod");
    QTest::newRow("100 ms") << 100 << "ms" << qint64(100);
    QTest::newRow("5 S") << 5 << "S" << qint64(5000);
    QTest::newRow("3600 M") << 3600 << "M" << qint64(216000000);
    QTest::newRow("360 H") << 360 << "H" << qint64(1296000000);
    QTest::newRow("360 D beyond 32 bits") << 360 << "D" << qint64(31104000000);
    // An unknown unit gives 0, which a caller can tell from a real period.
    QTest::newRow("unknown unit") << 5 << "W" << qint64(0);
}

void TestNodeWidgets::timerPeriods()
{
    QFETCH(int, nCount);
    QFETCH(QString, strUnit);
    QFETCH(qint64, nPeriod);
    QCOMPARE(CWidgetTimer::PeriodMs(nCount, strUnit), nPeriod);
}

// Each row sets a unit, a count and then a second unit. The count is held to the range of the unit
// in force: 60000 is accepted in ms and cut to 360 for H, and 1 from S is raised to 10 in ms. An
// unknown unit turns into ms, with its lower bound of 10.
void TestNodeWidgets::timerUnitClamps_data()
{
    QTest::addColumn<QString>("strFirstUnit");
    QTest::addColumn<int>("nCount");
    QTest::addColumn<QString>("strUnit");
    QTest::addColumn<QString>("strShown");
    QTest::addColumn<int>("nShown");
    QTest::newRow("60000 ms to H") << "ms" << 60000 << "H" << "H" << 360;
    QTest::newRow("1 S to ms") << "S" << 1 << "ms" << "ms" << 10;
    QTest::newRow("D 400 asked") << "D" << 400 << "D" << "D" << 360;
    QTest::newRow("unknown unit gives ms") << "S" << 5 << "weeks" << "ms" << 10;
    QTest::newRow("unknown unit from ms") << "ms" << 5 << "" << "ms" << 10;
}

void TestNodeWidgets::timerUnitClamps()
{
    QFETCH(QString, strFirstUnit);
    QFETCH(int, nCount);
    QFETCH(QString, strUnit);
    QFETCH(QString, strShown);
    QFETCH(int, nShown);
    CWidgetTimer objTimer;
    objTimer.SetUnit(strFirstUnit);
    // Has to stand between the two units: the count is taken in the range of the first, and the
    // second SetUnit then has to bring it into its own.
    objTimer.SetValue(nCount);
    objTimer.SetUnit(strUnit);
    QCOMPARE(objTimer.GetUnit(), strShown);
    QCOMPARE(objTimer.GetValue(), nShown);
}

void TestNodeWidgets::timerMsEmitsAtOnceThenEveryPeriod()
{
    CWidgetTimer objTimer;
    // The expected interval and the waiting time below rest on these defaults.
    QCOMPARE(objTimer.GetUnit(), QString("ms"));
    QCOMPARE(objTimer.GetValue(), 100);
    QSignalSpy objEvents(&objTimer, &CWidgetTimer::siTimerEvent);
    objTimer.SetRunning(true);
    // The first event comes from within SetRunning, before any tick.
    QCOMPARE(objEvents.size(), 1);
    QCOMPARE(objTimer.TickTimer()->interval(), 100);
    objTimer.SetRunning(true); // already running: no second start, no event
    QCOMPARE(objEvents.size(), 1);
    // One event is there already, so two more periods, about 200 ms, bring the third.
    QTRY_COMPARE_WITH_TIMEOUT(objEvents.size(), 3, 1000);
    objTimer.SetRunning(false);
    QVERIFY(!objTimer.TickTimer()->isActive());
}

void TestNodeWidgets::timerLongUnitWaitsForThePeriod()
{
    CWidgetTimer objTimer;
    objTimer.SetUnit("S");
    objTimer.SetValue(5);
    QSignalSpy objEvents(&objTimer, &CWidgetTimer::siTimerEvent);
    objTimer.SetRunning(true);
    QCOMPARE(objEvents.size(), 1);
    // For S the timer ticks once a second instead of once per period, and a tick emits only when
    // the 5 s are over. This is also why a tick sent by hand right after the start emits nothing.
    QCOMPARE(objTimer.TickTimer()->interval(), 1000);
    objTimer.slTimer(); // a tick before 5 s have passed
    QCOMPARE(objEvents.size(), 1);
    // A switch turned off under a running tick timer stops it at the next tick.
    objTimer.RunSwitch()->setChecked(false);
    objTimer.slTimer();
    QVERIFY(!objTimer.TickTimer()->isActive());
    QCOMPARE(objEvents.size(), 1);
}

// Checked both ways: a lock that was not lifted on stopping would leave the user unable to change
// the period.
void TestNodeWidgets::timerLocksItsBoxesWhileRunning()
{
    CWidgetTimer objTimer;
    objTimer.SetRunning(true);
    QVERIFY(!objTimer.CountBox()->isEnabled());
    QVERIFY(!objTimer.UnitBox()->isEnabled());
    objTimer.SetRunning(false);
    QVERIFY(objTimer.CountBox()->isEnabled());
    QVERIFY(objTimer.UnitBox()->isEnabled());
}

void TestNodeWidgets::switchesAnswerAClick_data()
{
    QTest::addColumn<QString>("strSwitch");
    QTest::newRow("timer run") << "timer run";
    QTest::newRow("clock on") << "clock on";
    QTest::newRow("clock mode") << "clock mode";
}

// The user's click on the switch itself, not the setter: a switch left
// read-only ignores it.
void TestNodeWidgets::switchesAnswerAClick()
{
    QFETCH(QString, strSwitch);
    ClockScope objClock(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    CWidgetTimer objTimer;
    CWidgetClock objClockWidget;
    // A new clock takes the present date and time. Moving the date one day on puts the target
    // ahead of the frozen time; with a target not ahead, the clock would not stay switched on
    // after the click.
    objClockWidget.SetDate("2024-03-02");
    SwitchButton *pSwitch = strSwitch == "timer run" ? objTimer.RunSwitch()
                            : strSwitch == "clock on" ? objClockWidget.OnSwitch()
                                                      : objClockWidget.ModeSwitch();
    // The cast gives both branches a common type, as the two widget pointers have none of their
    // own. Only the widget under test is shown.
    QWidget *pShown = strSwitch == "timer run" ? static_cast<QWidget *>(&objTimer) : &objClockWidget;
    pShown->show();
    QVERIFY(QTest::qWaitForWindowExposed(pShown));
    QVERIFY(!pSwitch->checked());
    QTest::mouseClick(pSwitch, Qt::LeftButton, Qt::NoModifier, pSwitch->rect().center());
    // The state may follow the click a little later, so this waits for it.
    QTRY_VERIFY(pSwitch->checked());
    // The side effect shows that the click reached the logic of the widget and did not merely turn
    // the switch.
    if (strSwitch == "timer run") {
        QVERIFY(!objTimer.CountBox()->isEnabled());
    } else if (strSwitch == "clock on") {
        QVERIFY(!objClockWidget.ModeSwitch()->isEnabled());
    } else {
        QVERIFY(objClockWidget.CycleBox()->isVisibleTo(&objClockWidget));
    }
    // The switch must answer while it is on as well, though the widget locks other controls then.
    QTest::mouseClick(pSwitch, Qt::LeftButton, Qt::NoModifier, pSwitch->rect().center());
    QTRY_VERIFY(!pSwitch->checked());
}

// The present is 09:00 on 10 March in all rows. A cycle aims at today if its time is still ahead;
// otherwise it moves on by the number of days, so 08:00 with 3 days gives 13 March. A time equal
// to the present counts as passed. A single target takes its own date and ignores the days. Texts
// that cannot be read give an invalid QDateTime.
void TestNodeWidgets::clockTargets_data()
{
    QTest::addColumn<bool>("bCycle");
    QTest::addColumn<QString>("strDate");
    QTest::addColumn<QString>("strTime");
    QTest::addColumn<int>("nDays");
    QTest::addColumn<QDateTime>("objTarget");
    const QDate objToday(2026, 3, 10);
    QTest::newRow("cycle later today") << true << "" << "10:00:00" << 3 << QDateTime(objToday, QTime(10, 0));
    QTest::newRow("cycle passed today") << true << "" << "08:00:00" << 3
                                        << QDateTime(objToday.addDays(3), QTime(8, 0));
    QTest::newRow("cycle exactly now") << true << "" << "09:00:00" << 1
                                       << QDateTime(objToday.addDays(1), QTime(9, 0));
    QTest::newRow("single") << false << "2026-04-01" << "07:30:15" << 1
                            << QDateTime(QDate(2026, 4, 1), QTime(7, 30, 15));
    QTest::newRow("single bad date") << false << "2026-13-01" << "07:30:15" << 1 << QDateTime();
    QTest::newRow("cycle bad time") << true << "" << "25:00:00" << 1 << QDateTime();
    QTest::newRow("single empty time") << false << "2026-04-01" << "" << 1 << QDateTime();
}

void TestNodeWidgets::clockTargets()
{
    QFETCH(bool, bCycle);
    QFETCH(QString, strDate);
    QFETCH(QString, strTime);
    QFETCH(int, nDays);
    QFETCH(QDateTime, objTarget);
    const QDateTime objNow(QDate(2026, 3, 10), QTime(9, 0));
    // The present is passed in as an argument, so this needs neither a ClockScope nor a widget.
    QCOMPARE(CWidgetClock::FirstTarget(bCycle, strDate, strTime, nDays, objNow), objTarget);
}

void TestNodeWidgets::clockSingleInThePastSwitchesOff()
{
    ClockScope objClock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    CWidgetClock objWidget;
    objWidget.SetDate("2026-03-10");
    // One second before the frozen time, the closest a target can be and still have passed.
    objWidget.SetTime("08:59:59");
    // No toast widget exists here: the notice goes to the log.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QString("Toast without snackbar: \"%1\"").arg(GetMsgText(1065))));
    // The message has to be announced before this call. Qt Test also fails the test if an
    // announced message does not come, so the notice itself is checked here.
    objWidget.SetOn(true);
    QVERIFY(!objWidget.IsOn());
    QVERIFY(!objWidget.TickTimer()->isActive());
    QVERIFY(objWidget.TimeButton()->isEnabled());
}

void TestNodeWidgets::clockSingleFiresOnceAtItsMoment()
{
    ClockScope objClock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    CWidgetClock objWidget;
    // A new clock starts with the date and time of the clock source, so only the time needs to be
    // set to aim two seconds ahead.
    QCOMPARE(objWidget.GetDate(), QString("2026-03-10"));
    QCOMPARE(objWidget.GetTime(), QString("09:00:00"));
    objWidget.SetTime("09:00:02");
    QSignalSpy objEvents(&objWidget, &CWidgetClock::siTimerEvent);
    objWidget.SetOn(true);
    QVERIFY(objWidget.IsOn());
    QVERIFY(!objWidget.TimeButton()->isEnabled());
    // At 09:00:01 the tick does nothing; at 09:00:02 the target is reached, the event comes and
    // the clock switches itself off. The third tick, at the same time, finds it off and emits
    // nothing more.
    g_objNow = g_objNow.addSecs(1);
    objWidget.slTimer();
    QCOMPARE(objEvents.size(), 0);
    g_objNow = g_objNow.addSecs(1);
    objWidget.slTimer();
    QCOMPARE(objEvents.size(), 1);
    QVERIFY(!objWidget.IsOn());
    QVERIFY(objWidget.TimeButton()->isEnabled());
    objWidget.slTimer();
    QCOMPARE(objEvents.size(), 1);
}

void TestNodeWidgets::clockCycleCatchesUp()
{
    ClockScope objClock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    CWidgetClock objWidget;
    objWidget.SetCycle(true);
    // The widget is never shown, so isVisible() would be false for each child. isHidden() tells
    // whether the child itself was hidden.
    QVERIFY(objWidget.DateButton()->isHidden());
    QVERIFY(!objWidget.CycleBox()->isHidden());
    objWidget.SetCycleDays(2);
    objWidget.SetTime("08:00:00");
    QSignalSpy objEvents(&objWidget, &CWidgetClock::siTimerEvent);
    objWidget.SetOn(true);
    // 08:00 has passed at 09:00, so the first target is two days on.
    QCOMPARE(objWidget.Target(), QDateTime(QDate(2026, 3, 12), QTime(8, 0)));
    // The program slept for a week: one event per tick until the target is ahead.
    g_objNow = QDateTime(QDate(2026, 3, 17), QTime(9, 0));
    // The targets 12, 14 and 16 March at 08:00 have passed, and each of the first three ticks
    // emits for one and moves the target two days on. It then stands at 18 March, ahead of the
    // present, so the last two ticks emit nothing.
    for (int i = 0; i < 5; ++i)
        objWidget.slTimer();
    QCOMPARE(objEvents.size(), 3);
    QCOMPARE(objWidget.Target(), QDateTime(QDate(2026, 3, 18), QTime(8, 0)));
    QVERIFY(objWidget.IsOn());
}

// In each row a text that its mode needs is unusable. The third row has a good date, which does
// not help, as a cycle takes its target from the time.
void TestNodeWidgets::clockDamagedTextsNeverArm_data()
{
    QTest::addColumn<bool>("bCycle");
    QTest::addColumn<QString>("strDate");
    QTest::addColumn<QString>("strTime");
    QTest::newRow("single, damaged date") << false << "2026-02-30" << "10:00:00";
    QTest::newRow("single, damaged time") << false << "2026-03-11" << "10:61:00";
    QTest::newRow("cycle, damaged time") << true << "2026-03-11" << "ten o'clock";
    QTest::newRow("cycle, empty time") << true << "" << "";
}

void TestNodeWidgets::clockDamagedTextsNeverArm()
{
    QFETCH(bool, bCycle);
    QFETCH(QString, strDate);
    QFETCH(QString, strTime);
    ClockScope objClock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    CWidgetClock objWidget;
    objWidget.SetCycle(bCycle);
    objWidget.SetDate(strDate);
    objWidget.SetTime(strTime);
    QSignalSpy objEvents(&objWidget, &CWidgetClock::siTimerEvent);
    ScriptedPrompts objPrompts;
    objWidget.SetOn(true);
    QVERIFY(!objWidget.IsOn());
    QVERIFY(!objWidget.TickTimer()->isActive());
    // The controls must stay open, so that the texts can still be corrected.
    QVERIFY(objWidget.ModeSwitch()->isEnabled());
    // Even a tick sent by hand must not fire, as there is no valid target to reach.
    objWidget.slTimer();
    QCOMPARE(objEvents.size(), 0);
}

// Values from 1 to 400 are kept. Anything outside becomes 1, not the nearest bound: 401 gives 1
// and not 400.
void TestNodeWidgets::clockCycleDaysRange_data()
{
    QTest::addColumn<int>("nAsk");
    QTest::addColumn<int>("nDays");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("400") << 400 << 400;
    QTest::newRow("401") << 401 << 1;
    QTest::newRow("-5") << -5 << 1;
}

void TestNodeWidgets::clockCycleDaysRange()
{
    QFETCH(int, nAsk);
    QFETCH(int, nDays);
    CWidgetClock objWidget;
    // A value that no row expects: a call that was ignored would leave 17, and a result of 1
    // cannot be just the starting value.
    objWidget.SetCycleDays(17);
    objWidget.SetCycleDays(nAsk);
    QCOMPARE(objWidget.GetCycleDays(), nDays);
}

// Two states have a dot, 25 pixels apart in height; any other number gives an empty rectangle and
// draws none.
void TestNodeWidgets::drctStates_data()
{
    QTest::addColumn<int>("nState");
    QTest::addColumn<QRect>("objDot");
    QTest::newRow("none") << -1 << QRect();
    QTest::newRow("upper") << 0 << QRect(20, 8, 10, 10);
    QTest::newRow("lower") << 1 << QRect(20, 33, 10, 10);
    QTest::newRow("other") << 7 << QRect();
}

void TestNodeWidgets::drctStates()
{
    QFETCH(int, nState);
    QFETCH(QRect, objDot);
    QCOMPARE(CWidgetDrct::DotRect(nState, 30), objDot);
    CWidgetDrct objDrct;
    QCOMPARE(objDrct.GetState(), -1);
    objDrct.SetState(nState);
    QImage objImage(objDrct.size(), QImage::Format_ARGB32);
    objImage.fill(Qt::transparent);
    // Without DrawWindowBackground in the flags the image keeps its transparent ground, so a cyan
    // pixel can only come from what the widget paints itself.
    objDrct.render(&objImage, QPoint(), QRegion(), QWidget::DrawChildren);
    // (25, 13) lies inside the upper dot and (25, 38) inside the lower one. States without a dot
    // are probed at the upper place.
    const bool bCyan = objImage.pixelColor(25, nState == 1 ? 38 : 13) == QColor(0, 255, 255);
    QCOMPARE(bCyan, !objDot.isEmpty());
}

void TestNodeWidgets::drctRepaintsOnlyOnChange()
{
    CWidgetDrct objDrct;
    objDrct.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDrct));
    PaintCounter objCounter;
    // Installed after the window is exposed, so the paints of its first showing are not counted.
    objDrct.installEventFilter(&objCounter);
    // -1 is the state the widget starts with, so this is no change and must not cause a repaint.
    objDrct.SetState(-1);
    QCoreApplication::processEvents();
    QCOMPARE(objCounter.nPaints, 0);
    objDrct.SetState(0);
    QTRY_COMPARE(objCounter.nPaints, 1);
    objDrct.SetMode(1);
    QCOMPARE(objDrct.size(), QSize(30, 75));
    // An unknown mode keeps the present size. It is tried from mode 1, because a fall back to the
    // size of mode 0 would go unseen if it were tried from there.
    objDrct.SetMode(5);
    QCOMPARE(objDrct.size(), QSize(30, 75));
    objDrct.SetMode(0);
    QCOMPARE(objDrct.size(), QSize(30, 50));
}

void TestNodeWidgets::fixedDataSignals()
{
    CWidgetFixedData objWidget;
    QSignalSpy objChanged(&objWidget, &CWidgetFixedData::siDataChanged);
    // Setting the value from the program is silent, so loading one does not look like an edit by
    // the user.
    objWidget.SetValueText("12.5");
    QCOMPARE(objChanged.size(), 0);
    QCOMPARE(objWidget.GetValueText(), QString("12.5"));
    // The same number finished again emits nothing; a new one emits once.
    emit objWidget.ValueEdit()->editingFinished();
    QCOMPARE(objChanged.size(), 0);
    // setText does not emit editingFinished, so it is emitted by hand. The second time the number
    // is the one already reported, and the count stays at 1.
    objWidget.ValueEdit()->setText("13");
    emit objWidget.ValueEdit()->editingFinished();
    emit objWidget.ValueEdit()->editingFinished();
    QCOMPARE(objChanged.size(), 1);
    // Only numbers are accepted.
    objWidget.ValueEdit()->clear();
    // Typed key by key, because QLineEdit checks typed input against its validator, while setText
    // passes it by.
    QTest::keyClicks(objWidget.ValueEdit(), "a1b");
    QCOMPARE(objWidget.GetValueText(), QString("1"));
    // The name: the text dialog on a double click, taken on OK only.
    QCOMPARE(objWidget.GetName(), QString("--"));
    {
        // The dialog would wait for a user, so its answer is laid down before the slot opens it.
        // The block ends the script before the rest of the test.
        ScriptedPrompts objPrompts;
        objPrompts.answer(PROMPT_DIALOG, QDialog::Rejected);
        objWidget.slChangeName();
        QCOMPARE(objWidget.GetName(), QString("--"));
    }
    objWidget.SetName("Set point");
    QCOMPARE(objWidget.GetName(), QString("Set point"));
    // Still the one event from the number: a new name is not reported as changed data.
    QCOMPARE(objChanged.size(), 1);
}

void TestNodeWidgets::devDataReadWriteClear()
{
    RegisterRuntimeMetaTypes();
    // Starts from an empty configuration, as the store is shared by the whole program. The ids
    // used below are those the seeding returns.
    ClearProjectCfg();
    const quint32 nSlave = storefixture::SeedDevices("S COM7 1 =Boiler").at(0);
    DEVICE_DATA_PARA_S stLevel = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0);
    stLevel.Name = "Level";
    const quint32 nData = storefixture::AppendDataPoints(nSlave, {stLevel}).at(0);
    m_pThread = std::make_unique<CDeviceMgrThread>();
    m_pThread->start();
    // start() returns before the thread has got going, so the test waits for its flag before it
    // goes on to the agent.
    QTRY_VERIFY_WITH_TIMEOUT(m_pThread->bStarted, 5000);
    CDeviceAgent::GetInstance();

    CWidgetDevData objWidget(true);
    // With no point chosen, reading gives an empty text and writing leaves the label at its "--".
    QCOMPARE(objWidget.ReadValue(), QString());
    objWidget.WriteValue("5");
    QCOMPARE(objWidget.ValueLabel()->text(), QString("--"));

    objWidget.SetDevData(nSlave, nData);
    QCOMPARE(objWidget.GetDeviceID(), nSlave);
    QCOMPARE(objWidget.DeviceButton()->text(), QString("Boiler"));
    QCOMPARE(objWidget.DataButton()->text(), QString("Level"));
    objWidget.WriteValue("42");
    QCOMPARE(objWidget.ValueLabel()->text(), QString("42"));
    QCOMPARE(objWidget.ReadValue(), QString("42"));
    // An empty text is not passed over: the label changes from 42 to a mark of its own.
    objWidget.WriteValue("");
    QCOMPARE(objWidget.ValueLabel()->text(), QString("EMPTYDATA"));

    // A point that is gone clears the choice; the buttons keep their texts.
    objWidget.SetDevData(nSlave, nData + 1000);
    // 0 stands for no choice, and both ids are reset together, so no device is left without its
    // point.
    QCOMPARE(objWidget.GetDeviceID(), 0u);
    QCOMPARE(objWidget.GetDataID(), 0u);
    QCOMPARE(objWidget.DataButton()->text(), QString("Level"));
    // The point exists but the device does not, which clears the choice in the same way.
    objWidget.SetDevData(4242, nData);
    QCOMPARE(objWidget.GetDeviceID(), 0u);
    QCOMPARE(objWidget.ReadValue(), QString());

    // A cancelled point dialog changes nothing.
    objWidget.SetDevData(nSlave, nData);
    ScriptedPrompts objPrompts;
    // Stands in for the user, since slDevDataSel would otherwise wait in its dialog.
    objPrompts.answer(PROMPT_DIALOG, QDialog::Rejected);
    objWidget.slDevDataSel();
    QCOMPARE(objWidget.GetDataID(), nData);
}

void TestNodeWidgets::screenshots()
{
    for (int nLanguage : {0, 1}) {
        // Made before the widgets, so that they take their texts in this language, and released
        // after the panel has been destroyed.
        LanguageScope objLanguage(nLanguage);
        QWidget objPanel;
        objPanel.setStyleSheet("background-color: #3a3f44;");
        auto *pLayout = new QHBoxLayout(&objPanel);
        // Made without a parent; addWidget below hands each widget to the panel, which deletes it
        // at the end of the pass.
        auto *pTimer = new CWidgetTimer;
        pTimer->SetUnit("S");
        pTimer->SetValue(5);
        auto *pClock = new CWidgetClock;
        // The clocks would otherwise start with the present date and time, and the picture would
        // differ from one run to the next.
        pClock->SetDate("2026-12-14");
        pClock->SetTime("08:30:00");
        auto *pCycle = new CWidgetClock;
        pCycle->SetCycle(true);
        pCycle->SetCycleDays(7);
        pCycle->SetTime("06:00:00");
        auto *pDev = new CWidgetDevData(false);
        auto *pFixed = new CWidgetFixedData;
        pFixed->SetValueText("12.5");
        pFixed->SetName("Set point");
        auto *pUpper = new CWidgetDrct;
        pUpper->SetState(0);
        auto *pLower = new CWidgetDrct;
        pLower->SetState(1);
        for (QWidget *pWidget : QList<QWidget *>{pTimer, pClock, pCycle, pDev, pFixed, pUpper, pLower})
            pLayout->addWidget(pWidget, 0, Qt::AlignTop);
        objPanel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objPanel));
        SaveScreenshot(&objPanel, "flow", "nodewidgets");
    }
}

QTEST_MAIN(TestNodeWidgets)
#include "tst_nodewidgets.moc"
