#pragma once

// One of the four panels of the real-time curve window: a curve viewer with
// a toolbar and a context menu, its own refresh and axis settings, and
// export and replay of its curves as CSV files.

#include "curves/dlgcurvebase.h"

#include <QElapsedTimer>

struct CURVE_WIN_PARA_S;
class QMenu;
class QToolBar;

class CDlgRealDataCurve : public CDlgCurveBase
{
    Q_OBJECT

public:
    CDlgRealDataCurve(int nPanel, QWidget *pParent = nullptr);

    void ApplyAxisPara() override;

    // A point for the first curve of that device, data point and name.
    void AddCurveData(quint32 nDeviceID, const QString &strName, quint32 nDataID, qint64 nTime, double fValue);
    // The refresh-mode-0 poll: the current value of every data-point curve.
    void PollCurveValues();

    // Writes the panel's curves to the file; the message id of the outcome
    // (526 written, 527 failed).
    int ExportCurves(const QString &strFile);
    // Adds the curves of a file written by export; the message id of a
    // refusal, else 0.
    int ReplayCurves(const QString &strFile);

    CURVE_WIN_PARA_S &WinPara() const;
    bool IsRunning() const;
    bool IsKeepLatest() const;
    QElapsedTimer &Stopwatch() { return m_objStopwatch; }
    int &RefreshCount() { return m_nRefreshCount; }
    QToolBar *ToolBar() const { return m_pToolBar; }
    QAction *StartAction() const { return m_pActStart; }
    QAction *KeepLatestAction() const { return m_pActLatest; }
    QMenu *ContextMenu();

signals:
    void siChangedLayout();

public slots:
    void slReturnLatest();
    void slEditAxisY1() override;
    void slEditAxisY2() override;
    void slEditAdvPara();
    void slClearAllLegendData();
    void slImportLegndData();
    void slExportLegndData();
    void slStartCtrl();
    void slToolBarCtrl();
    void slShowMenu(const QPoint &pos);
    void slSelSplit1Mode();
    void slSelSplit2Mode();
    void slSelSplit3Mode();
    void slSelSplit4Mode();

private:
    void BuildUI();
    QAction *NewAction(const char *pIcon, int nMsgID, bool bCheckable, bool bChecked);
    void SelectSplit(quint32 nSplit);
    void RescaleToVisible();

    QAction *m_pActLatest = nullptr;
    QAction *m_pActStart = nullptr;
    QAction *m_pActScreenshot = nullptr;
    QAction *m_pActCopy = nullptr;
    QAction *m_pActReplay = nullptr;
    QAction *m_pActExport = nullptr;
    QAction *m_pActY1 = nullptr;
    QAction *m_pActY2 = nullptr;
    QAction *m_pActClearAll = nullptr;
    QAction *m_pActAdvPara = nullptr;
    QAction *m_pActToolBar = nullptr;
    QElapsedTimer m_objStopwatch;
    int m_nRefreshCount = 0;
    QToolBar *m_pToolBar = nullptr;
    QMenu *m_pMenu = nullptr;
};
