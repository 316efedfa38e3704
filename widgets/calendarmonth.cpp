/*
 * Lays a month out as a flat array of cells and maps between cell index, logical rectangle and
 * point. LayoutMonth and the geometry functions share one numbering, row * 7 + column with Monday
 * in column 0, so an index found by CalendarCellAt can be used directly in the laid-out month.
 * Picker steps are computed separately, and a null date reports a refused step.
 */
#include "widgets/calendarmonth.h"

namespace {

// Days past the 28th are pulled back so the new month surely has the day.
constexpr int MAX_KEPT_DAY = 28;

} // namespace

CAL_MONTH_CELLS LayoutMonth(const QDate &objDate)
{
    CAL_MONTH_CELLS objCells;
    if (!objDate.isValid())
        return objCells;

    // Index of the current week's Monday. In a month starting on Wednesday, day 1 goes to index 2
    // and Sunday the 5th to 6; the base then becomes 7 and the 6th lands there.
    int nRowBase = 0;
    const QDate objFirst(objDate.year(), objDate.month(), 1);
    const int nDays = objFirst.daysInMonth();
    for (int nDay = 1; nDay <= nDays; ++nDay) {
        const int nWeekDay = objFirst.addDays(nDay - 1).dayOfWeek();
        // Even 31 days starting on a Sunday end at index 36, within the 42 cells.
        CAL_DAY_CELL_S &stCell = objCells[size_t(nRowBase + nWeekDay - 1)];
        stCell.nYear = objDate.year();
        stCell.nMonth = objDate.month();
        stCell.nDay = nDay;
        if (nWeekDay == Qt::Sunday)
            nRowBase += CAL_COLUMNS;
    }
    return objCells;
}

QDate CellDate(const CAL_DAY_CELL_S &stCell)
{
    if (stCell.nDay <= 0)
        return QDate();
    return QDate(stCell.nYear, stCell.nMonth, stCell.nDay);
}

QRectF CalendarCellRect(int nIndex)
{
    const int nRow = nIndex / CAL_COLUMNS;
    const int nColumn = nIndex % CAL_COLUMNS;
    // The extra row skips the caption. Index 8 is row 1, column 1: its cell starts at (48, 96) and
    // its frame at (51, 99), 42 wide and high.
    return QRectF(nColumn * CAL_CELL_SIZE, (nRow + 1) * CAL_CELL_SIZE, CAL_CELL_SIZE, CAL_CELL_SIZE)
        .adjusted(CAL_CELL_MARGIN, CAL_CELL_MARGIN, -CAL_CELL_MARGIN, -CAL_CELL_MARGIN);
}

int CalendarCellAt(const QPointF &ptLogical)
{
    // Tested before the conversion to int, which cuts towards zero and would put x = -0.5 in
    // column 0.
    if (ptLogical.x() < 0 || ptLogical.y() < CAL_CELL_SIZE)
        return -1;
    const int nColumn = int(ptLogical.x() / CAL_CELL_SIZE);
    const int nRow = int(ptLogical.y() / CAL_CELL_SIZE) - 1;
    if (nColumn >= CAL_COLUMNS || nRow >= CAL_ROWS)
        return -1;
    const int nIndex = nRow * CAL_COLUMNS + nColumn;
    // The division finds the cell, but the frame decides: (50, 97) falls in cell 8 yet lies in its
    // margin, so the result is -1.
    return CalendarCellRect(nIndex).contains(ptLogical) ? nIndex : -1;
}

QDate StepCalendarDate(const QDate &objDate, CAL_STEP_EN enStep)
{
    if (!objDate.isValid())
        return QDate();
    int nYear = objDate.year();
    int nMonth = objDate.month();
    // March 31 steps back to February 28; stepping forward again gives March 28, not 31.
    const int nDay = qMin(objDate.day(), MAX_KEPT_DAY);
    switch (enStep) {
    case CAL_STEP_LAST_YEAR:
        if (nYear <= CAL_MIN_YEAR)
            return QDate();
        --nYear;
        break;
    case CAL_STEP_NEXT_YEAR:
        if (nYear >= CAL_MAX_YEAR)
            return QDate();
        ++nYear;
        break;
    case CAL_STEP_LAST_MONTH:
        // Only January of the first year is refused, as other months can step back within that
        // year.
        if (nYear <= CAL_MIN_YEAR && nMonth == 1)
            return QDate();
        if (--nMonth < 1) {
            nMonth = 12;
            --nYear;
        }
        break;
    case CAL_STEP_NEXT_MONTH:
        if (nYear >= CAL_MAX_YEAR && nMonth == 12)
            return QDate();
        if (++nMonth > 12) {
            nMonth = 1;
            ++nYear;
        }
        break;
    }
    return QDate(nYear, nMonth, nDay);
}
