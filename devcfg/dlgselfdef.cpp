/*
 * Edits the self-defined commands of one master device in a table and starts or stops their
 * sending. A device change loads the stored commands into the table; from then on each accepted
 * edit writes the whole table back through SaveCmdRows, so there is no separate save step. The
 * cellChanged connection is switched off while code itself fills or removes rows, as it would
 * otherwise trigger such a save. The check state of m_pSendAct stands for sending in progress and
 * locks editing. Measured delays arrive in slRefreshSelfDeviceData and go to the table and, for
 * ticked commands, to the curve.
 */
#include "devcfg/dlgselfdef.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "comm/runtimerecords.h"
#include "devcfg/selfdefrules.h"
#include "devcfg/wgdevsel.h"
#include "device/deviceagent.h"
#include "model/devicestore.h"
#include "widgets/kvtablewidget.h"
#include "widgets/tblcolumncfg.h"

#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int MSG_DELAY = 180;
constexpr int MSG_REFUSED = 468;
constexpr int MSG_NOTHING_TO_SEND = 641;
constexpr int MSG_SEND = 642;
constexpr int MSG_SEND_LOOP = 643;
constexpr int MSG_SELF_CMD_TITLE = 727;
constexpr quint32 NEW_CMD_TIMEOUT = 5000;

// These are the table's column numbers. CMD_COL_ID does double duty: its text is the command ID
// and its tick marks the command for sending and for removal.
enum {
    CMD_COL_ID = 0,
    CMD_COL_NAME = 1,
    COL_PDU = 2,
    COL_DELAY = 3,
    COL_TIMEOUT = 4,
    COL_INTERVAL = 5,
    COL_CURVE = 6,
    COL_COUNT = 7
};

const TBL_COLUMN_CFG_S s_stCmdColumns[] = {
    {CMD_COL_ID, 70, false, false, 115},      {CMD_COL_NAME, 200, false, false, 116},
    {COL_PDU, 500, false, false, 179},    {COL_DELAY, 100, false, false, 180},
    {COL_TIMEOUT, 100, false, false, 137}, {COL_INTERVAL, 100, false, false, 136},
    {COL_CURVE, 120, true, false, 181},
};

// Sets everything before the item belongs to a table, so these calls raise no cellChanged. The
// value keeps its type, so numbers stay numbers in the cell.
QTableWidgetItem *NewItem(const QVariant &objValue, Qt::ItemFlags nFlags, Qt::Alignment nAlign)
{
    auto *pItem = new QTableWidgetItem;
    pItem->setData(Qt::DisplayRole, objValue);
    pItem->setFlags(nFlags);
    pItem->setTextAlignment(int(nAlign));
    return pItem;
}

} // namespace

CDlgSelfDef::CDlgSelfDef(QWidget *pParent) : QWidget(pParent)
{
    setWindowTitle(GetMsgText(MSG_SELF_CMD_TITLE));
    // The slot is given as text and matched at run time: if its name or parameter types change,
    // this line must change too, and the compiler will not point it out.
    ConnectSelfDevData(this, SLOT(slRefreshSelfDeviceData(quint32, quint32, qint32)));
    BuildUI();
    setMinimumSize(1000, 600);
}

// Wide enough for all columns plus the layout margins, but not below the minimum width. With
// margins of 5 on both sides, a full table width of 1190 gives 1200, while 900 gives 910 and is
// raised to 1000.
QSize CDlgSelfDef::sizeHint() const
{
    const QMargins objMargins = layout() != nullptr ? layout()->contentsMargins() : QMargins();
    const int nWidth = m_pTable->FullWidth() + objMargins.left() + objMargins.right();
    return QSize(qMax(minimumWidth(), nWidth), minimumHeight());
}

