/*
 * Shows either the serial channels or the network links in one table and lets the user start,
 * stop, configure, nickname, add and delete them. Both views share the table, and the checked
 * toolbar action tells which one is shown. Each view is built whole: the table is cleared, the
 * configuration is copied under its lock, and rows are then made from the copy. The text of a
 * row's name cell is the key by which the button, edit and state handlers find the channel. State
 * changes arrive as a signal of the port manager, which repaints the status cell and the
 * start/stop button.
 */
#include "mainwin/dlglinkmgr.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "mainwin/dlglinkparaset.h"
#include "mainwin/netlinkname.h"
#include "model/portparastore.h"
#include "widgets/kvtablewidget.h"
#include "widgets/sdpushbutton.h"

#include <QAction>
#include <QFontMetrics>
#include <QMap>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int MSG_LINK_MGR_TITLE = 559;
constexpr int MSG_COM = 561;
constexpr int MSG_REFRESH_LINKS = 501;
constexpr int MSG_TOO_MANY = 565;
constexpr int MSG_SERVING = 566;
constexpr int MSG_DEL_FAILED = 567;
constexpr int MSG_RESTARTED = 569;
constexpr int MSG_ASK_CLOSE = 571;
constexpr int MSG_CLOSE = 575;
constexpr int MSG_NO_DEVICES = 1099;
constexpr int LINK_COL_NAME = 0;
constexpr int COL_REMARKS = 1;
constexpr int COL_STATUS = 2;
constexpr int COL_PARA = 3;
constexpr int COL_CTRL = 4;
constexpr int SCROLL_ROOM = 20;
// Around a nickname's text in its cell; the widest the column grows to.
constexpr int NICKNAME_TEXT_ROOM = 16;
constexpr int NICKNAME_MAX_WIDTH = 420;
constexpr int CTRL_SETTLE_MS = 100;

// FitNicknameColumn indexes this array with COL_REMARKS, so the entries must stay in the order of
// the column numbers.
const TBL_COLUMN_CFG_S LinkColumns[] = {
    {LINK_COL_NAME, 100, false, false, 168},
    {COL_REMARKS, 150, false, false, 172},
    {COL_STATUS, 100, false, false, 170},
    {COL_PARA, 100, false, false, 139},
    {COL_CTRL, 100, false, false, 171},
};

// Status text and background per channel state.
struct PORT_STATE_LOOK_S
{
    quint16 nState;
    int nTextMsgID;
    QColor objBackground; // invalid: the default brush
};

// Searched by state, not indexed. A state without an entry gets an empty text from PortStateText,
// and UpdateStateCell leaves the row as it was.
const PORT_STATE_LOOK_S PortStateLooks[] = {
    {PORT_STATE_CONNECTING, 573, QColor(0, 191, 255)},
    {PORT_STATE_CONNECTED, 574, QColor(60, 179, 113)},
    {PORT_STATE_CLOSED, 555, QColor()},
    {PORT_STATE_FAULT, 556, QColor(255, 127, 80)},
};

} // namespace

CDlgLinkMgr::CDlgLinkMgr(QWidget *pParent) : QDialog(pParent)
{
    setWindowTitle(GetMsgText(MSG_LINK_MGR_TITLE));
    setModal(true);
    setMinimumHeight(400);
    // Connected before the table is filled, so that a change reported after a row has read its
    // state still reaches the dialog.
    connect(CPortMgr::GetInstance(), &CPortMgr::siPortState, this, &CDlgLinkMgr::slPortStateChanged);
    BuildUI();
}

