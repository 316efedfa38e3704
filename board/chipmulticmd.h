#pragma once

// A list of parameters, one row per bound data point: the user edits any
// values, then writes every row at once with Apply.

#include "board/chipdata.h"
#include "board/chiptablestyle.h"

#include <QColor>
#include <QWidget>

class CChipTableFitter;
class CKvTableWidget;
class ColorButton;

class CChipMultiCMD : public QWidget, public CChipData
{
    Q_OBJECT

public:
    explicit CChipMultiCMD(QWidget *pParent = nullptr);

    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;

    CKvTableWidget *table() const { return m_pTable; }
    ColorButton *applyButton() const { return m_pApplyBtn; }

public slots:
    void slStartSendCmd();
    void slEditCmdEvent(int nRow, int nColumn);

private:
    void BuildUI();
    int firstRowOf(quint32 nDeviceID, quint32 nDataID) const;
    QString cellText(int nRow, int nColumn) const;
    void restyle();

    ColorButton *m_pApplyBtn = nullptr;
    CKvTableWidget *m_pTable = nullptr;
    CChipTableFitter *m_pFitter = nullptr;
    CHIP_CMD_LIST_LOOK_S m_stLook;
};
