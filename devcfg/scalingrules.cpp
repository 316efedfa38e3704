/*
 * Checks the limits of a raw and a scaled range, then derives the line through their end points;
 * the outputs stay untouched on a bad range.
 */
#include "devcfg/scalingrules.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool IsScalingEqual(double dA, double dB)
{
    // The floor of 1.0 makes the tolerance absolute for small values.
    const double dScale = std::max({1.0, std::fabs(dA), std::fabs(dB)});
    return std::fabs(dA - dB) <= dScale * std::numeric_limits<double>::epsilon();
}

SCALING_RESULT_EN CalcScaling(double dRawMin, double dRawMax, double dScaledMin, double dScaledMax, double &dGain,
                              double &dOffset)
{
    if (!std::isfinite(dRawMin) || !std::isfinite(dRawMax) || !std::isfinite(dScaledMin) || !std::isfinite(dScaledMax))
        return SCALING_BAD_RANGE;
    if (dRawMin > dRawMax || dScaledMin > dScaledMax)
        return SCALING_BAD_RANGE;
    if (IsScalingEqual(dRawMax, dRawMin) || IsScalingEqual(dScaledMax, dScaledMin))
        return SCALING_BAD_RANGE;
    const double dRawSpan = dRawMax - dRawMin;
    const double dScaledSpan = dScaledMax - dScaledMin;
    dGain = dScaledSpan / dRawSpan;
    // Raw 4 to 20 onto 0 to 100 gives gain 6.25 and offset -25.
    dOffset = dScaledMin - dScaledSpan * dRawMin / dRawSpan;
    return SCALING_OK;
}
