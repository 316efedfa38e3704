#pragma once

// The table of every alarm configuration: add and remove alarms, rename
// them, pick type and level, switch manual confirmation and the voice
// prompt, type the delays, open the condition editor, choose the output
// points, edit the alarm type names and switch the major-alarm pop-up.
// Every edit goes to the project store at once; an edit the store does not
// keep is reported and its row shown as stored. For administrators only:
// a normal user gets a view in which nothing can be changed.

#include "model/configrecords.h"

#include <QDialog>

class CKvTableWidget;
class QAction;

class CDlgAlarmCfg : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgAlarmCfg(QWidget *pParent = nullptr);

    CKvTableWidget *Table() const { return m_pTable; }
    QAction *PopUpAction() const { return m_pPopUpAction; }
    QList<QAction *> EditActions() const { return m_lstEditActions; }

    // The summary texts of the Cond. and Output cells.
    static bool HasActiveCondition(const ALARM_PARA_S &stAlarm);
    static QString OutputToolTip(const ALARM_PARA_S &stAlarm);

public slots:
    void slNewAlarm();
    void slDelAlarm();
    void slCfgAlarmType();
    void slAlarmCfgTblDoubleClicked(int nRow, int nColumn);
    void slAlarmCfgTblcellChanged(int nRow, int nColumn);
    void slPopUpCheck();

private:
    void BuildUI();
    void LoadAlarmTable();
    void AddAlarmRow(const ALARM_PARA_S &stAlarm);
    void FillAlarmRow(int nRow, const ALARM_PARA_S &stAlarm);
    bool RowAlarm(int nRow, ALARM_PARA_S &stAlarm) const;
    // Writes the record and reads it back; a record the store did not keep
    // is reported and the row (or the table, when the alarm is gone) reloaded.
    bool StoreAlarm(int nRow, const ALARM_PARA_S &stAlarm);
    bool CanEdit() const;

    CKvTableWidget *m_pTable = nullptr;
    QAction *m_pPopUpAction = nullptr;
    QList<QAction *> m_lstEditActions;
    bool m_bFilling = false;
    bool m_bAdmin = false;
};
