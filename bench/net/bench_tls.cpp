// Modbus/TCP Security against plain Modbus TCP, from one run: the real
// korvant, started headless with a profile of two TCP server channels that
// hold the same simulated slave, one plain and one with TLS, answers our
// master channel (the port manager and its port thread, in this process).
// For each: answers a second, one request at a time and with a window of
// 15, and the CPU time of both processes for each answer; medians of
// interleaved rounds. Then the TLS handshake on loopback: a full one and a
// resumed one, median and worst of many. Last, a flood of 200 TLS hellos a
// second on the TLS channel while a master polls the plain channel every
// 10 ms: the plain channel's median, p99 and worst latency beside rounds
// without the flood, and the CPU of both processes.
//
// Run it pinned to 2 cores, as the figures are meant: the program it starts
// inherits the pinning. KORVANT_BENCH_PROGRAM names another korvant to
// measure (an older build, for a figure before a change).
//     taskset -c 0,1 bench_tls [requests a round, default 4000] [rounds, default 5]

#include "comm/tlscontext.h"
#include "comm/tlssession.h"
#include "comm/tlstestcerts.h"
#include "model/portparastore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/buildtree.h"
#include "masterreads.h"
#include "support/median.h"
#include "support/peerprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <thread>

namespace {

const QString MASTER = QStringLiteral("NET001");
constexpr int HANDSHAKES = 200;

void Quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

// CPU seconds of this process, all threads.
double OwnCpuSeconds()
{
    rusage stUsage {};
    getrusage(RUSAGE_SELF, &stUsage);
    return double(stUsage.ru_utime.tv_sec + stUsage.ru_stime.tv_sec)
           + double(stUsage.ru_utime.tv_usec + stUsage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of another process, from /proc.
double ProcessCpuSeconds(qint64 nPid)
{
    QFile objStat(QString("/proc/%1/stat").arg(nPid));
    if (!objStat.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray objLine = objStat.readAll();
    // The fields after the command name in parentheses: utime is the 14th field, stime the 15th.
    const QList<QByteArray> lstFields = objLine.mid(objLine.lastIndexOf(')') + 2).split(' ');
    if (lstFields.size() < 13)
        return 0.0;
    return (lstFields.at(11).toDouble() + lstFields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

struct ROUND_S
{
    double fRate = 0.0;        // answers a second
    double fCpuUs = 0.0;       // CPU of both processes per answer
    int nFailed = 0;
};

// One round of our master channel against the slave on the port.
ROUND_S MasterRound(qint64 nSlavePid, quint16 nPort, bool bTls, const QString &strCertDir, quint16 nTransMode,
                    int nCount)
{
    NET_LINK_PARA_S stPara;
    GetNetLinkCfg(MASTER, stPara);
    stPara.LinkMode = 0;
    stPara.TransMode = nTransMode;
    stPara.MaxAsynNum = 15;
    stPara.mintv = 0;
    stPara.DesIP = "127.0.0.1";
    stPara.DesPortID = nPort;
    stPara.Tls = bTls ? 1 : 0;
    stPara.TlsCA = strCertDir + "/ca.pem";
    stPara.TlsCert = strCertDir + "/client-operator.pem";
    stPara.TlsKey = strCertDir + "/client-operator.key";
    SetNetLinkCfg(stPara);

    double fCpuBefore = 0.0;
    double fCpu = 0.0;
    const MASTER_READS_S stRun = RunMasterReads(MASTER, nCount, [&](bool bStart) {
        const double fNow = OwnCpuSeconds() + ProcessCpuSeconds(nSlavePid);
        if (bStart)
            fCpuBefore = fNow;
        else
            fCpu = fNow - fCpuBefore;
    });
    ROUND_S stRound;
    stRound.nFailed = stRun.nFailed;
    stRound.fRate = stRun.nDone * 1e9 / double(stRun.nNs);
    stRound.fCpuUs = stRun.nDone > 0 ? fCpu * 1e6 / stRun.nDone : 0.0;
    return stRound;
}

// A blocking connection to the port on 127.0.0.1, for small frames at once; -1 on a failure.
int ConnectTo(quint16 nPort)
{
    const int nFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in stAddr {};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(nPort);
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int nOn = 1;
    ::setsockopt(nFd, IPPROTO_TCP, TCP_NODELAY, &nOn, sizeof(nOn));
    if (::connect(nFd, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0) {
        ::close(nFd);
        return -1;
    }
    return nFd;
}

// One TLS handshake with the slave, on a blocking socket: milliseconds, or
// a negative number when it failed.
double HandshakeMs(quint16 nPort, const std::shared_ptr<CTlsContext> &pContext, bool &bResumed)
{
    QElapsedTimer objClock;
    objClock.start();
    const int nFd = ConnectTo(nPort);
    if (nFd < 0)
        return -1.0;
    CTlsSession objSession(pContext);
    char arrBuf[16 * 1024];
    while (objSession.State() == CTlsSession::TLS_HANDSHAKING) {
        int nOut = 0;
        while ((nOut = objSession.TakeCipher(arrBuf, sizeof(arrBuf))) > 0)
            ::send(nFd, arrBuf, size_t(nOut), MSG_NOSIGNAL);
        pollfd stPoll{nFd, POLLIN, 0};
        if (::poll(&stPoll, 1, 2000) <= 0)
            break;
        const ssize_t nRead = ::recv(nFd, arrBuf, sizeof(arrBuf), 0);
        if (nRead <= 0)
            break;
        objSession.PutCipher(arrBuf, int(nRead));
    }
    // The client's last flight, which completes the server's side.
    int nLast = 0;
    while ((nLast = objSession.TakeCipher(arrBuf, sizeof(arrBuf))) > 0)
        ::send(nFd, arrBuf, size_t(nLast), MSG_NOSIGNAL);
    const double fMs = objClock.nsecsElapsed() / 1e6;
    bResumed = objSession.IsResumed();
    const bool bSecured = objSession.IsSecured();
    // The session ticket comes after the handshake; read it, then end in
    // order so the next handshake may resume.
    pollfd stPoll{nFd, POLLIN, 0};
    while (bSecured && ::poll(&stPoll, 1, 20) > 0) {
        const ssize_t nRead = ::recv(nFd, arrBuf, sizeof(arrBuf), 0);
        if (nRead <= 0)
            break;
        objSession.PutCipher(arrBuf, int(nRead));
        objSession.ReadPlain(arrBuf, sizeof(arrBuf));
    }
    objSession.Shutdown();
    int nOut = 0;
    while ((nOut = objSession.TakeCipher(arrBuf, sizeof(arrBuf))) > 0)
        ::send(nFd, arrBuf, size_t(nOut), MSG_NOSIGNAL);
    ::close(nFd);
    return bSecured ? fMs : -1.0;
}

// A client's first flight, as a flood sends it again and again: each one
// costs the server its key exchange and its certificate's signature.
QByteArray ClientHello(const std::shared_ptr<CTlsContext> &pContext)
{
    CTlsSession objSession(pContext);
    char arrBuf[4096];
    const int nSize = objSession.TakeCipher(arrBuf, sizeof(arrBuf));
    return QByteArray(arrBuf, std::max(0, nSize));
}

// Sends nPerSecond hellos a second, each on a connection of its own, until
// stopped; a connection is closed 100 ms after its hello, unanswered.
class HelloFlood
{
public:
    HelloFlood(quint16 nPort, QByteArray objHello, int nPerSecond)
    {
        objThread = std::thread([this, nPort, objHello, nPerSecond] {
            std::deque<std::pair<qint64, int>> dqOpen;
            QElapsedTimer objClock;
            objClock.start();
            qint64 nSent = 0;
            while (!bStop) {
                const qint64 nNowMs = objClock.elapsed();
                while (nSent < nNowMs * nPerSecond / 1000) {
                    const int nFd = ConnectTo(nPort);
                    if (nFd >= 0) {
                        ::send(nFd, objHello.constData(), size_t(objHello.size()), MSG_NOSIGNAL);
                        dqOpen.emplace_back(nNowMs, nFd);
                    }
                    ++nSent;
                }
                while (!dqOpen.empty() && nNowMs - dqOpen.front().first >= 100) {
                    ::close(dqOpen.front().second);
                    dqOpen.pop_front();
                }
                ::usleep(1000);
            }
            for (const auto &stOpen : dqOpen)
                ::close(stOpen.second);
        });
    }
    ~HelloFlood()
    {
        bStop = true;
        objThread.join();
    }

private:
    std::atomic<bool> bStop{false};
    std::thread objThread;
};

struct LATENCY_ROUND_S
{
    QList<double> vecMs;       // each poll's request to answer
    int nLost = 0;
    double fCpuS = 0.0;        // both processes
};

// A master polling the plain channel every 10 ms for nMs, on a blocking
// socket: the latency of each answer.
LATENCY_ROUND_S PollRound(qint64 nSlavePid, quint16 nPlainPort, int nMs)
{
    LATENCY_ROUND_S stRound;
    const int nFd = ConnectTo(nPlainPort);
    if (nFd < 0)
        return stRound;
    const double fCpuBefore = OwnCpuSeconds() + ProcessCpuSeconds(nSlavePid);
    QElapsedTimer objRound;
    objRound.start();
    quint16 nTransaction = 0;
    while (objRound.elapsed() < nMs) {
        const qint64 nDueNs = objRound.nsecsElapsed() + 10 * 1000 * 1000;
        ++nTransaction;
        const unsigned char arrRequest[] = {quint8(nTransaction >> 8), quint8(nTransaction), 0, 0, 0, 6, 1, 3, 0, 0, 0, 1};
        QElapsedTimer objClock;
        objClock.start();
        ::send(nFd, arrRequest, sizeof(arrRequest), MSG_NOSIGNAL);
        char arrAnswer[64];
        int nGot = 0;
        while (nGot < 11) {
            pollfd stPoll{nFd, POLLIN, 0};
            if (::poll(&stPoll, 1, 1000) <= 0)
                break;
            const ssize_t nRead = ::recv(nFd, arrAnswer + nGot, sizeof(arrAnswer) - size_t(nGot), 0);
            if (nRead <= 0)
                break;
            nGot += int(nRead);
        }
        if (nGot >= 11)
            stRound.vecMs.push_back(objClock.nsecsElapsed() / 1e6);
        else
            ++stRound.nLost;
        const qint64 nLeftNs = nDueNs - objRound.nsecsElapsed();
        if (nLeftNs > 0)
            ::usleep(useconds_t(nLeftNs / 1000));
    }
    stRound.fCpuS = OwnCpuSeconds() + ProcessCpuSeconds(nSlavePid) - fCpuBefore;
    ::close(nFd);
    return stRound;
}

double Percentile(QList<double> vecValues, double fShare)
{
    if (vecValues.isEmpty())
        return 0.0;
    std::sort(vecValues.begin(), vecValues.end());
    return vecValues.at(std::min(int(vecValues.size()) - 1, int(fShare * vecValues.size())));
}

void ReportLatency(const char *szWhat, const std::vector<LATENCY_ROUND_S> &vecRounds, int nMs)
{
    QList<double> vecAll;
    int nLost = 0;
    QList<double> vecCpu;
    for (const LATENCY_ROUND_S &stRound : vecRounds) {
        vecAll += stRound.vecMs;
        nLost += stRound.nLost;
        vecCpu.push_back(stRound.fCpuS * 1000.0 / nMs * 100.0);
    }
    std::printf("  %-22s median %6.2f ms   p99 %6.2f ms   worst %7.2f ms   lost %d of %d   CPU %5.1f %% of a core\n",
                szWhat, Median(vecAll), Percentile(vecAll, 0.99),
                vecAll.isEmpty() ? 0.0 : *std::max_element(vecAll.begin(), vecAll.end()), nLost,
                int(vecAll.size()) + nLost, Median(vecCpu));
}

bool WriteProfile(const QString &strPath, quint16 nPlainPort, quint16 nTlsPort, const QString &strCertDir)
{
    ClearProjectCfg();
    for (const auto &stChannel : {std::pair{"NET1", nPlainPort}, std::pair{"NET2", nTlsPort}}) {
        NET_LINK_PARA_S stPara;
        GetNetLinkCfg(stChannel.first, stPara);
        stPara.LinkMode = 1;
        stPara.TransMode = 2;
        stPara.LocalPortID = stChannel.second;
        stPara.cip = "--";
        if (stChannel.second == nTlsPort) {
            stPara.Tls = 1;
            stPara.TlsCA = strCertDir + "/ca.pem";
            stPara.TlsCert = strCertDir + "/server.pem";
            stPara.TlsKey = strCertDir + "/server.key";
            stPara.TlsRoles = "operator=rw";
        }
        SetNetLinkCfg(stPara);
    }
    // The same slave on both: unit 1, ten holding registers.
    const QList<quint32> lstSlaves = storefixture::SeedDevices("S NET1 1; S NET2 1");
    for (quint32 nSlaveID : lstSlaves) {
        QList<DEVICE_DATA_PARA_S> lstPoints;
        for (quint16 nAddr = 0; nAddr < 10; ++nAddr) {
            DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, nAddr);
            stPoint.VALUE.Coef_a = QString::number(100 + nAddr);
            lstPoints << stPoint;
        }
        storefixture::AppendDataPoints(nSlaveID, lstPoints);
    }
    const bool bSaved = SaveProfileToFile(strPath);
    ClearProjectCfg();
    return bSaved;
}

void Report(const char *szWhat, const std::vector<ROUND_S> &vecPlain, const std::vector<ROUND_S> &vecTls)
{
    QList<double> vecPlainRate, vecTlsRate, vecPlainCpu, vecTlsCpu;
    int nFailed = 0;
    for (const ROUND_S &stRound : vecPlain) {
        vecPlainRate.push_back(stRound.fRate);
        vecPlainCpu.push_back(stRound.fCpuUs);
        nFailed += stRound.nFailed;
    }
    for (const ROUND_S &stRound : vecTls) {
        vecTlsRate.push_back(stRound.fRate);
        vecTlsCpu.push_back(stRound.fCpuUs);
        nFailed += stRound.nFailed;
    }
    const double fPlainRate = Median(vecPlainRate);
    const double fTlsRate = Median(vecTlsRate);
    const double fPlainCpu = Median(vecPlainCpu);
    const double fTlsCpu = Median(vecTlsCpu);
    std::printf("%s\n", szWhat);
    std::printf("  answers/s    plain %9.1f   TLS %9.1f   TLS/plain %.3f (at least 0.7)\n", fPlainRate, fTlsRate,
                fPlainRate > 0 ? fTlsRate / fPlainRate : 0.0);
    std::printf("  CPU/answer   plain %7.1f us   TLS %7.1f us   TLS/plain %.3f (at most 1.5)   (%d failed)\n",
                fPlainCpu, fTlsCpu, fPlainCpu > 0 ? fTlsCpu / fPlainCpu : 0.0, nFailed);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication objApp(argc, argv);
    qInstallMessageHandler(Quiet);
    RegisterRuntimeMetaTypes();
    // Each line as it is made, also into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int nCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4000;
    const int nRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    cpu_set_t stCpus;
    CPU_ZERO(&stCpus);
    sched_getaffinity(0, sizeof(stCpus), &stCpus);
    std::printf("on %d cores (pin with taskset -c 0,1)\n", CPU_COUNT(&stCpus));

    QTemporaryDir objDir;
    QString strError;
    if (!objDir.isValid() || !MakeTestCertificates(objDir.path(), "localhost", {"operator"}, strError)) {
        std::fprintf(stderr, "test certificates: %s\n", qPrintable(strError));
        return 1;
    }
    const quint16 nPlainPort = peers::FreeTcpPort();
    const quint16 nTlsPort = peers::FreeTcpPort();
    if (!WriteProfile(objDir.filePath("bench.kel"), nPlainPort, nTlsPort, objDir.path())
        || !QFile::copy(qEnvironmentVariableIsSet("KORVANT_BENCH_PROGRAM") ? qEnvironmentVariable("KORVANT_BENCH_PROGRAM")
                                                                           : buildtree::Program(),
                        objDir.filePath("korvant"))) {
        std::fprintf(stderr, "the profile or the program could not be put in place\n");
        return 1;
    }
    PeerProcess objSlave;
    objSlave.process().setWorkingDirectory(objDir.path());
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.insert("QT_QPA_PLATFORM", "offscreen");
    objSlave.process().setProcessEnvironment(objEnv);
    if (!objSlave.start(objDir.filePath("korvant"), {"bench.kel"},
                        [&] { return peers::IsListening(nPlainPort) && peers::IsListening(nTlsPort); }, 20000)) {
        std::fprintf(stderr, "korvant: %s\n", qPrintable(objSlave.lastError()));
        return 1;
    }
    const qint64 nSlavePid = objSlave.process().processId();

    // Warm-up, then interleaved rounds.
    MasterRound(nSlavePid, nPlainPort, false, objDir.path(), 2, std::min(nCount, 500));
    MasterRound(nSlavePid, nTlsPort, true, objDir.path(), 2, std::min(nCount, 500));
    std::vector<ROUND_S> vecSyncPlain, vecSyncTls, vecAsyncPlain, vecAsyncTls;
    for (int i = 0; i < nRounds; ++i) {
        vecSyncPlain.push_back(MasterRound(nSlavePid, nPlainPort, false, objDir.path(), 2, nCount));
        vecSyncTls.push_back(MasterRound(nSlavePid, nTlsPort, true, objDir.path(), 2, nCount));
        vecAsyncPlain.push_back(MasterRound(nSlavePid, nPlainPort, false, objDir.path(), 3, nCount));
        vecAsyncTls.push_back(MasterRound(nSlavePid, nTlsPort, true, objDir.path(), 3, nCount));
    }
    std::printf("Our master against the real korvant's simulated slave on 127.0.0.1, reads of one holding register,\n"
                "CPU of both processes, medians of %d interleaved rounds of %d\n", nRounds, nCount);
    Report("one request at a time, minimum gap 0", vecSyncPlain, vecSyncTls);
    Report("asynchronous, window 15", vecAsyncPlain, vecAsyncTls);

    TLS_SETUP_S stSetup;
    stSetup.strCAFile = objDir.filePath("ca.pem");
    stSetup.strCertFile = objDir.filePath("client-operator.pem");
    stSetup.strKeyFile = objDir.filePath("client-operator.key");
    TLS_SETUP_ERR_EN enError = TLS_SETUP_OK;
    QString strFile;
    QList<double> vecFull, vecResumed;
    // A context of its own is a first meeting; the shared one resumes the session before.
    const std::shared_ptr<CTlsContext> pShared = CTlsContext::Create(stSetup, enError, strFile);
    for (int i = 0; i < HANDSHAKES && pShared; ++i) {
        const std::shared_ptr<CTlsContext> pContext =
            i % 2 == 0 ? CTlsContext::Create(stSetup, enError, strFile) : pShared;
        bool bResumed = false;
        const double fMs = HandshakeMs(nTlsPort, pContext, bResumed);
        if (fMs < 0) {
            std::printf("  a handshake failed\n");
            break;
        }
        (bResumed ? vecResumed : vecFull).push_back(fMs);
    }
    const auto fnWorst = [](const QList<double> &vecMs) {
        return vecMs.empty() ? 0.0 : *std::max_element(vecMs.begin(), vecMs.end());
    };
    std::printf("TLS handshake with korvant on loopback, connect to secured (at most 20 ms)\n");
    std::printf("  full     median %6.2f ms   worst %6.2f ms   (%d)\n", Median(vecFull), fnWorst(vecFull),
                int(vecFull.size()));
    std::printf("  resumed  median %6.2f ms   worst %6.2f ms   (%d)\n", Median(vecResumed), fnWorst(vecResumed),
                int(vecResumed.size()));

    // The flood and the polled plain channel, interleaved rounds.
    constexpr int POLL_ROUND_MS = 4000;
    constexpr int HELLOS_PER_SECOND = 200;
    const QByteArray objHello = pShared ? ClientHello(pShared) : QByteArray();
    std::vector<LATENCY_ROUND_S> vecQuiet, vecFlooded;
    for (int i = 0; i < nRounds && !objHello.isEmpty(); ++i) {
        vecQuiet.push_back(PollRound(nSlavePid, nPlainPort, POLL_ROUND_MS));
        HelloFlood objFlood(nTlsPort, objHello, HELLOS_PER_SECOND);
        vecFlooded.push_back(PollRound(nSlavePid, nPlainPort, POLL_ROUND_MS));
    }
    std::printf("A master polling the plain channel every 10 ms, %d rounds of %d s, without and with %d TLS hellos\n"
                "a second on the TLS channel of the same korvant (goal: p99 within 20 ms); CPU of both processes\n",
                nRounds, POLL_ROUND_MS / 1000, HELLOS_PER_SECOND);
    ReportLatency("without the flood", vecQuiet, POLL_ROUND_MS);
    ReportLatency("with the flood", vecFlooded, POLL_ROUND_MS);
    return 0;
}

