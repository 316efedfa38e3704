/*
 * Drives the calendar, the date picker and the time picker through simulated input under a fixed
 * clock and checks dates, signals and pixels. The clock is replaced before the first widget is
 * built, so a new calendar starts on 10 May 2024. Mouse positions are worked out from the
 * calendar's logical grid and scaled to the widget. A press on the calendar takes effect only with
 * the next paint, so the tests decide exactly when painting happens. The last tests render the
 * widgets in both languages.
 */
#include "app/clock.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/shadowcalendar.h"
#include "widgets/wdatesel.h"
#include "widgets/wtimesel.h"

#include <QAction>
#include <QCursor>
#include <QImage>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

namespace {

// Handed to SetClockSource as a plain function pointer. The expected dates of the calendar tests
// rest on this day.
QDateTime FixedNow()
{
    return QDateTime(QDate(2024, 5, 10), QTime(9, 30, 0));
}

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    // The filter sees paints only from here on, so a counter made after the window has settled
    // starts at zero without the paints of showing it.
    explicit PaintCounter(QWidget *pWidget) { pWidget->installEventFilter(this); }
    int nPaints = 0;

protected:
    bool eventFilter(QObject *, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++nPaints;
        // Returning false lets the event go on to the widget, which would otherwise never paint.
        return false;
    }
};

// The widget position of the centre of a grid cell's day frame.
QPoint CellCentre(const ShadowCalendar &objCalendar, int nIndex)
{
    // The grid is defined on a square of CAL_LOGICAL_SIZE units. Each axis is scaled by itself,
    // because the tests also use a widget of 370 by 355 pixels.
    const QPointF ptLogical = CalendarCellRect(nIndex).center();
    return QPoint(qRound(ptLogical.x() * objCalendar.width() / CAL_LOGICAL_SIZE),
                  qRound(ptLogical.y() * objCalendar.height() / CAL_LOGICAL_SIZE));
}

// The grid cell that holds a day of the shown month.
int CellOfDay(const ShadowCalendar &objCalendar, int nDay)
{
    // Returns the first cell with that day number, or -1 if there is none. Callers pass the result
    // straight on as a cell index, so they must ask for a day the shown month has.
    const CAL_MONTH_CELLS &objCells = objCalendar.getDayCells();
    for (int i = 0; i < CAL_CELL_COUNT; ++i) {
        if (objCells[size_t(i)].nDay == nDay)
            return i;
    }
    return -1;
}

// The tool bar actions of a date picker by role.
QAction *ToolAction(CWDateSel &objSel, int nIndex)
{
    // Takes the first tool bar found below the picker; the index counts its actions from the left,
    // captions included.
    return objSel.findChild<QToolBar *>()->actions().at(nIndex);
}

// The values are positions in the tool bar's action list. They must change together with the order
// of the actions in the picker.
enum TOOL_INDEX_EN { LAST_YEAR = 0, YEAR_CAPTION = 1, NEXT_YEAR = 2, LAST_MONTH = 3, MONTH_CAPTION = 4, NEXT_MONTH = 5 };

} // namespace

class TestDatePickers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pressIsResolvedByNextPaint_data();
    void pressIsResolvedByNextPaint();
    void sameOrInvalidDateDoesNotRepaint();
    void hoverShowsGridOnlyNearMouse();
    void pickerStepsYearAndMonth_data();
    void pickerStepsYearAndMonth();
    void timeBoxesStopAtDayEnd();
    void timeChangeComesWhenEditingEnds();
    void weekdayCaptionsFollowTheLanguage();
    void screenshots();
};

void TestDatePickers::initTestCase()
{
    InitGuiTestLook();
    // Must come before any widget is made, since the tests expect 10 May 2024 as the selected day
    // of a new calendar.
    SetClockSource(&FixedNow);
}

void TestDatePickers::cleanupTestCase()
{
    SetClockSource(nullptr);
}

