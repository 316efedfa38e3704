/*
 * Shows the data points of one device as table rows and carries edits, copies, deletions and
 * imports over to the device store. BuildUI has to run before a device is opened, OpenDevice sets
 * the device and empties the table, and LoadDataCfgs fills it, at once or in timed batches. A row
 * is tied to its record by the ID text in column 0, and the record is fetched anew when it is
 * needed. The group bar merely hides rows, so row numbers keep following the order of the device's
 * list. The copy buffer and the two curve hooks are shared by all tables of the process.
 */
#include "devcfg/dlgdevicedatabase.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "devcfg/dlgdatacolor.h"
#include "devcfg/dlgexportdevicecfg.h"
#include "devcfg/dlgimportregmap.h"
#include "devcfg/dlgoneedit.h"
#include "devcfg/kvgroupbar.h"
#include "devcfg/pastelines.h"
#include "devcfg/regmapexport.h"
#include "devcfg/regmapimport.h"
#include "devcfg/shownvaluecache.h"
#include "device/deviceagent.h"
#include "mainwin/dlgprogress.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/selectionstore.h"
#include "widgets/dlgitemsel.h"
#include "widgets/kvtablewidget.h"
#include "widgets/searchbox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QSaveFile>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These three columns are read by fixed position here. The ID column matters most: its text is the
// sole link from a row to its stored record.
constexpr int KEY_DATA_ID = 0;
constexpr int KEY_NAME = 1;
constexpr int KEY_VALUE = 2;
constexpr int TOOL_ICON_SIZE = 30;
constexpr int MSG_PASTED_LINE_BY_LINE = 1147;
constexpr int MSG_IMPORT_REGMAP = 1780;
constexpr int MSG_EXPORT_REGMAP = 1781;
constexpr int MSG_SELECT_REGMAP = 1782;
constexpr int MSG_SAVE_REGMAP = 1783;
constexpr int MSG_REGMAP_ADDED = 1854;
constexpr int MSG_REGMAP_REPLACED = 1855;
constexpr int MSG_REGMAP_IMPORTED = 1801;
constexpr int MSG_REGMAP_EXPORTED = 1802;
constexpr int MSG_CANNOT_READ_REGMAP = 1803;
constexpr int MSG_REGMAP_CANNOT_WRITE = 1809;
const char *const REGMAP_FILTER = "CSV (*.csv *.txt);;(*)";
const char *const VALUE_CHANGED_COLOR = "#B5004A";
const char *const VALUE_SAME_COLOR = "#000000";

// The copy buffer is one for the process: a user copies in one device's
// table and pastes in another's.
QList<DEVICE_DATA_PARA_S> g_objCopiedDataCfgs;
// Kept beside the buffer so that CanInsertCopiedCfgs can compare the type of the source device
// with that of the target.
quint32 g_nCopiedCfgDeviceID = 0;

// A static inside a function is built on the first call, so the hook can be installed at any point
// of program start without depending on the order in which globals are set up.
std::function<void(QWidget *pOwner)> &RealCurveOpener()
{
    static std::function<void(QWidget *pOwner)> s_fnOpen;
    return s_fnOpen;
}

std::function<void()> &CurveLegendRefresher()
{
    static std::function<void()> s_fnRefresh;
    return s_fnRefresh;
}

struct CONTEXT_ACTION_S
{
    const char *pIcon;
    int nMsgID;
};

// In menu order; the index is CONTEXT_ACTION_EN.
const CONTEXT_ACTION_S ContextActions[] = {
    {":/img/send", 481},     {":/img/add", 422},    {":/img/add", 424},       {":/img/add", 425},
    {":/img/copy3", 1095},   {":/img/return", 1096}, {":/img/page_mgr", 1097}, {":/img/clear", 423},
    {":/img/color", 418},    {":/img/btchmdify", 984}, {":/img/tmplmgr", 1044}, {":/img/count", 1076},
};

} // namespace

// Creates the batch timer and nothing else; the table, search box and group bar come from BuildUI.
CDlgDeviceDataBase::CDlgDeviceDataBase(int nDeviceKindMask, QWidget *pParent)
    : QWidget(pParent), m_nDeviceKindMask(nDeviceKindMask)
{
    m_pLoadTimer = new QTimer(this);
    // A tick starts the next one itself when rows remain. Ticks therefore cannot pile up, and one
    // stop() ends the whole chain.
    m_pLoadTimer->setSingleShot(true);
    connect(m_pLoadTimer, &QTimer::timeout, this, &CDlgDeviceDataBase::slTimerLoadCfg);
}

CDlgDeviceDataBase::~CDlgDeviceDataBase() = default;

// Replaces the hook for all tables at once; an empty function takes it out again.
void CDlgDeviceDataBase::SetRealCurveOpener(std::function<void(QWidget *pOwner)> fnOpen)
{
    RealCurveOpener() = std::move(fnOpen);
}

bool CDlgDeviceDataBase::IsRealCurveOpenerInstalled()
{
    return bool(RealCurveOpener());
}

void CDlgDeviceDataBase::SetCurveLegendRefresher(std::function<void()> fnRefresh)
{
    CurveLegendRefresher() = std::move(fnRefresh);
}

bool CDlgDeviceDataBase::IsCurveLegendRefresherInstalled()
{
    return bool(CurveLegendRefresher());
}

// Does nothing unless a refresher is installed and the point is among those selected for the
// curve.
void CDlgDeviceDataBase::RefreshCurveLegends(const DEVICE_DATA_PARA_S &stData) const
{
    if (CurveLegendRefresher() && IsCurveDataSelected(m_nDeviceID, stData.ID))
        CurveLegendRefresher()();
}

const QList<DEVICE_DATA_PARA_S> &CDlgDeviceDataBase::CopiedDataCfgs()
{
    return g_objCopiedDataCfgs;
}

quint32 CDlgDeviceDataBase::CopiedCfgDeviceID()
{
    return g_nCopiedCfgDeviceID;
}

void CDlgDeviceDataBase::ClearCopiedDataCfgs()
{
    g_objCopiedDataCfgs.clear();
    g_nCopiedCfgDeviceID = 0;
}

