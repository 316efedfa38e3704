/*
 * Drives the real date and time dialogs as a user would, with tool bar actions, mouse presses and
 * typed hours, and reads the result through their getters. A fixed clock makes "today" 10 May
 * 2024, so the expected dates do not depend on the day of the run. Most range tests find a side's
 * widgets through Side, set a known state, act on it and compare the range, sometimes with the
 * captions too. The last test saves pictures of the dialogs in two languages.
 */
#include "app/clock.h"
#include "devcfg/datetimerangesel.h"
#include "devcfg/dlgdatetimesel.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/shadowcalendar.h"
#include "widgets/wdatesel.h"
#include "widgets/wtimesel.h"

#include <QAction>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

namespace {

// Stands in for the current time while the tests run. Expected values such as "2024-05-10" and
// "2024/5" depend on it, so a change here must be followed there.
QDateTime FixedNow()
{
    return QDateTime(QDate(2024, 5, 10), QTime(9, 30, 0));
}

QDateTime Parse(const QString &strText)
{
    return QDateTime::fromString(strText, "yyyy-MM-dd hh:mm:ss");
}

// The parts of one side of the range dialog: 0 start, 1 stop.
struct SIDE_S
{
    // The widgets belong to the dialog, so a SIDE_S must not be used after its dialog is gone.
    QToolBar *pToolBar;
    ShadowCalendar *pCalendar;
    CWTimeSel *pTimeSel;
};

// Relies on the order in which findChildren returns the dialog's children: the start's widgets
// must come before the stop's. Another tool bar, calendar or time box placed ahead of them in the
// dialog would shift these indexes.
SIDE_S Side(CDateTimeRangeSel &objDlg, int nSide)
{
    return {objDlg.findChildren<QToolBar *>().at(nSide), objDlg.findChildren<ShadowCalendar *>().at(nSide),
            objDlg.findChildren<CWTimeSel *>().at(nSide)};
}

// "2024/6" from a side's year and month captions.
QString Captions(const SIDE_S &stSide)
{
    // Positions 1 and 4 are the year and month captions, lying between the step actions. The month
    // has no leading zero.
    const QList<QAction *> lstActions = stSide.pToolBar->actions();
    return lstActions.at(1)->text() + '/' + lstActions.at(4)->text();
}

// Types an hour into a side's hour box and finishes the edit with Return.
void EditHour(const SIDE_S &stSide, int nHour)
{
    QSpinBox *pBox = stSide.pTimeSel->HourBox();
    // Selecting all first makes the typed digits replace the old hour instead of being added to
    // it.
    QTest::keyClick(pBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pBox, QString::number(nHour));
    QTest::keyClick(pBox, Qt::Key_Return);
}

// Presses the first cell that shows the wanted day number. If no cell has it, nothing is pressed
// and no error is raised here, so the mistake only shows in the range compared later.
void PressDay(const SIDE_S &stSide, int nDay)
{
    ShadowCalendar *pCalendar = stSide.pCalendar;
    const CAL_MONTH_CELLS &objCells = pCalendar->getDayCells();
    for (int i = 0; i < CAL_CELL_COUNT; ++i) {
        if (objCells[size_t(i)].nDay != nDay)
            continue;
        // Cell rectangles are in logical units, so the centre is scaled to the widget's real size.
        // A centre at half of CAL_LOGICAL_SIZE becomes x = 150 in a calendar 300 pixels wide.
        const QPointF ptCentre = CalendarCellRect(i).center();
        const QPoint ptPress(qRound(ptCentre.x() * pCalendar->width() / CAL_LOGICAL_SIZE),
                             qRound(ptCentre.y() * pCalendar->height() / CAL_LOGICAL_SIZE));
        // Only a press is sent, without a release, so the rows that use this expect the press
        // alone to select the day.
        QTest::mousePress(pCalendar, Qt::LeftButton, Qt::NoModifier, ptPress);
        // Unlike update(), repaint() draws at once, so the painting after a press is exercised
        // too.
        pCalendar->repaint();
        return;
    }
}

} // namespace

class TestRangeSel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensOnTodaysWholeDay();
    void userActionsKeepStartBeforeStop_data();
    void userActionsKeepStartBeforeStop();
    void setTimeRangeOnlyInOrder_data();
    void setTimeRangeOnlyInOrder();
    void hiddenDatesStillCompare();
    void singlePickerShowsWhatIsAsked_data();
    void singlePickerShowsWhatIsAsked();
    void screenshots();

private:
    void Prepare(CDateTimeRangeSel &objDlg, const QString &strBngr, const QString &strStop);
};

// Runs once before the tests. The clock has to be replaced before the first dialog is built,
// because a new dialog opens on today's date.
void TestRangeSel::initTestCase()
{
    InitGuiTestLook();
    SetClockSource(&FixedNow);
}

