// Modbus/TCP Security on the TCP channels against real peers. Our simulated
// slave on a TLS server channel answers pymodbus's ModbusTlsClient by the
// role in its certificate (a read-only role writing gets exception 01, and
// the denial is counted); openssl s_client is refused without a
// certificate, with one of another CA, an expired one and with TLS 1.1,
// each with its reason in the frame log; bytes that are not TLS, a
// handshake that never ends, an oversized record and a peer closing
// mid-record end their own link only. Our master on a TLS client channel
// polls pymodbus's StartTlsServer, and refuses openssl s_server with an
// expired certificate, one of another CA, a wrong pin and TLS 1.1. The
// certificates are made here: the server's and the clients' with roles as
// a user makes them with "Make Test Certificates…", the others with openssl
// and with this program's generator.

#include "netfixture.h"
#include "scriptedserver.h"

#include "app/elapsedclock.h"
#include "comm/netaddr.h"
#include "comm/portnettcpserver.h"
#include "comm/tlscontext.h"
#include "comm/tlssession.h"
#include "comm/tlstestcerts.h"
#include "device/devicemgr.h"
#include "device/realvaluestore.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/languagescope.h"
#include "support/peerprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

const QString SLAVE_CHANNEL = QStringLiteral("NET1");
const QString MASTER_CHANNEL = QStringLiteral("NET2");
constexpr int WAIT_MS = 10000;
constexpr qint64 DAY_SECS = 86400;

// The certificates of every case, in a folder of their own.
class Pki
{
public:
    bool Make()
    {
        QString strError;
        if (!objDir.isValid() || !MakeTestCertificates(objDir.path(), "localhost", {"operator", "viewer"}, strError)) {
            qWarning("%s", qPrintable(strError));
            return false;
        }
        // An expired client and server, by this program's generator, from the same CA's key made here.
        TLS_CERT_REQ_S stCa;
        stCa.strCommonName = "Expiring CA";
        stCa.bCA = true;
        TLS_CERT_PAIR_S stCaPair, stMade;
        TLS_CERT_REQ_S stOld;
        stOld.strCommonName = "old";
        stOld.nValidFromSecs = -30 * DAY_SECS;
        stOld.nValidForSecs = DAY_SECS;
        if (!MakeTlsCertificate(stCa, nullptr, stCaPair, strError) || !Write("expiring-ca.pem", stCaPair.objCertPem)
            || !MakeTlsCertificate(stOld, &stCaPair, stMade, strError) || !Write("expired.pem", stMade.objCertPem)
            || !Write("expired.key", stMade.objKeyPem))
            return false;
        stOld.bServer = true;
        if (!MakeTlsCertificate(stOld, &stCaPair, stMade, strError) || !Write("expired-server.pem", stMade.objCertPem)
            || !Write("expired-server.key", stMade.objKeyPem))
            return false;
        // A CA of openssl's, with a client and a server of its own, and a
        // set made without roles.
        return Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                        Path("other-ca.key"), "-out", Path("other-ca.pem"), "-subj", "/CN=Other CA", "-days", "2",
                        "-addext", "basicConstraints=critical,CA:TRUE"})
               && Issue("other", "other-ca", "/CN=stranger") && Issue("other-server", "other-ca", "/CN=localhost")
               && MakeRoleFreeSet();
    }
    QString Path(const QString &strName) const { return objDir.filePath(strName); }

private:
    bool Write(const QString &strName, const QByteArray &objData)
    {
        QFile objFile(Path(strName));
        return objFile.open(QIODevice::WriteOnly) && objFile.write(objData) == objData.size();
    }
    bool Openssl(const QStringList &lstArgs)
    {
        PeerProcess objTool;
        if (!objTool.start("openssl", lstArgs) || !objTool.waitForEnd(10000) || objTool.process().exitCode() != 0) {
            qWarning("openssl %s: %s", qPrintable(lstArgs.join(' ')), objTool.output().constData());
            return false;
        }
        return true;
    }
    bool Issue(const QString &strName, const QString &strCa, const QString &strSubject)
    {
        return Openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                        Path(strName + ".key"), "-out", Path(strName + ".csr"), "-subj", strSubject})
               && Openssl({"x509", "-req", "-in", Path(strName + ".csr"), "-CA", Path(strCa + ".pem"), "-CAkey",
                           Path(strCa + ".key"), "-CAcreateserial", "-days", "2", "-out", Path(strName + ".pem")});
    }
    // Test certificates made with no role named: a client without one, under
    // a CA of its own (the made CA keeps no key), as "norole-*".
    bool MakeRoleFreeSet()
    {
        QString strError;
        QTemporaryDir objPlain;
        if (!MakeTestCertificates(objPlain.path(), "localhost", {}, strError))
            return false;
        for (const QString &strFile : TestCertificateFiles({})) {
            if (!QFile::copy(objPlain.filePath(strFile), Path("norole-" + strFile)))
                return false;
        }
        return true;
    }

    QTemporaryDir objDir;
};

