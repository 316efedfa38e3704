#pragma once

// The channel and device tree at the left of the main window: every channel
// that carries a device, and under it its devices with their link state. It
// keeps one current device, announced on every change, and is where devices
// are added, changed, deleted, ordered, started and stopped and channels
// connected or closed. GUI thread only: commands to the device runtime are
// queued, state reports come back queued.

#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QVector>
#include <QWidget>

class CTreeCommon;
class QAction;
class QMenu;
class QTimer;
class QToolBar;
class QTreeWidgetItem;

class CDlgDeviceList : public QWidget
{
    Q_OBJECT

public:
    enum COLUMN_EN { COL_ICON = 0, COL_NAME, COL_TYPE, COL_DEVICE_ID, COL_UNIT, COL_KEY, COL_NUM };
    enum DEVICE_ACTION_EN {
        DEV_ACT_START_POLL = 0,
        DEV_ACT_STOP_POLL,
        DEV_ACT_RESTORE,
        DEV_ACT_DISABLE,
        DEV_ACT_MOVE_UP,
        DEV_ACT_MOVE_DOWN,
        DEV_ACT_DELETE,
        DEV_ACT_SWITCH_CHANNEL,
        DEV_ACT_EDIT,
        DEV_ACT_NUM
    };
    enum CHANNEL_ACTION_EN {
        CHN_ACT_CONNECT = 0,
        CHN_ACT_CLOSE,
        CHN_ACT_ADD_DEVICE,
        CHN_ACT_MOVE_UP,
        CHN_ACT_MOVE_DOWN,
        CHN_ACT_EDIT,
        CHN_ACT_NUM
    };
    static constexpr int TREE_FULL_WIDTH = 582;
    static constexpr int TREE_SHORT_WIDTH = 332;
    static constexpr int NAME_COLUMN_WIDTH = 230;
    // The time between two showings of changed device states while they
    // keep changing; after a quiet spell STATE_SHOW_BURST showings may come
    // sooner (a master connecting to a slave changes its state twice).
    static constexpr int STATE_SHOW_MS = 250;
    static constexpr int STATE_SHOW_BURST = 2;

    // Creates the members only; InitDeviceList builds and fills.
    explicit CDlgDeviceList(QWidget *pParent = nullptr);

    void InitDeviceList();

    // The devices selected in the tree whose type shares a bit with the
    // mask, each once, in tree order.
    QList<quint32> GetSelectedDeviceIDs(quint32 nTypeMask) const;
    // Makes a device item current and announces it; none: the first device.
    void SetCurrentDevice(QTreeWidgetItem *pItem);

    quint32 GetCurrDeviceID() const { return m_nCurrDeviceID; }
    QString GetCurrPortName() const { return m_strCurrPortName; }
    CTreeCommon *Tree() const { return m_pTree; }
    QToolBar *ToolBar() const { return m_pToolBar; }
    QAction *DetailsAction() const { return m_pDetailsAct; }
    QMenu *DeviceMenu() const { return m_pDeviceMenu; }
    QMenu *ChannelMenu() const { return m_pChannelMenu; }
    QAction *DeviceAction(DEVICE_ACTION_EN enAction) const { return m_arrDevActions[enAction]; }
    QAction *ChannelAction(CHANNEL_ACTION_EN enAction) const { return m_arrChnActions[enAction]; }
    // The device items of a device (one per channel it works on).
    QList<QTreeWidgetItem *> FindDeviceItems(quint32 nDeviceID) const;
    QTreeWidgetItem *FindChannelItem(const QString &strPortName) const;

    // Prepares the menu for the item at pos; the menu that would open, or
    // null when none opens. slShowContextMenu then opens it.
    QMenu *PrepareContextMenu(const QPoint &pos);

signals:
    void siCurrActvDeviceChanged(quint32 nDeviceID);
    void siDevListUpdated();
    // Emitted for each deleted device before its records go, so windows that
    // show its curves can drop them.
    void siDeviceDeleted(quint32 nDeviceID);

public slots:
    void slRefreshDeviceList();
    void slShowChnnlMgrDlg();
    void slAddDevice();
    void slAddDevByChnl();
    void slRemoveDevice();
    void slBngrCycleRead();
    void slStopCycleRead();
    void slShowDevicePara(bool bShow);
    void slActvDevice(QTreeWidgetItem *pItem, int nColumn);
    void slChangedDeviceInfo(QTreeWidgetItem *pItem, int nColumn);
    void slDeviceStateChanged(quint32 nDeviceID, quint16 nState);
    // A channel that fails (a TCP server that cannot listen) says so, and why,
    // on its item.
    void slChannelStateChanged(const QString &strPortName, quint16 nState);
    // The channel row's tool tips: its name, and strTrouble below it when set.
    void ShowChannelTip(QTreeWidgetItem *pItem, const QString &strTrouble);
    void slShowContextMenu(const QPoint &pos);
    void slStartChannl();
    void slStopChannl();
    void slModifyChannl();
    void slMenuChannlMoveUp();
    void slMenuChannlMoveDown();
    void slMenuDevEnableCtrl();
    void slMenuDevDisableCtrl();
    void slDevParaCtrl();
    void slMenuChangeChannl();
    void slMenuDevMoveUp();
    void slMenuDevMoveDown();

protected:
    virtual void BuildUI();

private:
    QTreeWidgetItem *NewChannelItem(const QString &strPortName);
    QTreeWidgetItem *ActionItem() const;
    void AddDevices(const QString &strPortName);
    void EditDevice(quint32 nDeviceID);
    void SendToSelected(quint32 nTypeMask, int nCmdType, int nEmptyMsgID);
    void SetMinimumWidths();
    void FitNameColumn();
    int NameTextWidth(const QTreeWidgetItem *pItem) const;
    void ShowPendingStates();
    // The credit for showings, brought up to now.
    qint64 StateShowCreditMs();

    CTreeCommon *m_pTree = nullptr;
    // The device items by device ID, as the last rebuild made them: a state
    // report of each of 10,000 devices must not search the whole tree.
    QHash<quint32, QList<QTreeWidgetItem *>> m_hashDeviceItems;
    // The state icons, read once: reading an icon's file costs far more
    // than a state report, and thousands of devices report at once.
    QVector<QIcon> m_vecStateIcons;
    // States reported since the list last showed them: a slave answering
    // thousands of masters a second changes state far more often than a
    // user can see, and each change repaints the list. A change is shown at
    // once while there is credit for a showing, else when there is: each
    // showing takes STATE_SHOW_MS of it, and it grows with time, up to
    // STATE_SHOW_BURST showings.
    QHash<quint32, quint16> m_hashPendingStates;
    QTimer *m_pStateTimer = nullptr;
    QElapsedTimer m_objStateClock;
    qint64 m_nStateCreditMs = qint64(STATE_SHOW_BURST) * STATE_SHOW_MS;
    QString m_strCurrPortName;
    quint32 m_nCurrDeviceID = 0;
    QToolBar *m_pToolBar = nullptr;
    QAction *m_pDetailsAct = nullptr;
    QMenu *m_pDeviceMenu = nullptr;
    QAction *m_arrDevActions[DEV_ACT_NUM] = {};
    QMenu *m_pChannelMenu = nullptr;
    QAction *m_arrChnActions[CHN_ACT_NUM] = {};
    // The name column's width: its own, or wider for the longest label.
    int m_nNameWidth = NAME_COLUMN_WIDTH;
};
