// Modbus/TCP Security against plain Modbus TCP, from one run: the real
// korvant, started headless with a profile of three TCP server channels
// that hold the same simulated slave, two plain (twins) and one with TLS,
// answers our master channel (the port manager and its port thread, in this
// process). For each: answers a second, one request at a time and with a
// window of 15, the CPU time of both processes for each answer, and the
// allocations of this process for each answer (malloc, calloc and realloc
// calls, which operator new makes too); medians of interleaved rounds, each
// round run unpinned and with both processes pinned to 2 cores; the twin
// plain channel's ratio to the first, round by round, shows how far two
// equal runs differ here. Then the TLS data path alone, in this thread: a
// client and a server link over loopback exchanging windows of 15 requests,
// plain and TLS: CPU, allocations and records for each answer. Then the TLS
// handshake on loopback: a full one and a resumed one, median and worst of
// many. Last, a flood of 200 TLS hellos a second on the TLS channel while a
// master polls the plain channel every 10 ms: the plain channel's median,
// p99 and worst latency beside rounds without the flood, and the CPU of
// both processes.
//
// The pinned rounds use the machine's last two cores, or those that
// KORVANT_BENCH_CPUS2 lists (a taskset list); the unpinned ones the cores
// the benchmark was started on. KORVANT_BENCH_PROGRAM names another korvant
// to measure (an older build, for a figure before a change).
//     bench_tls [requests a round, default 4000] [rounds, default 5]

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
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "comm/tcplink.h"

#include <openssl/crypto.h>

#include <arpa/inet.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>

// Every allocation of the process counted: the C library's allocator under
// a counter. Libraries call these through their link tables, so Qt's,
// OpenSSL's and operator new's allocations all pass here.
namespace {
std::atomic<quint64> g_nAllocations{0};
}

extern "C" {
void *__libc_malloc(size_t nSize);
void *__libc_calloc(size_t nCount, size_t nSize);
void *__libc_realloc(void *pOld, size_t nSize);

void *malloc(size_t nSize)
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(nSize);
}

void *calloc(size_t nCount, size_t nSize)
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(nCount, nSize);
}

void *realloc(void *pOld, size_t nSize)
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pOld, nSize);
}
}

namespace {

// OpenSSL's own allocations, counted apart: the library takes its allocator
// from here, set before its first allocation, and these do not pass the
// counter above.
std::atomic<quint64> g_nLibraryAllocations{0};

void *LibraryMalloc(size_t nSize, const char *, int)
{
    g_nLibraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(nSize);
}

void *LibraryRealloc(void *pOld, size_t nSize, const char *, int)
{
    g_nLibraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pOld, nSize);
}

void LibraryFree(void *pData, const char *, int)
{
    free(pData);
}

// Every allocation of the process, the library's too.
quint64 Allocations()
{
    return g_nAllocations.load(std::memory_order_relaxed) + g_nLibraryAllocations.load(std::memory_order_relaxed);
}

quint64 LibraryAllocations()
{
    return g_nLibraryAllocations.load(std::memory_order_relaxed);
}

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

// CPU seconds of the calling thread.
double ThreadCpuSeconds()
{
    timespec stNow {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &stNow);
    return double(stNow.tv_sec) + double(stNow.tv_nsec) / 1e9;
}

// The cores a round runs on; an empty list: those the benchmark was started on.
struct PIN_S
{
    const char *szName;
    QString strCpus;
};

cpu_set_t CpuSet(const QString &strCpus, const cpu_set_t &stStarted)
{
    if (strCpus.isEmpty())
        return stStarted;
    cpu_set_t stSet;
    CPU_ZERO(&stSet);
    for (const QString &strPart : strCpus.split(',', Qt::SkipEmptyParts)) {
        const QStringList lstRange = strPart.split('-');
        for (int i = lstRange.first().toInt(); i <= lstRange.last().toInt(); ++i)
            CPU_SET(i, &stSet);
    }
    return stSet;
}

