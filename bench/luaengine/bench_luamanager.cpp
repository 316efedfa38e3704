// The Lua engine's call rate: MainProc calls per second, and the cost of
// one, for a small script and a 200-line one, each call a round trip to the
// script host process with the time guard's count hook on (as always) and,
// for their cost, the same loop in the stock interpreter; 200 scripts
// called together once per pass of the event loop, as a flow's tick calls
// them, with the processor time of both sides (this process and the script
// hosts) a call; the load of a 100 KB script. Beside the one-at-a-time
// call, the floor of any such round trip: the same bytes to a child process
// and back through two pipes, the child answering at once, nothing else
// done; its parent sleeps in poll for each answer, where a call's caller
// first looks for the answer awake for a short while. Prints figures only.
//
// Usage: bench_luamanager [--call]   (--call: the call and its floor only)

#include "flow/luahostpool.h"
#include "support/buildtree.h"
#include "flow/luamanager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <ctime>

#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <vector>

namespace {

QString SmallScript()
{
    return QStringLiteral("function MainProc(x1,x2,x3,x4,x5,x6,x7,x8)\n"
                          "  return x1+x2, x3*x4, x5-x6, x7/2, x8, 0, 1, 2\nend\n");
}

QString LongScript(int nLines)
{
    QString strBody;
    for (int i = 0; i < nLines; ++i)
        strBody += QStringLiteral("  v = v + math.sin(x%1) * %2\n").arg(i % 8 + 1).arg(i);
    return QStringLiteral("function MainProc(x1,x2,x3,x4,x5,x6,x7,x8)\n  local v = 0\n") + strBody
        + QStringLiteral("  return v,0,0,0,0,0,0,0\nend\n");
}

double CallsPerSecond(CLuaManager &objLua, int nCalls)
{
    QVector<double> vecArgs{1, 2, 3, 4, 5, 6, 7, 8};
    QVector<double> vecResults;
    vecResults.reserve(8);
    QString strErr;
    QElapsedTimer objTimer;
    objTimer.start();
    for (int i = 0; i < nCalls; ++i) {
        vecArgs[0] = i;
        if (!objLua.callFunction(QStringLiteral("MainProc"), vecArgs, vecResults, strErr)) {
            std::printf("call failed: %s\n", qPrintable(strErr));
            return 0;
        }
    }
    return nCalls * 1e9 / double(objTimer.nsecsElapsed());
}

// The stock interpreter running the same script the same number of times.
double PeerCallsPerSecond(const QString &strScript, int nCalls)
{
    QProcess objLua;
    objLua.start(QStringLiteral("lua5.4"), {QStringLiteral("-e"), strScript + QStringLiteral(
        "local t = os.clock() for i = 1, %1 do MainProc(i,2,3,4,5,6,7,8) end print(%1 / (os.clock() - t))").arg(nCalls)});
    if (!objLua.waitForFinished(120000) || objLua.exitCode() != 0)
        return 0;
    return objLua.readAllStandardOutput().trimmed().toDouble();
}

// A bare round trip of a call's bytes (a request of 8 numbers, an answer of
// 8) through two pipes to a child that answers each at once; microseconds.
double PipeRoundTripUs(int nTrips)
{
    constexpr size_t REQUEST_BYTES = 4 + 1 + 12 + 8 * 8;
    constexpr size_t ANSWER_BYTES = 4 + 1 + 4 + 1 + 4 + 8 * 8;
    int anRequests[2];
    int anAnswers[2];
    if (::pipe(anRequests) != 0)
        return 0;
    if (::pipe(anAnswers) != 0) {
        ::close(anRequests[0]);
        ::close(anRequests[1]);
        return 0;
    }
    const pid_t nChild = ::fork();
    if (nChild == 0) {
        ::close(anRequests[1]);
        ::close(anAnswers[0]);
        char acBuffer[256];
        while (::read(anRequests[0], acBuffer, sizeof(acBuffer)) > 0) {
            if (::write(anAnswers[1], acBuffer, ANSWER_BYTES) != ssize_t(ANSWER_BYTES))
                break;
        }
        ::_exit(0);
    }
    ::close(anRequests[0]);
    ::close(anAnswers[1]);
    double fUs = 0;
    if (nChild > 0) {
        char acBuffer[256] = {};
        QElapsedTimer objTimer;
        objTimer.start();
        int nDone = 0;
        for (; nDone < nTrips; ++nDone) {
            if (::write(anRequests[1], acBuffer, REQUEST_BYTES) != ssize_t(REQUEST_BYTES)
                || ::read(anAnswers[0], acBuffer, sizeof(acBuffer)) != ssize_t(ANSWER_BYTES))
                break;
        }
        fUs = nDone == nTrips ? double(objTimer.nsecsElapsed()) / 1e3 / nTrips : 0;
    }
    ::close(anRequests[1]);
    ::close(anAnswers[0]);
    if (nChild > 0)
        ::waitpid(nChild, nullptr, 0);
    return fUs;
}

double ProcessCpuSeconds()
{
    timespec stCpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &stCpu);
    return double(stCpu.tv_sec) + double(stCpu.tv_nsec) / 1e9;
}

