#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// A peer program (pymodbus, a libmodbus helper, socat, mosquitto, mbpoll) run
// for the length of one test. The process is killed when the object goes.
class PeerProcess
{
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // Starts the program and waits up to nWaitMs for bReady() to hold. On
    // failure the process is stopped and lastError() says why. Without
    // bMergeChannels stderr stays apart from stdout (output()).
    bool start(const QString &strProgram, const QStringList &objArgs,
               const std::function<bool()> &bReady = {}, int nWaitMs = 10000, bool bMergeChannels = true);
    void stop();
    // Waits up to nWaitMs for the program to end on its own while this
    // thread's events keep flowing (a port under test may have to answer it).
    bool waitForEnd(int nWaitMs);
    bool isRunning() const;

    // Everything the peer printed since it was last started (stdout and stderr merged).
    QByteArray output();
    QString lastError() const { return m_strError; }
    QProcess &process() { return m_objProc; }

private:
    QProcess m_objProc;
    QByteArray m_objOutput;
    QString m_strError;
};

namespace peers {

// The interpreter that has Debian's python3 modules (pymodbus); the first
// python3 on PATH may be another one.
QString Python();

// Free ports, picked by binding to port 0 (TCP: on every address; UDP: on 127.0.0.1).
quint16 FreeTcpPort();
quint16 FreeUdpPort();

// Polls until a TCP connection to 127.0.0.1:nPort succeeds or nWaitMs pass.
bool WaitForTcpPort(quint16 nPort, int nWaitMs = 10000);
// Whether some socket of this host listens on the TCP port, read from
// /proc/net: unlike a probing connection, it hands no link to a server.
bool IsListening(quint16 nPort);
// The addresses sockets listen on for the port number, as the system lists
// them ("127.0.0.1", "0.0.0.0", "::"), in its order.
QStringList ListeningAddresses(quint16 nPort);
// How many connections the server on the TCP port has in one of the states,
// as /proc/net writes them ("01" established, "08" the client has closed and
// the server not yet). One still in the listening socket's queue, not yet
// taken by the server, is established too.
int ServerConnections(quint16 nPort, const QByteArrayList &lstStates);
bool WaitForPath(const QString &strPath, int nWaitMs = 10000);

// A script of tests/support/peers by file name.
QString Script(const QString &strName);

// The npm Modbus client (node_modbus_client.js) with the arguments after
// the module folder: "node" and its arguments, or, when Node.js or the
// module scripts/install-deps puts into the build tree is missing, an empty
// list and strWhy says what is missing (the test must fail on it).
QStringList NodeModbusClient(const QStringList &lstArgs, QString &strWhy);

// Starts the libmodbus TCP server peer on 127.0.0.1:nPort, answering nDelayMs
// after each request when it is not negative, and waits until it serves.
bool StartModbusTcpServer(PeerProcess &objServer, quint16 nPort, int nDelayMs = -1);

} // namespace peers