// A TLS client of this test's own on a blocking socket: for what no peer
// sends (records cut short or too long) and to see a link stay served.
class TestTlsClient
{
public:
    ~TestTlsClient()
    {
        if (nFd >= 0)
            ::close(nFd);
    }
    bool Connect(quint16 nPort, const std::shared_ptr<CTlsContext> &pContext, bool bHandshake = true)
    {
        nFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in stAddr {};
        stAddr.sin_family = AF_INET;
        stAddr.sin_port = htons(nPort);
        stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(nFd, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0)
            return false;
        return !bHandshake || Handshake(pContext);
    }
    // The TLS handshake on a connection made without one.
    bool Handshake(const std::shared_ptr<CTlsContext> &pContext)
    {
        pSession = std::make_unique<CTlsSession>(pContext);
        QDeadlineTimer objDeadline(WAIT_MS);
        while (pSession->State() == CTlsSession::TLS_HANDSHAKING && !objDeadline.hasExpired()) {
            Flush();
            if (!Pull(100))
                QCoreApplication::processEvents();
        }
        return pSession->IsSecured();
    }
    // One request, and its answer once whole.
    QByteArray Ask(const QByteArray &objRequest)
    {
        pSession->WritePlain(objRequest.constData(), objRequest.size());
        Flush();
        QByteArray objAnswer;
        QDeadlineTimer objDeadline(WAIT_MS);
        while (!objDeadline.hasExpired()) {
            char arrBuf[512];
            int nRead = 0;
            while ((nRead = pSession->ReadPlain(arrBuf, sizeof(arrBuf))) > 0)
                objAnswer.append(arrBuf, nRead);
            if (objAnswer.size() >= 6 && objAnswer.size() >= 6 + (quint8(objAnswer.at(4)) << 8 | quint8(objAnswer.at(5))))
                return objAnswer;
            if (nRead < 0)
                break;
            if (!Pull(50))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return objAnswer;
    }
    // One request on a plain connection, and its answer once whole.
    QByteArray AskPlain(const QByteArray &objRequest)
    {
        SendRaw(objRequest);
        QByteArray objAnswer;
        QDeadlineTimer objDeadline(WAIT_MS);
        while (!objDeadline.hasExpired()) {
            if (objAnswer.size() >= 6 && objAnswer.size() >= 6 + (quint8(objAnswer.at(4)) << 8 | quint8(objAnswer.at(5))))
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            pollfd stPoll{nFd, POLLIN, 0};
            if (::poll(&stPoll, 1, 20) <= 0)
                continue;
            char arrBuf[512];
            const ssize_t nRead = ::recv(nFd, arrBuf, sizeof(arrBuf), 0);
            if (nRead <= 0)
                break;
            objAnswer.append(arrBuf, int(nRead));
        }
        return objAnswer;
    }
    void SendRaw(const QByteArray &objBytes) { ::send(nFd, objBytes.constData(), size_t(objBytes.size()), MSG_NOSIGNAL); }
    void Shut() { ::shutdown(nFd, SHUT_WR); }
    // The server ended the connection within the wait.
    bool WaitClosed(int nWaitMs)
    {
        QDeadlineTimer objDeadline(nWaitMs);
        while (!objDeadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            pollfd stPoll{nFd, POLLIN, 0};
            if (::poll(&stPoll, 1, 20) > 0) {
                char arrBuf[4096];
                if (::recv(nFd, arrBuf, sizeof(arrBuf), 0) <= 0)
                    return true;
            }
        }
        return false;
    }

private:
    void Flush()
    {
        char arrBuf[4096];
        int nOut = 0;
        while ((nOut = pSession->TakeCipher(arrBuf, sizeof(arrBuf))) > 0)
            ::send(nFd, arrBuf, size_t(nOut), MSG_NOSIGNAL);
    }
    bool Pull(int nWaitMs)
    {
        pollfd stPoll{nFd, POLLIN, 0};
        if (::poll(&stPoll, 1, nWaitMs) <= 0)
            return false;
        char arrBuf[4096];
        const ssize_t nRead = ::recv(nFd, arrBuf, sizeof(arrBuf), 0);
        if (nRead <= 0) {
            pSession->PeerEnded();
            return false;
        }
        pSession->PutCipher(arrBuf, int(nRead));
        Flush();
        return true;
    }

    int nFd = -1;
    std::unique_ptr<CTlsSession> pSession;
};

// A TLS server of this test's own, in a thread: it answers every read
// request of one connection with register value 7, each answer a record of
// its own, and the answers to what one read brought in one send, so its
// client gets several records in one read.
class BurstTlsServer
{
public:
    explicit BurstTlsServer(std::shared_ptr<CTlsContext> pContext) : pContext(std::move(pContext))
    {
        nListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in stAddr {};
        stAddr.sin_family = AF_INET;
        stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLen = sizeof(stAddr);
        ::bind(nListen, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr));
        ::listen(nListen, 1);
        ::getsockname(nListen, reinterpret_cast<sockaddr *>(&stAddr), &nLen);
        nPort = ntohs(stAddr.sin_port);
        objThread = std::thread([this] { Serve(); });
    }
    ~BurstTlsServer()
    {
        bStop = true;
        ::shutdown(nListen, SHUT_RDWR);
        objThread.join();
        ::close(nListen);
    }
    quint16 Port() const { return nPort; }

private:
    void Serve()
    {
        const int nFd = ::accept(nListen, nullptr, nullptr);
        if (nFd < 0)
            return;
        CTlsSession objSession(pContext);
        QByteArray objPending;
        char arrBuf[16 * 1024];
        while (!bStop) {
            pollfd stPoll{nFd, POLLIN, 0};
            if (::poll(&stPoll, 1, 100) <= 0)
                continue;
            const ssize_t nRead = ::recv(nFd, arrBuf, sizeof(arrBuf), 0);
            if (nRead <= 0)
                break;
            objSession.PutCipher(arrBuf, int(nRead));
            int nPlain = 0;
            while ((nPlain = objSession.ReadPlain(arrBuf, sizeof(arrBuf))) > 0)
                objPending.append(arrBuf, nPlain);
            // Each whole request: an answer of its own.
            while (objPending.size() >= 12) {
                const QByteArray objAnswer = objPending.left(4) + QByteArray::fromHex("0005") + objPending.mid(6, 2)
                                             + QByteArray::fromHex("020007");
                objPending.remove(0, 12);
                objSession.WritePlain(objAnswer.constData(), objAnswer.size());
            }
            QByteArray objOut;
            int nOut = 0;
            while ((nOut = objSession.TakeCipher(arrBuf, sizeof(arrBuf))) > 0)
                objOut.append(arrBuf, nOut);
            ::send(nFd, objOut.constData(), size_t(objOut.size()), MSG_NOSIGNAL);
        }
        ::close(nFd);
    }

    std::shared_ptr<CTlsContext> pContext;
    int nListen = -1;
    quint16 nPort = 0;
    std::atomic<bool> bStop{false};
    std::thread objThread;
};

std::shared_ptr<CTlsContext> ClientContext(const Pki &objPki, const QString &strName)
{
    TLS_SETUP_S stSetup;
    stSetup.strCAFile = objPki.Path("ca.pem");
    stSetup.strCertFile = objPki.Path(strName + ".pem");
    stSetup.strKeyFile = objPki.Path(strName + ".key");
    TLS_SETUP_ERR_EN enError = TLS_SETUP_OK;
    QString strFile;
    return CTlsContext::Create(stSetup, enError, strFile);
}

// A master channel to nPort that trusts the test CA and shows the operator's
// certificate, with the transmission mode (2 TCP, 3 RTU over TCP) given.
NET_LINK_PARA_S OperatorMasterChannel(const Pki &objPki, quint16 nPort, quint16 nTransMode = 2)
{
    NET_LINK_PARA_S stPara = NetChannel(MASTER_CHANNEL, 0, nTransMode, 0, nPort);
    stPara.Tls = 1;
    stPara.TlsCA = objPki.Path("ca.pem");
    stPara.TlsCert = objPki.Path("client-operator.pem");
    stPara.TlsKey = objPki.Path("client-operator.key");
    return stPara;
}

QByteArray Mbap(quint16 nTransaction, const QByteArray &objPdu, quint8 nUnit = 1)
{
    QByteArray objFrame;
    objFrame.append(char(nTransaction >> 8)).append(char(nTransaction & 0xFF)).append(2, '\0');
    objFrame.append(char((objPdu.size() + 1) >> 8)).append(char((objPdu.size() + 1) & 0xFF)).append(char(nUnit));
    return objFrame + objPdu;
}

// The monotonic source stands still while the scope lasts (moved only by
// AdvanceMonotonicClock); the wall and steady clocks go on.
class FrozenMonotonicClock
{
public:
    FrozenMonotonicClock()
    {
        s_nFrozenMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
        SetMonotonicSource([] { return s_nFrozenMs; });
    }
    ~FrozenMonotonicClock() { SetMonotonicSource(nullptr); }

private:
    static inline qint64 s_nFrozenMs = 0;
};

