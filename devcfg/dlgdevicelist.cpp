/*
 * Shows the devices as a two-level tree, channels on top and their devices below, and turns
 * clicks, toolbar and menus into commands for devices and ports. Most edits change the stored
 * configuration and then rebuild the whole tree from it. A rebuild deletes the items, so the
 * current device is remembered by ID and port name, and a menu's item is looked up again before
 * use. Device states take another path: they gather in a hash and are written to the items at a
 * limited rate. COL_KEY holds the port name on a channel item but the state number on a device
 * item.
 */
#include "devcfg/dlgdevicelist.h"

#include "app/enumlabel.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "devcfg/devicechannels.h"
#include "devcfg/dlgadddevice.h"
#include "devcfg/dlgchangedeviceinfo.h"
#include "device/deviceagent.h"
#include "mainwin/dlglinkmgr.h"
#include "mainwin/dlglinkparaset.h"
#include "model/configrecords.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "widgets/selectionframedelegate.h"
#include "widgets/sizedicon.h"
#include "widgets/treecommon.h"
#include "widgets/windowfeeds.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Whether a channel item shows the fault icon.
constexpr int CHANNEL_FAULT_ROLE = Qt::UserRole + 1;

// The entries must stand in the order of the column numbers: SetMinimumWidths reads
// TreeColumns[nColumn].nWidth by index. The second value is the width in pixels.
const TREE_COLUMN_CFG_S TreeColumns[CDlgDeviceList::COL_NUM] = {
    {CDlgDeviceList::COL_ICON, 80, 168},      {CDlgDeviceList::COL_NAME, CDlgDeviceList::NAME_COLUMN_WIDTH, 116},
    {CDlgDeviceList::COL_TYPE, 100, 169},     {CDlgDeviceList::COL_DEVICE_ID, 100, 971},
    {CDlgDeviceList::COL_UNIT, 50, 122},      {CDlgDeviceList::COL_KEY, 0, 168},
};

// Icons of the device states 0 to 5.
const char *const StateIcons[] = {":/img/link_null",   ":/img/link_ok",    ":/img/link_error",
                                  ":/img/link_forbid", ":/img/link_break", ":/img/link_polling"};
// Six icons, so a state of 6 or more has none, and ShowPendingStates then leaves the item's icon
// as it is.
constexpr int STATE_ICON_NUM = int(sizeof(StateIcons) / sizeof(StateIcons[0]));

// The tree's icons, drawn once at this size: a master connecting to a slave
// changes the slave's state icon twice.
constexpr int TREE_ICON_SIZE = 28;

// Needs the application object to exist. The ratio is the application's, the highest among its
// screens, as the icon is not drawn again per screen.
QIcon TreeIcon(const QString &strPath)
{
    return SizedIcon(strPath, QSize(TREE_ICON_SIZE, TREE_ICON_SIZE), qGuiApp->devicePixelRatio());
}

// A master's poll after start-up (BathReadMode): nothing, or cyclic reading.
constexpr quint16 POLL_AFTER_STARTUP_CLOSE = 0;
constexpr quint16 POLL_AFTER_STARTUP_CYCLE = 2;

// The polling a user starts or stops is kept as the masters' poll after
// start-up, so the profile saved now opens with them polling as they do
// now. Stopping leaves a single read after start-up as it was.
void KeepPollingAfterStartup(const QList<quint32> &lstIDs, bool bPolling)
{
    // Starting sets any mode to 2. Stopping turns 2 into 0 and leaves a mode of 1 at 1; but 1,
    // then start, then stop ends at 0, because the earlier mode is not remembered. An ID without a
    // configuration is passed over.
    for (quint32 nDeviceID : lstIDs) {
        DEVICE_PARA_S stDevice;
        if (!GetDeviceCfg(nDeviceID, stDevice))
            continue;
        if (bPolling)
            stDevice.BathReadMode = POLL_AFTER_STARTUP_CYCLE;
        else if (stDevice.BathReadMode == POLL_AFTER_STARTUP_CYCLE)
            stDevice.BathReadMode = POLL_AFTER_STARTUP_CLOSE;
        SetDeviceCfg(stDevice);
    }
}
constexpr int LIST_EXTRA_WIDTH = 14;
// Around a name's text in its cell; the widest the name column grows to.
constexpr int NAME_TEXT_ROOM = 16;
constexpr int NAME_COLUMN_MAX_WIDTH = 480;
// Used as a type mask that fits a type with at least one bit set.
constexpr quint32 ALL_DEVICE_TYPES = 0xFFFFFFFF;
const QColor CURRENT_DEVICE_COLOR("#00FFFF");

constexpr int MSG_NORMAL_USER_DEVICES = 475;
constexpr int MSG_NORMAL_USER_CONFIG = 468;

bool IsAdmin()
{
    return GetUserType() == USER_TYPE_ADMIN;
}

// Toast 475 for a normal user; true for the administrator.
bool CheckDeviceEditRight()
{
    if (IsAdmin())
        return true;
    ShowToast(GetMsgText(MSG_NORMAL_USER_DEVICES));
    return false;
}

// False for a null item as well as for a channel, so code that wants a channel must test for null
// separately.
bool IsDeviceItem(const QTreeWidgetItem *pItem)
{
    return pItem != nullptr && pItem->parent() != nullptr;
}

// The item must not be null. The ID is read back from the cell's text, which a hidden column still
// holds; text that is no number gives 0.
quint32 ItemDeviceID(const QTreeWidgetItem *pItem)
{
    return pItem->text(CDlgDeviceList::COL_DEVICE_ID).toUInt();
}

} // namespace

