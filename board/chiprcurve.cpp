/*
 * Plots up to three bound points over a time window that ends at the present moment. SetBindDatas
 * builds the graphs, and UpdateValue appends points, drops those that left the window and moves
 * the time axis. Binding, graph, colour and extremes record with the same index belong together,
 * so they must be rebuilt or cleared together. Axis times and the window length are in
 * milliseconds.
 */
#include "board/chiprcurve.h"

#include "board/chipcurvelook.h"
#include "board/chipkeyreaders.h"
#include "model/datastore.h"
#include "widgets/curveautorange.h"

#include <algorithm>
#include <limits>

namespace {

// The sizes of m_arrColors and m_arrExtremes, and the bind limit of type 1 in the registry, must
// follow this number.
constexpr int MAX_CURVE_GRAPHS = 3;

} // namespace

CChipRCurve::CChipRCurve(QWidget *pParent) : CVrxUICurve(pParent)
{
    InitChipCurveLook(this);
    UseMSecsTimeAxis(this, QStringLiteral("hh:mm:ss"));
    legend->setVisible(true);
    legend->setBrush(QBrush(QColor(255, 255, 255, 0)));
    legend->setBorderPen(Qt::NoPen);
}

quint32 CChipRCurve::WindowMinutes(const QString &strValue)
{
    const quint32 nMinutes = ReadParaUInt(strValue);
    return qBound<quint32>(1, nMinutes, 1440);
}

void CChipRCurve::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == QLatin1String("tagcolor")) {
        ApplyCurveAxisColor(this, ReadParaColor(strValue), true);
    } else if (strKey == QLatin1String("cvcolor1")) {
        // Only stored: the pens take the colours in SetBindDatas, so a change shows once the
        // bindings are applied again.
        m_arrColors[0] = ReadParaColor(strValue);
    } else if (strKey == QLatin1String("cvcolor2")) {
        m_arrColors[1] = ReadParaColor(strValue);
    } else if (strKey == QLatin1String("cvcolor3")) {
        m_arrColors[2] = ReadParaColor(strValue);
    } else if (strKey == QLatin1String("showlegend")) {
        legend->setVisible(strValue != QLatin1String("OFF"));
        replot(QCustomPlot::rpRefreshHint);
    } else if (strKey == QLatin1String("period")) {
        // A period of 30 gives 1800000, which is also the starting value.
        m_fWindowMSecs = WindowMinutes(strValue) * 60000.0;
        ShowWindowEndingNow();
        replot(QCustomPlot::rpRefreshHint);
    } else if (strKey == QLatin1String("autoy")) {
        m_bAutoRange = strValue != QLatin1String("OFF");
        replot(QCustomPlot::rpRefreshHint);
    } else if (strKey == QLatin1String("max")) {
        // Only stored. With a fixed range the axis takes both limits when "min" arrives, so "min"
        // has to come after "max".
        m_fValueMax = ReadParaNumber(strValue);
    } else if (strKey == QLatin1String("min")) {
        m_fValueMin = ReadParaNumber(strValue);
        // Keeps the range from being reversed: a maximum of 50 with a minimum of 80 becomes 180.
        if (m_fValueMax < m_fValueMin)
            m_fValueMax = m_fValueMin + 100;
        if (!m_bAutoRange) {
            yAxis->setRange(m_fValueMin, m_fValueMax);
            replot(QCustomPlot::rpRefreshHint);
        }
    } else {
        WarnInvalidExtroPara("CChipRCurve::setExtroParaValue", strKey, strValue);
    }
}

