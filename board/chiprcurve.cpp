#include "board/chiprcurve.h"

#include "board/chipcurvelook.h"
#include "board/chipkeyreaders.h"
#include "model/datastore.h"

namespace {

constexpr int MAX_CURVE_GRAPHS = 3;
// The part of the values' span left free below and above them on an automatic axis.
constexpr double AUTO_RANGE_MARGIN = 0.05;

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
        m_arrColors[0] = ReadParaColor(strValue);
    } else if (strKey == QLatin1String("cvcolor2")) {
        m_arrColors[1] = ReadParaColor(strValue);
    } else if (strKey == QLatin1String("cvcolor3")) {
        m_arrColors[2] = ReadParaColor(strValue);
    } else if (strKey == QLatin1String("showlegend")) {
        legend->setVisible(strValue != QLatin1String("OFF"));
        replot(QCustomPlot::rpRefreshHint);
    } else if (strKey == QLatin1String("period")) {
        m_fWindowMSecs = WindowMinutes(strValue) * 60000.0;
        ShowWindowEndingNow();
        replot(QCustomPlot::rpRefreshHint);
    } else if (strKey == QLatin1String("autoy")) {
        m_bAutoRange = strValue != QLatin1String("OFF");
        replot(QCustomPlot::rpRefreshHint);
    } else if (strKey == QLatin1String("max")) {
        m_fValueMax = ReadParaNumber(strValue);
    } else if (strKey == QLatin1String("min")) {
        m_fValueMin = ReadParaNumber(strValue);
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
    CChipData::SetBindDatas(lstBindDatas);
    clearGraphs();
    for (GRAPH_STATS_S &stStats : m_arrStats)
        stStats = GRAPH_STATS_S();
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
    const int nCount = qMin(MAX_CURVE_GRAPHS, m_lstBindDatas.size());
    for (int i = 0; i < nCount; ++i) {
        const CHIP_DATA_BIND_S &stBind = m_lstBindDatas.at(i);
        if (stBind.DeviceID != nDeviceID || stBind.DataID != nDataID || i >= graphCount())
            continue;
        QCPGraph *pGraph = graph(i);
        const double fValue = ReadParaNumber(strValue);
        pGraph->addData(fNow, fValue);
        pGraph->data()->removeBefore(fNow - m_fWindowMSecs);
        GRAPH_STATS_S &stStats = m_arrStats[i];
        stStats.fMin = stStats.nCount == 0 ? fValue : qMin(stStats.fMin, fValue);
        stStats.fMax = stStats.nCount == 0 ? fValue : qMax(stStats.fMax, fValue);
        stStats.fSum += fValue;
        ++stStats.nCount;
    }
    if (m_bAutoRange)
        RescaleValueAxis();
    xAxis->setRange(fNow - m_fWindowMSecs, fNow);
    replot(QCustomPlot::rpRefreshHint);
}

void CChipRCurve::ShowWindowEndingNow()
{
    const double fNow = NowMSecs();
    xAxis->setRange(fNow - m_fWindowMSecs, fNow);
}

void CChipRCurve::RescaleValueAxis()
{
    bool bFound = false;
    QCPRange objRange;
    for (int i = 0; i < qMin(MAX_CURVE_GRAPHS, graphCount()); ++i) {
        const GRAPH_STATS_S &stStats = m_arrStats[i];
        if (stStats.nCount == 0 || !graph(i)->visible())
            continue;
        if (!bFound) {
            objRange = QCPRange(stStats.fMin, stStats.fMax);
            bFound = true;
        } else {
            objRange.expand(QCPRange(stStats.fMin, stStats.fMax));
        }
    }
    if (!bFound)
        return;
    if (objRange.lower == objRange.upper) {
        // One value only: keep the axis' span around it, as the library's rescale does.
        const double fCenter = objRange.lower;
        const double fHalf = yAxis->range().size() / 2.0;
        objRange = QCPRange(fCenter - fHalf, fCenter + fHalf);
    } else {
        // A line at the lowest or highest value would lie on the axis or
        // the top edge, where nobody sees it.
        const double fMargin = objRange.size() * AUTO_RANGE_MARGIN;
        objRange = QCPRange(objRange.lower - fMargin, objRange.upper + fMargin);
    }
    yAxis->setRange(objRange);
}