void CDlgSelfDef::BuildUI()
{
    auto *pToolBar = new QToolBar(this);
    pToolBar->setIconSize(QSize(30, 30));
    pToolBar->setStyleSheet("QToolBar { spacing: 5px; }");
    m_pDevSel = new CWgDevSel(pToolBar);
    m_pDevSel->setFixedSize(300, 30);
    pToolBar->addWidget(m_pDevSel);
    pToolBar->addSeparator();
    m_pAddAct = pToolBar->addAction(QIcon(":/img/add"), GetMsgText(MSG_ADD));
    m_pRemoveAct = pToolBar->addAction(QIcon(":/img/clear"), GetMsgText(MSG_REMOVE));
    pToolBar->addSeparator();
    m_pCurveAct = pToolBar->addAction(QIcon(":/img/realcurv_1"), GetMsgText(MSG_CURVE));
    pToolBar->addSeparator();
    m_pSendAct = pToolBar->addAction(QIcon(":/img/send"), GetMsgText(MSG_SEND));
    m_pSendAct->setCheckable(true);
    m_pLoopAct = pToolBar->addAction(QIcon(":/img/cycle"), GetMsgText(MSG_SEND_LOOP));
    m_pLoopAct->setCheckable(true);

    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(s_stCmdColumns, COL_COUNT);
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setSpacing(5);
    pLayout->addWidget(pToolBar);
    pLayout->addWidget(m_pTable);

    // The selector is connected before slDevListChanged fills it at the end, so a device change
    // reported during the filling already loads that device's commands.
    connect(m_pDevSel, &CWgDevSel::siCurrDevChanged, this, &CDlgSelfDef::slDevIDChanged);
    connect(m_pAddAct, &QAction::triggered, this, &CDlgSelfDef::slNewCfgRow);
    connect(m_pRemoveAct, &QAction::triggered, this, &CDlgSelfDef::slDelCfgRow);
    connect(m_pCurveAct, &QAction::triggered, this, &CDlgSelfDef::slShowDlgCurve);
    connect(m_pSendAct, &QAction::triggered, this, &CDlgSelfDef::slSendInputData);
    connect(m_pTable, &QTableWidget::cellClicked, this, &CDlgSelfDef::slCurveChanged);
    // A normal user's cells take no edit; the double-click says why.
    connect(m_pTable, &QTableWidget::cellDoubleClicked, this, [this](int nRow, int nColumn) {
        Q_UNUSED(nRow);
        if ((nColumn == CMD_COL_NAME || nColumn == COL_TIMEOUT || nColumn == COL_INTERVAL)
            && GetUserType() != USER_TYPE_ADMIN)
            ShowToastOver(this, GetMsgText(MSG_REFUSED));
    });
    SetCellChangeWatch(true);
    slDevListChanged();
}

// Drops the old connection before making a new one, so switching on twice still leaves a single
// connection and one save per edit. The calls do not nest: the last one decides, so a helper such
// as AddCmdRow leaves the watch on even if its caller had switched it off.
void CDlgSelfDef::SetCellChangeWatch(bool bOn)
{
    disconnect(m_objCellChanged);
    if (bOn)
        m_objCellChanged = connect(m_pTable, &QTableWidget::cellChanged, this, &CDlgSelfDef::slInfoChanged);
}

// Tells the user about a refusal itself, so callers just return on false.
bool CDlgSelfDef::CheckEditRight() const
{
    if (GetUserType() == USER_TYPE_ADMIN)
        return true;
    ShowToastOver(this, GetMsgText(MSG_REFUSED));
    return false;
}

void CDlgSelfDef::slDevListChanged()
{
    QList<DEVICE_PARA_S> lstDevices;
    GetDeviceCfgs(lstDevices);
    QList<quint32> lstMasters;
    for (const DEVICE_PARA_S &stDevice : lstDevices) {
        // DeviceType is tested as a bit mask, so a device with further bits set is offered as
        // well.
        if (stDevice.DeviceType & DEV_TYPE_MB_MASTER)
            lstMasters.append(stDevice.ID);
    }
    m_pDevSel->SetDevList(lstMasters);
}

void CDlgSelfDef::slDevIDChanged(quint32 nDevID)
{
    // ID 0 means no device; the rows and the device shown before stay in place.
    if (nDevID == 0)
        return;
    m_nCurrDeviceID = nDevID;
    // Takes over whether this device is already sending in a loop. setChecked does not emit
    // triggered, so slSendInputData does not run and no command goes to the device.
    m_pSendAct->setChecked(IsCycleSelfData(nDevID));
    UpdateSendState();
    ReloadCmdRows();
}