// The frame log's lines of text for the channel (handshakes, failures).
QStringList TextLines(const RawLog &objLog, const QString &strChannel)
{
    QStringList lstLines;
    for (const RawFrame &stFrame : objLog.lstFrames) {
        if (stFrame.nKind == LINK_INFO_TEXT && stFrame.strPortName == strChannel)
            lstLines << QString::fromUtf8(stFrame.objBytes);
    }
    return lstLines;
}

bool WaitForLine(const RawLog &objLog, const QString &strChannel, const QString &strPart, int nWaitMs = WAIT_MS)
{
    QDeadlineTimer objDeadline(nWaitMs);
    while (!objDeadline.hasExpired()) {
        for (const QString &strLine : TextLines(objLog, strChannel)) {
            if (strLine.contains(strPart))
                return true;
        }
        QTest::qWait(20);
    }
    return false;
}

} // namespace

class TestTlsChannels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void slaveAnswersPymodbusByTheClientsRole_data();
    void slaveAnswersPymodbusByTheClientsRole();
    void readOnlyClientIsAnsweredOnlyItsReads_data();
    void readOnlyClientIsAnsweredOnlyItsReads();
    void connectedClientsShowTheirCertificateAndRole();
    void newMasterIsAnsweredDuringABurstOfIdleConnections_data();
    void newMasterIsAnsweredDuringABurstOfIdleConnections();
    void handshakesBeyondFiftyASecondWaitThenAreRefused_data();
    void handshakesBeyondFiftyASecondWaitThenAreRefused();
    void slaveRefusesHandshakesOutsideTheRules_data();
    void slaveRefusesHandshakesOutsideTheRules();
    void badInputEndsOnlyItsOwnLink_data();
    void badInputEndsOnlyItsOwnLink();
    void masterPollsPymodbusTlsServer();
    void asyncMasterGetsEveryAnswerOfItsWindows();
    void ownMasterAndSlaveMatchEveryAnswerUnderAWindowOf15_data();
    void ownMasterAndSlaveMatchEveryAnswerUnderAWindowOf15();
    void masterTakesNoFrameBeforeItsHandshake();
    void masterRefusesServersOutsideTheRules_data();
    void masterRefusesServersOutsideTheRules();
    void listenErrorSaysWhatALowPortNeeds_data();
    void listenErrorSaysWhatALowPortNeeds();

private:
    // The slave channel with TLS and a simulated slave, unit 1, holding
    // register i = 10 * i; the runtime running in this thread.
    bool StartSlave(const QString &strCa = "ca", const QString &strServer = "server", quint16 nNoRole = 0);
    // The slave channel with TLS and a gateway slave, unit 1, that passes
    // every request on through a master channel to objField.
    bool StartGateway(ScriptedServer &objField);
    bool SetUpSlaveChannel(const QString &strCa, const QString &strServer, quint16 nNoRole);
    bool WaitSlaveListening();

    Pki objPki;
    quint16 nSlavePort = 0;
    // Of the slave channel the next start makes.
    bool bSlaveTls = true;
    quint16 nSlaveMaxLinks = 0;
    LanguageScope *pEnglish = nullptr;
};

void TestTlsChannels::initTestCase()
{
    RegisterRuntimeMetaTypes();
    QVERIFY(objPki.Make());
}

void TestTlsChannels::init()
{
    pEnglish = new LanguageScope(1);
    bSlaveTls = true;
    nSlaveMaxLinks = 0;
    ClearProjectCfg();
    CRealValueStore::GetInstance()->Clear();
}

void TestTlsChannels::cleanup()
{
    CDeviceMgr::DeleteInstance();
    CPortMgr::DeleteInstance();
    ClearProjectCfg();
    CRealValueStore::GetInstance()->Clear();
    delete pEnglish;
    pEnglish = nullptr;
}

bool TestTlsChannels::SetUpSlaveChannel(const QString &strCa, const QString &strServer, quint16 nNoRole)
{
    nSlavePort = peers::FreeTcpPort();
    NET_LINK_PARA_S stPara = NetChannel(SLAVE_CHANNEL, 1, 2, nSlavePort, 502);
    stPara.cip = "--";
    stPara.Tls = bSlaveTls ? 1 : 0;
    stPara.MaxLinkNum = nSlaveMaxLinks;
    stPara.TlsCA = objPki.Path(strCa + ".pem");
    stPara.TlsCert = objPki.Path(strServer + ".pem");
    stPara.TlsKey = objPki.Path(strServer + ".key");
    stPara.TlsRoles = "operator=rw;viewer=r";
    stPara.TlsNoRole = nNoRole;
    return SetNetLinkCfg(stPara);
}

bool TestTlsChannels::WaitSlaveListening()
{
    CDeviceMgr::GetInstance()->LoadAllDevices();
    QDeadlineTimer objDeadline(WAIT_MS);
    while (!objDeadline.hasExpired()) {
        if (CPortMgr::GetInstance()->GetPortState(SLAVE_CHANNEL) == PORT_STATE_CONNECTING && IsListening(nSlavePort))
            return true;
        QTest::qWait(10);
    }
    return false;
}

bool TestTlsChannels::StartSlave(const QString &strCa, const QString &strServer, quint16 nNoRole)
{
    if (!SetUpSlaveChannel(strCa, strServer, nNoRole))
        return false;
    const quint32 nSlaveID = storefixture::SeedDevices("S NET1 1").value(0);
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (quint16 i = 0; i < 10; ++i) {
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, i);
        stPoint.ShowType = SHOW_TYPE_DEC;
        stPoint.PointNum = 0;
        stPoint.VALUE.Coef_a = QString::number(10 * i);
        lstPoints << stPoint;
    }
    storefixture::AppendDataPoints(nSlaveID, lstPoints);
    return WaitSlaveListening();
}

bool TestTlsChannels::StartGateway(ScriptedServer &objField)
{
    if (!objField.Listen() || !SetUpSlaveChannel("ca", "server", 0))
        return false;
    NET_LINK_PARA_S stMaster = NetChannel(MASTER_CHANNEL, 0, 2, 0, objField.Port());
    if (!SetNetLinkCfg(stMaster))
        return false;
    const quint32 nMasterID = storefixture::SeedDevices("M NET2 1").value(0);
    const quint32 nSlaveID = storefixture::SeedDevices("S NET1 1").value(0);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nSlaveID, stCfg);
    stCfg.BindMode = 1;
    stCfg.BindDeviceID = nMasterID;
    SetDeviceCfg(stCfg);
    return WaitSlaveListening()
           && QTest::qWaitFor([] { return CPortMgr::GetInstance()->GetPortState(MASTER_CHANNEL) == PORT_STATE_CONNECTED; },
                              WAIT_MS);
}

