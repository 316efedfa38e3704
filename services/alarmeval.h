#pragma once

// The rules of alarm evaluation, apart from the thread, the stores and the
// database: how a show type compares, how an operator with thresholds and
// hysteresis decides, how three conditions combine, how a delay counts.

#include <QString>
#include <QtGlobal>

// How a data point's values compare: as 64-bit integers in a base, as real
// numbers, or not at all (an alarm on such a point never holds).
struct ALARM_COMPARE_S
{
    enum KIND_EN { NONE = 0, INTEGER, REAL };
    KIND_EN enKind = NONE;
    int nBase = 10;
};
ALARM_COMPARE_S AlarmCompareOf(int nShowType);

// Operators 0 to 7 ("? > T" ... "?<T1 OR T2<?"); while the alarm is active
// the thresholds move by the hysteresis so that it recovers only past them.
// "? >= T" and "? <= T" include the threshold for real numbers as they do
// for integers. An unknown operator never holds.
bool EvalIntCompare(quint32 nOperator, qint64 nValue, qint64 nTh1, qint64 nTh2, qint64 nRd1, qint64 nRd2,
                    bool bActive);
bool EvalRealCompare(quint32 nOperator, double fValue, double fTh1, double fTh2, double fRd1, double fRd2,
                     bool bActive);
// Whether the operator reads threshold 2.
bool UsesThreshold2(quint32 nOperator);

// Value texts as the comparison reads them: a text that does not convert counts as 0.
qint64 AlarmIntOf(const QString &strText, int nBase);
double AlarmRealOf(const QString &strText);

// The result of one condition for combining: not in use, false or true.
enum ALARM_COND_EN { ALARM_COND_UNUSED = -1, ALARM_COND_FALSE = 0, ALARM_COND_TRUE = 1 };
// Condition 1 unused: false. Condition 2 unused: condition 1 (condition 3
// ignored). Condition 3 unused: c1 R12 c2. Else (c1 R12 c2) R23 c3, where a
// relation of 0 is AND and any other OR.
bool CombineAlarmConditions(ALARM_COND_EN enC1, ALARM_COND_EN enC2, ALARM_COND_EN enC3, int nRelation12,
                            int nRelation23);

// Passes of 100 ms a delay of nSeconds waits, clamped to what a counter holds.
int AlarmDelayPasses(quint32 nSeconds);