void CDlgDeviceDataBase::BuildUI()
{
    m_pSearchBox = new CSearchBox(this);
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setIconSize(QSize(TOOL_ICON_SIZE, TOOL_ICON_SIZE));
    m_pToolBar->setStyleSheet("QToolBar { spacing: 5px; }");
    auto *pTopLayout = new QHBoxLayout;
    pTopLayout->setSpacing(5);
    pTopLayout->setContentsMargins(0, 0, 0, 0);
    pTopLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pTopLayout->addWidget(m_pSearchBox);
    pTopLayout->addWidget(m_pToolBar);

    m_pTable = new CKvTableWidget(this);
    m_pTable->SetDragEnable(true);
    m_pTable->SetCopyColumnOnly(true);
    m_pTable->setStyleSheet("QTableWidget::item:focus {background-color: #008CFF;border: 2px solid red;}");
    // Without this policy Qt does not emit customContextMenuRequested, and the menu slot would not
    // run.
    m_pTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pTable, &QTableWidget::cellDoubleClicked, this, &CDlgDeviceDataBase::slInfoTblcellDoubleClicked);
    connect(m_pTable, &CKvTableWidget::siDragCell, this, &CDlgDeviceDataBase::slDragNewDataCfg);
    // Uses the table's own edit signal. QTableWidget::cellChanged would also fire for live values
    // written by UpdateValueCell, and those would then be treated as edits.
    connect(m_pTable, &CKvTableWidget::siCellEdited, this, &CDlgDeviceDataBase::slInfoTblcellChanged);
    connect(m_pTable, &CKvTableWidget::siTitleDClicked, this, &CDlgDeviceDataBase::slTblHeaderOper);
    connect(m_pTable, &QWidget::customContextMenuRequested, this, &CDlgDeviceDataBase::slShowContextMenu);

    m_pGroupBar = new CKvGroupBar(this);
    connect(m_pGroupBar, &CKvGroupBar::siCurrGroupChanged, this, &CDlgDeviceDataBase::slGroupBarChanged);
    connect(m_pGroupBar, &CKvGroupBar::siUpdateGroupList, this, &CDlgDeviceDataBase::slGroupListChanged);
    connect(m_pGroupBar, &CKvGroupBar::siGroupNameChanged, this, &CDlgDeviceDataBase::slGroupNameChanged);

    auto *pTableLayout = new QVBoxLayout;
    pTableLayout->setSpacing(0);
    pTableLayout->setContentsMargins(0, 0, 0, 0);
    pTableLayout->addWidget(m_pTable);
    pTableLayout->addWidget(m_pGroupBar);

    auto *pMainLayout = new QVBoxLayout(this);
    pMainLayout->setSpacing(2);
    pMainLayout->setContentsMargins(1, 5, 5, 0);
    pMainLayout->addLayout(pTopLayout);
    pMainLayout->addLayout(pTableLayout);
}

// Rebuilds the whole table from the store. Up to MAX_ONE_PASS_ROWS rows are created in one go; a
// longer list is left to the timer while a progress dialog runs. Pass false when the device's
// groups have not changed, which leaves the group bar as it is.
void CDlgDeviceDataBase::LoadDataCfgs(bool bRefreshGroups)
{
    // Comes before the rows, because a new row is shown or hidden by the bar's current group as
    // soon as it is created.
    if (bRefreshGroups)
        m_pGroupBar->SetGroupList(GetDeviceGroups(m_nDeviceID), GetDeviceCurrentGroup(m_nDeviceID));
    // A batch load that is still running would go on adding rows to the table emptied here.
    m_pLoadTimer->stop();
    m_pTable->clearContents();
    m_pTable->setRowCount(0);

    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    GetDeviceDataCfgs(m_nDeviceID, lstDataCfgs);
    const int nCount = lstDataCfgs.size();
    if (nCount <= MAX_ONE_PASS_ROWS) {
        // Stops repainting while rows are added; it must be switched on again before leaving, or
        // the table stays frozen.
        m_pTable->setUpdatesEnabled(false);
        m_pTable->setRowCount(nCount);
        for (int i = 0; i < nCount; ++i)
            CreateDataCfgRow(lstDataCfgs.at(i), i);
        m_pTable->setUpdatesEnabled(true);
        m_pTable->FitColumns();
        return;
    }
    // Started before ExecDialog, which blocks: the ticks are served by the event loop of the
    // progress dialog. The connection below ends by itself when objProgress goes out of scope.
    m_pLoadTimer->start(1);
    CDlgProgress objProgress(GetMsgText(421));
    connect(this, &CDlgDeviceDataBase::siCfgLoadProgress, &objProgress, &CDlgProgress::slProgressChanged);
    // Hidden only while the dialog runs. A table whose window is still
    // being built is not visible yet but is meant to show with it: what
    // counts is whether it was hidden on purpose.
    const bool bWasShown = !isHidden();
    hide();
    ExecDialog(&objProgress);
    // A dialog answered without running leaves the batches to the timer.
    if (bWasShown)
        show();
}

// Adds up to ROWS_PER_TICK rows and then hands control back to the event loop. The table's row
// count doubles as the position to go on from, so nothing else may add or remove rows during a
// load. The list is read again on each tick, and the load ends at its current length.
void CDlgDeviceDataBase::slTimerLoadCfg()
{
    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    GetDeviceDataCfgs(m_nDeviceID, lstDataCfgs);
    const int nCount = lstDataCfgs.size();
    int nRow = m_pTable->rowCount();
    int nAdded = 0;
    m_pTable->setUpdatesEnabled(false);
    while (true) {
        // Tested before adding, so a batch that ends exactly on the last record needs one more
        // tick. That tick adds nothing, fits the columns and finishes the load.
        if (nRow >= nCount) {
            m_pTable->setUpdatesEnabled(true);
            m_pTable->FitColumns();
            emit siCfgLoadProgress(100);
            return;
        }
        m_pTable->insertRow(nRow);
        CreateDataCfgRow(lstDataCfgs.at(nRow), nRow);
        ++nRow;
        if (++nAdded == ROWS_PER_TICK)
            break;
    }
    m_pTable->setUpdatesEnabled(true);
    // With 1500 of 6000 rows in place this reports 25.
    emit siCfgLoadProgress(int(float(nRow) / float(nCount) * 100.0f));
    m_pLoadTimer->start(1);
}

// Puts a live value into its row and marks whether it changed. If the cell shows 12 and 13
// arrives, the text changes and takes the changed colour; when 13 arrives again, the cell goes
// back to black. Values for another device and IDs from FIRST_SELF_DATA_ID upwards are ignored.
// The cast to uint turns a negative row into a huge number, so one comparison covers both ends of
// the range.
void CDlgDeviceDataBase::UpdateValueCell(quint32 nDeviceID, quint32 nDataID, int nRow, const QString &strValue)
{
    if (nDeviceID != m_nDeviceID || nDataID >= FIRST_SELF_DATA_ID || uint(nRow) >= uint(m_pTable->rowCount()))
        return;
    QTableWidgetItem *pItem = m_pTable->item(nRow, KEY_VALUE);
    if (pItem == nullptr)
        return;
    const bool bSame = pItem->text() == strValue;
    // Each set repaints the cell: only what differs is set.
    const QColor objColor(bSame ? VALUE_SAME_COLOR : VALUE_CHANGED_COLOR);
    // A cell without a foreground of its own reports the default brush, which is black, so a fresh
    // cell with an unchanged value needs no set.
    if (pItem->foreground().color() != objColor)
        pItem->setForeground(objColor);
    if (!bSame)
        pItem->setText(strValue);
}

void CDlgDeviceDataBase::ApplyRowFilter(int nRow, const DEVICE_DATA_PARA_S &stData)
{
    m_pTable->setRowHidden(nRow, !IsInCurrentGroup(stData));
}