void CDlgLinkMgr::BuildUI()
{
    auto *pToolBar = new QToolBar(this);
    pToolBar->setOrientation(Qt::Horizontal);
    pToolBar->setIconSize(QSize(30, 30));
    pToolBar->setStyleSheet("QToolBar { spacing: 5px; }");
    pToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pComAct = pToolBar->addAction(QIcon(":/img/portcom"), GetMsgText(MSG_COM));
    m_pComAct->setCheckable(true);
    connect(m_pComAct, &QAction::triggered, this, &CDlgLinkMgr::slShowCOMList);
    m_pNetAct = pToolBar->addAction(QIcon(":/img/portnet"), GetMsgText(MSG_NET));
    m_pNetAct->setCheckable(true);
    connect(m_pNetAct, &QAction::triggered, this, &CDlgLinkMgr::slShowNetList);
    pToolBar->addSeparator();
    m_pRefreshAct = pToolBar->addAction(QIcon(":/img/refresh"), GetMsgText(MSG_REFRESH_LINKS));
    connect(m_pRefreshAct, &QAction::triggered, this, &CDlgLinkMgr::slRefreshPortList);
    m_pAddNetAct = pToolBar->addAction(QIcon(":/img/add"), GetMsgText(MSG_ADD_NET));
    connect(m_pAddNetAct, &QAction::triggered, this, &CDlgLinkMgr::slAddOnePortLink);
    m_pDelNetAct = pToolBar->addAction(QIcon(":/img/clear"), GetMsgText(MSG_DEL_NET));
    connect(m_pDelNetAct, &QAction::triggered, this, &CDlgLinkMgr::slDelPortLink);

    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(LinkColumns, int(sizeof(LinkColumns) / sizeof(LinkColumns[0])));
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pTable->setFixedWidth(m_pTable->maximumWidth() + SCROLL_ROOM);
    // cellChanged also fires for changes made by code, which is why the methods that write cells
    // block the table's signals.
    connect(m_pTable, &QTableWidget::cellChanged, this, &CDlgLinkMgr::slLinkTblcellChanged);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addWidget(pToolBar);
    pLayout->addWidget(m_pTable);

    // setChecked does not emit triggered, so neither list slot runs here and the first list has to
    // be loaded by the call below.
    m_pComAct->setChecked(true);
    m_pNetAct->setChecked(false);
    m_pAddNetAct->setVisible(false);
    m_pDelNetAct->setVisible(false);
    ShowCOMList(false);
}

void CDlgLinkMgr::ClearTable()
{
    m_pTable->clearContents();
    m_pTable->setRowCount(0);
}

// Gives an empty string for a row without a name item.
QString CDlgLinkMgr::RowName(int nRow) const
{
    const QTableWidgetItem *pItem = m_pTable->item(nRow, LINK_COL_NAME);
    return pItem != nullptr ? pItem->text() : QString();
}

// With bRefresh, entries of ports that are gone are deleted from the configuration first; without
// it they stay in the list as disabled rows.
void CDlgLinkMgr::ShowCOMList(bool bRefresh)
{
    ClearTable();
    ScanSerialPorts();
    QVector<COM_PORT_PARA_S> vecPorts;
    {
        // A copy under the leaf lock; the port manager is asked only after it is released.
        QMutexLocker objLock(&PortCfgMutex());
        vecPorts = GetComPortCfgs();
    }
    if (bRefresh) {
        QStringList objGone;
        for (const COM_PORT_PARA_S &stPort : qAsConst(vecPorts)) {
            // A missing port that the port manager still holds keeps its entry: unplugged while in
            // use, it stays listed but disabled, and a later refresh can drop it.
            if (stPort.bPresent == 0 && !CPortMgr::GetInstance()->IsPortExist(stPort.Name))
                objGone.append(stPort.Name);
        }
        if (!objGone.isEmpty()) {
            // Called with the lock released. The list is copied again afterwards, as the first
            // copy still holds the deleted entries.
            DeleteComPortCfgs(objGone);
            QMutexLocker objLock(&PortCfgMutex());
            vecPorts = GetComPortCfgs();
        }
    }
    // Sized once: a row inserted at a time moves every cell button placed before it.
    m_pTable->setRowCount(vecPorts.size());
    for (int nRow = 0; nRow < vecPorts.size(); ++nRow)
        AddPortRow(nRow, vecPorts.at(nRow).Name, vecPorts.at(nRow).Remarks, vecPorts.at(nRow).bPresent != 0);
    FitNicknameColumn();
}

