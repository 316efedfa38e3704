/*
 * Runs a table with one row per alarm, in which the ID cell is the link between a row and its
 * record. An edit takes that ID, loads the current record, changes a part of it, writes it back
 * and reads it again to learn whether the store kept it. Typed and ticked cells arrive through
 * cellChanged, while type, level, condition and output cells open a dialog on a double click.
 * m_bFilling tells the code's own cell writes from the user's, and m_bAdmin, read once at
 * construction, gates the edits.
 */
#include "services/dlgalarmcfg.h"

#include "app/enumlabel.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "devcfg/dlgenumselect.h"
#include "devcfg/dlgmultidatasel.h"
#include "devcfg/dlgnamescfg.h"
#include "model/alarmstore.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "services/dlgalarmcondition.h"
#include "widgets/kvtablewidget.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int MSG_ALARM_CFG_TITLE = 346;
constexpr int MSG_ALARM_TYPE = 352;
constexpr int MSG_POP_UP = 354;
constexpr int MSG_SELECT_TO_DELETE = 356;
constexpr int MSG_ASK_DELETE = 357;
constexpr int MSG_CFG_TYPES = 358;
constexpr int MSG_SELECT_TYPE = 359;
constexpr int MSG_SELECT_LEVEL = 360;
constexpr int MSG_WORKING = 365;
constexpr int MSG_INACTIVE = 366;
constexpr int MSG_CFG_NORMAL_USER = 367;
constexpr int MSG_NOT_STORED = 830;
constexpr int MAX_OUTPUTS = 30;

// COL_COUNT stays last: it sizes the descriptor array and is the count given to InitColumns. A new
// column needs a descriptor and also an item made in AddAlarmRow, because FillAlarmRow writes
// straight into the items it expects there.
enum ALARM_COL_EN {
    CFG_COL_ID = 0,
    CFG_COL_NAME,
    COL_TYPE,
    COL_LEVEL,
    COL_CONFIRM,
    COL_SOUND,
    COL_GEN_TIME,
    COL_CLEAR_TIME,
    COL_COND,
    COL_OUTPUT,
    COL_COUNT
};

const TBL_COLUMN_CFG_S s_arrAlarmColumns[COL_COUNT] = {
    {CFG_COL_ID, 50, false, false, 115},          {CFG_COL_NAME, 150, false, false, 116},
    {COL_TYPE, 80, false, false, 182},        {COL_LEVEL, 80, false, false, 183},
    {COL_CONFIRM, 120, true, false, 184},     {COL_SOUND, 120, true, false, 185},
    {COL_GEN_TIME, 150, false, false, 186},   {COL_CLEAR_TIME, 160, false, false, 187},
    {COL_COND, 80, false, false, 188},        {COL_OUTPUT, 80, false, false, 409},
};

const QColor s_objWorkingColor(0, 255, 255);

// Th1, Th2, Rd1 and Rd2 are compared as text, not as numbers: if "1.0" were written and "1" came
// back, the conditions would count as different.
bool SameCondition(const ALARM_CONDITION_S &a, const ALARM_CONDITION_S &b)
{
    return a.isValid == b.isValid && a.DeviceID == b.DeviceID && a.DataID == b.DataID && a.Type == b.Type
        && a.Th1 == b.Th1 && a.Th2 == b.Th2 && a.Rd1 == b.Rd1 && a.Rd2 == b.Rd2 && a.isDes == b.isDes
        && a.desDv1 == b.desDv1 && a.desData1 == b.desData1 && a.desDv2 == b.desDv2 && a.desData2 == b.desData2;
}

// Decides whether a record read back equals the one written. The output counts are compared first
// so that the loop can index both lists, and order matters: the same two points swapped are a
// difference. A field added to the alarm record has to be added here too, or its loss would go
// unreported.
bool SameAlarm(const ALARM_PARA_S &a, const ALARM_PARA_S &b)
{
    if (a.OUT.size() != b.OUT.size())
        return false;
    for (int i = 0; i < a.OUT.size(); ++i) {
        if (a.OUT[i].DeviceID != b.OUT[i].DeviceID || a.OUT[i].DataID != b.OUT[i].DataID)
            return false;
    }
    return a.ID == b.ID && a.Name == b.Name && a.Type == b.Type && a.Level == b.Level
        && SameCondition(a.Condition1, b.Condition1) && SameCondition(a.Condition2, b.Condition2)
        && SameCondition(a.Condition3, b.Condition3) && a.Ralation12 == b.Ralation12 && a.Ralation23 == b.Ralation23
        && a.Confirm == b.Confirm && a.Sound == b.Sound && a.GenTime == b.GenTime && a.ClearTime == b.ClearTime;
}