void TestTlsChannels::slaveAnswersPymodbusByTheClientsRole_data()
{
    QTest::addColumn<QString>("strClient");    // certificate and key, by name
    QTest::addColumn<QString>("strCa");        // the CA the channel trusts
    QTest::addColumn<int>("nNoRole");
    QTest::addColumn<QByteArrayList>("lstAnswers");
    QTest::addColumn<QString>("strRole");
    QTest::addColumn<int>("nDenied");

    const QByteArrayList lstWrote{"OK 0 10 20", "OK", "OK 555"};
    const QByteArrayList lstDenied{"OK 0 10 20", "EXC 1", "OK 10"};
    QTest::newRow("operator reads and writes") << "client-operator" << "ca" << 0 << lstWrote << "operator" << 0;
    QTest::newRow("viewer reads, its write denied") << "client-viewer" << "ca" << 0 << lstDenied << "viewer" << 1;
    QTest::newRow("no role reads only, by default") << "norole-client" << "norole-ca" << 0 << lstDenied << "(none)" << 1;
    QTest::newRow("no role reads and writes when the channel says so")
        << "norole-client" << "norole-ca" << 1 << lstWrote << "(none)" << 0;
}

void TestTlsChannels::slaveAnswersPymodbusByTheClientsRole()
{
    QFETCH(QString, strClient);
    QFETCH(QString, strCa);
    QFETCH(int, nNoRole);
    QFETCH(QByteArrayList, lstAnswers);
    QFETCH(QString, strRole);
    QFETCH(int, nDenied);

    RawLog objLog(CPortMgr::GetInstance());
    QVERIFY(StartSlave(strCa, strCa == "ca" ? "server" : "norole-server", quint16(nNoRole)));
    PeerProcess objClient;
    QVERIFY(objClient.start(peers::Python(),
                            {peers::Script("pymodbus_tls_client.py"), "--port", QString::number(nSlavePort), "--ca",
                             objPki.Path(strCa + ".pem"), "--cert", objPki.Path(strClient + ".pem"), "--key",
                             objPki.Path(strClient + ".key"), "--op", "read:0:3", "--op", "write:1:555", "--op",
                             "read:1:1"}));
    QVERIFY(objClient.waitForEnd(20000));
    QCOMPARE(objClient.output().trimmed().split('\n'), lstAnswers);
    // The handshake line names the peer and its role; the denial is a frame of its own kind.
    QVERIFY2(WaitForLine(objLog, SLAVE_CHANNEL, "; role: " + strRole + "; TLSv1.3; "),
             qPrintable(TextLines(objLog, SLAVE_CHANNEL).join('\n')));
    QTRY_COMPARE(objLog.Count(LINK_RECV_DENIED), nDenied);
    for (const RawFrame &stFrame : objLog.lstFrames) {
        if (stFrame.nKind == LINK_RECV_DENIED)
            QVERIFY(stFrame.strLinkName.startsWith("127.0.0.1:"));
    }
}

void TestTlsChannels::readOnlyClientIsAnsweredOnlyItsReads_data()
{
    QTest::addColumn<bool>("bGateway");
    QTest::addColumn<QString>("strClient");
    QTest::addColumn<QByteArray>("objPdu");
    QTest::addColumn<bool>("bAllowed");   // false: exception 01 from the channel, and nothing goes on

    const QList<QPair<const char *, QByteArray>> lstReads{
        {"1", "0100000001"}, {"2", "0200000001"}, {"3", "0300000001"}, {"4", "0400000001"}, {"17", "11"},
        {"43/14", "2B0E0100"}};
    const QList<QPair<const char *, QByteArray>> lstOthers{
        {"5", "050001FF00"},          {"6", "0600010007"},         {"8/0 echo", "0800001234"},
        {"8/4 listen only", "0800040000"}, {"15", "0F0000000101" "01"}, {"16", "1000000001020007"},
        {"20", "14070600010000" "0001"}, {"21", "150906000100000001" "0007"}, {"22", "160001FFFF0000"},
        {"23", "17000000010001000102" "0007"}, {"24", "180000"}, {"43/13", "2B0D00"},
        {"65", "410001"},             {"100", "640001"}};
    for (const bool bGateway : {false, true}) {
        const char *szSlave = bGateway ? "gateway" : "simulated";
        for (const auto &stCode : lstReads)
            QTest::addRow("%s, viewer, %s", szSlave, stCode.first)
                << bGateway << "client-viewer" << QByteArray::fromHex(stCode.second) << true;
        for (const auto &stCode : lstOthers)
            QTest::addRow("%s, viewer, %s", szSlave, stCode.first)
                << bGateway << "client-viewer" << QByteArray::fromHex(stCode.second) << false;
    }
    // The role decides: a client that may write reaches the field device with the same codes.
    for (const auto &stCode : lstOthers.mid(0, 4) + lstOthers.mid(lstOthers.size() - 2))
        QTest::addRow("gateway, operator, %s", stCode.first)
            << true << "client-operator" << QByteArray::fromHex(stCode.second) << true;
}

void TestTlsChannels::readOnlyClientIsAnsweredOnlyItsReads()
{
    QFETCH(bool, bGateway);
    QFETCH(QString, strClient);
    QFETCH(QByteArray, objPdu);
    QFETCH(bool, bAllowed);

    RawLog objLog(CPortMgr::GetInstance());
    // The field device answers what reaches it as a device would, and records it.
    ScriptedServer objField;
    objField.fnOnRequest = [&objField](const MbapRequest &stRequest) {
        const quint8 nCode = quint8(stRequest.objPdu.at(0));
        QByteArray objAnswer;
        if (nCode == 1 || nCode == 2)
            objAnswer = QByteArray::fromHex("0101");
        else if (nCode == 3 || nCode == 4)
            objAnswer = QByteArray::fromHex("02002A");
        else if (nCode == 17)
            objAnswer = QByteArray::fromHex("022AFF");
        else if (nCode == 43)
            objAnswer = QByteArray::fromHex("0E01010000010003446576");
        else
            objAnswer = stRequest.objPdu.mid(1);
        objField.Answer(stRequest, char(nCode) + objAnswer);
    };
    QVERIFY(bGateway ? StartGateway(objField) : StartSlave());
    TestTlsClient objClient;
    QVERIFY(objClient.Connect(nSlavePort, ClientContext(objPki, strClient)));
    const QByteArray objAnswer = objClient.Ask(Mbap(9, objPdu));
    QVERIFY2(objAnswer.size() >= 9, objAnswer.toHex().constData());
    const QByteArray objDenied = Mbap(9, QByteArray(1, char(quint8(objPdu.at(0)) | 0x80)) + char(0x01));
    if (!bAllowed) {
        QCOMPARE(objAnswer.toHex(), objDenied.toHex());
        QTRY_COMPARE(objLog.Count(LINK_RECV_DENIED), 1);
        // Nothing went on to the field side, not even later.
        QTest::qWait(50);
        QCOMPARE(objField.lstRequests.size(), 0);
        return;
    }
    QVERIFY2(objAnswer != objDenied, objAnswer.toHex().constData());
    QCOMPARE(objLog.Count(LINK_RECV_DENIED), 0);
    if (bGateway) {
        QCOMPARE(objField.lstRequests.size(), 1);
        QCOMPARE(objField.lstRequests.first().objPdu.toHex(), objPdu.toHex());
    }
}

