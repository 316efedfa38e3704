#include "app/appfiles.h"
#include "app/instancelock.h"
#include "app/loghandler.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/platform/executabledir.h"
#include "app/platform/applook.h"
#include "app/platform/mynativeeventfilter.h"
#include "app/platform/quitsignalnotifier.h"
#include "app/prompt.h"
#include "app/qttranslation.h"
#include "app/quittrace.h"
#include "app/restart.h"
#include "app/syspara.h"
#include "app/threadstop.h"
#include "app/utility.h"
#include "app/workerdispatcher.h"
#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "comm/runtimerecords.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "mainwin/dlglinkmgr.h"
#include "mainwin/startupprofile.h"
#include "mainwin/wtmainwidget.h"
#include "model/portparastore.h"
#include "model/profilefile.h"
#include "program/commandline.h"
#include "program/programwiring.h"
#include "services/backcommmgr.h"
#include "services/corefunc.h"
#include "services/corefuncthread.h"
#include "widgets/windowfeeds.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>
#include <QTextCodec>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

namespace {

constexpr int MSG_HIS_DB_FAILED = 1149;
// Both workers stop within this, together: under load the device manager's
// taking apart of its devices and channels takes its time, and the program
// ends within a second. What is left of them then ends with the process.
constexpr int WORKERS_STOP_MS = THREAD_STOP_BOUND_MS / 2;
// The running instance's process id and the folder follow the first two.
constexpr int MSG_SECOND_INSTANCE = 1386;
constexpr int MSG_SECOND_INSTANCE_FOLDER = 1387;
constexpr int MSG_SECOND_INSTANCE_ENDS = 1388;

bool QuitRequested()
{
    return CQuitSignalNotifier::IsQuitRequested();
}

// Starts the thread and waits until it reports that it runs. A quit signal
// meanwhile asks it to stop, which cuts a long device load short.
template <typename Thread>
std::unique_ptr<Thread> StartAndWait()
{
    auto pThread = std::make_unique<Thread>();
    pThread->start();
    while (!pThread->bStarted) {
        if (QuitRequested())
            RequestThreadInterruption(pThread.get());
        QThread::msleep(1);
    }
    return pThread;
}

// Stops the thread, waiting until the deadline at most. One that does not
// end in time is left running, never terminated; destroying it would abort
// the program.
template <typename Thread>
void StopWorker(std::unique_ptr<Thread> &pThread, const QDeadlineTimer &objDeadline)
{
    if (pThread && !StopThread(pThread.get(), objDeadline))
        pThread.release();
}

// What start-up brings up and the shut-down ends.
struct RUNTIME_S
{
    std::unique_ptr<CDeviceMgrThread> pDeviceMgrThread;
    std::unique_ptr<CCoreFuncThread> pCoreFuncThread;
    std::unique_ptr<CWTMainWidget> pMainWidget;
};

// Nobody can see a window on these platforms: a box there would wait for ever.
bool IsInvisiblePlatform()
{
    const QString strPlatform = QGuiApplication::platformName();
    return strPlatform == QLatin1String("offscreen") || strPlatform == QLatin1String("minimal");
}

void SelectLocaleCodec()
{
    QTextCodec *pCodec = QTextCodec::codecForName("UTF-8");
    if (!pCodec)
        pCodec = QTextCodec::codecForName("System");
    QTextCodec::setCodecForLocale(pCodec);
    qDebug("Codec For Locale: %s", QTextCodec::codecForLocale()->name().constData());
}

// The command line without the program name.
QStringList ProgramArguments(int argc, char *argv[])
{
    QStringList lstArgs;
    for (int i = 1; i < argc; ++i)
        lstArgs.append(QString::fromLocal8Bit(argv[i]));
    return lstArgs;
}

// Before the application object: where the files are, the system
// parameters (in the language of the run), and what the command line asks.
COMMAND_LINE_S PrepareRun(const QStringList &lstArgs, const char *pArgv0)
{
    const COMMAND_LINE_S stLine = ParseCommandLine(lstArgs);
    const APP_FILES_S stFiles = LocateAppFiles(GetExecutableDir(pArgv0));
    SetAppFiles(stLine.strOwnDir.isEmpty() ? stFiles : OwnFolderAppFiles(stFiles, stLine.strOwnDir));
    KeepQtSettingsInConfigDir();
    LoadSysPara(stLine.nLanguage);
    if (stLine.bHeadless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return CheckProfileArgument(stLine);
}

// Help, version or a fault of the command line: printed, and no window.
int AnswerCommandLine(const COMMAND_LINE_S &stLine)
{
    const QByteArray objText = CommandLineOutput(stLine).toUtf8();
    std::FILE *pOut = stLine.enAction == COMMAND_ERROR ? stderr : stdout;
    std::fwrite(objText.constData(), 1, size_t(objText.size()), pOut);
    std::fflush(pOut);
    return CommandLineExitCode(stLine);
}

// The folders this run writes to, one lock each: the data folder's
// databases, the log and the system parameters.
QStringList WritableFolders()
{
    const APP_FILES_S stFiles = GetAppFiles();
    QStringList lstFolders{GetDataPath(), stFiles.strStateDir, stFiles.strConfigDir};
    lstFolders.removeDuplicates();
    return lstFolders;
}

// Another instance holds a folder of this run: told (a box with OK, or one
// line on stderr without a display), and this run ends before it writes
// anything there.
int EndSecondInstance(const CInstanceLock &objLock)
{
    const QString strText = GetMsgText(MSG_SECOND_INSTANCE) + QString::number(objLock.HolderPid())
                            + GetMsgText(MSG_SECOND_INSTANCE_FOLDER) + QDir::toNativeSeparators(objLock.HeldFolder())
                            + GetMsgText(MSG_SECOND_INSTANCE_ENDS);
    if (IsInvisiblePlatform()) {
        const QByteArray objLine = QString(strText).replace(QLatin1Char('\n'), QLatin1Char(' ')).toLocal8Bit() + '\n';
        std::fwrite(objLine.constData(), 1, size_t(objLine.size()), stderr);
        std::fflush(stderr);
    } else {
        ShowMsgBox(strText);
    }
    return COMMAND_EXIT_SECOND_INSTANCE;
}

// Without a display a channel that fails (a TCP server that cannot listen)
// says why on stderr, once for each reason: those failed already, and those
// that fail later.
void TellChannelFaults(QApplication &objApp)
{
    struct TOLD_S
    {
        QMutex objMutex;
        QHash<QString, QString> mapTexts;
    };
    auto pTold = std::make_shared<TOLD_S>();
    const auto fnTell = [pTold](const QString &strPortName, quint16 nState) {
        if (nState != PORT_STATE_FAULT)
            return;
        const QString strText = CDlgLinkMgr::PortStateText(strPortName, nState);
        QMutexLocker objLock(&pTold->objMutex);
        if (pTold->mapTexts.value(strPortName) == strText)
            return;
        pTold->mapTexts.insert(strPortName, strText);
        const QByteArray objLine = (strPortName + QStringLiteral(": ") + strText).toLocal8Bit() + '\n';
        std::fwrite(objLine.constData(), 1, size_t(objLine.size()), stderr);
        std::fflush(stderr);
    };
    // Told where the manager reports it: a master's link coming and going
    // wakes no GUI thread that nobody looks at.
    CPortMgr *pMgr = CPortMgr::GetInstance();
    QObject::connect(
        pMgr, &CPortMgr::siPortState, &objApp,
        [fnTell](const QString &strPortName, quint16 nState, qint64) { fnTell(strPortName, nState); },
        Qt::DirectConnection);
    QStringList lstNames;
    {
        QMutexLocker objLock(&PortCfgMutex());
        for (const NET_LINK_PARA_S &stNet : qAsConst(GetNetLinkCfgs()))
            lstNames.append(stNet.Name);
    }
    for (const QString &strName : qAsConst(lstNames))
        fnTell(strName, pMgr->GetPortState(strName));
}

// The folders this run writes to: the data folder's databases, the log and
// the system parameters.
void MakeWritableFolders()
{
    const APP_FILES_S stFiles = GetAppFiles();
    QDir().mkpath(GetDataPath() + "/db_file");
    QDir().mkpath(stFiles.strStateDir + "/log_file");
    QDir().mkpath(stFiles.strConfigDir);
}

// Start-up from the profile on, then the event loop; the exit code of the
// loop, 0 when it never ran. A quit signal ends start-up at the next safe
// point: before and after the profile, after each worker thread, before the
// event loop (which would not see a quit asked for before it runs).
// Headless the window is built but never shown: nothing is painted.
int StartAndRun(QApplication &objApp, RUNTIME_S &stRun, bool bHeadless)
{
    if (QuitRequested())
        return 0;
    // What the channels do before the window's frame log listens (a TLS
    // handshake, the first polls) is shown there once it does.
    CPortMgr::HoldEarlyFrames();
    if (QFile::exists(g_stSysPara.ConfigFile))
        OpenStartupProfile(g_stSysPara.ConfigFile);
    if (QuitRequested())
        return 0;

    SetAppStartMSecs();
    CBackCommMgr::GetInstance()->StartLink();
    // The core services call into the device manager, so it starts first.
    stRun.pDeviceMgrThread = StartAndWait<CDeviceMgrThread>();
    if (QuitRequested())
        return 0;
    if (IsInvisiblePlatform())
        TellChannelFaults(objApp);
    stRun.pCoreFuncThread = StartAndWait<CCoreFuncThread>();
    if (QuitRequested())
        return 0;
    // Said once per run of failures, over the window, while evaluation goes on.
    QObject::connect(CCoreFunc::GetInstance(), &CCoreFunc::siAlarmStoreFailed, &objApp,
                     [](const QString &strFile) { ShowToast(GetMsgText(MSG_ALARM_DB_FAILED) + strFile); });
    QObject::connect(CCoreFunc::GetInstance(), &CCoreFunc::siHisStoreFailed, &objApp,
                     [](const QString &strFile) { ShowToast(GetMsgText(MSG_HIS_DB_FAILED) + strFile); });
    CDeviceAgent::GetInstance();

    // The window may change the project: the base of the modified test is
    // taken first.
    WaitProfileBaseline();
    // Never shown, the window's parts follow no channel or device.
    if (bHeadless)
        HoldWindowFeeds();
    stRun.pMainWidget = std::make_unique<CWTMainWidget>(MainWindowParts());
    CPortMgr::GetInstance()->EndEarlyFramesHold();
    ApplyApplicationFont();
    if (!bHeadless) {
        stRun.pMainWidget->raise();
        stRun.pMainWidget->activateWindow();
        stRun.pMainWidget->slRunModeChanged();
    }
    if (QuitRequested())
        return 0;
    qDebug("Startup Finished");
    return objApp.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // First of all: a SIGTERM or SIGINT from here on ends the program through
    // the shut-down below instead of killing it.
    CQuitSignalNotifier::CatchQuitSignals();
    // A reader of the output that goes away (a closed terminal, the end of a
    // pipe, the one a restarted instance inherited) makes a write fail with
    // EPIPE instead of killing the program with unsaved work.
    ::signal(SIGPIPE, SIG_IGN);

    const QStringList lstArgs = ProgramArguments(argc, argv);
    const COMMAND_LINE_S stCommandLine = PrepareRun(lstArgs, argv[0]);
    if (stCommandLine.enAction != COMMAND_RUN)
        return AnswerCommandLine(stCommandLine);
    // The application object does not exist yet, but the high-DPI attributes
    // must be set before it is created.
    ApplyHighDpiSetting();
    SelectWorkerEventDispatcher();
    // The command line is the program's own: Qt takes no option from it.
    int nQtArgc = 1;
    QApplication objApp(nQtArgc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.korvant.korvant"));

    // Lives until the process ends, as the application's filter.
    static MyNativeEventFilter *const s_pNativeEventFilter = new MyNativeEventFilter;
    objApp.installNativeEventFilter(s_pNativeEventFilter);
    // A quit signal closes an open box with its safe answer, lets no new one
    // wait, and ends every event loop of the GUI thread.
    CQuitSignalNotifier objQuitSignals;
    QObject::connect(&objQuitSignals, &CQuitSignalNotifier::siQuitRequested, &objApp, [] {
        NoteQuitStage("signal seen");
        CPortMgr::HaltChannelsForQuit();
        SetPromptsUnattended(true);
        QCoreApplication::quit();
    });

    CInstanceLock objInstanceLock;
    if (!objInstanceLock.TryLock(WritableFolders()))
        return EndSecondInstance(objInstanceLock);
    MakeWritableFolders();

    InstallFontSubstitutes();
    ApplyApplicationFont();

    SetLogAppDir(GetAppFiles().strStateDir);
    qInstallMessageHandler(LogMessageHandler);
    RegisterRuntimeMetaTypes();
    SelectLocaleCodec();
    LoadAppStyleSheet();
    InstallProgramSeams();
    // Without a display the boxes write to stderr and the log and answer at once.
    SetPromptsUnattended(IsInvisiblePlatform() || QuitRequested());

    // Kept whole: the next start, from any folder, opens the same file.
    if (!stCommandLine.strProfile.isEmpty())
        g_stSysPara.ConfigFile = QFileInfo(stCommandLine.strProfile).absoluteFilePath();
    // Qt's own dialogs and buttons in the language of the run.
    ApplyQtTranslation(g_stSysPara.Language);

    RUNTIME_S stRun;
    const int nExitCode = StartAndRun(objApp, stRun, stCommandLine.bHeadless);
    NoteQuitStage("loop ended");
    // A signal during start-up, before the loop could hear it.
    if (QuitRequested())
        CPortMgr::HaltChannelsForQuit();
    // A start-up cut short may leave the modified test's base still being taken.
    WaitProfileBaseline();

    // The system parameters are written while the workers stop: the file is
    // synced to disk, which on a busy disk takes a while of its own.
    NoteQuitStage("profile baseline");
    std::future<bool> objParaSaved = std::async(std::launch::async, [] {
        const bool bSaved = SaveSysPara();
        NoteQuitStage("parameters written");
        return bSaved;
    });
    // The core services may be waiting on the device manager: stop them first.
    const QDeadlineTimer objWorkersStop(WORKERS_STOP_MS);
    StopWorker(stRun.pCoreFuncThread, objWorkersStop);
    NoteQuitStage("core services stopped");
    StopWorker(stRun.pDeviceMgrThread, objWorkersStop);
    NoteQuitStage("device runtime stopped");
    if (QuitRequested())
        SetPromptsUnattended(true);
    if (!objParaSaved.get()) {
        qWarning("Failed to save the system parameters");
        ShowMsgBox(GetMsgText(MSG_SAVE_PARA_FAILED));
    }
    NoteQuitStage("parameters saved");
    CloseLogFile();
    NoteQuitStage("log closed");
    // The folders are the next instance's from here on.
    objInstanceLock.Unlock();
    if (nExitCode == RESTART_EXIT_CODE)
        StartNewInstance(RestartArguments(lstArgs));
    // A worker still running must not see the process unwind beneath it,
    // and a quit signal asks for the end now, where taking apart the windows
    // of a large project (a flow of many thousands of nodes) would take
    // seconds. Everything is saved, so the process ends here.
    if (ThreadsLeftRunning() > 0 || QuitRequested()) {
        std::fflush(nullptr);
        NoteQuitStage("exit");
        std::_Exit(0);
    }
    return 0;
}