void TestRangeSel::cleanupTestCase()
{
    SetClockSource(nullptr);
}

// Writes straight to the calendars and time boxes, both dates first and then both times. Nothing
// here checks the order, so a row has to supply a start that is not after its stop.
void TestRangeSel::Prepare(CDateTimeRangeSel &objDlg, const QString &strBngr, const QString &strStop)
{
    const QDateTime objBngr = Parse(strBngr);
    const QDateTime objStop = Parse(strStop);
    Side(objDlg, 0).pCalendar->setSelectedDate(objBngr.date());
    Side(objDlg, 1).pCalendar->setSelectedDate(objStop.date());
    Side(objDlg, 0).pTimeSel->SetTime(objBngr.time());
    Side(objDlg, 1).pTimeSel->SetTime(objStop.time());
}

// A new range covers today from 00:00:00 to 23:59:59, and both captions show today's month. Other
// tests build on these defaults.
void TestRangeSel::opensOnTodaysWholeDay()
{
    CDateTimeRangeSel objDlg;
    QDateTime objBngr, objStop;
    objDlg.GetDateTimeRange(objBngr, objStop);
    QCOMPARE(objBngr, Parse("2024-05-10 00:00:00"));
    QCOMPARE(objStop, Parse("2024-05-10 23:59:59"));
    QCOMPARE(Captions(Side(objDlg, 0)), QString("2024/5"));
    QCOMPARE(Captions(Side(objDlg, 1)), QString("2024/5"));
}

// Actions: "BNM" start next month, "BLY" start last year, "SLM" stop last
// month, ...; "BD12" / "SD12" press day 12 in the start / stop calendar;
// "BT10" / "ST8" type that hour into the start / stop time.
void TestRangeSel::userActionsKeepStartBeforeStop_data()
{
    QTest::addColumn<QString>("strBngr");
    QTest::addColumn<QString>("strStop");
    QTest::addColumn<QString>("strActions");
    QTest::addColumn<QString>("strRange");
    QTest::addColumn<QString>("strCaptions");

    // The day lost in February stays lost: 31 January, 28 February, 28 March.
    QTest::newRow("start 31 Jan forward twice") << "2024-01-31 00:00:00" << "2024-12-31 23:59:59" << "BNM BNM"
                                                << "2024-03-28 00:00:00|2024-12-31 23:59:59" << "2024/3|2024/12";
    QTest::newRow("stop back before start") << "2024-06-25 12:00:00" << "2024-07-20 08:00:00" << "SLM"
                                            << "2024-06-25 08:00:00|2024-06-25 08:00:00" << "2024/6|2024/6";
    // 10 May 2025 would be past the stop, so the start is held at 1 August 2024, and its caption
    // must follow the corrected date, not the requested one.
    QTest::newRow("start next year past stop") << "2024-05-10 00:00:00" << "2024-08-01 23:59:59" << "BNY"
                                               << "2024-08-01 00:00:00|2024-08-01 23:59:59" << "2024/8|2024/8";
    // 1 August 2023 is still after the start, so nothing is corrected and the second step restores
    // the stop exactly.
    QTest::newRow("stop last year and forward") << "2023-05-10 00:00:00" << "2024-08-01 23:59:59" << "SLY SNY"
                                                << "2023-05-10 00:00:00|2024-08-01 23:59:59" << "2023/5|2024/8";
    QTest::newRow("start last month and year") << "2024-05-10 00:00:00" << "2024-05-10 23:59:59" << "BLM BLY"
                                               << "2023-04-10 00:00:00|2024-05-10 23:59:59" << "2023/4|2024/5";
    // The 31st becomes the 28th even though June has 30 days.
    QTest::newRow("stop next month") << "2024-05-10 00:00:00" << "2024-05-31 23:59:59" << "SNM"
                                     << "2024-05-10 00:00:00|2024-06-28 23:59:59" << "2024/5|2024/6";
    QTest::newRow("start day after stop") << "2024-05-10 10:00:00" << "2024-05-20 09:00:00" << "BD25"
                                          << "2024-05-20 09:00:00|2024-05-20 09:00:00" << "2024/5|2024/5";
    // Day 3 is before the start, so the stop is held at the 10th. There 10:00 is later than 09:00,
    // and the start time is lowered.
    QTest::newRow("stop day before start") << "2024-05-10 10:00:00" << "2024-05-20 09:00:00" << "SD3"
                                           << "2024-05-10 09:00:00|2024-05-10 09:00:00" << "2024/5|2024/5";
    QTest::newRow("start time after stop") << "2024-05-10 09:00:00" << "2024-05-10 09:00:00" << "BT10"
                                           << "2024-05-10 09:00:00|2024-05-10 09:00:00" << "2024/5|2024/5";
    QTest::newRow("stop time before start") << "2024-05-10 09:00:00" << "2024-05-10 12:00:00" << "ST8"
                                            << "2024-05-10 09:00:00|2024-05-10 09:00:00" << "2024/5|2024/5";
    // The dates differ by a day, so 20:00 and 01:00 are both kept as typed.
    QTest::newRow("times free on different days") << "2024-05-10 09:00:00" << "2024-05-11 12:00:00" << "BT20 ST1"
                                                  << "2024-05-10 20:00:00|2024-05-11 01:00:00" << "2024/5|2024/5";
    // All four steps would leave the years 1901 to 3099, for instance December 3099 to January
    // 3100, so none of them may change anything.
    QTest::newRow("bounds hold") << "1901-01-10 00:00:00" << "3099-12-10 23:59:59" << "BLY BLM SNY SNM"
                                 << "1901-01-10 00:00:00|3099-12-10 23:59:59" << "-";
}

