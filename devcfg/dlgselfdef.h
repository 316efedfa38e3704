#pragma once

// The frame test window: free-form Modbus requests (user-defined commands)
// of a master device, edited straight into the project store, sent once or
// in a loop by the device runtime, each answer's response time shown per
// command and, on request, plotted on the real-time curves. Only the
// administrator changes the commands; both roles may send them.

#include "model/configrecords.h"

#include <QList>
#include <QPair>
#include <QWidget>

class CKvTableWidget;
class CWgDevSel;
class QAction;
class QLineEdit;
class QToolBar;

class CDlgSelfDef : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgSelfDef(QWidget *pParent = nullptr);

    // Wide enough for every column of the table: the window opens so.
    QSize sizeHint() const override;

    quint32 CurrDeviceID() const { return m_nCurrDeviceID; }
    CKvTableWidget *Table() const { return m_pTable; }
    CWgDevSel *DevSel() const { return m_pDevSel; }
    QAction *SendAction() const { return m_pSendAct; }
    QAction *AddAction() const { return m_pAddAct; }
    QAction *RemoveAction() const { return m_pRemoveAct; }
    QAction *LoopAction() const { return m_pLoopAct; }
    QAction *CurveAction() const { return m_pCurveAct; }
    QLineEdit *PduEdit(int nRow) const;

signals:
    // Requests to the real-time curve window.
    void siAddLegend(quint32 nDeviceID, quint32 nDataID, const QString &strName, const QString &strUnit,
                     int nAxis);
    void siDelLegend(quint32 nDeviceID, quint32 nDataID, const QString &strName);
    void siAddCurveData(quint32 nDeviceID, const QString &strName, quint32 nDataID, qint64 nTime,
                        double fValue);
    void siShowCurve();

public slots:
    void slDevListChanged();
    void slDevIDChanged(quint32 nDevID);
    void slSendInputData();
    void slNewCfgRow();
    void slDelCfgRow();
    void slShowDlgCurve();
    void slCurveChanged(int nRow, int nColumn);
    void slInfoChanged(int nRow, int nColumn);
    void slCmdChanged();
    void slRefreshSelfDeviceData(quint32 nDeviceID, quint32 nDataID, qint32 nDelayTime);

private:
    void BuildUI();
    void AddCmdRow(const SELF_CMD_PARA_S &stCmd);
    QList<SELF_CMD_PARA_S> TableCmds() const;
    void SaveCmdRows();
    void ReloadCmdRows();
    void UpdateSendState();
    void SetCellChangeWatch(bool bOn);
    bool CheckEditRight() const;

    CKvTableWidget *m_pTable = nullptr;
    QAction *m_pSendAct = nullptr;
    QAction *m_pAddAct = nullptr;
    QAction *m_pRemoveAct = nullptr;
    QAction *m_pLoopAct = nullptr;
    QAction *m_pCurveAct = nullptr;
    quint32 m_nCurrDeviceID = 0;
    QList<QPair<quint32, quint32>> m_objCurveList;
    CWgDevSel *m_pDevSel = nullptr;
    QMetaObject::Connection m_objCellChanged;
};