void CDlgLinkMgr::ShowNetList()
{
    ClearTable();
    // Keyed by link number, so rows come in numeric order: 2 before 10, where text order would put
    // 10 first. Numbers have to be distinct, because a second insert under the same key replaces
    // the first link.
    QMap<int, NET_LINK_PARA_S> mapLinks;
    {
        // Held for the whole loop, which reads the shared list itself. The rows are made after its
        // release, since AddPortRow asks the port manager for the state.
        QMutexLocker objLock(&PortCfgMutex());
        for (const NET_LINK_PARA_S &stLink : qAsConst(GetNetLinkCfgs()))
            mapLinks.insert(GetNetLinkNumber(stLink.Name), stLink);
    }
    m_pTable->setRowCount(mapLinks.size());
    int nRow = 0;
    for (const NET_LINK_PARA_S &stLink : qAsConst(mapLinks))
        AddPortRow(nRow++, stLink.Name, stLink.Remarks, true);
    FitNicknameColumn();
}

// The search starts at the configured width, so the column also shrinks back when a long nickname
// is shortened, but never below that width. A text 200 pixels wide gives 216; one of 500 gives
// 516, which is capped to 420.
void CDlgLinkMgr::FitNicknameColumn()
{
    // The nickname column widens to the longest nickname, up to a cap, and
    // the table and the dialog with it.
    int nWidth = LinkColumns[COL_REMARKS].nWidth;
    const QFontMetrics objMetrics(m_pTable->font());
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        if (const QTableWidgetItem *pItem = m_pTable->item(nRow, COL_REMARKS))
            nWidth = std::max(nWidth, objMetrics.horizontalAdvance(pItem->text()) + NICKNAME_TEXT_ROOM);
    }
    nWidth = std::min(nWidth, NICKNAME_MAX_WIDTH);
    if (nWidth == m_pTable->columnWidth(COL_REMARKS))
        return;
    m_pTable->setColumnWidth(COL_REMARKS, nWidth);
    // FullWidth holds the always shown scroll bar's room.
    m_pTable->setMaximumWidth(QWIDGETSIZE_MAX);
    // Adds only what the column has gained over its configured width, so a column back at that
    // width leaves the table at FullWidth alone.
    m_pTable->setFixedWidth(m_pTable->FullWidth() + nWidth - LinkColumns[COL_REMARKS].nWidth);
    // While the dialog is hidden, as during construction, there is no need to resize it: Qt fits
    // it to its contents when it is first shown.
    if (isVisible())
        adjustSize();
}

// The row must already exist, so callers set the row count first. Both buttons are given nRow when
// they are made, so single rows must not be inserted, removed or sorted afterwards; the lists are
// rebuilt whole instead.
void CDlgLinkMgr::AddPortRow(int nRow, const QString &strName, const QString &strRemarks, bool bEnabled)
{
    // Rows are built with the change signal blocked: only the user's nickname edits are stored.
    const QSignalBlocker objBlock(m_pTable);

    auto *pName = new QTableWidgetItem(strName);
    // Only network links get a check box; slDelPortLink reads it to find the links to delete.
    if (strName.contains(QLatin1String("NET"))) {
        pName->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        pName->setCheckState(Qt::Unchecked);
    } else {
        pName->setFlags(Qt::ItemIsEnabled);
    }
    m_pTable->setItem(nRow, LINK_COL_NAME, pName);

    auto *pParaBtn = new CSDPushButton(nRow, COL_PARA, m_pTable);
    pParaBtn->setObjectName("greenButton");
    pParaBtn->setText(GetMsgText(MSG_EDIT));
    connect(pParaBtn, &CSDPushButton::siClicked, this, &CDlgLinkMgr::slShowPortParaSet);
    m_pTable->setCellWidget(nRow, COL_PARA, pParaBtn);

    auto *pStatus = new QTableWidgetItem;
    pStatus->setTextAlignment(Qt::AlignCenter);
    pStatus->setFlags(Qt::ItemIsEnabled);
    m_pTable->setItem(nRow, COL_STATUS, pStatus);

    auto *pCtrlBtn = new CSDPushButton(nRow, COL_CTRL, m_pTable);
    pCtrlBtn->setObjectName("greenButton");
    connect(pCtrlBtn, &CSDPushButton::siClicked, this, &CDlgLinkMgr::slCtrlPortState);
    m_pTable->setCellWidget(nRow, COL_CTRL, pCtrlBtn);

    auto *pRemarks = new QTableWidgetItem(strRemarks);
    pRemarks->setTextAlignment(Qt::AlignCenter);
    pRemarks->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
    m_pTable->setItem(nRow, COL_REMARKS, pRemarks);

    // Comes after the normal flags are set, as it replaces them. UpdateStateCell below changes
    // texts and colour only, so the row stays disabled.
    if (!bEnabled) {
        pName->setFlags(Qt::NoItemFlags);
        pRemarks->setFlags(Qt::NoItemFlags);
        pStatus->setFlags(Qt::NoItemFlags);
        pParaBtn->setEnabled(false);
        pCtrlBtn->setEnabled(false);
    }
    // Has to be last: it does nothing unless the status item and the control button are in place,
    // and it reads the name from the row.
    UpdateStateCell(CPortMgr::GetInstance()->GetPortState(strName), nRow);
}