// Steps: "L12" left press on day 12, "R12" right press, "M40" left press on
// grid cell 40 (outside the month), "G" press in the margin between two
// cells, "P" a paint.
void TestDatePickers::pressIsResolvedByNextPaint_data()
{
    QTest::addColumn<QString>("strSteps");
    QTest::addColumn<QDate>("objSelected");
    QTest::addColumn<int>("nEmits");

    QTest::newRow("press and paint selects") << "L12 P" << QDate(2024, 5, 12) << 1;
    // Without a paint the press stays pending: the old day remains and nothing is emitted.
    QTest::newRow("press without paint waits") << "L12" << QDate(2024, 5, 10) << 0;
    QTest::newRow("second paint emits nothing more") << "L12 P P" << QDate(2024, 5, 12) << 1;
    QTest::newRow("right press between left presses") << "L3 P R20 P L12 P" << QDate(2024, 5, 12) << 3;
    // Only the last press is kept until the paint. Day 3 is overwritten by day 20, so one signal
    // comes, not two.
    QTest::newRow("later press before paint wins") << "L3 R20 P" << QDate(2024, 5, 20) << 1;
    QTest::newRow("cell outside month") << "M40 P" << QDate(2024, 5, 10) << 0;
    QTest::newRow("margin between cells") << "G P" << QDate(2024, 5, 10) << 0;
    // The signal reports a press on a day rather than a change of day, so pressing the 10th again
    // still emits.
    QTest::newRow("pressing the selected day emits") << "L10 P" << QDate(2024, 5, 10) << 1;
}

void TestDatePickers::pressIsResolvedByNextPaint()
{
    QFETCH(QString, strSteps);
    QFETCH(QDate, objSelected);
    QFETCH(int, nEmits);

    ShadowCalendar objCalendar;
    // Width and height differ on purpose for the check: a mix-up of the two scales would move the
    // presses off their cells.
    objCalendar.resize(370, 355);
    objCalendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objCalendar));
    QCOMPARE(objCalendar.getSelectedDate(), QDate(2024, 5, 10));
    QSignalSpy objSpy(&objCalendar, &ShadowCalendar::siPressNewDay);

    for (const QString &strStep : strSteps.split(' ')) {
        QPoint ptPress;
        Qt::MouseButton enButton = Qt::LeftButton;
        if (strStep == "P") {
            // repaint() paints at once instead of queueing, so a pending press is resolved at this
            // step and not at some later event.
            objCalendar.repaint();
            continue;
        } else if (strStep == "G") {
            // One cell size from the left is the border of the first two columns, outside both day
            // frames. The height is the centre of cell 10, in the second row, so only the
            // horizontal position misses.
            ptPress = QPoint(qRound(CAL_CELL_SIZE * objCalendar.width() / CAL_LOGICAL_SIZE),
                             CellCentre(objCalendar, 10).y());
        } else if (strStep.startsWith('M')) {
            ptPress = CellCentre(objCalendar, strStep.mid(1).toInt());
        } else {
            enButton = strStep.startsWith('R') ? Qt::RightButton : Qt::LeftButton;
            // The cell is looked up at each step, because the grid may have changed through the
            // days selected before.
            ptPress = CellCentre(objCalendar, CellOfDay(objCalendar, strStep.mid(1).toInt()));
        }
        // The calendar takes the press position from the event's global position.
        QTest::mousePress(&objCalendar, enButton, Qt::NoModifier, ptPress);
        QTest::mouseRelease(&objCalendar, enButton, Qt::NoModifier, ptPress);
    }
    QCOMPARE(objCalendar.getSelectedDate(), objSelected);
    QCOMPARE(objSpy.count(), nEmits);
}

void TestDatePickers::sameOrInvalidDateDoesNotRepaint()
{
    ShadowCalendar objCalendar;
    objCalendar.resize(370, 355);
    objCalendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objCalendar));
    // Delivers the paints left over from showing the window, so that the counter below does not
    // count them.
    QApplication::processEvents();
    PaintCounter objCounter(&objCalendar);

    // The day already selected, a null date and 30 February, which QDate holds as invalid, must
    // all leave the calendar alone.
    objCalendar.setSelectedDate(QDate(2024, 5, 10));
    objCalendar.setSelectedDate(QDate());
    objCalendar.setSelectedDate(QDate(2024, 2, 30));
    QApplication::processEvents();
    QCOMPARE(objCounter.nPaints, 0);
    QCOMPARE(objCalendar.getSelectedDate(), QDate(2024, 5, 10));
    QCOMPARE(objCalendar.getDayCells()[size_t(CellOfDay(objCalendar, 10))].nMonth, 5);

    // Another day of the same month moves the selection and repaints.
    objCalendar.setSelectedDate(QDate(2024, 5, 11));
    // A repaint may be waiting in the event queue, so the count is read only after the queue has
    // run.
    QApplication::processEvents();
    QVERIFY(objCounter.nPaints > 0);
    QCOMPARE(objCalendar.getSelectedDate(), QDate(2024, 5, 11));
}

