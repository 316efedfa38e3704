/*
 * Shows a tip and a tracer marker at a clicked data point, and sets the range and limit lines of a
 * Y axis from its settings record. A plottable click fills and places both overlay items; a mouse
 * release hides them. Settings go from SetAxisY1Para or SetAxisY2Para through ApplyYAxisPara to
 * ApplyLimitLine, which creates, moves or removes one line. The plot owns the items, so the code
 * holds guarded pointers to them and tests these before use.
 */
#include "widgets/vrxuicurve.h"

#include "widgets/curveautorange.h"
#include "widgets/curverules.h"

CVrxUICurve::CVrxUICurve(QWidget *parent) : QCustomPlot(parent)
{
    m_pTracer = new QCPItemTracer(this);
    m_pTracer->setGraph(nullptr);
    m_pTracer->setInterpolating(true);
    m_pTracer->setStyle(QCPItemTracer::tsCircle);
    m_pTracer->setSize(7);
    m_pTracer->setPen(QPen(Qt::red));
    m_pTracer->setBrush(QBrush(Qt::red));
    m_pTracer->setLayer("overlay");

    m_pTip = new QCPItemText(this);
    m_pTip->position->setType(QCPItemPosition::ptPlotCoords);
    m_pTip->position->setCoords(1.0, 0.95);
    m_pTip->setTextAlignment(Qt::AlignLeft);
    // Makes the position the tip's top-left corner, the corner that slCurveClicked later sets; the
    // coordinates above only hold until the first click.
    m_pTip->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pTip->setBrush(QBrush(QColor(0, 191, 255, 200)));
    m_pTip->setPadding(QMargins(8, 0, 0, 0));
    m_pTip->setLayer("overlay");

    m_pTip->setVisible(false);
    m_pTracer->setVisible(false);

    connect(this, &QCustomPlot::plottableClick, this, &CVrxUICurve::slCurveClicked);
    // QCustomPlot emits mouseRelease before plottableClick, so a click on another point first
    // hides the old tip and then shows the new one.
    connect(this, &QCustomPlot::mouseRelease, this, &CVrxUICurve::slmouseRelease);
    connect(this, &QCustomPlot::mouseDoubleClick, this, &CVrxUICurve::slMouseDoubleClick);
}

CVrxUICurve::~CVrxUICurve() = default;

QCPItemStraightLine *CVrxUICurve::limitLine(bool bY2, bool bUpper) const
{
    if (bY2)
        return bUpper ? m_pY2Upper.data() : m_pY2Lower.data();
    return bUpper ? m_pY1Upper.data() : m_pY1Lower.data();
}

// Works in a fixed order: place the tracer, set the tip's text, measure the tip, then place it
// beside the tracer. The measuring depends on the text and the placing on both earlier results.
void CVrxUICurve::slCurveClicked(QCPAbstractPlottable *plottable, int dataIndex, QMouseEvent *)
{
    if (plottable == nullptr || m_pTip.isNull() || m_pTracer.isNull())
        return;
    // Null for a plottable without one-dimensional data, which has no key and value to show.
    QCPPlottableInterface1D *pData = plottable->interface1D();
    if (pData == nullptr || dataIndex < 0 || dataIndex >= pData->dataCount())
        return;
    const double fKey = pData->dataMainKey(dataIndex);
    const double fValue = pData->dataMainValue(dataIndex);

    // A graph carries the tracer itself; any other plottable gets it placed on its point.
    auto *pGraph = qobject_cast<QCPGraph *>(plottable);
    // For a plottable that is no graph this is null, which detaches the tracer from an earlier
    // graph; otherwise that graph would go on deciding its position.
    m_pTracer->setGraph(pGraph);
    if (pGraph != nullptr) {
        m_pTracer->setGraphKey(fKey);
    } else {
        m_pTracer->position->setAxes(plottable->keyAxis(), plottable->valueAxis());
        m_pTracer->position->setCoords(fKey, fValue);
    }
    // The tracer would otherwise follow its graph key only at the next replot, and its pixel
    // position is read below, before that.
    m_pTracer->updatePosition();

    const bool bXYMode = pGraph != nullptr && pGraph->scatterStyle().shape() == QCPScatterStyle::ssCircle;
    // Curve viewers give their graphs a display text beside the name they are found by.
    const QString strShown = plottable->property("DisplayText").toString();
    m_pTip->setText(CurveTipText(bXYMode, strShown.isEmpty() ? plottable->name() : strShown, fKey, fValue));

    // The corner anchors are worked out from the current text, even while the tip is hidden.
    // Corners at x 100 and 180 give a width of 80.
    const QSize objTip(int(m_pTip->bottomRight->pixelPosition().x() - m_pTip->bottomLeft->pixelPosition().x()),
                       int(m_pTip->bottomLeft->pixelPosition().y() - m_pTip->topLeft->pixelPosition().y()));
    const QSize objArea(xAxis->axisRect()->width(), yAxis->axisRect()->height());
    const QPointF objTracer = m_pTracer->position->pixelPosition();
    const QPoint objAt =
        CurveTipPosition(QPoint(int(objTracer.x()), int(objTracer.y())), objTip, objArea);
    // The position is of plot-coordinate type, so the pixel point is converted back through the
    // axes and kept as coordinates.
    m_pTip->position->setPixelPosition(objAt);

    m_pTip->setVisible(true);
    m_pTracer->setVisible(true);
    replot(rpRefreshHint);
}