// Decides by the bar's state in this order: all data shows each point, ungrouped shows points with
// an empty group list, and otherwise the point must carry the current group's name. A point in
// several groups is visible under each of them.
bool CDlgDeviceDataBase::IsInCurrentGroup(const DEVICE_DATA_PARA_S &stData) const
{
    if (m_pGroupBar->IsAllData())
        return true;
    if (m_pGroupBar->IsUngroupedData())
        return stData.GROUPS.isEmpty();
    return stData.GROUPS.contains(m_pGroupBar->GetCurrGroupName());
}

void CDlgDeviceDataBase::RefreshRowFilters()
{
    // One copy of the device's list and an index over it: a lookup per row
    // in the store would search the whole list each time.
    QList<DEVICE_DATA_PARA_S> lstDataCfgs;
    GetDeviceDataCfgs(m_nDeviceID, lstDataCfgs);
    QHash<quint32, int> hashRows;
    hashRows.reserve(lstDataCfgs.size());
    // Runs backwards because QHash::insert overwrites: should an ID occur twice, the first record
    // in the list wins.
    for (int i = lstDataCfgs.size() - 1; i >= 0; --i)
        hashRows.insert(lstDataCfgs.at(i).ID, i);
    const int nRows = m_pTable->rowCount();
    m_pTable->setUpdatesEnabled(false);
    for (int nRow = 0; nRow < nRows; ++nRow) {
        const QTableWidgetItem *pItem = m_pTable->item(nRow, KEY_DATA_ID);
        bool bOk = false;
        const quint32 nDataID = pItem != nullptr ? pItem->text().toUInt(&bOk) : 0;
        const auto it = bOk ? hashRows.constFind(nDataID) : hashRows.constEnd();
        if (it == hashRows.constEnd())
            break;
        ApplyRowFilter(nRow, lstDataCfgs.at(*it));
    }
    m_pTable->setUpdatesEnabled(true);
}

// Fetches the record from the store by the row's ID instead of rebuilding it from the cells.
// Returns false for a row without an ID item, an ID that is no number or an ID the store does not
// know, and callers then skip the row.
bool CDlgDeviceDataBase::GetRowDataCfg(int nRow, DEVICE_DATA_PARA_S &stData) const
{
    const QTableWidgetItem *pItem = m_pTable->item(nRow, KEY_DATA_ID);
    if (pItem == nullptr)
        return false;
    bool bOk = false;
    const quint32 nDataID = pItem->text().toUInt(&bOk);
    return bOk && GetDeviceDataCfg(m_nDeviceID, nDataID, stData);
}

// Returns the rows whose cell in the given column is selected, from top to bottom and without
// repeats. Callers rely on that order: first() is the topmost row, and slDelDataCfg reverses the
// list to delete from the bottom.
QList<int> CDlgDeviceDataBase::GetSelectedRows(int nColumn) const
{
    QList<int> objRows;
    const QModelIndexList objIndexes = m_pTable->selectionModel()->selectedIndexes();
    for (const QModelIndex &objIndex : objIndexes) {
        // A selection drawn across a filtered table can span hidden rows. Leaving them out keeps
        // deletions and batch edits away from points the user cannot see.
        if (objIndex.column() == nColumn && !m_pTable->isRowHidden(objIndex.row()))
            objRows.append(objIndex.row());
    }
    // Selected indexes come in no fixed order, and std::unique removes just neighbouring repeats,
    // so sorting has to come first.
    std::sort(objRows.begin(), objRows.end());
    objRows.erase(std::unique(objRows.begin(), objRows.end()), objRows.end());
    return objRows;
}

bool CDlgDeviceDataBase::IsMultiRowSelected() const
{
    return GetSelectedRows(KEY_DATA_ID).size() > 1;
}

// Switches to a device and leaves the table empty; loading the rows is a separate step for the
// caller. The new ID is stored even when false is returned. ID 0 stands for no device and disables
// the whole widget.
bool CDlgDeviceDataBase::OpenDevice(quint32 nDeviceID, DEVICE_PARA_S &stDevice)
{
    m_nDeviceID = nDeviceID;
    m_pTable->clearContents();
    m_pTable->setRowCount(0);
    if (nDeviceID == 0) {
        setEnabled(false);
        return false;
    }
    setEnabled(true);
    if (!GetDeviceCfg(nDeviceID, stDevice)) {
        qDebug() << "Invalid Device ID:" << nDeviceID;
        return false;
    }
    return true;
}

// Collects the selected command cells of visible rows and sends them in a single WriteMultiData
// call. Cells that are empty or hold "--", and points that fnWritable refuses, are skipped without
// a message. The user gets a message if nothing is left to write or if the answer is anything but
// "OK".
void CDlgDeviceDataBase::WriteSelectedCmds(int nCmdColumn,
                                           const std::function<bool(const DEVICE_DATA_PARA_S &)> &fnWritable)
{
    DTL_DATA_VALUE objWrites;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        const QTableWidgetItem *pCmd = m_pTable->item(nRow, nCmdColumn);
        if (m_pTable->isRowHidden(nRow) || pCmd == nullptr || !pCmd->isSelected())
            continue;
        DEVICE_DATA_PARA_S stData;
        if (!GetRowDataCfg(nRow, stData))
            continue;
        const QString strCmd = pCmd->text();
        if (strCmd.isEmpty() || strCmd == "--" || !fnWritable(stData))
            continue;
        objWrites.append({stData.ID, strCmd});
    }
    if (objWrites.isEmpty()) {
        ShowToast(GetMsgText(442));
        return;
    }
    const QString strAnswer = WriteMultiData(m_nDeviceID, objWrites);
    if (strAnswer != "OK")
        ShowToast(strAnswer);
}

// Returns a name such as "#ff0000", or an empty string for a cell without a background. It looks
// at the role itself because the brush of an unset background would report black, which is a valid
// colour.
QString CDlgDeviceDataBase::CellBackColorName(const QTableWidgetItem *pItem)
{
    const QVariant objBack = pItem != nullptr ? pItem->data(Qt::BackgroundRole) : QVariant();
    const QColor objColor = objBack.isValid() ? objBack.value<QBrush>().color() : QColor();
    return objColor.isValid() ? objColor.name() : QString();
}

void CDlgDeviceDataBase::ShowContextActions(std::initializer_list<CONTEXT_ACTION_EN> objActions) const
{
    for (CONTEXT_ACTION_EN enAction : objActions)
        ContextAction(enAction)->setVisible(true);
}

// Hides every action first, since the menu is reused and would still show what the previous click
// left visible. Returns false if the column is none of the three passed in; in that case no action
// is visible on return.
bool CDlgDeviceDataBase::ShowSharedContextActions(int nColumn, int nIdColumn, int nNameColumn, int nCmdColumn) const
{
    for (int i = 0; i < ACT_NUM; ++i)
        ContextAction(CONTEXT_ACTION_EN(i))->setVisible(false);
    const bool bSeveral = IsMultiRowSelected();
    if (nColumn == nIdColumn) {
        ShowContextActions({ACT_DELETE, ACT_EDIT_GROUP, ACT_COPY});
        // Inserting before or after needs one clear reference row, so these actions are left out
        // when several rows are selected.
        if (!bSeveral) {
            ShowContextActions({ACT_ADD_BEFORE, ACT_ADD_AFTER});
            ContextAction(ACT_INSERT_COPIED)->setVisible(CanInsertCopiedCfgs());
        }
    } else if (nColumn == nNameColumn) {
        ShowContextActions({ACT_NAME_COLOR});
    } else if (nColumn == nCmdColumn) {
        ShowContextActions({ACT_WRITE});
        if (bSeveral)
            ShowContextActions({ACT_BATCH});
    } else {
        return false;
    }
    return true;
}

