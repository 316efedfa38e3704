#pragma once

// The alarm page: the alarm table in pages of 30 rows, either the active
// alarms (still triggered or not yet confirmed) or the history of finished
// ones, with confirm one (double-click on Confirmed), confirm all, clear
// (administrator), CSV export of the shown view and the alarm
// configuration (administrator). It only reads the table, through its own
// connection; confirm and clear go to the core services, which own every
// write, and their change report refreshes the active view: at once while
// the page is visible, at most once per 100 ms tick, and when the page is
// shown again if it was hidden, so a busy alarm table costs nothing unseen.

#include "services/alarmrecords.h"

#include <QElapsedTimer>
#include <QModelIndex>
#include <QWidget>

class CKvTableView;
class DbPage;
class NavPage;
class QAction;
class QTimer;

class CDlgAlarmData : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgAlarmData(QWidget *pParent = nullptr);
    ~CDlgAlarmData() override;

    ALARM_VIEW_EN CurrentView() const;
    QAction *ActiveAction() const { return m_pActAction; }
    QAction *HistoryAction() const { return m_pHisAction; }
    CKvTableView *TableView() const { return m_pTableView; }
    DbPage *PageModel() const { return m_pDbPage; }
    NavPage *NavBar() const { return m_pNavPage; }

signals:
    void siAlarmConfirm(quint32 nAlarmID);
    void siClearAllAlarm();

public slots:
    void slTransToActAlarm();
    void slTransToHisAlarm();
    void slChangedAlarmType(int nType);
    void slCfgAlarmInfo();
    void slClearAllAlarmInfo();
    void slConfirmAllAlarm();
    void slDoubleClicked(const QModelIndex &index);
    void slExportfTblData();
    void slAlarmRecordChanged();

protected:
    void showEvent(QShowEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;

private:
    void BuildUI();
    // The columns across the whole table, each as wide as its contents need.
    void FitColumns();
    void ReloadActiveView();

    QAction *m_pActAction = nullptr;
    QAction *m_pHisAction = nullptr;
    CKvTableView *m_pTableView = nullptr;
    DbPage *m_pDbPage = nullptr;
    NavPage *m_pNavPage = nullptr;
    // A change report not yet shown, the time of the last reload for one,
    // and the timer that brings a report within the tick up to date.
    bool m_bReloadWanted = false;
    QElapsedTimer m_objLastReload;
    QTimer *m_pReloadTimer = nullptr;
};