CDlgDeviceList::CDlgDeviceList(QWidget *pParent) : QWidget(pParent)
{
    m_pTree = new CTreeCommon(this);
    m_pTree->setObjectName("normal");
    m_pToolBar = new QToolBar(this);
    m_pDeviceMenu = new QMenu(this);
    m_pChannelMenu = new QMenu(this);
    // Appended in the order of StateIcons, so a state number is also the index of its icon.
    for (const char *szPath : StateIcons)
        m_vecStateIcons.append(TreeIcon(szPath));
    m_pStateTimer = new QTimer(this);
    // One run shows one batch; the next state report starts the timer again if it has to wait.
    m_pStateTimer->setSingleShot(true);
    connect(m_pStateTimer, &QTimer::timeout, this, &CDlgDeviceList::ShowPendingStates);
}

// Call once, after the constructor, which only makes the bare parts. The columns and the details
// action must exist before the tree is filled.
void CDlgDeviceList::InitDeviceList()
{
    BuildUI();
    SetMinimumWidths();
    // A list built and never shown follows no state; shown late, it takes
    // the states anew.
    ConnectWindowFeeds(
        this,
        [this] {
            ConnectDevState(this, SLOT(slDeviceStateChanged(quint32, quint16)));
            connect(CPortMgr::GetInstance(), &CPortMgr::siPortState, this,
                    [this](const QString &strPortName, quint16 nState, qint64) {
                        slChannelStateChanged(strPortName, nState);
                    });
        },
        [this] { slRefreshDeviceList(); });
    // The first fill happens here and sends its signals during this call, so a receiver that needs
    // the first current device must be connected before.
    slRefreshDeviceList();
}

void CDlgDeviceList::BuildUI()
{
    m_pToolBar->setIconSize(QSize(30, 30));
    m_pToolBar->setStyleSheet("QToolBar { spacing: 5px; }");
    auto addTool = [this](const char *pIcon, int nMsgID, void (CDlgDeviceList::*pSlot)()) {
        QAction *pAction = m_pToolBar->addAction(QIcon(pIcon), GetMsgText(nMsgID));
        connect(pAction, &QAction::triggered, this, pSlot);
        return pAction;
    };
    addTool(":/img/link", 559, &CDlgDeviceList::slShowChnnlMgrDlg);
    addTool(":/img/add", 469, &CDlgDeviceList::slAddDevice);
    addTool(":/img/clear", 476, &CDlgDeviceList::slRemoveDevice);
    addTool(":/img/start", 479, &CDlgDeviceList::slBngrCycleRead);
    addTool(":/img/stop", 480, &CDlgDeviceList::slStopCycleRead);
    m_pToolBar->addSeparator();
    m_pDetailsAct = m_pToolBar->addAction(QIcon(":/img/right"), GetMsgText(482));
    m_pDetailsAct->setCheckable(true);
    m_pDetailsAct->setChecked(false);
    connect(m_pDetailsAct, &QAction::toggled, this, &CDlgDeviceList::slShowDevicePara);

    m_pTree->setIconSize(QSize(TREE_ICON_SIZE, TREE_ICON_SIZE));
    // Every row is as high as its 28-pixel icon: a state change then costs
    // no measuring of the row's texts, as a master connecting to a slave
    // changes the slave's state twice.
    m_pTree->setUniformRowHeights(true);
    m_pTree->InitColumns(TreeColumns, COL_NUM);
    m_pTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pTree->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The cells' texts are read back as device IDs and port names, so they must not be edited in
    // place; a double click on a name opens the edit dialog instead.
    m_pTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The current device's cyan mark stays visible while its item is selected.
    m_pTree->setItemDelegate(new CSelectionFrameDelegate(m_pTree));
    // Without this policy Qt does not send customContextMenuRequested, and no menu would open.
    m_pTree->setContextMenuPolicy(Qt::CustomContextMenu);

    // The returned action is kept in an array under its enum value, so PrepareContextMenu can
    // show, enable and fill it by that value.
    auto addMenu = [this](QMenu *pMenu, const char *pIcon, int nMsgID, void (CDlgDeviceList::*pSlot)()) {
        QAction *pAction = pMenu->addAction(QIcon(pIcon), GetMsgText(nMsgID));
        connect(pAction, &QAction::triggered, this, pSlot);
        return pAction;
    };
    m_arrChnActions[CHN_ACT_CONNECT] = addMenu(m_pChannelMenu, ":/img/link_ok", 572, &CDlgDeviceList::slStartChannl);
    m_arrChnActions[CHN_ACT_CLOSE] = addMenu(m_pChannelMenu, ":/img/link_break", 575, &CDlgDeviceList::slStopChannl);
    m_pChannelMenu->addSeparator();
    m_arrChnActions[CHN_ACT_ADD_DEVICE] = addMenu(m_pChannelMenu, ":/img/add", 469, &CDlgDeviceList::slAddDevByChnl);
    m_pChannelMenu->addSeparator();
    m_arrChnActions[CHN_ACT_MOVE_UP] =
        addMenu(m_pChannelMenu, ":/img/drc_up", 1051, &CDlgDeviceList::slMenuChannlMoveUp);
    m_arrChnActions[CHN_ACT_MOVE_DOWN] =
        addMenu(m_pChannelMenu, ":/img/drc_down", 1052, &CDlgDeviceList::slMenuChannlMoveDown);
    m_pChannelMenu->addSeparator();
    m_arrChnActions[CHN_ACT_EDIT] = addMenu(m_pChannelMenu, ":/img/syspara", 739, &CDlgDeviceList::slModifyChannl);

    // The polling and delete entries share their slots with the toolbar. Those slots work on the
    // selected devices, so they need no item stored in the action.
    m_arrDevActions[DEV_ACT_START_POLL] = addMenu(m_pDeviceMenu, ":/img/start", 479, &CDlgDeviceList::slBngrCycleRead);
    m_arrDevActions[DEV_ACT_STOP_POLL] = addMenu(m_pDeviceMenu, ":/img/stop", 480, &CDlgDeviceList::slStopCycleRead);
    m_pDeviceMenu->addSeparator();
    m_arrDevActions[DEV_ACT_RESTORE] =
        addMenu(m_pDeviceMenu, ":/img/alarm_cfm", 478, &CDlgDeviceList::slMenuDevEnableCtrl);
    m_arrDevActions[DEV_ACT_DISABLE] =
        addMenu(m_pDeviceMenu, ":/img/link_forbid", 477, &CDlgDeviceList::slMenuDevDisableCtrl);
    m_pDeviceMenu->addSeparator();
    m_arrDevActions[DEV_ACT_MOVE_UP] = addMenu(m_pDeviceMenu, ":/img/drc_up", 1051, &CDlgDeviceList::slMenuDevMoveUp);
    m_arrDevActions[DEV_ACT_MOVE_DOWN] =
        addMenu(m_pDeviceMenu, ":/img/drc_down", 1052, &CDlgDeviceList::slMenuDevMoveDown);
    m_pDeviceMenu->addSeparator();
    m_arrDevActions[DEV_ACT_DELETE] = addMenu(m_pDeviceMenu, ":/img/clear", 476, &CDlgDeviceList::slRemoveDevice);
    m_arrDevActions[DEV_ACT_SWITCH_CHANNEL] =
        addMenu(m_pDeviceMenu, ":/img/switch", 386, &CDlgDeviceList::slMenuChangeChannl);
    m_arrDevActions[DEV_ACT_EDIT] = addMenu(m_pDeviceMenu, ":/img/syspara", 739, &CDlgDeviceList::slDevParaCtrl);

    // Called directly, because setting an unchecked action to unchecked sends no toggled signal,
    // and the detail columns would start out visible.
    slShowDevicePara(false);

    connect(m_pTree, &CTreeCommon::siKvItemClicked, this, &CDlgDeviceList::slActvDevice);
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, &CDlgDeviceList::slChangedDeviceInfo);
    connect(m_pTree, &QWidget::customContextMenuRequested, this, &CDlgDeviceList::slShowContextMenu);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setAlignment(Qt::AlignTop);
    pLayout->setContentsMargins(5, 5, 1, 5);
    pLayout->setSpacing(5);
    pLayout->addWidget(m_pToolBar);
    pLayout->addWidget(m_pTree);
}