// Writes the store first and redraws the row afterwards. If the store refuses the record, the row
// is not redrawn and no reload command goes out.
bool CDlgDeviceDataBase::SaveDataCfgRow(const DEVICE_DATA_PARA_S &stData, int nRow)
{
    if (!SetDeviceDataCfg(m_nDeviceID, stData)) {
        qDebug() << "Save Data Cfg To Back Err!" << stData.ID << stData.Name;
        return false;
    }
    ShowDataCfgRow(stData, nRow, false);
    ApplyRowFilter(nRow, stData);
    SendReloadCommand();
    return true;
}

// Gives an empty name the text "--" and takes line breaks out of the others: "Pump\n1" becomes
// "Pump1".
void CDlgDeviceDataBase::NormalizeDataName(DEVICE_DATA_PARA_S &stData)
{
    if (stData.Name.isEmpty())
        stData.Name = "--";
    else
        stData.Name.remove('\n');
}

// The row must exist already, because this fills it and does not insert it. Every column gets an
// item before ShowDataCfgRow runs, so later lookups through item() do not come back null.
void CDlgDeviceDataBase::CreateDataCfgRow(const DEVICE_DATA_PARA_S &stData, int nRow)
{
    for (int nColumn = 0; nColumn < m_nColumnCount; ++nColumn) {
        auto *pItem = new QTableWidgetItem;
        pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        pItem->setTextAlignment(Qt::AlignCenter);
        m_pTable->setItem(nRow, nColumn, pItem);
    }
    ShowDataCfgRow(stData, nRow, true);
    ApplyRowFilter(nRow, stData);
}

// Tests for null, not for empty: a null string means there is no last value and strNone is used,
// while a value that was shown as empty text is returned as it is.
QString CDlgDeviceDataBase::LastShownValue(quint32 nDataID, const QString &strNone) const
{
    const QString strShown = m_pShownValues != nullptr ? m_pShownValues->LastShown(m_nDeviceID, nDataID) : QString();
    return strShown.isNull() ? strNone : strShown;
}

// An invalid colour clears the role instead of setting a brush, so CellBackColorName again reports
// that the cell has none.
void CDlgDeviceDataBase::SetCellBackColor(int nRow, int nColumn, const QColor &objColor)
{
    QTableWidgetItem *pItem = m_pTable->item(nRow, nColumn);
    if (pItem == nullptr)
        return;
    if (objColor.isValid())
        pItem->setBackground(objColor);
    else
        pItem->setData(Qt::BackgroundRole, QVariant());
}

// Appends to objDataIDs without clearing it and keeps the order of the rows. Rows outside the
// table are passed over, so the result can be shorter than objRows.
void CDlgDeviceDataBase::GetRowsDataIDs(const QList<int> &objRows, QList<quint32> &objDataIDs) const
{
    for (int nRow : objRows) {
        if (nRow < 0 || nRow >= m_pTable->rowCount())
            continue;
        if (const QTableWidgetItem *pItem = m_pTable->item(nRow, KEY_DATA_ID))
            objDataIDs.append(pItem->text().toUInt());
    }
}

// With a group on show, a new point takes that group's name and so passes the row filter; in the
// all-data view it takes none.
QString CDlgDeviceDataBase::GetNewDataGroup() const
{
    return m_pGroupBar->IsAllData() ? QString() : m_pGroupBar->GetCurrGroupName();
}

// Shows the refusal itself, so callers just return on false.
bool CDlgDeviceDataBase::CheckEditRight() const
{
    if (GetUserType() == USER_TYPE_ADMIN)
        return true;
    ShowToast(GetMsgText(468));
    return false;
}

void CDlgDeviceDataBase::SendReloadCommand() const
{
    ProcCtrlCMD(m_nDeviceID, CTRL_CMD_RESUME_CYCLIC);
}

void CDlgDeviceDataBase::slCoefAssist() {}

void CDlgDeviceDataBase::slShowDataCurve()
{
    if (RealCurveOpener())
        RealCurveOpener()(this);
}

void CDlgDeviceDataBase::slMenuWriteData()
{
    WriteSelectedData();
}

// Takes the last visible row as reference, which under a group filter is not necessarily the last
// row of the table. If no row is visible, nLastRow stays -1.
void CDlgDeviceDataBase::slShowDlgNewDataCfg()
{
    if (!CheckEditRight())
        return;
    int nLastRow = -1;
    for (int nRow = m_pTable->rowCount() - 1; nRow >= 0; --nRow) {
        if (!m_pTable->isRowHidden(nRow)) {
            nLastRow = nRow;
            break;
        }
    }
    AddNewDataCfgs(nLastRow, -1, GetNewDataGroup());
    SendReloadCommand();
}

// Differs from slAddNewDataCfgBackRow in the second argument alone: for a click on row 4 this one
// passes 4, the other one 5.
void CDlgDeviceDataBase::slAddNewDataCfgForeRow()
{
    const int nRow = ActionRow();
    if (nRow < 0 || !CheckEditRight())
        return;
    AddNewDataCfgs(nRow, nRow, GetNewDataGroup());
    SendReloadCommand();
}

void CDlgDeviceDataBase::slAddNewDataCfgBackRow()
{
    const int nRow = ActionRow();
    if (nRow < 0 || !CheckEditRight())
        return;
    AddNewDataCfgs(nRow, nRow + 1, GetNewDataGroup());
    SendReloadCommand();
}

// The IDs come from the selection in table order. The buffer is emptied before it is filled,
// because its device ID has just changed and points of the former device must not remain under the
// new one.
void CDlgDeviceDataBase::slCopySelectedDataCfg()
{
    QList<quint32> objDataIDs;
    GetRowsDataIDs(GetSelectedRows(KEY_DATA_ID), objDataIDs);
    if (objDataIDs.isEmpty())
        return;
    g_nCopiedCfgDeviceID = m_nDeviceID;
    g_objCopiedDataCfgs.clear();
    if (!GetDeviceDataCfgsByIDs(m_nDeviceID, objDataIDs, g_objCopiedDataCfgs))
        ShowToast(GetMsgText(1098));
}

// Drops group names the current device does not have, since a pasted point would otherwise belong
// to a group that the bar cannot show. A point in groups A and B, pasted into a device that has
// only B, keeps B.
void CDlgDeviceDataBase::PruneCopiedGroups()
{
    const QStringList objGroups = GetDeviceGroups(m_nDeviceID);
    for (DEVICE_DATA_PARA_S &stData : g_objCopiedDataCfgs) {
        stData.GROUPS.erase(std::remove_if(stData.GROUPS.begin(), stData.GROUPS.end(),
                                           [&objGroups](const QString &strGroup) {
                                               return !objGroups.contains(strGroup);
                                           }),
                            stData.GROUPS.end());
    }
}