// setFlags replaces the default flags, so a cell can be typed into only when enFlags contains
// ItemIsEditable. With ItemIsEnabled alone it still reports double clicks, which is what the
// dialog columns need.
QTableWidgetItem *NewItem(Qt::Alignment enAlign, Qt::ItemFlags enFlags)
{
    auto *pItem = new QTableWidgetItem;
    pItem->setTextAlignment(enAlign);
    pItem->setFlags(enFlags);
    return pItem;
}

} // namespace

// m_bAdmin is set in the initialiser list because BuildUI already uses it for the actions and edit
// triggers, and AddAlarmRow for the check cells. BuildUI must come before LoadAlarmTable, which
// needs m_pTable.
CDlgAlarmCfg::CDlgAlarmCfg(QWidget *pParent) : QDialog(pParent), m_bAdmin(GetUserType() == USER_TYPE_ADMIN)
{
    BuildUI();
    LoadAlarmTable();
    if (!m_bAdmin)
        ShowToast(GetMsgText(MSG_CFG_NORMAL_USER));
}

void CDlgAlarmCfg::BuildUI()
{
    setWindowTitle(GetMsgText(MSG_ALARM_CFG_TITLE));
    setModal(true);
    setMinimumHeight(600);

    auto *pToolBar = new QToolBar(this);
    pToolBar->setIconSize(QSize(30, 30));
    pToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pToolBar->setStyleSheet(QStringLiteral("QToolBar { spacing: 5px; }"));
    m_lstEditActions << pToolBar->addAction(QIcon(QStringLiteral(":/img/add")), GetMsgText(MSG_ADD), this,
                                            &CDlgAlarmCfg::slNewAlarm);
    m_lstEditActions << pToolBar->addAction(QIcon(QStringLiteral(":/img/clear")), GetMsgText(MSG_REMOVE), this,
                                            &CDlgAlarmCfg::slDelAlarm);
    m_lstEditActions << pToolBar->addAction(QIcon(QStringLiteral(":/img/filterdata")), GetMsgText(MSG_ALARM_TYPE),
                                            this, &CDlgAlarmCfg::slCfgAlarmType);
    pToolBar->addSeparator();
    m_pPopUpAction = pToolBar->addAction(QIcon(QStringLiteral(":/img/send")), GetMsgText(MSG_POP_UP));
    m_pPopUpAction->setCheckable(true);
    m_pPopUpAction->setChecked(g_stSysPara.AlarmDataPopUp != 0);
    // triggered follows a user's click but not setChecked, so slPopUpCheck can put the check mark
    // back without calling itself again.
    connect(m_pPopUpAction, &QAction::triggered, this, &CDlgAlarmCfg::slPopUpCheck);
    // Joining the list before the loop below lets the pop-up switch be enabled or disabled with
    // the other edit actions.
    m_lstEditActions << m_pPopUpAction;
    for (QAction *pAction : qAsConst(m_lstEditActions))
        pAction->setEnabled(m_bAdmin);

    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(s_arrAlarmColumns, COL_COUNT);
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Raising the minimum leaves the maximum alone, so both calls add 20 to the same number: a
    // maximum of 1000 gives 1120 minus 100, that is 1020, for both, and the width is fixed.
    // Swapped, the maximum would become 1020 and the minimum 1040.
    m_pTable->setMinimumWidth(m_pTable->maximumWidth() + 20);
    m_pTable->setMaximumWidth(m_pTable->maximumWidth() + 20);
    // Name and delay items carry ItemIsEditable for every user, so the view itself has to refuse
    // to open an editor. Check boxes don't depend on edit triggers: the confirm and sound cells
    // are given m_bAdmin instead, and the tick in the name cell merely marks a row for slDelAlarm,
    // which asks CanEdit.
    if (!m_bAdmin)
        m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_pTable, &QTableWidget::cellDoubleClicked, this, &CDlgAlarmCfg::slAlarmCfgTblDoubleClicked);
    connect(m_pTable, &QTableWidget::cellChanged, this, &CDlgAlarmCfg::slAlarmCfgTblcellChanged);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(pToolBar);
    pLayout->addWidget(m_pTable);
}

