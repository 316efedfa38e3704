#pragma once

// Edits the three conditions of one alarm and the two relations joining
// them: one 13-row table per condition whose rows show as its Enable and
// Dynamic Threshold switches and trigger mode ask, data points chosen by a
// double-click, and OK refused with a toast while an enabled condition is
// incomplete. The caller takes GetResult() after an accepted run.

#include "model/configrecords.h"
#include "services/alarmconditionform.h"

#include <QDialog>

class CKvTableWidget;
class CPubComboBox;
class QPushButton;
class SwitchButton;

class CDlgAlarmCondition : public QDialog
{
    Q_OBJECT

public:
    CDlgAlarmCondition(const ALARM_PARA_S &stAlarm, QWidget *pParent = nullptr);

    // The record with the three tables and the two relations read back.
    ALARM_PARA_S GetResult() const;

    CKvTableWidget *ConditionTable(int nIndex) const { return m_apTables[nIndex]; }
    SwitchButton *EnableSwitch(int nIndex) const;
    SwitchButton *DynamicSwitch(int nIndex) const;
    CPubComboBox *ModeBox(int nIndex) const;
    QPushButton *RelationButton(int nIndex) const { return nIndex == 0 ? m_pRelation12 : m_pRelation23; }
    QPushButton *OkButton() const { return m_pOkBtn; }

public slots:
    void slUpdateTbl1RowsState();
    void slUpdateTbl2RowsState();
    void slUpdateTbl3RowsState();
    void slUpdateTbl1Enable();
    void slUpdateTbl2Enable();
    void slUpdateTbl3Enable();
    void slConfirmState();
    void slRatation1Proc();
    void slRatation2Proc();
    void slCont1TblDoubleClicked(int nRow, int nColumn);
    void slCont2TblDoubleClicked(int nRow, int nColumn);
    void slCont3TblDoubleClicked(int nRow, int nColumn);

private:
    void BuildUI();
    void FillConditionTable(int nIndex);
    void ApplyRowRules(int nIndex);
    void ChoosePoint(int nIndex, int nRow, int nColumn);
    ALARM_CONDITION_S &Condition(int nIndex);
    const ALARM_CONDITION_S &Condition(int nIndex) const;
    ALARM_COND_FORM_S FormOf(int nIndex) const;
    QString CellText(int nIndex, int nRow) const;
    void SetCellText(int nIndex, int nRow, const QString &strText);

    ALARM_PARA_S m_stAlarm;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    QPushButton *m_pRelation12 = nullptr;
    QPushButton *m_pRelation23 = nullptr;
    CKvTableWidget *m_apTables[3] = {nullptr, nullptr, nullptr};
};
