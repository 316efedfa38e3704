/*
 * Turns the strategy settings of a data point and a moment in ms into the text that is served or
 * shown. Both public value functions go through SimulValue, which snaps the moment to the point's
 * step and then either returns a text directly (square, preset, bound and fixed points) or
 * computes a number, adds noise, clamps and formats it. Durations are typed in hours as text and
 * become saturated 64-bit ms. The one shared state is the cursor list of the preset strategy, used
 * under its mutex. CalcSimulPeriod repeats the cycle lengths of the formulas, so the two have to
 * change together.
 */
#include "device/simulation.h"

#include "device/realvaluestore.h"

#include <QList>
#include <QLocale>
#include <QMutex>
#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace {

constexpr double MS_PER_HOUR = 3600000.0;
constexpr double ZONE_EPSILON = 0.0001;
// The full turn of the sine strategy; stored strategies rely on it.
constexpr double SINE_TURN = 6.283;
constexpr qint64 ONE_DAY_MS = 86400000;

QMutex s_objCursorMutex;
QList<SIMUL_CURSOR_S> s_lstCursors;

// The C locale makes "1.5" mean the same under every user locale. Text that is no number gives 0.
double CoefValue(const QString &strCoef)
{
    return QLocale::c().toDouble(strCoef);
}

// Truncation toward zero that saturates instead of overflowing, for
// coefficients typed as huge numbers or "inf"; NaN counts as 0.
qint64 TruncToMs(double fMs)
{
    if (std::isnan(fMs))
        return 0;
    // Just below 2^63 (about 9.223e18): casting a double outside the qint64 range is undefined, so
    // larger values are caught before the cast.
    constexpr double fLimit = 9.2e18;
    if (fMs >= fLimit)
        return std::numeric_limits<qint64>::max();
    if (fMs <= -fLimit)
        return std::numeric_limits<qint64>::min();
    return qint64(fMs);
}

// "1.5" gives 5400000.
qint64 HoursToMs(const QString &strHours)
{
    return TruncToMs(CoefValue(strHours) * MS_PER_HOUR);
}

qint64 SatAdd(qint64 nA, qint64 nB)
{
    qint64 nSum = 0;
    // A sum overflows only when both operands have the same sign, so the sign of nB tells which
    // end was passed.
    if (__builtin_add_overflow(nA, nB, &nSum))
        return nB > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return nSum;
}

// The remainder with the sign of the dividend. A cycle of 0 ms (all
// durations 0, or durations that cancel) has no remainder: the time axis
// then stands at the start of the cycle, which keeps the value constant.
qint64 Rem(qint64 nValue, qint64 nCycle)
{
    // Any remainder by -1 is 0, but the lowest qint64 % -1 overflows and can stop the program.
    if (nCycle == 0 || nCycle == -1)
        return 0;
    return nValue % nCycle;
}

// Rises from Coef_a to Coef_b in Coef_c hours, then holds Coef_b for ResetStep hours. With 0, 100,
// 1 h and a ResetStep of 1, the cycle is 7200000 ms: moment 1800000 gives 50, and 5400000 is cut
// to 3600000 and gives 100.
double LineValue(const DATA_SIMUL_PARA_S &stSimul, qint64 nTime)
{
    const double fStart = CoefValue(stSimul.Coef_a);
    const double fStop = CoefValue(stSimul.Coef_b);
    const double fHours = CoefValue(stSimul.Coef_c);
    const qint64 nCycle = TruncToMs((stSimul.ResetStep + fHours) * MS_PER_HOUR);
    const double fDuration = fHours * MS_PER_HOUR;
    const qint64 nOffset = qMin(Rem(nTime, nCycle), TruncToMs(fDuration));
    // A ramp of no length has no slope: the value stays at its start.
    const double fSlope = fDuration == 0.0 ? 0.0 : (fStop - fStart) / fDuration;
    return double(nOffset) * fSlope + fStart;
}

