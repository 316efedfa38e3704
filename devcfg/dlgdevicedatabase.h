#pragma once

// The common body of a device's data-point table: search box and tool bar,
// the table with one row per data point of the project store, and the group
// bar under it. The table keeps no copy of the records: each row is read
// from and written back to the store by the data ID in its key-0 cell. The
// variants plug in their columns and rules through the virtual operations;
// the editing operations of the context menu are shared here.

#include "app/requiredseam.h"
#include "model/configrecords.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

// The looks both variants of the table give their cells: the cells the user
// edits, the Write cells, and cells that are only selectable.
inline const QColor EDIT_CELL_COLOR(224, 255, 255);
inline const QColor WRITE_CELL_COLOR(0, 255, 255);
inline const Qt::ItemFlags SEL_ENABLED = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

class CKvGroupBar;
class CKvTableWidget;
class CRegMapImport;
class CSearchBox;
class CShownValueCache;
class QAction;
class QMenu;
class QTableWidgetItem;
class QTimer;
class QToolBar;

class CDlgDeviceDataBase : public QWidget
{
    Q_OBJECT

public:
    // Rows loaded in one pass; a larger device loads in timed batches.
    static constexpr int MAX_ONE_PASS_ROWS = 10000;
    static constexpr int ROWS_PER_TICK = 1000;
    // Data ids from here on are the device's own points, never in the table.
    static constexpr quint32 FIRST_SELF_DATA_ID = 0xFFFFF000;

    CDlgDeviceDataBase(int nDeviceKindMask, QWidget *pParent = nullptr);
    ~CDlgDeviceDataBase() override;

    int GetDeviceKindMask() const { return m_nDeviceKindMask; }
    quint32 GetCurrDeviceID() const { return m_nDeviceID; }
    CKvTableWidget *Table() const { return m_pTable; }
    CKvGroupBar *GroupBar() const { return m_pGroupBar; }
    QToolBar *ToolBar() const { return m_pToolBar; }
    QMenu *ContextMenu() const { return m_pContextMenu; }

    virtual void BuildUI();
    virtual void LoadDataCfgs(bool bRefreshGroups);
    virtual void SetCurrDevice(quint32 nDeviceID) = 0;
    virtual void UpdateUserRights() = 0;
    virtual void UpdateValueCell(quint32 nDeviceID, quint32 nDataID, int nRow, const QString &strValue);
    // Where a row made for a point finds the value its cell showed last;
    // without one new rows show nothing until the device reports.
    void SetShownValues(const CShownValueCache *pShownValues) { m_pShownValues = pShownValues; }
    virtual void PasteClipboard();
    virtual bool IsTextColumn(int nColumn) = 0;
    virtual void ApplyCellEdit(int nRow, int nColumn) = 0;
    virtual bool UpdateContextActions(int nColumn) = 0;
    virtual void ShowDataCfgRow(const DEVICE_DATA_PARA_S &stData, int nRow, bool bIsNew) = 0;
    virtual void BatchModifyColumn(int nColumn, const QList<int> &objRows) = 0;
    virtual QString GetColumnTitle(int nColumn) = 0;
    virtual void AddNewDataCfgs(int nSrcRow, int nNewRow, const QString &strGroup) = 0;
    virtual void EditCell(int nRow, int nColumn) = 0;
    virtual void DragCells(const QList<int> &objSrcRows, int nSrcColumn, int nNewRow, int nNewColumn) = 0;
    virtual void HeaderOperation(int nColumn) = 0;
    virtual void WriteSelectedData() = 0;
    virtual void ApplyRowFilter(int nRow, const DEVICE_DATA_PARA_S &stData);

    // The real-time curve window sits in a higher library; the program must
    // hand in how to show it (its wiring test checks it).
    static void SetRealCurveOpener(std::function<void(QWidget *pOwner)> fnOpen);
    static bool IsRealCurveOpenerInstalled();
    static inline const CRequiredSeam s_objRealCurveOpenerSeam{"CDlgDeviceDataBase::RealCurveOpener",
                                                               &CDlgDeviceDataBase::IsRealCurveOpenerInstalled};

    // The real-time curve window's legends show their points' names; the
    // program must hand in how to refresh them after a rename (its wiring
    // test checks it).
    static void SetCurveLegendRefresher(std::function<void()> fnRefresh);
    static bool IsCurveLegendRefresherInstalled();
    static inline const CRequiredSeam s_objCurveLegendRefresherSeam{
        "CDlgDeviceDataBase::CurveLegendRefresher", &CDlgDeviceDataBase::IsCurveLegendRefresherInstalled};

    // Shows the preview of a register map for the current device and, after
    // Import, stores its points. strSource: the file, or empty for pasted rows.
    void ImportRegMap(const CRegMapImport &objMap, const QString &strSource);

