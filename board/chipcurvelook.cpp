#include "board/chipcurvelook.h"

#include "app/clock.h"
#include "board/msecsdatetimeticker.h"

void InitChipCurveLook(QCustomPlot *pPlot)
{
    pPlot->setBackground(QBrush(Qt::transparent));
    pPlot->setStyleSheet(QStringLiteral("background: transparent;"));
}

void UseMSecsTimeAxis(QCustomPlot *pPlot, const QString &strFormat)
{
    QSharedPointer<CMSecsDateTimeTicker> pTicker(new CMSecsDateTimeTicker);
    pTicker->setDateTimeFormat(strFormat);
    pTicker->setTickCount(4);
    pPlot->xAxis->setTicker(pTicker);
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
    return static_cast<double>(CurrentDateTime().toMSecsSinceEpoch());
}