// The channel tools list a TLS client with its certificate's name and role
// once its handshake is done; before, by its address alone.
void TestTlsChannels::connectedClientsShowTheirCertificateAndRole()
{
    QVERIFY(StartSlave());
    TestTlsClient objClient;
    QVERIFY(objClient.Connect(nSlavePort, nullptr, false));
    const auto peers = [] { return CPortMgr::GetInstance()->GetConnectedPeers(SLAVE_CHANNEL); };
    QTRY_COMPARE(peers().size(), 1);
    QVERIFY2(QRegularExpression("^127\\.0\\.0\\.1:\\d+$").match(peers().first()).hasMatch(), qPrintable(peers().first()));
    QVERIFY(objClient.Handshake(ClientContext(objPki, "client-viewer")));
    QTRY_VERIFY2(QRegularExpression("^127\\.0\\.0\\.1:\\d+\nrole: viewer\nCN=.+$").match(peers().value(0)).hasMatch(),
                 qPrintable(peers().value(0)));
}

void TestTlsChannels::newMasterIsAnsweredDuringABurstOfIdleConnections_data()
{
    QTest::addColumn<bool>("bTls");
    QTest::newRow("plain") << false;
    QTest::newRow("TLS") << true;
}

// A full channel of four: idle connections that have had their time are
// replaced, then a master connects and a burst of idle ones follows before
// it sends (or, on TLS, begins its handshake). The burst is refused, not
// the master.
void TestTlsChannels::newMasterIsAnsweredDuringABurstOfIdleConnections()
{
    QFETCH(bool, bTls);
    constexpr int LINKS = 4;
    constexpr int BURST = 12;
    bSlaveTls = bTls;
    nSlaveMaxLinks = LINKS;
    QSignalSpy objEvents(CPortMgr::GetInstance(), &CPortMgr::siLinkEvent);
    QVERIFY(StartSlave());
    // Connections taken, replaced, refused or timed out: each new one adds one.
    const auto handled = [&objEvents] {
        return CPortMgr::GetInstance()->GetConnectedPeers(SLAVE_CHANNEL).size() + objEvents.size();
    };
    std::vector<std::unique_ptr<TestTlsClient>> vecIdle;
    // Each is taken before the next, as connections from many hosts come.
    const auto connectOne = [&](TestTlsClient &objClient) {
        const int nBefore = handled();
        return objClient.Connect(nSlavePort, nullptr, false)
               && QTest::qWaitFor([&] { return handled() == nBefore + 1; }, WAIT_MS);
    };
    // Idle masters: on TLS, secured and silent (a link still in its
    // handshake is never replaced; its own time-out ends it).
    for (int i = 0; i < LINKS; ++i) {
        vecIdle.push_back(std::make_unique<TestTlsClient>());
        QVERIFY(connectOne(*vecIdle.back()));
        if (bTls)
            QVERIFY(vecIdle.back()->Handshake(ClientContext(objPki, "client-viewer")));
    }
    // The first idle ones have had their time for a request.
    AdvanceMonotonicClock(CPortBase::PARTIAL_REQUEST_MS + 1000);
    objEvents.clear();

    TestTlsClient objMaster;
    QVERIFY(connectOne(objMaster));
    for (int i = 0; i < BURST; ++i) {
        vecIdle.push_back(std::make_unique<TestTlsClient>());
        QVERIFY(connectOne(*vecIdle.back()));
    }
    const QByteArray objRequest = Mbap(1, QByteArray::fromHex("0300020001"));
    if (bTls) {
        QVERIFY(objMaster.Handshake(ClientContext(objPki, "client-operator")));
        QCOMPARE(objMaster.Ask(objRequest).toHex(), QByteArray("0001000000050103020014"));
    } else {
        QCOMPARE(objMaster.AskPlain(objRequest).toHex(), QByteArray("0001000000050103020014"));
    }
    // The burst was refused once only young links were left, and counted.
    int nRefused = 0;
    for (const QList<QVariant> &lstEvent : qAsConst(objEvents))
        nRefused += lstEvent.at(1).value<LINK_EVENT_EN>() == LINK_EVENT_REFUSED ? 1 : 0;
    QVERIFY(nRefused > 0);
}

void TestTlsChannels::handshakesBeyondFiftyASecondWaitThenAreRefused_data()
{
    QTest::addColumn<bool>("bSecondPasses");
    QTest::newRow("within the second: refused after their wait") << false;
    QTest::newRow("the second passes while they wait: taken") << true;
}

void TestTlsChannels::handshakesBeyondFiftyASecondWaitThenAreRefused()
{
    QFETCH(bool, bSecondPasses);
    constexpr int BEYOND = 10;
    const int nAll = CPortNetTCPServer::MAX_HANDSHAKES_PER_SECOND + BEYOND;
    nSlaveMaxLinks = 100;
    QSignalSpy objEvents(CPortMgr::GetInstance(), &CPortMgr::siLinkEvent);
    QVERIFY(StartSlave());
    // The second of the handshakes passes only when the test says so.
    const FrozenMonotonicClock objFrozen;
    // Connections that would each begin a handshake, all at once.
    std::vector<std::unique_ptr<TestTlsClient>> vecClients;
    for (int i = 0; i < nAll; ++i) {
        vecClients.push_back(std::make_unique<TestTlsClient>());
        QVERIFY(vecClients.back()->Connect(nSlavePort, nullptr, false));
    }
    const auto served = [] { return CPortMgr::GetInstance()->GetConnectedPeers(SLAVE_CHANNEL).size(); };
    QTRY_COMPARE(served(), CPortNetTCPServer::MAX_HANDSHAKES_PER_SECOND);
    QTest::qWait(100);
    QCOMPARE(served(), CPortNetTCPServer::MAX_HANDSHAKES_PER_SECOND);
    if (bSecondPasses) {
        AdvanceMonotonicClock(1000);
        // Taken before the first ones' handshakes run out of time (2 s).
        QTRY_VERIFY(served() > CPortNetTCPServer::MAX_HANDSHAKES_PER_SECOND);
        return;
    }
    // They wait up to a second, then are refused and counted (the links
    // taken end later, when their handshakes run out of time).
    const auto refused = [&objEvents] {
        return int(std::count_if(objEvents.cbegin(), objEvents.cend(), [](const QList<QVariant> &lstEvent) {
            return lstEvent.at(1).value<LINK_EVENT_EN>() == LINK_EVENT_REFUSED;
        }));
    };
    QTRY_VERIFY_WITH_TIMEOUT(refused() >= BEYOND, 3000);
    QVERIFY(served() <= CPortNetTCPServer::MAX_HANDSHAKES_PER_SECOND);
}

