/*
 * Holds one axis's parameters as table cells between the constructor, which fills them from
 * stPara, and GetPara, which builds a new structure from them; the caller's structure is never
 * changed, so the caller stores the result itself after acceptance.
 */
#pragma once

// One value axis's settings: automatic range or fixed bounds and two
// optional alarm lines.

#include "app/syspara.h"

#include <QDialog>

class CKvTableWidget;
class QPushButton;
class SwitchButton;

class CDlgCurveYAxisMgr : public QDialog
{
    Q_OBJECT

public:
    // The values are table row numbers and also index the label list in BuildUI; ROW_COUNT has to
    // stay last.
    enum { ROW_AUTO, ROW_LOWER, ROW_TOP, ROW_UP_SWITCH, ROW_UP_VALUE, ROW_DN_SWITCH, ROW_DN_VALUE, ROW_COUNT };

    CDlgCurveYAxisMgr(const QString &strTitle, const CURVE_AXIS_PARA_S &stPara, QWidget *pParent = nullptr);

    CURVE_AXIS_PARA_S GetPara() const;
    CKvTableWidget *Table() const { return m_pTable; }
    SwitchButton *AutoSwitch() const { return m_pAuto; }

protected slots:
    void slParaChanged(int row, int column);
    void slRangeModeChanged();
    void slAlarmUpModeChanged();
    void slAlarmDnModeChanged();

private:
    void BuildUI(const CURVE_AXIS_PARA_S &stPara);
    void SetNumberCell(int nRow, double fValue);
    double CellNumber(int nRow) const;
    void SetEditable(int nRow, bool bEditable);

    SwitchButton *m_pAuto = nullptr;
    SwitchButton *m_pAlarmUp = nullptr;
    SwitchButton *m_pAlarmDn = nullptr;
    CKvTableWidget *m_pTable = nullptr;
    QPushButton *m_pOk = nullptr;
    QPushButton *m_pCancel = nullptr;
};
