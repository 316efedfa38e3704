// The korvant program started headless with a profile that makes its start
// long (a flow file of 100,000 or 10,000 nodes, 10,000 devices, a value of
// 200 MB in the profile, a flow naming a node type of 200,000 characters):
// the time the whole load takes (exec to "Startup Finished" and, for a
// flow, to the last node; -1 when it did not come in five minutes), then,
// in runs of their own, the time from SIGTERM to the end of the process
// (-1: not within a minute) when the signal comes while the profile is read
// or a fixed time into the flow's load, and the peak resident size of each
// run. One more case ends a program under load: a slave channel written to
// by 24 libmodbus masters without a pause while 24 busy processes spin (2
// masters and no busy process in the short run). The simulator service's
// case runs the profile of 10,000 devices as the systemd unit does
// (--headless --data-dir) and ends it a second after it is up, as
// `systemctl stop` would.
// Medians of the rounds, and the worst round of the end; "own ms" is the
// median time from the signal to the program's exit call (its quit trace,
// KORVANT_QUIT_TRACE; -1 for a program without one), the rest of "end ms"
// being the system's taking apart of the process. There is no peer program
// for this; an older korvant can be measured in place of the one built
// beside the benchmark for a before and after.
//
// Usage: bench_quitload [rounds, default 3]
//        bench_quitload --short   (one round with small files, for CI)
// KORVANT_BENCH_PROGRAM names another korvant executable to measure;
// KORVANT_BENCH_CASES a comma-separated list of words, to run only the
// cases whose names hold one of them; KORVANT_BENCH_TRACE prints each
// round's quit stages.

#include "model/devicestore.h"
#include "model/portparastore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "support/buildtree.h"
#include "support/loadfixtures.h"
#include "support/peerprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int LOAD_WAIT_MS = 300000;
constexpr int END_WAIT_MS = 60000;

struct CASE_S
{
    const char *szName;
    QString strProfile;
    const char *szSignalLine;   // the signal comes nSignalAfterMs after this line is logged,
    int nSignalAfterMs;         // or after exec when there is no line
    quint16 nMastersPort = 0;   // client loops on this port, a busy process on every core
    const char *szOwnDir = nullptr;   // run as the simulator service: --headless --data-dir <dir>/szOwnDir
};

// The lines the program writes at each stage of a quit when asked to.
const QByteArray QUIT_TRACE = QByteArrayLiteral("quit trace: ");

constexpr int LOAD_MASTERS = 24;
constexpr int LOAD_BUSY = 24;
constexpr int LOAD_WRITES = 20000;

// While it lives: libmodbus masters writing to the port one request after
// the other, and busy processes, as on a loaded machine with masters
// connected.
class CLoad
{
public:
    CLoad(quint16 nPort, int nMasters, int nBusy)
    {
        if (nPort == 0)
            return;
        QStringList lstArgs{"client", QString("tcp:%1").arg(nPort), "1"};
        for (int i = 0; i < LOAD_WRITES; ++i)
            lstArgs << QString("w16:0:%1,%1").arg(i);
        for (int i = 0; i < nMasters; ++i) {
            auto pMaster = std::make_unique<PeerProcess>();
            // Nobody reads what they print: once the slave has gone, a
            // master prints a failure for each of its writes left, which the
            // benchmark's own loop would otherwise take in while it waits
            // for the program's end.
            pMaster->process().setStandardOutputFile(QProcess::nullDevice());
            pMaster->start(buildtree::ModbusRtuPeer(), lstArgs);
            vecProcesses.push_back(std::move(pMaster));
        }
        for (int i = 0; i < nBusy; ++i) {
            auto pBusy = std::make_unique<PeerProcess>();
            pBusy->start("sh", {"-c", "while :; do :; done"});
            vecProcesses.push_back(std::move(pBusy));
        }
    }

private:
    std::vector<std::unique_ptr<PeerProcess>> vecProcesses;
};

