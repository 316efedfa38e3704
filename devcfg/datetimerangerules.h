#pragma once

// The rules of the date-time range picker apart from the dialog: the start
// never after the stop, by date and, on the same date, by time of day. Each
// function takes the range as the dialog holds it after a user action and
// brings it back within the rule the way that action calls for.

#include "widgets/calendarmonth.h"

#include <QDate>
#include <QTime>

struct DATE_TIME_RANGE_S
{
    QDate objBngrDate;
    QTime objBngrTime;
    QDate objStopDate;
    QTime objStopTime;
};

// Steps the start calendar; false (nothing changed) when the step is not
// allowed. Stepping forward past the stop pulls the start date back to it.
bool StepBngrDate(DATE_TIME_RANGE_S &stRange, CAL_STEP_EN enStep);
// Steps the stop calendar; stepping back before the start pulls the stop
// date forward to it.
bool StepStopDate(DATE_TIME_RANGE_S &stRange, CAL_STEP_EN enStep);

// A day was picked in the start calendar: a start after the stop becomes the
// stop date; then the start time is kept within the stop time.
void KeepBngrDayPicked(DATE_TIME_RANGE_S &stRange);
// A day was picked in the stop calendar: a stop before the start becomes the
// start date; then the start time is kept within the stop time.
void KeepStopDayPicked(DATE_TIME_RANGE_S &stRange);

// The start time was edited: on one date it may not pass the stop time.
void KeepBngrTimeChanged(DATE_TIME_RANGE_S &stRange);
// The stop time was edited: on one date it may not fall before the start.
void KeepStopTimeChanged(DATE_TIME_RANGE_S &stRange);

// Whether both times may be set at once: not when the dates are equal and
// the stop time comes before the start time.
bool CanSetTimeRange(const DATE_TIME_RANGE_S &stRange, const QTime &objBngr, const QTime &objStop);
