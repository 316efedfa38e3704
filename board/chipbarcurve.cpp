/*
 * Plots the growth of one point as bars over time. IsRefreshDue counts board ticks down and raises
 * a flag, and the next UpdateValue for the bound point takes the flag and adds one bar, so values
 * arriving in between are ignored. Colour and window length live in members because parameters can
 * arrive before a binding has created the bars.
 */
#include "board/chipbarcurve.h"

#include "board/chipcurvelook.h"
#include "board/chipkeyreaders.h"

CChipBarCurve::CChipBarCurve(QWidget *pParent) : CVrxUICurve(pParent)
{
    InitChipCurveLook(this);
    UseMSecsTimeAxis(this, QStringLiteral("MM-dd hh:mm"));
    legend->setVisible(false);
}

void CChipBarCurve::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == QLatin1String("tagcolor")) {
        ApplyCurveAxisColor(this, ReadParaColor(strValue), false);
    } else if (strKey == QLatin1String("cvcolor")) {
        m_objBarColor = ReadParaColor(strValue);
        // Without bars yet the colour just waits in the member, and StyleBars applies it once they
        // exist.
        if (m_pBars != nullptr)
            m_pBars->setBrush(QBrush(m_objBarColor));
    } else if (strKey == QLatin1String("period")) {
        // At least one hour keeps the axis range from collapsing: 0 gives 3600000 ms, and 24 gives
        // 86400000 ms.
        const quint32 nHours = qMax<quint32>(1, ReadParaUInt(strValue));
        m_fWindowMSecs = nHours * 3600000.0;
        const double fNow = NowMSecs();
        xAxis->setRange(fNow - m_fWindowMSecs, fNow);
        replot(QCustomPlot::rpRefreshHint);
    } else {
        WarnInvalidExtroPara("CChipBarCurve::setExtroParaValue", strKey, strValue);
    }
}

double CChipBarCurve::BarWidth() const
{
    // The refresh period counts board ticks of 100 ms; whole seconds would
    // give periods under a second an invisible bar.
    return qMax(1, m_nRefreshPeriod) * 100.0;
}

void CChipBarCurve::StyleBars()
{
    if (m_pBars == nullptr)
        return;
    m_pBars->setPen(Qt::NoPen);
    m_pBars->setWidth(BarWidth());
    m_pBars->setBrush(QBrush(m_objBarColor));
}

void CChipBarCurve::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    // Binding the same single point again keeps the bars already drawn; only their look is
    // renewed, as the refresh period that sets their width may have changed.
    if (lstBindDatas.size() == 1 && BindsSamePoints(lstBindDatas)) {
        StyleBars();
        return;
    }
    CChipData::SetBindDatas(lstBindDatas);
    if (m_pBars != nullptr) {
        // QCustomPlot deletes the bars here, so the pointer must be reset with them.
        clearPlottables();
        m_pBars = nullptr;
    }
    if (lstBindDatas.isEmpty())
        return;
    // The bars register with the plot that owns the axes, and the plot owns them from then on.
    m_pBars = new QCPBars(xAxis, yAxis);
    StyleBars();
    replot(QCustomPlot::rpRefreshHint);
}

bool CChipBarCurve::IsRefreshDue(bool bVisible)
{
    // Sampling goes on while the chip is hidden, so the history has no gap when it is shown again.
    Q_UNUSED(bVisible)
    --m_nCountdown;
    if (m_nCountdown > 0)
        return false;
    // A period of 3 answers false, false, true and then starts over.
    m_nCountdown = m_nRefreshPeriod;
    m_bSampleWanted = true;
    return true;
}

void CChipBarCurve::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    if (m_lstBindDatas.isEmpty() || m_pBars == nullptr || !m_bSampleWanted)
        return;
    const CHIP_DATA_BIND_S &stBind = m_lstBindDatas.first();
    if (stBind.DeviceID != nDeviceID || stBind.DataID != nDataID)
        return;
    m_bSampleWanted = false;
    const double fValue = ReadParaNumber(strValue);
    // Readings of 100 and then 130 give a bar of 30; a falling reading gives a negative bar.
    const double fHeight = fValue - m_fPrevValue;
    m_fPrevValue = fValue;
    const double fNow = NowMSecs();
    m_pBars->addData(fNow, fHeight);
    // Old bars go before the value axis is rescaled, so they neither pile up nor stretch it.
    m_pBars->data()->removeBefore(fNow - m_fWindowMSecs);
    yAxis->rescale(true);
    // Bars are centred on their key, so the extra width keeps the newest one from being cut at the
    // right edge.
    xAxis->setRange(fNow - m_fWindowMSecs, fNow + BarWidth());
    replot(QCustomPlot::rpRefreshHint);
}
