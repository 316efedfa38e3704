/*
 * Converts between flow texts and numbers and does the integer and rounding steps. The functions
 * that return bool write their result argument only on success, so a caller's value survives a
 * refusal. Casts to an integer go through TruncateToInt64(), which checks the range first.
 */
#include "flow/flowvalues.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

QString FormatFlowNumber(double fValue)
{
    // Precision -1 means the default of six digits, so 1234567 becomes "1.23457e+06".
    return QStringLiteral("%1").arg(fValue, 0, 'g', -1);
}

double ReadFlowNumber(const QString &strValue)
{
    return strValue.toDouble();
}

bool FlowNumbersEqual(double fA, double fB)
{
    // The floor of 1 keeps the tolerance from vanishing near zero: 0 and 1e-17 count as equal.
    const double fScale = std::max({1.0, std::fabs(fA), std::fabs(fB)});
    return std::fabs(fA - fB) <= DBL_EPSILON * fScale;
}

bool IsFlowBitSet(const QString &strValue)
{
    return strValue == QLatin1String("1");
}

QString NextFlowCount(const QString &strCount)
{
    const quint32 nCount = strCount.toUInt();
    return QString::number(quint32(nCount + 1U));
}

bool TruncateToInt64(double fValue, qint64 &nValue)
{
    // -2^63 and 2^63 are exact doubles; converting anything outside
    // [-2^63, 2^63) or not finite to an integer is undefined.
    constexpr double fLimit = 9223372036854775808.0;
    // Written as a negation so that nan, which fails both comparisons, is refused too.
    if (!(fValue >= -fLimit && fValue < fLimit))
        return false;
    nValue = static_cast<qint64>(fValue);
    return true;
}

bool FlowIntRemainder(double fA, double fB, qint64 &nRemainder)
{
    if (std::fabs(fB) < DBL_EPSILON)
        return false;
    qint64 nA = 0;
    qint64 nB = 0;
    // B = 0.5 passes the test above but truncates to 0, so zero is tested again before the
    // division. For A = -7.9 and B = 3.2 the result is -7 % 3 = -1.
    if (!TruncateToInt64(fA, nA) || !TruncateToInt64(fB, nB) || nB == 0)
        return false;
    // INT64_MIN % -1 overflows (and traps) although the remainder is 0.
    nRemainder = nB == -1 ? 0 : nA % nB;
    return true;
}

bool RoundFlowNumber(double fValue, int nMode, double &fResult)
{
    switch (nMode) {
    case FLOW_ROUND_TRUNCATE: {
        qint64 nValue = 0;
        if (!TruncateToInt64(fValue, nValue))
            return false;
        fResult = static_cast<double>(nValue);
        return true;
    }
    case FLOW_ROUND_NEAREST:
        // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
        fResult = std::round(fValue);
        return true;
    case FLOW_ROUND_FLOOR:
        fResult = std::floor(fValue);
        return true;
    case FLOW_ROUND_CEIL:
        fResult = std::ceil(fValue);
        return true;
    default:
        return false;
    }
}