// Reads which columns are hidden and how wide the name column is, so it must run after either of
// them changes.
void CDlgDeviceList::SetMinimumWidths()
{
    int nHidden = 0;
    for (int nColumn : {COL_TYPE, COL_DEVICE_ID, COL_UNIT}) {
        if (m_pTree->isColumnHidden(nColumn))
            nHidden += TreeColumns[nColumn].nWidth;
    }
    // The header may stretch the name column past its own width: the room
    // asked for is the width the labels need.
    const int nExtra = m_nNameWidth - TreeColumns[COL_NAME].nWidth;
    // With the details off, 100 + 100 + 50 = 250 pixels come off the minimum but not off the
    // maximum. A name column 40 pixels wider than its configured width adds 40 to both.
    m_pTree->setMinimumWidth(TREE_FULL_WIDTH + nExtra - nHidden);
    m_pTree->setMaximumWidth(TREE_FULL_WIDTH + nExtra);
    setMinimumWidth(m_pTree->minimumWidth() + LIST_EXTRA_WIDTH);
}

void CDlgDeviceList::FitNameColumn()
{
    // The name column takes the widest channel or device label, up to a
    // cap; a label wider still is cut and shows whole in its tool tip.
    int nWidth = TreeColumns[COL_NAME].nWidth;
    // The search starts from the configured width, so the column narrows again once a long label
    // is gone, but not below that width.
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *pChannel = m_pTree->topLevelItem(i);
        nWidth = std::max(nWidth, NameTextWidth(pChannel));
        for (int j = 0; j < pChannel->childCount(); ++j)
            nWidth = std::max(nWidth, NameTextWidth(pChannel->child(j)));
    }
    // The cap comes before the comparison: labels that need 600 and later 700 pixels both give
    // 480, and the second time nothing is laid out again.
    nWidth = std::min(nWidth, NAME_COLUMN_MAX_WIDTH);
    if (nWidth == m_nNameWidth)
        return;
    m_nNameWidth = nWidth;
    m_pTree->setColumnWidth(COL_NAME, nWidth);
    SetMinimumWidths();
}

// The font is taken from the item, since device names have a larger one than channel labels. The
// result is in pixels and includes the room around the text.
int CDlgDeviceList::NameTextWidth(const QTreeWidgetItem *pItem) const
{
    const QFontMetrics objMetrics(pItem->font(COL_NAME));
    return objMetrics.horizontalAdvance(pItem->text(COL_NAME)) + NAME_TEXT_ROOM;
}

void CDlgDeviceList::slShowDevicePara(bool bShow)
{
    m_pDetailsAct->setIcon(QIcon(bShow ? ":/img/left" : ":/img/right"));
    // The columns change first, as SetMinimumWidths asks the tree which of them are hidden.
    for (int nColumn : {COL_TYPE, COL_DEVICE_ID, COL_UNIT})
        m_pTree->setColumnHidden(nColumn, !bShow);
    SetMinimumWidths();
}

