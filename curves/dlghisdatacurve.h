#pragma once

// The one history curve window of the program: the values of the chosen data
// points over a range of whole days, read from the daily history files, long
// curves thinned to the highest and lowest sample of each group; exported
// history files can be replayed into it as free curves. Closing only hides it.

#include "curves/dlgcurvebase.h"

#include <QDate>

class QComboBox;
class QDateEdit;
class QToolBar;

class CDlgHisDataCurve : public CDlgCurveBase
{
    Q_OBJECT

public:
    static CDlgHisDataCurve *GetInstance();
    // Schedules the window for deletion when it exists.
    static void DestroyInstance();

    void ApplyAxisPara() override;

    // The samples of a data point (its non-empty values) in the files of the
    // days from objStart to objEnd.
    static qint64 CountHisSamples(const QDate &objStart, const QDate &objEnd, quint32 nDeviceID, quint32 nDataID);

    // Adds the curves of an exported history file; 0, or the message id of
    // the refusal (406, 1011, 1012).
    int ReplayFile(const QString &strFile);

    QToolBar *ToolBar() const { return m_pToolBar; }
    QComboBox *RangeBox() const { return m_pRangeBox; }
    QDateEdit *StartEdit() const { return m_pStartEdit; }
    QDateEdit *EndEdit() const { return m_pEndEdit; }

public slots:
    void slAddLegend() override;
    void slEditAxisY1() override;
    void slEditAxisY2() override;
    void slImportLegndData();
    void slDateTypeChanged(int nIndex);
    void slUpdateData();

private:
    CDlgHisDataCurve();
    void InitUI();

    QToolBar *m_pToolBar = nullptr;
    QComboBox *m_pRangeBox = nullptr;
    QDateEdit *m_pStartEdit = nullptr;
    QDateEdit *m_pEndEdit = nullptr;
};
