// The korvant program started headless with the English demo profile, its
// slave channel set to three connections, plain or Modbus/TCP Security with
// certificates made here. A real master that connects during a burst of
// idle connections (pymodbus's asynchronous client, or Python's ssl whose
// handshake waits for its first read) gets its first answer every time:
// the connections past the channel's room are refused, and the log counts
// each. A master that connects, reads and closes over and over while the
// channel is full of young idle connections is answered or refused every
// time, counted, and no young connection is thrown out for it; once the
// channel has room, it is answered every time.

#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/programdir.h"
#include "comm/tlstestcerts.h"
#include "slave/mbapclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <deque>
#include <fcntl.h>

namespace {

using namespace mbapclient;

constexpr int WAIT_MS = 20000;
const QString CHANNEL = QStringLiteral("NET001");
// The channel's connection limit: small, so a burst fills it at once.
constexpr int LINKS = 3;
// The demo slave's holding register 2, which it maps.
constexpr int REGISTER = 2;

// The demo profile with its slave channel on nPort and set to LINKS
// connections; with strPki, Modbus/TCP Security with the files there.
bool WriteProfile(const QString &strPath, quint16 nPort, const QString &strPki)
{
    QFile objDemo(buildtree::SourceFile("resources/profiles/cfg_demo_en.kel"));
    if (!objDemo.open(QIODevice::ReadOnly))
        return false;
    QByteArray objXml = objDemo.readAll();
    const QByteArray objChannel = "Name=\"NET001\" Remarks=\"Demo slave (TCP server)\"";
    if (objXml.count(objChannel) != 1 || !MoveDemoSlaveTo(objXml, nPort))
        return false;
    QString strSet = QString(" MaxLinkNum=\"%1\"").arg(LINKS);
    if (!strPki.isEmpty())
        strSet += QString(" Tls=\"1\" TlsCA=\"%1/ca.pem\" TlsCert=\"%1/server.pem\" TlsKey=\"%1/server.key\""
                          " TlsRoles=\"operator=rw\"")
                      .arg(strPki);
    objXml.replace(objChannel, objChannel + strSet.toUtf8());
    QFile objOut(strPath);
    return objOut.open(QIODevice::WriteOnly) && objOut.write(objXml) == objXml.size();
}

// The connection events the log counted for the channel, by kind: its
// lines of one event and its lines of counts ("Channel NET001: 3 refused
// connections, 1 replaced connections in 2 s").
QMap<QString, int> LoggedLinkEvents(const QString &strLog)
{
    const QList<QPair<QString, QString>> lstSingles{{"Connection Refused: ", "refused connections"},
                                                    {"Connection Replaced: ", "replaced connections"},
                                                    {"Connection Timed Out: ", "timed-out connections"}};
    const QRegularExpression objCounts("Channel " + CHANNEL + ": (.*) in \\d+ s");
    const QRegularExpression objPart("^(\\d+) (.+)$");
    QMap<QString, int> mapCounts;
    for (const QString &strLine : strLog.split('\n')) {
        for (const auto &stSingle : lstSingles) {
            if (strLine.contains(stSingle.first + CHANNEL + ' '))
                ++mapCounts[stSingle.second];
        }
        const QRegularExpressionMatch objMatch = objCounts.match(strLine);
        for (const QString &strPart : objMatch.captured(1).split(", ", Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch objNumber = objPart.match(strPart);
            if (objNumber.hasMatch())
                mapCounts[objNumber.captured(2)] += objNumber.captured(1).toInt();
        }
    }
    return mapCounts;
}

// Whether the program has ended the connection on its side.
bool EndedByProgram(int nFd)
{
    char chByte = 0;
    const ssize_t nRead = ::recv(nFd, &chByte, 1, MSG_PEEK | MSG_DONTWAIT);
    return nRead == 0 || (nRead < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Gives the stepped master (pymodbus_stepped_client.py) a step and waits
// for the line it prints; empty if none came.
QByteArray Step(PeerProcess &objMaster, const QByteArray &objStep)
{
    const int nBefore = objMaster.output().size();
    objMaster.process().write(objStep + '\n');
    const auto newLine = [&] { return objMaster.output().indexOf('\n', nBefore); };
    if (!QTest::qWaitFor([&] { return newLine() >= 0; }, WAIT_MS))
        return QByteArray();
    return objMaster.output().mid(nBefore, newLine() - nBefore);
}

// The channel holds none of its connections, and the system keeps none
// waiting for it.
bool ChannelEmpty(quint16 nPort)
{
    return QTest::qWaitFor([nPort] { return peers::ServerConnections(nPort, {"01", "08"}) == 0; }, WAIT_MS);
}

// The program has dealt with every connection made: no more are open than
// the channel holds.
bool AllDealtWith(quint16 nPort)
{
    return QTest::qWaitFor([nPort] { return peers::ServerConnections(nPort, {"01"}) <= LINKS; }, WAIT_MS);
}

// korvant in a folder of its own with the profile, until its slave channel listens.
class Program
{
public:
    bool Start(bool bTls)
    {
        nPort = peers::FreeTcpPort();
        QString strError;
        if (!objDir.isValid() || !PrepareProgramDir(objDir.path(), buildtree::Program(), 1)
            || (bTls && (!QDir(objDir.path()).mkpath("pki")
                         || !MakeTestCertificates(Pki(), "localhost", {"operator"}, strError)))
            || !WriteProfile(objDir.filePath("newmaster.kel"), nPort, bTls ? Pki() : QString())) {
            qWarning("the program's folder could not be prepared: %s", qPrintable(strError));
            return false;
        }
        if (!StartProgramUntilUp(objProgram, objDir.path(), {"newmaster.kel"}, HeadlessEnvironment(),
                                 PROGRAM_START_WAIT_MS)) {
            qWarning("%s\n%s", qPrintable(objProgram.lastError()), qPrintable(ProgramLogText(objDir.path()).right(2000)));
            return false;
        }
        return QTest::qWaitFor([this] { return peers::IsListening(nPort); }, WAIT_MS);
    }

    // Ends it as a service manager does; its log then holds every count.
    bool End()
    {
        return ::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0 && objProgram.waitForEnd(WAIT_MS)
               && objProgram.process().exitStatus() == QProcess::NormalExit && objProgram.process().exitCode() == 0;
    }

    QMap<QString, int> LinkEvents() const { return LoggedLinkEvents(ProgramLogText(objDir.path())); }
    QString Pki() const { return objDir.filePath("pki"); }
    quint16 Port() const { return nPort; }

    // The stepped master's arguments for this channel.
    QStringList MasterArgs(bool bTls, bool bRaw) const
    {
        QStringList lstArgs{peers::Script("pymodbus_stepped_client.py"), "--port", QString::number(nPort)};
        if (bTls)
            lstArgs << "--tls" << "--ca" << Pki() + "/ca.pem" << "--cert" << Pki() + "/client-operator.pem" << "--key"
                    << Pki() + "/client-operator.key";
        if (bRaw)
            lstArgs << "--raw";
        return lstArgs;
    }

private:
    QTemporaryDir objDir;
    PeerProcess objProgram;
    quint16 nPort = 0;
};

// Idle connections of the test's own, closed when it goes.
class IdleLinks
{
public:
    ~IdleLinks() { CloseAll(); }

    bool Open(quint16 nPort)
    {
        const int nFd = ConnectTo(nPort);
        // Not inherited by a peer started later, which would keep it open.
        if (nFd < 0 || ::fcntl(nFd, F_SETFD, FD_CLOEXEC) != 0)
            return false;
        dqLinks.push_back({nFd, {}});
        dqLinks.back().objAge.start();
        return true;
    }

    // Closes those at least nAgeMs old, counting the ones the program had ended.
    void CloseOlderThan(qint64 nAgeMs)
    {
        while (!dqLinks.empty() && dqLinks.front().objAge.elapsed() >= nAgeMs) {
            nEndedByProgram += EndedByProgram(dqLinks.front().nFd) ? 1 : 0;
            ::close(dqLinks.front().nFd);
            dqLinks.pop_front();
        }
    }
    void CloseAll() { CloseOlderThan(0); }

    int nEndedByProgram = 0;

private:
    struct LINK_S
    {
        int nFd;
        QElapsedTimer objAge;
    };
    std::deque<LINK_S> dqLinks;
};

} // namespace

class TestHeadlessNewMaster : public QObject
{
    Q_OBJECT

private slots:
    void newMasterIsAnsweredDuringABurstOfIdleConnections_data();
    void newMasterIsAnsweredDuringABurstOfIdleConnections();
    void masterThatConnectsOverAndOverIsAnsweredOrRefused_data();
    void masterThatConnectsOverAndOverIsAnsweredOrRefused();
};

void TestHeadlessNewMaster::newMasterIsAnsweredDuringABurstOfIdleConnections_data()
{
    QTest::addColumn<bool>("bTls");
    QTest::addColumn<bool>("bRaw");
    // A channel takes 50 TLS handshakes a second: each TLS try makes
    // fewer than a fifth of that.
    QTest::addColumn<int>("nBurst");
    QTest::newRow("plain, pymodbus's asynchronous client") << false << false << 20;
    QTest::newRow("TLS, pymodbus's asynchronous client, its handshake done") << true << false << 6;
    QTest::newRow("TLS, Python's ssl, its handshake after the burst") << true << true << 6;
}

// Each try: an idle connection, then the master connects and, before its
// first request (on the raw TLS row, before its handshake), a burst of idle
// connections follows, more than the channel holds.
void TestHeadlessNewMaster::newMasterIsAnsweredDuringABurstOfIdleConnections()
{
    QFETCH(bool, bTls);
    QFETCH(bool, bRaw);
    QFETCH(int, nBurst);
    constexpr int TRIES = 5;
    Program objProgram;
    QVERIFY(objProgram.Start(bTls));
    const quint16 nPort = objProgram.Port();
    PeerProcess objMaster;
    QVERIFY2(objMaster.start(peers::Python(), objProgram.MasterArgs(bTls, bRaw)), qPrintable(objMaster.lastError()));

    int nEnded = 0;
    for (int nTry = 1; nTry <= TRIES; ++nTry) {
        const QByteArray objTry = "try " + QByteArray::number(nTry) + ": ";
        QVERIFY2(ChannelEmpty(nPort), objTry.constData());
        IdleLinks objIdle;
        QVERIFY(objIdle.Open(nPort));
        QCOMPARE(Step(objMaster, "connect"), QByteArray("CONNECTED"));
        for (int i = 0; i < nBurst; ++i)
            QVERIFY(objIdle.Open(nPort));
        QVERIFY2(AllDealtWith(nPort), objTry.constData());
        const QByteArray objAnswer = Step(objMaster, "read " + QByteArray::number(REGISTER) + " 1");
        QVERIFY2(QRegularExpression("^OK \\d+$").match(QString::fromUtf8(objAnswer)).hasMatch(),
                 (objTry + objAnswer + "\n" + objMaster.output()).constData());
        QCOMPARE(Step(objMaster, "close"), QByteArray("CLOSED"));
        // The channel kept the master and as many idle ones as it had room for.
        objIdle.CloseAll();
        QCOMPARE(objIdle.nEndedByProgram, 1 + nBurst - (LINKS - 1));
        nEnded += objIdle.nEndedByProgram;
    }
    objMaster.process().closeWriteChannel();
    QVERIFY(objMaster.waitForEnd(WAIT_MS));
    QVERIFY(objProgram.End());
    // Each refused, and counted so; none replaced.
    const QMap<QString, int> mapEvents = objProgram.LinkEvents();
    QCOMPARE(mapEvents.value("refused connections"), nEnded);
    QCOMPARE(mapEvents.value("replaced connections"), 0);
}

void TestHeadlessNewMaster::masterThatConnectsOverAndOverIsAnsweredOrRefused_data()
{
    QTest::addColumn<bool>("bTls");
    QTest::addColumn<int>("nTries");    // in each of the two rounds
    QTest::addColumn<int>("nPauseMs");
    QTest::newRow("plain, libmodbus") << false << 40 << 20;
    // Its handshakes and the idle ones stay within 50 a second.
    QTest::newRow("TLS, pymodbus's asynchronous client") << true << 20 << 50;
}

// The master's tries come in two rounds. In the first the channel is kept
// full of idle connections none older than a second (one more comes each
// tenth of a second, and the oldest go): each try is answered or refused,
// never taken and then thrown out. Then they all go, and in the second
// round every try is answered.
void TestHeadlessNewMaster::masterThatConnectsOverAndOverIsAnsweredOrRefused()
{
    QFETCH(bool, bTls);
    QFETCH(int, nTries);
    QFETCH(int, nPauseMs);
    constexpr qint64 YOUNG_MS = 1000;
    constexpr int FILL_EVERY_MS = 100;
    Program objProgram;
    QVERIFY(objProgram.Start(bTls));
    const quint16 nPort = objProgram.Port();
    IdleLinks objIdle;
    for (int i = 0; i < LINKS; ++i)
        QVERIFY(objIdle.Open(nPort));
    QVERIFY(AllDealtWith(nPort));

    // The TLS master takes its rounds as steps of one process; libmodbus's
    // is a process a round. Either prints DONE at a round's end.
    PeerProcess objMaster;
    if (bTls)
        QVERIFY2(objMaster.start(peers::Python(), objProgram.MasterArgs(true, false)), qPrintable(objMaster.lastError()));
    const QStringList lstChurn{QString::number(nTries), QString::number(nPauseMs), QString::number(REGISTER)};
    const auto startRound = [&] {
        if (bTls)
            return objMaster.process().write("churn " + lstChurn.join(' ').toUtf8() + '\n') > 0;
        // The last round's process may still be ending after its DONE.
        return objMaster.waitForEnd(WAIT_MS)
               && objMaster.start(buildtree::ModbusTcpPeer(), QStringList{"churn", QString::number(nPort)} + lstChurn);
    };
    int nRound = 0;
    QByteArray objBefore;    // the TLS master's output of the rounds before
    const auto roundDone = [&] { return objMaster.output().count("DONE\n") == (bTls ? nRound : 1); };
    const auto roundTries = [&] {
        QList<QByteArray> lstTries;
        for (const QByteArray &objLine : objMaster.output().mid(objBefore.size()).split('\n')) {
            if (objLine.startsWith("TRY "))
                lstTries.append(objLine);
        }
        objBefore = bTls ? objMaster.output() : QByteArray();
        return lstTries;
    };
    const QRegularExpression objAnswered("^TRY \\d+ OK \\d+$");

    ++nRound;
    QVERIFY2(startRound(), qPrintable(objMaster.lastError()));
    QElapsedTimer objFill;
    objFill.start();
    QDeadlineTimer objDeadline(WAIT_MS * 3);
    while (!roundDone() && !objDeadline.hasExpired()) {
        if (objFill.elapsed() >= FILL_EVERY_MS) {
            objFill.restart();
            objIdle.CloseOlderThan(YOUNG_MS);
            QVERIFY(objIdle.Open(nPort));
        }
        QTest::qWait(10);
    }
    QVERIFY2(roundDone(), objMaster.output().right(500).constData());
    QVERIFY(AllDealtWith(nPort));
    objIdle.CloseAll();
    const QList<QByteArray> lstFull = roundTries();
    QCOMPARE(lstFull.size(), nTries);
    int nRefused = 0;
    for (const QByteArray &objTry : lstFull) {
        if (objTry.endsWith(" CLOSED"))
            ++nRefused;
        else
            QVERIFY2(objAnswered.match(QString::fromUtf8(objTry)).hasMatch(), objTry.constData());
    }
    qInfo("channel full: %d of %d tries refused", nRefused, nTries);

    // Room again once the program has let the idle ones go.
    QVERIFY(QTest::qWaitFor([nPort] { return peers::ServerConnections(nPort, {"01", "08"}) == 0; }, WAIT_MS));
    ++nRound;
    QVERIFY2(startRound(), qPrintable(objMaster.lastError()));
    QVERIFY2(QTest::qWaitFor(roundDone, WAIT_MS * 3), objMaster.output().right(500).constData());
    const QList<QByteArray> lstRoom = roundTries();
    QCOMPARE(lstRoom.size(), nTries);
    for (const QByteArray &objTry : lstRoom)
        QVERIFY2(objAnswered.match(QString::fromUtf8(objTry)).hasMatch(), objTry.constData());
    objMaster.process().closeWriteChannel();
    QVERIFY(objMaster.waitForEnd(WAIT_MS));

    QVERIFY(objProgram.End());
    // No young connection was thrown out for the master: the channel was
    // full for it at first, and every try turned away was counted.
    const QMap<QString, int> mapEvents = objProgram.LinkEvents();
    QCOMPARE(mapEvents.value("replaced connections"), 0);
    QVERIFY(nRefused > 0);
    QCOMPARE(mapEvents.value("refused connections"), nRefused + objIdle.nEndedByProgram);
}

QTEST_GUILESS_MAIN(TestHeadlessNewMaster)
#include "tst_headlessnewmaster.moc"
