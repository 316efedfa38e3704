#pragma once

// "Advanced Parameters of Plot": a real-time panel's refresh mode, refresh
// interval, maximum record time and visible window, corrected as typed.

#include "app/syspara.h"

#include <QDialog>

class CKvTableWidget;
class QPushButton;

class CDlgCurveBaseParaMgr : public QDialog
{
    Q_OBJECT

public:
    enum { ROW_MODE, ROW_UPDATE_TIME, ROW_MAX_RECORD, ROW_WIN_VIEW, ROW_COUNT };

    CDlgCurveBaseParaMgr(const CURVE_WIN_PARA_S &stPara, QWidget *pParent = nullptr);

    CURVE_WIN_PARA_S GetPara() const { return m_stPara; }
    CKvTableWidget *Table() const { return m_pTable; }

protected slots:
    void slParaChanged(int row, int column);
    void slTblDClicked(int row, int column);

private:
    void BuildUI();
    void SetValueCell(int nRow, quint32 nValue);
    quint32 CellValue(int nRow) const;

    CKvTableWidget *m_pTable = nullptr;
    QPushButton *m_pOk = nullptr;
    QPushButton *m_pCancel = nullptr;
    CURVE_WIN_PARA_S m_stPara;
};