// Points can go into the device they came from or into another one of the same type. The menu uses
// this test to offer the action, and the slots repeat it because they may run later.
bool CDlgDeviceDataBase::CanInsertCopiedCfgs() const
{
    return !g_objCopiedDataCfgs.isEmpty() && m_nDeviceID != 0
           && GetDeviceType(g_nCopiedCfgDeviceID) == GetDeviceType(m_nDeviceID);
}

void CDlgDeviceDataBase::slInsertCopiedDataCfg()
{
    const int nRow = ActionRow();
    if (!CanInsertCopiedCfgs() || nRow < 0 || !CheckEditRight())
        return;
    PruneCopiedGroups();
    // The insert gets its own list, so whatever it does to the records, the buffer stays ready for
    // another paste.
    QList<DEVICE_DATA_PARA_S> lstCopies = g_objCopiedDataCfgs;
    InsertDeviceDataCfgs(m_nDeviceID, lstCopies, nRow);
    // The rows are rebuilt from the store instead of being inserted by hand, so they show the
    // records as the store now holds them.
    LoadDataCfgs(false);
    SendReloadCommand();
}

void CDlgDeviceDataBase::slPasteCopiedDataCfg()
{
    if (!CanInsertCopiedCfgs() || !CheckEditRight())
        return;
    PruneCopiedGroups();
    QList<DEVICE_DATA_PARA_S> lstCopies = g_objCopiedDataCfgs;
    // The row count includes hidden rows, so the copies go to the end of the device's list even
    // while a group filter is on.
    InsertDeviceDataCfgs(m_nDeviceID, lstCopies, m_pTable->rowCount());
    LoadDataCfgs(false);
    SendReloadCommand();
}

// Deletes the selected visible rows after a confirmation. The IDs are read while the rows still
// exist, because they cannot be recovered from the table afterwards.
void CDlgDeviceDataBase::slDelDataCfg()
{
    if (!CheckEditRight())
        return;
    QList<int> objRows = GetSelectedRows(KEY_DATA_ID);
    // Rows are removed from the bottom up. Taking out row 2 first would turn row 5 into row 4, and
    // the next removal would hit the wrong point.
    std::reverse(objRows.begin(), objRows.end());
    QList<quint32> objDataIDs;
    GetRowsDataIDs(objRows, objDataIDs);
    if (objDataIDs.isEmpty()) {
        ShowToast(GetMsgText(452));
        return;
    }
    if (!AskYesNo(GetMsgText(453)))
        return;
    for (int nRow : qAsConst(objRows))
        m_pTable->removeRow(nRow);
    DeleteDeviceDataCfgs(m_nDeviceID, objDataIDs);
    SendReloadCommand();
}

// Remembers the choice for the device and filters the rows anew. All data is stored as an empty
// name. The ungrouped view is not stored, so the group remembered before it stays in the store.
void CDlgDeviceDataBase::slGroupBarChanged(bool bIsAll, bool bIsNon, QString strGroupName)
{
    if (bIsAll)
        SetDeviceCurrentGroup(m_nDeviceID, QString());
    else if (!bIsNon)
        SetDeviceCurrentGroup(m_nDeviceID, strGroupName);
    RefreshRowFilters();
}

void CDlgDeviceDataBase::slGroupListChanged(QList<QString> objAllGroups)
{
    if (GetUserType() != USER_TYPE_ADMIN) {
        ShowToast(GetMsgText(468));
        // The bar already shows the user's change, so it is set back from the store.
        m_pGroupBar->SetGroupList(GetDeviceGroups(m_nDeviceID), GetDeviceCurrentGroup(m_nDeviceID));
        return;
    }
    SetDeviceGroups(m_nDeviceID, objAllGroups);
}

void CDlgDeviceDataBase::slGroupNameChanged(QString strOld, QString strNew)
{
    if (GetUserType() != USER_TYPE_ADMIN) {
        ShowToast(GetMsgText(468));
        // As with the group list, the refused name is still on the bar and has to be replaced with
        // the stored one.
        m_pGroupBar->SetGroupList(GetDeviceGroups(m_nDeviceID), GetDeviceCurrentGroup(m_nDeviceID));
        return;
    }
    RenameDataGroup(m_nDeviceID, strOld, strNew);
}

// Builds the menu on first use and keeps it. The actions are found by their position, so
// ContextActions and CONTEXT_ACTION_EN must stay in the same order; an entry added to just one of
// them would tie the later actions to the wrong slots.
void CDlgDeviceDataBase::CreateContextMenu()
{
    if (m_pContextMenu != nullptr)
        return;
    m_pContextMenu = new QMenu(this);
    for (const CONTEXT_ACTION_S &stAction : ContextActions) {
        QAction *pAction = m_pContextMenu->addAction(QIcon(stAction.pIcon), GetMsgText(stAction.nMsgID));
        m_objActions.append(pAction);
    }
    connect(m_objActions.at(ACT_WRITE), &QAction::triggered, this, &CDlgDeviceDataBase::slMenuWriteData);
    connect(m_objActions.at(ACT_ADD), &QAction::triggered, this, &CDlgDeviceDataBase::slShowDlgNewDataCfg);
    connect(m_objActions.at(ACT_ADD_BEFORE), &QAction::triggered, this, &CDlgDeviceDataBase::slAddNewDataCfgForeRow);
    connect(m_objActions.at(ACT_ADD_AFTER), &QAction::triggered, this, &CDlgDeviceDataBase::slAddNewDataCfgBackRow);
    connect(m_objActions.at(ACT_COPY), &QAction::triggered, this, &CDlgDeviceDataBase::slCopySelectedDataCfg);
    connect(m_objActions.at(ACT_INSERT_COPIED), &QAction::triggered, this, &CDlgDeviceDataBase::slInsertCopiedDataCfg);
    connect(m_objActions.at(ACT_PASTE_COPIED), &QAction::triggered, this, &CDlgDeviceDataBase::slPasteCopiedDataCfg);
    connect(m_objActions.at(ACT_DELETE), &QAction::triggered, this, &CDlgDeviceDataBase::slDelDataCfg);
    connect(m_objActions.at(ACT_NAME_COLOR), &QAction::triggered, this, &CDlgDeviceDataBase::slMenuSetNameBackColor);
    connect(m_objActions.at(ACT_BATCH), &QAction::triggered, this, &CDlgDeviceDataBase::slBatchModify);
    connect(m_objActions.at(ACT_EDIT_GROUP), &QAction::triggered, this, &CDlgDeviceDataBase::slModifyGroup);
    connect(m_objActions.at(ACT_SCALING), &QAction::triggered, this, &CDlgDeviceDataBase::slCoefAssist);
}

// Reads the row that slShowContextMenu stored in the action that was triggered. Returns -1 when
// the slot was not started by an action, when the action carries no row, or when the table has
// since become too short for it.
int CDlgDeviceDataBase::ActionRow() const
{
    const auto *pAction = qobject_cast<const QAction *>(sender());
    if (pAction == nullptr)
        return -1;
    bool bOk = false;
    const int nRow = pAction->data().toInt(&bOk);
    return bOk && nRow >= 0 && nRow < m_pTable->rowCount() ? nRow : -1;
}