// Equals peak - (peak - valley) * (r - peak moment)^2 / half^2, written as a polynomial. Peak 10,
// valley 0, Coef_b 1 h and Coef_d 2 h give 0 at the start, 10 after 1 h and 7.5 after 1.5 h. Past
// nEnd the value holds the valley for ResetStep hours.
double ParabolaValue(const DATA_SIMUL_PARA_S &stSimul, qint64 nTime)
{
    const double fPeak = CoefValue(stSimul.Coef_a);
    const double fValley = CoefValue(stSimul.Coef_c);
    const qint64 nPeakAt = HoursToMs(stSimul.Coef_b);
    const qint64 nHalf = HoursToMs(stSimul.Coef_d) / 2;
    const qint64 nEnd = SatAdd(nHalf, nPeakAt);
    const qint64 nCycle = TruncToMs(stSimul.ResetStep * MS_PER_HOUR + double(nEnd));
    const double fR = double(qMin(Rem(nTime, nCycle), nEnd));
    const double fX0 = double(nPeakAt);
    const double fX1 = double(nPeakAt) - double(nHalf);
    const double fX2 = double(nPeakAt) + double(nHalf);
    const double fK = (fX2 - fX0) * (fX1 - fX0);
    // fK is minus the squared half width; a width of 0 would divide by zero below.
    if (fK == 0.0)
        return 0.0;
    const double fA = (fPeak - fValley) / fK;
    const double fB = (fX2 + fX1) * (fValley - fPeak) / fK;
    return fPeak - fA * fX0 * fX0 - fB * fX0 + (fA * fR * fR + fB * fR);
}

// Coef_a is the full swing, hence the factor 0.5: a swing of 10 around a Coef_c of 20 runs from 15
// to 25.
double SineValue(const DATA_SIMUL_PARA_S &stSimul, qint64 nTime)
{
    const double fTranslation = CoefValue(stSimul.Coef_c);
    const qint64 nPeriod = HoursToMs(stSimul.Coef_b);
    if (nPeriod == 0)
        return fTranslation;
    // Reducing the shift first keeps a huge Coef_d from saturating the sum, which would freeze the
    // phase.
    const qint64 nShift = Rem(HoursToMs(stSimul.Coef_d), nPeriod);
    const qint64 nPhase = Rem(SatAdd(nTime, nShift), nPeriod);
    return std::sin(double(nPhase) * SINE_TURN / double(nPeriod)) * (CoefValue(stSimul.Coef_a) * 0.5)
           + fTranslation;
}

QString SquareText(const DATA_SIMUL_PARA_S &stSimul, qint64 nTime)
{
    const qint64 nDurationA = HoursToMs(stSimul.Coef_b);
    const qint64 nDurationB = HoursToMs(stSimul.Coef_d);
    // The boundary belongs to the first level: with Coef_b of 1 h, moment 3600000 still gives
    // Coef_a.
    return Rem(nTime, SatAdd(nDurationA, nDurationB)) <= nDurationA ? stSimul.Coef_a : stSimul.Coef_c;
}

// bStep: a request of the source, which steps its cursor; without it the
// entry the source was given last (the first before any) is shown.
QString PresetText(quint32 nSourceID, const DEVICE_DATA_PARA_S &stDataCfg, qint64 nTime, bool bStep)
{
    const QStringList &lstData = stDataCfg.VALUE.datarry;
    const qint64 nCount = lstData.size();
    if (nCount == 0)
        return QString();
    // With a step the time axis alone picks the entry and no cursor is used: step 1000 and three
    // entries give index 1 at moment 4500.
    if (stDataCfg.VALUE.XInvl != 0) {
        // A moment before the axis start (a clock set back) still picks an entry.
        qint64 nIndex = (nTime / qint64(stDataCfg.VALUE.XInvl)) % nCount;
        if (nIndex < 0)
            nIndex += nCount;
        return lstData.at(int(nIndex));
    }
    QMutexLocker objLock(&s_objCursorMutex);
    for (SIMUL_CURSOR_S &stCursor : s_lstCursors) {
        if (stCursor.nSourceID == nSourceID && stCursor.nDataID == stDataCfg.ID) {
            // nStep stands for the entry given last, so it moves before the read. The modulo at
            // the read keeps the index valid when the list got shorter.
            if (bStep)
                ++stCursor.nStep;
            return lstData.at(int(stCursor.nStep % quint32(nCount)));
        }
    }
    if (bStep)
        s_lstCursors.append({nSourceID, stDataCfg.ID, 0});
    return lstData.first();
}

