/*
 * Declares an abstract curve panel that leaves the axis settings and the value axis editors to its
 * subclasses. A subclass constructs it, places the splitter, creates the actions it offers and
 * then calls InitPlot, which finishes by calling ApplyAxisPara. Curves are added and removed
 * through the legend methods, which keep records, graphs and table rows together.
 */
#pragma once

// The common part of the curve viewers: the plot with its time axis and two
// value axes, the legend table with colours, axis choice and statistics,
// the time editors, the cursor pair and the reference line, and images.

#include <QList>
#include <QPointer>
#include <QWidget>

class CCurveGraph;
class CDlgCursorInfo;
class CKvTableWidget;
class CVrxCursor;
class CVrxReferLine;
class CVrxUICurve;
class QAction;
class QDateTimeEdit;
class QSplitter;
class QCPRange;

// One curve of the panel, identified by device, data and name together. An empty name marks a
// plain device curve, the kind that can be stored in the configuration. The graph is owned by the
// plot, not by this record.
struct CURVE_LEGEND_S
{
    quint32 nDeviceID = 0;
    quint32 nDataID = 0;
    QString strName;
    CCurveGraph *pGraph = nullptr;
};

class CDlgCurveBase : public QWidget
{
    Q_OBJECT

public:
    // The order is the column order of the table, and the columns from COL_RESET to COL_REMOVE are
    // hidden outside legend editing.
    enum { COL_COLOR, COL_NAME, COL_RESET, COL_Y2, COL_MAX, COL_MIN, COL_AVR, COL_REMOVE, COL_COUNT };

    CDlgCurveBase(int nPanel, QWidget *pParent = nullptr);
    ~CDlgCurveBase() override;

    virtual void InitPlot();
    virtual void ApplyAxisPara() = 0;

    CCurveGraph *AddLegend(quint32 nDeviceID, quint32 nDataID, const QString &strName, const QString &strColor,
                           bool bRightAxis);
    bool DelLegend(quint32 nDeviceID, quint32 nDataID, const QString &strName);
    void DelDeviceLegends(quint32 nDeviceID);
    void ClearLegends();
    void RefreshLegendList();
    void ApplyLegendTable();

    // The display text of a record: names looked up now.
    static QString LegendDisplayText(quint32 nDeviceID, quint32 nDataID, const QString &strName);

    CVrxUICurve *Plot() const { return m_pPlot; }
    CKvTableWidget *LegendTable() const { return m_pLegendTable; }
    // The records stay owned by the panel; a pointer taken from here is dead once its curve is
    // removed.
    const QList<CURVE_LEGEND_S *> &Legends() const { return m_lstLegends; }
    QSplitter *Splitter() const { return m_pSplitter; }
    QDateTimeEdit *BeginEdit() const { return m_pBegin; }
    QDateTimeEdit *StopEdit() const { return m_pStop; }
    CDlgCursorInfo *CursorInfo() const { return m_pCursorInfo; }
    int PanelIndex() const { return m_nPanel; }

public slots:
    virtual void slAddLegend();
    virtual void slEditAxisY1() = 0;
    virtual void slEditAxisY2() = 0;
    void slEnableCursor();
    void slEnableReferLine();
    void slEditAxisTime();
    void slEditLegend();
    void slTimeAxisChanged();
    void slTblCurveSel(int row, int column);
    void slTblCurveDCicked(int row, int column);
    void slTblCurveChanged(int row, int column);
    void slBngrDateTimeChanged(const QDateTime &datetime);
    void slStopDateTimeChanged(const QDateTime &datetime);
    void slScreenshot();
    void slCopyPixmap();

protected:
    void AppendLegendRow();
    void SetEditorsFromAxis();
    int RowOfGraph(const CCurveGraph *pGraph) const;

    // When set, changes to plain device curves are also written to the stored configuration of
    // this panel.
    bool m_bWriteBack = false;
    bool m_bHisData = false;
    // Owned records; index i belongs to row i of m_pLegendTable.
    QList<CURVE_LEGEND_S *> m_lstLegends;
    QWidget *m_pPlotBox = nullptr;
    QSplitter *m_pSplitter = nullptr;
    CVrxUICurve *m_pPlot = nullptr;
    CKvTableWidget *m_pLegendTable = nullptr;
    // The actions start as null, and the slots that read them treat null as unchecked.
    QAction *m_pActLegend = nullptr;
    QAction *m_pActAdd = nullptr;
    QAction *m_pActTimeAxis = nullptr;
    QAction *m_pActReferLine = nullptr;
    QAction *m_pActCursor = nullptr;
    QDateTimeEdit *m_pBegin = nullptr;
    QDateTimeEdit *m_pStop = nullptr;
    // These become null by themselves if the object is deleted elsewhere, for example together
    // with the plot.
    QPointer<CVrxReferLine> m_pReferLine;
    QPointer<CVrxCursor> m_pCursor;
    CDlgCursorInfo *m_pCursorInfo = nullptr;
    int m_nPanel = 0;

private:
    void BuildUI();
    // Keeps the legend beside the plot wide enough for its longest name.
    void FitLegendWidth();
};
