/*
 * Starts the program, joins its parts, runs the Qt event loop and takes everything down again.
 * main loads the settings before the application object exists, then installs the log handler,
 * opens the startup profile, starts the device manager and core service threads, and only then
 * builds the main window from a table of factories. Once the loop ends, the threads stop in the
 * reverse order of their start, the settings are saved and the log is closed. The loop's exit code
 * then decides whether a new instance is started.
 */
#include "app/loghandler.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/platform/executabledir.h"
#include "app/platform/applook.h"
#include "app/platform/mynativeeventfilter.h"
#include "app/platform/quitsignalnotifier.h"
#include "app/restart.h"
#include "app/syspara.h"
#include "app/utility.h"
#include "board/dlgdefpage.h"
#include "board/dlgsysdata.h"
#include "comm/runtimerecords.h"
#include "curves/dlghisdata.h"
#include "curves/dlghisdatacurve.h"
#include "curves/dlgrealcurvemgr.h"
#include "devcfg/dlgdevicedatamgr.h"
#include "devcfg/dlgdevicelist.h"
#include "devcfg/dlgselfdef.h"
#include "devcfg/languagepicker.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "flow/dlgflow.h"
#include "mainwin/dlglinkcount.h"
#include "mainwin/dlgsyspara.h"
#include "mainwin/mainwinparts.h"
#include "mainwin/stayontop.h"
#include "mainwin/startupprofile.h"
#include "mainwin/wtmainwidget.h"
#include "services/backcommmgr.h"
#include "services/corefunc.h"
#include "services/corefuncthread.h"
#include "services/dlgalarmdata.h"
#include "services/dlgalarmpoptip.h"
#include "services/dlgmqttparamgr.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTextCodec>

#include <atomic>
#include <memory>

namespace {

constexpr int MSG_SAVE_PARA_FAILED = 624;
// The toast puts the file name after this text. The connection in main has objApp as its context,
// so a signal raised in the core thread is queued and ShowToast runs in the GUI thread, as it
// must.
constexpr int MSG_ALARM_DB_FAILED = 1134;
// Used for each of the two waits in StopThread, so one thread can hold up the shut-down for about
// two seconds, and both threads for about four.
constexpr unsigned long THREAD_STOP_WAIT_MS = 1000;

// Creates and starts a thread object, then blocks the caller until the thread sets bStarted. The
// wait has no time limit, so a Thread type used here must set the flag once its services are
// ready.
template <typename Thread>
std::unique_ptr<Thread> StartAndWait()
{
    auto pThread = std::make_unique<Thread>();
    pThread->start();
    // Sleeping between the checks keeps the wait from using a whole core. No events are processed
    // meanwhile, so signals queued to the caller's thread arrive only after its event loop runs.
    while (!pThread->bStarted)
        QThread::msleep(1);
    return pThread;
}

// Quits the thread's loop, waits for it, and terminates it when it does not
// end in time. A thread that outlives even that is left to the process end:
// destroying a running QThread would abort the program.
template <typename Thread>
void StopThread(std::unique_ptr<Thread> &pThread)
{
    // quit() only asks the event loop to end and returns at once; a slot that is already running
    // finishes first, hence the wait.
    pThread->quit();
    if (pThread->wait(THREAD_STOP_WAIT_MS))
        return;
    // Ends the thread wherever it stands, without clean-up and perhaps with a mutex held, so this
    // is only the second resort.
    pThread->terminate();
    if (!pThread->wait(THREAD_STOP_WAIT_MS))
        pThread.release();
}

// Makes UTF-8 the encoding of toLocal8Bit and fromLocal8Bit whatever the system locale says; the
// stderr line of ShowNotice depends on it. Without a UTF-8 codec the system's own is taken.
void SelectLocaleCodec()
{
    QTextCodec *pCodec = QTextCodec::codecForName("UTF-8");
    if (!pCodec)
        pCodec = QTextCodec::codecForName("System");
    QTextCodec::setCodecForLocale(pCodec);
    qDebug("Codec For Locale: %s", QTextCodec::codecForLocale()->name().constData());
}

// The first positional argument naming a profile (".kel" anywhere in it,
// case-sensitive); empty when there is none.
QString ProfileArgument(const QCommandLineParser &objParser)
{
    // Filled by the parser's process(), which must have run before this function is called.
    const QStringList objArgs = objParser.positionalArguments();
    for (const QString &strArg : objArgs) {
        if (strArg.contains(".kel"))
            return strArg;
    }
    return QString();
}

// The main window's pages and windows from the libraries above it: main is
// the one place that knows them all.
CMainWinParts MainWindowParts()
{
    // The page factories ignore the parent they are handed and make widgets without one, so the
    // caller has to take ownership. The list, dialog, popup and test window factories pass the
    // parent on.
    CMainWinParts objParts;
    objParts.SetFactory(WIN_PART_PAGE_DATA, [](QWidget *) { return WIN_PART_S{new CDlgDeviceDataMgr}; });
    objParts.SetFactory(WIN_PART_PAGE_BOARD, [](QWidget *) {
        auto *pPage = new CDlgSysData;
        WIN_PART_S stPart{pPage};
        // The hook holds a bare pointer to the page, so it must not be called after the page is
        // deleted. The same goes for the other hooks that capture a widget.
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
        WIN_PART_S stPart{pList};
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
        // The window is also the context object, so the connection ends with it. The curve window
        // is looked up when the signal comes, and raise() brings it forward when it was already
        // open behind others.
        QObject::connect(pWindow, &CDlgSelfDef::siShowCurve, pWindow, [] {
            CDlgRealCurveMgr *pCurves = CDlgRealCurveMgr::GetInstance();
            pCurves->show();
            pCurves->raise();
        });
        return WIN_PART_S{pWindow};
    });
    objParts.SetFactory(WIN_PART_MQTT_DLG, [](QWidget *pParent) { return WIN_PART_S{new CDlgMqttParaMgr(pParent)}; });
    CURVE_WIN_HOOKS_S stCurves;
    stCurves.fnLoadCurveCfg = [] { CDlgRealCurveMgr::GetInstance()->LoadCurveCfg(); };
    stCurves.fnSetWindTop = [](bool bOnTop) {
        SetWidgetStayOnTop(CDlgRealCurveMgr::GetInstance(), bOnTop);
        SetWidgetStayOnTop(CDlgHisDataCurve::GetInstance(), bOnTop);
    };
    stCurves.fnDestroy = [] {
        CDlgHisDataCurve::DestroyInstance();
        CDlgRealCurveMgr::DestroyInstance();
    };
    stCurves.fnConnectLinkCount = [](QObject *pLinkCount) {
        // The hook takes a plain QObject; the cast gives null for a null pointer or another type,
        // and then nothing is connected.
        auto *pWindow = qobject_cast<CDlgLinkCount *>(pLinkCount);
        if (pWindow == nullptr)
            return;
        QObject::connect(pWindow, &CDlgLinkCount::siShowCurve, pWindow, [] {
            CDlgRealCurveMgr *pCurves = CDlgRealCurveMgr::GetInstance();
            pCurves->show();
            pCurves->raise();
        });
    };
    objParts.SetCurveWindows(stCurves);
    // The core services exist by now: their thread made them before it reported running.
    objParts.SetMajorAlarmSource([] { return static_cast<QObject *>(CCoreFunc::GetInstance()); });
    return objParts;
}

} // namespace