// Rebuilds the rows from the stored commands. This also serves to undo a refused edit: the stored
// values simply replace what was in the cells.
void CDlgSelfDef::ReloadCmdRows()
{
    SetCellChangeWatch(false);
    m_pTable->setRowCount(0);
    QList<SELF_CMD_PARA_S> lstCmds;
    GetDeviceSelfCmds(m_nCurrDeviceID, lstCmds);
    for (const SELF_CMD_PARA_S &stCmd : qAsConst(lstCmds))
        AddCmdRow(stCmd);
    SetCellChangeWatch(true);
}

// The PDU column holds a line edit as cell widget and no table item, so its text must be read here
// and not through item(). The result is null for a row without such an edit.
QLineEdit *CDlgSelfDef::PduEdit(int nRow) const
{
    return qobject_cast<QLineEdit *>(m_pTable->cellWidget(nRow, COL_PDU));
}

void CDlgSelfDef::AddCmdRow(const SELF_CMD_PARA_S &stCmd)
{
    // Inserting items raises cellChanged; with the watch on, slInfoChanged would store the table
    // while this row is still incomplete.
    SetCellChangeWatch(false);
    const bool bAdmin = GetUserType() == USER_TYPE_ADMIN;
    const Qt::ItemFlags nEditable =
        bAdmin ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int nRow = m_pTable->rowCount();
    m_pTable->insertRow(nRow);

    // Checkable for all users but editable for none: the ID identifies the command in the store,
    // the curve list and incoming delays.
    QTableWidgetItem *pID = NewItem(stCmd.ID, Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable,
                                    Qt::AlignCenter);
    pID->setCheckState(stCmd.sel != 0 ? Qt::Checked : Qt::Unchecked);
    m_pTable->setItem(nRow, CMD_COL_ID, pID);
    m_pTable->setItem(nRow, CMD_COL_NAME, NewItem(stCmd.Name, nEditable, Qt::AlignLeft | Qt::AlignVCenter));

    auto *pEdit = new QLineEdit(m_pTable);
    pEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(GetPduPattern()), pEdit));
    pEdit->setPlaceholderText("00 00 00 00 00 00...");
    // The text is set before textChanged is connected, so filling the row does not start a save.
    pEdit->setText(stCmd.cmd);
    pEdit->setReadOnly(!bAdmin);
    pEdit->setFrame(false);
    connect(pEdit, &QLineEdit::textChanged, this, &CDlgSelfDef::slCmdChanged);
    m_pTable->setCellWidget(nRow, COL_PDU, pEdit);

    // The delay is a measured value: it starts at 0 and TableCmds does not store it.
    m_pTable->setItem(nRow, COL_DELAY, NewItem(0, Qt::ItemIsEnabled | Qt::ItemIsSelectable, Qt::AlignCenter));
    m_pTable->setItem(nRow, COL_TIMEOUT, NewItem(stCmd.timeout, nEditable, Qt::AlignCenter));
    m_pTable->setItem(nRow, COL_INTERVAL, NewItem(stCmd.timedelay, nEditable, Qt::AlignCenter));
    // The curve list is keyed by device and command ID, so a tick comes back when the user
    // switches to another device and returns.
    m_pTable->setItem(nRow, COL_CURVE,
                      CKvTableWidget::NewCheckItem(true, m_objCurveList.contains({m_nCurrDeviceID, stCmd.ID})));
    SetCellChangeWatch(true);
}

