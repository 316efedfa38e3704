/*
 * Shows the parameters of one channel as a table of labels and values, and stores them when OK is
 * pressed. The constructor builds the serial rows for kind 0 and the network rows for other kinds;
 * after that, combo box slots hide the rows that do not apply and refit the table to the screen.
 * Hidden rows keep their values and are still read on saving. Secrets and the role table live in
 * members, because their cells hold just a mask or a summary. Saving gathers the cells into a
 * fresh struct, checks and stores it, and then tells the port manager the channel's name through a
 * queued signal.
 */
#include "mainwin/dlglinkparaset.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "comm/portmgr.h"
#include "comm/tlscert.h"
#include "comm/tlscontext.h"
#include "comm/tlstestcerts.h"
#include "mainwin/dlgtlsroles.h"
#include "mainwin/dlgtlstestcerts.h"
#include "mainwin/linkpararules.h"
#include "widgets/dlgitemsel.h"
#include "widgets/kvtablewidget.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int MSG_COM_TITLE = 576;
constexpr int MSG_NET_TITLE = 577;
constexpr int MSG_COM_MISSING = 578;
constexpr int MSG_NET_CONFLICT = 582;
constexpr int MSG_PICK_LOCAL_IP = 989;
constexpr int MSG_MAX_LINKS = 1210;
constexpr int MSG_MAX_LINKS_TIP = 1211;
constexpr int MSG_CONNECTED_CLIENTS = 1405;
constexpr int MSG_FRAME_SILENCE = 1404;
// Connected clients shown at once; the list scrolls for more.
constexpr int CLIENT_LIST_LINES = 5;
constexpr int MSG_ENABLE = 207;
constexpr int MSG_DISABLE = 208;
constexpr int MSG_TLS = 1740;
constexpr int MSG_TLS_CA = 1741;
constexpr int MSG_TLS_CERT = 1742;
constexpr int MSG_TLS_KEY = 1743;
constexpr int MSG_TLS_KEY_PASS = 1744;
constexpr int MSG_TLS_PIN = 1745;
constexpr int MSG_TLS_ROLES = 1746;
constexpr int MSG_TLS_NO_ROLE = 1747;
constexpr int MSG_TLS_READ_ONLY = 1748;
constexpr int MSG_TLS_READ_WRITE = 1749;
constexpr int MSG_TLS_TEST_CERTS = 1750;
constexpr int MSG_TLS_CERTS_MADE = 1757;
constexpr int MSG_TLS_PICK_FILE = 1761;
constexpr int MSG_TLS_BAD_PIN = 1776;
constexpr quint16 DEFAULT_PORT = 502;
constexpr int MIN_DIALOG_HEIGHT = 450;
// The floor for the number of asynchronous requests: slParaCellChanged raises a smaller entry
// after editing, and SaveNetPara does so again before storing.
constexpr quint16 MIN_ASYNC_NUM = 2;
// Qt reads eight hex digits as alpha first: 73 is an alpha of 115 out of 255, so the table's own
// background shines through the yellow.
const char *const HIGHLIGHT_COLOR = "#73eeed00";
const char *const UNSET_TEXT = "--";
// A fixed mask: its length tells nothing about the key.
const char *const KEY_MASK = "******";

// The values are row indexes, so their order is the order on screen. COM_ROW_NUM must stay last:
// it is the row count, 11 here, for both building and the check in SaveComPara.
enum COM_PARA_ROW_EN : int {
    COM_ROW_NAME = 0,
    COM_ROW_PROTOCOL,
    COM_ROW_CHAR_TYPE,
    COM_ROW_BAUD,
    COM_ROW_PARITY,
    COM_ROW_DATA_BITS,
    COM_ROW_STOP_BIT,
    COM_ROW_FLOW_CTRL,
    COM_ROW_DTR,
    COM_ROW_BREAK_TIME,
    COM_ROW_FRAME_SILENCE,
    COM_ROW_NUM
};

// The labels' column holds the longest label whole ("Inter-frame silence ...").
const TBL_COLUMN_CFG_S ParaColumns[] = {
    {0, 300, false, false, 139},
    {1, 200, false, false, 114},
};

QString Msg(int nID)
{
    return GetMsgText(nID);
}

QString OrUnset(const QString &strText, const QString &strUnset)
{
    return strText.isEmpty() ? strUnset : strText;
}

// A text cell read back: "--" is no value.
QString SetText(const QString &strCell)
{
    const QString strText = strCell.trimmed();
    return strText == QLatin1String(UNSET_TEXT) ? QString() : strText;
}

} // namespace

// The order matters: the table comes first because the row builders fill it, the buttons follow,
// and the final fit comes after the layout exists, since FitTableHeight sets the dialog's minimum
// height from it.
CDlgLinkParaSet::CDlgLinkParaSet(quint16 nKind, const QString &strName, QWidget *pParent)
    : QDialog(pParent), m_nKind(nKind), m_strName(strName)
{
    setModal(true);
    setMinimumHeight(MIN_DIALOG_HEIGHT);
    // Queued: the port manager lives in the device-manager thread.
    connect(this, &CDlgLinkParaSet::siLinkParaChanged, CPortMgr::GetInstance(), &CPortMgr::slPortParaChanged,
            Qt::QueuedConnection);

    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(ParaColumns, 2);
    // The columns fill the table's fixed width: a vertical scroll bar,
    // where the screen is too low, widens the table instead of pushing a
    // horizontal one over the last row.
    m_pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width without a scroll bar, taken once the columns are set up. FitTableHeight starts
    // from it each time, so the bar's extra width is never added twice.
    m_nTableWidth = m_pTable->maximumWidth();
    m_pTable->setFixedWidth(m_nTableWidth);
    connect(m_pTable, &QTableWidget::cellDoubleClicked, this, &CDlgLinkParaSet::slParaCellDoubleClicked);
    connect(m_pTable, &CKvTableWidget::siCellEdited, this, &CDlgLinkParaSet::slParaCellChanged);

    setWindowTitle(Msg(m_nKind != 0 ? MSG_NET_TITLE : MSG_COM_TITLE));
    if (m_nKind != 0)
        BuildNetRows();
    else
        BuildComRows();

    m_pOkBtn = new QPushButton(Msg(MSG_OK), this);
    m_pCancelBtn = new QPushButton(Msg(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn}) {
        pButton->setFixedSize(80, 30);
        pButton->setObjectName("greenButton");
    }
    // OK leads to the save and not straight to accept(), so a refused value leaves the dialog open
    // with the entries intact.
    connect(m_pOkBtn, &QPushButton::clicked, this, &CDlgLinkParaSet::slSavePara);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *pButtons = new QHBoxLayout;
    pButtons->setContentsMargins(0, 0, 0, 0);
    if (m_nKind != 0) {
        m_pTestCertsBtn = new QPushButton(Msg(MSG_TLS_TEST_CERTS), this);
        m_pTestCertsBtn->setObjectName("tlsTestCertsButton");
        m_pTestCertsBtn->setMinimumHeight(30);
        connect(m_pTestCertsBtn, &QPushButton::clicked, this, &CDlgLinkParaSet::slMakeTestCerts);
        pButtons->addWidget(m_pTestCertsBtn);
        pButtons->addStretch();
        // BuildNetRows already ran this, but before the test certificate button existed; this
        // second run sets the button's visibility.
        ShowTlsRows();
    }
    pButtons->addWidget(m_pOkBtn);
    pButtons->addWidget(m_pCancelBtn);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(m_pTable);
    pLayout->addLayout(pButtons);
    FitTableHeight();
}

