/*
 * Plots value pairs of two bound points as separate circles. IsRefreshDue counts board ticks,
 * opens a cycle when the refresh countdown ends and empties the plot when the clear period is
 * over. UpdateValue then gathers X and Y in either order and closes the cycle with one new point.
 * Colour and size are held in members, because there is no graph to take them until two points are
 * bound.
 */
#include "board/chipdcurve.h"

#include "board/chipcurvelook.h"
#include "board/chipkeyreaders.h"

CChipDCurve::CChipDCurve(QWidget *pParent) : CVrxUICurve(pParent)
{
    InitChipCurveLook(this);
    legend->setVisible(false);
}

void CChipDCurve::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == QLatin1String("tagcolor")) {
        ApplyCurveAxisColor(this, ReadParaColor(strValue), true);
    } else if (strKey == QLatin1String("cvcolor")) {
        m_objPointColor = ReadParaColor(strValue);
        if (graphCount() > 0)
            graph(0)->setPen(QPen(m_objPointColor));
    } else if (strKey == QLatin1String("psize")) {
        m_nPointSize = static_cast<qint32>(qMin<quint32>(ReadParaUInt(strValue), 1000));
        if (graphCount() > 0)
            graph(0)->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, m_nPointSize));
    } else if (strKey == QLatin1String("period")) {
        const quint32 nPeriod = ReadParaUInt(strValue);
        // Bounded so that the tick limit (period x 600) stays within 32 bits.
        m_nClearPeriod = nPeriod == 0 ? 1 : static_cast<qint32>(qMin<quint32>(nPeriod, 3000000));
    } else {
        WarnInvalidExtroPara("CChipDCurve::setExtroParaValue", strKey, strValue);
    }
}

void CChipDCurve::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    // The same two points again: the points plotted so far stay.
    if (lstBindDatas.size() >= 2 && graphCount() > 0 && BindsSamePoints(lstBindDatas)) {
        // The comparison above needs the old list, so the new one is stored after it; storing is
        // still needed because the bindings' own texts may differ.
        CChipData::SetBindDatas(lstBindDatas);
        graph(0)->setPen(QPen(m_objPointColor));
        graph(0)->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, m_nPointSize));
        replot(QCustomPlot::rpRefreshHint);
        return;
    }
    CChipData::SetBindDatas(lstBindDatas);
    clearGraphs();
    if (lstBindDatas.size() < 2)
        return;
    QCPGraph *pGraph = addGraph(xAxis, yAxis);
    // QCPGraph sorts its data by X, so a joining line would follow X and not the order of arrival.
    pGraph->setLineStyle(QCPGraph::lsNone);
    pGraph->setPen(QPen(m_objPointColor));
    pGraph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, m_nPointSize));
    replot(QCustomPlot::rpRefreshHint);
}

bool CChipDCurve::IsRefreshDue(bool bVisible)
{
    Q_UNUSED(bVisible)
    ++m_nTickCount;
    // The default period 30 gives 18000, so the plot is emptied on tick 18001. The largest period
    // gives 1,800,000,000, still below the 32-bit limit of 2,147,483,647.
    if (m_nTickCount > m_nClearPeriod * 600) {
        m_nTickCount = 0;
        if (graphCount() > 0) {
            graph(0)->data()->clear();
            replot(QCustomPlot::rpRefreshHint);
        }
    }
    --m_nCountdown;
    if (m_nCountdown > 0)
        return false;
    // With a refresh period of 10, every tenth tick answers true, whether the chip is visible or
    // not.
    m_nCountdown = m_nRefreshPeriod;
    m_bCycleOpen = true;
    return true;
}

void CChipDCurve::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    // Values that arrive between cycles are dropped, which keeps it to one point a cycle.
    if (m_lstBindDatas.size() < 2 || !m_bCycleOpen)
        return;
    const CHIP_DATA_BIND_S &stX = m_lstBindDatas.at(0);
    const CHIP_DATA_BIND_S &stY = m_lstBindDatas.at(1);
    if (stX.DeviceID == nDeviceID && stX.DataID == nDataID) {
        m_fX = ReadParaNumber(strValue);
        m_bXReceived = true;
    } else if (stY.DeviceID == nDeviceID && stY.DataID == nDataID) {
        m_fY = ReadParaNumber(strValue);
        m_bYReceived = true;
    } else {
        return;
    }
    if (!m_bXReceived || !m_bYReceived)
        return;
    m_bCycleOpen = false;
    m_bXReceived = false;
    m_bYReceived = false;
    if (graphCount() > 0)
        graph(0)->addData(m_fX, m_fY);
    rescaleAxes(true);
    replot(QCustomPlot::rpRefreshHint);
}