// Where the case's run writes its parameters and log.
QString RunDir(const CASE_S &stCase, const QString &strDir)
{
    return stCase.szOwnDir ? strDir + "/" + stCase.szOwnDir : strDir;
}

struct FIGURES_S
{
    QList<double> lstStartMs;    // exec to "Startup Finished"
    QList<double> lstLoadedMs;   // exec to the flow's last node (flows only)
    QList<double> lstLoadPeak;
    QList<double> lstQuitMs;     // SIGTERM to the end
    QList<double> lstOwnMs;      // SIGTERM to the program's exit call
    QList<double> lstQuitPeak;
};

double Median(QList<double> lstValues)
{
    if (lstValues.isEmpty())
        return -1.0;
    std::sort(lstValues.begin(), lstValues.end());
    return lstValues.at(lstValues.size() / 2);
}

bool WriteFile(const QString &strPath, const QByteArray &objBytes)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::WriteOnly) && objFile.write(objBytes) == objBytes.size();
}

QString LogText(const QString &strDir)
{
    QString strText;
    const QDir objLogDir(strDir + "/log_file");
    for (const QString &strName : objLogDir.entryList({"Korvant_Log_*.txt"}, QDir::Files, QDir::Name)) {
        // An old program writes lines of hundreds of megabytes: their ends do.
        constexpr qint64 PART = 8 * 1024 * 1024;
        QFile objFile(objLogDir.filePath(strName));
        if (!objFile.open(QIODevice::ReadOnly))
            continue;
        strText += QString::fromUtf8(objFile.read(PART));
        if (objFile.size() > 2 * PART && objFile.seek(objFile.size() - PART))
            strText += QString::fromUtf8(objFile.read(PART));
        else
            strText += QString::fromUtf8(objFile.readAll());
    }
    return strText;
}

void Clean(const QString &strDir)
{
    QFile::remove(strDir + "/app_para.ini");
    QDir(strDir + "/log_file").removeRecursively();
}

bool Start(PeerProcess &objProgram, const QString &strDir, const CASE_S &stCase)
{
    Clean(RunDir(stCase, strDir));
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.insert("QT_QPA_PLATFORM", "offscreen");
    objEnv.insert("KORVANT_QUIT_TRACE", "1");
    objProgram.process().setWorkingDirectory(strDir);
    objProgram.process().setProcessEnvironment(objEnv);
    const QStringList lstArgs = stCase.szOwnDir ? QStringList{"--headless", "--data-dir", RunDir(stCase, strDir)}
                                                : QStringList{};
    return objProgram.start(strDir + "/korvant", lstArgs + QStringList{stCase.strProfile});
}

// Ends the program; the milliseconds from the signal to its end.
double Quit(PeerProcess &objProgram)
{
    QElapsedTimer objClock;
    objClock.start();
    ::kill(pid_t(objProgram.process().processId()), SIGTERM);
    if (!objProgram.waitForEnd(END_WAIT_MS)) {
        objProgram.stop();
        return -1.0;
    }
    return double(objClock.nsecsElapsed()) / 1e6;
}

// The whole load: exec to "Startup Finished" and to "Flow Loaded:".
void MeasureLoad(const CASE_S &stCase, const QString &strDir, bool bFlow, FIGURES_S &stFigures)
{
    PeerProcess objProgram;
    QElapsedTimer objClock;
    objClock.start();
    if (!Start(objProgram, strDir, stCase))
        return;
    const qint64 nPid = objProgram.process().processId();
    double fPeak = 0.0;
    bool bStarted = false;
    QDeadlineTimer objUntil(LOAD_WAIT_MS);
    while (!objUntil.hasExpired() && objProgram.isRunning()) {
        fPeak = std::max(fPeak, PeakResidentMiB(nPid));
        const QString strLog = LogText(RunDir(stCase, strDir));
        if (!bStarted && strLog.contains("Startup Finished")) {
            bStarted = true;
            stFigures.lstStartMs << double(objClock.nsecsElapsed()) / 1e6;
        }
        // A program that loads its flow whole before the window logs no "Flow Loading:".
        if (bStarted && (!strLog.contains("Flow Loading:") || strLog.contains("Flow Loaded:"))) {
            if (bFlow)
                stFigures.lstLoadedMs << double(objClock.nsecsElapsed()) / 1e6;
            break;
        }
        QThread::msleep(20);
    }
    stFigures.lstLoadPeak << std::max(fPeak, PeakResidentMiB(nPid));
    Quit(objProgram);
}

