/*
 * Gives a plot a transparent background, a time axis and a common axis colour. UseMSecsTimeAxis
 * measures one label and leaves an event filter on the plot that works out the tick count again at
 * each resize.
 */
#include "board/chipcurvelook.h"

#include "app/clock.h"
#include "board/msecsdatetimeticker.h"

#include <QEvent>
#include <QFontMetrics>

void InitChipCurveLook(QCustomPlot *pPlot)
{
    pPlot->setBackground(QBrush(Qt::transparent));
    pPlot->setStyleSheet(QStringLiteral("background: transparent;"));
}

namespace {

// Time labels are wide: a narrow plot gets fewer of them, so they never overlap.
class CTimeTickFitter : public QObject
{
public:
    // The plot is the parent and deletes the fitter, which is why the caller keeps no pointer to
    // it.
    CTimeTickFitter(QCustomPlot *pPlot, QSharedPointer<CMSecsDateTimeTicker> pTicker, int nLabelWidth)
        : QObject(pPlot), m_pTicker(std::move(pTicker)), m_nLabelWidth(nLabelWidth)
    {
        pPlot->installEventFilter(this);
        // The filter sees only later resizes, so the present width is fitted once here.
        Fit(pPlot->width());
    }

    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Resize)
            Fit(static_cast<QWidget *>(pWatched)->width());
        // The event is only watched; returning false lets the plot handle its own resize.
        return false;
    }

private:
    // With a label width of 150, a plot 500 pixels wide gets 3 ticks, one of 100 gets 1 instead of
    // 0, and one of 900 gets 4 instead of 6.
    void Fit(int nWidth) { m_pTicker->setTickCount(qBound(1, nWidth / m_nLabelWidth, MAX_TIME_TICKS)); }

    static constexpr int MAX_TIME_TICKS = 4;
    QSharedPointer<CMSecsDateTimeTicker> m_pTicker;
    int m_nLabelWidth;
};

} // namespace

void UseMSecsTimeAxis(QCustomPlot *pPlot, const QString &strFormat)
{
    QSharedPointer<CMSecsDateTimeTicker> pTicker(new CMSecsDateTimeTicker);
    pTicker->setDateTimeFormat(strFormat);
    pPlot->xAxis->setTicker(pTicker);
    // One and a half label widths a tick leaves room for the ticker's rounded steps.
    const int nLabelWidth = 3 * QFontMetrics(pPlot->xAxis->tickLabelFont())
                                    .horizontalAdvance(QDateTime(QDate(2026, 12, 28), QTime(23, 58)).toString(strFormat)) / 2;
    // The lower limit of 1 matters because Fit divides by this width.
    new CTimeTickFitter(pPlot, pTicker, qMax(1, nLabelWidth));
}

void ApplyCurveAxisColor(QCustomPlot *pPlot, const QColor &objColor, bool bLegend)
{
    for (QCPAxis *pAxis : {pPlot->xAxis, pPlot->yAxis}) {
        pAxis->setTickLabelColor(objColor);
        pAxis->setLabelColor(objColor);
        pAxis->setBasePen(QPen(objColor));
        pAxis->setTickPen(QPen(objColor));
        pAxis->setSubTickPen(QPen(objColor));
    }
    if (bLegend)
        pPlot->legend->setTextColor(objColor);
    pPlot->replot(QCustomPlot::rpRefreshHint);
}

double NowMSecs()
{
    // A double holds whole numbers exactly up to 2^53, far above today's millisecond counts.
    return static_cast<double>(CurrentMSecsSinceEpoch());
}
