/*
 * Checks three pieces of calendar arithmetic without showing a widget: placing a month's days in a
 * grid, mapping a point to a grid cell, and stepping a date by a month or a year. Each check
 * compares plain return values, so the cases share no state and can run in any order. Expected
 * results are written out as literals in the data tables rather than computed.
 */
#include "widgets/calendarmonth.h"

#include <QTest>

class TestCalendarRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name: the one ending in _data fills a table, then its partner
    // runs once per row. Renaming one without the other breaks the link.
    void monthFillsGridFromItsWeekday_data();
    void monthFillsGridFromItsWeekday();
    void invalidDateGivesEmptyGrid();
    void pointHitsOnlyDayFrames_data();
    void pointHitsOnlyDayFrames();
    void stepsKeepDayWithinEveryMonthAndBounds_data();
    void stepsKeepDayWithinEveryMonthAndBounds();
};

// Where the first and the last day of the month sit, and how many days.
void TestCalendarRules::monthFillsGridFromItsWeekday_data()
{
    QTest::addColumn<QDate>("objDate");
    // Cell indices count from 0, row by row, with Monday in column 0. The last cell is the first
    // cell plus the day count minus 1, as in 6 + 30 - 1 = 35.
    QTest::addColumn<int>("nFirstCell");
    QTest::addColumn<int>("nLastCell");
    QTest::addColumn<int>("nDayCount");

    // September 2024 starts on a Sunday: column 6 of row 0, then 2..8 in row 1.
    QTest::newRow("starts on Sunday") << QDate(2024, 9, 17) << 6 << 35 << 30;
    QTest::newRow("reaches the sixth row") << QDate(2024, 12, 1) << 6 << 36 << 31;
    QTest::newRow("starts on Monday") << QDate(2024, 1, 31) << 0 << 30 << 31;
    // February 2021 fills exactly four rows from Monday.
    QTest::newRow("four full rows") << QDate(2021, 2, 1) << 0 << 27 << 28;
    // 1 February 2024 is a Thursday, hence column 3, and day 29 lands on 3 + 28 = 31.
    QTest::newRow("leap February") << QDate(2024, 2, 29) << 3 << 31 << 29;
    QTest::newRow("lowest year") << QDate(1901, 1, 1) << 1 << 31 << 31;
    QTest::newRow("highest year") << QDate(3099, 12, 31) << 4 << 34 << 31;
}

void TestCalendarRules::monthFillsGridFromItsWeekday()
{
    QFETCH(QDate, objDate);
    QFETCH(int, nFirstCell);
    QFETCH(int, nLastCell);
    QFETCH(int, nDayCount);

    const CAL_MONTH_CELLS objCells = LayoutMonth(objDate);
    int nCount = 0;
    int nPrevIndex = -1;
    for (int i = 0; i < CAL_CELL_COUNT; ++i) {
        const CAL_DAY_CELL_S &stCell = objCells[size_t(i)];
        // A cell outside the month must have all three fields at -1, not just the day.
        if (stCell.nDay < 0) {
            QCOMPARE(stCell.nYear, -1);
            QCOMPARE(stCell.nMonth, -1);
            continue;
        }
        ++nCount;
        QCOMPARE(stCell.nYear, objDate.year());
        QCOMPARE(stCell.nMonth, objDate.month());
        // Each day sits in the column of its weekday, days in order.
        const QDate objDay = CellDate(stCell);
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so subtracting 1 gives the column.
        QCOMPARE(i % CAL_COLUMNS, objDay.dayOfWeek() - 1);
        QVERIFY(i > nPrevIndex);
        nPrevIndex = i;
        if (stCell.nDay == 1)
            QCOMPARE(i, nFirstCell);
        if (stCell.nDay == nDayCount)
            QCOMPARE(i, nLastCell);
    }
    // The count catches missing or surplus days, which the checks inside the loop would pass over.
    QCOMPARE(nCount, nDayCount);
    if (objDate == QDate(2024, 9, 17)) {
        // Only the Sunday start is spelled out cell by cell: day 2 is expected at 7 + 2 - 2 = 7
        // and day 8 at 13.
        for (int nDay = 2; nDay <= 8; ++nDay)
            QCOMPARE(objCells[size_t(CAL_COLUMNS + nDay - 2)].nDay, nDay);
    }
}

void TestCalendarRules::invalidDateGivesEmptyGrid()
{
    // A default QDate is null and therefore invalid; every cell must then be blank.
    const CAL_MONTH_CELLS objCells = LayoutMonth(QDate());
    for (const CAL_DAY_CELL_S &stCell : objCells) {
        QCOMPARE(stCell.nDay, -1);
        QVERIFY(!CellDate(stCell).isValid());
    }
}

