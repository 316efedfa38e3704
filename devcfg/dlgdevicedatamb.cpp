/*
 * Shows and edits the data points of one master or slave device, whose type decides which columns
 * appear and what a cell accepts. BuildUI must run first, then SetCurrDevice, which sets the
 * device ID, type and address display that the other methods read. Edits from cells, pickers and
 * dialogs follow one path: read a fresh record for the row, change it, correct dependent fields,
 * save it. Changes to a slave's fixed value are also sent as device data. Operations that insert
 * or reorder many points change the store first and then load the table anew.
 */
#include "devcfg/dlgdevicedatamb.h"

#include "app/enumlabel.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "comm/dataconvt.h"
#include "devcfg/datapointrules.h"
#include "devcfg/dlgcoefassit.h"
#include "devcfg/dlgadddevdata.h"
#include "devcfg/dlgdevadvpara.h"
#include "devcfg/dlgenumcfg.h"
#include "devcfg/dlgdevicesel.h"
#include "devcfg/dlgexportdevicecfg.h"
#include "devcfg/dlgenumselect.h"
#include "devcfg/dlgoneedit.h"
#include "devcfg/dlgsimuldata.h"
#include "devcfg/dlgtestframeinput.h"
#include "devcfg/kvgroupbar.h"
#include "devcfg/newpointrules.h"
#include "devcfg/regmapnotation.h"
#include "devcfg/testframerules.h"
#include "device/deviceagent.h"
#include "device/simulation.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/devicetemplate.h"
#include "widgets/addrsearchbox.h"
#include "widgets/kvtablewidget.h"
#include "widgets/searchbox.h"

#include <QAction>
#include <QDebug>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {

// Key, width, check column, single check, title message; in key order.
const TBL_COLUMN_CFG_S MbColumns[MB_COL_NUM] = {
    {MB_COL_ID, 50, false, false, 115},          {MB_COL_NAME, 200, false, false, 116},
    {MB_COL_VALUE, 100, false, false, 114},      {MB_COL_CMD, 100, false, false, 118},
    {MB_COL_WRITE, 50, false, false, 119},       {MB_COL_STRATEGY, 100, false, false, 657},
    {MB_COL_UNIT, 80, false, false, 5},          {MB_COL_RANGE, 80, false, false, 117},
    {MB_COL_BLOCK, 130, false, false, 120},      {MB_COL_ADDR, 70, false, false, 121},
    {MB_COL_QUANTITY, 70, false, false, 123},    {MB_COL_BIT_OFFSET, 70, false, false, 124},
    {MB_COL_BIT_COUNT, 70, false, false, 125},   {MB_COL_GAIN, 70, false, false, 126},
    {MB_COL_OFFSET, 70, false, false, 127},      {MB_COL_DECIMALS, 80, false, false, 133},
    {MB_COL_TRANS_TYPE, 100, false, false, 131}, {MB_COL_UI_TYPE, 100, false, false, 132},
    {MB_COL_BYTE_ORDER, 90, false, false, 134},  {MB_COL_WORD_ORDER, 90, false, false, 135},
    {MB_COL_POLLING, 120, true, false, 128},     {MB_COL_INTERVAL, 100, false, false, 136},
    {MB_COL_TIMEOUT, 100, false, false, 137},    {MB_COL_RETRIES, 80, false, false, 138},
    {MB_COL_LEARNT, 80, false, false, 1849},     {MB_COL_ACCESS, 80, false, false, 1846},
};

// Columns from here on show only while More Columns is checked, but the
// learnt mark, which a learning slave fills as requests come.
constexpr int FIRST_MORE_COLUMN = MB_COL_GAIN;
constexpr int MSG_LEARN = 1856;
constexpr int MSG_NO_TEMPLATE_SERVICE = 1896;
constexpr int MSG_LEARN_TIP = 1857;
constexpr int MSG_LEARNT = 1849;
constexpr int MSG_ASK_LEARNT_FIRST = 1859;
constexpr int MSG_LEARNT_HEADER_TIP = 1860;
const QColor LEARNT_CELL_COLOR(255, 244, 200);

// Goes by the order of the column keys: a column placed behind MB_COL_GAIN joins the additional
// ones without further change. The learnt mark lies in that range and is taken out by name.
bool IsMoreColumn(int nColumn)
{
    return nColumn >= FIRST_MORE_COLUMN && nColumn != MB_COL_LEARNT;
}

// These keys select the option table for GetEnumName and the pickers. A wrong key would show the
// options of another field.
constexpr int ENUM_KEY_SHOW_TYPE = 0;
constexpr int ENUM_KEY_TRANS_TYPE = 2;
constexpr int ENUM_KEY_STRATEGY = 3;
constexpr int ENUM_KEY_BYTE_ORDER = 4;
constexpr int ENUM_KEY_WORD_ORDER = 5;

// The option pickers: the column, its enumeration table, the dialog title
// and the record field it sets.
struct PICKER_S
{
    int nColumn;
    int nEnumKey;
    int nTitleMsgID;
    // PickOption reads the first row's present option through this pointer. It sets the fields in
    // its own switch, because a new block or type also needs other fields corrected.
    quint16 DEVICE_DATA_PARA_S::*pField;
};

// A column added here also needs a case in PickOption, whose default branch sets the word order.
const PICKER_S Pickers[] = {
    {MB_COL_BLOCK, ENUM_KEY_BLOCK, 462, &DEVICE_DATA_PARA_S::BLOCK},
    {MB_COL_TRANS_TYPE, ENUM_KEY_TRANS_TYPE, 463, &DEVICE_DATA_PARA_S::PrtcTYPE},
    {MB_COL_UI_TYPE, ENUM_KEY_SHOW_TYPE, 464, &DEVICE_DATA_PARA_S::ShowType},
    {MB_COL_BYTE_ORDER, ENUM_KEY_BYTE_ORDER, 465, &DEVICE_DATA_PARA_S::ByteOder},
    {MB_COL_WORD_ORDER, ENUM_KEY_WORD_ORDER, 466, &DEVICE_DATA_PARA_S::WordOder},
};

// Gives null for a column without a picker, which the caller has to check.
const PICKER_S *FindPicker(int nColumn)
{
    for (const PICKER_S &stPicker : Pickers) {
        if (stPicker.nColumn == nColumn)
            return &stPicker;
    }
    return nullptr;
}

// QTableWidgetItem reports a change on each setFlags, even with equal flags, so equal flags are
// left alone. A null item is skipped.
void SetFlags(QTableWidgetItem *pItem, Qt::ItemFlags enFlags)
{
    if (pItem != nullptr && pItem->flags() != enFlags)
        pItem->setFlags(enFlags);
}

} // namespace

// The two types are combined because one page serves both; SetCurrDevice later puts the type of
// the opened device into m_nDeviceType.
CDlgDeviceDataMB::CDlgDeviceDataMB(QWidget *pParent) : CDlgDeviceDataBase(DEV_TYPE_MB_MASTER | DEV_TYPE_MB_SLAVE, pParent)
{
    m_nColumnCount = MB_COL_NUM;
}

CDlgDeviceDataMB::~CDlgDeviceDataMB() = default;

