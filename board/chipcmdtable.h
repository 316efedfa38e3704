#pragma once

// A list of commands, one row per bound data point, each with its own command
// value and pause; sent row by row once or over and over.

#include "board/chipdata.h"
#include "board/chiptablestyle.h"

#include <QColor>
#include <QWidget>

class CChipTableFitter;
class CKvTableWidget;
class QPushButton;
class QTimer;

class CChipCMDTable : public QWidget, public CChipData
{
    Q_OBJECT

public:
    explicit CChipCMDTable(QWidget *pParent = nullptr);

    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;

    CKvTableWidget *table() const { return m_pTable; }
    QPushButton *singleButton() const { return m_pSingleBtn; }
    QPushButton *cycleButton() const { return m_pCycleBtn; }
    QTimer *stepTimer() const { return m_pStepTimer; }
    int currentRow() const { return m_nCurrRow; }

public slots:
    void slStartSendCmd();
    void slCycleSendCmd();
    void slCmdStateCtrl();
    void slTblChanged(int nRows, int nColumns);
    void slEditCmdEvent(int nRow, int nColumn);

private:
    void BuildUI();
    void ResetSendState();
    void startRun(bool bCyclic);
    QString cellText(int nRow, int nColumn) const;
    void restyle();

    QPushButton *m_pSingleBtn = nullptr;
    QPushButton *m_pCycleBtn = nullptr;
    CKvTableWidget *m_pTable = nullptr;
    CChipTableFitter *m_pFitter = nullptr;
    int m_nCurrRow = -1;
    CHIP_CMD_LIST_LOOK_S m_stLook;
    QTimer *m_pStepTimer = nullptr;
    bool m_bCyclic = false;
    // A failed write is told once per run, not at every cycle.
    bool m_bFailureTold = false;
};