// Makes the item straight in the tree. The caller must have checked that the port has no item yet,
// as nothing here looks for a duplicate.
QTreeWidgetItem *CDlgDeviceList::NewChannelItem(const QString &strPortName)
{
    QString strLabel = GetPortLabel(strPortName);
    QString strIcon;
    // NET is tested before HOST, so a port name holding both counts as a network port and gets the
    // link mode before its label.
    if (strPortName.contains("NET")) {
        strIcon = ":/img/portnet";
        strLabel = QString("[%1]%2").arg(GetNetLinkModeTag(strPortName), strLabel);
    } else if (strPortName.contains("HOST")) {
        strIcon = ":/img/host";
    } else {
        strIcon = ":/img/portcom";
    }
    auto *pItem = new QTreeWidgetItem(m_pTree);
    pItem->setIcon(COL_ICON, TreeIcon(strIcon));
    // The icon's path is kept beside the icon, so slChannelStateChanged can bring the normal icon
    // back after a fault.
    pItem->setData(COL_ICON, Qt::UserRole, strIcon);
    pItem->setText(COL_NAME, strLabel);
    pItem->setText(COL_KEY, strPortName);
    pItem->setExpanded(false);
    // Must come after the key and the icon path are set: the call finds the item by its key and
    // reads the path from it. A new item has no fault value yet, so its first state is not taken
    // for an unchanged one.
    slChannelStateChanged(strPortName, CPortMgr::GetInstance()->GetPortState(strPortName));
    return pItem;
}

void CDlgDeviceList::slChannelStateChanged(const QString &strPortName, quint16 nState)
{
    // A port that no listed device uses has no item here, so its reports end at once.
    QTreeWidgetItem *pItem = FindChannelItem(strPortName);
    if (pItem == nullptr)
        return;
    // A listen failure (the fault state) or a TLS master's failed check
    // (a reason kept while no link is connected) shows as the warning icon,
    // the reason in the tool tip, as the channel manager has it.
    const QString strTrouble =
        nState == PORT_STATE_CONNECTED ? QString() : CPortMgr::GetInstance()->GetPortFaultReason(strPortName);
    const bool bFault = nState == PORT_STATE_FAULT || !strTrouble.isEmpty();
    // A server channel reports each master that connects: a report that
    // changes nothing must not read the icon again and measure the row.
    const QVariant objShown = pItem->data(COL_ICON, CHANNEL_FAULT_ROLE);
    // Good after good returns. Fault after fault goes on, because the reason in the tool tip may
    // differ, and a new item without a stored value goes on too.
    if (objShown.isValid() && objShown.toBool() == bFault && !bFault)
        return;
    pItem->setData(COL_ICON, CHANNEL_FAULT_ROLE, bFault);
    pItem->setIcon(COL_ICON, bFault ? style()->standardIcon(QStyle::SP_MessageBoxWarning)
                                    : TreeIcon(pItem->data(COL_ICON, Qt::UserRole).toString()));
    ShowChannelTip(pItem, bFault ? CDlgLinkMgr::PortStateText(strPortName, nState) : QString());
}

void CDlgDeviceList::ShowChannelTip(QTreeWidgetItem *pItem, const QString &strTrouble)
{
    const QString strName = BoundedShownText(pItem->text(COL_NAME));
    // A failure shows on each column, so it is seen wherever the mouse rests on the row. Without
    // one, the name column gets the name and the others an empty tip, which removes an old failure
    // text.
    for (int nColumn = 0; nColumn < COL_NUM; ++nColumn) {
        if (!strTrouble.isEmpty())
            pItem->setToolTip(nColumn, strName + QLatin1Char('\n') + strTrouble);
        else
            pItem->setToolTip(nColumn, nColumn == COL_NAME ? strName : QString());
    }
}

// Compares the port name in COL_KEY, not the label on show. Null means no listed device uses the
// port.
QTreeWidgetItem *CDlgDeviceList::FindChannelItem(const QString &strPortName) const
{
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *pItem = m_pTree->topLevelItem(i);
        if (pItem->text(COL_KEY) == strPortName)
            return pItem;
    }
    return nullptr;
}

// A device has one item under each of its ports, hence a list; an unknown ID gives an empty one.
// The pointers hold only until the next rebuild.
QList<QTreeWidgetItem *> CDlgDeviceList::FindDeviceItems(quint32 nDeviceID) const
{
    return m_hashDeviceItems.value(nDeviceID);
}

void CDlgDeviceList::slRefreshDeviceList()
{
    // Cleared together with the tree: clear() deletes the items, and the hash would be left with
    // pointers to them.
    m_hashDeviceItems.clear();
    m_pTree->clear();
    QList<DEVICE_PARA_S> lstDevices;
    GetDeviceCfgs(lstDevices);

    QFont objNameFont = font();
    objNameFont.setFamily("Courier New");
    // A font set in points reports a pixel size of -1, which would give 1 here. QFontInfo tells
    // the size really in use.
    objNameFont.setPixelSize(QFontInfo(font()).pixelSize() + 2);
    objNameFont.setWeight(QFont::Normal);
    const Qt::Alignment enCentre = Qt::AlignHCenter | Qt::AlignVCenter;

    for (const DEVICE_PARA_S &stDevice : qAsConst(lstDevices)) {
        // Channels appear in the order in which the devices first name them. If device 1 uses port
        // A and device 2 uses B and A, the tree shows A with both devices, then B with device 2. A
        // device without ports gets no item.
        for (const QString &strPort : stDevice.PORTS) {
            QTreeWidgetItem *pChannel = FindChannelItem(strPort);
            if (pChannel == nullptr)
                pChannel = NewChannelItem(strPort);
            auto *pItem = new QTreeWidgetItem(pChannel);
            m_hashDeviceItems[stDevice.ID].append(pItem);
            pItem->setText(COL_NAME, stDevice.Name);
            pItem->setText(COL_TYPE, GetEnumName(ENUM_KEY_DEVICE_TYPE, qint32(stDevice.DeviceType)));
            pItem->setText(COL_DEVICE_ID, QString::asprintf("%u", stDevice.ID));
            pItem->setText(COL_UNIT, QString::asprintf("%d", int(stDevice.Addr)));
            for (int nColumn = 0; nColumn < COL_NUM; ++nColumn)
                pItem->setTextAlignment(nColumn, enCentre);
            // Overrides the centring the loop has just given to the name column.
            pItem->setTextAlignment(COL_NAME, Qt::AlignLeft | Qt::AlignVCenter);
            pItem->setFont(COL_NAME, objNameFont);
        }
        // Sent once the device's items are in the hash, as a state for an ID without items changes
        // nothing. The new items have no state icon until a report arrives.
        ProcCtrlCMD(stDevice.ID, CTRL_CMD_EMIT_STATE);
    }

    // Looks for the same device under the same port, so a device with two ports gets its mark back
    // where the user chose it. If it is gone or has moved to other ports, the first device in the
    // tree becomes current.
    QTreeWidgetItem *pKeep = nullptr;
    if (QTreeWidgetItem *pChannel = FindChannelItem(m_strCurrPortName)) {
        const QString strID = QString::number(m_nCurrDeviceID);
        for (int j = 0; j < pChannel->childCount() && pKeep == nullptr; ++j) {
            if (pChannel->child(j)->text(COL_DEVICE_ID) == strID)
                pKeep = pChannel->child(j);
        }
    }
    if (pKeep != nullptr) {
        SetCurrentDevice(pKeep);
    } else if (m_pTree->topLevelItemCount() > 0) {
        SetCurrentDevice(nullptr);
    } else {
        // With an empty tree, ID 0 tells the receivers that no device is current.
        m_strCurrPortName.clear();
        m_nCurrDeviceID = 0;
        emit siCurrActvDeviceChanged(0);
    }
    m_pTree->expandAll();
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *pChannel = m_pTree->topLevelItem(i);
        // The name, or the reason of a failure shown with it.
        const QString strPort = pChannel->text(COL_KEY);
        const quint16 nState = CPortMgr::GetInstance()->GetPortState(strPort);
        ShowChannelTip(pChannel, pChannel->data(COL_ICON, CHANNEL_FAULT_ROLE).toBool()
                                     ? CDlgLinkMgr::PortStateText(strPort, nState)
                                     : QString());
    }
    // Measured last, when the labels and fonts are in place.
    FitNameColumn();
    emit siDevListUpdated();
}

