/*
 * Joins the program's modules, so that they reach each other's windows through hooks and not
 * directly. InstallProgramSeams sets the process-wide hooks for the chip selector, the language
 * picker, the curve windows and the points editor. MainWindowParts returns a set of factories and
 * hooks from which the main window gets its pages and dialogs. Both only register functions; a
 * page or dialog is made when its factory is called.
 */
#include "program/programwiring.h"

#include "app/prompt.h"
#include "board/chipdataselector.h"
#include "board/dlgdefpage.h"
#include "board/dlgsysdata.h"
#include "curves/dlghisdata.h"
#include "curves/dlghisdatacurve.h"
#include "curves/dlgrealcurvemgr.h"
#include "devcfg/dlgdevicedatabase.h"
#include "devcfg/dlgdevicedatamgr.h"
#include "devcfg/dlgdevicelist.h"
#include "devcfg/dlgmultidatasel.h"
#include "devcfg/dlgselfdef.h"
#include "devcfg/languagepicker.h"
#include "flow/dlgflow.h"
#include "flow/dlgpolydatacfg.h"
#include "flow/flowmodelpolyctrl.h"
#include "mainwin/dlglinkcount.h"
#include "mainwin/dlgsyspara.h"
#include "mainwin/stayontop.h"
#include "services/corefunc.h"
#include "services/dlgalarmdata.h"
#include "services/dlgalarmpoptip.h"
#include "services/dlgmqttparamgr.h"
#include "widgets/windowplacement.h"

namespace {

// Master, slave and host devices: a chip may show a point of any of them.
constexpr int CHIP_DEVICE_KINDS = 7;

// The chip parameter panel picks its bound points in the data-point
// selection dialog; a point kept from the chip's list keeps its own
// parameters, which travel through the dialog as the item's text.
bool SelectChipDatasInDialog(QWidget *pParent, int nMaxCount, const QList<CHIP_DATA_BIND_S> &lstPreSel,
                             QList<CHIP_DATA_BIND_S> &lstSel)
{
    // The given points are copied into the dialog's own item type first, which also keeps them if
    // the caller passes one list as both lstPreSel and lstSel, as lstSel is cleared below.
    QList<SEL_DEV_DATA_S> lstGiven;
    for (const CHIP_DATA_BIND_S &stBind : lstPreSel)
        lstGiven.append({stBind.DeviceID, stBind.DataID, stBind.ExtroPara});
    CDlgMultiDataSel objDlg(CHIP_DEVICE_KINDS, nMaxCount, lstGiven, false, pParent);
    // On cancel lstSel keeps what it held; it is cleared only after the dialog was accepted.
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return false;
    QList<SEL_DEV_DATA_S> lstChosen;
    objDlg.GetSelItems(lstChosen);
    lstSel.clear();
    for (const SEL_DEV_DATA_S &stItem : qAsConst(lstChosen))
        lstSel.append({stItem.nDeviceID, stItem.nDataID, stItem.strName});
    return true;
}

// Over the window the user asked from.
void ShowRealCurves(QWidget *pOwner)
{
    ShowWindowOver(CDlgRealCurveMgr::GetInstance(), pOwner);
}

// The link statistics and the frame test window plot into the real-time
// curve window through the same four requests.
template <typename Window>
void ConnectCurveRequests(Window *pWindow)
{
    // Window needs these four signals with matching arguments, checked at compile time. The
    // connections add up, so a second call for the same window would make each request act twice.
    CDlgRealCurveMgr *pManager = CDlgRealCurveMgr::GetInstance();
    // The manager as receiver ends this connection when it is destroyed. The signal carries the
    // axis as a number, the manager takes a flag: 0 gives false, any other value true.
    QObject::connect(pWindow, &Window::siAddLegend, pManager,
                     [pManager](quint32 nDeviceID, quint32 nDataID, const QString &strName, const QString &strColor,
                                int nAxis) { pManager->AddLegend(nDeviceID, nDataID, strName, strColor, nAxis != 0); });
    QObject::connect(pWindow, &Window::siDelLegend, pManager, &CDlgRealCurveMgr::DelLegend);
    QObject::connect(pWindow, &Window::siAddCurveData, pManager, &CDlgRealCurveMgr::AddCurveData);
    // The window itself is the context here, as the curves are shown over it; the curve window is
    // looked up at each request.
    QObject::connect(pWindow, &Window::siShowCurve, pWindow, [pWindow] { ShowRealCurves(pWindow); });
}

} // namespace

void InstallProgramSeams()
{
    SetChipDataSelector(&SelectChipDatasInDialog);
    CDlgSysPara::SetLanguagePicker(&PickLanguage);
    CDlgDeviceDataBase::SetRealCurveOpener(&ShowRealCurves);
    CDlgDeviceDataBase::SetCurveLegendRefresher([] { CDlgRealCurveMgr::GetInstance()->RefreshLegendLists(); });
    CFlowModelPolyCtrl::SetPointsEditor(&CDlgPolyDataCfg::EditPoints);
}