// Reads the rows back into records in row order. A missing cell gives an empty text, and a text
// that is no unsigned number gives 0.
QList<SELF_CMD_PARA_S> CDlgSelfDef::TableCmds() const
{
    QList<SELF_CMD_PARA_S> lstCmds;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        SELF_CMD_PARA_S stCmd;
        auto text = [this, nRow](int nColumn) {
            const QTableWidgetItem *pItem = m_pTable->item(nRow, nColumn);
            return pItem != nullptr ? pItem->text() : QString();
        };
        // Stores Qt's check state as a number: 2 for ticked, 0 for not ticked. AddCmdRow treats
        // any value other than 0 as ticked.
        if (const QTableWidgetItem *pID = m_pTable->item(nRow, CMD_COL_ID))
            stCmd.sel = quint32(pID->checkState());
        stCmd.ID = text(CMD_COL_ID).toUInt();
        if (const QLineEdit *pEdit = PduEdit(nRow))
            stCmd.cmd = pEdit->text();
        stCmd.Name = text(CMD_COL_NAME);
        stCmd.timeout = text(COL_TIMEOUT).toUInt();
        stCmd.timedelay = text(COL_INTERVAL).toUInt();
        lstCmds.append(stCmd);
    }
    return lstCmds;
}

// Replaces the device's commands with the full table content, so it must run when the table is
// complete and belongs to m_nCurrDeviceID.
void CDlgSelfDef::SaveCmdRows()
{
    if (m_nCurrDeviceID != 0)
        SetDeviceSelfCmds(m_nCurrDeviceID, TableCmds());
}

void CDlgSelfDef::slNewCfgRow()
{
    if (m_nCurrDeviceID == 0 || !CheckEditRight())
        return;
    // The IDs in use come from the table, which includes rows added a moment ago.
    QList<quint32> objIDs;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        if (const QTableWidgetItem *pID = m_pTable->item(nRow, CMD_COL_ID))
            objIDs.append(pID->text().toUInt());
    }
    SELF_CMD_PARA_S stCmd;
    stCmd.ID = NextSelfCmdID(objIDs);
    stCmd.timeout = NEW_CMD_TIMEOUT;
    AddCmdRow(stCmd);
    // AddCmdRow works with the watch off, so the new row has to be stored explicitly.
    SaveCmdRows();
}

void CDlgSelfDef::slDelCfgRow()
{
    if (m_nCurrDeviceID == 0 || !CheckEditRight())
        return;
    SetCellChangeWatch(false);
    // Goes from the bottom up, since removing a row shifts the rows below it: with rows 1 and 2
    // ticked, 2 goes first and 1 keeps its number.
    for (int nRow = m_pTable->rowCount() - 1; nRow >= 0; --nRow) {
        const QTableWidgetItem *pID = m_pTable->item(nRow, CMD_COL_ID);
        if (pID == nullptr || pID->checkState() == Qt::Unchecked)
            continue;
        const quint32 nID = pID->text().toUInt();
        // A removed command also gives up its legend and its entry in the curve list; with the
        // entry left in, a late delay value would still be sent to the curve.
        if (CKvTableWidget::IsItemChecked(m_pTable->item(nRow, COL_CURVE))) {
            emit siDelLegend(m_nCurrDeviceID, nID, GetMsgText(MSG_DELAY));
            m_objCurveList.removeOne({m_nCurrDeviceID, nID});
        }
        m_pTable->removeRow(nRow);
    }
    SetCellChangeWatch(true);
    // Saves once, after the last removal, rather than once per row.
    SaveCmdRows();
}

void CDlgSelfDef::slShowDlgCurve()
{
    emit siShowCurve();
}

void CDlgSelfDef::slCurveChanged(int nRow, int nColumn)
{
    if (nColumn != COL_CURVE)
        return;
    const QTableWidgetItem *pID = m_pTable->item(nRow, CMD_COL_ID);
    if (pID == nullptr)
        return;
    const quint32 nID = pID->text().toUInt();
    const QPair<quint32, quint32> objPair(m_nCurrDeviceID, nID);
    // Legend and curve list change together: slRefreshSelfDeviceData sends points for listed
    // pairs, and those need a legend. The tick is not among the stored command fields.
    if (CKvTableWidget::IsItemChecked(m_pTable->item(nRow, COL_CURVE))) {
        emit siAddLegend(m_nCurrDeviceID, nID, GetMsgText(MSG_DELAY), QString(), 0);
        m_objCurveList.append(objPair);
    } else {
        emit siDelLegend(m_nCurrDeviceID, nID, GetMsgText(MSG_DELAY));
        m_objCurveList.removeOne(objPair);
    }
}