// Null stands for the first device of the first channel; a channel item changes nothing. The
// signal goes out even if the device was current before, so a rebuild also makes the receivers
// take it again.
void CDlgDeviceList::SetCurrentDevice(QTreeWidgetItem *pItem)
{
    if (pItem == nullptr) {
        QTreeWidgetItem *pFirst = m_pTree->topLevelItem(0);
        if (pFirst == nullptr || pFirst->childCount() == 0)
            return;
        pItem = pFirst->child(0);
    }
    if (!IsDeviceItem(pItem))
        return;
    // The previous item may be gone with a rebuild: look it up, never keep it.
    if (QTreeWidgetItem *pOldChannel = FindChannelItem(m_strCurrPortName)) {
        const QString strID = QString::number(m_nCurrDeviceID);
        for (int j = 0; j < pOldChannel->childCount(); ++j) {
            if (pOldChannel->child(j)->text(COL_DEVICE_ID) == strID)
                pOldChannel->child(j)->setBackground(COL_NAME, QBrush());
        }
    }
    // Comes after the old mark is removed: when the same item is chosen again, the other order
    // would wipe the new mark.
    pItem->setBackground(COL_NAME, QBrush(CURRENT_DEVICE_COLOR));
    m_nCurrDeviceID = ItemDeviceID(pItem);
    m_strCurrPortName = pItem->parent()->text(COL_KEY);
    // Sent last, so a slot that asks this list finds the ID and the port name already changed.
    emit siCurrActvDeviceChanged(m_nCurrDeviceID);
}

void CDlgDeviceList::slActvDevice(QTreeWidgetItem *pItem, int nColumn)
{
    // A click on another column can select its cell but leaves the current device as it is.
    if (nColumn == COL_NAME && IsDeviceItem(pItem))
        SetCurrentDevice(pItem);
}

void CDlgDeviceList::slChangedDeviceInfo(QTreeWidgetItem *pItem, int nColumn)
{
    if (nColumn == COL_NAME && IsDeviceItem(pItem))
        EditDevice(ItemDeviceID(pItem));
}

void CDlgDeviceList::slDeviceStateChanged(quint32 nDeviceID, quint16 nState)
{
    // A newer state replaces one still waiting for the same device, so a quick change from 1 to 2
    // and on to 5 may show only 5.
    m_hashPendingStates.insert(nDeviceID, nState);
    // The running timer will show this state with the others, so it must not be started anew:
    // steady reports would put the display off again and again.
    if (m_pStateTimer->isActive())
        return;
    // If STATE_SHOW_MS were 100 and the credit 30, the batch would wait 70 ms; with a credit of
    // 100 or more it shows at once.
    const qint64 nWaitMs = STATE_SHOW_MS - StateShowCreditMs();
    if (nWaitMs <= 0)
        ShowPendingStates();
    else
        m_pStateTimer->start(int(nWaitMs));
}

// Adds the time since the last call to the credit and returns it. The clock restarts with each
// call, so the same time is not counted twice when slDeviceStateChanged and ShowPendingStates call
// it in turn.
qint64 CDlgDeviceList::StateShowCreditMs()
{
    constexpr qint64 MAX_CREDIT_MS = qint64(STATE_SHOW_BURST) * STATE_SHOW_MS;
    // The first call has no earlier time to measure from and counts as a full quiet period, so the
    // first states show without waiting.
    const qint64 nQuietMs = m_objStateClock.isValid() ? m_objStateClock.restart() : MAX_CREDIT_MS;
    if (!m_objStateClock.isValid())
        m_objStateClock.start();
    // The cap limits what a long quiet time can save: afterwards about STATE_SHOW_BURST batches
    // may show at once, and then one per STATE_SHOW_MS.
    m_nStateCreditMs = qMin(MAX_CREDIT_MS, m_nStateCreditMs + nQuietMs);
    return m_nStateCreditMs;
}