void MeasureQuit(const CASE_S &stCase, const QString &strDir, bool bShort, bool bTrace, FIGURES_S &stFigures)
{
    PeerProcess objProgram;
    if (!Start(objProgram, strDir, stCase))
        return;
    std::unique_ptr<CLoad> pLoad;
    const qint64 nPid = objProgram.process().processId();
    double fPeak = 0.0;
    QDeadlineTimer objLine(LOAD_WAIT_MS);
    while (stCase.szSignalLine && !objLine.hasExpired() && objProgram.isRunning()
           && !LogText(RunDir(stCase, strDir)).contains(stCase.szSignalLine)) {
        fPeak = std::max(fPeak, PeakResidentMiB(nPid));
        QThread::msleep(2);
    }
    pLoad = std::make_unique<CLoad>(stCase.nMastersPort, bShort ? 2 : LOAD_MASTERS, bShort ? 0 : LOAD_BUSY);
    QDeadlineTimer objSignal(stCase.nSignalAfterMs);
    while (!objSignal.hasExpired() && objProgram.isRunning()) {
        fPeak = std::max(fPeak, PeakResidentMiB(nPid));
        QThread::msleep(5);
    }
    fPeak = std::max(fPeak, PeakResidentMiB(nPid));
    // The peak goes on being read while the program winds down.
    QElapsedTimer objClock;
    objClock.start();
    ::kill(pid_t(nPid), SIGTERM);
    QDeadlineTimer objEnd(END_WAIT_MS);
    while (objProgram.isRunning() && !objEnd.hasExpired()) {
        fPeak = std::max(fPeak, PeakResidentMiB(nPid));
        objProgram.waitForEnd(2);
    }
    const double fMs = objProgram.isRunning() ? -1.0 : double(objClock.nsecsElapsed()) / 1e6;
    objProgram.stop();
    if (bTrace)
        std::printf("  round: %.0f ms\n", fMs);
    // The program's own part, to its exit call; the rest is the system's
    // taking apart of the process.
    double fOwnMs = -1.0;
    for (const QByteArray &objLine : objProgram.output().split('\n')) {
        if (!objLine.startsWith(QUIT_TRACE))
            continue;
        if (objLine.startsWith(QUIT_TRACE + QByteArray("exit ")))
            fOwnMs = objLine.mid(objLine.lastIndexOf(' ') + 1).toDouble();
        if (bTrace)
            std::printf("    %s\n", objLine.constData() + QUIT_TRACE.size());
    }
    stFigures.lstOwnMs << fOwnMs;
    stFigures.lstQuitMs << fMs;
    stFigures.lstQuitPeak << fPeak;
}

// One slave channel on a TCP server port that serves LOAD_MASTERS masters.
bool SaveMastersProfile(const QString &strPath, quint16 nPort)
{
    ClearProjectCfg();
    NET_LINK_PARA_S stChannel;
    GetNetLinkCfg("NET1", stChannel);
    stChannel.Name = "NET1";
    stChannel.LinkMode = 1;
    stChannel.TransMode = 2;
    stChannel.LocalPortID = nPort;
    stChannel.MaxLinkNum = 2 * LOAD_MASTERS;
    QList<quint32> lstNew;
    const bool bSaved = SetNetLinkCfg(stChannel) && AddDeviceCfgs({"NET1"}, lstNew, DEV_TYPE_MB_SLAVE, 1, 1) == RESULT_OK
        && SaveProfileToFile(strPath);
    ClearProjectCfg();
    return bSaved;
}