void TestDatePickers::hoverShowsGridOnlyNearMouse()
{
    ShadowCalendar objCalendar;
    // The samples below use logical coordinates directly as pixels, without the scaling of
    // CellCentre, so the widget's size has to match the logical grid.
    objCalendar.resize(336, 336);
    objCalendar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objCalendar));

    // The outline of the cell left of the 20th (a day without text in the
    // outline's place) and that of a far cell, sampled on their left edges.
    const int nNear = CellOfDay(objCalendar, 20);
    const QRectF objNear = CalendarCellRect(nNear);
    // Three cells away is out of reach of the hover effect. The 20th lies at index 19 or later, so
    // the earlier cell is taken; the other choice only keeps the index from going negative.
    const QRectF objFar = CalendarCellRect(nNear >= 3 ? nNear - 3 : nNear + 3);
    const QPoint ptNearEdge(qRound(objNear.left()), qRound(objNear.center().y()));
    const QPoint ptFarEdge(qRound(objFar.left()), qRound(objFar.center().y()));

    // Moves the pointer outside the widget first, so that the plain picture holds no outline
    // wherever the pointer was before.
    QCursor::setPos(objCalendar.mapToGlobal(QPoint(-50, -50)));
    const QImage objPlain = objCalendar.grab().toImage();
    QCursor::setPos(objCalendar.mapToGlobal(objNear.center().toPoint()));
    // grab() renders the widget right after the pointer has moved, with no event loop run in
    // between.
    const QImage objHover = objCalendar.grab().toImage();
    QCursor::setPos(objCalendar.mapToGlobal(QPoint(-50, -50)));

    const QRgb nBg = QColor("#212425").rgb();
    // The mask drops the alpha byte, so only the colours are compared. Without hover the edge of
    // the cell must show the bare background.
    QCOMPARE(objPlain.pixel(ptNearEdge) & 0xFFFFFF, nBg & 0xFFFFFF);
    QVERIFY2((objHover.pixel(ptNearEdge) & 0xFFFFFF) != (nBg & 0xFFFFFF), "outline under the mouse stays hidden");
    QCOMPARE(objHover.pixel(ptFarEdge) & 0xFFFFFF, objPlain.pixel(ptFarEdge) & 0xFFFFFF);
}

void TestDatePickers::pickerStepsYearAndMonth_data()
{
    QTest::addColumn<QDate>("objFrom");
    QTest::addColumn<int>("nAction");
    QTest::addColumn<QDate>("objTo");

    // February 2023 has no 31st, so the day falls back to the 28th.
    QTest::newRow("31 Jan next month") << QDate(2023, 1, 31) << int(NEXT_MONTH) << QDate(2023, 2, 28);
    QTest::newRow("29 Feb 2024 next year") << QDate(2024, 2, 29) << int(NEXT_YEAR) << QDate(2025, 2, 28);
    QTest::newRow("December next month") << QDate(2024, 12, 3) << int(NEXT_MONTH) << QDate(2025, 1, 3);
    QTest::newRow("January last month") << QDate(2024, 1, 3) << int(LAST_MONTH) << QDate(2023, 12, 3);
    // July has 31 days, yet 30 July becomes 28 July: a step caps the day at 28 whatever the length
    // of the target month.
    QTest::newRow("last year") << QDate(2024, 7, 30) << int(LAST_YEAR) << QDate(2023, 7, 28);
    // At the limits of 1901 and 3099 the whole date stays, and even the day is not capped: the
    // 30th remains the 30th.
    QTest::newRow("1901 last year does nothing") << QDate(1901, 7, 30) << int(LAST_YEAR) << QDate(1901, 7, 30);
    QTest::newRow("January 1901 last month does nothing") << QDate(1901, 1, 30) << int(LAST_MONTH)
                                                          << QDate(1901, 1, 30);
    QTest::newRow("3099 next year does nothing") << QDate(3099, 7, 30) << int(NEXT_YEAR) << QDate(3099, 7, 30);
    QTest::newRow("December 3099 next month does nothing") << QDate(3099, 12, 30) << int(NEXT_MONTH)
                                                           << QDate(3099, 12, 30);
}

void TestDatePickers::pickerStepsYearAndMonth()
{
    QFETCH(QDate, objFrom);
    QFETCH(int, nAction);
    QFETCH(QDate, objTo);

    CWDateSel objSel;
    objSel.SetDate(objFrom);
    QCOMPARE(ToolAction(objSel, YEAR_CAPTION)->text(), QString::number(objFrom.year()));
    // trigger() acts like a click on the button, but does nothing for a disabled action, so the
    // rows at the limits hold with either way of stopping the step.
    ToolAction(objSel, nAction)->trigger();
    QCOMPARE(objSel.GetDate(), objTo);
    QCOMPARE(ToolAction(objSel, YEAR_CAPTION)->text(), QString::number(objTo.year()));
    QCOMPARE(ToolAction(objSel, MONTH_CAPTION)->text(), QString::number(objTo.month()));

    // An invalid date leaves picker and captions as they were.
    objSel.SetDate(QDate());
    QCOMPARE(objSel.GetDate(), objTo);
    QCOMPARE(ToolAction(objSel, MONTH_CAPTION)->text(), QString::number(objTo.month()));
}

