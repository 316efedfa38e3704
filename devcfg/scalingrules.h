#pragma once

// Gain and offset that map a raw range linearly onto a scaled range
// (value = raw x gain + offset).

enum SCALING_RESULT_EN {
    SCALING_OK = 0,
    SCALING_BAD_RANGE   // a minimum above its maximum, or an empty range
};

// Equal within the doubles' precision relative to the larger magnitude.
bool IsScalingEqual(double dA, double dB);
SCALING_RESULT_EN CalcScaling(double dRawMin, double dRawMax, double dScaledMin, double dScaledMax, double &dGain,
                              double &dOffset);