void TestTlsChannels::slaveRefusesHandshakesOutsideTheRules_data()
{
    QTest::addColumn<QStringList>("lstClientArgs");   // of openssl s_client, besides connect and CA
    QTest::addColumn<QString>("strReason");

    QTest::newRow("no client certificate") << QStringList{} << "TLS handshake failed: no certificate";
    QTest::newRow("client of another CA") << QStringList{"-cert", objPki.Path("other.pem"), "-key", objPki.Path("other.key")}
                                          << "TLS handshake failed: unknown CA";
    QTest::newRow("expired client") << QStringList{"-cert", objPki.Path("expired.pem"), "-key", objPki.Path("expired.key")}
                                    << "TLS handshake failed: expired";
    // Debian's OpenSSL sends TLS 1.1 only at security level 0.
    QTest::newRow("TLS 1.1 offered") << QStringList{"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0", "-cert",
                                                    objPki.Path("client-operator.pem"), "-key",
                                                    objPki.Path("client-operator.key")}
                                     << "TLS handshake failed: protocol version";
}

void TestTlsChannels::slaveRefusesHandshakesOutsideTheRules()
{
    QFETCH(QStringList, lstClientArgs);
    QFETCH(QString, strReason);

    RawLog objLog(CPortMgr::GetInstance());
    QSignalSpy objEvents(CPortMgr::GetInstance(), &CPortMgr::siLinkEvent);
    // The expired client's CA is trusted too, so only its dates can fail it.
    QFile objBoth(objPki.Path("both-ca.pem"));
    if (!objBoth.exists()) {
        QFile objA(objPki.Path("ca.pem"));
        QFile objB(objPki.Path("expiring-ca.pem"));
        QVERIFY(objA.open(QIODevice::ReadOnly) && objB.open(QIODevice::ReadOnly) && objBoth.open(QIODevice::WriteOnly));
        objBoth.write(objA.readAll() + objB.readAll());
        objBoth.close();
    }
    QVERIFY(StartSlave("both-ca"));
    PeerProcess objClient;
    QVERIFY(objClient.start("openssl", QStringList{"s_client", "-connect", QString("127.0.0.1:%1").arg(nSlavePort),
                                                   "-CAfile", objPki.Path("ca.pem")}
                                           + lstClientArgs));
    QVERIFY2(WaitForLine(objLog, SLAVE_CHANNEL, strReason), qPrintable(TextLines(objLog, SLAVE_CHANNEL).join('\n')));
    QVERIFY(objClient.waitForEnd(WAIT_MS));
    // No handshake line, no request: the link ended before either.
    QVERIFY(!TextLines(objLog, SLAVE_CHANNEL).join('\n').contains("TLS handshake: "));
    QCOMPARE(objLog.Count(LINK_RECV_OK), 0);
    // A refused connection, as the link statistics count it.
    QTRY_COMPARE(objEvents.size(), 1);
    QCOMPARE(objEvents.first().at(1).value<LINK_EVENT_EN>(), LINK_EVENT_REFUSED);
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState(SLAVE_CHANNEL), quint16(PORT_STATE_CONNECTING));
}

void TestTlsChannels::badInputEndsOnlyItsOwnLink_data()
{
    QTest::addColumn<QString>("strCase");
    QTest::addColumn<QString>("strReason");
    QTest::addColumn<int>("nEvent");   // the connection event counted; -1: none, the link was served
    QTest::newRow("plain Modbus on a TLS port") << "plain" << "TLS handshake failed: not TLS" << int(LINK_EVENT_REFUSED);
    QTest::newRow("handshake never completes") << "silent" << "TLS handshake failed: handshake not completed in time"
                                               << int(LINK_EVENT_TIMED_OUT);
    QTest::newRow("oversized record") << "oversized" << "TLS link ended: oversized record" << -1;
    QTest::newRow("peer closes mid-record") << "midrecord" << "TLS link ended: closed mid-record" << -1;
}

void TestTlsChannels::badInputEndsOnlyItsOwnLink()
{
    QFETCH(QString, strCase);
    QFETCH(QString, strReason);
    QFETCH(int, nEvent);

    RawLog objLog(CPortMgr::GetInstance());
    QSignalSpy objEvents(CPortMgr::GetInstance(), &CPortMgr::siLinkEvent);
    QVERIFY(StartSlave());
    const std::shared_ptr<CTlsContext> pContext = ClientContext(objPki, "client-operator");
    QVERIFY(pContext);
    // A master served all along on the same channel.
    TestTlsClient objGood;
    QVERIFY(objGood.Connect(nSlavePort, pContext));
    QCOMPARE(objGood.Ask(Mbap(1, QByteArray::fromHex("0300020001"))).toHex(), QByteArray("0001000000050103020014"));

    TestTlsClient objBad;
    QElapsedTimer objClock;
    objClock.start();
    if (strCase == "plain") {
        QVERIFY(objBad.Connect(nSlavePort, pContext, false));
        objBad.SendRaw(Mbap(7, QByteArray::fromHex("0300000001")));
    } else if (strCase == "silent") {
        QVERIFY(objBad.Connect(nSlavePort, pContext, false));
    } else {
        QVERIFY(objBad.Connect(nSlavePort, pContext));
        objBad.SendRaw(strCase == "oversized" ? QByteArray::fromHex("170303ffff") + QByteArray(64, 'x')
                                              : QByteArray::fromHex("1703030040aabbccdd"));
        if (strCase == "midrecord")
            objBad.Shut();
    }
    QVERIFY(objBad.WaitClosed(WAIT_MS));
    QVERIFY2(WaitForLine(objLog, SLAVE_CHANNEL, strReason), qPrintable(TextLines(objLog, SLAVE_CHANNEL).join('\n')));
    // A handshake is bounded as a request begun: about 2 s, not more.
    if (strCase == "silent")
        QVERIFY2(objClock.elapsed() >= 1500 && objClock.elapsed() < 4000, qPrintable(QString::number(objClock.elapsed())));
    QCOMPARE(objLog.Count(LINK_RECV_OK), 1);
    QTRY_COMPARE(objEvents.size(), nEvent < 0 ? 0 : 1);
    if (nEvent >= 0)
        QCOMPARE(int(objEvents.first().at(1).value<LINK_EVENT_EN>()), nEvent);

    // The other master is still served.
    QCOMPARE(objGood.Ask(Mbap(2, QByteArray::fromHex("0300030001"))).toHex(), QByteArray("000200000005010302001e"));
}

