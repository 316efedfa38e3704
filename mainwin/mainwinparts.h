#pragma once

// What the composition root hands the main window from the libraries above
// this one (device configuration, data services, dashboard, flow, curves):
// one factory per page and per window the main window holds, and hooks to
// the curve windows and to the core services. main fills one of these and
// gives it to the window; a page nobody registered is a stand-in page, any
// other part is then absent, so this library and its tests stand alone.
//
// The window connects the parts by the signal and slot signatures of their
// design (siCurrActvDeviceChanged(quint32), slUserChanged(), ...), so no part
// needs a base class from here; the calls that are not slots go through the
// hooks of WIN_PART_S. Factories and hooks run in the GUI thread, several
// while the window is built: none may wait for the device-manager thread.

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

enum WIN_PART_EN {
    WIN_PART_PAGE_DATA = 0,     // page id 0: CDlgDeviceDataMgr
    WIN_PART_PAGE_BOARD = 1,    // page id 1: CDlgSysData
    WIN_PART_PAGE_ALARM = 2,    // page id 2: CDlgAlarmData
    WIN_PART_PAGE_HISTORY = 3,  // page id 3: CDlgHisData
    WIN_PART_PAGE_FLOW = 4,     // page id 4: CDlgFlow
    WIN_PART_DEVICE_LIST,       // CDlgDeviceList, made with the window as parent
    WIN_PART_ALARM_POPUP,       // CDlgAlarmPopTip, made with the window as parent
    WIN_PART_FRAME_TEST,        // CDlgSelfDef, a window without parent made on first use
    WIN_PART_CUSTOM_PAGE_DLG,   // CDlgDefPage, a modal dialog with the window as parent
    WIN_PART_MQTT_DLG,          // CDlgMqttParaMgr, a modal dialog with the window as parent
    WIN_PART_COUNT
};

// One part as built, with those of its calls that are not slots; a hook
// left unset does nothing.
struct WIN_PART_S
{
    WIN_PART_S() = default;
    explicit WIN_PART_S(QWidget *pPartWidget) : pWidget(pPartWidget) {}

    QWidget *pWidget = nullptr;
    std::function<void()> fnInit;                   // device list: InitDeviceList
    std::function<void()> fnReload;                 // dashboard: ReloadProfile; flow: ReloadFlowFile
    std::function<bool(bool)> fnCheckClose;         // flow: CheckClose(bWithCancel), true when cancelled
    std::function<void(const QString &)> fnSetText; // alarm pop-up: its message text
};

// The two curve windows, singletons of their own library made on first use.
struct CURVE_WIN_HOOKS_S
{
    std::function<void()> fnLoadCurveCfg;   // the real-time curve manager reloads the curve selection
    std::function<void(bool)> fnSetWindTop; // stay-on-top for both windows, made when missing
    std::function<void()> fnDestroy;        // both are scheduled for deletion when they exist
    // The link statistics window plots its loss curves on the real-time
    // curves: this connects its legend, sample and show requests.
    std::function<void(QObject *pLinkCount)> fnConnectLinkCount;
};

class CMainWinParts
{
public:
    // pParent is the main window for child parts and null for pages.
    using PartFactory = std::function<WIN_PART_S(QWidget *pParent)>;
    using ObjectGetter = std::function<QObject *()>;

    void SetFactory(WIN_PART_EN enPart, PartFactory fnFactory);
    void SetCurveWindows(const CURVE_WIN_HOOKS_S &stHooks) { m_stCurveWindows = stHooks; }
    // The object that emits siMajorAlarm(QString): the core services.
    void SetMajorAlarmSource(ObjectGetter fnSource) { m_fnMajorAlarmSource = std::move(fnSource); }

    // The registered part. A page nobody registered is a CStandInPage; any
    // other part then has no widget (the window opens a stand-in in place
    // of a dialog or window that is missing).
    WIN_PART_S Create(WIN_PART_EN enPart, QWidget *pParent) const;
    const CURVE_WIN_HOOKS_S &CurveWindows() const { return m_stCurveWindows; }
    QObject *MajorAlarmSource() const;

    // What the program's wiring left out: "factory <n>" per part without a
    // factory, the name of every empty hook. The program must leave nothing
    // out (its wiring test checks it); tests of this library need not.
    QStringList MissingParts() const;

private:
    PartFactory m_arrFactories[WIN_PART_COUNT];
    CURVE_WIN_HOOKS_S m_stCurveWindows;
    ObjectGetter m_fnMajorAlarmSource;
};
