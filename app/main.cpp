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
#include "comm/runtimerecords.h"
#include "devcfg/languagepicker.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "mainwin/dlgsyspara.h"
#include "mainwin/startupprofile.h"
#include "mainwin/wtmainwidget.h"
#include "services/backcommmgr.h"
#include "services/corefuncthread.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTextCodec>

#include <atomic>
#include <memory>

namespace {

constexpr int MSG_SAVE_PARA_FAILED = 624;
constexpr unsigned long THREAD_STOP_WAIT_MS = 1000;

template <typename Thread>
std::unique_ptr<Thread> StartAndWait()
{
    auto pThread = std::make_unique<Thread>();
    pThread->start();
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
    pThread->quit();
    if (pThread->wait(THREAD_STOP_WAIT_MS))
        return;
    pThread->terminate();
    if (!pThread->wait(THREAD_STOP_WAIT_MS))
        pThread.release();
}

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
    const QStringList objArgs = objParser.positionalArguments();
    for (const QString &strArg : objArgs) {
        if (strArg.contains(".kel"))
            return strArg;
    }
    return QString();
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
    QObject::connect(&objQuitSignals, &CQuitSignalNotifier::siQuitRequested, &objApp, &QCoreApplication::quit);

    const QString strAppDir = QCoreApplication::applicationDirPath();
    QDir().mkpath(GetDataPath() + "/db_file");
    QDir().mkpath(strAppDir + "/log_file");

    InstallFontSubstitutes();
    ApplyApplicationFont();

    SetLogAppDir(strAppDir);
    qInstallMessageHandler(LogMessageHandler);
    RegisterRuntimeMetaTypes();
    SelectLocaleCodec();
    LoadAppStyleSheet();
    CDlgSysPara::SetLanguagePicker(PickLanguage);

    QCommandLineParser objParser;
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
    std::unique_ptr<CCoreFuncThread> pCoreFuncThread = StartAndWait<CCoreFuncThread>();
    CDeviceAgent::GetInstance();

    auto pMainWidget = std::make_unique<CWTMainWidget>();
    ApplyApplicationFont();
    pMainWidget->raise();
    pMainWidget->activateWindow();
    pMainWidget->slRunModeChanged();

    const int nExitCode = objApp.exec();

    // The core services may be waiting on the device manager: stop them first.
    StopThread(pCoreFuncThread);
    StopThread(pDeviceMgrThread);
    if (!SaveSysPara()) {
        qWarning("Failed to save the system parameters");
        ShowMsgBox(GetMsgText(MSG_SAVE_PARA_FAILED));
    }
    CloseLogFile();
    if (nExitCode == RESTART_EXIT_CODE)
        StartNewInstance();
    return 0;
}
