#pragma once

// How flow nodes read and write the texts that travel between them: numbers
// in six significant digits, bits as exactly "1", and the integer steps of
// the remainder and truncation rules, which refuse what no 64-bit integer holds.

#include <QString>

// "%1" filled with the number in 'g' form, six significant digits, C locale;
// inf, -inf and nan for values that are not finite.
QString FormatFlowNumber(double fValue);
// A text that is no number reads as 0.
double ReadFlowNumber(const QString &strValue);
// Equal within DBL_EPSILON scaled by the larger magnitude, never by less than 1.
bool FlowNumbersEqual(double fA, double fB);
// Only the exact text "1" is a set bit.
bool IsFlowBitSet(const QString &strValue);
// The event count after one more event: the text read as an unsigned 32-bit
// decimal (empty or invalid reads as 0) plus one, wrapping to 0.
QString NextFlowCount(const QString &strCount);

// The value truncated toward zero; false for nan, infinities and values
// whose truncation lies outside the signed 64-bit range.
bool TruncateToInt64(double fValue, qint64 &nValue);
// The integer remainder of A by B, both truncated toward zero, with the sign
// of A; false when B is below DBL_EPSILON in magnitude, truncates to 0, or
// either operand cannot be truncated.
bool FlowIntRemainder(double fA, double fB, qint64 &nRemainder);

// Rounding modes of the ROUND(x) node, by selector index.
enum FLOW_ROUND_MODE_EN {
    FLOW_ROUND_TRUNCATE = 0,
    FLOW_ROUND_NEAREST = 1,
    FLOW_ROUND_FLOOR = 2,
    FLOW_ROUND_CEIL = 3,
};
// x rounded by the mode; false when truncation refuses x or the mode is unknown.
bool RoundFlowNumber(double fValue, int nMode, double &fResult);
