#pragma once

// Edits how one data point of a simulated slave makes its values: the
// strategy, its coefficients, timing, random zone, limits, data set or bound
// point. An explanatory picture and a 1000-point example curve computed by
// the runtime's own formulas show the effect before OK. Stores nothing: the
// caller reads GetSimulPara after an accepted run. Row rules: simulrules.

#include "model/configrecords.h"

#include <QDialog>

class CKvTableWidget;
class QCPGraph;
class QCustomPlot;
class QLabel;
class QPushButton;
class QTabBar;

class CDlgSimulData : public QDialog
{
    Q_OBJECT

public:
    CDlgSimulData(const DEVICE_DATA_PARA_S *pData, QWidget *pParent = nullptr);

    DATA_SIMUL_PARA_S GetSimulPara() const;

    CKvTableWidget *Table() const { return m_pTable; }
    QCustomPlot *Plot() const { return m_pPlot; }
    QCPGraph *Graph() const { return m_pGraph; }
    QTabBar *TabBar() const { return m_pTabBar; }
    QLabel *Picture() const { return m_pPicture; }
    quint16 CurrStrategy() const { return m_nStrategy; }

public slots:
    void slStrategyChanged(int nStrategy);
    void slTimeBngrChanged(int nIndex);
    void slTblInfoChanged(int nRow, int nColumn);
    void slTblInfoDClicked(int nRow, int nColumn);
    void slInfoDesChanged(int nIndex);

private:
    void BuildUI();
    void ShowSimulPara();
    void ShowStrategyPicture(int nStrategy);
    void RefreshDemoCurve();
    void SetRow(int nRow, int nLabelMsg, const QString &strValue, bool bTyped);
    QString CellText(int nRow) const;
    void SetCellText(int nRow, const QString &strText);
    void PickStrategy();
    void PickEnumValue();
    void EditDataSet();
    void PickBindPoint();

    const DEVICE_DATA_PARA_S *m_pData = nullptr;
    QTabBar *m_pTabBar = nullptr;
    QLabel *m_pPicture = nullptr;
    QCustomPlot *m_pPlot = nullptr;
    QCPGraph *m_pGraph = nullptr;
    CKvTableWidget *m_pTable = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
    quint32 m_nBindDeviceID = 0;
    quint32 m_nBindDataID = 0;
    quint16 m_nStrategy = 0;
    bool m_bCorrecting = false;
};
