#pragma once

// Figures of a benchmark that times the same step over several rounds:
// the fastest, the median and the slowest round, in milliseconds.

#include <algorithm>
#include <cstdio>
#include <vector>

struct BenchTimings
{
    double fMin;
    double fMedian;
    double fMax;
};

inline BenchTimings SummariseTimings(std::vector<double> lstMs)
{
    std::sort(lstMs.begin(), lstMs.end());
    return {lstMs.front(), lstMs[lstMs.size() / 2], lstMs.back()};
}

// One line: the step's name in a column nNameWidth wide, then the figures.
inline void PrintTimings(const char *pWhat, const BenchTimings &stTimings, int nNameWidth)
{
    std::printf("%-*s min %8.2f ms  median %8.2f ms  max %8.2f ms\n", nNameWidth, pWhat, stTimings.fMin,
                stTimings.fMedian, stTimings.fMax);
}
