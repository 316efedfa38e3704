/*
 * Drives the curve panels from one tick and passes samples and legend changes on to them. On each
 * tick RefreshPanel polls, rescales, scrolls, prunes and redraws a panel as its settings ask, and
 * NeedsTick then decides whether the ticking goes on. Samples pushed by the devices take another
 * path, slRefreshMoniSigalData, to panels whose UpdateMode is not 0. The split number and the
 * panel settings are shared through g_stSysPara.
 */
#include "curves/dlgrealcurvemgr.h"

#include "app/msgtable.h"
#include "app/sleepingtick.h"
#include "app/syspara.h"
#include "curves/curvedatarules.h"
#include "curves/curvegraph.h"
#include "curves/dlgrealdatacurve.h"
#include "device/deviceagent.h"
#include "model/selectionstore.h"
#include "widgets/curveautorange.h"
#include "widgets/vrxuicurve.h"

#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QPointer>

namespace {

// A QPointer turns null by itself when the window is destroyed elsewhere, so GetInstance then
// builds a new one.
QPointer<CDlgRealCurveMgr> s_pRealMgrInstance;

} // namespace

CDlgRealCurveMgr::CDlgRealCurveMgr() : QWidget(nullptr)
{
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(GetMsgText(525));
    setMinimumSize(900, 500);
    m_pLayout = new QGridLayout;
    for (int i = 0; i < PANEL_NUM; ++i) {
        m_arrPanels[i] = new CDlgRealDataCurve(i, this);
        connect(m_arrPanels[i], &CDlgRealDataCurve::siChangedLayout, this, &CDlgRealCurveMgr::slChangedLayoutMode);
    }
    setLayout(m_pLayout);
    // Needs the grid and all the panels to exist, since it places or hides each of them.
    slChangedLayoutMode();
    m_pTick = new CSleepingTick(100, [this] { return slTimerProc(); }, this);
    m_pTick->Wake();
    ConnectDevCurveData(this, SLOT(slRefreshMoniSigalData(quint32, QList<KV_CRV_DATA_S>)));
}

CDlgRealCurveMgr *CDlgRealCurveMgr::GetInstance()
{
    if (s_pRealMgrInstance.isNull())
        s_pRealMgrInstance = new CDlgRealCurveMgr;
    return s_pRealMgrInstance;
}

void CDlgRealCurveMgr::DestroyInstance()
{
    if (!s_pRealMgrInstance.isNull())
        s_pRealMgrInstance->deleteLater();
    // Cleared at once although the deletion waits for the event loop; a GetInstance call in
    // between gets a new window, not the dying one.
    s_pRealMgrInstance = nullptr;
}

void CDlgRealCurveMgr::slChangedLayoutMode()
{
    // Deleting a layout item does not delete its widget: the panels belong to the window and are
    // placed again below.
    while (QLayoutItem *pItem = m_pLayout->takeAt(0))
        delete pItem;
    const QList<CURVE_PANEL_PLACE_S> lstPlaces = CurvePanelPlaces(g_stSysPara.SplitNum);
    if (lstPlaces.isEmpty()) {
        qDebug() << "Err Curv Split Num:" << g_stSysPara.SplitNum;
        for (CDlgRealDataCurve *pPanel : m_arrPanels)
            pPanel->hide();
        return;
    }
    // Panels without a place in the chosen split stay false here and are hidden, but they keep
    // their curves.
    bool arrShown[PANEL_NUM] = {};
    for (const CURVE_PANEL_PLACE_S &stPlace : lstPlaces) {
        m_pLayout->addWidget(m_arrPanels[stPlace.nPanel], stPlace.nRow, stPlace.nColumn);
        arrShown[stPlace.nPanel] = true;
    }
    for (int i = 0; i < PANEL_NUM; ++i)
        m_arrPanels[i]->setVisible(arrShown[i]);
}

void CDlgRealCurveMgr::RefreshPanel(CDlgRealDataCurve *pPanel)
{
    const CURVE_WIN_PARA_S &stPara = pPanel->WinPara();
    if (!pPanel->IsRunning())
        return;
    // The tick is shared, but each panel has its own stopwatch and UpdateTime, so a slow panel
    // lets most ticks pass.
    if (!IsCurveRefreshDue(pPanel->Stopwatch().elapsed(), stPara.UpdateTime))
        return;
    pPanel->Stopwatch().restart();
    // Polling comes before the visibility check, so a running panel goes on recording while
    // hidden; the drawing work below is skipped for it.
    if (stPara.UpdateMode == 0)
        pPanel->PollCurveValues();
    if (!pPanel->isVisible())
        return;
    CVrxUICurve *pPlot = pPanel->Plot();
    if (stPara.Y1.AutoRange != 0)
        RescaleCurveValueAxis(pPlot->yAxis);
    if (stPara.Y2.AutoRange != 0)
        RescaleCurveValueAxis(pPlot->yAxis2);
    const qint64 nNow = QDateTime::currentMSecsSinceEpoch();
    // The time axis is in milliseconds and WinViewTime in seconds: 60 shows the last 60000 ms up
    // to now.
    if (pPanel->IsKeepLatest())
        pPlot->xAxis->setRange(double(nNow - qint64(stPara.WinViewTime) * 1000), double(nNow));
    // Old points are removed on every 11th refresh of a visible panel, as the counter must exceed
    // 10. MaxRecordTime is in hours: 2 drops points older than 7200000 ms. Curves with a zero id,
    // such as replayed ones, are left out, or their old points would vanish.
    if (++pPanel->RefreshCount() > 10) {
        pPanel->RefreshCount() = 0;
        const qint64 nLimit = nNow - qint64(stPara.MaxRecordTime) * 3600000;
        for (const CURVE_LEGEND_S *pLegend : pPanel->Legends()) {
            if (pLegend->nDeviceID != 0 && pLegend->nDataID != 0 && pLegend->pGraph != nullptr)
                pLegend->pGraph->PruneBefore(nLimit);
        }
    }
    pPlot->replot(QCustomPlot::rpQueuedRefresh);
}