void TestRangeSel::userActionsKeepStartBeforeStop()
{
    QFETCH(QString, strBngr);
    QFETCH(QString, strStop);
    QFETCH(QString, strActions);
    QFETCH(QString, strRange);
    QFETCH(QString, strCaptions);

    CDateTimeRangeSel objDlg;
    objDlg.show();
    // The dialog is shown and exposed before any input is sent to its widgets.
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    Prepare(objDlg, strBngr, strStop);
    // The tool bar actions in order: last year, year, next year, last
    // month, month, next month.
    const QStringList lstActionCodes = {"LY", "", "NY", "LM", "", "NM"};
    for (const QString &strAction : strActions.split(' ')) {
        // 'B' picks the start side, and any other first letter the stop.
        const SIDE_S stSide = Side(objDlg, strAction.startsWith('B') ? 0 : 1);
        const QString strWhat = strAction.mid(1);
        // D and T carry a number, as in "D12" or "T10". The rest is looked up by position: "LM" is
        // entry 3 and triggers action 3. The empty entries stand for the two captions and keep the
        // positions aligned. A misspelt code gives index -1, which is not a valid position.
        if (strWhat.startsWith('D'))
            PressDay(stSide, strWhat.mid(1).toInt());
        else if (strWhat.startsWith('T'))
            EditHour(stSide, strWhat.mid(1).toInt());
        else
            stSide.pToolBar->actions().at(lstActionCodes.indexOf(strWhat))->trigger();
    }

    QDateTime objBngr, objStop;
    objDlg.GetDateTimeRange(objBngr, objStop);
    QCOMPARE(objBngr.toString("yyyy-MM-dd hh:mm:ss") + '|' + objStop.toString("yyyy-MM-dd hh:mm:ss"), strRange);
    // "-": the steps were refused, so the captions keep what the set-up left.
    if (strCaptions != "-")
        QCOMPARE(Captions(Side(objDlg, 0)) + '|' + Captions(Side(objDlg, 1)), strCaptions);
}

void TestRangeSel::setTimeRangeOnlyInOrder_data()
{
    QTest::addColumn<QString>("strStopDate");
    QTest::addColumn<QTime>("objBngr");
    QTest::addColumn<QTime>("objStop");
    QTest::addColumn<QString>("strTimes");

    QTest::newRow("same date in order") << "2024-05-10" << QTime(8, 0) << QTime(17, 0) << "08:00:00-17:00:00";
    // A refused pair leaves the opening times in place, which is why the whole day is expected.
    QTest::newRow("same date reversed") << "2024-05-10" << QTime(17, 0) << QTime(8, 0) << "00:00:00-23:59:59";
    QTest::newRow("other dates reversed") << "2024-05-12" << QTime(17, 0) << QTime(8, 0) << "17:00:00-08:00:00";
    // One invalid time refuses the pair: the valid 08:00 is not applied on its own.
    QTest::newRow("invalid start time") << "2024-05-12" << QTime() << QTime(8, 0) << "00:00:00-23:59:59";
    // Hour 25 makes an invalid QTime, just as the default constructor does.
    QTest::newRow("invalid stop time") << "2024-05-12" << QTime(8, 0) << QTime(25, 0) << "00:00:00-23:59:59";
}

void TestRangeSel::setTimeRangeOnlyInOrder()
{
    QFETCH(QString, strStopDate);
    QFETCH(QTime, objBngr);
    QFETCH(QTime, objStop);
    QFETCH(QString, strTimes);

    CDateTimeRangeSel objDlg;
    // Only the stop date is set. The start stays on 10 May 2024 from the fixed clock, so
    // "2024-05-10" gives equal dates and "2024-05-12" different ones.
    Side(objDlg, 1).pCalendar->setSelectedDate(QDate::fromString(strStopDate, "yyyy-MM-dd"));
    objDlg.SetTimeRange(objBngr, objStop);
    QTime objGotBngr, objGotStop;
    objDlg.GetTimeRange(objGotBngr, objGotStop);
    QCOMPARE(objGotBngr.toString("hh:mm:ss") + '-' + objGotStop.toString("hh:mm:ss"), strTimes);
}

