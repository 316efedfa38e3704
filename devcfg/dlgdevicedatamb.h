#pragma once

// The data-point table of a Modbus device, master or simulated slave: 26
// columns, of which the device type and the user's choices show a part;
// live values in the Value column; commands in the CMD column that are
// written on request; a slave's fixed values written as they are typed.
// The field rules live in datapointrules, with no widget in them.

#include "devcfg/dlgdevicedatabase.h"
#include "widgets/dlgitemsel.h"

class CAddrSearchBox;

class CDlgDeviceDataMB : public CDlgDeviceDataBase
{
    Q_OBJECT

public:
    explicit CDlgDeviceDataMB(QWidget *pParent = nullptr);
    ~CDlgDeviceDataMB() override;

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
    void ApplyRowFilter(int nRow, const DEVICE_DATA_PARA_S &stData) override;

    void EditValueCell(int nRow);
    void EditCmdCell(int nRow);
    // What the row's Value cell shows, or strOtherwise while it shows no value.
    QString ShownEnumValue(int nRow, const QString &strOtherwise) const;
    // A click on a row's Write cell writes that row's command; a
    // double-click writes it once.
    void ClickWriteCell(int nRow);
    // The simulation of the rows, as the dialog opened on the first row returns it.
    void EditSimulation(const QList<int> &objRows);
    // Rows for points the shown slave learnt (the device runtime reports
    // them a tick's worth at a time).
    void AppendLearntRows(quint32 nDeviceID, const QList<quint32> &lstDataIDs);

    // The item selection dialogs of Filter Columns and Filter Data Blocks
    // run through ExecDialog; these read the lists a test can check.
    const QList<SEL_ITEM_S> &BlockFilter() const { return m_objBlockFilter; }
    QAction *MoreColumnsAction() const { return m_pMoreColumnsAct; }
    QAction *FilterBlocksAction() const { return m_pFilterBlocksAct; }
    QAction *FilterColumnsAction() const { return m_pFilterColumnsAct; }
    QAction *LearnAction() const { return m_pLearnAct; }
    QList<QAction *> AdminActions() const { return m_objAdminActions; }

public slots:
    void slCoefAssist() override;
    void slShowDlgColumSelect();
    void slShowAllCfgColumn();
    void slShowDlgHideDataBlock();
    void slShowDlgAdvancedPara();
    void slShowDlgCopyCfg();
    void slShowDlgImportCfg();
    void slShowDlgExportCfg();
    // The cloud entries: there is no template service to reach.
    void slShowNoTemplateService();
    void slShowDlgParseFrame();
    // Decodes a typed PDU with the device's points into the Value column;
    // "OK", or the text of what is wrong with the PDU.
    QString slParseRawFrame(quint16 nBngrAddr, QByteArray objData);
    // Learn from requests, a simulated slave's setting.
    void slSetLearning(bool bOn);

private:
    // The device type's always-hidden columns: a slave has no commands or
    // polling, a master no simulation.
    bool IsAlwaysHidden(int nColumn) const;
    void PickOption(int nColumn, const QList<int> &objRows);
    void ShiftAddresses(const QList<int> &objRows);
    void ShiftBitOffsets(const QList<int> &objRows);
    void SortAddresses();
    // The learnt points first, each part in its order.
    void PutLearntFirst();
    // The display type Enum with the entries the enumeration editor returns.
    void SetEnumShowType(const DEVICE_DATA_PARA_S &stFirst, const QList<int> &objRows);
    void DuplicateDataCfgs(const QList<int> &objRows, int nNewRow);
    void CopySimulationCfg(int nSrcRow, int nDstRow);

    int m_nDeviceType = 0;
    quint16 m_nAddrUIMode = 0;
    QList<SEL_ITEM_S> m_objBlockFilter;
    QList<QAction *> m_objAdminActions;
    QAction *m_pMoreColumnsAct = nullptr;
    QAction *m_pFilterBlocksAct = nullptr;
    QAction *m_pFilterColumnsAct = nullptr;
    QAction *m_pLearnAct = nullptr;
    CAddrSearchBox *m_pAddrSearchBox = nullptr;
};