// Pays one STATE_SHOW_MS of credit per batch, however many devices it holds. The credit may fall
// below zero: with 100 as the price and 98 saved, -2 remains, and the next batch waits up to 102
// ms.
void CDlgDeviceList::ShowPendingStates()
{
    // A timer may run out a little early: the credit is owed, not lost.
    m_nStateCreditMs = StateShowCreditMs() - STATE_SHOW_MS;
    // The waiting states are moved out before the loop, so a report that comes in meanwhile lands
    // in a fresh hash and does not disturb the one being read.
    const QHash<quint32, quint16> hashStates = std::exchange(m_hashPendingStates, {});
    // The window may never be shown (headless): a change then costs no text shaping.
    m_pTree->PostponeLayoutWhileHidden();
    for (auto it = hashStates.cbegin(); it != hashStates.cend(); ++it) {
        const QString strState = QString::number(it.value());
        // Each change measures the row again (its icon too): only what differs.
        for (QTreeWidgetItem *pItem : FindDeviceItems(it.key())) {
            if (pItem->foreground(COL_NAME) != QBrush())
                pItem->setForeground(COL_NAME, QBrush());
            // The key column remembers the state last shown. It is empty on a new item, so that
            // item's first state is written.
            if (pItem->text(COL_KEY) == strState)
                continue;
            pItem->setText(COL_KEY, strState);
            // Guards the index into the icons. The number is stored even if no icon belongs to it.
            if (it.value() < STATE_ICON_NUM)
                pItem->setIcon(COL_ICON, m_vecStateIcons.at(it.value()));
        }
    }
}

// Sets up the menu that fits the item at pos and returns it without opening it; null for an empty
// spot or a device that has no configuration. The two menus are reused, so what they show is set
// for the item each time.
QMenu *CDlgDeviceList::PrepareContextMenu(const QPoint &pos)
{
    QTreeWidgetItem *pItem = m_pTree->itemAt(pos);
    if (pItem == nullptr)
        return nullptr;
    // The item travels as a plain address. ActionItem only compares it with the items in the tree
    // before it is used.
    const QVariant objData = QVariant::fromValue(static_cast<void *>(pItem));
    if (!IsDeviceItem(pItem)) {
        const QString strPort = pItem->text(COL_KEY);
        const bool bConnected = CPortMgr::GetInstance()->GetPortState(strPort) == 1;
        m_arrChnActions[CHN_ACT_CONNECT]->setEnabled(!bConnected);
        m_arrChnActions[CHN_ACT_CLOSE]->setEnabled(bConnected);
        // A host channel cannot be connected, closed or edited from here, which leaves adding a
        // device and moving.
        const bool bHost = strPort.contains("HOST");
        for (CHANNEL_ACTION_EN enAction : {CHN_ACT_CONNECT, CHN_ACT_CLOSE, CHN_ACT_EDIT})
            m_arrChnActions[enAction]->setVisible(!bHost);
        for (QAction *pAction : m_arrChnActions)
            pAction->setData(objData);
        return m_pChannelMenu;
    }

    DEVICE_PARA_S stDevice;
    if (!GetDeviceCfg(ItemDeviceID(pItem), stDevice))
        return nullptr;
    const DEVICE_ACTION_EN arrTyped[] = {DEV_ACT_START_POLL, DEV_ACT_STOP_POLL, DEV_ACT_RESTORE, DEV_ACT_DISABLE,
                                         DEV_ACT_SWITCH_CHANNEL};
    // Sets five entries by device type: a master shows them all, a slave all but the two for
    // polling, a host none.
    auto showTyped = [this, &arrTyped](bool bPolling, bool bOthers) {
        for (DEVICE_ACTION_EN enAction : arrTyped) {
            const bool bIsPolling = enAction == DEV_ACT_START_POLL || enAction == DEV_ACT_STOP_POLL;
            m_arrDevActions[enAction]->setVisible(bIsPolling ? bPolling : bOthers);
        }
    };
    switch (stDevice.DeviceType) {
    case DEV_TYPE_MB_MASTER:
        showTyped(true, true);
        break;
    case DEV_TYPE_MB_SLAVE:
        showTyped(false, true);
        break;
    case DEV_TYPE_HOST:
        showTyped(false, false);
        break;
    default:
        break;
    }
    // Editing and moving act on the one item under the mouse, so they are hidden when two or more
    // devices are selected. A device selected under two channels counts once.
    const bool bSingle = GetSelectedDeviceIDs(ALL_DEVICE_TYPES).size() < 2;
    for (DEVICE_ACTION_EN enAction : {DEV_ACT_EDIT, DEV_ACT_MOVE_UP, DEV_ACT_MOVE_DOWN})
        m_arrDevActions[enAction]->setVisible(bSingle);
    m_arrDevActions[DEV_ACT_DELETE]->setVisible(true);
    // These four are the entries whose slots ask ActionItem for the clicked item; the others go by
    // the selection.
    for (DEVICE_ACTION_EN enAction : {DEV_ACT_EDIT, DEV_ACT_SWITCH_CHANNEL, DEV_ACT_MOVE_UP, DEV_ACT_MOVE_DOWN})
        m_arrDevActions[enAction]->setData(objData);
    return m_pDeviceMenu;
}

void CDlgDeviceList::slShowContextMenu(const QPoint &pos)
{
    // The position is relative to the viewport, both for finding the item and for placing the
    // menu. popup() returns at once, so the tree may be rebuilt while the menu is open.
    if (QMenu *pMenu = PrepareContextMenu(pos))
        pMenu->popup(m_pTree->viewport()->mapToGlobal(pos));
}