// Shows the refusal itself, so a caller just returns on false. The disabled actions don't make
// this check redundant: the slots are public, and double clicks in the table reach
// slAlarmCfgTblDoubleClicked for a normal user too.
bool CDlgAlarmCfg::CanEdit() const
{
    if (!m_bAdmin)
        ShowToast(GetMsgText(MSG_CFG_NORMAL_USER));
    return m_bAdmin;
}

// Rebuilds all rows from a fresh copy of the configurations. Row numbers and delete ticks from
// before the call mean nothing afterwards.
void CDlgAlarmCfg::LoadAlarmTable()
{
    m_bFilling = true;
    m_pTable->clearContents();
    m_pTable->setRowCount(0);
    // m_bFilling is a plain flag, not a counter: AddAlarmRow and FillAlarmRow set it and clear it
    // themselves, so a caller can't rely on it staying set across those calls.
    m_bFilling = false;
    ALARM_CFG_MAP mapAlarms;
    GetAlarmCfgs(mapAlarms);
    for (const ALARM_PARA_S &stAlarm : qAsConst(mapAlarms))
        AddAlarmRow(stAlarm);
}

// Appends a row of blank items, then has FillAlarmRow write the values. The items must all exist
// before that call.
void CDlgAlarmCfg::AddAlarmRow(const ALARM_PARA_S &stAlarm)
{
    m_bFilling = true;
    const int nRow = m_pTable->rowCount();
    m_pTable->insertRow(nRow);
    const Qt::ItemFlags enEdit = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    m_pTable->setItem(nRow, CFG_COL_ID, NewItem(Qt::AlignCenter, Qt::ItemIsEnabled));
    QTableWidgetItem *pName = NewItem(Qt::AlignLeft | Qt::AlignVCenter, enEdit | Qt::ItemIsUserCheckable);
    // A check box is drawn only once the item has a check state, so Unchecked has to be set
    // explicitly. The tick is a delete mark and is not part of the alarm.
    pName->setCheckState(Qt::Unchecked);
    m_pTable->setItem(nRow, CFG_COL_NAME, pName);
    m_pTable->setItem(nRow, COL_TYPE, NewItem(Qt::AlignCenter, Qt::ItemIsEnabled));
    m_pTable->setItem(nRow, COL_LEVEL, NewItem(Qt::AlignCenter, Qt::ItemIsEnabled));
    m_pTable->setItem(nRow, COL_CONFIRM, CKvTableWidget::NewCheckItem(m_bAdmin, stAlarm.Confirm != 0));
    m_pTable->setItem(nRow, COL_SOUND, CKvTableWidget::NewCheckItem(m_bAdmin, stAlarm.Sound != 0));
    m_pTable->setItem(nRow, COL_GEN_TIME, NewItem(Qt::AlignCenter, enEdit));
    m_pTable->setItem(nRow, COL_CLEAR_TIME, NewItem(Qt::AlignCenter, enEdit));
    m_pTable->setItem(nRow, COL_COND, NewItem(Qt::AlignCenter, Qt::ItemIsEnabled));
    m_pTable->setItem(nRow, COL_OUTPUT, NewItem(Qt::AlignCenter, Qt::ItemIsEnabled));
    m_bFilling = false;
    FillAlarmRow(nRow, stAlarm);
}

// One switched-on condition of the three is enough; whether its device or thresholds are filled in
// plays no part.
bool CDlgAlarmCfg::HasActiveCondition(const ALARM_PARA_S &stAlarm)
{
    return stAlarm.Condition1.isValid || stAlarm.Condition2.isValid || stAlarm.Condition3.isValid;
}

