#pragma once

// The median of the figures of interleaved benchmark rounds; 0 without any.

#include <QList>

#include <algorithm>

inline double Median(QList<double> lstValues)
{
    if (lstValues.isEmpty())
        return 0.0;
    std::sort(lstValues.begin(), lstValues.end());
    const int nMid = lstValues.size() / 2;
    return lstValues.size() % 2 ? lstValues.at(nMid) : (lstValues.at(nMid - 1) + lstValues.at(nMid)) / 2;
}