// Every thread of the processes onto the cores; threads made later inherit
// their maker's.
void Pin(const QList<qint64> &lstPids, const cpu_set_t &stSet)
{
    for (qint64 nPid : lstPids) {
        for (const QString &strTask :
             QDir(QString("/proc/%1/task").arg(nPid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            sched_setaffinity(pid_t(strTask.toInt()), sizeof(stSet), &stSet);
    }
}

struct ROUND_S
{
    double fRate = 0.0;        // answers a second
    double fCpuUs = 0.0;       // CPU of both processes per answer
    double fAllocs = 0.0;      // allocations of this process per answer
    double fLibraryAllocs = 0.0;   // of those, OpenSSL's own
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
    quint64 nAllocsBefore = 0;
    quint64 nAllocs = 0;
    quint64 nLibraryAllocsBefore = 0;
    quint64 nLibraryAllocs = 0;
    const MASTER_READS_S stRun = RunMasterReads(MASTER, nCount, [&](bool bStart) {
        // The counter is read inside the figures taken around it, so their own allocations do not count.
        if (!bStart) {
            nAllocs = Allocations() - nAllocsBefore;
            nLibraryAllocs = LibraryAllocations() - nLibraryAllocsBefore;
        }
        const double fNow = OwnCpuSeconds() + ProcessCpuSeconds(nSlavePid);
        if (bStart) {
            fCpuBefore = fNow;
            nAllocsBefore = Allocations();
            nLibraryAllocsBefore = LibraryAllocations();
        } else {
            fCpu = fNow - fCpuBefore;
        }
    });
    ROUND_S stRound;
    stRound.nFailed = stRun.nFailed;
    stRound.fRate = stRun.nDone * 1e9 / double(stRun.nNs);
    stRound.fCpuUs = stRun.nDone > 0 ? fCpu * 1e6 / stRun.nDone : 0.0;
    stRound.fAllocs = stRun.nDone > 0 ? double(nAllocs) / stRun.nDone : 0.0;
    stRound.fLibraryAllocs = stRun.nDone > 0 ? double(nLibraryAllocs) / stRun.nDone : 0.0;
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

// A connected pair of blocking sockets on 127.0.0.1: the client's end and
// the server's; false on a failure.
bool LoopbackPair(int &nClient, int &nServer)
{
    nClient = nServer = -1;
    const int nListen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in stAddr {};
    stAddr.sin_family = AF_INET;
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLen = sizeof(stAddr);
    if (::bind(nListen, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) == 0 && ::listen(nListen, 1) == 0
        && ::getsockname(nListen, reinterpret_cast<sockaddr *>(&stAddr), &nLen) == 0) {
        nClient = ConnectTo(ntohs(stAddr.sin_port));
        nServer = nClient >= 0 ? ::accept(nListen, nullptr, nullptr) : -1;
    }
    ::close(nListen);
    return nClient >= 0 && nServer >= 0;
}

// Reads from the link until nSize bytes came, waiting on its socket; false
// when the link ended or nothing came for 2 s.
bool ReadFull(CTcpLink &objLink, int nFd, char *pData, int nSize)
{
    int nGot = 0;
    while (nGot < nSize) {
        const qint64 nRead = objLink.Read(pData + nGot, nSize - nGot);
        if (nRead < 0)
            return false;
        nGot += int(nRead);
        pollfd stPoll {nFd, POLLIN, 0};
        if (nRead == 0 && ::poll(&stPoll, 1, 2000) <= 0)
            return false;
    }
    return true;
}

// Both links' handshake, in this thread; false when it did not complete.
bool LinkHandshake(CTcpLink &objClient, int nClient, CTcpLink &objServer, int nServer)
{
    QElapsedTimer objClock;
    objClock.start();
    char arrBuf[64];
    while (!(objClient.Tls()->IsSecured() && objServer.Tls()->IsSecured())) {
        if (objClient.Read(arrBuf, sizeof(arrBuf)) < 0 || objServer.Read(arrBuf, sizeof(arrBuf)) < 0
            || objClock.elapsed() > 3000)
            return false;
        pollfd arrPoll[] = {{nClient, POLLIN, 0}, {nServer, POLLIN, 0}};
        ::poll(arrPoll, 2, 10);
    }
    // The server's session tickets, which follow its handshake.
    pollfd stPoll {nClient, POLLIN, 0};
    while (::poll(&stPoll, 1, 50) > 0 && objClient.Read(arrBuf, sizeof(arrBuf)) == 0) {
    }
    return true;
}

struct PATH_ROUND_S
{
    double fRate = 0.0;        // answers a second
    double fCpuUs = 0.0;       // of this thread, both ends, per answer
    double fAllocs = 0.0;      // per answer
    double fLibraryAllocs = 0.0;   // of those, OpenSSL's own
    double fBytes = 0.0;       // the answers' bytes on the wire, per answer
    int nWrong = 0;            // answers missing or not their request's
};

constexpr int WINDOW = 15;
constexpr int REQUEST_SIZE = 12;
constexpr int ANSWER_SIZE = 11;

quint64 BytesReceived(int nFd)
{
    tcp_info stInfo {};
    socklen_t nLen = sizeof(stInfo);
    return ::getsockopt(nFd, IPPROTO_TCP, TCP_INFO, &stInfo, &nLen) == 0 ? stInfo.tcpi_bytes_received : 0;
}

// nWindows windows of 15 reads: the client sends a window in one write, as
// our master does; the server answers each request with a write of its
// own, as our slave does; each answer is checked against its request.
PATH_ROUND_S PathRound(CTcpLink &objClient, int nClient, CTcpLink &objServer, int nServer, int nWindows)
{
    char arrRequests[WINDOW * REQUEST_SIZE];
    char arrAnswers[WINDOW * ANSWER_SIZE];
    PATH_ROUND_S stRound;
    const quint64 nBytesBefore = BytesReceived(nClient);
    QElapsedTimer objClock;
    objClock.start();
    const double fCpuBefore = ThreadCpuSeconds();
    const quint64 nAllocsBefore = Allocations();
    const quint64 nLibraryAllocsBefore = LibraryAllocations();
    int nDone = 0;
    for (int nWindow = 0; nWindow < nWindows; ++nWindow) {
        for (int i = 0; i < WINDOW; ++i) {
            const quint16 nTrans = quint16(nWindow * WINDOW + i);
            const unsigned char arrRequest[REQUEST_SIZE] = {quint8(nTrans >> 8), quint8(nTrans), 0, 0, 0, 6,
                                                            1, 3, 0, 0, 0, 1};
            std::memcpy(arrRequests + i * REQUEST_SIZE, arrRequest, REQUEST_SIZE);
        }
        if (!objClient.Write(arrRequests, sizeof(arrRequests))
            || !ReadFull(objServer, nServer, arrRequests, sizeof(arrRequests)))
            break;
        for (int i = 0; i < WINDOW; ++i) {
            // The register holds the low byte of the transaction, twice.
            const char *pRequest = arrRequests + i * REQUEST_SIZE;
            const char arrAnswer[ANSWER_SIZE] = {pRequest[0], pRequest[1], 0, 0, 0, 5, 1, 3, 2, pRequest[1],
                                                 pRequest[1]};
            objServer.Write(arrAnswer, ANSWER_SIZE);
        }
        if (!ReadFull(objClient, nClient, arrAnswers, sizeof(arrAnswers)))
            break;
        for (int i = 0; i < WINDOW; ++i) {
            const quint16 nTrans = quint16(nWindow * WINDOW + i);
            const char *pAnswer = arrAnswers + i * ANSWER_SIZE;
            const bool bMatches = quint8(pAnswer[0]) == quint8(nTrans >> 8) && quint8(pAnswer[1]) == quint8(nTrans)
                                  && quint8(pAnswer[9]) == quint8(nTrans) && quint8(pAnswer[10]) == quint8(nTrans);
            stRound.nWrong += bMatches ? 0 : 1;
        }
        nDone += WINDOW;
    }
    const quint64 nAllocs = Allocations() - nAllocsBefore;
    const quint64 nLibraryAllocs = LibraryAllocations() - nLibraryAllocsBefore;
    const double fCpu = ThreadCpuSeconds() - fCpuBefore;
    const qint64 nNs = std::max<qint64>(1, objClock.nsecsElapsed());
    stRound.nWrong += nWindows * WINDOW - nDone;
    if (nDone > 0) {
        stRound.fRate = nDone * 1e9 / double(nNs);
        stRound.fCpuUs = fCpu * 1e6 / nDone;
        stRound.fAllocs = double(nAllocs) / nDone;
        stRound.fLibraryAllocs = double(nLibraryAllocs) / nDone;
        stRound.fBytes = double(BytesReceived(nClient) - nBytesBefore) / nDone;
    }
    return stRound;
}

// A client and a server link on one loopback connection, plain or TLS.
struct LinkPair
{
    int nClient = -1;
    int nServer = -1;
    std::unique_ptr<CTcpLink> pClient;
    std::unique_ptr<CTcpLink> pServer;

    bool Open(const std::shared_ptr<CTlsContext> &pClientCtx, const std::shared_ptr<CTlsContext> &pServerCtx)
    {
        if (!LoopbackPair(nClient, nServer))
            return false;
        pClient = std::make_unique<CTcpLink>(nClient);
        pServer = std::make_unique<CTcpLink>(nServer);
        pServer->SetLowDelay();
        if (!pClientCtx)
            return true;
        pClient->StartTls(pClientCtx);
        pServer->StartTls(pServerCtx);
        return LinkHandshake(*pClient, nClient, *pServer, nServer);
    }
    PATH_ROUND_S Round(int nWindows) { return PathRound(*pClient, nClient, *pServer, nServer, nWindows); }
};

void ReportPath(const char *szPin, const std::vector<PATH_ROUND_S> &vecPlain, const std::vector<PATH_ROUND_S> &vecTls,
                const QString &strCipher)
{
    const auto fnMedian = [](const std::vector<PATH_ROUND_S> &vecRounds, double PATH_ROUND_S::*pField) {
        QList<double> vecValues;
        for (const PATH_ROUND_S &stRound : vecRounds)
            vecValues.push_back(stRound.*pField);
        return Median(vecValues);
    };
    int nWrong = 0;
    for (const auto *pRounds : {&vecPlain, &vecTls}) {
        for (const PATH_ROUND_S &stRound : *pRounds)
            nWrong += stRound.nWrong;
    }
    const double fPlainRate = fnMedian(vecPlain, &PATH_ROUND_S::fRate);
    const double fTlsRate = fnMedian(vecTls, &PATH_ROUND_S::fRate);
    const double fPlainCpu = fnMedian(vecPlain, &PATH_ROUND_S::fCpuUs);
    const double fTlsCpu = fnMedian(vecTls, &PATH_ROUND_S::fCpuUs);
    const double fPlainBytes = fnMedian(vecPlain, &PATH_ROUND_S::fBytes);
    const double fTlsBytes = fnMedian(vecTls, &PATH_ROUND_S::fBytes);
    std::printf("  %s\n", szPin);
    std::printf("    answers/s    plain %9.1f   TLS %9.1f   TLS/plain %.3f\n", fPlainRate, fTlsRate,
                fPlainRate > 0 ? fTlsRate / fPlainRate : 0.0);
    std::printf("    CPU/answer   plain %7.2f us   TLS %7.2f us   TLS/plain %.3f   (%d answers wrong or missing)\n",
                fPlainCpu, fTlsCpu, fPlainCpu > 0 ? fTlsCpu / fPlainCpu : 0.0, nWrong);
    // A TLS 1.3 record adds its header (5), its content type (1) and its tag (16) to what it carries.
    // OpenSSL 3.0's record layer makes small allocations of its own for
    // every record (three for one written, one for one read), which no
    // caller can spare it; the goal is that ours add none.
    const double fTlsAllocs = fnMedian(vecTls, &PATH_ROUND_S::fAllocs);
    const double fTlsLibraryAllocs = fnMedian(vecTls, &PATH_ROUND_S::fLibraryAllocs);
    std::printf("    allocations/answer   plain %.3f   TLS %.3f: OpenSSL's own %.3f, ours %.3f (goal 0)\n",
                fnMedian(vecPlain, &PATH_ROUND_S::fAllocs), fTlsAllocs, fTlsLibraryAllocs,
                fTlsAllocs - fTlsLibraryAllocs);
    std::printf("    bytes/answer on the wire   plain %.1f   TLS %.1f: %.2f records an answer (%s)\n", fPlainBytes,
                fTlsBytes, (fTlsBytes - fPlainBytes) / 22.0, qPrintable(strCipher));
}

bool WriteProfile(const QString &strPath, quint16 nPlainPort, quint16 nTlsPort, quint16 nTwinPort,
                  const QString &strCertDir)
{
    ClearProjectCfg();
    for (const auto &stChannel :
         {std::pair{"NET1", nPlainPort}, std::pair{"NET2", nTlsPort}, std::pair{"NET3", nTwinPort}}) {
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
    // The same slave on each: unit 1, ten holding registers.
    const QList<quint32> lstSlaves = storefixture::SeedDevices("S NET1 1; S NET2 1; S NET3 1");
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

void Report(const char *szWhat, const std::vector<ROUND_S> &vecPlain, const std::vector<ROUND_S> &vecTls,
            const std::vector<ROUND_S> &vecTwin)
{
    QList<double> vecPlainRate, vecTlsRate, vecPlainCpu, vecTlsCpu, vecPlainAllocs, vecTlsAllocs, vecTwinRate,
        vecTwinCpu, vecPlainLibraryAllocs, vecTlsLibraryAllocs;
    int nFailed = 0;
    for (size_t i = 0; i < vecPlain.size(); ++i) {
        vecPlainRate.push_back(vecPlain[i].fRate);
        vecPlainCpu.push_back(vecPlain[i].fCpuUs);
        vecPlainAllocs.push_back(vecPlain[i].fAllocs);
        vecTlsRate.push_back(vecTls[i].fRate);
        vecTlsCpu.push_back(vecTls[i].fCpuUs);
        vecTlsAllocs.push_back(vecTls[i].fAllocs);
        vecPlainLibraryAllocs.push_back(vecPlain[i].fLibraryAllocs);
        vecTlsLibraryAllocs.push_back(vecTls[i].fLibraryAllocs);
        // Two equal plain runs of the same round: how far figures differ here.
        vecTwinRate.push_back(vecPlain[i].fRate > 0 ? vecTwin[i].fRate / vecPlain[i].fRate : 0.0);
        vecTwinCpu.push_back(vecPlain[i].fCpuUs > 0 ? vecTwin[i].fCpuUs / vecPlain[i].fCpuUs : 0.0);
        nFailed += vecPlain[i].nFailed + vecTls[i].nFailed + vecTwin[i].nFailed;
    }
    const double fPlainRate = Median(vecPlainRate);
    const double fTlsRate = Median(vecTlsRate);
    const double fPlainCpu = Median(vecPlainCpu);
    const double fTlsCpu = Median(vecTlsCpu);
    const auto fnSpread = [](const QList<double> &vecValues) {
        return vecValues.isEmpty() ? std::pair{0.0, 0.0}
                                   : std::pair{*std::min_element(vecValues.begin(), vecValues.end()),
                                               *std::max_element(vecValues.begin(), vecValues.end())};
    };
    const auto [fTwinRateMin, fTwinRateMax] = fnSpread(vecTwinRate);
    const auto [fTwinCpuMin, fTwinCpuMax] = fnSpread(vecTwinCpu);
    std::printf("  %s\n", szWhat);
    std::printf("    answers/s    plain %9.1f   TLS %9.1f   TLS/plain %.3f (at least 0.85)   twin/plain %.2f-%.2f\n",
                fPlainRate, fTlsRate, fPlainRate > 0 ? fTlsRate / fPlainRate : 0.0, fTwinRateMin, fTwinRateMax);
    std::printf("    CPU/answer   plain %7.1f us   TLS %7.1f us   TLS/plain %.3f (at most 1.2)   twin/plain %.2f-%.2f"
                "   (%d failed)\n",
                fPlainCpu, fTlsCpu, fPlainCpu > 0 ? fTlsCpu / fPlainCpu : 0.0, fTwinCpuMin, fTwinCpuMax, nFailed);
    const double fAdded = Median(vecTlsAllocs) - Median(vecPlainAllocs);
    const double fLibraryAdded = Median(vecTlsLibraryAllocs) - Median(vecPlainLibraryAllocs);
    // Medians of different rounds: a difference within rounding shows as none.
    const double fOurs = std::fabs(fAdded - fLibraryAdded) < 0.005 ? 0.0 : fAdded - fLibraryAdded;
    std::printf("    allocations/answer of our master's process   plain %.2f   TLS %.2f   TLS adds %.2f: OpenSSL's own"
                " %.2f, ours %.2f\n",
                Median(vecPlainAllocs), Median(vecTlsAllocs), fAdded, fLibraryAdded, fOurs);
}

} // namespace

int main(int argc, char **argv)
{
    const bool bLibraryCounted = CRYPTO_set_mem_functions(&LibraryMalloc, &LibraryRealloc, &LibraryFree) == 1;
    QCoreApplication objApp(argc, argv);
    qInstallMessageHandler(Quiet);
    RegisterRuntimeMetaTypes();
    // Each line as it is made, also into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int nCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4000;
    const int nRounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    cpu_set_t stStarted;
    CPU_ZERO(&stStarted);
    sched_getaffinity(0, sizeof(stStarted), &stStarted);
    const long nCpus = sysconf(_SC_NPROCESSORS_ONLN);
    const QList<PIN_S> lstPins{
        {"unpinned", QString()},
        {"pinned to 2 cores",
         qEnvironmentVariable("KORVANT_BENCH_CPUS2", QString("%1,%2").arg(std::max(0L, nCpus - 2)).arg(nCpus - 1))}};
    std::printf("started on %d cores; pinned rounds on cores %s\n", CPU_COUNT(&stStarted),
                qPrintable(lstPins.last().strCpus));
    if (!bLibraryCounted)
        std::printf("OpenSSL had allocated before its allocator could be set: its share is not told apart\n");

    QTemporaryDir objDir;
    QString strError;
    if (!objDir.isValid() || !MakeTestCertificates(objDir.path(), "localhost", {"operator"}, strError)) {
        std::fprintf(stderr, "test certificates: %s\n", qPrintable(strError));
        return 1;
    }
    const quint16 nPlainPort = peers::FreeTcpPort();
    const quint16 nTlsPort = peers::FreeTcpPort();
    const quint16 nTwinPort = peers::FreeTcpPort();
    if (!WriteProfile(objDir.filePath("bench.kel"), nPlainPort, nTlsPort, nTwinPort, objDir.path())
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
                        [&] {
                            return peers::IsListening(nPlainPort) && peers::IsListening(nTlsPort)
                                   && peers::IsListening(nTwinPort);
                        },
                        20000)) {
        std::fprintf(stderr, "korvant: %s\n", qPrintable(objSlave.lastError()));
        return 1;
    }
    const qint64 nSlavePid = objSlave.process().processId();
    const QList<qint64> lstPids{nSlavePid, qint64(::getpid())};

    // Warm-up, then interleaved rounds, each unpinned and pinned.
    MasterRound(nSlavePid, nPlainPort, false, objDir.path(), 2, std::min(nCount, 500));
    MasterRound(nSlavePid, nTlsPort, true, objDir.path(), 2, std::min(nCount, 500));
    struct PIN_ROUNDS_S
    {
        std::vector<ROUND_S> vecSyncPlain, vecSyncTls, vecSyncTwin, vecAsyncPlain, vecAsyncTls, vecAsyncTwin;
    };
    std::vector<PIN_ROUNDS_S> vecByPin(size_t(lstPins.size()));
    for (int i = 0; i < nRounds; ++i) {
        for (int nPin = 0; nPin < lstPins.size(); ++nPin) {
            Pin(lstPids, CpuSet(lstPins.at(nPin).strCpus, stStarted));
            PIN_ROUNDS_S &stPin = vecByPin[size_t(nPin)];
            stPin.vecSyncPlain.push_back(MasterRound(nSlavePid, nPlainPort, false, objDir.path(), 2, nCount));
            stPin.vecSyncTls.push_back(MasterRound(nSlavePid, nTlsPort, true, objDir.path(), 2, nCount));
            stPin.vecSyncTwin.push_back(MasterRound(nSlavePid, nTwinPort, false, objDir.path(), 2, nCount));
            stPin.vecAsyncPlain.push_back(MasterRound(nSlavePid, nPlainPort, false, objDir.path(), 3, nCount));
            stPin.vecAsyncTls.push_back(MasterRound(nSlavePid, nTlsPort, true, objDir.path(), 3, nCount));
            stPin.vecAsyncTwin.push_back(MasterRound(nSlavePid, nTwinPort, false, objDir.path(), 3, nCount));
        }
    }
    std::printf("Our master against the real korvant's simulated slave on 127.0.0.1, reads of one holding register,\n"
                "CPU of both processes, medians of %d interleaved rounds of %d\n", nRounds, nCount);
    for (int nPin = 0; nPin < lstPins.size(); ++nPin) {
        const PIN_ROUNDS_S &stPin = vecByPin[size_t(nPin)];
        std::printf("%s\n", lstPins.at(nPin).szName);
        Report("one request at a time, minimum gap 0", stPin.vecSyncPlain, stPin.vecSyncTls, stPin.vecSyncTwin);
        Report("asynchronous, window 15", stPin.vecAsyncPlain, stPin.vecAsyncTls, stPin.vecAsyncTwin);
    }

    TLS_SETUP_S stSetup;
    stSetup.strCAFile = objDir.filePath("ca.pem");
    stSetup.strCertFile = objDir.filePath("client-operator.pem");
    stSetup.strKeyFile = objDir.filePath("client-operator.key");
    TLS_SETUP_S stServerSetup;
    stServerSetup.bServer = true;
    stServerSetup.strCAFile = objDir.filePath("ca.pem");
    stServerSetup.strCertFile = objDir.filePath("server.pem");
    stServerSetup.strKeyFile = objDir.filePath("server.key");
    TLS_SETUP_ERR_EN enError = TLS_SETUP_OK;
    QString strFile;
    const std::shared_ptr<CTlsContext> pShared = CTlsContext::Create(stSetup, enError, strFile);
    const std::shared_ptr<CTlsContext> pServerCtx = CTlsContext::Create(stServerSetup, enError, strFile);

    // The data path alone: interleaved rounds of 200 windows on links kept open.
    constexpr int PATH_WINDOWS = 200;
    std::printf("The TLS data path alone: a client and a server link over loopback in this thread, windows of %d\n"
                "reads, each window one write, each answer one write; CPU of this thread for both ends, medians\n"
                "of %d interleaved rounds of %d windows\n",
                WINDOW, 3 * nRounds, PATH_WINDOWS);
    LinkPair objPlainPair, objTlsPair;
    if (!pShared || !pServerCtx || !objPlainPair.Open(nullptr, nullptr) || !objTlsPair.Open(pShared, pServerCtx)) {
        std::printf("  the links could not be opened\n");
    } else {
        objPlainPair.Round(20);
        objTlsPair.Round(20);
        for (int nPin = 0; nPin < lstPins.size(); ++nPin) {
            Pin({qint64(::getpid())}, CpuSet(lstPins.at(nPin).strCpus, stStarted));
            std::vector<PATH_ROUND_S> vecPlain, vecTls;
            for (int i = 0; i < 3 * nRounds; ++i) {
                vecPlain.push_back(objPlainPair.Round(PATH_WINDOWS));
                vecTls.push_back(objTlsPair.Round(PATH_WINDOWS));
            }
            ReportPath(lstPins.at(nPin).szName, vecPlain, vecTls, objTlsPair.pServer->Tls()->Cipher());
        }
    }

    std::printf("TLS handshake with korvant on loopback, connect to secured (at most 20 ms)\n");
    for (int nPin = 0; nPin < lstPins.size(); ++nPin) {
        Pin(lstPids, CpuSet(lstPins.at(nPin).strCpus, stStarted));
        QList<double> vecFull, vecResumed;
        // A context of its own is a first meeting; the shared one resumes the session before.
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
        std::printf("  %s\n", lstPins.at(nPin).szName);
        std::printf("    full     median %6.2f ms   worst %6.2f ms   (%d)\n", Median(vecFull), fnWorst(vecFull),
                    int(vecFull.size()));
        std::printf("    resumed  median %6.2f ms   worst %6.2f ms   (%d)\n", Median(vecResumed),
                    fnWorst(vecResumed), int(vecResumed.size()));
    }
    Pin(lstPids, stStarted);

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
                "a second on the TLS channel of the same korvant (goal: p99 within 20 ms); CPU of both processes,\n"
                "unpinned\n",
                nRounds, POLL_ROUND_MS / 1000, HELLOS_PER_SECOND);
    ReportLatency("without the flood", vecQuiet, POLL_ROUND_MS);
    ReportLatency("with the flood", vecFlooded, POLL_ROUND_MS);
    return 0;
}

