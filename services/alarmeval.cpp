/*
 * Decides whether an alarm condition holds, using pure functions without shared state. A show type
 * selects integer or real comparison, value texts are converted accordingly, and the matching
 * compare function applies the operator. The caller passes in whether the alarm is already active,
 * which shifts the thresholds by the hysteresis. The results of up to three conditions are then
 * combined into one.
 */
#include "services/alarmeval.h"

#include <climits>
#include <cmath>

namespace {

constexpr double REAL_EQUAL_EPSILON = 0.000001;

// Operators 6 and 7: T1 bounds the band above when it is the larger one.
// While active, the bound of T1 moves by Rd1 and that of T2 by Rd2: outward
// for the band operator, inward for the outside-band operator.
template <typename T>
void BandBounds(quint32 nOperator, T tTh1, T tTh2, T tRd1, T tRd2, bool bActive, T &tLow, T &tHigh)
{
    // Hysteresis stays with its own threshold, whichever is larger. With T1=10, T2=20, Rd1=1,
    // Rd2=2 and the alarm active, operator 6 gives 9 to 22 and operator 7 gives 11 to 18.
    const bool bTh1Upper = tTh1 >= tTh2;
    T tUpper = bTh1Upper ? tTh1 : tTh2;
    T tLower = bTh1Upper ? tTh2 : tTh1;
    if (bActive) {
        const T tUpperRd = bTh1Upper ? tRd1 : tRd2;
        const T tLowerRd = bTh1Upper ? tRd2 : tRd1;
        const bool bOutward = nOperator == 6;
        tUpper = bOutward ? tUpper + tUpperRd : tUpper - tUpperRd;
        tLower = bOutward ? tLower - tLowerRd : tLower + tLowerRd;
    }
    // Moving inward by more than half the band makes the bounds cross, so they are sorted again:
    // 10 and 20 moved by 8 become 18 and 12, giving 12 to 18.
    tLow = std::min(tUpper, tLower);
    tHigh = std::max(tUpper, tLower);
}

// Hysteresis arithmetic on integers saturates instead of wrapping.
qint64 SatAdd(qint64 a, qint64 b)
{
    qint64 nSum = 0;
    // Addition overflows only when both operands have the same sign, so the sign of b tells which
    // limit was passed.
    if (__builtin_add_overflow(a, b, &nSum))
        return b > 0 ? LLONG_MAX : LLONG_MIN;
    return nSum;
}

qint64 SatSub(qint64 a, qint64 b)
{
    qint64 nDiff = 0;
    // Subtracting a negative b can only overflow upward, hence the reversed test.
    if (__builtin_sub_overflow(a, b, &nDiff))
        return b < 0 ? LLONG_MAX : LLONG_MIN;
    return nDiff;
}

} // namespace

ALARM_COMPARE_S AlarmCompareOf(int nShowType)
{
    switch (nShowType) {
    case 0: // Float
    case 5: // String
        // The base has no effect on real comparison; text that is not a number reads as 0.
        return {ALARM_COMPARE_S::REAL, 10};
    case 1: // Binary
        return {ALARM_COMPARE_S::INTEGER, 2};
    case 2: // DEC Integer
        return {ALARM_COMPARE_S::INTEGER, 10};
    case 3: // HEX Integer
        return {ALARM_COMPARE_S::INTEGER, 16};
    default: // Bytes, Epoch Sec., Enum, unknown point
        return {};
    }
}

// EvalIntCondition and EvalRealCondition ask this first, so an empty second target point does not
// stop operators 0 to 5.
bool UsesThreshold2(quint32 nOperator)
{
    return nOperator == 6 || nOperator == 7;
}

qint64 AlarmIntOf(const QString &strText, int nBase)
{
    bool bOk = false;
    // The whole text must be valid in the base: "1F" gives 31 in base 16 but 0 in base 10.
    const qint64 nValue = strText.toLongLong(&bOk, nBase);
    return bOk ? nValue : 0;
}

double AlarmRealOf(const QString &strText)
{
    bool bOk = false;
    const double fValue = strText.toDouble(&bOk);
    return bOk ? fValue : 0.0;
}