void TestCalendarRules::pointHitsOnlyDayFrames_data()
{
    QTest::addColumn<QPointF>("ptLogical");
    QTest::addColumn<int>("nCell");

    QTest::newRow("centre of first cell") << QPointF(24, 72) << 0;
    // The rows imply a pitch of 48 with the grid starting at y = 48. The first frame spans 3 to 45
    // across and 51 to 93 down, and its corners count as hits.
    QTest::newRow("frame's top-left corner") << QPointF(3, 51) << 0;
    QTest::newRow("frame's bottom-right corner") << QPointF(45, 93) << 0;
    QTest::newRow("margin between columns") << QPointF(47, 72) << -1;
    QTest::newRow("margin between rows") << QPointF(24, 97) << -1;
    QTest::newRow("caption row") << QPointF(24, 24) << -1;
    // Column 6, row 5: x = 6 * 48 + 24 and y = 48 + 5 * 48 + 24, both 312, giving index 5 * 7 + 6
    // = 41.
    QTest::newRow("last cell") << QPointF(312, 312) << 41;
    QTest::newRow("right of the grid") << QPointF(340, 72) << -1;
    QTest::newRow("below the grid") << QPointF(24, 340) << -1;
    QTest::newRow("left of the grid") << QPointF(-1, 72) << -1;
}

void TestCalendarRules::pointHitsOnlyDayFrames()
{
    QFETCH(QPointF, ptLogical);
    QFETCH(int, nCell);
    QCOMPARE(CalendarCellAt(ptLogical), nCell);
}

void TestCalendarRules::stepsKeepDayWithinEveryMonthAndBounds_data()
{
    QTest::addColumn<QDate>("objFrom");
    // The step is stored as int, so the enum needs no metatype declaration; the test casts it
    // back.
    QTest::addColumn<int>("nStep");
    QTest::addColumn<QDate>("objTo");

    QTest::newRow("31 Jan next month") << QDate(2023, 1, 31) << int(CAL_STEP_NEXT_MONTH) << QDate(2023, 2, 28);
    // Days above 28 are expected to become 28 even where the target month is longer, here 28 and
    // not 29 February.
    QTest::newRow("31 Jan leap next month") << QDate(2024, 1, 31) << int(CAL_STEP_NEXT_MONTH) << QDate(2024, 2, 28);
    QTest::newRow("29 Feb next year") << QDate(2024, 2, 29) << int(CAL_STEP_NEXT_YEAR) << QDate(2025, 2, 28);
    QTest::newRow("day 28 kept") << QDate(2024, 3, 28) << int(CAL_STEP_LAST_MONTH) << QDate(2024, 2, 28);
    QTest::newRow("December to January") << QDate(2024, 12, 5) << int(CAL_STEP_NEXT_MONTH) << QDate(2025, 1, 5);
    QTest::newRow("January to December") << QDate(2024, 1, 5) << int(CAL_STEP_LAST_MONTH) << QDate(2023, 12, 5);
    QTest::newRow("last year to 1901") << QDate(1902, 6, 30) << int(CAL_STEP_LAST_YEAR) << QDate(1901, 6, 28);
    // A step that would leave the years 1901 to 3099 yields an invalid date instead of stopping at
    // the bound.
    QTest::newRow("1901 last year refused") << QDate(1901, 6, 1) << int(CAL_STEP_LAST_YEAR) << QDate();
    QTest::newRow("1901 last month inside year") << QDate(1901, 2, 1) << int(CAL_STEP_LAST_MONTH) << QDate(1901, 1, 1);
    QTest::newRow("January 1901 last month refused") << QDate(1901, 1, 9) << int(CAL_STEP_LAST_MONTH) << QDate();
    QTest::newRow("next year to 3099") << QDate(3098, 6, 1) << int(CAL_STEP_NEXT_YEAR) << QDate(3099, 6, 1);
    QTest::newRow("3099 next year refused") << QDate(3099, 1, 1) << int(CAL_STEP_NEXT_YEAR) << QDate();
    QTest::newRow("3099 next month inside year") << QDate(3099, 11, 30) << int(CAL_STEP_NEXT_MONTH) << QDate(3099, 12, 28);
    QTest::newRow("December 3099 next month refused") << QDate(3099, 12, 1) << int(CAL_STEP_NEXT_MONTH) << QDate();
    QTest::newRow("invalid date") << QDate() << int(CAL_STEP_NEXT_MONTH) << QDate();
}

void TestCalendarRules::stepsKeepDayWithinEveryMonthAndBounds()
{
    QFETCH(QDate, objFrom);
    QFETCH(int, nStep);
    QFETCH(QDate, objTo);
    QCOMPARE(StepCalendarDate(objFrom, CAL_STEP_EN(nStep)), objTo);
}

// This main creates no application object, so the tested functions must not depend on one.
QTEST_APPLESS_MAIN(TestCalendarRules)
#include "tst_calendarrules.moc"