QString SimulValue(quint32 nSourceID, const DEVICE_DATA_PARA_S &stDataCfg, qint64 nTime, bool bStep)
{
    const DATA_SIMUL_PARA_S &stSimul = stDataCfg.VALUE;
    // Makes the curve a staircase: a step of 1000 turns moment 2750 into 2000.
    if (stSimul.XInvl > 1)
        nTime -= Rem(nTime, qint64(stSimul.XInvl));

    double fValue = 0.0;
    switch (stSimul.Stategy) {
    case SIMUL_LINE:
        fValue = LineValue(stSimul, nTime);
        break;
    case SIMUL_PARABOLA:
        fValue = ParabolaValue(stSimul, nTime);
        break;
    case SIMUL_SINE:
        fValue = SineValue(stSimul, nTime);
        break;
    case SIMUL_SQUARE:
        return SquareText(stSimul, nTime);
    case SIMUL_PRESET:
        return PresetText(nSourceID, stDataCfg, nTime, bStep);
    case SIMUL_BIND:
        return CRealValueStore::GetInstance()->GetValue(stSimul.BindDeviceID, stSimul.BindDataID);
    default:
        return stSimul.Coef_a;
    }

    // Drawn anew in each call, so two reads of the same moment can differ. A zone without width
    // adds nothing, not even MinRadom.
    if (stSimul.MaxRadom - stSimul.MinRadom > ZONE_EPSILON) {
        const double fUniform = QRandomGenerator::global()->generateDouble();
        fValue = fUniform * (stSimul.MaxRadom - stSimul.MinRadom) + stSimul.MinRadom + fValue;
    }
    // Clamped after the noise, so noise cannot leave the limits. Equal limits mean no clamping.
    if (stSimul.MaxValue - stSimul.MinValue > ZONE_EPSILON) {
        if (fValue > stSimul.MaxValue)
            fValue = stSimul.MaxValue;
        else if (fValue < stSimul.MinValue)
            fValue = stSimul.MinValue;
    }
    return QString::number(fValue, 'f', stDataCfg.PointNum);
}

} // namespace

QString CalcSimulValue(quint32 nSourceID, const DEVICE_DATA_PARA_S &stDataCfg, qint64 nTime)
{
    return SimulValue(nSourceID, stDataCfg, nTime, true);
}

QString PeekSimulValue(quint32 nSourceID, const DEVICE_DATA_PARA_S &stDataCfg, qint64 nTime)
{
    return SimulValue(nSourceID, stDataCfg, nTime, false);
}

qint64 CalcSimulPeriod(const DATA_SIMUL_PARA_S &stSimul)
{
    switch (stSimul.Stategy) {
    case SIMUL_LINE:
        return TruncToMs((stSimul.ResetStep + CoefValue(stSimul.Coef_c)) * MS_PER_HOUR);
    case SIMUL_PARABOLA:
        return TruncToMs(double(SatAdd(HoursToMs(stSimul.Coef_d) / 2, HoursToMs(stSimul.Coef_b)))
                         + stSimul.ResetStep * MS_PER_HOUR);
    case SIMUL_SINE:
        return HoursToMs(stSimul.Coef_b);
    case SIMUL_SQUARE:
        return SatAdd(HoursToMs(stSimul.Coef_b), HoursToMs(stSimul.Coef_d));
    default:
        // Preset, bound and fixed points have no cycle of their own here.
        return ONE_DAY_MS;
    }
}

void RemoveSimulCursor(quint32 nSourceID, quint32 nDataID)
{
    QMutexLocker objLock(&s_objCursorMutex);
    // PresetText appends a cursor only after finding none under the same lock, so a pair has at
    // most one and the search can stop at it.
    for (int i = 0; i < s_lstCursors.size(); ++i) {
        if (s_lstCursors.at(i).nSourceID == nSourceID && s_lstCursors.at(i).nDataID == nDataID) {
            s_lstCursors.removeAt(i);
            return;
        }
    }
}