void CDlgDeviceDataMB::BuildUI()
{
    CDlgDeviceDataBase::BuildUI();

    qint32 nBlocks = 0;
    const DATA_ENUM_ITEM_S *pBlocks = GetEnumTable(ENUM_KEY_BLOCK, nBlocks);
    // Each block starts ticked, so no row is filtered at first. The names come from the same
    // GetEnumName call that fills the Block cells, because ApplyRowFilter compares the two texts.
    // The list has to be filled before rows are filtered: with an empty list each row would be
    // hidden.
    for (qint32 i = 0; i < nBlocks; ++i)
        m_objBlockFilter.append({QString::number(pBlocks[i].Value), GetEnumName(ENUM_KEY_BLOCK, pBlocks[i].Value), true});

    // The slot parameter is generic so that slots of the base class and of this class both fit.
    // The action is returned for callers that keep it.
    auto addAction = [this](const char *pIcon, int nMsgID, auto pSlot) {
        QAction *pAction = m_pToolBar->addAction(QIcon(pIcon), GetMsgText(nMsgID));
        connect(pAction, &QAction::triggered, this, pSlot);
        return pAction;
    };
    m_pToolBar->addSeparator();
    // Actions put into m_objAdminActions are switched by UpdateUserRights. An action that changes
    // the configuration and is left out of the list would stay enabled for other users.
    m_objAdminActions << addAction(":/img/add", 422, &CDlgDeviceDataBase::slShowDlgNewDataCfg);
    m_objAdminActions << addAction(":/img/clear", 423, &CDlgDeviceDataBase::slDelDataCfg);
    m_pToolBar->addSeparator();
    addAction(":/img/realcurv_1", 104, &CDlgDeviceDataBase::slShowDataCurve);
    addAction(":/img/parseframe", 426, &CDlgDeviceDataMB::slShowDlgParseFrame);
    m_pToolBar->addSeparator();
    m_objAdminActions << addAction(":/img/copy2", 428, &CDlgDeviceDataMB::slShowDlgCopyCfg);
    auto *pTemplateMenu = new QMenu(this);
    connect(pTemplateMenu->addAction(QIcon(":/img/fileimport"), GetMsgText(429)), &QAction::triggered, this,
            &CDlgDeviceDataMB::slShowDlgImportCfg);
    connect(pTemplateMenu->addAction(QIcon(":/img/fileimsaveas"), GetMsgText(430)), &QAction::triggered, this,
            &CDlgDeviceDataMB::slShowDlgExportCfg);
    connect(pTemplateMenu->addAction(QIcon(":/img/cdownld"), GetMsgText(431)), &QAction::triggered, this,
            &CDlgDeviceDataMB::slShowNoTemplateService);
    connect(pTemplateMenu->addAction(QIcon(":/img/cupload"), GetMsgText(432)), &QAction::triggered, this,
            &CDlgDeviceDataMB::slShowNoTemplateService);
    pTemplateMenu->addSeparator();
    pTemplateMenu->addAction(NewImportRegMapAction(pTemplateMenu));
    pTemplateMenu->addAction(NewExportRegMapAction(pTemplateMenu));
    QAction *pTemplateAct = m_pToolBar->addAction(QIcon(":/img/tmplmgr"), GetMsgText(1018));
    pTemplateAct->setMenu(pTemplateMenu);
    // Opens the menu on a plain click. In the button's default mode a click would trigger the
    // action itself, which has no slot connected.
    if (auto *pButton = qobject_cast<QToolButton *>(m_pToolBar->widgetForAction(pTemplateAct)))
        pButton->setPopupMode(QToolButton::InstantPopup);
    m_objAdminActions << pTemplateAct;
    m_pToolBar->addSeparator();
    m_pFilterBlocksAct = addAction(":/img/filterdata", 433, &CDlgDeviceDataMB::slShowDlgHideDataBlock);
    // The check mark only shows whether a filter is active. Qt toggles it on each click, so the
    // slot sets it back to the real state before it opens its dialog.
    m_pFilterBlocksAct->setCheckable(true);
    m_pFilterColumnsAct = addAction(":/img/filt_colum", 435, &CDlgDeviceDataMB::slShowDlgColumSelect);
    m_pFilterColumnsAct->setCheckable(true);
    m_pFilterColumnsAct->setChecked(!GetHideColumnList().isEmpty());
    m_pToolBar->addSeparator();
    addAction(":/img/syspara", 436, &CDlgDeviceDataMB::slShowDlgAdvancedPara);
    m_pLearnAct = m_pToolBar->addAction(QIcon(":/img/learn"), GetMsgText(MSG_LEARN));
    m_pLearnAct->setObjectName("learnAction");
    m_pLearnAct->setToolTip(GetMsgText(MSG_LEARN) + "\n" + GetMsgText(MSG_LEARN_TIP));
    m_pLearnAct->setCheckable(true);
    // Connected to triggered, not toggled: setChecked does not emit it, so SetCurrDevice and
    // slSetLearning can set the button without starting the slot again.
    connect(m_pLearnAct, &QAction::triggered, this, &CDlgDeviceDataMB::slSetLearning);
    m_objAdminActions << m_pLearnAct;
    m_pToolBar->addSeparator();
    m_pAddrSearchBox = new CAddrSearchBox(this);
    m_pToolBar->addWidget(m_pAddrSearchBox);
    m_pToolBar->addSeparator();
    m_pMoreColumnsAct = addAction(":/img/right", 437, &CDlgDeviceDataMB::slShowAllCfgColumn);
    m_pMoreColumnsAct->setCheckable(true);
    // Every column at first (the table scrolls to those that do not fit): a
    // decimal count, a transfer or display type must not hide behind a button.
    m_pMoreColumnsAct->setChecked(true);

    // Comes before the header tips below, because Qt rejects header data for a column that does
    // not exist yet.
    m_pTable->InitColumns(MbColumns, MB_COL_NUM);
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The columns fill the page, however wide, and take their texts whole.
    m_pTable->SetFillWidth(true);

    QAbstractItemModel *pModel = m_pTable->model();
    pModel->setHeaderData(MB_COL_CMD, Qt::Horizontal, GetMsgText(990), Qt::ToolTipRole);
    pModel->setHeaderData(MB_COL_WRITE, Qt::Horizontal, GetMsgText(995), Qt::ToolTipRole);
    pModel->setHeaderData(MB_COL_BLOCK, Qt::Horizontal, GetMsgText(991), Qt::ToolTipRole);
    pModel->setHeaderData(MB_COL_ADDR, Qt::Horizontal, GetMsgText(992), Qt::ToolTipRole);
    pModel->setHeaderData(MB_COL_LEARNT, Qt::Horizontal, GetMsgText(MSG_LEARNT_HEADER_TIP), Qt::ToolTipRole);

    m_pSearchBox->SetSearchTable(m_pTable, MB_COL_NAME);
    m_pAddrSearchBox->SetSearchTable(m_pTable, MB_COL_ADDR);

    // The cyan Write cell looks like a button and acts as one. The release
    // of a double-click's second press is no click of the view's.
    connect(m_pTable, &QTableWidget::cellClicked, this, [this](int nRow, int nColumn) {
        if (nColumn == MB_COL_WRITE)
            ClickWriteCell(nRow);
    });
}

// Writes the CMD value of one row. It goes through the selection, because WriteSelectedData works
// on selected CMD cells.
void CDlgDeviceDataMB::ClickWriteCell(int nRow)
{
    const QTableWidgetItem *pWrite = m_pTable->item(nRow, MB_COL_WRITE);
    // ShowDataCfgRow takes all flags from the Write cell of a point that cannot be written, so a
    // click there does nothing.
    if (pWrite == nullptr || !(pWrite->flags() & Qt::ItemIsEnabled))
        return;
    // Uses the rule for double-clicks, so the right to write is decided in one place for both
    // kinds of click.
    if (GetCellDClickAction(GetUserType(), MB_COL_WRITE) != CELL_DCLICK_WRITE_ROW) {
        ShowToast(GetMsgText(468));
        return;
    }
    if (QTableWidgetItem *pCmd = m_pTable->item(nRow, MB_COL_CMD)) {
        // Without this, rows selected earlier would be written along with the clicked one.
        m_pTable->clearSelection();
        pCmd->setSelected(true);
        WriteSelectedData();
    }
}

// The order matters: type and address display are set first, since the column choice and the row
// drawing read them. Columns and rows follow, and the values are requested last, when there are
// rows to show them.
void CDlgDeviceDataMB::SetCurrDevice(quint32 nDeviceID)
{
    DEVICE_PARA_S stDevice;
    if (!OpenDevice(nDeviceID, stDevice)) {
        // After a failed switch, later calls that pass m_nDeviceID must not reach the device shown
        // before.
        m_nDeviceID = 0;
        return;
    }
    m_nDeviceType = int(stDevice.DeviceType);
    m_nAddrUIMode = stDevice.AddrUIMode;
    // Only a simulated slave learns.
    m_pLearnAct->setVisible(m_nDeviceType == DEV_TYPE_MB_SLAVE);
    m_pLearnAct->setChecked(stDevice.Learn != 0);
    // The new device may be of the other type, so the hidden columns are worked out again before
    // rows are loaded.
    slShowAllCfgColumn();
    LoadDataCfgs(true);
    ProcCtrlCMD(nDeviceID, CTRL_CMD_REPORT_VALUES);
    m_pTable->model()->setHeaderData(MB_COL_VALUE, Qt::Horizontal,
                                     GetMsgText(m_nDeviceType == DEV_TYPE_MB_MASTER ? 993 : 994), Qt::ToolTipRole);
}

// Columns that have no meaning for the device type. This rule wins over the user's own choice, and
// the column dialog does not list these columns.
bool CDlgDeviceDataMB::IsAlwaysHidden(int nColumn) const
{
    if (m_nDeviceType == DEV_TYPE_MB_SLAVE)
        return nColumn == MB_COL_CMD || nColumn == MB_COL_WRITE || nColumn == MB_COL_POLLING
               || nColumn == MB_COL_TIMEOUT || nColumn == MB_COL_RETRIES;
    return nColumn == MB_COL_STRATEGY || nColumn == MB_COL_LEARNT;
}

