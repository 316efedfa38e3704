/*
 * Corrects a date-time range in place after one edit, dates first and times second, since times
 * are compared just when both dates are equal. In most cases the start time gives way; after an
 * edit of the stop time, the stop time does. The functions keep no state between calls.
 */
#include "devcfg/datetimerangerules.h"

namespace {

// On one date a stop time before the start time pulls the start back.
void PullBngrTimeToStop(DATE_TIME_RANGE_S &stRange)
{
    if (stRange.objBngrDate == stRange.objStopDate && stRange.objStopTime < stRange.objBngrTime)
        stRange.objBngrTime = stRange.objStopTime;
}

bool IsForward(CAL_STEP_EN enStep)
{
    return enStep == CAL_STEP_NEXT_YEAR || enStep == CAL_STEP_NEXT_MONTH;
}

} // namespace

bool StepBngrDate(DATE_TIME_RANGE_S &stRange, CAL_STEP_EN enStep)
{
    const QDate objNew = StepCalendarDate(stRange.objBngrDate, enStep);
    if (!objNew.isValid())
        return false;
    stRange.objBngrDate = objNew;
    if (IsForward(enStep)) {
        // If the step gives 10 April and the stop is 20 March, the start becomes 20 March; the
        // dates are now equal, so the times must be checked next.
        if (stRange.objBngrDate > stRange.objStopDate)
            stRange.objBngrDate = stRange.objStopDate;
        PullBngrTimeToStop(stRange);
    }
    return true;
}

bool StepStopDate(DATE_TIME_RANGE_S &stRange, CAL_STEP_EN enStep)
{
    const QDate objNew = StepCalendarDate(stRange.objStopDate, enStep);
    if (!objNew.isValid())
        return false;
    stRange.objStopDate = objNew;
    // A forward step moves the stop away from the start and needs no correction.
    if (!IsForward(enStep)) {
        if (stRange.objBngrDate > stRange.objStopDate)
            stRange.objStopDate = stRange.objBngrDate;
        PullBngrTimeToStop(stRange);
    }
    return true;
}

void KeepBngrDayPicked(DATE_TIME_RANGE_S &stRange)
{
    if (stRange.objBngrDate > stRange.objStopDate)
        stRange.objBngrDate = stRange.objStopDate;
    PullBngrTimeToStop(stRange);
}

void KeepStopDayPicked(DATE_TIME_RANGE_S &stRange)
{
    if (stRange.objBngrDate > stRange.objStopDate)
        stRange.objStopDate = stRange.objBngrDate;
    PullBngrTimeToStop(stRange);
}

void KeepBngrTimeChanged(DATE_TIME_RANGE_S &stRange)
{
    PullBngrTimeToStop(stRange);
}

void KeepStopTimeChanged(DATE_TIME_RANGE_S &stRange)
{
    // With a start of 10:00, a stop edited to 09:00 on the same date becomes 10:00.
    if (stRange.objBngrDate == stRange.objStopDate && stRange.objStopTime < stRange.objBngrTime)
        stRange.objStopTime = stRange.objBngrTime;
}

bool CanSetTimeRange(const DATE_TIME_RANGE_S &stRange, const QTime &objBngr, const QTime &objStop)
{
    // The times inside stRange are ignored; equal new times are accepted.
    return !(stRange.objBngrDate == stRange.objStopDate && objStop < objBngr);
}