void CChipRCurve::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    // The same points again (the board applies every record it edits): the
    // plotted history stays, with the names and colours given now.
    if (!lstBindDatas.isEmpty() && BindsSamePoints(lstBindDatas)) {
        CChipData::SetBindDatas(lstBindDatas);
        for (int i = 0; i < graphCount() && i < MAX_CURVE_GRAPHS; ++i) {
            graph(i)->setName(GetDataLabel(lstBindDatas.at(i).DeviceID, lstBindDatas.at(i).DataID));
            graph(i)->setPen(QPen(m_arrColors[i]));
        }
        replot(QCustomPlot::rpRefreshHint);
        return;
    }
    CChipData::SetBindDatas(lstBindDatas);
    // The old points go with their graphs, so their extremes must go too, or the value axis would
    // still be stretched for them.
    clearGraphs();
    for (CWindowExtremes &objExtremes : m_arrExtremes)
        objExtremes.Clear();
    // A row count of 1 means the legend has not been moved yet, so later bindings do not add a
    // second row.
    if (!lstBindDatas.isEmpty() && plotLayout()->rowCount() == 1) {
        // The legend goes into a row of its own under the plot, as low as its entries.
        legend->setMargins(QMargins(30, 0, 30, 0));
        plotLayout()->addElement(1, 0, legend);
        plotLayout()->setRowStretchFactor(1, 0.0001);
    }
    const int nCount = qMin(MAX_CURVE_GRAPHS, lstBindDatas.size());
    for (int i = 0; i < nCount; ++i) {
        QCPGraph *pGraph = addGraph(xAxis, yAxis);
        pGraph->setName(GetDataLabel(lstBindDatas.at(i).DeviceID, lstBindDatas.at(i).DataID));
        pGraph->setPen(QPen(m_arrColors[i]));
        pGraph->setAntialiasedScatters(true);
        // addGraph has already entered the graph in the legend; its item is moved to row 0, column
        // i, so that the names stand side by side.
        if (QCPAbstractLegendItem *pItem = legend->itemWithPlottable(pGraph)) {
            legend->take(pItem);
            legend->addElement(0, i, pItem);
        }
    }
    replot(QCustomPlot::rpRefreshHint);
}

bool CChipRCurve::IsRefreshDue(bool bVisible)
{
    // Keeps plotting while its page is hidden, so the window has no gaps.
    Q_UNUSED(bVisible)
    --m_nCountdown;
    // With a refresh period of 5, four calls answer false and the fifth answers true.
    if (m_nCountdown > 0)
        return false;
    m_nCountdown = m_nRefreshPeriod;
    return true;
}

void CChipRCurve::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    if (m_lstBindDatas.isEmpty())
        return;
    const double fNow = NowMSecs();
    // One cut for graph data and extremes alike, and also the left edge of the axis, so that all
    // three describe the same window.
    const double fFirstShown = fNow - m_fWindowMSecs;
    // "--" and the empty text say there is no value yet: nothing to plot.
    bool bNumber = false;
    const double fValue = strValue.trimmed().toDouble(&bNumber);
    const int nCount = qMin(MAX_CURVE_GRAPHS, m_lstBindDatas.size());
    for (int i = 0; i < nCount && i < graphCount(); ++i) {
        const CHIP_DATA_BIND_S &stBind = m_lstBindDatas.at(i);
        QCPGraph *pGraph = graph(i);
        if (bNumber && stBind.DeviceID == nDeviceID && stBind.DataID == nDataID) {
            pGraph->addData(fNow, fValue);
            m_arrExtremes[i].Add(fNow, fValue);
        }
        // Every graph, also one whose point went quiet: what left the window
        // no longer counts for the axis.
        pGraph->data()->removeBefore(fFirstShown);
        m_arrExtremes[i].DropBefore(fFirstShown);
    }
    // Comes after the trimming, so the range fits what is still shown. Without autoscaling the
    // range set by "min" stays.
    if (m_bAutoRange)
        RescaleValueAxis();
    xAxis->setRange(fFirstShown, fNow);
    replot(QCustomPlot::rpRefreshHint);
}

void CChipRCurve::ShowWindowEndingNow()
{
    const double fNow = NowMSecs();
    xAxis->setRange(fNow - m_fWindowMSecs, fNow);
}

void CChipRCurve::RescaleValueAxis()
{
    // Starting from reversed infinities, the first graph with points sets both ends; ranges 2..8
    // and 5..20 join to 2..20. If no visible graph has points, the ends stay reversed and the axis
    // keeps its range.
    double fLowest = std::numeric_limits<double>::infinity();
    double fHighest = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < qMin(MAX_CURVE_GRAPHS, graphCount()); ++i) {
        const CWindowExtremes &objExtremes = m_arrExtremes[i];
        if (objExtremes.IsEmpty() || !graph(i)->visible())
            continue;
        fLowest = std::min(fLowest, objExtremes.Min());
        fHighest = std::max(fHighest, objExtremes.Max());
    }
    // Equal ends pass too, as with a single point; the present axis length is handed over along
    // with them.
    if (fLowest <= fHighest)
        yAxis->setRange(CurveAutoRange(QCPRange(fLowest, fHighest), yAxis->range().size()));
}