// Names just the first output point, as device::data followed by dots, and the dots appear even
// when it is the sole output. With no outputs the empty result clears the cell's earlier tooltip.
QString CDlgAlarmCfg::OutputToolTip(const ALARM_PARA_S &stAlarm)
{
    if (stAlarm.OUT.isEmpty())
        return QString();
    const DEVICE_DATA_REF_S &stFirst = stAlarm.OUT.first();
    return GetDeviceName(stFirst.DeviceID) + QStringLiteral("::") + GetDataLabel(stFirst.DeviceID, stFirst.DataID)
        + QStringLiteral("...");
}

// Item changes made in code emit cellChanged just as typing does. Without m_bFilling, writing the
// delay cells here would send the values straight back to the store through
// slAlarmCfgTblcellChanged. A row outside the table is ignored.
void CDlgAlarmCfg::FillAlarmRow(int nRow, const ALARM_PARA_S &stAlarm)
{
    if (nRow < 0 || nRow >= m_pTable->rowCount())
        return;
    m_bFilling = true;
    // The ID goes in as a number under DisplayRole; RowAlarm and slDelAlarm read it back through
    // text() and toUInt().
    m_pTable->item(nRow, CFG_COL_ID)->setData(Qt::DisplayRole, stAlarm.ID);
    m_pTable->item(nRow, CFG_COL_NAME)->setText(stAlarm.Name);
    m_pTable->item(nRow, COL_TYPE)->setText(stAlarm.Type);
    m_pTable->item(nRow, COL_LEVEL)->setText(GetEnumName(ENUM_KEY_ALARM_LEVEL, qint32(stAlarm.Level)));
    m_pTable->item(nRow, COL_GEN_TIME)->setData(Qt::DisplayRole, stAlarm.GenTime);
    m_pTable->item(nRow, COL_CLEAR_TIME)->setData(Qt::DisplayRole, stAlarm.ClearTime);

    QTableWidgetItem *pCond = m_pTable->item(nRow, COL_COND);
    const bool bCond = HasActiveCondition(stAlarm);
    pCond->setText(GetMsgText(bCond ? MSG_WORKING : MSG_INACTIVE));
    // The empty brush takes the highlight away again once the last condition is switched off.
    pCond->setBackground(bCond ? QBrush(s_objWorkingColor) : QBrush());

    QTableWidgetItem *pOut = m_pTable->item(nRow, COL_OUTPUT);
    const bool bOut = !stAlarm.OUT.isEmpty();
    pOut->setText(GetMsgText(bOut ? MSG_WORKING : MSG_INACTIVE));
    pOut->setToolTip(BoundedShownText(OutputToolTip(stAlarm)));
    pOut->setBackground(bOut ? QBrush(s_objWorkingColor) : QBrush());

    m_pTable->SetCellChecked(nRow, COL_CONFIRM, stAlarm.Confirm != 0);
    m_pTable->SetCellChecked(nRow, COL_SOUND, stAlarm.Sound != 0);
    m_bFilling = false;
}

// Loads the record from the store rather than from the cells, so an edit starts from the current
// values. False means the row has no ID item or the store has no such alarm, and stAlarm must not
// be used then.
bool CDlgAlarmCfg::RowAlarm(int nRow, ALARM_PARA_S &stAlarm) const
{
    const QTableWidgetItem *pID = m_pTable->item(nRow, CFG_COL_ID);
    return pID != nullptr && GetAlarmCfg(pID->text().toUInt(), stAlarm);
}

bool CDlgAlarmCfg::StoreAlarm(int nRow, const ALARM_PARA_S &stAlarm)
{
    SetAlarmCfg(stAlarm.ID, stAlarm);
    ALARM_PARA_S stStored;
    const bool bFound = GetAlarmCfg(stAlarm.ID, stStored);
    // The read-back decides success. If a level is changed from 2 to 3 and the store still returns
    // 2, SameAlarm fails, the toast appears and the row shows 2 again.
    if (bFound && SameAlarm(stStored, stAlarm)) {
        FillAlarmRow(nRow, stStored);
        return true;
    }
    ShowToast(GetMsgText(MSG_NOT_STORED));
    // LoadAlarmTable rebuilds the rows, so after a false return nRow may stand for another alarm
    // or for none.
    if (bFound)
        FillAlarmRow(nRow, stStored);
    else
        LoadAlarmTable();
    return false;
}