bool SaveDevicesProfile(const QString &strPath, int nChannels, int nUnits)
{
    ClearProjectCfg();
    const quint16 nPort = peers::FreeTcpPort();
    for (int nChannel = 1; nChannel <= nChannels; ++nChannel) {
        NET_LINK_PARA_S stChannel;
        const QString strName = QString("NET%1").arg(nChannel);
        GetNetLinkCfg(strName, stChannel);
        stChannel.Name = strName;
        stChannel.LinkMode = 1;
        stChannel.TransMode = 2;
        stChannel.LocalPortID = nPort;
        if (!SetNetLinkCfg(stChannel))
            return false;
        QList<quint32> lstNew;
        if (AddDeviceCfgs({strName}, lstNew, DEV_TYPE_MB_SLAVE, 1, nUnits) != RESULT_OK)
            return false;
    }
    const bool bSaved = SaveProfileToFile(strPath);
    ClearProjectCfg();
    return bSaved;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication objApp(argc, argv);
    const bool bShort = argc > 1 && QByteArray(argv[1]) == "--short";
    const int nRounds = bShort ? 1 : (argc > 1 ? std::max(1, std::atoi(argv[1])) : 3);
    const int nScale = bShort ? 10 : 1;
    QTemporaryDir objTempDir;
    const QString strDir = objTempDir.path();
    const QString strProgram = qEnvironmentVariable("KORVANT_BENCH_PROGRAM", buildtree::Program());
    if (strDir.isEmpty() || !QFile::copy(strProgram, strDir + "/korvant")) {
        std::fprintf(stderr, "cannot copy the korvant program\n");
        return 1;
    }
    const quint16 nMastersPort = peers::FreeTcpPort();
    // The profile is read right after "Codec For Locale:"; a flow loads for
    // seconds after the profile, in the old way before the window shows.
    const QList<CASE_S> lstCases = {
        {"flow of 100,000 nodes", QString("flow%1.kel").arg(100000 / nScale), nullptr, 2000},
        {"flow of 10,000 nodes", QString("flow%1.kel").arg(10000 / nScale), nullptr, 1000},
        {"10,000 devices", "devices.kel", "Codec For Locale:", 0},
        {"flow path of 200 MB", "longpath.kel", "Codec For Locale:", 0},
        {"remark of 100 MB", "longremark.kel", "Codec For Locale:", 0},
        {"node type of 200,000 chars", "longtype.kel", "Startup Finished", 500},
        {"24 masters writing, busy", "masters.kel", "Startup Finished", 2000, nMastersPort},
        {"simulator service", "devices.kel", "Startup Finished", 1000, 0, "service"},
    };
    // Only the files of the cases that run: the large ones take a while to write.
    const QStringList lstOnly = qEnvironmentVariable("KORVANT_BENCH_CASES").split(',', Qt::SkipEmptyParts);
    QList<CASE_S> lstRun;
    std::copy_if(lstCases.cbegin(), lstCases.cend(), std::back_inserter(lstRun), [&](const CASE_S &stCase) {
        return lstOnly.isEmpty() || std::any_of(lstOnly.cbegin(), lstOnly.cend(), [&](const QString &strWord) {
                   return QString(stCase.szName).contains(strWord);
               });
    });
    const auto bWanted = [&](const QString &strProfile) {
        return std::any_of(lstRun.cbegin(), lstRun.cend(),
                           [&](const CASE_S &stCase) { return stCase.strProfile == strProfile; });
    };
    bool bMade = true;
    for (int nNodes : {100000 / nScale, 10000 / nScale}) {
        const QString strFlow = QString("%1/flow%2.klcc").arg(strDir).arg(nNodes);
        if (bWanted(QString("flow%1.kel").arg(nNodes)))
            bMade = bMade && WriteFile(strFlow, BigFlowText(nNodes))
                    && WriteFile(QString("%1/flow%2.kel").arg(strDir).arg(nNodes), ProfileWithFlow(strFlow));
    }
    // A flow naming a node type no program has, 200,000 characters long: the
    // notice that says so shows on the window at start-up.
    const QString strLongType = strDir + "/longtype.klcc";
    if (bWanted("longtype.kel"))
        bMade = bMade
                && WriteFile(strLongType, "{\"nodes\":[{\"id\":1,\"internal-data\":{\"model-name\":\""
                                              + QByteArray(200000, 'n') + "\"},\"position\":{\"x\":0,\"y\":0}}],"
                                              "\"connections\":[]}\n")
                && WriteFile(strDir + "/longtype.kel", ProfileWithFlow(strLongType));
    bMade = bMade && (!bWanted("masters.kel") || SaveMastersProfile(strDir + "/masters.kel", nMastersPort))
            && (!bWanted("devices.kel") || SaveDevicesProfile(strDir + "/devices.kel", 40, 250 / nScale))
            && (!bWanted("longpath.kel")
                || WriteFile(strDir + "/longpath.kel", ProfileWithLongValue("fwpath", 200 * 1024 * 1024 / nScale)))
            && (!bWanted("longremark.kel")
                || WriteFile(strDir + "/longremark.kel", ProfileWithLongValue("Remarks", 100 * 1024 * 1024 / nScale)));
    if (!bMade) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }
    std::printf("korvant: %s\n%ld CPUs, median of %d rounds\n", qPrintable(strProgram), sysconf(_SC_NPROCESSORS_ONLN),
                nRounds);
    std::printf("%-24s %10s %10s %9s %-34s %9s %9s %9s %9s\n", "case", "start ms", "loaded ms", "peak MiB", "SIGTERM",
                "end ms", "worst ms", "own ms", "peak MiB");
    bool bFailed = false;
    const bool bTrace = qEnvironmentVariableIsSet("KORVANT_BENCH_TRACE");
    for (const CASE_S &stCase : qAsConst(lstRun)) {
        FIGURES_S stFigures;
        const bool bFlow = stCase.strProfile.startsWith("flow");
        for (int nRound = 0; nRound < nRounds; ++nRound) {
            MeasureLoad(stCase, strDir, bFlow, stFigures);
            MeasureQuit(stCase, strDir, bShort, bTrace, stFigures);
        }
        QString strWhen = stCase.szSignalLine ? QString("at \"%1\"").arg(stCase.szSignalLine)
                                             : QString("%1 ms after exec").arg(stCase.nSignalAfterMs);
        if (stCase.szSignalLine && stCase.nSignalAfterMs > 0)
            strWhen = QString("%1 ms after \"%2\"").arg(stCase.nSignalAfterMs).arg(stCase.szSignalLine);
        const double fWorstMs = stFigures.lstQuitMs.contains(-1.0)
                                    ? -1.0
                                    : *std::max_element(stFigures.lstQuitMs.cbegin(), stFigures.lstQuitMs.cend());
        std::printf("%-24s %10.0f %10.0f %9.0f %-34s %9.0f %9.0f %9.0f %9.0f\n", stCase.szName,
                    Median(stFigures.lstStartMs), Median(stFigures.lstLoadedMs), Median(stFigures.lstLoadPeak),
                    qPrintable(strWhen), Median(stFigures.lstQuitMs), fWorstMs, Median(stFigures.lstOwnMs),
                    Median(stFigures.lstQuitPeak));
        bFailed = bFailed || stFigures.lstQuitMs.contains(-1.0);
    }
    if (bFailed)
        std::fprintf(stderr, "some runs did not end within %d ms of SIGTERM\n", END_WAIT_MS);
    return bFailed ? 1 : 0;
}
