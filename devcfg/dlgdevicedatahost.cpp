/*
 * Shows the data points of one host device as table rows and turns edits of those rows into stored
 * settings and writes. BuildUI has to run before the other methods, because they use the actions
 * and columns it sets up. An edit starts at a cell, is put into a record read afresh from the row,
 * is saved, and ends with a request for values, because the redraw clears them. A write works from
 * the table's selection instead, so a row is marked first and then written.
 */
#include "devcfg/dlgdevicedatahost.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "devcfg/dlgoneedit.h"
#include "devcfg/kvgroupbar.h"
#include "device/deviceagent.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "widgets/kvtablewidget.h"
#include "widgets/searchbox.h"

#include <QAction>
#include <QDebug>
#include <QToolBar>

namespace {

// In the order of the design's table; InitColumns places each by its key.
const TBL_COLUMN_CFG_S HostColumns[CDlgDeviceDataHost::COL_NUM] = {
    {CDlgDeviceDataHost::COL_VALUE, 100, false, false, 114}, {CDlgDeviceDataHost::COL_CMD, 100, false, false, 118},
    {CDlgDeviceDataHost::COL_WRITE, 50, false, false, 119},  {CDlgDeviceDataHost::COL_ID, 50, false, false, 115},
    {CDlgDeviceDataHost::COL_NAME, 200, false, false, 116},  {CDlgDeviceDataHost::COL_UNIT, 80, false, false, 5},
};

} // namespace

CDlgDeviceDataHost::CDlgDeviceDataHost(QWidget *pParent) : CDlgDeviceDataBase(DEV_TYPE_HOST, pParent)
{
    // COL_NUM is the enum's end marker: the columns run from 0 to 5, so it is 6. A new column
    // belongs in front of it.
    m_nColumnCount = COL_NUM;
}

CDlgDeviceDataHost::~CDlgDeviceDataHost() = default;

void CDlgDeviceDataHost::BuildUI()
{
    // Runs first, since the rest of this method adds to the base's table, search box and tool bar.
    CDlgDeviceDataBase::BuildUI();
    m_pTable->InitColumns(HostColumns, COL_NUM);
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->model()->setHeaderData(COL_CMD, Qt::Horizontal, GetMsgText(990), Qt::ToolTipRole);
    m_pSearchBox->SetSearchTable(m_pTable, COL_NAME);
    // The columns fill the page, however wide, and take their texts whole.
    m_pTable->SetFillWidth(true);

    m_pToolBar->addSeparator();
    m_pAddDataAct = m_pToolBar->addAction(QIcon(":/img/add"), GetMsgText(422));
    connect(m_pAddDataAct, &QAction::triggered, this, &CDlgDeviceDataBase::slShowDlgNewDataCfg);
    m_pDeleteDataAct = m_pToolBar->addAction(QIcon(":/img/clear"), GetMsgText(423));
    connect(m_pDeleteDataAct, &QAction::triggered, this, &CDlgDeviceDataBase::slDelDataCfg);
    m_pToolBar->addSeparator();
    connect(m_pToolBar->addAction(QIcon(":/img/realcurv_1"), GetMsgText(104)), &QAction::triggered, this,
            &CDlgDeviceDataBase::slShowDataCurve);
    m_pToolBar->addSeparator();
    // Kept in a member because UpdateUserRights enables it by user type without a null check. The
    // export action below is not kept, as nothing here changes it later.
    m_pImportRegMapAct = NewImportRegMapAction(m_pToolBar);
    m_pToolBar->addAction(m_pImportRegMapAct);
    m_pToolBar->addAction(NewExportRegMapAction(m_pToolBar));
}

void CDlgDeviceDataHost::SetCurrDevice(quint32 nDeviceID)
{
    DEVICE_PARA_S stDevice;
    // If the device cannot be opened, neither the rows are loaded nor the values requested.
    if (!OpenDevice(nDeviceID, stDevice))
        return;
    LoadDataCfgs(true);
    // Requested after the load, so that the rows exist before the values arrive for them.
    ProcCtrlCMD(nDeviceID, CTRL_CMD_REPORT_VALUES);
}

void CDlgDeviceDataHost::UpdateUserRights()
{
    const bool bAdmin = GetUserType() == USER_TYPE_ADMIN;
    m_pTable->setEditTriggers(bAdmin ? QAbstractItemView::DoubleClicked : QAbstractItemView::NoEditTriggers);
    m_pImportRegMapAct->setEnabled(bAdmin);
}

// These are the same three columns that ApplyCellEdit copies into the record; a new text column
// needs both places.
bool CDlgDeviceDataHost::IsTextColumn(int nColumn)
{
    return nColumn == COL_NAME || nColumn == COL_CMD || nColumn == COL_UNIT;
}