// Works only inside a slot started by a menu action: sender() is null on a direct call, and a
// toolbar action carries no item. Callers must expect null and still check whether they got a
// channel or a device.
QTreeWidgetItem *CDlgDeviceList::ActionItem() const
{
    const auto *pAction = qobject_cast<QAction *>(sender());
    if (pAction == nullptr)
        return nullptr;
    auto *pItem = static_cast<QTreeWidgetItem *>(pAction->data().value<void *>());
    if (pItem == nullptr)
        return nullptr;
    // The menu outlives rebuilds of the tree: accept only an item still in it.
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *pChannel = m_pTree->topLevelItem(i);
        // Compares addresses and reads nothing through the stored pointer, which may belong to an
        // item deleted by a rebuild.
        if (pChannel == pItem)
            return pItem;
        for (int j = 0; j < pChannel->childCount(); ++j) {
            if (pChannel->child(j) == pItem)
                return pItem;
        }
    }
    return nullptr;
}

QList<quint32> CDlgDeviceList::GetSelectedDeviceIDs(quint32 nTypeMask) const
{
    // The tree selects cells: a device is selected when any of its cells
    // is. An item's own flag follows the last cell that changed, so a click
    // from one of its cells to another leaves it unset.
    QSet<const QTreeWidgetItem *> setSelected;
    for (const QModelIndex &objIndex : m_pTree->selectionModel()->selectedIndexes()) {
        const QModelIndex objChannel = objIndex.parent();
        // A channel's own cells have no parent index and are passed over, so selecting a channel
        // does not select its devices.
        if (objChannel.isValid() && objChannel.row() < m_pTree->topLevelItemCount())
            setSelected.insert(m_pTree->topLevelItem(objChannel.row())->child(objIndex.row()));
    }
    QList<quint32> lstIDs;
    // Walks the tree, not the selection, so the IDs come in the order shown, whatever order the
    // user clicked in.
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *pChannel = m_pTree->topLevelItem(i);
        for (int j = 0; j < pChannel->childCount(); ++j) {
            const QTreeWidgetItem *pItem = pChannel->child(j);
            if (!setSelected.contains(pItem))
                continue;
            const quint32 nDeviceID = ItemDeviceID(pItem);
            // A device selected under two channels is taken once and so gets one command. An ID
            // without a device has type -1, which fits every mask except 0.
            if ((quint32(GetDeviceType(nDeviceID)) & nTypeMask) != 0 && !lstIDs.contains(nDeviceID))
                lstIDs.append(nDeviceID);
        }
    }
    return lstIDs;
}

// An nEmptyMsgID of 0 means an empty selection passes without a notice. The IDs are collected
// before the first command goes out, so what a command sets off cannot change the loop.
void CDlgDeviceList::SendToSelected(quint32 nTypeMask, int nCmdType, int nEmptyMsgID)
{
    const QList<quint32> lstIDs = GetSelectedDeviceIDs(nTypeMask);
    if (lstIDs.isEmpty() && nEmptyMsgID != 0)
        ShowToast(GetMsgText(nEmptyMsgID));
    for (quint32 nDeviceID : lstIDs)
        ProcCtrlCMD(nDeviceID, nCmdType);
}

void CDlgDeviceList::slBngrCycleRead()
{
    SendToSelected(DEV_TYPE_MB_MASTER, CTRL_CMD_START_CYCLIC, 486);
    // With no master selected, the notice has been shown and this gets an empty list, so nothing
    // is stored.
    KeepPollingAfterStartup(GetSelectedDeviceIDs(DEV_TYPE_MB_MASTER), true);
}

void CDlgDeviceList::slStopCycleRead()
{
    SendToSelected(DEV_TYPE_MB_MASTER, CTRL_CMD_STOP_CYCLIC, 486);
    KeepPollingAfterStartup(GetSelectedDeviceIDs(DEV_TYPE_MB_MASTER), false);
}

void CDlgDeviceList::slMenuDevEnableCtrl()
{
    SendToSelected(ALL_DEVICE_TYPES, CTRL_CMD_START, 0);
}

void CDlgDeviceList::slMenuDevDisableCtrl()
{
    SendToSelected(ALL_DEVICE_TYPES, CTRL_CMD_STOP, 0);
}

