#pragma once

// The data-point table of host devices: points that live only inside the
// program and get their values by writes. Six columns (ID, Name, Value,
// CMD, Write, Unit); the text of a CMD cell is written as the point's new
// value. One table serves every host device; SetCurrDevice switches it.

#include "devcfg/dlgdevicedatabase.h"

class CDlgDeviceDataHost : public CDlgDeviceDataBase
{
    Q_OBJECT

public:
    enum COLUMN_EN { COL_ID = 0, COL_NAME, COL_VALUE, COL_CMD, COL_WRITE, COL_UNIT, COL_NUM };
    // Copies made by one Add Data at most.
    static constexpr int MAX_NEW_DATA_COUNT = 10000;

    explicit CDlgDeviceDataHost(QWidget *pParent = nullptr);
    ~CDlgDeviceDataHost() override;

    void BuildUI() override;
    void SetCurrDevice(quint32 nDeviceID) override;
    void UpdateUserRights() override;
    bool IsTextColumn(int nColumn) override;
    void ApplyCellEdit(int nRow, int nColumn) override;
    bool UpdateContextActions(int nColumn) override;
    void ShowDataCfgRow(const DEVICE_DATA_PARA_S &stData, int nRow, bool bIsNew) override;
    void BatchModifyColumn(int nColumn, const QList<int> &objRows) override;
    QString GetColumnTitle(int nColumn) override;
    void AddNewDataCfgs(int nSrcRow, int nNewRow, const QString &strGroup) override;
    void EditCell(int nRow, int nColumn) override;
    void DragCells(const QList<int> &objSrcRows, int nSrcColumn, int nNewRow, int nNewColumn) override;
    void HeaderOperation(int nColumn) override;
    void WriteSelectedData() override;

    QAction *AddDataAction() const { return m_pAddDataAct; }
    QAction *DeleteDataAction() const { return m_pDeleteDataAct; }

private:
    QAction *m_pAddDataAct = nullptr;
    QAction *m_pDeleteDataAct = nullptr;
    QAction *m_pImportRegMapAct = nullptr;
};