// A reason held by the port manager is appended as "state: reason", whatever the state is, not
// just for a fault.
QString CDlgLinkMgr::PortStateText(const QString &strPortName, quint16 nState)
{
    for (const PORT_STATE_LOOK_S &stLook : PortStateLooks) {
        if (stLook.nState != nState)
            continue;
        const QString strReason = CPortMgr::GetInstance()->GetPortFaultReason(strPortName);
        return strReason.isEmpty() ? GetMsgText(stLook.nTextMsgID)
                                   : GetMsgText(stLook.nTextMsgID) + QStringLiteral(": ") + strReason;
    }
    return QString();
}

// Decides both the button's caption and what a press does, so the two follow one rule. A closed
// channel, or a faulty one that is not retried, counts as stopped and can be started.
bool CDlgLinkMgr::IsPortRunning(const QString &strPortName, quint16 nState)
{
    // A channel that tries a failed listen again runs until it is stopped.
    return nState == PORT_STATE_CONNECTING || nState == PORT_STATE_CONNECTED
           || (nState == PORT_STATE_FAULT && CPortMgr::GetInstance()->IsPortFaultRetried(strPortName));
}

void CDlgLinkMgr::UpdateStateCell(quint16 nState, int nRow)
{
    auto *pCtrlBtn = qobject_cast<CSDPushButton *>(m_pTable->cellWidget(nRow, COL_CTRL));
    QTableWidgetItem *pStatus = m_pTable->item(nRow, COL_STATUS);
    if (pCtrlBtn == nullptr || pStatus == nullptr)
        return;
    for (const PORT_STATE_LOOK_S &stLook : PortStateLooks) {
        if (stLook.nState != nState)
            continue;
        // The blocker restores the state it found, so within AddPortRow the signals stay blocked
        // after this one ends.
        const QSignalBlocker objBlock(m_pTable);
        // The empty brush is needed to remove the colour left by an earlier state.
        pStatus->setBackground(stLook.objBackground.isValid() ? QBrush(stLook.objBackground) : QBrush());
        const QString strText = PortStateText(RowName(nRow), nState);
        pStatus->setText(strText);
        pStatus->setToolTip(strText);
        pCtrlBtn->setText(GetMsgText(IsPortRunning(RowName(nRow), nState) ? MSG_CLOSE : MSG_START));
        return;
    }
}

// Clicking a checkable action that is already checked would uncheck it. Setting both actions here
// makes them behave as a pair with exactly one checked.
void CDlgLinkMgr::slShowCOMList()
{
    m_pComAct->setChecked(true);
    m_pNetAct->setChecked(false);
    m_pAddNetAct->setVisible(false);
    m_pDelNetAct->setVisible(false);
    ShowCOMList(false);
}

void CDlgLinkMgr::slShowNetList()
{
    m_pComAct->setChecked(false);
    m_pNetAct->setChecked(true);
    m_pAddNetAct->setVisible(true);
    m_pDelNetAct->setVisible(true);
    ShowNetList();
}

// Only the serial list is pruned on refresh; the network list is just read again.
void CDlgLinkMgr::slRefreshPortList()
{
    if (m_pComAct->isChecked())
        ShowCOMList(true);
    else
        ShowNetList();
}