void TestTlsChannels::masterPollsPymodbusTlsServer()
{
    PeerProcess objServer;
    const quint16 nPort = peers::FreeTcpPort();
    QVERIFY2(objServer.start(peers::Python(),
                             {peers::Script("pymodbus_tls_server.py"), "--port", QString::number(nPort), "--ca",
                              objPki.Path("ca.pem"), "--cert", objPki.Path("server.pem"), "--key",
                              objPki.Path("server.key")},
                             [&objServer] { return objServer.output().contains("READY"); }),
             qPrintable(objServer.lastError()));
    PortMgrScope objScope;
    RawLog objLog(objScope.Mgr());
    ResultSink objSink;
    NET_LINK_PARA_S stPara = OperatorMasterChannel(objPki, nPort);
    QVERIFY(objScope.ConnectMaster(stPara, &objSink));
    objScope.Mgr()->SendData(MASTER_CHANNEL, {ReadRequest(1, 3, 2, 3), WriteRegisterRequest(2, 5, 4321),
                                             ReadRequest(3, 3, 5, 1)},
                             false);
    QTRY_COMPARE_WITH_TIMEOUT(objSink.lstResults.size(), 3, WAIT_MS);
    QCOMPARE(RegisterValues(objSink.FindSN(1)->objData), QList<quint16>({20, 30, 40}));
    QCOMPARE(objSink.FindSN(2)->enResult, LINK_RECV_OK);
    QCOMPARE(RegisterValues(objSink.FindSN(3)->objData), QList<quint16>({4321}));
    QVERIFY(WaitForLine(objLog, MASTER_CHANNEL, "TLS handshake: CN=localhost; role: (none); TLSv1.3; "));
}

// Our master with fifteen requests in flight: the answers come as records
// of their own, several in one read, and each is taken at once, not at the
// next bytes from the socket.
void TestTlsChannels::asyncMasterGetsEveryAnswerOfItsWindows()
{
    TLS_SETUP_S stSetup;
    stSetup.bServer = true;
    stSetup.strCAFile = objPki.Path("ca.pem");
    stSetup.strCertFile = objPki.Path("server.pem");
    stSetup.strKeyFile = objPki.Path("server.key");
    TLS_SETUP_ERR_EN enError = TLS_SETUP_OK;
    QString strFile;
    BurstTlsServer objServer(CTlsContext::Create(stSetup, enError, strFile));
    ResultSink objSink;
    NET_LINK_PARA_S stPara = OperatorMasterChannel(objPki, objServer.Port(), 3);
    stPara.MaxAsynNum = 15;
    stPara.mintv = 0;
    QVERIFY(SetNetLinkCfg(stPara));
    CPortMgr *pMgr = CPortMgr::GetInstance();
    QVERIFY(pMgr->RegDevice(MASTER_CHANNEL, PORT_WORK_MASTER, &objSink));
    QTRY_COMPARE(pMgr->GetPortState(MASTER_CHANNEL), quint16(PORT_STATE_CONNECTED));
    constexpr int REQUESTS = 300;
    QList<LINK_SEND_DATA_S> lstRequests;
    for (int i = 0; i < REQUESTS; ++i)
        lstRequests << ReadRequest(quint16(i + 1), 3, quint16(i % 10), 1, 2000);
    QElapsedTimer objClock;
    objClock.start();
    pMgr->SendData(MASTER_CHANNEL, lstRequests, false);
    QTRY_COMPARE_WITH_TIMEOUT(objSink.lstResults.size(), REQUESTS, WAIT_MS);
    QCOMPARE(objSink.Count(LINK_RECV_OK), REQUESTS);
    for (int i = 0; i < REQUESTS; ++i)
        QCOMPARE(RegisterValues(objSink.FindSN(quint16(i + 1))->objData), QList<quint16>{7});
    // Waiting for the next bytes would take a time-out of 2 s for a window.
    QVERIFY2(objClock.elapsed() < 3000, qPrintable(QString::number(objClock.elapsed())));
    pMgr->DisconnnectDev(MASTER_CHANNEL, &objSink);
}

void TestTlsChannels::ownMasterAndSlaveMatchEveryAnswerUnderAWindowOf15_data()
{
    QTest::addColumn<bool>("bVaryCount");   // reads of 1 to 10 registers, not 1
    QTest::addColumn<int>("nPastMapEvery"); // every n-th request reads past the map (an exception); 0: none
    QTest::newRow("reads of one register") << false << 0;
    QTest::newRow("reads of one to ten registers") << true << 0;
    QTest::newRow("exceptions among the answers") << true << 3;
}

// Our master with fifteen requests in flight over TLS to our own slave:
// the slave answers each in a record of its own, several arrive in one
// read, and every answer is matched to its request by its transaction and
// carries what that request asked for.
void TestTlsChannels::ownMasterAndSlaveMatchEveryAnswerUnderAWindowOf15()
{
    QFETCH(bool, bVaryCount);
    QFETCH(int, nPastMapEvery);
    QVERIFY(StartSlave());
    ResultSink objSink;
    NET_LINK_PARA_S stPara = OperatorMasterChannel(objPki, nSlavePort, 3);
    stPara.MaxAsynNum = 15;
    stPara.mintv = 0;
    QVERIFY(SetNetLinkCfg(stPara));
    CPortMgr *pMgr = CPortMgr::GetInstance();
    QVERIFY(pMgr->RegDevice(MASTER_CHANNEL, PORT_WORK_MASTER, &objSink));
    QTRY_COMPARE_WITH_TIMEOUT(pMgr->GetPortState(MASTER_CHANNEL), quint16(PORT_STATE_CONNECTED), WAIT_MS);
    constexpr int REQUESTS = 600;
    QList<LINK_SEND_DATA_S> lstRequests;
    QVector<QList<quint16>> vecExpected(REQUESTS + 1);
    for (int i = 0; i < REQUESTS; ++i) {
        const quint16 nSN = quint16(i + 1);
        if (nPastMapEvery != 0 && i % nPastMapEvery == nPastMapEvery - 1) {
            lstRequests << ReadRequest(nSN, 3, 20, 1, 5000);
            continue;
        }
        const quint16 nStart = quint16(i % 10);
        const quint16 nCount = bVaryCount ? quint16(1 + (i * 7) % (10 - nStart)) : 1;
        lstRequests << ReadRequest(nSN, 3, nStart, nCount, 5000);
        for (quint16 nAddr = nStart; nAddr < nStart + nCount; ++nAddr)
            vecExpected[nSN] << quint16(10 * nAddr);
    }
    pMgr->SendData(MASTER_CHANNEL, lstRequests, false);
    QTRY_COMPARE_WITH_TIMEOUT(objSink.lstResults.size(), REQUESTS, WAIT_MS);
    for (quint16 nSN = 1; nSN <= REQUESTS; ++nSN) {
        const LINK_RECV_DATA_S *pResult = objSink.FindSN(nSN);
        QVERIFY2(pResult, qPrintable(QString("no result for request %1").arg(nSN)));
        if (vecExpected.at(nSN).isEmpty()) {
            // Illegal data address.
            QCOMPARE(int(pResult->enResult), int(LINK_RECV_ERR_REPLY));
            QCOMPARE(pResult->objData.toHex(), QByteArray("02"));
            continue;
        }
        QCOMPARE(int(pResult->enResult), int(LINK_RECV_OK));
        QCOMPARE(RegisterValues(pResult->objData), vecExpected.at(nSN));
    }
    // The link stayed secured throughout: the slave's one client is still the operator.
    QCOMPARE(CPortMgr::GetInstance()->GetConnectedPeers(SLAVE_CHANNEL).size(), 1);
    QVERIFY2(CPortMgr::GetInstance()->GetConnectedPeers(SLAVE_CHANNEL).first().contains("role: operator"),
             qPrintable(CPortMgr::GetInstance()->GetConnectedPeers(SLAVE_CHANNEL).first()));
    pMgr->DisconnnectDev(MASTER_CHANNEL, &objSink);
}