void TestRangeSel::hiddenDatesStillCompare()
{
    CDateTimeRangeSel objDlg;
    objDlg.SetDateVisible(false);
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    for (int nSide : {0, 1}) {
        QVERIFY(!Side(objDlg, nSide).pCalendar->isVisible());
        QVERIFY(!Side(objDlg, nSide).pToolBar->isVisible());
        QVERIFY(Side(objDlg, nSide).pTimeSel->isVisible());
    }
    // Both hidden calendars hold today, so the stop may not go before the start.
    objDlg.SetTimeRange(QTime(9, 0), QTime(10, 0));
    // 08:00 is before the 09:00 start on the same hidden date, so the stop is raised to 09:00.
    EditHour(Side(objDlg, 1), 8);
    QTime objBngr, objStop;
    objDlg.GetTimeRange(objBngr, objStop);
    QCOMPARE(objStop, QTime(9, 0));
    // Return in a time box also accepts the dialog, after the rule ran.
    QCOMPARE(objDlg.result(), int(QDialog::Accepted));
    objDlg.SetDateVisible(true);
    // The dialog has been accepted and is closed by now, so isVisible() would be false for its
    // children whatever their setting. isHidden() tells whether the widget itself was hidden.
    QVERIFY(!Side(objDlg, 0).pCalendar->isHidden());
    QVERIFY(!Side(objDlg, 1).pToolBar->isHidden());
}

void TestRangeSel::singlePickerShowsWhatIsAsked_data()
{
    QTest::addColumn<bool>("bShowDate");
    QTest::addColumn<bool>("bShowTime");

    QTest::newRow("date and time") << true << true;
    QTest::newRow("date only") << true << false;
    QTest::newRow("time only") << false << true;
}

void TestRangeSel::singlePickerShowsWhatIsAsked()
{
    QFETCH(bool, bShowDate);
    QFETCH(bool, bShowTime);

    CDlgDateTimeSel objDlg(bShowDate, bShowTime);
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    // A child counts as visible only while its window is shown, so these checks must follow
    // show().
    QCOMPARE(objDlg.findChild<CWDateSel *>()->isVisible(), bShowDate);
    QCOMPARE(objDlg.findChild<CWTimeSel *>()->isVisible(), bShowTime);

    // The date is readable even in the "time only" row, where its widget is hidden.
    QCOMPARE(objDlg.GetDate(), QDate(2024, 5, 10));
    objDlg.SetDate(QDate(2025, 2, 28));
    objDlg.SetTime(QTime(13, 14, 15));
    // Invalid values must be ignored, so the getters below still return what was set just before.
    objDlg.SetDate(QDate());
    objDlg.SetTime(QTime());
    QCOMPARE(objDlg.GetDate(), QDate(2025, 2, 28));
    QCOMPARE(objDlg.GetTime(), QTime(13, 14, 15));
}

void TestRangeSel::screenshots()
{
    for (int nLanguage : {0, 1}) {
        // Lives for one pass of the loop. The inner blocks destroy each dialog before the next is
        // built and before this scope ends.
        LanguageScope objLanguage(nLanguage);
        {
            CDateTimeRangeSel objDlg;
            Prepare(objDlg, "2024-05-03 08:00:00", "2024-05-21 17:30:00");
            // The test screen is smaller than the dialog would choose.
            objDlg.resize(objDlg.sizeHint());
            QVERIFY(!SaveScreenshot(&objDlg, "pickers", "range-picker").isEmpty());
            for (int nSide : {0, 1}) {
                const QWidget *pTimeSel = Side(objDlg, nSide).pTimeSel;
                // Guards against a time box squeezed below its minimum at the dialog's preferred
                // size, in both languages.
                QVERIFY(pTimeSel->width() >= pTimeSel->minimumSizeHint().width());
            }
        }
        {
            CDlgDateTimeSel objDlg(true, true);
            objDlg.SetTime(QTime(12, 0, 0));
            QVERIFY(!SaveScreenshot(&objDlg, "pickers", "date-time-dialog").isEmpty());
        }
        {
            CDlgDateTimeSel objDlg(false, true);
            objDlg.SetTime(QTime(12, 0, 0));
            QVERIFY(!SaveScreenshot(&objDlg, "pickers", "time-dialog").isEmpty());
        }
    }
}

// Creates the application object that widgets need, unlike the macro used for the plain rule
// tests.
QTEST_MAIN(TestRangeSel)
#include "tst_rangesel.moc"