void CDlgAlarmCfg::slNewAlarm()
{
    if (!CanEdit())
        return;
    ALARM_PARA_S stAlarm;
    // The new row takes its ID from stAlarm, so the record must carry the stored alarm's ID by
    // now: later edits find the alarm through that cell.
    if (AddAlarmCfg(stAlarm))
        AddAlarmRow(stAlarm);
}

void CDlgAlarmCfg::slDelAlarm()
{
    if (!CanEdit())
        return;
    // IDs are collected rather than row numbers, and the table is rebuilt after the deletion, so
    // shifting rows can't lead to the wrong alarm.
    QList<quint32> lstIDs;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        const QTableWidgetItem *pName = m_pTable->item(nRow, CFG_COL_NAME);
        if (pName != nullptr && pName->checkState() == Qt::Checked)
            lstIDs << m_pTable->item(nRow, CFG_COL_ID)->text().toUInt();
    }
    if (lstIDs.isEmpty()) {
        ShowToast(GetMsgText(MSG_SELECT_TO_DELETE));
        return;
    }
    if (!AskYesNo(GetMsgText(MSG_ASK_DELETE)))
        return;
    DeleteAlarmCfgs(lstIDs);
    LoadAlarmTable();
}

void CDlgAlarmCfg::slCfgAlarmType()
{
    if (!CanEdit())
        return;
    CDlgNamesCfg objDlg(GetMsgText(MSG_CFG_TYPES), GetAlarmTypeList(), this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    QStringList lstNames;
    objDlg.GetNames(lstNames);
    // Replaces the names offered when a type is picked. The table isn't refreshed, so rows go on
    // showing the type text they had.
    SetAlarmTypeList(lstNames);
}

void CDlgAlarmCfg::slPopUpCheck()
{
    // The click has already flipped the check mark when this slot runs, so a refused change is put
    // back from the setting.
    if (!CanEdit()) {
        m_pPopUpAction->setChecked(g_stSysPara.AlarmDataPopUp != 0);
        return;
    }
    g_stSysPara.AlarmDataPopUp = m_pPopUpAction->isChecked() ? 1 : 0;
}

// Stores one cell the user typed or ticked: loads the record, changes that field, writes it and
// compares the read-back. The m_bFilling test keeps out the table's own filling.
void CDlgAlarmCfg::slAlarmCfgTblcellChanged(int nRow, int nColumn)
{
    if (m_bFilling || !m_bAdmin)
        return;
    ALARM_PARA_S stAlarm;
    if (!RowAlarm(nRow, stAlarm)) {
        // The alarm went away behind the table: the typed text has nowhere to go.
        if (nColumn != CFG_COL_ID) {
            ShowToast(GetMsgText(MSG_NOT_STORED));
            LoadAlarmTable();
        }
        return;
    }
    const QString strText = m_pTable->item(nRow, nColumn)->text();
    switch (nColumn) {
    case CFG_COL_NAME:
        // Ticking the delete box in the name cell also arrives here as a change of this column.
        // The name is then unchanged, and nothing is written.
        if (stAlarm.Name == strText)
            return;
        stAlarm.Name = strText;
        break;
    case COL_CONFIRM:
        stAlarm.Confirm = m_pTable->IsCellChecked(nRow, nColumn) ? 1 : 0;
        break;
    case COL_SOUND:
        stAlarm.Sound = m_pTable->IsCellChecked(nRow, nColumn) ? 1 : 0;
        break;
    case COL_GEN_TIME:
        // Text that isn't an unsigned number becomes 0: " 15 " gives 15, while "abc" and "-5" give
        // 0.
        stAlarm.GenTime = strText.trimmed().toUInt();
        break;
    case COL_CLEAR_TIME:
        stAlarm.ClearTime = strText.trimmed().toUInt();
        break;
    default:
        return;
    }
    // Not refilled on success: a typed delay keeps its text as typed.
    SetAlarmCfg(stAlarm.ID, stAlarm);
    ALARM_PARA_S stStored;
    const bool bFound = GetAlarmCfg(stAlarm.ID, stStored);
    if (bFound && SameAlarm(stStored, stAlarm))
        return;
    ShowToast(GetMsgText(MSG_NOT_STORED));
    if (bFound)
        FillAlarmRow(nRow, stStored);
    else
        LoadAlarmTable();
}

// Edits the four columns that need a dialog. A branch that returns leaves the alarm untouched, as
// on cancel or an unchanged choice; a branch that breaks has altered stAlarm and goes on to
// StoreAlarm.
void CDlgAlarmCfg::slAlarmCfgTblDoubleClicked(int nRow, int nColumn)
{
    if (nColumn != COL_TYPE && nColumn != COL_LEVEL && nColumn != COL_COND && nColumn != COL_OUTPUT)
        return;
    if (!CanEdit())
        return;
    ALARM_PARA_S stAlarm;
    if (!RowAlarm(nRow, stAlarm))
        return;
    switch (nColumn) {
    case COL_TYPE: {
        const QStringList lstTypes = GetAlarmTypeList();
        if (lstTypes.isEmpty())
            return;
        CDlgEnumSelect objDlg(lstTypes, stAlarm.Type, GetMsgText(MSG_SELECT_TYPE), this);
        if (ExecDialog(&objDlg) != QDialog::Accepted)
            return;
        const QString strType = objDlg.GetSelText();
        if (strType.isEmpty() || strType == stAlarm.Type)
            return;
        stAlarm.Type = strType;
        break;
    }
    case COL_LEVEL: {
        CDlgEnumSelect objDlg(ENUM_KEY_ALARM_LEVEL, qint32(stAlarm.Level), GetMsgText(MSG_SELECT_LEVEL), this);
        if (ExecDialog(&objDlg) != QDialog::Accepted)
            return;
        const qint16 nLevel = objDlg.GetSelValue();
        // The sign is tested before the cast, since -1 as quint32 would be 4294967295 and pass for
        // a new level.
        if (nLevel < 0 || quint32(nLevel) == stAlarm.Level)
            return;
        stAlarm.Level = quint32(nLevel);
        break;
    }
    case COL_COND: {
        CDlgAlarmCondition objDlg(stAlarm, this);
        if (ExecDialog(&objDlg) != QDialog::Accepted)
            return;
        // Just the conditions and their two relations are taken from the editor's copy; name,
        // type, delays and outputs stay as loaded above.
        const ALARM_PARA_S stEdited = objDlg.GetResult();
        stAlarm.Condition1 = stEdited.Condition1;
        stAlarm.Condition2 = stEdited.Condition2;
        stAlarm.Condition3 = stEdited.Condition3;
        stAlarm.Ralation12 = stEdited.Ralation12;
        stAlarm.Ralation23 = stEdited.Ralation23;
        break;
    }
    // This is the output column, as the test at the top lets four columns through and three have a
    // case. A further column admitted there without its own case would open this point dialog.
    default: {
        QList<KV_DEV_DATA_S> lstGiven;
        for (const DEVICE_DATA_REF_S &stOut : qAsConst(stAlarm.OUT)) {
            KV_DEV_DATA_S stGiven;
            stGiven.nDeviceID = stOut.DeviceID;
            stGiven.nDataID = stOut.DataID;
            lstGiven << stGiven;
        }
        CDlgMultiDataSel objDlg(DEV_TYPE_ALL, MAX_OUTPUTS, lstGiven, false, this);
        if (ExecDialog(&objDlg) != QDialog::Accepted)
            return;
        QList<KV_DEV_DATA_S> lstChosen;
        objDlg.GetSelDevDatas(lstChosen);
        // The selection replaces the whole list, so accepting with nothing chosen removes all
        // outputs.
        stAlarm.OUT.clear();
        for (const KV_DEV_DATA_S &stChosen : qAsConst(lstChosen))
            stAlarm.OUT.append(DEVICE_DATA_REF_S{stChosen.nDeviceID, stChosen.nDataID});
        break;
    }
    }
    StoreAlarm(nRow, stAlarm);
}