// A server that answers in plain Modbus the moment the master connects,
// before any handshake: its frame is no answer, the master's TLS session
// refuses it, and the request it was meant for gets none.
void TestTlsChannels::masterTakesNoFrameBeforeItsHandshake()
{
    ScriptedServer objRogue;
    objRogue.fnOnConnect = [](QTcpSocket *pSocket) {
        pSocket->write(QByteArray::fromHex("000100000005010302002A"));
        pSocket->flush();
    };
    QVERIFY(objRogue.Listen());
    PortMgrScope objScope;
    RawLog objLog(objScope.Mgr());
    ResultSink objSink;
    NET_LINK_PARA_S stPara = OperatorMasterChannel(objPki, objRogue.Port());
    objScope.AddChannel(stPara);
    objScope.Mgr()->RegDevice(MASTER_CHANNEL, 0, &objSink);
    objScope.Mgr()->SendData(MASTER_CHANNEL, {ReadRequest(1, 3, 0, 1)}, false);
    QVERIFY2(WaitForLine(objLog, MASTER_CHANNEL, "TLS handshake failed: not TLS"),
             qPrintable(TextLines(objLog, MASTER_CHANNEL).join('\n')));
    QCOMPARE(objSink.Count(LINK_RECV_OK), 0);
    QCOMPARE(objLog.Count(LINK_RECV_OK), 0);
    objScope.Mgr()->DisconnnectDev(MASTER_CHANNEL, &objSink);
}

void TestTlsChannels::masterRefusesServersOutsideTheRules_data()
{
    QTest::addColumn<QStringList>("lstServerArgs");   // of openssl s_server, besides accept and CA
    QTest::addColumn<QString>("strPinOf");             // the certificate the master pins, if any
    QTest::addColumn<QString>("strReason");            // empty: the master connects

    const QStringList lstGood{"-cert", objPki.Path("server.pem"), "-key", objPki.Path("server.key")};
    QTest::newRow("pinned server") << lstGood << "server.pem" << "";
    QTest::newRow("wrong pin") << lstGood << "client-viewer.pem" << "TLS handshake failed: wrong pin";
    QTest::newRow("server of another CA")
        << QStringList{"-cert", objPki.Path("other-server.pem"), "-key", objPki.Path("other-server.key")} << ""
        << "TLS handshake failed: unknown CA";
    QTest::newRow("expired server")
        << QStringList{"-cert", objPki.Path("expired-server.pem"), "-key", objPki.Path("expired-server.key"),
                       "-cert_chain", objPki.Path("expiring-ca.pem")}
        << "" << "TLS handshake failed: expired";
    QTest::newRow("server of TLS 1.1") << lstGood + QStringList{"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"} << ""
                                       << "TLS handshake failed: protocol version";
}

void TestTlsChannels::masterRefusesServersOutsideTheRules()
{
    QFETCH(QStringList, lstServerArgs);
    QFETCH(QString, strPinOf);
    QFETCH(QString, strReason);

    const quint16 nPort = peers::FreeTcpPort();
    PeerProcess objServer;
    QVERIFY2(objServer.start("openssl",
                             QStringList{"s_server", "-accept", QString("127.0.0.1:%1").arg(nPort), "-CAfile",
                                         objPki.Path("ca.pem"), "-Verify", "1", "-naccept", "1"}
                                 + lstServerArgs,
                             [nPort] { return IsListening(nPort); }),
             qPrintable(objServer.lastError()));
    PortMgrScope objScope;
    RawLog objLog(objScope.Mgr());
    ResultSink objSink;
    NET_LINK_PARA_S stPara = OperatorMasterChannel(objPki, nPort);
    // The expired server's CA is trusted too, so only its dates can fail it.
    stPara.TlsCA = objPki.Path(lstServerArgs.contains("-cert_chain") ? "expiring-ca.pem" : "ca.pem");
    if (!strPinOf.isEmpty()) {
        QFile objCert(objPki.Path(strPinOf));
        QVERIFY(objCert.open(QIODevice::ReadOnly));
        QByteArray objOut;
        PeerProcess objTool;
        QVERIFY(objTool.start("openssl", {"x509", "-noout", "-fingerprint", "-sha256", "-in", objPki.Path(strPinOf)}));
        QVERIFY(objTool.waitForEnd(10000));
        // "sha256 Fingerprint=AB:CD:..." as openssl prints it, pasted as a user would.
        stPara.TlsPin = QString::fromLatin1(objTool.output().trimmed()).section(QLatin1Char('='), 1);
    }
    objScope.AddChannel(stPara);
    objScope.Mgr()->RegDevice(MASTER_CHANNEL, 0, &objSink);
    if (strReason.isEmpty()) {
        QVERIFY(WaitForLine(objLog, MASTER_CHANNEL, "TLS handshake: CN=localhost; "));
        QTRY_COMPARE(objScope.Mgr()->GetPortState(MASTER_CHANNEL), quint16(PORT_STATE_CONNECTED));
        return;
    }
    QVERIFY2(WaitForLine(objLog, MASTER_CHANNEL, strReason), qPrintable(TextLines(objLog, MASTER_CHANNEL).join('\n')));
    // A link that failed its handshake never counted as connected.
    QVERIFY(!objLog.States(MASTER_CHANNEL).contains(PORT_STATE_CONNECTED));
    objScope.Mgr()->DisconnnectDev(MASTER_CHANNEL, &objSink);
}

void TestTlsChannels::listenErrorSaysWhatALowPortNeeds_data()
{
    QTest::addColumn<int>("nPort");
    QTest::addColumn<int>("nError");
    QTest::addColumn<bool>("bCapability");
    QTest::newRow("802 refused to the user") << 802 << int(QAbstractSocket::SocketAccessError) << true;
    QTest::newRow("502 refused to the user") << 502 << int(QAbstractSocket::SocketAccessError) << true;
    QTest::newRow("802 in use") << 802 << int(QAbstractSocket::AddressInUseError) << false;
    QTest::newRow("1024 refused") << 1024 << int(QAbstractSocket::SocketAccessError) << false;
}

void TestTlsChannels::listenErrorSaysWhatALowPortNeeds()
{
    QFETCH(int, nPort);
    QFETCH(int, nError);
    QFETCH(bool, bCapability);
    const QString strText = ListenErrorText(quint16(nPort), QAbstractSocket::SocketError(nError), "The system says no");
    QVERIFY(strText.startsWith("The system says no"));
    QCOMPARE(strText.contains("CAP_NET_BIND_SERVICE"), bCapability);
}

QTEST_GUILESS_MAIN(TestTlsChannels)
#include "tst_tlschannels.moc"