void CDlgSelfDef::slInfoChanged(int nRow, int nColumn)
{
    Q_UNUSED(nRow);
    // Delay and curve tick are not part of the stored command, so a change there needs neither a
    // right nor a save.
    if (nColumn == COL_DELAY || nColumn == COL_CURVE)
        return;
    // The tick of column 0 picks what to send and stays open to everyone;
    // the command texts are the administrator's.
    if (nColumn != CMD_COL_ID && GetUserType() != USER_TYPE_ADMIN) {
        ShowToastOver(this, GetMsgText(MSG_REFUSED));
        ReloadCmdRows();
        return;
    }
    SaveCmdRows();
}

// Runs on each change of a PDU text, so typing is stored as it happens. The edit's read-only state
// was fixed when its row was built; the user type is asked again here and counts as it is now.
void CDlgSelfDef::slCmdChanged()
{
    if (GetUserType() != USER_TYPE_ADMIN) {
        ShowToastOver(this, GetMsgText(MSG_REFUSED));
        ReloadCmdRows();
        return;
    }
    SaveCmdRows();
}

void CDlgSelfDef::slRefreshSelfDeviceData(quint32 nDeviceID, quint32 nDataID, qint32 nDelayTime)
{
    // Comes before the device check, so curves of devices not currently shown keep receiving
    // points, stamped with the local receipt time.
    if (m_objCurveList.contains({nDeviceID, nDataID}))
        emit siAddCurveData(nDeviceID, GetMsgText(MSG_DELAY), nDataID, QDateTime::currentMSecsSinceEpoch(),
                            double(nDelayTime));
    if (nDeviceID != m_nCurrDeviceID)
        return;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        const QTableWidgetItem *pID = m_pTable->item(nRow, CMD_COL_ID);
        if (pID != nullptr && pID->text().toUInt() == nDataID) {
            if (QTableWidgetItem *pDelay = m_pTable->item(nRow, COL_DELAY)) {
                // The delay is written by code, not by the user, so the change is kept from
                // slInfoChanged.
                SetCellChangeWatch(false);
                pDelay->setData(Qt::DisplayRole, nDelayTime);
                SetCellChangeWatch(true);
            }
            break;
        }
    }
}

void CDlgSelfDef::slSendInputData()
{
    // The click has already toggled the action when this runs, so unchecked means the user has
    // just ended a running loop.
    if (!m_pSendAct->isChecked()) {
        UpdateSendState();
        ProcCtrlCMD(m_nCurrDeviceID, CTRL_CMD_STOP_USER_CMDS);
        return;
    }
    if (m_nCurrDeviceID == 0 || !HasSendableSelfCmd(TableCmds())) {
        ShowToastOver(this, GetMsgText(MSG_NOTHING_TO_SEND));
        // Nothing can be sent, so the click is taken back and the table stays open for editing.
        m_pSendAct->setChecked(false);
    } else if (m_pLoopAct->isChecked()) {
        ProcCtrlCMD(m_nCurrDeviceID, CTRL_CMD_USER_CMDS_REPEAT);
    } else {
        // A single pass leaves the action unchecked, so the table is not locked; in the loop case
        // above it stays checked until the next click.
        m_pSendAct->setChecked(false);
        ProcCtrlCMD(m_nCurrDeviceID, CTRL_CMD_USER_CMDS_ONCE);
    }
    UpdateSendState();
}

// Derives the lock from the send action's check state alone, so call it after every change of that
// state. While checked, rows and loop mode cannot be changed; the send action stays enabled, as it
// is also the way to stop.
void CDlgSelfDef::UpdateSendState()
{
    const bool bIdle = !m_pSendAct->isChecked();
    m_pAddAct->setEnabled(bIdle);
    m_pRemoveAct->setEnabled(bIdle);
    m_pTable->setEnabled(bIdle);
    m_pLoopAct->setEnabled(bIdle);
}