// Offers the menu to administrators alone. A click on a cell leaves the choice of actions to
// UpdateContextActions; a click on the empty area offers adding a point and, if the buffer fits
// this device, pasting.
void CDlgDeviceDataBase::slShowContextMenu(const QPoint &pos)
{
    if (GetUserType() != USER_TYPE_ADMIN)
        return;
    CreateContextMenu();
    // The actions carry the clicked row rather than the item: a reload
    // between the click and the slot would leave an item pointer dangling.
    if (const QTableWidgetItem *pItem = m_pTable->itemAt(pos)) {
        if (pItem->flags() == Qt::NoItemFlags || !UpdateContextActions(pItem->column()))
            return;
        // Delete works on the selection and paste on the end of the table, so these two carry no
        // row.
        for (QAction *pAction : qAsConst(m_objActions))
            pAction->setData(pAction == m_objActions.at(ACT_DELETE) || pAction == m_objActions.at(ACT_PASTE_COPIED)
                                 ? QVariant()
                                 : QVariant(pItem->row()));
    } else {
        for (QAction *pAction : qAsConst(m_objActions)) {
            pAction->setVisible(false);
            pAction->setData(QVariant());
        }
        m_objActions.at(ACT_ADD)->setVisible(true);
        m_objActions.at(ACT_PASTE_COPIED)->setVisible(CanInsertCopiedCfgs());
    }
    // popup() returns at once and the slots run later, which is why the row has to travel with the
    // action. The position is in viewport coordinates, the same that itemAt expects.
    m_pContextMenu->popup(m_pTable->viewport()->mapToGlobal(pos));
}

void CDlgDeviceDataBase::slMenuSetNameBackColor()
{
    SetNameBackColor();
}