int main(int argc, char *argv[])
{
    // The application object does not exist yet, but the high-DPI attributes
    // must be set before it is created.
    LoadSysPara(GetExecutableDir(argv[0]));
    ApplyHighDpiSetting();
    QApplication objApp(argc, argv);

    // Lives until the process ends, as the application's filter.
    static MyNativeEventFilter *const s_pNativeEventFilter = new MyNativeEventFilter;
    objApp.installNativeEventFilter(s_pNativeEventFilter);
    CQuitSignalNotifier objQuitSignals;
    // A quit signal only ends exec() below, so it passes through the same shut-down steps as any
    // other end of the loop.
    QObject::connect(&objQuitSignals, &CQuitSignalNotifier::siQuitRequested, &objApp, &QCoreApplication::quit);

    // Qt knows this path only once the application object exists, which is why the settings above
    // were located through argv[0].
    const QString strAppDir = QCoreApplication::applicationDirPath();
    QDir().mkpath(GetDataPath() + "/db_file");
    QDir().mkpath(strAppDir + "/log_file");

    // The substitutes go in first, so that the font set next can resolve through them where its
    // family is not installed.
    InstallFontSubstitutes();
    ApplyApplicationFont();

    SetLogAppDir(strAppDir);
    qInstallMessageHandler(LogMessageHandler);
    // Queued signals can carry only types registered with Qt, so this comes before the service
    // threads start.
    RegisterRuntimeMetaTypes();
    SelectLocaleCodec();
    LoadAppStyleSheet();
    CDlgSysPara::SetLanguagePicker(PickLanguage);

    QCommandLineParser objParser;
    // No options are declared, so an unknown one such as --foo makes process() print an error and
    // end the program here, before the service threads start.
    objParser.process(objApp);
    const QString strProfileArg = ProfileArgument(objParser);
    if (!strProfileArg.isEmpty())
        g_stSysPara.ConfigFile = strProfileArg;
    if (QFile::exists(g_stSysPara.ConfigFile))
        OpenStartupProfile(g_stSysPara.ConfigFile);

    SetAppStartMSecs();
    CBackCommMgr::GetInstance()->StartLink();
    // The core services call into the device manager, so it starts first.
    std::unique_ptr<CDeviceMgrThread> pDeviceMgrThread = StartAndWait<CDeviceMgrThread>();
    // Returns only after bStarted is set, so the CCoreFunc instance made in that thread exists for
    // the connection below.
    std::unique_ptr<CCoreFuncThread> pCoreFuncThread = StartAndWait<CCoreFuncThread>();
    // Said once per run of failures, over the window, while evaluation goes on.
    QObject::connect(CCoreFunc::GetInstance(), &CCoreFunc::siAlarmStoreFailed, &objApp,
                     [](const QString &strFile) { ShowToast(GetMsgText(MSG_ALARM_DB_FAILED) + strFile); });
    CDeviceAgent::GetInstance();

    // Declared after objApp and so destroyed before it, as Qt requires of widgets. The window
    // still exists while the threads stop and the settings are saved.
    auto pMainWidget = std::make_unique<CWTMainWidget>(MainWindowParts());
    ApplyApplicationFont();
    pMainWidget->raise();
    pMainWidget->activateWindow();
    pMainWidget->slRunModeChanged();

    const int nExitCode = objApp.exec();

    // The core services may be waiting on the device manager: stop them first.
    StopThread(pCoreFuncThread);
    StopThread(pDeviceMgrThread);
    // Done before CloseLogFile so that the warning still reaches the log. The message box runs its
    // own event loop and so works after exec() has returned.
    if (!SaveSysPara()) {
        qWarning("Failed to save the system parameters");
        ShowMsgBox(GetMsgText(MSG_SAVE_PARA_FAILED));
    }
    CloseLogFile();
    // Comes last, so the new process starts after this one has written its settings and closed its
    // log.
    if (nExitCode == RESTART_EXIT_CODE)
        StartNewInstance();
    return 0;
}