void CDlgDeviceList::AddDevices(const QString &strPortName)
{
    if (!CheckDeviceEditRight())
        return;
    CDlgAddDevice objDlg(strPortName, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    // The devices are started before the rebuild, because the rebuild asks each listed device to
    // report its state.
    for (quint32 nDeviceID : objDlg.GetNewDeviceIDs())
        ProcCtrlCMD(nDeviceID, CTRL_CMD_CREATE_DEVICE);
    slRefreshDeviceList();
}

void CDlgDeviceList::slAddDevice()
{
    AddDevices(QString());
}

void CDlgDeviceList::slAddDevByChnl()
{
    QTreeWidgetItem *pItem = ActionItem();
    // The entry belongs to a channel; a device item or one that is gone does nothing.
    if (pItem != nullptr && !IsDeviceItem(pItem))
        AddDevices(pItem->text(COL_KEY));
}

void CDlgDeviceList::slRemoveDevice()
{
    if (!CheckDeviceEditRight())
        return;
    // IDs are collected, not items, so the list stays good while the question is open, even if the
    // tree is rebuilt.
    const QList<quint32> lstIDs = GetSelectedDeviceIDs(ALL_DEVICE_TYPES);
    if (lstIDs.isEmpty()) {
        ShowToast(GetMsgText(483));
        return;
    }
    if (!AskYesNo(GetMsgText(484)))
        return;
    // The configuration goes last, so the command and the receivers of siDeviceDeleted can still
    // read it. The tree is rebuilt once, after the loop; if the current device was among those
    // deleted, the first one left takes its place.
    for (quint32 nDeviceID : lstIDs) {
        ProcCtrlCMD(nDeviceID, CTRL_CMD_DELETE_DEVICE);
        emit siDeviceDeleted(nDeviceID);
        DeleteDeviceCfg(nDeviceID);
    }
    slRefreshDeviceList();
}

// The right is checked here because both the double click and the menu entry come this way. The
// dialog starts from a record read just now, not from the texts in the tree.
void CDlgDeviceList::EditDevice(quint32 nDeviceID)
{
    if (!CheckDeviceEditRight())
        return;
    DEVICE_PARA_S stDevice;
    if (!GetDeviceCfg(nDeviceID, stDevice))
        return;
    CDlgChangeDeviceInfo objDlg(nDeviceID, stDevice, this);
    if (ExecDialog(&objDlg) == QDialog::Accepted)
        slRefreshDeviceList();
}

void CDlgDeviceList::slDevParaCtrl()
{
    QTreeWidgetItem *pItem = ActionItem();
    if (IsDeviceItem(pItem))
        EditDevice(ItemDeviceID(pItem));
}

void CDlgDeviceList::slMenuChangeChannl()
{
    if (!CheckDeviceEditRight())
        return;
    QTreeWidgetItem *pItem = ActionItem();
    if (!IsDeviceItem(pItem))
        return;
    const quint32 nDeviceID = ItemDeviceID(pItem);
    const int nType = GetDeviceType(nDeviceID);
    // Stops for type 0 and for the -1 of a missing device. As a mask, -1 has every bit set and
    // would pick selected devices of all types.
    if (nType <= 0)
        return;
    const QStringList lstCurrPorts = GetDevicePortNames(nDeviceID);
    // The clicked device gives the type and the ports the choice starts from; the change goes to
    // the selected devices of that type. With two masters and a slave selected and a master
    // clicked, the slave keeps its ports.
    const QList<quint32> lstIDs = GetSelectedDeviceIDs(quint32(nType));
    if (lstIDs.isEmpty())
        return;
    QStringList lstChosen;
    if (!SelectDeviceChannels(quint32(nType), nDeviceID, lstCurrPorts, lstChosen))
        return;
    for (quint32 nSelID : lstIDs) {
        // Each device's own record is read and only its ports are replaced, so its other settings
        // stay. A refused change is shown, and the loop goes on with the next device.
        DEVICE_PARA_S stDevice;
        if (!GetDeviceCfg(nSelID, stDevice))
            continue;
        stDevice.PORTS = lstChosen;
        const QString strAnswer = ModifyDeviceCfg(stDevice);
        if (strAnswer != "OK")
            ShowToast(strAnswer);
        ProcCtrlCMD(nSelID, CTRL_CMD_UPDATE_ATTR);
    }
    slRefreshDeviceList();
}

void CDlgDeviceList::slMenuDevMoveUp()
{
    if (!CheckDeviceEditRight())
        return;
    QTreeWidgetItem *pItem = ActionItem();
    if (!IsDeviceItem(pItem))
        return;
    // The port goes along with the ID because a device may stand under several channels, and the
    // one clicked is meant.
    MoveDeviceUp(pItem->parent()->text(COL_KEY), ItemDeviceID(pItem));
    // Deletes pItem, so its texts must be read before this. The new place in the tree comes from
    // the order the store now returns.
    slRefreshDeviceList();
}

void CDlgDeviceList::slMenuDevMoveDown()
{
    if (!CheckDeviceEditRight())
        return;
    QTreeWidgetItem *pItem = ActionItem();
    if (!IsDeviceItem(pItem))
        return;
    MoveDeviceDown(pItem->parent()->text(COL_KEY), ItemDeviceID(pItem));
    slRefreshDeviceList();
}

void CDlgDeviceList::slMenuChannlMoveUp()
{
    if (!CheckDeviceEditRight())
        return;
    QTreeWidgetItem *pItem = ActionItem();
    if (pItem == nullptr || IsDeviceItem(pItem))
        return;
    // Channels have no order of their own: the tree lists them as the devices first name them. A
    // channel is therefore moved by moving its devices.
    MovePortDevicesUp(pItem->text(COL_KEY));
    slRefreshDeviceList();
}

void CDlgDeviceList::slMenuChannlMoveDown()
{
    if (!CheckDeviceEditRight())
        return;
    QTreeWidgetItem *pItem = ActionItem();
    if (pItem == nullptr || IsDeviceItem(pItem))
        return;
    MovePortDevicesDown(pItem->text(COL_KEY));
    slRefreshDeviceList();
}

void CDlgDeviceList::slShowChnnlMgrDlg()
{
    if (!IsAdmin()) {
        ShowToast(GetMsgText(MSG_NORMAL_USER_CONFIG));
        return;
    }
    CDlgLinkMgr objDlg(this);
    ExecDialog(&objDlg);
    // Rebuilt however the dialog was closed, so the channel labels are read again.
    slRefreshDeviceList();
}

void CDlgDeviceList::slStartChannl()
{
    QTreeWidgetItem *pItem = ActionItem();
    // No rebuild is needed: the channel's icon follows the port's state reports.
    if (pItem != nullptr && !IsDeviceItem(pItem))
        CPortMgr::GetInstance()->LaunchPort(pItem->text(COL_KEY));
}

void CDlgDeviceList::slStopChannl()
{
    QTreeWidgetItem *pItem = ActionItem();
    if (pItem != nullptr && !IsDeviceItem(pItem))
        CPortMgr::GetInstance()->StopPort(pItem->text(COL_KEY));
}

void CDlgDeviceList::slModifyChannl()
{
    if (!IsAdmin()) {
        ShowToast(GetMsgText(MSG_NORMAL_USER_CONFIG));
        return;
    }
    QTreeWidgetItem *pItem = ActionItem();
    if (pItem == nullptr || IsDeviceItem(pItem))
        return;
    const QString strPort = pItem->text(COL_KEY);
    // The first argument is 1 for a port with NET in its name and 0 for the rest, the same test by
    // which NewChannelItem picks the network icon. Host channels do not get here, as their menu
    // hides this entry.
    CDlgLinkParaSet objDlg(strPort.contains("NET") ? 1 : 0, strPort, this);
    if (ExecDialog(&objDlg) == QDialog::Accepted)
        ShowToast(GetMsgText(569));
}
