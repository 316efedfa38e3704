#pragma once

// Rules of the painted month calendar apart from the widget: the 6 x 7 day
// grid of a month (Monday first), the cell geometry in the calendar's logical
// 336 x 336 square, which cell a point hits, and the month and year steps of
// the pickers with their bounds.

#include <QDate>
#include <QPointF>
#include <QRectF>

#include <array>

// One cell of the grid; -1 in every field for a cell outside the month.
struct CAL_DAY_CELL_S
{
    int nYear = -1;
    int nMonth = -1;
    int nDay = -1;
};

constexpr int CAL_COLUMNS = 7;
constexpr int CAL_ROWS = 6;
constexpr int CAL_CELL_COUNT = CAL_COLUMNS * CAL_ROWS;
// The logical square the calendar draws in: a caption row and six week rows
// of square cells; each day's frame keeps a margin inside its cell.
constexpr qreal CAL_LOGICAL_SIZE = 336.0;
constexpr qreal CAL_CELL_SIZE = 48.0;
constexpr qreal CAL_CELL_MARGIN = 3.0;
// The pickers never step beyond these years.
constexpr int CAL_MIN_YEAR = 1901;
constexpr int CAL_MAX_YEAR = 3099;

typedef std::array<CAL_DAY_CELL_S, CAL_CELL_COUNT> CAL_MONTH_CELLS;

enum CAL_STEP_EN {
    CAL_STEP_LAST_YEAR,
    CAL_STEP_NEXT_YEAR,
    CAL_STEP_LAST_MONTH,
    CAL_STEP_NEXT_MONTH,
};

// The grid of the date's month, row by row; every cell -1 for an invalid date.
CAL_MONTH_CELLS LayoutMonth(const QDate &objDate);

// The date a cell holds; invalid for a cell outside the month.
QDate CellDate(const CAL_DAY_CELL_S &stCell);

// The day frame of grid cell nIndex (0 .. 41), already shrunk by the margin.
QRectF CalendarCellRect(int nIndex);

// The grid cell whose day frame contains the logical point; -1 in the
// caption row, in a margin between frames and outside the grid.
int CalendarCellAt(const QPointF &ptLogical);

// The date one year or month away with the day kept at most 28, so every
// month has it; invalid when the step would leave CAL_MIN_YEAR..CAL_MAX_YEAR
// or the date is invalid.
QDate StepCalendarDate(const QDate &objDate, CAL_STEP_EN enStep);