bool EvalIntCompare(quint32 nOperator, qint64 nValue, qint64 nTh1, qint64 nTh2, qint64 nRd1, qint64 nRd2,
                    bool bActive)
{
    switch (nOperator) {
    case 0:
        // With T1=100 and Rd1=5 the alarm triggers at 101 and, once active, holds down to 96.
        return nValue > (bActive ? SatSub(nTh1, nRd1) : nTh1);
    case 1:
        return nValue >= (bActive ? SatSub(nTh1, nRd1) : nTh1);
    case 2:
        return nValue == nTh1;
    case 3:
        return nValue != nTh1;
    case 4:
        return nValue <= (bActive ? SatAdd(nTh1, nRd1) : nTh1);
    case 5:
        return nValue < (bActive ? SatAdd(nTh1, nRd1) : nTh1);
    case 6:
    case 7: {
        qint64 nLow = 0;
        qint64 nHigh = 0;
        // Same ordering as BandBounds, but with saturating steps; a change to the band rule
        // belongs in both places.
        const bool bTh1Upper = nTh1 >= nTh2;
        qint64 nUpper = bTh1Upper ? nTh1 : nTh2;
        qint64 nLower = bTh1Upper ? nTh2 : nTh1;
        if (bActive) {
            const qint64 nUpperRd = bTh1Upper ? nRd1 : nRd2;
            const qint64 nLowerRd = bTh1Upper ? nRd2 : nRd1;
            nUpper = nOperator == 6 ? SatAdd(nUpper, nUpperRd) : SatSub(nUpper, nUpperRd);
            nLower = nOperator == 6 ? SatSub(nLower, nLowerRd) : SatAdd(nLower, nLowerRd);
        }
        nLow = std::min(nUpper, nLower);
        nHigh = std::max(nUpper, nLower);
        return nOperator == 6 ? (nLow <= nValue && nValue <= nHigh) : (nValue < nLow || nValue > nHigh);
    }
    default:
        return false;
    }
}

bool EvalRealCompare(quint32 nOperator, double fValue, double fTh1, double fTh2, double fRd1, double fRd2,
                     bool bActive)
{
    switch (nOperator) {
    case 0:
        return fValue > (bActive ? fTh1 - fRd1 : fTh1);
    case 1:
        return fValue >= (bActive ? fTh1 - fRd1 : fTh1);
    case 2:
        // Reals count as equal within a small tolerance, since decimal texts rarely convert
        // exactly.
        return std::fabs(fValue - fTh1) < REAL_EQUAL_EPSILON;
    case 3:
        return std::fabs(fValue - fTh1) > REAL_EQUAL_EPSILON;
    case 4:
        return fValue <= (bActive ? fTh1 + fRd1 : fTh1);
    case 5:
        return fValue < (bActive ? fTh1 + fRd1 : fTh1);
    case 6:
    case 7: {
        double fLow = 0.0;
        double fHigh = 0.0;
        BandBounds(nOperator, fTh1, fTh2, fRd1, fRd2, bActive, fLow, fHigh);
        // The real band excludes its bounds, whereas the integer band includes them.
        return nOperator == 6 ? (fLow < fValue && fValue < fHigh) : (fValue < fLow || fValue > fHigh);
    }
    default:
        return false;
    }
}

bool CombineAlarmConditions(ALARM_COND_EN enC1, ALARM_COND_EN enC2, ALARM_COND_EN enC3, int nRelation12,
                            int nRelation23)
{
    if (enC1 == ALARM_COND_UNUSED)
        return false;
    const bool b1 = enC1 == ALARM_COND_TRUE;
    if (enC2 == ALARM_COND_UNUSED)
        return b1;
    const bool b2 = enC2 == ALARM_COND_TRUE;
    // Grouping runs strictly left to right, without AND taking precedence: true OR false AND false
    // gives false.
    const bool b12 = nRelation12 == 0 ? (b1 && b2) : (b1 || b2);
    if (enC3 == ALARM_COND_UNUSED)
        return b12;
    const bool b3 = enC3 == ALARM_COND_TRUE;
    return nRelation23 == 0 ? (b12 && b3) : (b12 || b3);
}

int AlarmDelayPasses(quint32 nSeconds)
{
    // Widened before multiplying, as 32 bits would wrap from 429496730 seconds; 3 seconds gives 30
    // passes.
    const qint64 nPasses = qint64(nSeconds) * 10;
    return nPasses > INT_MAX ? INT_MAX : int(nPasses);
}