void CDlgLinkMgr::slAddOnePortLink()
{
    // The row count stands for the number of network links because the add action is visible only
    // in the network view.
    if (m_pTable->rowCount() >= MAX_NET_LINK_ROWS) {
        ShowToast(GetMsgText(MSG_TOO_MANY));
        return;
    }
    QStringList objNames;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow)
        objNames.append(RowName(nRow));
    CDlgLinkParaSet objDlg(1, ProposeNetLinkName(objNames), this);
    if (ExecDialog(&objDlg) == QDialog::Accepted)
        ShowNetList();
}

// A link the port manager still holds is reported and kept, and the loop goes on with the next
// one. The table is rebuilt only after the loop, so row numbers stay valid during it; the rebuild
// also clears the check marks of links that were not deleted.
void CDlgLinkMgr::slDelPortLink()
{
    bool bAnyChecked = false;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        const QTableWidgetItem *pName = m_pTable->item(nRow, LINK_COL_NAME);
        if (pName == nullptr || pName->checkState() != Qt::Checked || !pName->text().contains(QLatin1String("NET")))
            continue;
        bAnyChecked = true;
        if (CPortMgr::GetInstance()->IsPortExist(pName->text()))
            ShowToast(GetMsgText(MSG_SERVING) + pName->text());
        else if (!DeleteNetLinkCfg(pName->text()))
            ShowToast(GetMsgText(MSG_DEL_FAILED) + pName->text());
    }
    if (bAnyChecked)
        ShowNetList();
    else
        ShowToast(GetMsgText(MSG_SELECT_NET));
}

void CDlgLinkMgr::slCtrlPortState(int nRow, int nColumn)
{
    Q_UNUSED(nColumn)
    const QString strName = RowName(nRow);
    CPortMgr *pMgr = CPortMgr::GetInstance();
    // Asked afresh instead of taken from the button's caption, which may lag behind the channel.
    const quint16 nState = pMgr->GetPortState(strName);
    if (IsPortRunning(strName, nState)) {
        if (!AskYesNo(GetMsgText(MSG_ASK_CLOSE)))
            return;
        pMgr->StopPort(strName);
    } else if (!pMgr->LaunchPort(strName)) {
        ShowToast(GetMsgText(MSG_NO_DEVICES));
    }
    // Lets the port thread act before the user presses again; the cell
    // itself changes when the port manager reports the new state.
    QThread::msleep(CTRL_SETTLE_MS);
}

void CDlgLinkMgr::slShowPortParaSet(int nRow, int nColumn)
{
    Q_UNUSED(nColumn)
    const QString strName = RowName(nRow);
    // The first argument selects the kind of channel: 1 for a network link, 0 for a serial port.
    CDlgLinkParaSet objDlg(IsNetPortName(strName) ? 1 : 0, strName, this);
    if (ExecDialog(&objDlg) == QDialog::Accepted)
        ShowToast(GetMsgText(MSG_RESTARTED));
}

void CDlgLinkMgr::slLinkTblcellChanged(int nRow, int nColumn)
{
    // Other columns report changes too, for example when the user ticks a link's check box in the
    // name column.
    if (nColumn != COL_REMARKS)
        return;
    const QString strName = RowName(nRow);
    const QTableWidgetItem *pRemarks = m_pTable->item(nRow, COL_REMARKS);
    const QString strRemarks = pRemarks != nullptr ? pRemarks->text() : QString();
    // Both stores are called without checking the kind of channel, so the name alone has to tell
    // which entry is meant.
    SetComPortRemarks(strName, strRemarks);
    SetNetLinkRemarks(strName, strRemarks);
    // Whole at once, not only when the list is opened again.
    FitNicknameColumn();
}

// A channel that the current view does not list matches no row and is ignored; its state is read
// anew when its list is next built.
void CDlgLinkMgr::slPortStateChanged(const QString &strPortName, quint16 nState, qint64 nTime)
{
    Q_UNUSED(nTime)
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        if (RowName(nRow) == strPortName) {
            UpdateStateCell(nState, nRow);
            return;
        }
    }
}