void CDlgLinkParaSet::showEvent(QShowEvent *pEvent)
{
    QDialog::showEvent(pEvent);
    // Measured again as shown: the program's style sheet sets the header's
    // and the frame's sizes only now.
    FitTableHeight();
}

// Adds up the header, the frame and the rows not hidden, and cuts the sum to the room on the
// screen. With 900 pixels of rows and 700 of room, the table gets a minimum height of 700 and is
// widened by the scroll bar; with 400 it gets 400 and no extra width.
void CDlgLinkParaSet::FitTableHeight()
{
    // Applies the style sheet to the table and its header before they are measured; otherwise the
    // sizes could be those of the unstyled widgets.
    m_pTable->ensurePolished();
    m_pTable->horizontalHeader()->ensurePolished();
    // Before the dialog is shown the header does not count as visible and has no settled height,
    // so its size hint stands in.
    const int nHeader = m_pTable->horizontalHeader()->isVisible() ? m_pTable->horizontalHeader()->height()
                                                                  : m_pTable->horizontalHeader()->sizeHint().height();
    int nHeight = nHeader + 2 * m_pTable->frameWidth();
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        if (!m_pTable->isRowHidden(nRow))
            nHeight += m_pTable->rowHeight(nRow);
    }
    // Room for the window's title bar and the buttons below the table (the
    // available geometry already leaves out the desktop's panels); a table
    // cut there scrolls, and is widened by its scroll bar.
    const QScreen *pScreen = screen();
    // With no screen to ask, the room equals the needed height, so nothing is cut.
    const int nRoom = pScreen != nullptr ? pScreen->availableGeometry().height() - ScreenReserve() : nHeight;
    const bool bCut = nHeight > nRoom;
    m_pTable->setMinimumHeight(std::min(nHeight, nRoom));
    m_pTable->setFixedWidth(m_nTableWidth + (bCut ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0));
    // The dialog's own minimum would otherwise let its layout squeeze the table under the buttons.
    if (layout() == nullptr)
        return;
    // Taken after the table's new minimum is set, because the layout's minimum size includes it.
    // Calls made while the rows are being built return above, as there is no layout yet.
    setMinimumHeight(std::max(MIN_DIALOG_HEIGHT, layout()->minimumSize().height()));
    // An open dialog follows at once when rows appear or vanish; before it is shown there is no
    // window size to correct.
    if (isVisible())
        adjustSize();
}