    // The process-wide copy buffer, shared by every table.
    static const QList<DEVICE_DATA_PARA_S> &CopiedDataCfgs();
    static quint32 CopiedCfgDeviceID();
    static void ClearCopiedDataCfgs();

signals:
    void siCfgLoadProgress(int nValue);

public slots:
    virtual void slCoefAssist();
    void slShowDataCurve();
    void slMenuWriteData();
    void slShowDlgNewDataCfg();
    void slAddNewDataCfgForeRow();
    void slAddNewDataCfgBackRow();
    void slCopySelectedDataCfg();
    void slInsertCopiedDataCfg();
    void slPasteCopiedDataCfg();
    void slDelDataCfg();
    void slGroupBarChanged(bool bIsAll, bool bIsNon, QString strGroupName);
    void slGroupListChanged(QList<QString> objAllGroups);
    void slGroupNameChanged(QString strOld, QString strNew);
    void slShowContextMenu(const QPoint &pos);
    void slMenuSetNameBackColor();
    void slModifyGroup();
    void slBatchModify();
    void slInfoTblcellDoubleClicked(int nRow, int nColumn);
    void slDragNewDataCfg(const QList<int> &objSrcRows, int nSrcColumn, int nNewRow, int nNewColumn);
    void slInfoTblcellChanged(int nRow, int nColumn);
    void slTblHeaderOper(int nColumn);
    void slTimerLoadCfg();
    // Import Register Map… and Export Register Map…: the device's points
    // from and to a spreadsheet's CSV file.
    void slImportRegMap();
    void slExportRegMap();

protected:
    void keyPressEvent(QKeyEvent *pEvent) override;

    bool GetRowDataCfg(int nRow, DEVICE_DATA_PARA_S &stData) const;
    QList<int> GetSelectedRows(int nColumn) const;
    bool IsMultiRowSelected() const;
    // Empties the table and shows the device; false, the table disabled for
    // no device, when there is none or it is not in the store.
    bool OpenDevice(quint32 nDeviceID, DEVICE_PARA_S &stDevice);
    // Writes the commands of the selected CMD cells of the shown rows whose
    // points fnWritable passes; toast 442 when there is none to write.
    void WriteSelectedCmds(int nCmdColumn, const std::function<bool(const DEVICE_DATA_PARA_S &)> &fnWritable);
    // The cell's background colour as a point's Color; empty for none.
    static QString CellBackColorName(const QTableWidgetItem *pItem);
    bool SaveDataCfgRow(const DEVICE_DATA_PARA_S &stData, int nRow);
    static void NormalizeDataName(DEVICE_DATA_PARA_S &stData);
    // After a point was renamed: the curve legends follow when it is in the
    // curve selection.
    void RefreshCurveLegends(const DEVICE_DATA_PARA_S &stData) const;
    void CreateDataCfgRow(const DEVICE_DATA_PARA_S &stData, int nRow);
    // What a new row's Value cell shows: the point's value as its row
    // showed it last, else strNone.
    QString LastShownValue(quint32 nDataID, const QString &strNone) const;
    void SetCellBackColor(int nRow, int nColumn, const QColor &objColor);
    bool IsInCurrentGroup(const DEVICE_DATA_PARA_S &stData) const;
    void RefreshRowFilters();
    void GetRowsDataIDs(const QList<int> &objRows, QList<quint32> &objDataIDs) const;
    QString GetNewDataGroup() const;

    void MoveDataCfgRows(const QList<int> &objSrcRows, int nTargetRow);
    void ReorderDataIDs();
    void BatchModifyByValue(int nColumn, const QList<int> &objRows);
    void BatchModifyByText(int nColumn, const QList<int> &objRows);
    void SetNameBackColor();
    void PruneCopiedGroups();
    bool CanInsertCopiedCfgs() const;
    // Toast 468 and false for a normal user.
    bool CheckEditRight() const;
    void SendReloadCommand() const;
    // The two register map actions, named for the window tests.
    QAction *NewImportRegMapAction(QObject *pParent);
    QAction *NewExportRegMapAction(QObject *pParent);

    enum CONTEXT_ACTION_EN {
        ACT_WRITE = 0,
        ACT_ADD,
        ACT_ADD_BEFORE,
        ACT_ADD_AFTER,
        ACT_COPY,
        ACT_INSERT_COPIED,
        ACT_PASTE_COPIED,
        ACT_DELETE,
        ACT_NAME_COLOR,
        ACT_BATCH,
        ACT_EDIT_GROUP,
        ACT_SCALING,
        ACT_NUM
    };
    QAction *ContextAction(CONTEXT_ACTION_EN enAction) const { return m_objActions.value(enAction); }
    void ShowContextActions(std::initializer_list<CONTEXT_ACTION_EN> objActions) const;
    // Hides every context action, then shows those of the columns both tables
    // have: the row actions on the ID column, the colour on the Name column,
    // a write (and a batch change for several rows) on the CMD column. True
    // when nColumn is one of them.
    bool ShowSharedContextActions(int nColumn, int nIdColumn, int nNameColumn, int nCmdColumn) const;
    // Once, on the first request; later calls keep the menu.
    void CreateContextMenu();

    quint32 m_nDeviceID = 0;
    int m_nColumnCount = 0;
    CSearchBox *m_pSearchBox = nullptr;
    QToolBar *m_pToolBar = nullptr;
    CKvTableWidget *m_pTable = nullptr;
    CKvGroupBar *m_pGroupBar = nullptr;

    // The row of the table item an action carries; -1 for none.
    int ActionRow() const;

private:
    int m_nDeviceKindMask = 0;
    const CShownValueCache *m_pShownValues = nullptr;
    QTimer *m_pLoadTimer = nullptr;
    QMenu *m_pContextMenu = nullptr;
    QList<QAction *> m_objActions;
};
