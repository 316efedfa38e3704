#pragma once

// The range rule of the painted value widgets: a range is taken only when
// both bounds are finite and the minimum lies below the maximum, and a value
// left outside a new range is moved to the nearer bound through the widget's
// own value setter, so it is clamped, emitted and animated like any other.

#include <cmath>

inline bool ValueRangeValid(double fMin, double fMax)
{
    return std::isfinite(fMin) && std::isfinite(fMax) && fMin < fMax;
}

template <typename SetValue>
void PullValueIntoRange(double fValue, double fMin, double fMax, SetValue setValue)
{
    if (fValue < fMin)
        setValue(fMin);
    else if (fValue > fMax)
        setValue(fMax);
}

// Stores a valid range and pulls the value into it; false (nothing stored)
// for an invalid one.
template <typename SetValue>
bool TakeValueRange(double &fMin, double &fMax, double fNewMin, double fNewMax, double fValue, SetValue setValue)
{
    if (!ValueRangeValid(fNewMin, fNewMax))
        return false;
    fMin = fNewMin;
    fMax = fNewMax;
    PullValueIntoRange(fValue, fMin, fMax, setValue);
    return true;
}