// Starts the dialog with the colour of the topmost selected row and gives the chosen one to all
// selected rows, in the table and in the store. An invalid colour is stored as an empty name,
// which takes the marking away.
void CDlgDeviceDataBase::SetNameBackColor()
{
    const QList<int> objRows = GetSelectedRows(KEY_NAME);
    if (objRows.isEmpty())
        return;
    const QTableWidgetItem *pFirst = m_pTable->item(objRows.first(), KEY_NAME);
    const QVariant objBack = pFirst != nullptr ? pFirst->data(Qt::BackgroundRole) : QVariant();
    CDlgDataColor objDlg(objBack.isValid() ? objBack.value<QBrush>().color() : QColor(), this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    const QColor objColor = objDlg.GetColor();
    const QString strColor = objColor.isValid() ? objColor.name() : QString();
    for (int nRow : objRows) {
        SetCellBackColor(nRow, KEY_NAME, objColor);
        // A list for one row at a time keeps the ID matched to its row, as GetRowsDataIDs may skip
        // rows.
        QList<quint32> objDataIDs;
        GetRowsDataIDs({nRow}, objDataIDs);
        if (!objDataIDs.isEmpty())
            SetDeviceDataColor(m_nDeviceID, objDataIDs.first(), strColor);
    }
}

// The ticks show the groups of the clicked row, but the answer replaces the groups of every
// selected row. If the clicked point is in A and another selected one in B, pressing OK without a
// change puts both in A.
void CDlgDeviceDataBase::slModifyGroup()
{
    const int nRow = ActionRow();
    const QStringList objGroups = GetDeviceGroups(m_nDeviceID);
    const QList<int> objRows = GetSelectedRows(KEY_DATA_ID);
    DEVICE_DATA_PARA_S stClicked;
    if (objGroups.isEmpty() || nRow < 0 || objRows.isEmpty() || !GetRowDataCfg(nRow, stClicked))
        return;
    QList<SEL_ITEM_S> objItems;
    for (int i = 0; i < objGroups.size(); ++i)
        objItems.append({QString::number(i + 1), objGroups.at(i), stClicked.GROUPS.contains(objGroups.at(i))});
    CDlgItemSel objDlg(GetMsgText(1044), objItems, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    objDlg.GetItems(objItems);
    QStringList objNewGroups;
    for (const SEL_ITEM_S &stItem : qAsConst(objItems)) {
        if (stItem.bChecked)
            objNewGroups.append(stItem.strName);
    }
    for (int nSelRow : objRows) {
        DEVICE_DATA_PARA_S stData;
        if (!GetRowDataCfg(nSelRow, stData))
            continue;
        stData.GROUPS = objNewGroups;
        if (SetDeviceDataCfg(m_nDeviceID, stData))
            ApplyRowFilter(nSelRow, stData);
    }
}

// The current cell decides the column, and the selected cells of that column decide the rows;
// selected cells in other columns are not touched.
void CDlgDeviceDataBase::slBatchModify()
{
    const int nColumn = m_pTable->currentColumn();
    const QList<int> objRows = nColumn >= 0 ? GetSelectedRows(nColumn) : QList<int>();
    if (objRows.isEmpty()) {
        ShowToast(GetMsgText(985));
        return;
    }
    BatchModifyColumn(nColumn, objRows);
}

// Asks for one value, starting from the topmost row's, and writes it to all given rows. Each row
// then goes through slInfoTblcellChanged, so it meets the same rights check and handling as an
// edit by hand. Unlike BatchModifyByText it passes the value on as a QVariant, so a number keeps
// its type.
void CDlgDeviceDataBase::BatchModifyByValue(int nColumn, const QList<int> &objRows)
{
    if (objRows.isEmpty())
        return;
    const QTableWidgetItem *pFirst = m_pTable->item(objRows.first(), nColumn);
    const QVariant objValue = pFirst != nullptr ? pFirst->data(Qt::DisplayRole) : QVariant();
    CDlgOneEdit objDlg(QString("%1(%2)").arg(GetMsgText(988), GetColumnTitle(nColumn)), objValue, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    const QVariant objNew = objDlg.GetValue();
    for (int nRow : objRows) {
        if (QTableWidgetItem *pItem = m_pTable->item(nRow, nColumn)) {
            pItem->setData(Qt::DisplayRole, objNew);
            slInfoTblcellChanged(nRow, nColumn);
        }
    }
}

// The counterpart for text columns: both the starting value and the answer are handled as strings.
void CDlgDeviceDataBase::BatchModifyByText(int nColumn, const QList<int> &objRows)
{
    if (objRows.isEmpty())
        return;
    const QTableWidgetItem *pFirst = m_pTable->item(objRows.first(), nColumn);
    CDlgOneEdit objDlg(QString("%1(%2)").arg(GetMsgText(988), GetColumnTitle(nColumn)),
                       QVariant(pFirst != nullptr ? pFirst->text() : QString()), this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    const QString strNew = objDlg.GetValue().toString();
    for (int nRow : objRows) {
        if (QTableWidgetItem *pItem = m_pTable->item(nRow, nColumn)) {
            pItem->setText(strNew);
            slInfoTblcellChanged(nRow, nColumn);
        }
    }
}

// Moves rows as one block to the place before nTargetRow, then stores the new order. For rows A B
// C D E, dragging 1 and 2 to row 4 counts two source rows above the target, so the block goes in
// at 4 - 2 = 2 among the remaining A D E. The result is A D B C E.
void CDlgDeviceDataBase::MoveDataCfgRows(const QList<int> &objSrcRows, int nTargetRow)
{
    const int nColumns = m_pTable->columnCount();
    const int nAbove = int(std::count_if(objSrcRows.begin(), objSrcRows.end(),
                                         [nTargetRow](int nRow) { return nRow < nTargetRow; }));
    const int nTarget = nTargetRow - nAbove;
    // takeItem hands the items over to this code. Left in the table, they would be deleted along
    // with their rows.
    QList<QList<QTableWidgetItem *>> objTaken;
    for (int nRow : objSrcRows) {
        QList<QTableWidgetItem *> objItems;
        for (int nColumn = 0; nColumn < nColumns; ++nColumn)
            objItems.append(m_pTable->takeItem(nRow, nColumn));
        objTaken.append(objItems);
    }
    QList<int> objSorted = objSrcRows;
    // Highest row first, so that a removal does not shift the rows still to be removed.
    std::sort(objSorted.begin(), objSorted.end(), std::greater<int>());
    for (int nRow : qAsConst(objSorted))
        m_pTable->removeRow(nRow);
    // Limits the position to the shortened table; a target past the last row puts the block at the
    // end.
    const int nInsertAt = std::clamp(nTarget, 0, m_pTable->rowCount());
    for (int k = 0; k < objTaken.size(); ++k) {
        m_pTable->insertRow(nInsertAt + k);
        for (int nColumn = 0; nColumn < nColumns; ++nColumn)
            m_pTable->setItem(nInsertAt + k, nColumn, objTaken.at(k).at(nColumn));
    }
    m_pTable->clearSelection();
    for (int k = 0; k < objTaken.size(); ++k) {
        for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
            if (QTableWidgetItem *pItem = m_pTable->item(nInsertAt + k, nColumn))
                pItem->setSelected(true);
        }
    }
    // The store gets the complete ID order as the table now shows it, hidden rows included, so all
    // rows must be loaded when a move takes place.
    QList<quint32> objDataIDs;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        if (const QTableWidgetItem *pItem = m_pTable->item(nRow, KEY_DATA_ID))
            objDataIDs.append(pItem->text().toUInt());
    }
    ReorderDeviceDataCfgs(m_nDeviceID, objDataIDs);
}

// Renumbering makes the IDs in column 0 stale, and since they are the link to the store, the table
// has to be loaded again before another row is used.
void CDlgDeviceDataBase::ReorderDataIDs()
{
    RenumberDeviceDataCfgs(m_nDeviceID);
    LoadDataCfgs(true);
    SendReloadCommand();
}

void CDlgDeviceDataBase::slInfoTblcellDoubleClicked(int nRow, int nColumn)
{
    EditCell(nRow, nColumn);
}

// Checks the right once and sends one reload command after the drag, however many cells it
// changed.
void CDlgDeviceDataBase::slDragNewDataCfg(const QList<int> &objSrcRows, int nSrcColumn, int nNewRow, int nNewColumn)
{
    if (objSrcRows.isEmpty() || !CheckEditRight())
        return;
    DragCells(objSrcRows, nSrcColumn, nNewRow, nNewColumn);
    SendReloadCommand();
}

// Receives edits by hand and those from the batch functions. The ID column is left out, because
// its text identifies the record. An administrator's edit goes to ApplyCellEdit.
void CDlgDeviceDataBase::slInfoTblcellChanged(int nRow, int nColumn)
{
    if (nColumn == KEY_DATA_ID)
        return;
    if (GetUserType() == USER_TYPE_ADMIN) {
        ApplyCellEdit(nRow, nColumn);
        return;
    }
    ShowToast(GetMsgText(468));
    // The cell already holds the refused text, so the row is drawn again from the stored record.
    DEVICE_DATA_PARA_S stData;
    if (GetRowDataCfg(nRow, stData)) {
        ShowDataCfgRow(stData, nRow, false);
        ApplyRowFilter(nRow, stData);
    }
}

void CDlgDeviceDataBase::slTblHeaderOper(int nColumn)
{
    HeaderOperation(nColumn);
}

// The modifiers must be exactly Ctrl, so Ctrl+Shift+V does not paste.
void CDlgDeviceDataBase::keyPressEvent(QKeyEvent *pEvent)
{
    if (pEvent->key() == Qt::Key_V && pEvent->modifiers() == Qt::ControlModifier)
        PasteClipboard();
    QWidget::keyPressEvent(pEvent);
}

// Handles two kinds of text. A register map with its header goes to the import dialog; other text
// is written line by line down the current column, starting at the current cell, and needs a text
// column.
void CDlgDeviceDataBase::PasteClipboard()
{
    if (!CheckEditRight())
        return;
    const QString strText = QApplication::clipboard()->text();
    // Rows of a register map copied with their header from a spreadsheet
    // import as the file would, within the same bounds.
    if (CRegMapImport::StartsWithMapHeader(strText)) {
        CRegMapImport objMap;
        if (objMap.ReadText(strText))
            ImportRegMap(objMap, QString());
        else
            ShowToast(GetMsgText(MSG_CANNOT_READ_REGMAP) + QLatin1Char(' ') + objMap.Error());
        return;
    }
    const QModelIndex objCurrent = m_pTable->currentIndex();
    if (!objCurrent.isValid() || !IsTextColumn(objCurrent.column()))
        return;
    if (strText.isEmpty())
        return;
    const int nColumn = objCurrent.column();
    int nRow = objCurrent.row();
    bool bLineByLine = false;
    const QStringList objLines = SplitPasteLines(strText, &bLineByLine);
    if (bLineByLine)
        ShowToast(GetMsgText(MSG_PASTED_LINE_BY_LINE));
    // A blank line moves on by one row and leaves that cell alone. With all rows visible and the
    // cursor on row 3, the lines A, blank, B set rows 3 and 5. A line with text skips hidden rows
    // first, and lines beyond the last row are dropped.
    for (const QString &strRawLine : objLines) {
        const QString strLine = strRawLine.trimmed();
        if (!strLine.isEmpty()) {
            while (nRow < m_pTable->rowCount() && m_pTable->isRowHidden(nRow))
                ++nRow;
            if (nRow >= m_pTable->rowCount())
                return;
            if (QTableWidgetItem *pItem = m_pTable->item(nRow, nColumn)) {
                pItem->setText(strLine);
                // Called directly because the right was checked at the start; slInfoTblcellChanged
                // would check it again for each line.
                ApplyCellEdit(nRow, nColumn);
            }
        }
        ++nRow;
    }
}

// Makes a new action on each call and gives it to pParent, so a toolbar and a menu can have one of
// their own.
QAction *CDlgDeviceDataBase::NewImportRegMapAction(QObject *pParent)
{
    auto *pAction = new QAction(QIcon(":/img/fileimport"), GetMsgText(MSG_IMPORT_REGMAP), pParent);
    pAction->setObjectName("importRegMapAction");
    connect(pAction, &QAction::triggered, this, &CDlgDeviceDataBase::slImportRegMap);
    return pAction;
}

QAction *CDlgDeviceDataBase::NewExportRegMapAction(QObject *pParent)
{
    auto *pAction = new QAction(QIcon(":/img/fileimsaveas"), GetMsgText(MSG_EXPORT_REGMAP), pParent);
    pAction->setObjectName("exportRegMapAction");
    connect(pAction, &QAction::triggered, this, &CDlgDeviceDataBase::slExportRegMap);
    return pAction;
}

// Reads the chosen file and passes it to ImportRegMap, the step it shares with pasted maps.
// Nothing in the device changes before the user accepts the dialog there.
void CDlgDeviceDataBase::slImportRegMap()
{
    if (m_nDeviceID == 0 || !CheckEditRight())
        return;
    const QString strPath = PromptOpenFile(this, GetMsgText(MSG_SELECT_REGMAP), FILE_KIND_REGMAP, GetDesktopPath(), REGMAP_FILTER);
    if (strPath.isEmpty())
        return;
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly)) {
        ShowToast(GetMsgText(MSG_CANNOT_READ_REGMAP) + QLatin1Char(' ') + objFile.errorString());
        return;
    }
    CRegMapImport objMap;
    // A file past the limit is refused unread; one that grows meanwhile
    // is read one byte past it, which refuses it too.
    if (objFile.size() > MAX_REGMAP_BYTES) {
        ShowToast(GetMsgText(MSG_CANNOT_READ_REGMAP) + QLatin1Char(' ') + CRegMapImport::TooLargeError());
        return;
    }
    if (!objMap.ReadBytes(objFile.read(MAX_REGMAP_BYTES + 1))) {
        ShowToast(GetMsgText(MSG_CANNOT_READ_REGMAP) + QLatin1Char(' ') + objMap.Error());
        return;
    }
    ImportRegMap(objMap, QDir::toNativeSeparators(strPath));
}

