// RTU round trips per second over a socat pty pair, with libmodbus's figure
// over the same line from the same run:
//   master: our master polling a libmodbus server, against a libmodbus
//           client polling that server;
//   slave:  a libmodbus client polling our slave port, against the same
//           client polling a libmodbus server.
// Usage: bench_rtupty [round trips, default 500]

#include "comm/portcom.h"
#include "model/portparastore.h"
#include "support/buildtree.h"
#include "support/linkrecords.h"
#include "support/peerprocess.h"
#include "support/socatpair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

// Times reads of a single register over one pty pair, where end B always answers and end A always
// asks. A libmodbus server on B is polled from A by our master and then by the libmodbus client.
// That server is stopped before our slave port takes over B, and a second server started there
// afterwards gives the reference for the slave. Both ends are entered in the shared port
// configuration before a CPortCOM is built on either.
void Quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

void StoreComPort(const QString &strName)
{
    COM_PORT_PARA_S stPara;
    stPara.Name = strName;
    // The list is shared, so the lock is held from here until the function returns.
    QMutexLocker objLock(&PortCfgMutex());
    GetComPortCfgs().append(stPara);
}

LINK_SEND_DATA_S ReadOneRegister(quint16 nSN)
{
    // The data is start address 0 followed by a count of 1 register.
    return UnitRequest(nSN, 3, QByteArray::fromHex("00000001"), 1000);
}

bool StartServer(PeerProcess &objServer, const QString &strDevice)
{
    // The start counts as done only when the server has printed READY, so no client polls a server
    // that is still coming up.
    return objServer.start(buildtree::ModbusRtuPeer(), {"server", strDevice, "1"},
                           [&objServer] { return objServer.output().contains("READY"); });
}

// Round trips per second of the libmodbus client polling whatever answers on the line.
double ClientRate(const QString &strDevice, int nCount)
{
    PeerProcess objClient;
    if (!objClient.start(buildtree::ModbusRtuPeer(), {"client", strDevice, "1", QString("bench:%1").arg(nCount)})
        || !objClient.waitForEnd(120000))
        return 0.0;
    const QList<QByteArray> objWords = objClient.output().trimmed().split(' ');
    // The expected output is three words: BENCH, a second one not used here, and the run's time in
    // milliseconds. Anything else gives a rate of 0, which Report shows as a ratio of 0.
    if (objWords.size() != 3 || objWords.at(0) != "BENCH")
        return 0.0;
    // 500 round trips in 2000 ms give 250 a second. The lower bound of 1 ms keeps a zero time from
    // dividing.
    return nCount * 1000.0 / std::max(1, objWords.at(2).toInt());
}

double OurMasterRate(const QString &strDevice, int nCount, int &nFailed)
{
    CPortCOM objPort(strDevice, PORT_WORK_MASTER);
    objPort.StartWork();
    int nDone = 0;
    nFailed = 0;
    QEventLoop objLoop;
    // Failed results count as done too, so the loop still ends when some requests go wrong;
    // nFailed tells how many did.
    QObject::connect(&objPort, &CPortBase::siRecvData, [&](const QString &, const LINK_RECV_DATA_S &stResult) {
        nFailed += stResult.enResult == LINK_RECV_OK ? 0 : 1;
        if (++nDone == nCount)
            objLoop.quit();
    });
    QList<LINK_SEND_DATA_S> objRequests;
    // The serial number is 16 bits wide, so it starts again at 0 after 65536 requests.
    for (int i = 0; i < nCount; ++i)
        objRequests.append(ReadOneRegister(quint16(i)));
    QElapsedTimer objClock;
    objClock.start();
    // All requests are queued at once and the port sends them at its own pace, so the time
    // includes the gaps it keeps between exchanges.
    objPort.AddSendData(objRequests, false);
    // Ends the wait after two minutes if results are lacking. The rate is then worked out from the
    // nDone results that did arrive, not from nCount.
    QTimer::singleShot(120000, &objLoop, &QEventLoop::quit);
    objLoop.exec();
    const qint64 nMs = std::max<qint64>(1, objClock.elapsed());
    objPort.StopWork();
    return nDone * 1000.0 / nMs;
}

double OurSlaveRate(const QString &strOurDevice, const QString &strClientDevice, int nCount)
{
    CPortCOM objPort(strOurDevice, PORT_WORK_SLAVE);
    objPort.StartWork();
    // Answers every read with register values, as a simulated slave would.
    QObject::connect(&objPort, &CPortBase::siRecvData, [&objPort](const QString &, const LINK_RECV_DATA_S &stRequest) {
        // Starts from a read request for the common fields and keeps the serial number of the
        // request being answered; the function code and data are then replaced by those of the
        // reply.
        LINK_SEND_DATA_S stAnswer = ReadOneRegister(stRequest.nSN);
        stAnswer.nFuncCode = stRequest.nFuncCode;
        // Byte count 2, then one register holding 0x002A, which is 42.
        stAnswer.objData = QByteArray::fromHex("02002A");
        objPort.AddSendData({stAnswer}, false);
    });
    const double fRate = ClientRate(strClientDevice, nCount);
    objPort.StopWork();
    return fRate;
}

void Report(const char *szWhat, double fOurs, double fPeer)
{
    // A ratio above 1 means our side was faster; without a peer figure it is printed as 0 instead
    // of dividing by zero.
    std::printf("%-48s ours %8.1f/s   libmodbus %8.1f/s   ratio %.3f\n", szWhat, fOurs, fPeer,
                fPeer > 0 ? fOurs / fPeer : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication objApp(argc, argv);
    qInstallMessageHandler(Quiet);
    RegisterRuntimeMetaTypes();
    // Text that is not a number reads as 0 and is raised to 1, so at least one round trip is asked
    // for.
    const int nCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;

    SocatPair objPair;
    if (!objPair.start()) {
        std::fprintf(stderr, "socat: %s\n", qPrintable(objPair.lastError()));
        return 1;
    }
    StoreComPort(objPair.pathA());
    StoreComPort(objPair.pathB());

    PeerProcess objServer;
    if (!StartServer(objServer, objPair.pathB())) {
        std::fprintf(stderr, "libmodbus server: %s\n", qPrintable(objServer.lastError()));
        return 1;
    }
    int nFailed = 0;
    const double fOurMaster = OurMasterRate(objPair.pathA(), nCount, nFailed);
    const double fPeerMaster = ClientRate(objPair.pathA(), nCount);
    objServer.stop();

    const double fOurSlave = OurSlaveRate(objPair.pathB(), objPair.pathA(), nCount);
    PeerProcess objSecondServer;
    StartServer(objSecondServer, objPair.pathB());
    const double fPeerSlave = ClientRate(objPair.pathA(), nCount);

    std::printf("RTU round trips over a pty, %d reads of one holding register\n", nCount);
    Report("master polling a libmodbus server", fOurMaster, fPeerMaster);
    std::printf("  (a serial master keeps the line quiet >= 5 ms between exchanges; %d failed)\n", nFailed);
    Report("slave answering a libmodbus client", fOurSlave, fPeerSlave);
    return 0;
}
