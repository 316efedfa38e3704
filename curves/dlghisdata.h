#pragma once

// Page 3 of the main window: the history data browser. It shows one day and
// one device of the daily history files at a time, newest row first, 30 rows
// a page, optionally within a time-of-day window; from its toolbar the user
// chooses the recorded points, hides columns, sees the overview, opens the
// history curves, exports several devices as CSV, prints the table and edits
// the history parameters. Only the shown day's file is held open.

#include <QList>
#include <QStringList>
#include <QTime>
#include <QVariantList>
#include <QWidget>

class CKvTableView;
class CWgDevSel;
class DbPage;
class NavPage;
class QAction;
class QDate;
class QDateEdit;
class QLabel;
class QToolBar;

class CDlgHisData : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgHisData(QWidget *pParent = nullptr);
    ~CDlgHisData() override;

    // Fills the maximum, minimum and average of every column record over the
    // shown table and window, all columns in one pass over the rows.
    void CalcDataSummary();

    quint32 CurrentDeviceID() const { return m_nDeviceID; }
    // Each record: {column name, display name, maximum, minimum, average}.
    const QList<QStringList> &ColumnList() const { return m_lstColumns; }
    // The connection of the day shown; empty when the view shows nothing.
    QString ShownConnName() const { return m_strShownConn; }
    QTime WindowBegin() const { return m_objBegin; }
    QTime WindowEnd() const { return m_objEnd; }

    QToolBar *ToolBar() const { return m_pToolBar; }
    QDateEdit *DateEdit() const { return m_pDateEdit; }
    QAction *TimeRangeAction() const { return m_pActTimeRange; }
    CWgDevSel *DevSel() const { return m_pDevSel; }
    CKvTableView *TableView() const { return m_pTableView; }
    DbPage *PageModel() const { return m_pDbPage; }
    NavPage *NavBar() const { return m_pNavPage; }
    QLabel *TitleLabel() const { return m_pTitle; }

signals:
    void siGetDeviceFieldNames(quint32 nDeviceID, QStringList &objAllFields);

public slots:
    void slDevListChanged();
    void slAddHisData();
    void slDevIDChanged(quint32 nDevID);
    void slDateSelChanged(const QDate &objDate);
    void slLastDay();
    void slNextDay();
    void slUpdateTblData();
    void slSelDateTimeRange();
    void slFilterTblData();
    void slShowHisDataSummary();
    void slShowDataCurve();
    void slExportfTblData();
    void slExportResult(bool bSuccess);
    void slPrintfTblData();
    void slEditAdvPara();

protected:
    void showEvent(QShowEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;

private:
    void InitUI();
    void FitColumns();
    void RefreshDevSel();
    // Empties the view and lets go of the day's file.
    void ClearView();

    quint32 m_nDeviceID = 0;
    QTime m_objBegin;
    QTime m_objEnd;
    QList<QStringList> m_lstColumns;
    QString m_strShownConn;
    // The clause the shown table is read with, values bound apart.
    QString m_strWhereSql;
    QVariantList m_lstWhereValues;

    QToolBar *m_pToolBar = nullptr;
    QDateEdit *m_pDateEdit = nullptr;
    QAction *m_pActTimeRange = nullptr;
    CWgDevSel *m_pDevSel = nullptr;
    QLabel *m_pTitle = nullptr;
    CKvTableView *m_pTableView = nullptr;
    DbPage *m_pDbPage = nullptr;
    NavPage *m_pNavPage = nullptr;
};