// nScripts managers, each called once a round, all in one pass of the event
// loop; the answers awaited before the next round.
void BatchedCalls(int nScripts, int nRounds)
{
    std::vector<std::unique_ptr<CLuaManager>> vecManagers;
    QString strErr;
    for (int i = 0; i < nScripts; ++i) {
        vecManagers.push_back(std::make_unique<CLuaManager>());
        if (!vecManagers.back()->loadScript(SmallScript(), strErr)) {
            std::printf("load failed: %s\n", qPrintable(strErr));
            return;
        }
    }
    const QVector<double> vecArgs{1, 2, 3, 4, 5, 6, 7, 8};
    const double fOwnBefore = ProcessCpuSeconds();
    const double fHostsBefore = CLuaHostPool::Instance()->CpuSeconds();
    QElapsedTimer objTimer;
    objTimer.start();
    for (int nRound = 0; nRound < nRounds; ++nRound) {
        for (auto &pManager : vecManagers)
            pManager->startCall(vecArgs);
        bool bBusy = true;
        while (bBusy) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            bBusy = false;
            for (auto &pManager : vecManagers)
                bBusy = bBusy || pManager->isBusy();
        }
    }
    const double fCalls = double(nScripts) * nRounds;
    const double fWallUs = double(objTimer.nsecsElapsed()) / 1e3 / fCalls;
    const double fOwnUs = (ProcessCpuSeconds() - fOwnBefore) * 1e6 / fCalls;
    const double fHostsUs = (CLuaHostPool::Instance()->CpuSeconds() - fHostsBefore) * 1e6 / fCalls;
    std::printf("%d scripts called together: %6.2f us a call (wall); CPU a call: this process %.2f us, "
                "script hosts %.2f us, together %.2f us\n",
                nScripts, fWallUs, fOwnUs, fHostsUs, fOwnUs + fHostsUs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    CLuaHostPool::SetHostProgram(buildtree::LuaHost());
    const bool bCallOnly = objApp.arguments().contains(QStringLiteral("--call"));
    QString strErr;
    struct { const char *szName; QString strScript; int nCalls; } arrCases[] = {
        {"small script", SmallScript(), 500000},
        {"200-line script", LongScript(200), 20000},
    };
    for (const auto &stCase : arrCases) {
        CLuaManager objLua;
        if (!objLua.loadScript(stCase.strScript, strErr)) {
            std::printf("load failed: %s\n", qPrintable(strErr));
            return 1;
        }
        const double fOurs = CallsPerSecond(objLua, stCase.nCalls);
        const double fPeer = PeerCallsPerSecond(stCase.strScript, stCase.nCalls);
        std::printf("%-16s MainProc calls: %10.0f /s (%6.2f us each)", stCase.szName, fOurs,
                    fOurs > 0 ? 1e6 / fOurs : 0.0);
        if (fPeer > 0)
            std::printf("   lua5.4 loop in Lua: %10.0f /s (ours / peer %.2f)", fPeer, fOurs / fPeer);
        std::printf("\n");
        if (fOurs > 0 && stCase.strScript == SmallScript()) {
            const double fFloorUs = PipeRoundTripUs(stCase.nCalls);
            std::printf("%-16s the same bytes through two pipes to a child and back: %6.2f us "
                        "(a call / this floor %.2f)\n",
                        "floor", fFloorUs, fFloorUs > 0 ? 1e6 / fOurs / fFloorUs : 0.0);
        }
        if (bCallOnly)
            return 0;
    }

    BatchedCalls(200, 500);

    const QString strBig = LongScript(2500);
    CLuaManager objLua;
    QElapsedTimer objTimer;
    objTimer.start();
    const bool bLoaded = objLua.loadScript(strBig, strErr);
    std::printf("load of a %lld KB script: %.2f ms (%s)\n", static_cast<long long>(strBig.toUtf8().size() / 1024),
                double(objTimer.nsecsElapsed()) / 1e6, bLoaded ? "ok" : qPrintable(strErr));
    return 0;
}
