/*
 * Runs helper programs for tests and answers questions about ports. PeerProcess gathers the
 * child's output in one buffer that start() empties and output() extends, so a readiness check can
 * search the whole text at each poll. The port pickers try a candidate by binding it and let it go
 * again before returning, so the port is free but not reserved. The listening and connection
 * queries share one filter over the kernel's socket tables and open no connection themselves.
 */
#include "support/peerprocess.h"
#include "support/buildtree.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>

PeerProcess::~PeerProcess()
{
    stop();
}

bool PeerProcess::start(const QString &strProgram, const QStringList &objArgs,
                        const std::function<bool()> &bReady, int nWaitMs, bool bMergeChannels)
{
    // QProcess applies the channel mode at the next start, so it is set first. With separate
    // channels output() holds stdout alone.
    m_objProc.setProcessChannelMode(bMergeChannels ? QProcess::MergedChannels : QProcess::SeparateChannels);
    // Text left from an earlier run could otherwise satisfy a check such as the one for "READY".
    m_objOutput.clear();
    m_objProc.start(strProgram, objArgs);
    if (!m_objProc.waitForStarted(nWaitMs)) {
        m_strError = QString("%1 did not start: %2").arg(strProgram, m_objProc.errorString());
        return false;
    }
    if (!bReady)
        return true;
    // The readiness wait gets the full nWaitMs again, so start() may take about twice that long in
    // all.
    QDeadlineTimer objDeadline(nWaitMs);
    while (!objDeadline.hasExpired()) {
        // Readiness is tested before the state, so a program that got ready and has already ended
        // still counts as started.
        if (bReady())
            return true;
        if (m_objProc.state() != QProcess::Running) {
            m_strError = QString("%1 ended before it was ready: %2")
                             .arg(strProgram, QString::fromLocal8Bit(output()));
            return false;
        }
        // QProcess learns of new output and of the child's end through events; without this the
        // loop could wait on stale data.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    m_strError = QString("%1 not ready within %2 ms: %3")
                     .arg(strProgram).arg(nWaitMs).arg(QString::fromLocal8Bit(output()));
    stop();
    return false;
}

void PeerProcess::stop()
{
    if (m_objProc.state() == QProcess::NotRunning)
        return;
    // The polite request lets the peer clean up; kill() follows only after 2 s. The second wait
    // collects the killed child, so stop() blocks for about 4 s at worst.
    m_objProc.terminate();
    if (!m_objProc.waitForFinished(2000)) {
        m_objProc.kill();
        m_objProc.waitForFinished(2000);
    }
}

bool PeerProcess::waitForEnd(int nWaitMs)
{
    // finished() does not come again for a process that has already ended, so entering the loop
    // then would waste the whole wait.
    if (m_objProc.state() != QProcess::NotRunning) {
        QEventLoop objLoop;
        QObject::connect(&m_objProc, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &objLoop,
                         &QEventLoop::quit);
        // The timer and finished() quit the same loop; the state checked afterwards tells which of
        // them came first.
        QTimer::singleShot(nWaitMs, &objLoop, &QEventLoop::quit);
        objLoop.exec();
    }
    if (m_objProc.state() == QProcess::NotRunning)
        return true;
    m_strError = QString("%1 still running after %2 ms: %3")
                     .arg(m_objProc.program()).arg(nWaitMs).arg(QString::fromLocal8Bit(output()));
    return false;
}

bool PeerProcess::isRunning() const
{
    return m_objProc.state() == QProcess::Running;
}

QByteArray PeerProcess::output()
{
    // readAll() drains what QProcess holds, so the pieces are added up here and repeated calls
    // return the full text.
    m_objOutput += m_objProc.readAll();
    return m_objOutput;
}

namespace peers {

QString Python()
{
    return QFileInfo::exists("/usr/bin/python3") ? QString("/usr/bin/python3") : QString("python3");
}

// Ports handed to peers come from below the kernel's ephemeral range: a port
// taken from bind(0) is an ephemeral one, and between our check and the
// peer's bind any outgoing connection of a test running in parallel may be
// given it as its source port.
static quint16 PickFreePort(const std::function<bool(quint16)> &bIsFree)
{
    // Used when the range file cannot be opened.
    int nEphemeralLow = 32768;
    QFile objRange("/proc/sys/net/ipv4/ip_local_port_range");
    // The file holds two numbers parted by a tab, such as "32768 60999"; simplified() turns the
    // tab into a space and the first section gives 32768. Text that is no number gives 0, which
    // skips the search below.
    if (objRange.open(QIODevice::ReadOnly))
        nEphemeralLow = QString::fromLatin1(objRange.readAll()).simplified().section(' ', 0, 0).toInt();
    const int nLow = 10000;
    if (nEphemeralLow > nLow + 1000) {
        for (int i = 0; i < 200; ++i) {
            // The upper bound is exclusive: with 32768 the candidates are 10000 to 32767. Random
            // picks make it unlikely that tests running in parallel try the same port.
            const quint16 nPort = quint16(QRandomGenerator::global()->bounded(nLow, nEphemeralLow));
            if (bIsFree(nPort))
                return nPort;
        }
    }
    // Zero tells the callers to let the kernel choose instead.
    return 0;
}

quint16 FreeTcpPort()
{
    // Free on every address, so a listener on any address can take it too.
    const quint16 nPort = PickFreePort([](quint16 nCandidate) {
        // The server goes out of scope on return, which releases the port for the peer.
        QTcpServer objServer;
        return objServer.listen(QHostAddress::Any, nCandidate);
    });
    if (nPort)
        return nPort;
    // The port must be read while the server still listens, as closing resets it.
    QTcpServer objServer;
    objServer.listen(QHostAddress::Any, 0);
    return objServer.serverPort();
}

quint16 FreeUdpPort()
{
    const quint16 nPort = PickFreePort([](quint16 nCandidate) {
        QUdpSocket objSocket;
        return objSocket.bind(QHostAddress(QHostAddress::Any), nCandidate);
    });
    if (nPort)
        return nPort;
    QUdpSocket objSocket;
    objSocket.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return objSocket.localPort();
}

bool WaitForTcpPort(quint16 nPort, int nWaitMs)
{
    QDeadlineTimer objDeadline(nWaitMs);
    while (!objDeadline.hasExpired()) {
        // Each attempt uses a new socket. The one that succeeds is closed on return, so the server
        // sees a short connection.
        QTcpSocket objSocket;
        objSocket.connectToHost(QHostAddress::LocalHost, nPort);
        if (objSocket.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool IsListening(quint16 nPort)
{
    return !ListeningAddresses(nPort).isEmpty();
}

namespace {

// Calls fnSocket with the fields of each line of /proc/net/tcp* whose local
// port is nPort: "sl local_address rem_address st ...", the local address in
// hex (32-bit words in the machine's order) and the port in hex after the
// colon, then the state in hex.
void ForEachSocketOfPort(quint16 nPort, const std::function<void(const QList<QByteArray> &)> &fnSocket)
{
    // The tables write ports as four upper-case hex digits: 502 becomes "1f6", then "01F6".
    const QByteArray objPort = QByteArray::number(nPort, 16).toUpper().rightJustified(4, '0');
    for (const char *szTable : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile objFile(szTable);
        if (!objFile.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &objLine : objFile.readAll().split('\n')) {
            const QList<QByteArray> lstFields = objLine.simplified().split(' ');
            // The size check drops the empty last line. The heading line has no port after a
            // colon, so it does not match either.
            if (lstFields.size() > 3 && lstFields.at(1).endsWith(":" + objPort))
                fnSocket(lstFields);
        }
    }
}

} // namespace

QStringList ListeningAddresses(quint16 nPort)
{
    QStringList lstAddrs;
    ForEachSocketOfPort(nPort, [&lstAddrs](const QList<QByteArray> &lstFields) {
        // State 0A: a listening socket.
        if (lstFields.at(3) != "0A")
            return;
        const QByteArray objHex = lstFields.at(1).left(lstFields.at(1).indexOf(':'));
        QByteArray objBytes = QByteArray::fromHex(objHex);
        // Each 32-bit word is written as the machine holds it.
        for (int i = 0; i + 4 <= objBytes.size(); i += 4)
            std::reverse(objBytes.begin() + i, objBytes.begin() + i + 4);
        QHostAddress objAddr;
        if (objBytes.size() == 4)
            objAddr.setAddress(quint32(quint8(objBytes[0])) << 24 | quint32(quint8(objBytes[1])) << 16
                               | quint32(quint8(objBytes[2])) << 8 | quint8(objBytes[3]));
        else if (objBytes.size() == 16)
            objAddr.setAddress(reinterpret_cast<const quint8 *>(objBytes.constData()));
        // Two sockets listening on the same address give two entries.
        lstAddrs.append(objAddr.toString());
    });
    return lstAddrs;
}

int ServerConnections(quint16 nPort, const QByteArrayList &lstStates)
{
    int nCount = 0;
    // States are compared as text, so they must be written as in the table. Only the local port is
    // matched, so a client's own end of a loopback connection, which has another local port, is
    // not counted.
    ForEachSocketOfPort(nPort, [&](const QList<QByteArray> &lstFields) {
        if (lstStates.contains(lstFields.at(3)))
            ++nCount;
    });
    return nCount;
}

bool WaitForPath(const QString &strPath, int nWaitMs)
{
    QDeadlineTimer objDeadline(nWaitMs);
    while (!objDeadline.hasExpired()) {
        if (QFileInfo::exists(strPath))
            return true;
        QThread::msleep(20);
    }
    return false;
}

QString Script(const QString &strName)
{
    return buildtree::SourceFile("tests/support/peers") + "/" + strName;
}

QStringList NodeModbusClient(const QStringList &lstArgs, QString &strWhy)
{
    const QString strNode = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString strModules = buildtree::BuiltFile(QStringLiteral("npm-peers"));
    if (strNode.isEmpty()) {
        strWhy = QStringLiteral("Node.js (node) is not installed: run scripts/install-deps");
        return {};
    }
    if (!QFileInfo::exists(strModules + QStringLiteral("/node_modules/modbus-serial/package.json"))) {
        strWhy = QStringLiteral("npm's modbus-serial is not in %1: run scripts/install-deps").arg(strModules);
        return {};
    }
    return QStringList{strNode, Script(QStringLiteral("node_modbus_client.js")), QStringLiteral("--modules"),
                       strModules}
           + lstArgs;
}

bool StartModbusTcpServer(PeerProcess &objServer, quint16 nPort, int nDelayMs)
{
    // A delay of 0 is still passed on; only a negative one leaves the argument out.
    QStringList lstArgs{"server", QString::number(nPort)};
    if (nDelayMs >= 0)
        lstArgs << QString::number(nDelayMs);
    return objServer.start(buildtree::ModbusTcpPeer(), lstArgs,
                           [&objServer] { return objServer.output().contains("READY"); });
}

} // namespace peers
