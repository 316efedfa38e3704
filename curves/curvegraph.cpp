#include "curves/curvegraph.h"

CCurveGraph::CCurveGraph(QCPAxis *pKeyAxis, QCPAxis *pValueAxis) : QCPGraph(pKeyAxis, pValueAxis) {}

void CCurveGraph::AddPoint(qint64 nTime, double fValue)
{
    // The container appends in place when the point is not older than the last one.
    data()->add(QCPGraphData(static_cast<double>(nTime), fValue));
    m_stStat.Add(fValue);
}

void CCurveGraph::ClearPoints()
{
    data()->clear();
    m_stStat.Clear();
}

void CCurveGraph::PruneBefore(qint64 nLimit)
{
    data()->removeBefore(static_cast<double>(nLimit));
}

void CCurveGraph::SetDisplayText(const QString &strText)
{
    m_strDisplay = strText;
    // The curve widget's value tip reads the display text from this property.
    setProperty("DisplayText", strText);
}