bool CDlgRealCurveMgr::slTimerProc()
{
    for (CDlgRealDataCurve *pPanel : m_arrPanels)
        RefreshPanel(pPanel);
    return NeedsTick();
}

// The legend test follows the one in PollCurveValues: both ids set and an empty name. Change them
// together, or the timer may sleep while a curve still waits to be polled.
bool CDlgRealCurveMgr::NeedsTick() const
{
    if (isVisible())
        return true;
    for (CDlgRealDataCurve *pPanel : m_arrPanels) {
        if (!pPanel->IsRunning() || pPanel->WinPara().UpdateMode != 0)
            continue;
        for (const CURVE_LEGEND_S *pLegend : pPanel->Legends()) {
            if (pLegend->nDeviceID != 0 && pLegend->nDataID != 0 && pLegend->strName.isEmpty())
                return true;
        }
    }
    return false;
}

QTimer *CDlgRealCurveMgr::Timer() const
{
    return m_pTick->Timer();
}

void CDlgRealCurveMgr::showEvent(QShowEvent *pEvent)
{
    m_pTick->Wake();
    QWidget::showEvent(pEvent);
}

void CDlgRealCurveMgr::slRefreshMoniSigalData(quint32 nDeviceID, QList<KV_CRV_DATA_S> objDatas)
{
    for (CDlgRealDataCurve *pPanel : m_arrPanels) {
        // isHidden() is true for a panel hidden itself, not for one whose window is closed, so
        // panels of the current split go on collecting pushed samples while the window is hidden.
        // Panels in mode 0 poll instead and would get values twice.
        if (pPanel->isHidden() || !pPanel->IsRunning() || pPanel->WinPara().UpdateMode == 0)
            continue;
        for (const KV_CRV_DATA_S &stData : qAsConst(objDatas))
            pPanel->AddCurveData(nDeviceID, stData.strName, stData.nDataID, stData.nTime, stData.fValue);
    }
}

void CDlgRealCurveMgr::LoadCurveCfg()
{
    for (int i = 0; i < PANEL_NUM; ++i) {
        CDlgRealDataCurve *pPanel = m_arrPanels[i];
        pPanel->ClearLegends();
        QList<CURVE_DATA_PARA_S> lstCfgs;
        GetCurveDataCfgs(lstCfgs);
        for (const CURVE_DATA_PARA_S &stCfg : qAsConst(lstCfgs)) {
            // spsn is compared with the panel index, so an entry with spsn 2 goes to the third
            // panel; one matching no index is not shown. The empty name makes the curve eligible
            // for polling.
            if (stCfg.spsn == quint32(i))
                pPanel->AddLegend(stCfg.DeviceID, stCfg.DataID, QString(), stCfg.Color, stCfg.IsRightY != 0);
        }
    }
    m_pTick->Wake();
}

CCurveGraph *CDlgRealCurveMgr::AddLegend(quint32 nDeviceID, quint32 nDataID, const QString &strName,
                                         const QString &strColor, bool bRightAxis)
{
    // Curves added or deleted one at a time concern the first panel; deleting by device reaches
    // every panel.
    CCurveGraph *pGraph = m_arrPanels[0]->AddLegend(nDeviceID, nDataID, strName, strColor, bRightAxis);
    m_pTick->Wake();
    return pGraph;
}

bool CDlgRealCurveMgr::DelLegend(quint32 nDeviceID, quint32 nDataID, const QString &strName)
{
    return m_arrPanels[0]->DelLegend(nDeviceID, nDataID, strName);
}

void CDlgRealCurveMgr::DelDeviceLegends(quint32 nDeviceID)
{
    for (CDlgRealDataCurve *pPanel : m_arrPanels)
        pPanel->DelDeviceLegends(nDeviceID);
}

void CDlgRealCurveMgr::RefreshLegendLists()
{
    for (CDlgRealDataCurve *pPanel : m_arrPanels)
        pPanel->RefreshLegendList();
}

void CDlgRealCurveMgr::AddCurveData(quint32 nDeviceID, const QString &strName, quint32 nDataID, qint64 nTime,
                                    double fValue)
{
    // Each panel decides for itself: a stopped one, or one without a matching legend, drops the
    // sample.
    for (CDlgRealDataCurve *pPanel : m_arrPanels)
        pPanel->AddCurveData(nDeviceID, strName, nDataID, nTime, fValue);
}

void CDlgRealCurveMgr::SetWindTop(bool bTop)
{
    const bool bVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, bTop);
    // Changing a window flag takes a shown window off the screen, so it is shown again; one that
    // was hidden stays hidden.
    if (bVisible) {
        hide();
        show();
    }
}
