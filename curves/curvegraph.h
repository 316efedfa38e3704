#pragma once

// A graph of a curve viewer: the plot's graph plus the running statistics
// of the values added to it and the text the legend and the value tip show.

#include "curves/curvedatarules.h"
#include "widgets/customplot.h"

class CCurveGraph : public QCPGraph
{
    Q_OBJECT

public:
    CCurveGraph(QCPAxis *pKeyAxis, QCPAxis *pValueAxis);

    // Points are added in time order; the statistics follow every point.
    void AddPoint(qint64 nTime, double fValue);
    // Removes all points and resets the statistics.
    void ClearPoints();
    // Drops every point before nLimit in one step.
    void PruneBefore(qint64 nLimit);

    const CURVE_STAT_S &Stat() const { return m_stStat; }
    QString DisplayText() const { return m_strDisplay; }
    void SetDisplayText(const QString &strText);

private:
    CURVE_STAT_S m_stStat;
    QString m_strDisplay;
};
