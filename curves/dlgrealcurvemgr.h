#pragma once

// The real-time curve window: four curve panels, one to four of them shown,
// driven by one 100 ms timer, and the only receiver of the devices' curve
// samples. One instance per process.
//
// The timer sleeps while the window is hidden and no running panel polls a
// data point; showing the window or giving it curves wakes it.

#include "comm/runtimerecords.h"

#include <QList>
#include <QWidget>

class CCurveGraph;
class CDlgRealDataCurve;
class QGridLayout;
class CSleepingTick;
class QTimer;

class CDlgRealCurveMgr : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PANEL_NUM = 4;

    static CDlgRealCurveMgr *GetInstance();
    // Schedules the window for deletion when it exists.
    static void DestroyInstance();

    // Rebuilds every panel's curves from the project's curve selection.
    void LoadCurveCfg();
    CCurveGraph *AddLegend(quint32 nDeviceID, quint32 nDataID, const QString &strName, const QString &strColor,
                           bool bRightAxis);
    bool DelLegend(quint32 nDeviceID, quint32 nDataID, const QString &strName);
    void DelDeviceLegends(quint32 nDeviceID);
    void RefreshLegendLists();
    void AddCurveData(quint32 nDeviceID, const QString &strName, quint32 nDataID, qint64 nTime, double fValue);
    void SetWindTop(bool bTop);

    CDlgRealDataCurve *Panel(int nIndex) const { return m_arrPanels[nIndex]; }
    QGridLayout *Grid() const { return m_pLayout; }
    QTimer *Timer() const;

public slots:
    void slChangedLayoutMode();
    // Refreshes the panels; false when the next tick has nothing to do.
    bool slTimerProc();
    void slRefreshMoniSigalData(quint32 nDeviceID, QList<KV_CRV_DATA_S> objDatas);

protected:
    void showEvent(QShowEvent *pEvent) override;

private:
    CDlgRealCurveMgr();
    void RefreshPanel(CDlgRealDataCurve *pPanel);
    // Whether a tick has anything to do: a shown window, or a running panel
    // that polls the values of its data points.
    bool NeedsTick() const;

    QGridLayout *m_pLayout = nullptr;
    CDlgRealDataCurve *m_arrPanels[PANEL_NUM] = {};
    CSleepingTick *m_pTick = nullptr;
};