CMainWinParts MainWindowParts()
{
    CMainWinParts objParts;
    // The pages leave the parent argument unused and are made without a parent, so whoever
    // receives the part has to place and own them.
    objParts.SetFactory(WIN_PART_PAGE_DATA, [](QWidget *) { return WIN_PART_S{new CDlgDeviceDataMgr}; });
    objParts.SetFactory(WIN_PART_PAGE_BOARD, [](QWidget *) {
        auto *pPage = new CDlgSysData;
        WIN_PART_S stPart{pPage};
        // The hooks hold a plain pointer to the page and must not be called once it is deleted.
        stPart.fnReload = [pPage] { pPage->ReloadProfile(); };
        return stPart;
    });
    objParts.SetFactory(WIN_PART_PAGE_ALARM, [](QWidget *) { return WIN_PART_S{new CDlgAlarmData}; });
    objParts.SetFactory(WIN_PART_PAGE_HISTORY, [](QWidget *) { return WIN_PART_S{new CDlgHisData}; });
    objParts.SetFactory(WIN_PART_PAGE_FLOW, [](QWidget *) {
        auto *pPage = new CDlgFlow;
        WIN_PART_S stPart{pPage};
        stPart.fnCheckClose = [pPage](bool bWithCancel) { return pPage->CheckClose(bWithCancel); };
        stPart.fnReload = [pPage] { pPage->ReloadFlowFile(); };
        return stPart;
    });
    objParts.SetFactory(WIN_PART_DEVICE_LIST, [](QWidget *pParent) {
        auto *pList = new CDlgDeviceList(pParent);
        // Device names shown in the curve legends follow edits of the list.
        QObject::connect(pList, &CDlgDeviceList::siDevListUpdated, pList,
                         [] { CDlgRealCurveMgr::GetInstance()->RefreshLegendLists(); });
        // The list is sender and context alike, so these connections end with it.
        QObject::connect(pList, &CDlgDeviceList::siDeviceDeleted, pList,
                         [](quint32 nDeviceID) { CDlgRealCurveMgr::GetInstance()->DelDeviceLegends(nDeviceID); });
        WIN_PART_S stPart{pList};
        // Filling the list is left to the caller through fnInit, after the signals above are
        // connected, so updates it emits reach the legends.
        stPart.fnInit = [pList] { pList->InitDeviceList(); };
        return stPart;
    });
    objParts.SetFactory(WIN_PART_CUSTOM_PAGE_DLG,
                        [](QWidget *pParent) { return WIN_PART_S{new CDlgDefPage(pParent)}; });
    objParts.SetFactory(WIN_PART_ALARM_POPUP, [](QWidget *pParent) {
        auto *pPopup = new CDlgAlarmPopTip(pParent);
        WIN_PART_S stPart{pPopup};
        stPart.fnSetText = [pPopup](const QString &strText) { pPopup->SetTipText(strText); };
        return stPart;
    });
    objParts.SetFactory(WIN_PART_FRAME_TEST, [](QWidget *pParent) {
        auto *pWindow = new CDlgSelfDef(pParent);
        ConnectCurveRequests(pWindow);
        return WIN_PART_S{pWindow};
    });
    objParts.SetFactory(WIN_PART_MQTT_DLG, [](QWidget *pParent) { return WIN_PART_S{new CDlgMqttParaMgr(pParent)}; });
    CURVE_WIN_HOOKS_S stCurves;
    stCurves.fnLoadCurveCfg = [] { CDlgRealCurveMgr::GetInstance()->LoadCurveCfg(); };
    stCurves.fnSetWindTop = [](bool bOnTop) {
        CDlgRealCurveMgr::GetInstance()->SetWindTop(bOnTop);
        SetWidgetStayOnTop(CDlgHisDataCurve::GetInstance(), bOnTop);
    };
    stCurves.fnDestroy = [] {
        CDlgHisDataCurve::DestroyInstance();
        CDlgRealCurveMgr::DestroyInstance();
    };
    stCurves.fnConnectLinkCount = [](QObject *pLinkCount) {
        // The hook gets a plain QObject; one that is no CDlgLinkCount casts to null and is passed
        // over.
        if (auto *pWindow = qobject_cast<CDlgLinkCount *>(pLinkCount))
            ConnectCurveRequests(pWindow);
    };
    objParts.SetCurveWindows(stCurves);
    // The core services exist by now: their thread made them before it reported running.
    objParts.SetMajorAlarmSource([] { return static_cast<QObject *>(CCoreFunc::GetInstance()); });
    return objParts;
}