// The height that the table must leave free. With a 32 pixel title bar, margins of 5 above and
// below, spacing of 5 and buttons 30 high, that is 32 + 10 + 5 + 30 = 77. Parts that do not exist
// yet count as 0.
int CDlgLinkParaSet::ScreenReserve() const
{
    // A title bar as window managers draw it, at least as high as the style's.
    constexpr int TITLE_BAR_MIN = 32;
    const int nTitle = std::max(TITLE_BAR_MIN, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QMargins objMargins = layout() != nullptr ? layout()->contentsMargins() : QMargins();
    const int nSpacing = layout() != nullptr ? layout()->spacing() : 0;
    const int nButtons = m_pOkBtn != nullptr ? m_pOkBtn->height() : 0;
    return nTitle + objMargins.top() + objMargins.bottom() + nSpacing + nButtons;
}

// Gives null for a row whose value is a plain cell or another widget, such as the list of
// connected clients, so callers must check.
QComboBox *CDlgLinkParaSet::RowCombo(int nRow) const
{
    return qobject_cast<QComboBox *>(m_pTable->cellWidget(nRow, 1));
}

// The table takes ownership of the item and deletes the one it replaces. The flags leave out
// editing and selecting, so a label cannot be changed by the user.
void CDlgLinkParaSet::SetLabelRow(int nRow, const QString &strLabel)
{
    auto *pLabel = new QTableWidgetItem(strLabel);
    pLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pLabel->setFlags(Qt::ItemIsEnabled);
    m_pTable->setItem(nRow, 0, pLabel);
}

// Returns the value's item, which the table owns, so that a caller can go on to set a background,
// flags or a tool tip. A read-only value can still be selected.
QTableWidgetItem *CDlgLinkParaSet::SetTextRow(int nRow, const QString &strLabel, const QString &strValue,
                                              bool bEditable)
{
    SetLabelRow(nRow, strLabel);
    auto *pValue = new QTableWidgetItem(strValue);
    pValue->setTextAlignment(Qt::AlignCenter);
    pValue->setFlags(bEditable ? Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable
                               : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_pTable->setItem(nRow, 1, pValue);
    return pValue;
}

// The number is stored with its type instead of as text. Qt's standard item delegate picks its
// editor by that type, so passing qint32 or quint32 is a choice and not just a cast.
QTableWidgetItem *CDlgLinkParaSet::SetNumberRow(int nRow, const QString &strLabel, const QVariant &objValue)
{
    QTableWidgetItem *pValue = SetTextRow(nRow, strLabel, QString(), true);
    pValue->setData(Qt::EditRole, objValue);
    return pValue;
}

// The index is set before the caller connects any signal, so filling the row triggers no slot.
// List order is the stored value: index 0 is saved as 0, index 1 as 1.
QComboBox *CDlgLinkParaSet::SetComboRow(int nRow, const QString &strLabel, const QStringList &objTexts, int nIndex)
{
    SetLabelRow(nRow, strLabel);
    auto *pCombo = new QComboBox(m_pTable);
    pCombo->addItems(objTexts);
    pCombo->setCurrentIndex(nIndex);
    m_pTable->setCellWidget(nRow, 1, pCombo);
    return pCombo;
}

// Reads plain cells only; for a combo box row use ComboIndex. A missing item gives an empty
// string, which the number conversions in the save methods turn into 0. Table items share one
// value between the display and edit roles, so numbers come back as text too.
QString CDlgLinkParaSet::CellText(int nRow) const
{
    const QTableWidgetItem *pItem = m_pTable->item(nRow, 1);
    return pItem != nullptr ? pItem->data(Qt::DisplayRole).toString() : QString();
}

// A combo box with no selection reports -1, which is read as 0. So a stored value outside the list
// shows as blank and is saved as the first choice; the same 0 stands for a row without a combo
// box.
int CDlgLinkParaSet::ComboIndex(int nRow) const
{
    const QComboBox *pCombo = RowCombo(nRow);
    return pCombo != nullptr ? qMax(0, pCombo->currentIndex()) : 0;
}

// Returns without creating the rows when the port has no configuration; SaveComPara then sees too
// few rows and answers with a message instead of storing blanks.
void CDlgLinkParaSet::BuildComRows()
{
    COM_PORT_PARA_S stPara;
    if (!GetComPortCfg(m_strName, stPara))
        return;
    m_pTable->clearContents();
    m_pTable->setRowCount(COM_ROW_NUM);
    SetTextRow(COM_ROW_NAME, Msg(589), stPara.Name, false);
    QComboBox *pProtocol = SetComboRow(COM_ROW_PROTOCOL, Msg(590), {"MODBUS-RTU", "MODBUS-ASCII"}, stPara.TransMode);
    connect(pProtocol, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDlgLinkParaSet::slCBSerialTransModeParaChange);
    SetComboRow(COM_ROW_CHAR_TYPE, Msg(591), {"A~Z", "a~z"}, stPara.CharType);
    SetNumberRow(COM_ROW_BAUD, Msg(592), qint32(stPara.Baund));
    SetComboRow(COM_ROW_PARITY, Msg(593), {Msg(163), Msg(594), Msg(595)}, stPara.Parity);
    SetComboRow(COM_ROW_DATA_BITS, Msg(596), {" 8 bit", " 7 bit"}, stPara.DataBit);
    SetComboRow(COM_ROW_STOP_BIT, Msg(597), {" 1 bit", " 1.5 bit", " 2 bit"}, stPara.StopBit);
    SetComboRow(COM_ROW_FLOW_CTRL, Msg(598), {Msg(163), Msg(599), Msg(600)}, stPara.FlowCtrl);
    SetComboRow(COM_ROW_DTR, "DTR", {Msg(208), Msg(207)}, stPara.DTR);
    SetNumberRow(COM_ROW_BREAK_TIME, Msg(601), quint32(stPara.BreakTime));
    SetNumberRow(COM_ROW_FRAME_SILENCE, Msg(MSG_FRAME_SILENCE), quint32(stPara.FrameSilence));
    // The same rule as in slCBSerialTransModeParaChange, applied by hand for the first display:
    // letter case belongs to ASCII (1), frame silence to RTU (0).
    m_pTable->setRowHidden(COM_ROW_CHAR_TYPE, stPara.TransMode != 1);
    // Never shown, yet it must be built: SaveComPara reads this cell, and without it each save
    // would store a break time of 0.
    m_pTable->setRowHidden(COM_ROW_BREAK_TIME, true);
    m_pTable->setRowHidden(COM_ROW_FRAME_SILENCE, stPara.TransMode != 0);
}

// Builds all the network rows, whatever the mode, and leaves it to the slots to hide those that do
// not apply. Switching modes therefore loses no entry, and the save finds a cell for each field.
void CDlgLinkParaSet::BuildNetRows()
{
    NET_LINK_PARA_S stPara;
    // An empty mode tag marks the channel as new. It is remembered because slCBNetTlsParaChange
    // may move the ports of a new channel only.
    m_bNewChannel = GetNetLinkModeTag(m_strName).isEmpty();
    GetNetLinkCfg(m_strName, stPara);
    // The stored secrets are kept here because their cells show just a mask. When the mask is
    // still there on saving, both parts of each pair are written back unchanged.
    m_strSessionKey = stPara.SessionKey;
    m_strSessionKeyp = stPara.SessionKeyp;
    m_strTlsKeyPass = stPara.TlsKeyPass;
    m_strTlsKeyPassp = stPara.TlsKeyPassp;
    m_strTlsRoles = stPara.TlsRoles;
    m_pTable->clearContents();
    m_pTable->setRowCount(NET_ROW_NUM);
    const QBrush objHighlight{QColor(HIGHLIGHT_COLOR)};

    SetTextRow(NET_ROW_NAME, Msg(589), stPara.Name, false);
    QComboBox *pLinkMode =
        SetComboRow(NET_ROW_LINK_MODE, Msg(602), {Msg(603), Msg(604), Msg(605)}, stPara.LinkMode);
    QComboBox *pProtocol = SetComboRow(NET_ROW_PROTOCOL, Msg(590),
                                       {"MODBUS-RTU", "MODBUS-ASCII", "MODBUS-TCP(" + Msg(608) + ")",
                                        "MODBUS-TCP(" + Msg(609) + ")"},
                                       stPara.TransMode);
    SetComboRow(NET_ROW_CHAR_TYPE, Msg(591), {"A~Z", "a~z"}, stPara.CharType);
    SetTextRow(NET_ROW_LOCAL_IP, Msg(610), OrUnset(stPara.LocalIP, UNSET_TEXT), false);
    SetNumberRow(NET_ROW_RECV_PORT, Msg(588), qint32(stPara.LocalPortID))->setBackground(objHighlight);
    // Live information and not a parameter: without item flags the cell is greyed out and cannot
    // be edited. ShowLinkInfo fills it, and the save does not read it.
    SetTextRow(NET_ROW_LOCAL_PORT, Msg(585), UNSET_TEXT, false)->setFlags(Qt::NoItemFlags);
    m_pTable->item(NET_ROW_LOCAL_PORT, 0)->setFlags(Qt::NoItemFlags);
    SetTextRow(NET_ROW_DES_IP, Msg(583), OrUnset(stPara.DesIP, "127.0.0.1"), true)->setBackground(objHighlight);
    SetNumberRow(NET_ROW_DES_PORT, Msg(584), qint32(stPara.DesPortID))->setBackground(objHighlight);
    SetTextRow(NET_ROW_CLIENT_IP, Msg(586), OrUnset(stPara.cip, UNSET_TEXT), true);
    SetTextRow(NET_ROW_CLIENT_PORT, Msg(MSG_CONNECTED_CLIENTS), QString(), false)->setFlags(Qt::NoItemFlags);
    m_pTable->item(NET_ROW_CLIENT_PORT, 0)->setFlags(Qt::NoItemFlags);
    // The key itself never reaches the screen; a new one typed over the mask replaces it.
    SetTextRow(NET_ROW_SESSION_KEY, Msg(611), IsNetTextSet(m_strSessionKey) ? KEY_MASK : UNSET_TEXT, true);
    SetNumberRow(NET_ROW_RELINK, Msg(606), quint32(stPara.LinkResetTime));
    SetNumberRow(NET_ROW_HOLD_TIME, Msg(607), quint32(stPara.LinkHoldTime));
    SetNumberRow(NET_ROW_MIN_INTERVAL, Msg(1062), quint32(stPara.mintv));
    SetNumberRow(NET_ROW_MAX_ASYNC, Msg(612), qint32(stPara.MaxAsynNum));
    SetNumberRow(NET_ROW_MAX_LINKS, Msg(MSG_MAX_LINKS), qint32(stPara.MaxLinkNum));
    m_pTable->item(NET_ROW_MAX_LINKS, 0)->setToolTip(Msg(MSG_MAX_LINKS_TIP));
    m_pTable->item(NET_ROW_MAX_LINKS, 1)->setToolTip(Msg(MSG_MAX_LINKS_TIP));

    // A stored value other than 0 counts as enabled and is saved back as 1.
    QComboBox *pTls = SetComboRow(NET_ROW_TLS, Msg(MSG_TLS), {Msg(MSG_DISABLE), Msg(MSG_ENABLE)},
                                  stPara.Tls != 0 ? 1 : 0);
    SetTlsFileRow(NET_ROW_TLS_CA, MSG_TLS_CA, stPara.TlsCA);
    SetTlsFileRow(NET_ROW_TLS_CERT, MSG_TLS_CERT, stPara.TlsCert);
    SetTlsFileRow(NET_ROW_TLS_KEY, MSG_TLS_KEY, stPara.TlsKey);
    // As the session key: the password never reaches the screen.
    SetTextRow(NET_ROW_TLS_KEY_PASS, Msg(MSG_TLS_KEY_PASS),
               stPara.TlsKeyPass.isEmpty() && stPara.TlsKeyPassp.isEmpty() ? UNSET_TEXT : KEY_MASK, true);
    SetTextRow(NET_ROW_TLS_PIN, Msg(MSG_TLS_PIN), OrUnset(stPara.TlsPin, UNSET_TEXT), true);
    SetTextRow(NET_ROW_TLS_ROLES, Msg(MSG_TLS_ROLES), TlsRolesSummary(), false)->setToolTip(TlsRolesSummary());
    SetComboRow(NET_ROW_TLS_NO_ROLE, Msg(MSG_TLS_NO_ROLE), {Msg(MSG_TLS_READ_ONLY), Msg(MSG_TLS_READ_WRITE)},
                stPara.TlsNoRole != 0 ? 1 : 0);
    // Paths are long: their end, the file's name, is what shows, on one line.
    m_pTable->setTextElideMode(Qt::ElideLeft);
    m_pTable->setWordWrap(false);

    // Connected only now that all rows exist, because the slots write to cells far from the combo
    // box that triggers them.
    connect(pLinkMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDlgLinkParaSet::slCBNetLinkModeParaChange);
    connect(pProtocol, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDlgLinkParaSet::slCBNetTransModeParaChange);
    connect(pTls, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CDlgLinkParaSet::slCBNetTlsParaChange);
    // Setting the initial selections fired no signal, so the slots are called by hand to hide the
    // rows that do not apply.
    slCBNetLinkModeParaChange(stPara.LinkMode);
    slCBNetTransModeParaChange(stPara.TransMode);
    // Must come last: the link mode slot resets the local port and the client cell to the unset
    // mark, which would wipe what is filled in here.
    ShowLinkInfo();
}

// Takes a snapshot of the running link as the dialog opens; nothing updates it afterwards. A local
// port of 0 is shown as unset.
void CDlgLinkParaSet::ShowLinkInfo()
{
    quint16 nLocalPort = 0;
    quint16 nPeerPort = 0;
    QString strPeerAddr;
    CPortMgr *pMgr = CPortMgr::GetInstance();
    pMgr->GetLinkPortInfo(m_strName, nLocalPort, nPeerPort, strPeerAddr);
    m_pTable->item(NET_ROW_LOCAL_PORT, 1)->setText(nLocalPort != 0 ? QString::number(nLocalPort) : UNSET_TEXT);
    QTableWidgetItem *pClients = m_pTable->item(NET_ROW_CLIENT_PORT, 1);
    const QStringList lstPeers = pMgr->GetConnectedPeers(m_strName);
    if (lstPeers.isEmpty()) {
        // The last client, after it has gone; none yet: unset.
        const QString strAddr = strPeerAddr.contains(':') ? '[' + strPeerAddr + ']' : strPeerAddr;
        // The brackets keep an IPv6 address apart from its port: ::1 with port 502 becomes
        // [::1]:502, while an IPv4 address stays bare. Both address and port must be known.
        pClients->setText(!strPeerAddr.isEmpty() && nPeerPort != 0 ? strAddr + ':' + QString::number(nPeerPort)
                                                                   : QString(UNSET_TEXT));
        return;
    }
    // Every master the server channel serves, a few lines high, scrolled for more.
    pClients->setText(lstPeers.join(QLatin1String(", ")));
    // A TLS client has a second line, its certificate; each is whole in its tool tip.
    auto *pList = new QListWidget(m_pTable);
    pList->setObjectName("connectedClients");
    pList->setTextElideMode(Qt::ElideRight);
    pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const QString &strPeer : lstPeers)
        (new QListWidgetItem(strPeer, pList))->setToolTip(strPeer);
    // The table owns the list from here on and removes it with the cell widget, as
    // slCBNetLinkModeParaChange does.
    m_pTable->setCellWidget(NET_ROW_CLIENT_PORT, 1, pList);
    // Whole entries, measured as the list shows them, as many as fit a few
    // lines of text (one at least), with room for its frame and margins.
    pList->ensurePolished();
    constexpr int LINE_PADDING = 4;
    // With a line spacing of 16 the limit is 5 * (16 + 4) = 100 pixels. Entries 20 high fit five
    // times; two-line entries 36 high fit twice, as a third would reach 108.
    const int nLinesHeight = CLIENT_LIST_LINES * (pList->fontMetrics().lineSpacing() + LINE_PADDING);
    int nEntries = 0;
    for (int i = 0; i < lstPeers.size(); ++i) {
        if (i > 0 && nEntries + pList->sizeHintForRow(i) > nLinesHeight)
            break;
        nEntries += pList->sizeHintForRow(i);
    }
    m_pTable->setRowHeight(NET_ROW_CLIENT_PORT, nEntries + 2 * pList->frameWidth() + 8);
}

// The tool tip gets the bare path, so an unset file has no tool tip instead of one reading "--".
void CDlgLinkParaSet::SetTlsFileRow(int nRow, int nMsgID, const QString &strPath)
{
    QTableWidgetItem *pValue = SetTextRow(nRow, Msg(nMsgID), OrUnset(strPath, UNSET_TEXT), true);
    pValue->setToolTip(strPath);
}

// Gives one "role: access" part per role, joined by semicolons. An access other than read-write is
// shown as read-only.
QString CDlgLinkParaSet::TlsRolesSummary() const
{
    QStringList lstParts;
    for (const TLS_ROLE_S &stRole : ParseTlsRoles(m_strTlsRoles)) {
        lstParts << stRole.strRole + ": "
                        + Msg(stRole.enAccess == TLS_ACCESS_READ_WRITE ? MSG_TLS_READ_WRITE : MSG_TLS_READ_ONLY);
    }
    return lstParts.isEmpty() ? QString(UNSET_TEXT) : lstParts.join("; ");
}

// Brings the TLS rows and the test certificate button into line with link mode, protocol and the
// TLS switch. The loop relies on the TLS rows being consecutive, from the switch to the access
// without a role. It ends by refitting the table, so the slots hide their own rows first and call
// this last.
void CDlgLinkParaSet::ShowTlsRows()
{
    if (m_nKind == 0 || m_pTable->rowCount() < NET_ROW_NUM)
        return;
    const int nLinkMode = ComboIndex(NET_ROW_LINK_MODE);
    const int nTransMode = ComboIndex(NET_ROW_PROTOCOL);
    const bool bTls = ComboIndex(NET_ROW_TLS) == 1;
    for (int nRow = NET_ROW_TLS; nRow <= NET_ROW_TLS_NO_ROLE; ++nRow)
        m_pTable->setRowHidden(nRow, !IsNetRowShown(nRow, nLinkMode, nTransMode, bTls));
    if (m_pTestCertsBtn)
        m_pTestCertsBtn->setVisible(IsNetRowShown(NET_ROW_TLS_CA, nLinkMode, nTransMode, bTls));
    FitTableHeight();
}

// Switching TLS on for a new channel moves ports that still hold the plain Modbus TCP number to
// the TLS one. Other numbers stay, as do those of an existing channel, and switching TLS off does
// not move them back.
void CDlgLinkParaSet::slCBNetTlsParaChange(int nAny)
{
    ShowTlsRows();
    if (nAny != 1 || !m_bNewChannel)
        return;
    for (int nRow : {NET_ROW_RECV_PORT, NET_ROW_DES_PORT}) {
        quint16 nPort = 0;
        // A number too big for a port stays as typed, and SaveNetPara refuses it with a message.
        if (ReadPortText(CellText(nRow), DEFAULT_PORT, nPort) != PORT_TEXT_TOO_BIG && nPort == MODBUS_TCP_PORT)
            m_pTable->item(nRow, 1)->setData(Qt::EditRole, qint32(MODBUS_TLS_PORT));
    }
}

// Lets the user pick a PEM file for one of the three file rows. A cancelled prompt gives an empty
// path and leaves the cell alone; the cell can also be typed into directly.
void CDlgLinkParaSet::PickTlsFile(int nRow)
{
    const QString strCurrent = SetText(CellText(nRow));
    // The folder certificates were last picked in, else the current file's.
    const QString strPath = PromptOpenFile(this, Msg(MSG_TLS_PICK_FILE), FILE_KIND_PEM,
                                           strCurrent.isEmpty() ? QString() : QFileInfo(strCurrent).absolutePath(),
                                           "PEM (*.pem *.crt *.cer *.key);;* (*)");
    if (strPath.isEmpty())
        return;
    m_pTable->item(nRow, 1)->setText(strPath);
    m_pTable->item(nRow, 1)->setToolTip(strPath);
}

// The member holds the role text that is saved, and the cell shows a summary of it, so both must
// change together. The change lasts only if this dialog is closed with OK.
void CDlgLinkParaSet::EditTlsRoles()
{
    CDlgTlsRoles objDlg(m_strTlsRoles, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    m_strTlsRoles = objDlg.RolesText();
    m_pTable->item(NET_ROW_TLS_ROLES, 1)->setText(TlsRolesSummary());
    m_pTable->item(NET_ROW_TLS_ROLES, 1)->setToolTip(TlsRolesSummary());
}

// Makes a set of test certificates through a dialog and enters the files for this channel's side.
// Only the cells and the role member change here; the channel itself is stored on OK.
void CDlgLinkParaSet::slMakeTestCerts()
{
    const bool bServer = ComboIndex(NET_ROW_LINK_MODE) == 1;
    const QString strDesIP = CompactAddrText(CellText(NET_ROW_DES_IP));
    const QString strServerName = bServer || !strDesIP.contains(QLatin1Char('.')) ? QString("localhost") : strDesIP;
    QStringList lstRoles;
    for (const TLS_ROLE_S &stRole : ParseTlsRoles(m_strTlsRoles))
        lstRoles << stRole.strRole;
    if (lstRoles.isEmpty())
        lstRoles << "operator" << "viewer";
    CDlgTlsTestCerts objDlg(strServerName, lstRoles, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    // The channel takes its side's files: a server its certificate, a
    // client the one of the first role.
    const QDir objDir(objDlg.Folder());
    // The indexes below depend on the order of this list: 0 is the CA, 1 and 2 the server's
    // certificate and key, 3 and 4 those of the first role. A client therefore needs at least one
    // role in the dialog's answer.
    const QStringList lstFiles = TestCertificateFiles(objDlg.Roles());
    const int nOwn = bServer ? 1 : 3;
    m_pTable->item(NET_ROW_TLS_CA, 1)->setText(objDir.filePath(lstFiles.at(0)));
    m_pTable->item(NET_ROW_TLS_CERT, 1)->setText(objDir.filePath(lstFiles.at(nOwn)));
    m_pTable->item(NET_ROW_TLS_KEY, 1)->setText(objDir.filePath(lstFiles.at(nOwn + 1)));
    for (int nRow : {NET_ROW_TLS_CA, NET_ROW_TLS_CERT, NET_ROW_TLS_KEY})
        m_pTable->item(nRow, 1)->setToolTip(m_pTable->item(nRow, 1)->text());
    // Test keys are not locked.
    m_pTable->item(NET_ROW_TLS_KEY_PASS, 1)->setText(UNSET_TEXT);
    // A server's role table names the roles made, so the certificates work as
    // their names say: an operator reads and writes, any other role reads.
    if (bServer) {
        // Only missing roles are added. If viewer is already listed with read-write access it
        // keeps that, and a newly made operator is appended with read-write access.
        QList<TLS_ROLE_S> lstTable = ParseTlsRoles(m_strTlsRoles);
        for (const QString &strRole : objDlg.Roles()) {
            const bool bListed = std::any_of(lstTable.cbegin(), lstTable.cend(),
                                             [&strRole](const TLS_ROLE_S &stRole) { return stRole.strRole == strRole; });
            if (!bListed)
                lstTable.append({strRole, strRole == QLatin1String("operator") ? TLS_ACCESS_READ_WRITE : TLS_ACCESS_READ});
        }
        m_strTlsRoles = TlsRolesText(lstTable);
        m_pTable->item(NET_ROW_TLS_ROLES, 1)->setText(TlsRolesSummary());
        m_pTable->item(NET_ROW_TLS_ROLES, 1)->setToolTip(TlsRolesSummary());
    }
    ShowToast(Msg(MSG_TLS_CERTS_MADE) + QDir::toNativeSeparators(objDlg.Folder()));
}

void CDlgLinkParaSet::slCBSerialTransModeParaChange(int nAny)
{
    m_pTable->setRowHidden(COM_ROW_CHAR_TYPE, nAny != 1);
    // Line silences cut RTU frames only.
    m_pTable->setRowHidden(COM_ROW_FRAME_SILENCE, nAny != 0);
}

// The new protocol comes in as the argument and the link mode is read from its own row.
// ShowTlsRows follows because the TLS rows depend on the protocol too, and it refits the table.
void CDlgLinkParaSet::slCBNetTransModeParaChange(int nAny)
{
    const int nLinkMode = ComboIndex(NET_ROW_LINK_MODE);
    m_pTable->setRowHidden(NET_ROW_MAX_ASYNC, !IsNetRowShown(NET_ROW_MAX_ASYNC, nLinkMode, nAny));
    m_pTable->setRowHidden(NET_ROW_CHAR_TYPE, !IsNetRowShown(NET_ROW_CHAR_TYPE, nLinkMode, nAny));
    ShowTlsRows();
}

// Clears the live values first, as they describe the link in the mode it was opened with and not
// the one now chosen. The rows for addresses, ports and times are then shown or hidden by the
// shared rule.
void CDlgLinkParaSet::slCBNetLinkModeParaChange(int nAny)
{
    m_pTable->item(NET_ROW_CLIENT_PORT, 1)->setText(UNSET_TEXT);
    // The client list lies over the cell and would hide the text just set. Its row was made taller
    // for it, so the height is measured again once it is gone.
    if (m_pTable->cellWidget(NET_ROW_CLIENT_PORT, 1)) {
        m_pTable->removeCellWidget(NET_ROW_CLIENT_PORT, 1);
        m_pTable->resizeRowToContents(NET_ROW_CLIENT_PORT);
    }
    m_pTable->item(NET_ROW_LOCAL_PORT, 1)->setText(UNSET_TEXT);
    // A combo box without a selection sends -1; the rows then stay as they are.
    if (nAny < 0 || nAny > 2)
        return;
    // Relies on the rows from the local address to the hold time being consecutive. A row that
    // depends on the link mode but lies outside this range needs its own line, as the maximum of
    // links has below.
    for (int nRow = NET_ROW_LOCAL_IP; nRow <= NET_ROW_HOLD_TIME; ++nRow)
        m_pTable->setRowHidden(nRow, !IsNetRowShown(nRow, nAny, ComboIndex(NET_ROW_PROTOCOL)));
    m_pTable->setRowHidden(NET_ROW_MAX_LINKS, !IsNetRowShown(NET_ROW_MAX_LINKS, nAny, ComboIndex(NET_ROW_PROTOCOL)));
    ShowTlsRows();
}

// Opens a picker for network values that are chosen instead of typed: certificate files, the role
// table and the local address. The last two cells are not editable, so this is the way to change
// them.
void CDlgLinkParaSet::slParaCellDoubleClicked(int nRow, int nColumn)
{
    if (m_nKind == 0 || nColumn != 1)
        return;
    if (nRow == NET_ROW_TLS_CA || nRow == NET_ROW_TLS_CERT || nRow == NET_ROW_TLS_KEY) {
        PickTlsFile(nRow);
        return;
    }
    if (nRow == NET_ROW_TLS_ROLES) {
        EditTlsRoles();
        return;
    }
    if (nRow != NET_ROW_LOCAL_IP)
        return;
    const QString strCurr = CellText(NET_ROW_LOCAL_IP);
    // ANY must stay first: index 0 stands for no particular address. It is ticked when the cell is
    // unset, and picking it writes the unset mark and not the word.
    QStringList objChoices{"ANY"};
    objChoices += GetLocalIPv4Addrs();
    QList<SEL_ITEM_S> objItems;
    for (int i = 0; i < objChoices.size(); ++i) {
        const bool bCurr = objChoices.at(i) == strCurr || (i == 0 && !IsNetTextSet(strCurr));
        objItems.append({QString::number(i + 1), objChoices.at(i), bCurr});
    }
    CDlgItemSel objDlg(Msg(MSG_PICK_LOCAL_IP), objItems, this);
    objDlg.SetSingleSelect(true);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    // The list now carries the user's ticks. The first ticked entry is taken, and with none ticked
    // the cell keeps its value.
    objDlg.GetItems(objItems);
    for (int i = 0; i < objItems.size(); ++i) {
        if (!objItems.at(i).bChecked)
            continue;
        m_pTable->item(NET_ROW_LOCAL_IP, 1)->setText(i == 0 ? QString(UNSET_TEXT) : objItems.at(i).strName);
        return;
    }
}

// Tidies a network number right after editing, so the user sees the value that will count. It does
// not replace the checks in SaveNetPara, which reads the cells again. A port above 65535 is left
// for the save to refuse.
void CDlgLinkParaSet::slParaCellChanged(int nRow, int nColumn)
{
    if (m_nKind == 0 || nColumn != 1)
        return;
    quint16 nValue = 0;
    if (nRow == NET_ROW_RECV_PORT || nRow == NET_ROW_DES_PORT) {
        if (ReadPortText(CellText(nRow), DEFAULT_PORT, nValue) == PORT_TEXT_DEFAULT)
            m_pTable->item(nRow, 1)->setData(Qt::EditRole, qint32(DEFAULT_PORT));
    } else if (nRow == NET_ROW_MAX_ASYNC) {
        // An entry of 1 is corrected to 2, as is one that gives no number.
        if (ReadPortText(CellText(nRow), MIN_ASYNC_NUM, nValue) == PORT_TEXT_DEFAULT || nValue < MIN_ASYNC_NUM)
            m_pTable->item(nRow, 1)->setData(Qt::EditRole, qint32(MIN_ASYNC_NUM));
    } else if (nRow == NET_ROW_MAX_LINKS) {
        // 0 (or no number) leaves it to the port number; more than a server serves is cut.
        const PORT_TEXT_EN enRead = ReadPortText(CellText(nRow), 0, nValue);
        if (enRead == PORT_TEXT_DEFAULT)
            m_pTable->item(nRow, 1)->setData(Qt::EditRole, qint32(0));
        else if (enRead == PORT_TEXT_TOO_BIG || nValue > NET_SERVER_LINKS_MAX)
            m_pTable->item(nRow, 1)->setData(Qt::EditRole, qint32(NET_SERVER_LINKS_MAX));
    }
}

// Both save methods answer with the literal OK or with the text to show. On a refusal the dialog
// stays open, so the entry can be corrected.
void CDlgLinkParaSet::slSavePara()
{
    const QString strResult = m_nKind != 0 ? SaveNetPara() : SaveComPara();
    if (strResult == QLatin1String("OK")) {
        accept();
        return;
    }
    ShowToast(strResult);
}

// Starts from a fresh struct and not from the stored one, so a field without a row here would fall
// back to its default on each save. A new parameter needs a row, even a hidden one.
QString CDlgLinkParaSet::SaveComPara()
{
    if (m_pTable->rowCount() < COM_ROW_NUM)
        return Msg(MSG_COM_MISSING);
    COM_PORT_PARA_S stPara;
    stPara.bPresent = 1;
    stPara.Name = CellText(COM_ROW_NAME);
    stPara.Parity = quint16(ComboIndex(COM_ROW_PARITY));
    stPara.StopBit = quint16(ComboIndex(COM_ROW_STOP_BIT));
    stPara.DataBit = quint16(ComboIndex(COM_ROW_DATA_BITS));
    stPara.FlowCtrl = quint16(ComboIndex(COM_ROW_FLOW_CTRL));
    stPara.DTR = quint16(ComboIndex(COM_ROW_DTR));
    stPara.TransMode = quint16(ComboIndex(COM_ROW_PROTOCOL));
    stPara.CharType = quint16(ComboIndex(COM_ROW_CHAR_TYPE));
    // Text that is not a number becomes 0, as with the other conversions here.
    stPara.Baund = CellText(COM_ROW_BAUD).toInt();
    stPara.BreakTime = CellText(COM_ROW_BREAK_TIME).toUInt();
    // 0, or no number, is the standard's silence of the line speed.
    stPara.FrameSilence = std::min<quint32>(CellText(COM_ROW_FRAME_SILENCE).toUInt(), COM_MAX_FRAME_SILENCE_MS);
    if (!SetComPortCfg(stPara))
        return Msg(MSG_COM_MISSING);
    // Sent only after the store has succeeded. The signal carries just the name, so the new values
    // have to be in the configuration by then.
    emit siLinkParaChanged(stPara.Name);
    return QStringLiteral("OK");
}

// Checks in turn the addresses, the 16-bit numbers and the TLS settings, and stores only when all
// of them pass; the first failure returns its message and changes nothing.
QString CDlgLinkParaSet::SaveNetPara()
{
    NET_LINK_PARA_S stPara;
    stPara.Name = CellText(NET_ROW_NAME);
    stPara.LinkMode = quint16(ComboIndex(NET_ROW_LINK_MODE));
    stPara.LinkResetTime = CellText(NET_ROW_RELINK).toUInt();
    stPara.LinkHoldTime = CellText(NET_ROW_HOLD_TIME).toUInt();
    stPara.TransMode = quint16(ComboIndex(NET_ROW_PROTOCOL));
    stPara.CharType = quint16(ComboIndex(NET_ROW_CHAR_TYPE));
    stPara.LocalIP = CompactAddrText(CellText(NET_ROW_LOCAL_IP));
    stPara.DesIP = CompactAddrText(CellText(NET_ROW_DES_IP));
    stPara.cip = CompactAddrText(CellText(NET_ROW_CLIENT_IP));
    // Answers 0 when the addresses suit the link mode, otherwise the id of the message to show.
    const int nAddrMsg = CheckNetAddrs(stPara.LinkMode, stPara.LocalIP, stPara.DesIP, stPara.cip,
                                       GetLocalIPv4Addrs());
    if (nAddrMsg != 0)
        return Msg(nAddrMsg);

    const QString strKeyCell = CellText(NET_ROW_SESSION_KEY).trimmed();
    // The mask counts as untouched only if a key was stored when the dialog opened. Other text is
    // taken as a new key, and then the second part of the old pair is not carried over.
    if (strKeyCell == QLatin1String(KEY_MASK) && IsNetTextSet(m_strSessionKey)) {
        stPara.SessionKey = m_strSessionKey;
        stPara.SessionKeyp = m_strSessionKeyp;
    } else {
        stPara.SessionKey = strKeyCell.isEmpty() ? QString(UNSET_TEXT) : strKeyCell;
    }

    // A number above 65535 is refused, never cut to 16 bits.
    const struct
    {
        // Each entry ties a row to the value used when the cell gives no number and to the field
        // that receives the result. A further 16-bit number needs just one more entry.
        int nRow;
        quint16 nDefault;
        quint16 *pField;
    } objNumbers[] = {
        {NET_ROW_RECV_PORT, DEFAULT_PORT, &stPara.LocalPortID},
        {NET_ROW_DES_PORT, DEFAULT_PORT, &stPara.DesPortID},
        {NET_ROW_MAX_ASYNC, MIN_ASYNC_NUM, &stPara.MaxAsynNum},
        {NET_ROW_MAX_LINKS, 0, &stPara.MaxLinkNum},
    };
    // Typing 70000 as a port ends the save here, with the row's label in front of the message so
    // the user can find the cell.
    for (const auto &stNumber : objNumbers) {
        if (ReadPortText(CellText(stNumber.nRow), stNumber.nDefault, *stNumber.pField) == PORT_TEXT_TOO_BIG)
            return m_pTable->item(stNumber.nRow, 0)->text() + ": " + Msg(MSG_INVALID_DATA);
    }
    // The limits are applied again on saving, since a stored value may already lie outside them
    // without the cell having been edited.
    if (stPara.MaxAsynNum < MIN_ASYNC_NUM)
        stPara.MaxAsynNum = MIN_ASYNC_NUM;
    stPara.MaxLinkNum = std::min(stPara.MaxLinkNum, NET_SERVER_LINKS_MAX);
    stPara.mintv = CellText(NET_ROW_MIN_INTERVAL).toUInt();
    const QString strTlsError = ReadTlsRows(stPara);
    if (!strTlsError.isEmpty())
        return strTlsError;

    if (!SetNetLinkCfg(stPara))
        return Msg(MSG_NET_CONFLICT);
    emit siLinkParaChanged(stPara.Name);
    return QStringLiteral("OK");
}

// Unlike the save methods, it answers with an empty string when all is well. The fields are filled
// in even with TLS off, so files, pin and roles are not lost when it is switched off for a while.
QString CDlgLinkParaSet::ReadTlsRows(NET_LINK_PARA_S &stPara)
{
    stPara.Tls = ComboIndex(NET_ROW_TLS) == 1 ? 1 : 0;
    stPara.TlsCA = SetText(CellText(NET_ROW_TLS_CA));
    stPara.TlsCert = SetText(CellText(NET_ROW_TLS_CERT));
    stPara.TlsKey = SetText(CellText(NET_ROW_TLS_KEY));
    const QString strPassCell = CellText(NET_ROW_TLS_KEY_PASS);
    // As with the session key, an untouched mask brings back the stored pair, provided there was
    // one. The cell is compared untrimmed because blanks belong to a password.
    if (strPassCell == QLatin1String(KEY_MASK) && !(m_strTlsKeyPass.isEmpty() && m_strTlsKeyPassp.isEmpty())) {
        stPara.TlsKeyPass = m_strTlsKeyPass;
        stPara.TlsKeyPassp = m_strTlsKeyPassp;
    } else {
        // A password may begin or end with a blank: only the unset mark is no password.
        stPara.TlsKeyPass = strPassCell == QLatin1String(UNSET_TEXT) ? QString() : strPassCell;
        // The second part belongs to the old password and must not be stored beside a new one.
        stPara.TlsKeyPassp.clear();
    }
    QByteArray objPin;
    if (!ParseTlsPin(CellText(NET_ROW_TLS_PIN), objPin))
        return Msg(MSG_TLS_BAD_PIN);
    // The pin is stored as text made from the parsed bytes, so different ways of typing the same
    // pin end up alike. It is checked before the test below, and so also for a channel without
    // TLS.
    stPara.TlsPin = TlsPinText(objPin);
    stPara.TlsRoles = m_strTlsRoles;
    stPara.TlsNoRole = quint16(ComboIndex(NET_ROW_TLS_NO_ROLE));
    // Without TLS the files are not opened, so missing ones do not block the save.
    if (!IsTlsChannel(stPara))
        return QString();
    // The files are tried now, so a fault shows here and not only as a channel that will not connect.
    TLS_SETUP_ERR_EN enError = TLS_SETUP_OK;
    QString strFile;
    // Only a trial: success or failure is all that is used of the result. On failure the error
    // code and the file concerned make up the message.
    if (!CTlsContext::Create(CTlsContext::SetupOf(stPara), enError, strFile))
        return CTlsContext::SetupErrorText(enError, QDir::toNativeSeparators(strFile));
    return QString();
}