// Searches by key because the array is not in key order: COL_ID is 0 but stands at index 3. An
// unknown column gives an empty title.
QString CDlgDeviceDataHost::GetColumnTitle(int nColumn)
{
    for (const TBL_COLUMN_CFG_S &stColumn : HostColumns) {
        if (stColumn.nColumn == nColumn)
            return GetMsgText(stColumn.nTitleMsgID);
    }
    return QString();
}

// Draws one record into cells that already exist. Flags and alignment are set only for a new row;
// a later redraw of the same row renews texts, colours and the CMD flags.
void CDlgDeviceDataHost::ShowDataCfgRow(const DEVICE_DATA_PARA_S &stData, int nRow, bool bIsNew)
{
    auto cell = [this, nRow](int nColumn) { return m_pTable->item(nRow, nColumn); };
    if (cell(COL_ID) == nullptr)
        return;
    if (bIsNew) {
        cell(COL_ID)->setFlags(SEL_ENABLED | Qt::ItemIsDragEnabled);
        cell(COL_VALUE)->setFlags(SEL_ENABLED);
        cell(COL_WRITE)->setFlags(Qt::ItemIsEnabled);
        cell(COL_NAME)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Stored as a number, not as text, so that comparing two items puts 9 before 10.
    cell(COL_ID)->setData(Qt::DisplayRole, uint(stData.ID));
    SetCellBackColor(nRow, COL_NAME, stData.Color.isEmpty() ? QColor() : QColor(stData.Color));
    cell(COL_NAME)->setText(stData.Name);

    QTableWidgetItem *pValue = cell(COL_VALUE);
    // A new row takes over the value last shown for this ID. A redraw after an edit falls back to
    // "--" until the device reports again.
    pValue->setText(bIsNew ? LastShownValue(stData.ID, "--") : QString("--"));
    pValue->setForeground(QColor("#000000"));
    pValue->setBackground(EDIT_CELL_COLOR);

    QTableWidgetItem *pCmd = cell(COL_CMD);
    pCmd->setText(stData.CmdValue);
    pCmd->setBackground(EDIT_CELL_COLOR);
    // The conditional binds weaker than the bit-or, so the editable flag belongs to the second
    // branch only: the CMD cell of an enumeration point can be selected but not typed into.
    pCmd->setFlags(stData.ShowType == SHOW_TYPE_ENUM ? SEL_ENABLED : SEL_ENABLED | Qt::ItemIsEditable);

    QTableWidgetItem *pWrite = cell(COL_WRITE);
    pWrite->setText(GetMsgText(119));
    pWrite->setBackground(WRITE_CELL_COLOR);

    cell(COL_UNIT)->setText(stData.Unit);
}

// Reads the whole record, replaces the field of the edited column and saves the whole record
// again, so the other fields keep their stored values.
void CDlgDeviceDataHost::ApplyCellEdit(int nRow, int nColumn)
{
    DEVICE_DATA_PARA_S stData;
    if (!GetRowDataCfg(nRow, stData))
        return;
    const QTableWidgetItem *pItem = m_pTable->item(nRow, nColumn);
    const QString strText = pItem != nullptr ? pItem->text() : QString();
    switch (nColumn) {
    case COL_NAME: {
        // The name cell carries two settings, its text and its background, so a change of colour
        // alone is saved by this path too.
        stData.Color = CellBackColorName(pItem);
        stData.Name = strText;
        NormalizeDataName(stData);
        break;
    }
    case COL_CMD:
        stData.CmdValue = strText;
        break;
    case COL_UNIT:
        stData.Unit = strText;
        break;
    // Other columns leave the record as it was; the row is still saved and its values requested.
    default:
        break;
    }
    SaveDataCfgRow(stData, nRow);
    if (nColumn == COL_NAME)
        RefreshCurveLegends(stData);
    // The redraw showed "--": the device sends its stored values again.
    ProcCtrlCMD(m_nDeviceID, CTRL_CMD_REPORT_VALUES);
}

bool CDlgDeviceDataHost::UpdateContextActions(int nColumn)
{
    if (ShowSharedContextActions(nColumn, COL_ID, COL_NAME, COL_CMD))
        return true;
    // Value and Unit have nothing to offer for a single row. With several rows both get the batch
    // action, which BatchModifyColumn answers with a message for Value.
    if ((nColumn != COL_VALUE && nColumn != COL_UNIT) || !IsMultiRowSelected())
        return false;
    ShowContextActions({ACT_BATCH});
    return true;
}

void CDlgDeviceDataHost::BatchModifyColumn(int nColumn, const QList<int> &objRows)
{
    switch (nColumn) {
    case COL_CMD:
    case COL_UNIT:
        BatchModifyByText(nColumn, objRows);
        break;
    case COL_ID:
    case COL_NAME:
    case COL_VALUE:
    case COL_WRITE:
        ShowToast(GetMsgText(987));
        break;
    default:
        qDebug() << "Error: Invalid Column:" << nColumn;
        break;
    }
}

void CDlgDeviceDataHost::AddNewDataCfgs(int nSrcRow, int nNewRow, const QString &strGroup)
{
    DEVICE_DATA_PARA_S stData;
    InitNewDataCfg(m_nDeviceID, stData, nSrcRow);
    stData.ShowType = SHOW_TYPE_STRING;
    stData.Size = 0;
    // The reference row may already be in the group: a point lists a group once.
    if (!strGroup.isEmpty() && !stData.GROUPS.contains(strGroup))
        stData.GROUPS.append(strGroup);
    const int nRows = m_pTable->rowCount();
    // Only a target inside the table takes this path, with exactly one point and no question. A
    // target of -1 or of the row count goes on to the count dialog.
    if (nNewRow >= 0 && nNewRow < nRows) {
        InsertDeviceDataCfg(m_nDeviceID, stData, nNewRow);
        m_pTable->insertRow(nNewRow);
        CreateDataCfgRow(stData, nNewRow);
        return;
    }
    CDlgOneEdit objDlg(GetMsgText(511), 1, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    const int nCount = objDlg.GetValue().toInt();
    // toInt gives 0 for text that is no number, so such input is refused here as well. 10000
    // passes and 10001 does not.
    if (nCount < 1 || nCount > MAX_NEW_DATA_COUNT) {
        ShowToast(GetMsgText(513));
        return;
    }
    // New points go directly behind the reference row. With 10 rows, reference row 3 gives 4, row
    // 9 gives 10, and no reference row (-1) gives 10, the end.
    const int nInsertAt = nSrcRow < 0 ? nRows : std::min(nSrcRow + 1, nRows);
    QList<DEVICE_DATA_PARA_S> lstNew;
    lstNew.reserve(nCount);
    for (int i = 0; i < nCount; ++i)
        lstNew.append(stData);
    InsertDeviceDataCfgs(m_nDeviceID, lstNew, nInsertAt);
    LoadDataCfgs(false);
    // The last new row: 3 points inserted at 4 take rows 4 to 6, and 4 + 3 - 1 is 6.
    if (QTableWidgetItem *pName = m_pTable->item(nInsertAt + nCount - 1, COL_NAME)) {
        // The view lays out new rows later; until then its scroll range ends
        // at the old rows and the scroll would stop there.
        m_pTable->doItemsLayout();
        m_pTable->scrollToItem(pName, QAbstractItemView::PositionAtTop);
    }
}

void CDlgDeviceDataHost::EditCell(int nRow, int nColumn)
{
    if (GetUserType() != USER_TYPE_ADMIN) {
        ShowToast(GetMsgText(468));
        return;
    }
    if (nColumn != COL_WRITE)
        return;
    // WriteSelectedData takes no row and works from the selection, so the CMD cell of this row has
    // to be selected first.
    if (QTableWidgetItem *pCmd = m_pTable->item(nRow, COL_CMD)) {
        pCmd->setSelected(true);
        WriteSelectedData();
    }
}

void CDlgDeviceDataHost::WriteSelectedData()
{
    // The filter lets each selected point through; host points have no access check here.
    WriteSelectedCmds(COL_CMD, [](const DEVICE_DATA_PARA_S &) { return true; });
}

void CDlgDeviceDataHost::DragCells(const QList<int> &objSrcRows, int nSrcColumn, int nNewRow, int nNewColumn)
{
    Q_UNUSED(nNewColumn);
    // ShowDataCfgRow gives the drag flag to the ID cells only, so a drag from there means moving
    // rows.
    if (nSrcColumn == COL_ID)
        MoveDataCfgRows(objSrcRows, nNewRow);
}

void CDlgDeviceDataHost::HeaderOperation(int nColumn)
{
    if (nColumn != COL_ID && nColumn != COL_CMD)
        return;
    // The right is checked before the question, so a user without it is not asked to confirm
    // something that would then be refused.
    if (!CheckEditRight())
        return;
    if (nColumn == COL_ID) {
        if (AskYesNo(GetMsgText(440)))
            ReorderDataIDs();
        return;
    }
    if (!AskYesNo(GetMsgText(438)))
        return;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        QTableWidgetItem *pCmd = m_pTable->item(nRow, COL_CMD);
        const QTableWidgetItem *pValue = m_pTable->item(nRow, COL_VALUE);
        if (pCmd == nullptr || pValue == nullptr || pCmd->flags() == Qt::NoItemFlags)
            continue;
        // The value has to be read before ApplyCellEdit runs, because its redraw replaces the
        // row's value by "--".
        pCmd->setText(pValue->text());
        ApplyCellEdit(nRow, COL_CMD);
    }
}