// Lets the user accept a plan and then works in a fixed order: store the points, write the values
// that need it, rebuild the table, and send the reload and report commands. The caller has checked
// the edit right. strSource is the file path, or empty for a pasted map.
void CDlgDeviceDataBase::ImportRegMap(const CRegMapImport &objMap, const QString &strSource)
{
    DEVICE_PARA_S stDevice;
    if (!GetDeviceCfg(m_nDeviceID, stDevice))
        return;
    QList<DEVICE_DATA_PARA_S> lstExisting;
    // Taken before the import, because the old records serve twice: the dialog plans against them,
    // and the loop below compares them with the new ones to find changed values.
    GetDeviceDataCfgs(m_nDeviceID, lstExisting);
    CDlgImportRegMap objDlg(objMap, strSource, stDevice, lstExisting, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    REGMAP_PLAN_S stPlan = objDlg.GetPlan();
    if (!stPlan.strError.isEmpty() || stPlan.lstPoints.isEmpty())
        return;
    ImportDeviceDataCfgs(m_nDeviceID, stPlan.lstPoints, objDlg.IsReplaceAll());

    // A slave serves, and a host holds, the initial value of a new point or
    // of one whose initial value the map changed; a value a master wrote
    // to a point the map leaves as it was stays. A point that was simulated
    // holds the simulation's last value, which no master wrote: it takes
    // the map's value even where its first coefficient was the same.
    QHash<quint32, int> hashExisting;
    for (int i = 0; i < lstExisting.size(); ++i)
        hashExisting.insert(lstExisting.at(i).ID, i);
    DTL_DATA_VALUE objValues;
    for (const DEVICE_DATA_PARA_S &stData : qAsConst(stPlan.lstPoints)) {
        // An ID that was not there before gives -1 and so a null pOld, which counts as a changed
        // value. On a slave, a fixed point whose Coef_a stays 5 is left out, while one going from
        // 5 to 7 is written with 7.
        const int nOld = hashExisting.value(stData.ID, -1);
        const DEVICE_DATA_PARA_S *pOld = nOld >= 0 ? &lstExisting.at(nOld) : nullptr;
        if (stDevice.DeviceType == DEV_TYPE_MB_SLAVE && stData.VALUE.Stategy == SIMUL_FIXED
            && (pOld == nullptr || pOld->VALUE.Stategy != SIMUL_FIXED || pOld->VALUE.Coef_a != stData.VALUE.Coef_a))
            objValues.append({stData.ID, stData.VALUE.Coef_a});
        else if (stDevice.DeviceType == DEV_TYPE_HOST && !stData.CmdValue.isEmpty()
                 && (pOld == nullptr || pOld->CmdValue != stData.CmdValue))
            objValues.append({stData.ID, stData.CmdValue});
    }
    if (!objValues.isEmpty())
        WriteMultiData(m_nDeviceID, objValues);
    LoadDataCfgs(true);
    SendReloadCommand();
    ProcCtrlCMD(m_nDeviceID, CTRL_CMD_REPORT_VALUES);
    ShowToast(QString("%1 %2 %3, %4 %5")
                  .arg(GetMsgText(MSG_REGMAP_IMPORTED), GetMsgText(MSG_REGMAP_ADDED))
                  .arg(stPlan.nAdded)
                  .arg(GetMsgText(MSG_REGMAP_REPLACED))
                  .arg(stPlan.nReplaced));
}

// Writes all points of the device, whatever group is on show. It changes nothing in the device, so
// it asks for no edit right.
void CDlgDeviceDataBase::slExportRegMap()
{
    DEVICE_PARA_S stDevice;
    if (!GetDeviceCfg(m_nDeviceID, stDevice))
        return;
    const QString strProposed =
        GetDesktopPath() + QLatin1Char('/') + CDlgExportDeviceCfg::SafeFileNamePart(stDevice.Name) + ".csv";
    QString strPath = PromptSaveFile(this, GetMsgText(MSG_SAVE_REGMAP), FILE_KIND_REGMAP, strProposed, REGMAP_FILTER);
    if (strPath.isEmpty())
        return;
    // A name typed without an extension gets one: "map" becomes "map.csv", while "map.txt" stays.
    if (QFileInfo(strPath).suffix().isEmpty())
        strPath += ".csv";
    QList<DEVICE_DATA_PARA_S> lstPoints;
    GetDeviceDataCfgs(m_nDeviceID, lstPoints);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed export
    // leaves an existing file of that name as it was.
    QSaveFile objFile(strPath);
    if (!objFile.open(QIODevice::WriteOnly)
        || objFile.write(RegMapFileBytes(RegMapExportText(int(stDevice.DeviceType), stDevice.AddrUIMode, lstPoints))) < 0
        || !objFile.commit()) {
        ShowToast(GetMsgText(MSG_REGMAP_CANNOT_WRITE) + QLatin1Char(' ') + objFile.errorString());
        return;
    }
    ShowToast(GetMsgText(MSG_REGMAP_EXPORTED) + QLatin1Char(' ') + QString::number(lstPoints.size()));
}