void TestDatePickers::timeBoxesStopAtDayEnd()
{
    CWTimeSel objSel;
    objSel.SetTime(QTime(23, 59, 59));
    QCOMPARE(objSel.GetTime(), QTime(23, 59, 59));
    // A spin box holds values to its range, so 24 hours becomes 23 and 60 minutes or seconds
    // become 59.
    objSel.HourBox()->setValue(24);
    objSel.MinuteBox()->setValue(60);
    objSel.SecondBox()->setValue(60);
    QCOMPARE(objSel.GetTime(), QTime(23, 59, 59));
    // The boxes hold whole seconds, so the 999 milliseconds are lost. The invalid time set
    // afterwards must change nothing.
    objSel.SetTime(QTime(7, 5, 3, 999));
    QCOMPARE(objSel.GetTime(), QTime(7, 5, 3));
    objSel.SetTime(QTime());
    QCOMPARE(objSel.GetTime(), QTime(7, 5, 3));
}

void TestDatePickers::timeChangeComesWhenEditingEnds()
{
    CWTimeSel objSel;
    objSel.show();
    // Keyboard focus needs an active window, and the end of editing depends on that focus.
    QApplication::setActiveWindow(&objSel);
    QVERIFY(QTest::qWaitForWindowActive(&objSel));
    objSel.MinuteBox()->setFocus();
    QApplication::processEvents();
    // Watches only after the focus has settled, so focus changes made by the setup are not
    // counted.
    QSignalSpy objSpy(&objSel, &CWTimeSel::siTimeChanged);
    QTest::keyClick(objSel.MinuteBox(), Qt::Key_Up);
    QTest::keyClick(objSel.MinuteBox(), Qt::Key_Up);
    // Two steps up from 00:00:00 are readable at once, although no signal has come yet. Return
    // then ends the editing and yields a single signal for both steps.
    QCOMPARE(objSel.GetTime(), QTime(0, 2, 0));
    QCOMPARE(objSpy.count(), 0);
    QTest::keyClick(objSel.MinuteBox(), Qt::Key_Return);
    QCOMPARE(objSpy.count(), 1);
}

// The caption row drawn in each language: an English window shows no
// Chinese weekday names.
void TestDatePickers::weekdayCaptionsFollowTheLanguage()
{
    QImage arrRows[2];
    for (int nLanguage : {0, 1}) {
        // The language is set before the calendar is built and outlives it, as locals are
        // destroyed in reverse order.
        LanguageScope objLanguage(nLanguage);
        ShadowCalendar objCalendar;
        objCalendar.resize(370, 355);
        arrRows[nLanguage] = objCalendar.grab(QRect(0, 0, qRound(7 * CAL_CELL_SIZE), qRound(CAL_CELL_SIZE))).toImage();
    }
    // A null picture would differ from a real one and let the next check pass for the wrong
    // reason.
    QVERIFY(!arrRows[0].isNull());
    QVERIFY(arrRows[0] != arrRows[1]);
}

void TestDatePickers::screenshots()
{
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        {
            // The inner blocks destroy each widget before the next one is made, while the language
            // still holds.
            ShadowCalendar objCalendar;
            objCalendar.resize(370, 355);
            objCalendar.show();
            QVERIFY(QTest::qWaitForWindowExposed(&objCalendar));
            // The hover picture needs the pointer over the 15th; for the second picture it is
            // moved off the widget again.
            QCursor::setPos(objCalendar.mapToGlobal(CellCentre(objCalendar, CellOfDay(objCalendar, 15))));
            QVERIFY(!SaveScreenshot(&objCalendar, "pickers", "calendar-hover").isEmpty());
            QCursor::setPos(objCalendar.mapToGlobal(QPoint(-50, -50)));
            QVERIFY(!SaveScreenshot(&objCalendar, "pickers", "calendar").isEmpty());
        }
        {
            CWDateSel objSel;
            QVERIFY(!SaveScreenshot(&objSel, "pickers", "date-picker").isEmpty());
        }
        {
            CWTimeSel objSel;
            objSel.SetTime(QTime(23, 59, 59));
            QVERIFY(!SaveScreenshot(&objSel, "pickers", "time-picker").isEmpty());
        }
    }
}

QTEST_MAIN(TestDatePickers)
#include "tst_datepickers.moc"