void CVrxUICurve::slmouseRelease(QMouseEvent *)
{
    // With no tip on show a release ends here, which spares a replot.
    if (m_pTip.isNull() || !m_pTip->visible())
        return;
    m_pTip->setVisible(false);
    if (m_pTracer)
        m_pTracer->setVisible(false);
    replot(rpRefreshHint);
}

void CVrxUICurve::slMouseDoubleClick(QMouseEvent *)
{
}

void CVrxUICurve::SetAxisY1Para(const CURVE_AXIS_PARA_S &stPara)
{
    ApplyYAxisPara(stPara, yAxis, m_pY1Upper, m_pY1Lower);
}

void CVrxUICurve::SetAxisY2Para(const CURVE_AXIS_PARA_S &stPara)
{
    ApplyYAxisPara(stPara, yAxis2, m_pY2Upper, m_pY2Lower);
}

// The line pointers come in by reference, because ApplyLimitLine stores a new line in the member
// or sets it to null. With AutoRange set, Lower and Top are ignored; the limit lines follow their
// own switches either way.
void CVrxUICurve::ApplyYAxisPara(const CURVE_AXIS_PARA_S &stPara, QCPAxis *pAxis,
                                 QPointer<QCPItemStraightLine> &pUpper, QPointer<QCPItemStraightLine> &pLower)
{
    if (stPara.AutoRange != 0)
        RescaleCurveValueAxis(pAxis);
    else
        pAxis->setRange(stPara.Lower, stPara.Top);
    ApplyLimitLine(stPara.AlarmUpSwitch != 0, stPara.AlarmUpValue, Qt::red, pAxis, pUpper);
    ApplyLimitLine(stPara.AlarmDnSwitch != 0, stPara.AlarmDnValue, Qt::blue, pAxis, pLower);
    replot(rpRefreshHint);
}

void CVrxUICurve::ApplyLimitLine(bool bOn, double fValue, const QColor &objColor, QCPAxis *pAxis,
                                 QPointer<QCPItemStraightLine> &pLine)
{
    // Switching off deletes the line instead of hiding it, so limitLine returns null and a later
    // switch-on builds a new one.
    if (!bOn) {
        if (pLine)
            removeItem(pLine);
        pLine = nullptr;
        return;
    }
    // An existing line is only moved, so its pen and axes stay as first set. One deleted elsewhere
    // reads as null here and is built again.
    if (pLine.isNull()) {
        pLine = new QCPItemStraightLine(this);
        pLine->setPen(QPen(objColor, 2.0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
        pLine->setClipAxisRect(axisRect(0));
        // Ties the points to the given Y axis, so that a limit for yAxis2 is read on that axis's
        // scale and not on the one of yAxis.
        pLine->point1->setAxes(xAxis, pAxis);
        pLine->point2->setAxes(xAxis, pAxis);
    }
    // Two points at one value make an endless horizontal line.
    pLine->point1->setCoords(-10, fValue);
    // The two keys only have to differ: a limit of 80 gives (-10, 80) and (-30, 80), and the line
    // crosses the plot even when those keys are out of view.
    pLine->point2->setCoords(-30, fValue);
}