void CDlgDeviceDataMB::slShowAllCfgColumn()
{
    const bool bMore = m_pMoreColumnsAct->isChecked();
    m_pMoreColumnsAct->setIcon(QIcon(bMore ? ":/img/left" : ":/img/right"));
    const QList<int> objHidden = GetHideColumnList();
    for (int nColumn = 0; nColumn < MB_COL_NUM; ++nColumn) {
        // One reason is enough to hide a column. On a slave with More Columns off, Gain is hidden
        // as an additional column, while the learnt mark stays visible unless the user has
        // unticked it.
        const bool bHide = IsAlwaysHidden(nColumn) || objHidden.contains(nColumn) || (IsMoreColumn(nColumn) && !bMore);
        m_pTable->setColumnHidden(nColumn, bHide);
    }
    m_pTable->FitColumns();
}

void CDlgDeviceDataMB::slShowDlgColumSelect()
{
    // The click has already toggled the button. It is set back to the stored state here, so that
    // cancelling the dialog leaves it right.
    m_pFilterColumnsAct->setChecked(!GetHideColumnList().isEmpty());
    const QList<int> objHidden = GetHideColumnList();
    QList<SEL_ITEM_S> objItems;
    for (int nColumn = 0; nColumn < MB_COL_NUM; ++nColumn) {
        // The item ID is the column key plus one: column 0 is listed as "1", and the loops below
        // subtract the one again.
        if (!IsAlwaysHidden(nColumn))
            objItems.append({QString::number(nColumn + 1), GetColumnTitle(nColumn), !objHidden.contains(nColumn)});
    }
    CDlgItemSel objDlg(GetMsgText(435), objItems, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    objDlg.GetItems(objItems);
    // The list is checked first: a mismatched title leaves everything as it was.
    for (const SEL_ITEM_S &stItem : qAsConst(objItems)) {
        if (stItem.strName != GetColumnTitle(stItem.strID.toInt() - 1))
            return;
    }
    QList<int> objNewHidden;
    bool bMoreTicked = false;
    for (const SEL_ITEM_S &stItem : qAsConst(objItems)) {
        const int nColumn = stItem.strID.toInt() - 1;
        if (!stItem.bChecked)
            objNewHidden.append(nColumn);
        else if (IsMoreColumn(nColumn))
            bMoreTicked = true;
    }
    SetHideColumnList(objNewHidden);
    m_pFilterColumnsAct->setChecked(!objNewHidden.isEmpty());
    // A column ticked here shows, also one of the additional columns.
    if (bMoreTicked)
        m_pMoreColumnsAct->setChecked(true);
    slShowAllCfgColumn();
}

void CDlgDeviceDataMB::slShowDlgHideDataBlock()
{
    // The button is checked exactly while at least one block is unticked.
    auto anyUnchecked = [this]() {
        return std::any_of(m_objBlockFilter.begin(), m_objBlockFilter.end(),
                           [](const SEL_ITEM_S &stItem) { return !stItem.bChecked; });
    };
    // Undoes the toggle of the click, in case the dialog is cancelled.
    m_pFilterBlocksAct->setChecked(anyUnchecked());
    CDlgItemSel objDlg(GetMsgText(433), m_objBlockFilter, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    objDlg.GetItems(m_objBlockFilter);
    m_pFilterBlocksAct->setChecked(anyUnchecked());
    RefreshRowFilters();
}

// Compares the text of the Block cell with the filter names, so the cell must be filled before
// this runs. A block that is not in the list counts as not shown. A row is visible only if its
// block is ticked and it belongs to the current group.
void CDlgDeviceDataMB::ApplyRowFilter(int nRow, const DEVICE_DATA_PARA_S &stData)
{
    const QTableWidgetItem *pBlock = m_pTable->item(nRow, MB_COL_BLOCK);
    const QString strBlock = pBlock != nullptr ? pBlock->text() : QString();
    bool bBlockShown = false;
    for (const SEL_ITEM_S &stItem : qAsConst(m_objBlockFilter)) {
        if (stItem.strName == strBlock) {
            bBlockShown = stItem.bChecked;
            break;
        }
    }
    m_pTable->setRowHidden(nRow, !(bBlockShown && IsInCurrentGroup(stData)));
}

void CDlgDeviceDataMB::UpdateUserRights()
{
    const bool bAdmin = GetUserType() == USER_TYPE_ADMIN;
    m_pTable->setEditTriggers(bAdmin ? QAbstractItemView::DoubleClicked : QAbstractItemView::NoEditTriggers);
    for (QAction *pAction : qAsConst(m_objAdminActions))
        pAction->setEnabled(bAdmin);
}

bool CDlgDeviceDataMB::IsTextColumn(int nColumn)
{
    return IsMbTextColumn(nColumn);
}

// Uses the key directly as the index, which works only while MbColumns is in key order; an entry
// in the wrong place would give two columns wrong titles. The range check covers keys from outside
// the table.
QString CDlgDeviceDataMB::GetColumnTitle(int nColumn)
{
    if (nColumn < 0 || nColumn >= MB_COL_NUM)
        return QString();
    return GetMsgText(MbColumns[nColumn].nTitleMsgID);
}

// Draws one record for the current device type, so m_nDeviceType and m_nAddrUIMode must be set. A
// row may be redrawn after its block, type or access changed; whatever depends on these is
// therefore set in both directions, not only switched on.
void CDlgDeviceDataMB::ShowDataCfgRow(const DEVICE_DATA_PARA_S &stData, int nRow, bool bIsNew)
{
    auto cell = [this, nRow](int nColumn) { return m_pTable->item(nRow, nColumn); };
    if (cell(MB_COL_ID) == nullptr)
        return;
    // Flags and alignment that no edit changes later are set once, when the row is created.
    if (bIsNew) {
        SetFlags(cell(MB_COL_ID), SEL_ENABLED);
        SetFlags(cell(MB_COL_TRANS_TYPE), SEL_ENABLED);
        SetFlags(cell(MB_COL_UI_TYPE), SEL_ENABLED);
        SetFlags(cell(MB_COL_BLOCK), SEL_ENABLED | Qt::ItemIsDragEnabled);
        SetFlags(cell(MB_COL_ADDR), SEL_ENABLED | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
        cell(MB_COL_NAME)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        cell(MB_COL_GAIN)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cell(MB_COL_OFFSET)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    const Qt::ItemFlags enEditable = SEL_ENABLED | Qt::ItemIsEditable;
    bool bByteOrder = false;
    bool bWordOrder = false;
    // Byte order counts for numbers and for bytes shown as a string. Word order needs more than
    // one word: a float of size 2 enables both cells, an integer of size 1 only the byte order.
    // EditCell offers no choice on a cell disabled here.
    if (stData.PrtcTYPE == PRTC_TYPE_INT || stData.PrtcTYPE == PRTC_TYPE_UINT || stData.PrtcTYPE == PRTC_TYPE_FLOAT) {
        bByteOrder = true;
        bWordOrder = stData.Size != 1;
    } else if (stData.PrtcTYPE == PRTC_TYPE_BYTES && stData.ShowType == SHOW_TYPE_STRING) {
        bByteOrder = true;
    }
    SetFlags(cell(MB_COL_BYTE_ORDER), bByteOrder ? SEL_ENABLED : Qt::NoItemFlags);
    SetFlags(cell(MB_COL_WORD_ORDER), bWordOrder ? SEL_ENABLED : Qt::NoItemFlags);

    cell(MB_COL_ID)->setText(QString::number(stData.ID));
    cell(MB_COL_BLOCK)->setText(GetEnumName(ENUM_KEY_BLOCK, stData.BLOCK));
    cell(MB_COL_ADDR)->setText(FormatDataAddress(m_nAddrUIMode, stData.Addr));
    // Numbers go in through the display role as numbers rather than text, so that comparing items
    // ranks 9 before 10.
    cell(MB_COL_QUANTITY)->setData(Qt::DisplayRole, int(stData.Size));
    cell(MB_COL_BIT_OFFSET)->setData(Qt::DisplayRole, int(stData.BitOffset));
    cell(MB_COL_BIT_COUNT)->setData(Qt::DisplayRole, int(stData.BitNum));
    cell(MB_COL_DECIMALS)->setData(Qt::DisplayRole, int(stData.PointNum));
    cell(MB_COL_UNIT)->setText(stData.Unit);
    cell(MB_COL_RANGE)->setText(stData.Range);
    cell(MB_COL_GAIN)->setData(Qt::DisplayRole, stData.Gain);
    cell(MB_COL_OFFSET)->setData(Qt::DisplayRole, stData.Offset);
    cell(MB_COL_TRANS_TYPE)->setText(GetEnumName(ENUM_KEY_TRANS_TYPE, stData.PrtcTYPE));
    cell(MB_COL_UI_TYPE)->setText(GetEnumName(ENUM_KEY_SHOW_TYPE, stData.ShowType));
    cell(MB_COL_BYTE_ORDER)->setText(GetEnumName(ENUM_KEY_BYTE_ORDER, stData.ByteOder));
    cell(MB_COL_WORD_ORDER)->setText(GetEnumName(ENUM_KEY_WORD_ORDER, stData.WordOder));
    cell(MB_COL_INTERVAL)->setData(Qt::DisplayRole, uint(stData.IntervalTime));

    SetCellBackColor(nRow, MB_COL_NAME, stData.Color.isEmpty() ? QColor() : QColor(stData.Color));
    cell(MB_COL_NAME)->setText(stData.Name);

    QTableWidgetItem *pValue = cell(MB_COL_VALUE);
    pValue->setBackground(EDIT_CELL_COLOR);
    pValue->setForeground(QColor("#000000"));
    const bool bWritable = IsWritablePoint(stData.BLOCK, stData.Access);
    if (m_nDeviceType == DEV_TYPE_MB_MASTER) {
        // A new row starts from what it showed last; a changed configuration
        // may read differently: the next value report fills the cell again.
        pValue->setText(bIsNew ? LastShownValue(stData.ID, "--") : QString("--"));
        SetFlags(pValue, SEL_ENABLED);
        QTableWidgetItem *pCmd = cell(MB_COL_CMD);
        pCmd->setText(stData.CmdValue);
        QTableWidgetItem *pWrite = cell(MB_COL_WRITE);
        pWrite->setText(GetMsgText(119));
        // Writable points get the button look and usable cells. The other branch must take both
        // away again, because this row may have been writable before the edit.
        if (bWritable) {
            SetFlags(pCmd, stData.ShowType == SHOW_TYPE_ENUM ? SEL_ENABLED : enEditable);
            pCmd->setBackground(EDIT_CELL_COLOR);
            SetFlags(pWrite, Qt::ItemIsEnabled);
            pWrite->setBackground(WRITE_CELL_COLOR);
        } else {
            SetFlags(pCmd, Qt::NoItemFlags);
            // An empty variant removes the background entirely, so the cell shows the table's
            // normal one.
            pCmd->setData(Qt::BackgroundRole, QVariant());
            SetFlags(pWrite, Qt::NoItemFlags);
            pWrite->setData(Qt::BackgroundRole, QVariant());
        }
        CKvTableWidget::InitCheckItem(cell(MB_COL_POLLING), true, stData.IsBRead != 0);
        cell(MB_COL_TIMEOUT)->setData(Qt::DisplayRole, uint(stData.Time));
        cell(MB_COL_RETRIES)->setData(Qt::DisplayRole, int(stData.ResendCount));
    } else if (m_nDeviceType == DEV_TYPE_MB_SLAVE) {
        // Strategy 0 means a fixed value: it is kept in Coef_a, shown at once and may be typed
        // over, except for enumerations, which are picked from a dialog. With another strategy the
        // simulation supplies the value, so the cell is read-only and starts from "--".
        if (stData.VALUE.Stategy == 0) {
            pValue->setText(bIsNew ? LastShownValue(stData.ID, stData.VALUE.Coef_a) : stData.VALUE.Coef_a);
            SetFlags(pValue, stData.ShowType == SHOW_TYPE_ENUM ? SEL_ENABLED : enEditable);
        } else {
            pValue->setText(bIsNew ? LastShownValue(stData.ID, "--") : QString("--"));
            SetFlags(pValue, SEL_ENABLED);
        }
        // The drag flag lets the user drop a simulation setting on another row; DragCells then
        // copies it.
        if (bIsNew)
            SetFlags(cell(MB_COL_STRATEGY), SEL_ENABLED | Qt::ItemIsDragEnabled);
        cell(MB_COL_STRATEGY)->setText(GetEnumName(ENUM_KEY_STRATEGY, stData.VALUE.Stategy));
    }
    QTableWidgetItem *pLearnt = cell(MB_COL_LEARNT);
    SetFlags(pLearnt, SEL_ENABLED);
    // An empty text, not a null one: the view lays out a cell without text as one without room.
    pLearnt->setText(stData.Learnt != 0 ? GetMsgText(MSG_LEARNT) : QStringLiteral(""));
    SetCellBackColor(nRow, MB_COL_LEARNT, stData.Learnt != 0 ? LEARNT_CELL_COLOR : QColor());
    QTableWidgetItem *pAccess = cell(MB_COL_ACCESS);
    SetFlags(pAccess, SEL_ENABLED);
    pAccess->setText(MapAccessText(stData));
}

// Gathers text, check state and background into one input and leaves it to ApplyCellText to take
// what the column needs. A missing item gives an empty input.
void CDlgDeviceDataMB::ApplyCellEdit(int nRow, int nColumn)
{
    DEVICE_DATA_PARA_S stData;
    DEVICE_PARA_S stDevice;
    if (!GetRowDataCfg(nRow, stData) || !GetDeviceCfg(m_nDeviceID, stDevice))
        return;
    const QTableWidgetItem *pItem = m_pTable->item(nRow, nColumn);
    DATA_CELL_INPUT_S stInput;
    if (pItem != nullptr) {
        stInput.strText = pItem->text();
        stInput.bChecked = CKvTableWidget::IsItemChecked(pItem);
        stInput.strBackColor = CellBackColorName(pItem);
    }
    const CELL_EDIT_RESULT_EN enResult = ApplyCellText(stDevice, stData, nColumn, stInput);
    // Nothing is saved for a column that takes no input, so the record and the row stay as they
    // were.
    if (enResult == CELL_EDIT_INVALID_COLUMN) {
        qDebug() << "Invalid Colum Set:" << nColumn;
        return;
    }
    // A changed fixed value goes out as device data too; saving the configuration alone is not
    // taken as enough.
    if (enResult == CELL_EDIT_STORE_AND_WRITE)
        WriteDeviceData(m_nDeviceID, stData.ID, stData.VALUE.Coef_a);
    // The remaining results all reach this save, whose redraw makes the cell show what the record
    // holds rather than what was typed.
    SaveDataCfgRow(stData, nRow);
    if (nColumn == MB_COL_NAME)
        RefreshCurveLegends(stData);
}

bool CDlgDeviceDataMB::UpdateContextActions(int nColumn)
{
    CreateContextMenu();
    if (ShowSharedContextActions(nColumn, MB_COL_ID, MB_COL_NAME, MB_COL_CMD))
        return true;
    const bool bSeveral = IsMultiRowSelected();
    switch (nColumn) {
    // These columns get no actions of their own. BatchModifyColumn refuses them too, so a batch
    // entry would lead nowhere.
    case MB_COL_VALUE:
    case MB_COL_POLLING:
    case MB_COL_LEARNT:
    case MB_COL_ACCESS:
        return false;
    case MB_COL_GAIN:
    case MB_COL_OFFSET:
        // Scaling coefficients can be worked out for one row; with several rows selected the only
        // offer is to set them to a common value.
        ShowContextActions({bSeveral ? ACT_BATCH : ACT_SCALING});
        return true;
    default:
        if (!bSeveral)
            return false;
        ShowContextActions({ACT_BATCH});
        return true;
    }
}

// Columns are grouped by how the new value is obtained: typed text, typed number, simulation
// dialog, option picker or shift. A new column needs a place in one of the groups, or it ends in
// the log message.
void CDlgDeviceDataMB::BatchModifyColumn(int nColumn, const QList<int> &objRows)
{
    switch (nColumn) {
    case MB_COL_ID:
    case MB_COL_NAME:
    case MB_COL_VALUE:
    case MB_COL_WRITE:
    case MB_COL_POLLING:
    case MB_COL_LEARNT:
    case MB_COL_ACCESS:
        ShowToast(GetMsgText(987));
        break;
    case MB_COL_CMD:
    case MB_COL_UNIT:
    case MB_COL_RANGE:
        BatchModifyByText(nColumn, objRows);
        break;
    case MB_COL_QUANTITY:
    case MB_COL_BIT_COUNT:
    case MB_COL_GAIN:
    case MB_COL_OFFSET:
    case MB_COL_DECIMALS:
    case MB_COL_INTERVAL:
    case MB_COL_TIMEOUT:
    case MB_COL_RETRIES:
        BatchModifyByValue(nColumn, objRows);
        break;
    case MB_COL_STRATEGY:
        EditSimulation(objRows);
        break;
    case MB_COL_BLOCK:
    case MB_COL_TRANS_TYPE:
    case MB_COL_UI_TYPE:
    case MB_COL_BYTE_ORDER:
    case MB_COL_WORD_ORDER:
        PickOption(nColumn, objRows);
        break;
    // Addresses and bit offsets are shifted, not set, since one common value would put the
    // selected points on top of each other.
    case MB_COL_ADDR:
        ShiftAddresses(objRows);
        break;
    case MB_COL_BIT_OFFSET:
        ShiftBitOffsets(objRows);
        break;
    default:
        qDebug() << "Error: Invalid Column:" << nColumn;
    }
}

// The first row supplies the preselected option, and the choice is then applied to each row on its
// own record. Fields that depend on the choice are corrected before the save, so that a record is
// not stored half changed.
void CDlgDeviceDataMB::PickOption(int nColumn, const QList<int> &objRows)
{
    DEVICE_DATA_PARA_S stFirst;
    if (objRows.isEmpty() || !GetRowDataCfg(objRows.first(), stFirst))
        return;
    const PICKER_S *pPicker = FindPicker(nColumn);
    if (pPicker == nullptr)
        return;
    const int nKey = pPicker->nEnumKey;
    const int nTitle = pPicker->nTitleMsgID;
    const int nCurrent = stFirst.*(pPicker->pField);
    CDlgEnumSelect objDlg(nKey, nCurrent, GetMsgText(nTitle), m_pTable);
    // The options are narrowed only for a single row. With several rows the limits of the first
    // need not hold for the others, so the correction for each row has to do that work.
    if (objRows.size() == 1) {
        objDlg.setWindowTitle(QString("%1 (ID:%2 %3)").arg(GetMsgText(nTitle)).arg(stFirst.ID).arg(stFirst.Name));
        if (nColumn == MB_COL_TRANS_TYPE)
            objDlg.EnableOnlyValues(GetAllowedTransTypes(stFirst));
        else if (nColumn == MB_COL_UI_TYPE)
            objDlg.EnableOnlyValues(GetAllowedShowTypes(stFirst));
    }
    // Nothing checked is no choice: no field may become 65535.
    if (ExecDialog(&objDlg) != QDialog::Accepted || objDlg.GetSelValue() < 0)
        return;
    const quint16 nChoice = quint16(objDlg.GetSelValue());
    // An enumeration needs its list of names before the display type makes sense, so this choice
    // goes on to a second dialog.
    if (nColumn == MB_COL_UI_TYPE && nChoice == SHOW_TYPE_ENUM) {
        SetEnumShowType(stFirst, objRows);
        return;
    }
    for (int nRow : objRows) {
        DEVICE_DATA_PARA_S stData;
        if (!GetRowDataCfg(nRow, stData))
            continue;
        switch (nColumn) {
        case MB_COL_BLOCK: {
            // The continue belongs to the row loop, so an unchanged row skips the save as well.
            // Without the check, choosing the same block again would reset the bit offset and, for
            // a bit block, the bit count.
            if (stData.BLOCK == nChoice)
                continue;
            // Must be read before the block is overwritten, as the bit count below depends on the
            // old block.
            const bool bWasBit = IsBitBlock(stData.BLOCK);
            stData.BLOCK = nChoice;
            stData.BitOffset = 0;
            if (IsBitBlock(nChoice))
                stData.BitNum = 1;
            else if (bWasBit)
                stData.BitNum = quint16(16 * stData.Size);
            FixQuantity(stData);
            break;
        }
        case MB_COL_TRANS_TYPE:
            if (stData.PrtcTYPE == nChoice)
                continue;
            stData.PrtcTYPE = nChoice;
            FixTransType(stData);
            break;
        case MB_COL_UI_TYPE:
            stData.ShowType = nChoice;
            FixShowType(stData);
            break;
        case MB_COL_BYTE_ORDER:
            stData.ByteOder = nChoice;
            break;
        // Only the word order is left here, the last of the five picker columns.
        default:
            stData.WordOder = nChoice;
            break;
        }
        SaveDataCfgRow(stData, nRow);
    }
}

// Edits one list of names, starting from that of the first row, and gives the same list to each
// selected row.
void CDlgDeviceDataMB::SetEnumShowType(const DEVICE_DATA_PARA_S &stFirst, const QList<int> &objRows)
{
    CDlgEnumCfg objDlg(GetMsgText(832), stFirst.ENUMS, m_pTable);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    QList<DATA_ENUM_ITEM_S> lstEnums;
    objDlg.GetEnumItems(lstEnums);
    // An empty list ends the operation with nothing changed. The loop also relies on it, because
    // it takes the first entry.
    if (lstEnums.isEmpty())
        return;
    for (int nRow : objRows) {
        DEVICE_DATA_PARA_S stData;
        if (!GetRowDataCfg(nRow, stData))
            continue;
        stData.ShowType = SHOW_TYPE_ENUM;
        stData.ENUMS = lstEnums;
        // A slave serves a value the enumeration names from now on.
        if (m_nDeviceType == DEV_TYPE_MB_SLAVE) {
            stData.VALUE.Stategy = 0;
            stData.VALUE.Coef_a = lstEnums.first().Name;
            WriteDeviceData(m_nDeviceID, stData.ID, stData.VALUE.Coef_a);
        }
        // Runs after type and list are set, so the correction sees the record as it will be
        // stored.
        FixShowType(stData);
        SaveDataCfgRow(stData, nRow);
    }
}

// Moves each selected address by one common amount and so keeps the distances: with 10, addresses
// 100 and 104 become 110 and 114. The new text is put into the cell and saved through
// ApplyCellEdit, as if the user had typed it.
void CDlgDeviceDataMB::ShiftAddresses(const QList<int> &objRows)
{
    CDlgOneEdit objDlg(QString("%1(%2)(%3)").arg(GetMsgText(988), GetColumnTitle(MB_COL_ADDR), GetMsgText(127)),
                       QVariant(0), this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    // Input that is no number reads as 0 and leaves the addresses where they are.
    const int nOffset = objDlg.GetValue().toInt();
    for (int nRow : objRows) {
        QTableWidgetItem *pItem = m_pTable->item(nRow, MB_COL_ADDR);
        if (pItem == nullptr)
            continue;
        pItem->setText(FormatDataAddress(m_nAddrUIMode, ShiftValue16(ParseAddressText(pItem->text()), nOffset)));
        ApplyCellEdit(nRow, MB_COL_ADDR);
    }
}

// Works like ShiftAddresses on the bit offset: a shift of 4 turns offset 3 into 7. The cell holds
// a plain number here, so no address format is involved.
void CDlgDeviceDataMB::ShiftBitOffsets(const QList<int> &objRows)
{
    CDlgOneEdit objDlg(QString("%1(%2)(%3)").arg(GetMsgText(988), GetColumnTitle(MB_COL_BIT_OFFSET), GetMsgText(127)),
                       QVariant(0), this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    const int nOffset = objDlg.GetValue().toInt();
    for (int nRow : objRows) {
        QTableWidgetItem *pItem = m_pTable->item(nRow, MB_COL_BIT_OFFSET);
        if (pItem == nullptr)
            continue;
        pItem->setData(Qt::DisplayRole, int(ShiftValue16(quint16(pItem->text().toUShort()), nOffset)));
        ApplyCellEdit(nRow, MB_COL_BIT_OFFSET);
    }
}

// Handles a drop inside the table, which inserts one point at once, and an addition at the end or
// behind a reference row, which asks for block, start address and count first. Both start from the
// reference row's settings, and a group is added only if the point does not list it yet.
void CDlgDeviceDataMB::AddNewDataCfgs(int nSrcRow, int nNewRow, const QString &strGroup)
{
    DEVICE_DATA_PARA_S stData;
    InitNewDataCfg(m_nDeviceID, stData, nSrcRow);
    if (!strGroup.isEmpty() && !stData.GROUPS.contains(strGroup))
        stData.GROUPS.append(strGroup);
    const int nRows = m_pTable->rowCount();
    if (nNewRow >= 0 && nNewRow < nRows) {
        // The address follows the direction of the move. From row 2 to row 5 the new point comes
        // after its source and takes the next address; from row 5 to row 2 it comes before and
        // takes the previous one.
        stData.Addr = nSrcRow < nNewRow ? StepAddressAfter(stData) : StepAddressBefore(stData);
        InsertDeviceDataCfg(m_nDeviceID, stData, nNewRow);
        m_pTable->insertRow(nNewRow);
        CreateDataCfgRow(stData, nNewRow);
        return;
    }
    // Behind the last row the user says how many points and from where.
    int nInsertAt = nRows;
    if (nSrcRow >= 0) {
        nInsertAt = std::min(nSrcRow + 1, nRows);
        // Only a proposal: it fills the address field of the dialog, where the user may change it.
        stData.Addr = StepAddressAfter(stData);
    }
    CDlgAddDevData objDlg(stData.BLOCK, FormatDataAddress(m_nAddrUIMode, stData.Addr), m_pTable);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    quint16 nStartAddr = 0;
    ReadStartAddrText(objDlg.GetStartAddrText(), nStartAddr);
    // Settings copied from the reference row belong to its block, so another block starts again
    // from the defaults.
    if (objDlg.GetBlock() != stData.BLOCK) {
        stData.BLOCK = objDlg.GetBlock();
        SetDataCfgDefaults(stData);
    }
    QList<DEVICE_DATA_PARA_S> lstNew = BuildNewDataCfgs(stData, nStartAddr, objDlg.GetCount());
    if (lstNew.isEmpty())
        return;
    InsertDeviceDataCfgs(m_nDeviceID, lstNew, nInsertAt);
    LoadDataCfgs(false);
    // Rows were inserted from nInsertAt on, so 3 new points at 7 end at row 9, which is scrolled
    // into view.
    if (QTableWidgetItem *pName = m_pTable->item(nInsertAt + lstNew.size() - 1, MB_COL_NAME))
        m_pTable->scrollToItem(pName, QAbstractItemView::PositionAtTop);
}

void CDlgDeviceDataMB::DragCells(const QList<int> &objSrcRows, int nSrcColumn, int nNewRow, int nNewColumn)
{
    // The column the drag started from decides: the address cell moves the rows, the block cell
    // copies them.
    if (nSrcColumn == MB_COL_ADDR)
        MoveDataCfgRows(objSrcRows, nNewRow);
    else if (nSrcColumn == MB_COL_BLOCK)
        DuplicateDataCfgs(objSrcRows, nNewRow);
    // There is one target row, so only the first dragged row supplies the simulation.
    if (nNewRow >= 0 && nNewColumn == MB_COL_STRATEGY && !objSrcRows.isEmpty())
        CopySimulationCfg(objSrcRows.first(), nNewRow);
}

// A single row goes through AddNewDataCfgs, which steps the address. Several rows are handed on
// exactly as they are stored, addresses included, because the block as a whole is being copied.
void CDlgDeviceDataMB::DuplicateDataCfgs(const QList<int> &objRows, int nNewRow)
{
    if (objRows.isEmpty())
        return;
    if (objRows.size() == 1) {
        AddNewDataCfgs(objRows.first(), nNewRow, GetNewDataGroup());
        return;
    }
    const int nRows = m_pTable->rowCount();
    QList<int> objInside;
    // Rows outside the table are dropped before their IDs are looked up.
    for (int nRow : objRows) {
        if (nRow >= 0 && nRow < nRows)
            objInside.append(nRow);
    }
    QList<quint32> objDataIDs;
    GetRowsDataIDs(objInside, objDataIDs);
    QList<DEVICE_DATA_PARA_S> lstCopies;
    if (objDataIDs.isEmpty() || !GetDeviceDataCfgsByIDs(m_nDeviceID, objDataIDs, lstCopies))
        return;
    // A negative or too large target means the end of the list.
    const int nInsertAt = nNewRow < 0 || nNewRow > nRows ? nRows : nNewRow;
    InsertDeviceDataCfgs(m_nDeviceID, lstCopies, nInsertAt);
    LoadDataCfgs(false);
    // The new rows replace the old selection, so the user can go on to shift or edit the copies.
    // With 3 copies at row 4, rows 4 to 6 are selected.
    m_pTable->clearSelection();
    for (int k = 0; k < lstCopies.size(); ++k) {
        for (int nColumn = 0; nColumn < m_pTable->columnCount(); ++nColumn) {
            if (QTableWidgetItem *pItem = m_pTable->item(nInsertAt + k, nColumn))
                pItem->setSelected(true);
        }
    }
}

// Copies only the simulation part of one point to another after asking, with the target's ID in
// the question. Only slaves simulate, so other devices are left alone.
void CDlgDeviceDataMB::CopySimulationCfg(int nSrcRow, int nDstRow)
{
    if (m_nDeviceType != DEV_TYPE_MB_SLAVE || nDstRow < 0 || nDstRow >= m_pTable->rowCount())
        return;
    const QTableWidgetItem *pID = m_pTable->item(nDstRow, MB_COL_ID);
    if (!AskYesNo(GetMsgText(450) + (pID != nullptr ? pID->text() : QString()) + "?"))
        return;
    DEVICE_DATA_PARA_S stSrc;
    DEVICE_DATA_PARA_S stDst;
    // Both records are read before anything changes; if one is missing, the target is untouched.
    if (!GetRowDataCfg(nSrcRow, stSrc) || !GetRowDataCfg(nDstRow, stDst)) {
        ShowToast(GetMsgText(451));
        return;
    }
    stDst.VALUE = stSrc.VALUE;
    SaveDataCfgRow(stDst, nDstRow);
    // A fixed value has to be sent, or the device data would keep the old one. For strategy 5 the
    // stored position is dropped, since it belongs to the sequence used before.
    if (stDst.VALUE.Stategy == 0)
        WriteDeviceData(m_nDeviceID, stDst.ID, stDst.VALUE.Coef_a);
    else if (stDst.VALUE.Stategy == 5)
        RemoveSimulCursor(m_nDeviceID, stDst.ID);
}

void CDlgDeviceDataMB::EditCell(int nRow, int nColumn)
{
    // The Write cell acts on a single click (ClickWriteCell), so a
    // double-click there writes once, not twice.
    if (nColumn == MB_COL_WRITE)
        return;
    // User type and column together choose the action, so the rules for rights stay in
    // GetCellDClickAction and are not repeated in the cases.
    switch (GetCellDClickAction(GetUserType(), nColumn)) {
    case CELL_DCLICK_REFUSE:
        ShowToast(GetMsgText(468));
        break;
    case CELL_DCLICK_EDIT_VALUE:
        EditValueCell(nRow);
        break;
    case CELL_DCLICK_EDIT_CMD:
        EditCmdCell(nRow);
        break;
    case CELL_DCLICK_SIMULATION:
        if (m_nDeviceType == DEV_TYPE_MB_SLAVE)
            EditSimulation({nRow});
        break;
    case CELL_DCLICK_PICK_BLOCK:
    case CELL_DCLICK_PICK_TRANS_TYPE:
    case CELL_DCLICK_PICK_SHOW_TYPE:
    case CELL_DCLICK_PICK_BYTE_ORDER:
    case CELL_DCLICK_PICK_WORD_ORDER: {
        // A disabled order cell takes no choice.
        const QTableWidgetItem *pItem = m_pTable->item(nRow, nColumn);
        if (pItem != nullptr && (pItem->flags() & Qt::ItemIsEnabled))
            PickOption(nColumn, {nRow});
        break;
    }
    default:
        break;
    }
}

// A double-click on a value asks a master to read the point now. On a slave it opens the choice
// for an enumeration with a fixed value; other fixed values are typed straight into the cell.
void CDlgDeviceDataMB::EditValueCell(int nRow)
{
    if (m_nDeviceType == DEV_TYPE_MB_MASTER) {
        const QTableWidgetItem *pID = m_pTable->item(nRow, MB_COL_ID);
        if (pID == nullptr)
            return;
        const QString strAnswer = ReadDeviceData(m_nDeviceID, {pID->text().toUInt()});
        // Any answer but "OK" is a message for the user. After "OK" the cell shows "--", so that
        // an old value is not mistaken for the new reading.
        if (strAnswer != "OK")
            ShowToast(strAnswer);
        else if (QTableWidgetItem *pValue = m_pTable->item(nRow, MB_COL_VALUE))
            pValue->setText("--");
        return;
    }
    if (m_nDeviceType != DEV_TYPE_MB_SLAVE)
        return;
    DEVICE_DATA_PARA_S stData;
    if (!GetRowDataCfg(nRow, stData))
        return;
    // The value comes from the simulation here, so a chosen one would not last.
    if (stData.VALUE.Stategy != 0) {
        ShowToast(GetMsgText(1053));
        return;
    }
    if (stData.ShowType != SHOW_TYPE_ENUM)
        return;
    const QString strCurrent = ShownEnumValue(nRow, stData.VALUE.Coef_a);
    CDlgEnumSelect objDlg(stData.ENUMS, strCurrent, GetMsgText(850), this);
    objDlg.OfferAnyNumber(strCurrent);
    // An empty text means nothing was chosen and leaves the value as it is.
    if (ExecDialog(&objDlg) != QDialog::Accepted || objDlg.GetSelText().isEmpty())
        return;
    stData.VALUE.Coef_a = objDlg.GetSelText();
    WriteDeviceData(m_nDeviceID, stData.ID, stData.VALUE.Coef_a);
    SaveDataCfgRow(stData, nRow);
}

// Picks the option to preselect. A cell that is missing, blank or "--" holds no value, so the
// caller's fallback is used: "Run" stays "Run", while "--" gives strOtherwise.
QString CDlgDeviceDataMB::ShownEnumValue(int nRow, const QString &strOtherwise) const
{
    const QTableWidgetItem *pValue = m_pTable->item(nRow, MB_COL_VALUE);
    const QString strValue = pValue != nullptr ? pValue->text().trimmed() : QString();
    return strValue.isEmpty() || strValue == QLatin1String("--") ? strOtherwise : strValue;
}

// Only stores the chosen CMD value; sending it is a separate step through the Write cell. Points
// that are no enumeration are typed into the cell directly.
void CDlgDeviceDataMB::EditCmdCell(int nRow)
{
    if (m_nDeviceType != DEV_TYPE_MB_MASTER)
        return;
    DEVICE_DATA_PARA_S stData;
    if (!GetRowDataCfg(nRow, stData)) {
        ShowToast(GetMsgText(441));
        return;
    }
    if (!IsWritablePoint(stData.BLOCK, stData.Access) || stData.ShowType != SHOW_TYPE_ENUM)
        return;
    const QTableWidgetItem *pCmd = m_pTable->item(nRow, MB_COL_CMD);
    // The present value comes first and the earlier CMD text is only the fallback, so the dialog
    // opens on what the device shows now.
    const QString strCurrent = ShownEnumValue(nRow, pCmd != nullptr ? pCmd->text() : QString());
    CDlgEnumSelect objDlg(stData.ENUMS, strCurrent,
                          QString("%1 (ID:%2%3)").arg(GetMsgText(834)).arg(stData.ID).arg(stData.Name), this);
    objDlg.OfferAnyNumber(strCurrent);
    if (ExecDialog(&objDlg) != QDialog::Accepted || objDlg.GetSelText().isEmpty())
        return;
    stData.CmdValue = objDlg.GetSelText();
    SaveDataCfgRow(stData, nRow);
}

void CDlgDeviceDataMB::WriteSelectedData()
{
    WriteSelectedCmds(MB_COL_CMD, [this](const DEVICE_DATA_PARA_S &stData) {
        if (!IsWritablePoint(stData.BLOCK, stData.Access))
            return false;
        // Some bits of a register are written over the register's present
        // value, which must have been read once.
        if (!IsPartialPoint(stData))
            return true;
        // An empty text is taken as "not read yet", and such a point is left out of the write.
        QString strValue;
        GetDeviceData(m_nDeviceID, stData.ID, strValue);
        return !strValue.isEmpty();
    });
}

// Each operation covers the whole list rather than the selection. Those that change the
// configuration check the right first and then ask, so nobody confirms a step that is refused
// afterwards.
void CDlgDeviceDataMB::HeaderOperation(int nColumn)
{
    switch (nColumn) {
    case MB_COL_ID:
        if (CheckEditRight() && AskYesNo(GetMsgText(440)))
            ReorderDataIDs();
        break;
    case MB_COL_VALUE: {
        QList<quint32> objDataIDs;
        for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
            // Only rows the filters leave visible are read. The loop counts on GetRowsDataIDs
            // adding to the list with each call.
            if (!m_pTable->isRowHidden(nRow))
                GetRowsDataIDs({nRow}, objDataIDs);
        }
        ReadDeviceData(m_nDeviceID, objDataIDs);
        break;
    }
    case MB_COL_CMD:
        if (!CheckEditRight() || !AskYesNo(GetMsgText(438)))
            break;
        for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
            QTableWidgetItem *pCmd = m_pTable->item(nRow, MB_COL_CMD);
            const QTableWidgetItem *pValue = m_pTable->item(nRow, MB_COL_VALUE);
            // Cells of points that cannot be written have no flags and must not receive a CMD
            // value.
            if (pCmd == nullptr || pValue == nullptr || !(pCmd->flags() & Qt::ItemIsEnabled))
                continue;
            // The value is taken over before ApplyCellEdit, which redraws the row and puts "--"
            // into its Value cell.
            pCmd->setText(pValue->text());
            ApplyCellEdit(nRow, MB_COL_CMD);
        }
        break;
    case MB_COL_WRITE:
        // Passes only the device and a command; unlike a click on a Write cell, it hands over no
        // selection.
        if (AskYesNo(GetMsgText(751)))
            ProcCtrlCMD(m_nDeviceID, CTRL_CMD_WRITE_CMD_VALUES);
        break;
    case MB_COL_ADDR:
        if (CheckEditRight() && AskYesNo(GetMsgText(439)))
            SortAddresses();
        break;
    case MB_COL_LEARNT:
        if (CheckEditRight() && AskYesNo(GetMsgText(MSG_ASK_LEARNT_FIRST)))
            PutLearntFirst();
        break;
    default:
        break;
    }
}

// Works on the stored list, so rows hidden by a filter are sorted too. The store receives the new
// order as a list of IDs. The table is then loaded anew, since the rows have moved, and the device
// is told to reload last, when the new order is in place.
void CDlgDeviceDataMB::SortAddresses()
{
    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    GetDeviceDataCfgs(m_nDeviceID, lstDataCfgs);
    QList<quint32> objDataIDs;
    for (const DEVICE_DATA_PARA_S &stData : SortByBlockAndAddress(lstDataCfgs))
        objDataIDs.append(stData.ID);
    ReorderDeviceDataCfgs(m_nDeviceID, objDataIDs);
    LoadDataCfgs(true);
    SendReloadCommand();
}

void CDlgDeviceDataMB::PutLearntFirst()
{
    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    GetDeviceDataCfgs(m_nDeviceID, lstDataCfgs);
    // The sort must be stable, so that points keep their earlier order within both groups: IDs 1
    // to 4 with marks 0, 1, 0, 1 become 2, 4, 1, 3.
    std::stable_sort(lstDataCfgs.begin(), lstDataCfgs.end(),
                     [](const DEVICE_DATA_PARA_S &a, const DEVICE_DATA_PARA_S &b) { return a.Learnt > b.Learnt; });
    QList<quint32> objDataIDs;
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstDataCfgs))
        objDataIDs.append(stData.ID);
    ReorderDeviceDataCfgs(m_nDeviceID, objDataIDs);
    LoadDataCfgs(true);
    SendReloadCommand();
}

void CDlgDeviceDataMB::slSetLearning(bool bOn)
{
    DEVICE_PARA_S stDevice;
    if (!GetDeviceCfg(m_nDeviceID, stDevice))
        return;
    // The click has already toggled the button, so a refused user gets the stored state back.
    if (!CheckEditRight()) {
        m_pLearnAct->setChecked(stDevice.Learn != 0);
        return;
    }
    stDevice.Learn = bOn ? 1 : 0;
    // Stored before the command goes out, so the device finds the new setting when it updates.
    SetDeviceCfg(stDevice);
    // The slave answers by its settings from now on.
    ProcCtrlCMD(m_nDeviceID, CTRL_CMD_UPDATE_ATTR);
}

// Adds rows for newly learnt points without loading the whole table, so the existing rows keep
// what they show. Reports for a device other than the one on display are ignored.
void CDlgDeviceDataMB::AppendLearntRows(quint32 nDeviceID, const QList<quint32> &lstDataIDs)
{
    if (nDeviceID != m_nDeviceID || lstDataIDs.isEmpty())
        return;
    QList<DEVICE_DATA_PARA_S> lstLearnt;
    GetDeviceDataCfgsByIDs(m_nDeviceID, lstDataIDs, lstLearnt);
    // Learnt points come at the end of the list; rows that do not follow on
    // (the list changed meanwhile) load the table anew.
    const int nRows = m_pTable->rowCount();
    // With 20 rows and 3 learnt points, the first must have index 20 and the last 22. A gap, or a
    // point already in the table, fails this test.
    const bool bFollowOn = !lstLearnt.isEmpty() && lstLearnt.first().nRowIndex == nRows
                           && lstLearnt.last().nRowIndex == nRows + lstLearnt.size() - 1;
    if (!bFollowOn) {
        LoadDataCfgs(false);
        return;
    }
    // Holds back painting while rows are added, so the table is drawn once at the end. It must be
    // switched on again on each way out.
    m_pTable->setUpdatesEnabled(false);
    // The rows have to exist before CreateDataCfgRow fills them.
    m_pTable->setRowCount(nRows + lstLearnt.size());
    for (int i = 0; i < lstLearnt.size(); ++i)
        CreateDataCfgRow(lstLearnt.at(i), nRows + i);
    m_pTable->setUpdatesEnabled(true);
}

// Opens the simulation dialog with the first row's settings and gives the result to each row in
// the list. A double-click passes one row, a batch change several.
void CDlgDeviceDataMB::EditSimulation(const QList<int> &objRows)
{
    DEVICE_DATA_PARA_S stFirst;
    if (objRows.isEmpty() || !GetRowDataCfg(objRows.first(), stFirst)) {
        ShowToast(GetMsgText(443));
        return;
    }
    CDlgSimulData objDlg(&stFirst, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    const DATA_SIMUL_PARA_S stSimul = objDlg.GetSimulPara();
    for (int nRow : objRows) {
        DEVICE_DATA_PARA_S stData;
        if (!GetRowDataCfg(nRow, stData))
            continue;
        stData.VALUE = stSimul;
        if (stSimul.Stategy == 0) {
            // Binary text is formatted with the row's own bit count, so the same input may be sent
            // in different lengths. The record keeps the text as it was entered.
            const QString strValue = stData.ShowType == SHOW_TYPE_BINARY
                ? data_convt::FormatBinaryString(stSimul.Coef_a, stData.BitNum)
                : stSimul.Coef_a;
            WriteDeviceData(m_nDeviceID, stData.ID, strValue);
        } else if (stSimul.Stategy == 5) {
            // The preset sequence starts again from its first value.
            RemoveSimulCursor(m_nDeviceID, stData.ID);
        }
        SaveDataCfgRow(stData, nRow);
    }
}

void CDlgDeviceDataMB::slCoefAssist()
{
    // A negative row means there is none to act on.
    const int nRow = ActionRow();
    DEVICE_DATA_PARA_S stData;
    if (nRow < 0 || !GetRowDataCfg(nRow, stData))
        return;
    // Only the float and decimal display types take gain and offset from this dialog.
    if (stData.ShowType != SHOW_TYPE_FLOAT && stData.ShowType != SHOW_TYPE_DEC) {
        ShowToast(GetMsgText(1078));
        return;
    }
    CDlgCoefAssit objDlg(m_pTable);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    double dGain = 0;
    double dOffset = 0;
    // Without usable coefficients the record is left unchanged, so the zeros set above are never
    // stored.
    if (!objDlg.GetCoefs(dGain, dOffset))
        return;
    stData.Gain = dGain;
    stData.Offset = dOffset;
    SaveDataCfgRow(stData, nRow);
}

void CDlgDeviceDataMB::slShowDlgAdvancedPara()
{
    DEVICE_PARA_S stDevice;
    if (!GetDeviceCfg(m_nDeviceID, stDevice)) {
        qDebug() << "Invalid Device Obj:" << m_nDeviceID;
        return;
    }
    CDlgDevAdvPara objDlg(GetMsgText(436), m_nDeviceID, int(stDevice.DeviceType), &stDevice, m_pTable);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    // Checked after the dialog, not before it: other users may look at the parameters, but their
    // changes are dropped.
    if (GetUserType() != USER_TYPE_ADMIN) {
        ShowToast(GetMsgText(468));
        return;
    }
    // Filled into the record read above, so fields the dialog does not set keep their stored
    // values.
    objDlg.GetAdvPara(stDevice);
    SetDeviceAdvCfg(stDevice);
    ProcCtrlCMD(m_nDeviceID, CTRL_CMD_UPDATE_ATTR);
    // The address display may have changed with them.
    m_nAddrUIMode = stDevice.AddrUIMode;
    // Must follow the new address display, because each row formats its address with
    // m_nAddrUIMode.
    LoadDataCfgs(true);
    for (quint32 nOtherID : objDlg.GetSynDeviceIDs()) {
        // Each chosen device gets the same parameters under its own ID. The copy keeps stDevice
        // unchanged for the next round.
        DEVICE_PARA_S stOther = stDevice;
        stOther.ID = nOtherID;
        SetDeviceAdvCfg(stOther);
        ProcCtrlCMD(nOtherID, CTRL_CMD_UPDATE_ATTR);
    }
}

void CDlgDeviceDataMB::slShowDlgParseFrame()
{
    CDlgTestFrameInput objDlg(this);
    // The direct connection runs the slot inside the emit, so its text can come back to the dialog
    // as the result of the signal.
    connect(&objDlg, &CDlgTestFrameInput::siParseRawFrame, this, &CDlgDeviceDataMB::slParseRawFrame,
            Qt::DirectConnection);
    ExecDialog(&objDlg);
}

// Decodes a frame typed in by the user and shows its values in the table. It returns "OK" or a
// message that says why nothing was shown.
QString CDlgDeviceDataMB::slParseRawFrame(quint16 nBngrAddr, QByteArray objData)
{
    TEST_FRAME_S stFrame;
    const int nRefusal = ReadTestFrame(nBngrAddr, objData, stFrame);
    // A result other than 0 is the message number of the refusal.
    if (nRefusal != 0)
        return GetMsgText(nRefusal);
    DEVICE_PARA_S stDevice;
    if (!GetDeviceCfg(m_nDeviceID, stDevice))
        return GetMsgText(445);
    quint16 nFirstAddr = 0;
    quint16 nCount = 0;
    QList<DEVICE_DATA_PARA_S> lstMatched;
    // If the frame gives no address range, the list stays empty and ends in the same message as a
    // range without points.
    if (GetTestFrameRange(stFrame, stDevice.AddrOffset, nFirstAddr, nCount))
        lstMatched = GetDeviceDataCfgsInRange(m_nDeviceID, stFrame.nBlock, nFirstAddr, nCount);
    if (lstMatched.isEmpty())
        return GetMsgText(448);
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(lstMatched)) {
        QString strValue;
        // The row comes from the stored index, so the table must be in the stored order. A point
        // that cannot be decoded is skipped and the others still show; only for register frames is
        // this logged.
        if (DecodeTestFrameValue(stFrame, stDevice.AddrOffset, stData, strValue))
            UpdateValueCell(m_nDeviceID, stData.ID, stData.nRowIndex, strValue);
        else if (!stFrame.bBits)
            qDebug() << "Error Data:" << stData.Name;
    }
    return QStringLiteral("OK");
}

void CDlgDeviceDataMB::slShowDlgCopyCfg()
{
    CDlgDeviceSel objDlg(m_nDeviceID, -1, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    QList<quint32> objTargets;
    objDlg.GetSelDeviceIDs(objTargets);
    if (objTargets.isEmpty())
    {
        ShowToast(GetMsgText(458));
        return;
    }
    if (!AskYesNo(GetMsgText(459)))
        return;
    for (quint32 nTarget : objTargets)
    {
        // Targets are handled one by one: a failed copy is reported with the device's name and the
        // loop goes on to the next.
        if (SyncDeviceDataCfgs(m_nDeviceID, nTarget))
        {
            qDebug() << "Device Data Cfg Copy:" << m_nDeviceID << ">>" << nTarget;
            // The target polls its new points from now on.
            ProcCtrlCMD(nTarget, CTRL_CMD_RESUME_CYCLIC);
        }
        else
        {
            ShowToast(GetMsgText(460) + GetDeviceName(nTarget));
        }
    }
    ShowToast(GetMsgText(461));
}

void CDlgDeviceDataMB::slShowDlgImportCfg()
{
    const QString strPath = PromptOpenFile(this, GetMsgText(454), FILE_KIND_TEMPLATE, QString(), "(*.dtkorvant)");
    // An empty path means the user cancelled.
    if (strPath.isEmpty())
        return;
    if (!AskYesNo(GetMsgText(455)))
        return;
    const QString strResult = ImportDeviceTemplateFile(m_nDeviceID, strPath);
    // The import answers "OK" or the reason it failed. On failure neither the table nor the device
    // reloads.
    if (strResult != "OK")
    {
        ShowToast(GetMsgText(456) + strResult);
        return;
    }
    LoadDataCfgs(true);
    // Sent once the import is complete, so the device reloads the new points and not the old ones.
    SendReloadCommand();
    ShowToast(GetMsgText(457));
}

void CDlgDeviceDataMB::slShowDlgExportCfg()
{
    CDlgExportDeviceCfg objDlg(this);
    objDlg.SetDeviceID(m_nDeviceID);
    ExecDialog(&objDlg);
}

void CDlgDeviceDataMB::slShowNoTemplateService()
{
    // No vendor server is contacted: templates travel as files.
    ShowToast(GetMsgText(MSG_NO_TEMPLATE_SERVICE));
}

