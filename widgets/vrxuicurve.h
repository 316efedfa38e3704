#pragma once

// The application's plot: a QCustomPlot that shows a value tip with a
// tracer marker at a clicked data point, and draws up to two horizontal
// limit lines per Y axis from a Y-axis settings record.

#include "app/syspara.h"

#include "widgets/customplot.h"

#include <QPointer>

class CVrxUICurve : public QCustomPlot
{
    Q_OBJECT

public:
    explicit CVrxUICurve(QWidget *parent = nullptr);
    ~CVrxUICurve() override;

    void SetAxisY1Para(const CURVE_AXIS_PARA_S &stPara);
    void SetAxisY2Para(const CURVE_AXIS_PARA_S &stPara);

    QCPItemTracer *tracer() const { return m_pTracer; }
    QCPItemText *tip() const { return m_pTip; }
    // The limit lines now drawn; null where the switch is off.
    QCPItemStraightLine *limitLine(bool bY2, bool bUpper) const;

private slots:
    void slCurveClicked(QCPAbstractPlottable *plottable, int dataIndex, QMouseEvent *event);
    void slmouseRelease(QMouseEvent *event);
    void slMouseDoubleClick(QMouseEvent *event);

private:
    void ApplyYAxisPara(const CURVE_AXIS_PARA_S &stPara, QCPAxis *pAxis, QPointer<QCPItemStraightLine> &pUpper,
                        QPointer<QCPItemStraightLine> &pLower);
    void ApplyLimitLine(bool bOn, double fValue, const QColor &objColor, QCPAxis *pAxis,
                        QPointer<QCPItemStraightLine> &pLine);

    // Owned by the plot; guarded because a caller may clear the plot's items.
    QPointer<QCPItemTracer> m_pTracer;
    QPointer<QCPItemText> m_pTip;
    QPointer<QCPItemStraightLine> m_pY1Upper;
    QPointer<QCPItemStraightLine> m_pY1Lower;
    QPointer<QCPItemStraightLine> m_pY2Upper;
    QPointer<QCPItemStraightLine> m_pY2Lower;
};
