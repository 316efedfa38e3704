#pragma once

// Lists every configured channel, serial or network, with its nickname and
// live state; opens a channel's parameters, starts and stops channels, and
// adds and removes network channels.

#include <QDialog>
#include <QString>

class CKvTableWidget;
class QAction;
class QToolBar;

class CDlgLinkMgr : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgLinkMgr(QWidget *pParent = nullptr);

    // The state of a channel as it is shown: its name, and in the fault
    // state why (a TCP server that cannot listen), when the channel says.
    static QString PortStateText(const QString &strPortName, quint16 nState);
    // Whether the channel in that state runs (its CTRL stops it) or not (its CTRL starts it).
    static bool IsPortRunning(const QString &strPortName, quint16 nState);

    CKvTableWidget *Table() const { return m_pTable; }
    QAction *ComAction() const { return m_pComAct; }
    QAction *NetAction() const { return m_pNetAct; }
    QAction *AddNetAction() const { return m_pAddNetAct; }
    QAction *DelNetAction() const { return m_pDelNetAct; }
    QAction *RefreshAction() const { return m_pRefreshAct; }

public slots:
    void slShowCOMList();
    void slShowNetList();
    void slAddOnePortLink();
    void slDelPortLink();
    void slRefreshPortList();
    void slShowPortParaSet(int nRow, int nColumn);
    void slCtrlPortState(int nRow, int nColumn);
    void slLinkTblcellChanged(int nRow, int nColumn);
    void slPortStateChanged(const QString &strPortName, quint16 nState, qint64 nTime);

protected:
    virtual void BuildUI();

private:
    // Fills a row of the table, which the lists size beforehand.
    void AddPortRow(int nRow, const QString &strName, const QString &strRemarks, bool bEnabled);
    void ShowCOMList(bool bRefresh);
    void ShowNetList();
    void FitNicknameColumn();
    void UpdateStateCell(quint16 nState, int nRow);
    QString RowName(int nRow) const;
    void ClearTable();

    CKvTableWidget *m_pTable = nullptr;
    QAction *m_pComAct = nullptr;
    QAction *m_pNetAct = nullptr;
    QAction *m_pRefreshAct = nullptr;
    QAction *m_pAddNetAct = nullptr;
    QAction *m_pDelNetAct = nullptr;
};
