#pragma once

// Geometry and animation steps of the battery gauge, apart from the widget.

#include <QRectF>

struct BatteryLayout
{
    QRectF objOutline;
    QRectF objFill; // empty when the target is the minimum
    QRectF objHead;
};

BatteryLayout ComputeBatteryLayout(int nWidth, int nHeight, int nBorderWidth, double fShown,
                                   double fValue, double fMin, double fMax);

// The alarm gradient holds while the shown value is at or below the alarm.
bool BatteryShowsAlarm(double fAlarmValue, double fShown);

struct BatteryStep
{
    double fShown;
    bool bDone; // the shown value reached the target; the timer stops
};

// One animation tick of fStep value units towards the target.
BatteryStep NextBatteryStep(double fShown, double fTarget, double fStep, bool bFalling);
