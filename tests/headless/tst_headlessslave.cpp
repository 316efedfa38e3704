// The korvant program started headless with a profile that holds a simulated
// slave on a TCP server channel: a master that connects from the moment of
// start and asks at once is answered on that connection, its fixed and
// simulated values raise alarms and fill the day's history before any
// master asks for them, mbpoll reads and writes it (an unlabelled value
// into an enumeration stays as written, a simulated point refuses a
// write), and the program still ends cleanly. A slave of 10,000 data points answers a client that
// pipelines thousands of requests and reads late, every answer whole, right
// and in order, and then a libmodbus client loop. A preset list read once a
// second steps from its first entry. Slaves on a TCP server
// channel and on a serial line give pymodbus the conformance table's answers,
// and once it is done the program sleeps.

#include "app/msgtable.h"
#include "model/alarmstore.h"
#include "model/portparastore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "model/selectionstore.h"
#include "store/storefixture.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "slave/conformancetable.h"
#include "slave/mbapclient.h"
#include "support/socatpair.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSettings>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <thread>

namespace {

constexpr int WAIT_MS = 20000;
constexpr int BIG_SLAVE_POINTS = 10000;
// A first answer later than this is one that never comes.
constexpr int FIRST_ANSWER_MS = 5000;

// korvant started headless in its own folder with the profile: on the
// offscreen platform, or with --headless, which also never shows the window.
bool StartProgram(PeerProcess &objProgram, const QTemporaryDir &objDir, const QString &strProfile,
                  const QStringList &lstOptions = {})
{
    if (!QFile::copy(buildtree::Program(), objDir.filePath("korvant")))
        return false;
    objProgram.process().setWorkingDirectory(objDir.path());
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.insert("QT_QPA_PLATFORM", "offscreen");
    objProgram.process().setProcessEnvironment(objEnv);
    return objProgram.start(objDir.filePath("korvant"), lstOptions + QStringList{strProfile});
}

// A connection to the port from the moment it listens, tried again and
// again as a master that starts with the program does; -1 after the wait.
int ConnectOnceListening(quint16 nPort)
{
    int nFd = -1;
    QDeadlineTimer objListening(WAIT_MS);
    while (nFd < 0 && !objListening.hasExpired()) {
        nFd = mbapclient::ConnectTo(nPort);
        if (nFd < 0)
            QThread::msleep(2);
    }
    return nFd;
}

// A TCP server channel on a free port, for slaves.
quint16 ServerChannel(const QString &strName)
{
    const quint16 nPort = peers::FreeTcpPort();
    NET_LINK_PARA_S stChannel;
    GetNetLinkCfg(strName, stChannel);
    stChannel.LinkMode = 1;
    stChannel.TransMode = 2;
    stChannel.LocalPortID = nPort;
    stChannel.cip = "--";
    SetNetLinkCfg(stChannel);
    return nPort;
}

// Times each thread of the program went to sleep and woke so far, summed
// by thread name.
QMap<QString, qint64> ThreadWakeups(qint64 nPid)
{
    QMap<QString, qint64> mapWakeups;
    const QString strTasks = QString("/proc/%1/task").arg(nPid);
    for (const QString &strTid : QDir(strTasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile objComm(strTasks + "/" + strTid + "/comm");
        QFile objStatus(strTasks + "/" + strTid + "/status");
        if (!objComm.open(QIODevice::ReadOnly) || !objStatus.open(QIODevice::ReadOnly))
            continue;
        const QString strName = QString::fromLatin1(objComm.readAll().trimmed());
        for (const QByteArray &objLine : objStatus.readAll().split('\n')) {
            if (objLine.startsWith("voluntary_ctxt_switches:"))
                mapWakeups[strName] += objLine.mid(24).trimmed().toLongLong();
        }
    }
    return mapWakeups;
}

// The rows of an SQLite query, columns joined by "|"; none when the file or
// table is not there yet.
QStringList DbRows(const QString &strFile, const QString &strSql)
{
    QStringList lstRows;
    if (!QFile::exists(strFile))
        return lstRows;
    {
        QSqlDatabase objDb = QSqlDatabase::addDatabase("QSQLITE", "reader");
        objDb.setDatabaseName(strFile);
        objDb.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (objDb.open()) {
            QSqlQuery objQuery(objDb);
            if (objQuery.exec(strSql)) {
                while (objQuery.next()) {
                    QStringList lstFields;
                    for (int i = 0; i < objQuery.record().count(); ++i)
                        lstFields << objQuery.value(i).toString();
                    lstRows << lstFields.join('|');
                }
            }
        }
    }
    QSqlDatabase::removeDatabase("reader");
    return lstRows;
}

} // namespace

class TestHeadlessSlave : public QObject
{
    Q_OBJECT

private slots:
    void profileSlaveAnswersMbpoll();
    void presetListReadOnceASecondStepsFromItsFirstEntry();
    void bigSlaveKeepsUpWithAPipeliningClient();
    void profileSlavesAnswerTheConformanceTable();
    void heldPortSecondInstanceAndWholePath();
};

void TestHeadlessSlave::profileSlaveAnswersMbpoll()
{
    QTemporaryDir objDir;
    QVERIFY(objDir.isValid());

    // The profile: one TCP server channel on a free port with a slave, unit 7,
    // serving a fixed register, a square wave and a register to write.
    ClearProjectCfg();
    const quint16 nPort = ServerChannel("NET1");
    const quint32 nSlaveID = storefixture::SeedDevices("S NET1 7").at(0);
    DEVICE_DATA_PARA_S stFixed = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0);
    stFixed.ShowType = SHOW_TYPE_DEC;
    stFixed.VALUE.Coef_a = "1234";
    DEVICE_DATA_PARA_S stSquare = stFixed;
    stSquare.Addr = 1;
    stSquare.VALUE.Stategy = SIMUL_SQUARE;
    stSquare.VALUE.Coef_a = "5";
    stSquare.VALUE.Coef_b = "1000";
    stSquare.VALUE.Coef_c = "6";
    stSquare.VALUE.Coef_d = "1";
    DEVICE_DATA_PARA_S stSetpoint = stFixed;
    stSetpoint.Addr = 2;
    stSetpoint.VALUE.Coef_a = "0";
    DEVICE_DATA_PARA_S stMode = stFixed;
    stMode.Addr = 3;
    stMode.PrtcTYPE = PRTC_TYPE_UINT;
    stMode.ShowType = SHOW_TYPE_ENUM;
    stMode.ENUMS = {{0, "Stop", 0}, {1, "Run", 0}, {2, "Fault", 0}};
    stMode.VALUE.Coef_a = "Run";
    const QList<quint32> lstDataIDs =
        storefixture::AppendDataPoints(nSlaveID, {stFixed, stSquare, stSetpoint, stMode});
    // Alarms on the fixed value (1234 > 50) and on the square wave (5 > 4),
    // and the history of both.
    for (int i = 0; i < 2; ++i) {
        ALARM_PARA_S stAlarm;
        QVERIFY(AddAlarmCfg(stAlarm));
        stAlarm.Name = QString("slave alarm %1").arg(i);
        stAlarm.Condition1.isValid = true;
        stAlarm.Condition1.DeviceID = nSlaveID;
        stAlarm.Condition1.DataID = lstDataIDs.at(i);
        stAlarm.Condition1.Type = 0;
        stAlarm.Condition1.Th1 = i == 0 ? "50" : "4";
        stAlarm.Condition1.Rd1 = "0";
        SetAlarmCfg(stAlarm.ID, stAlarm);
        AddHisDataCfg(nSlaveID, lstDataIDs.at(i));
    }
    QVERIFY(SaveProfileToFile(objDir.filePath("slave.kel")));
    ClearProjectCfg();
    QFile objIni(objDir.filePath("app_para.ini"));
    QVERIFY(objIni.open(QIODevice::WriteOnly));
    objIni.write("[HisData]\nHisDataSaveIntvl=1\n");
    objIni.close();

    PeerProcess objProgram;
    QVERIFY2(StartProgram(objProgram, objDir, "slave.kel"), qPrintable(objProgram.lastError()));

    // A master that connects from the moment of start and asks at once, as a
    // test bench or a service restarted with the program does, is answered
    // on that first connection.
    const int nFd = ConnectOnceListening(nPort);
    QVERIFY(nFd >= 0);
    QVERIFY(mbapclient::SendAll(nFd, mbapclient::ReadRegisters(1, 0, 1, 7)));
    const QByteArray objFirst = mbapclient::TakeFrame(nFd, FIRST_ANSWER_MS);
    ::close(nFd);
    QVERIFY2(mbapclient::FirstRegister(objFirst) == 1234, objFirst.toHex(' ').constData());
    // Before any master asks for them (the first master read only the
    // fixed value): both alarms are recorded, and the day's history holds the
    // fixed value and the square wave's.
    const QString strDb = objDir.filePath("db_file/");
    const QString strHisTable = QString("hisdata_%1").arg(nSlaveID);
    const QString strHisColumns = QString("D_%1, D_%2").arg(lstDataIDs.at(0)).arg(lstDataIDs.at(1));
    QTRY_COMPARE_WITH_TIMEOUT(
        DbRows(strDb + "alarmdata.db", "SELECT name FROM alarm_data ORDER BY name"),
        QStringList({"slave alarm 0", "slave alarm 1"}), WAIT_MS);
    QTRY_VERIFY_WITH_TIMEOUT(
        DbRows(strDb + "hisdata" + QDate::currentDate().toString("yyyyMMdd") + ".db",
               "SELECT " + strHisColumns + " FROM " + strHisTable)
            .contains("1234|5"),
        WAIT_MS);

    // The channel listens once the device runtime is up; until then mbpoll is refused.
    const QStringList lstArgs{"-m", "tcp", "-p", QString::number(nPort), "-a", "7", "-0", "-1", "-o", "2", "-t", "4"};
    QByteArray objRead;
    QDeadlineTimer objDeadline(WAIT_MS);
    while (!objDeadline.hasExpired() && !objRead.contains("[0]: \t1234")) {
        PeerProcess objPoll;
        QVERIFY(objPoll.start("mbpoll", lstArgs + QStringList{"-r", "0", "-c", "3", "127.0.0.1"}));
        QVERIFY(objPoll.waitForEnd(WAIT_MS));
        objRead = objPoll.output();
        QTest::qWait(50);
    }
    QVERIFY2(objRead.contains("[0]: \t1234") && objRead.contains("[1]: \t5") && objRead.contains("[2]: \t0"),
             objRead.constData());

    // Each step tries again until mbpoll reports what it should.
    const auto fnPollUntil = [&lstArgs](const QStringList &lstMore, const QByteArray &objExpected) {
        QByteArray objOutput;
        QDeadlineTimer objUntil(WAIT_MS);
        while (!objUntil.hasExpired()) {
            PeerProcess objPoll;
            if (!objPoll.start("mbpoll", lstArgs + lstMore) || !objPoll.waitForEnd(WAIT_MS))
                break;
            objOutput = objPoll.output();
            if (objPoll.process().exitCode() == 0 && objOutput.contains(objExpected))
                break;
            QTest::qWait(50);
        }
        return objOutput;
    };
    const QByteArray objWritten = fnPollUntil({"-r", "2", "127.0.0.1", "4321"}, "Written 1 references");
    QVERIFY2(objWritten.contains("Written 1 references"), objWritten.constData());
    const QByteArray objReadBack = fnPollUntil({"-r", "2", "127.0.0.1"}, "[2]: \t4321");
    QVERIFY2(objReadBack.contains("[2]: \t4321"), objReadBack.constData());
    // A value the enumeration has no label for is kept as written.
    const QByteArray objEnumWritten = fnPollUntil({"-r", "3", "127.0.0.1", "7"}, "Written 1 references");
    QVERIFY2(objEnumWritten.contains("Written 1 references"), objEnumWritten.constData());
    const QByteArray objEnumRead = fnPollUntil({"-r", "3", "127.0.0.1"}, "[3]: \t7");
    QVERIFY2(objEnumRead.contains("[3]: \t7"), objEnumRead.constData());
    // The square wave's values are the simulation's: a write is refused, not
    // acknowledged and lost.
    PeerProcess objRefused;
    QVERIFY(objRefused.start("mbpoll", lstArgs + QStringList{"-r", "1", "127.0.0.1", "99"}));
    QVERIFY(objRefused.waitForEnd(WAIT_MS));
    QVERIFY2(objRefused.process().exitCode() != 0 && objRefused.output().contains("Illegal data value"),
             objRefused.output().constData());

    QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
    QVERIFY(objProgram.waitForEnd(WAIT_MS));
    QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(objProgram.process().exitCode(), 0);
}

// A preset list that steps with each request, read by a master once a
// second: the master gets the entries in order from the first, whatever the
// slave shows in between (it refreshes its simulated values once a second).
void TestHeadlessSlave::presetListReadOnceASecondStepsFromItsFirstEntry()
{
    QTemporaryDir objDir;
    QVERIFY(objDir.isValid());
    ClearProjectCfg();
    const quint16 nPort = ServerChannel("NET1");
    const quint32 nSlaveID = storefixture::SeedDevices("S NET1 1").at(0);
    DEVICE_DATA_PARA_S stPreset = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0);
    stPreset.ShowType = SHOW_TYPE_DEC;
    stPreset.VALUE.Stategy = SIMUL_PRESET;
    stPreset.VALUE.XInvl = 0;
    stPreset.VALUE.datarry = QStringList{"10", "20", "30"};
    storefixture::AppendDataPoints(nSlaveID, {stPreset});
    QVERIFY(SaveProfileToFile(objDir.filePath("preset.kel")));
    ClearProjectCfg();

    PeerProcess objProgram;
    QVERIFY2(StartProgram(objProgram, objDir, "preset.kel"), qPrintable(objProgram.lastError()));
    const int nFd = ConnectOnceListening(nPort);
    QVERIFY(nFd >= 0);
    QList<int> lstRead;
    for (quint16 nRead = 1; nRead <= 4; ++nRead) {
        // The slave's refresh comes once a second: one falls between two reads.
        if (nRead > 1)
            QTest::qWait(1100);
        QVERIFY(mbapclient::SendAll(nFd, mbapclient::ReadRegisters(nRead, 0, 1)));
        lstRead << mbapclient::FirstRegister(mbapclient::TakeFrame(nFd, FIRST_ANSWER_MS));
    }
    ::close(nFd);
    QCOMPARE(lstRead, (QList<int>{10, 20, 30, 10}));

    QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
    QVERIFY(objProgram.waitForEnd(WAIT_MS));
    QCOMPARE(objProgram.process().exitCode(), 0);
}

void TestHeadlessSlave::bigSlaveKeepsUpWithAPipeliningClient()
{
    QTemporaryDir objDir;
    QVERIFY(objDir.isValid());
    ClearProjectCfg();
    const quint16 nPort = ServerChannel("NET1");
    const quint32 nSlaveID = storefixture::SeedDevices("S NET1 1").at(0);
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (int i = 0; i < BIG_SLAVE_POINTS; ++i) {
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, quint16(i));
        stPoint.ShowType = SHOW_TYPE_DEC;
        stPoint.VALUE.Coef_a = QString::number(i % 30000);
        lstPoints << stPoint;
    }
    storefixture::AppendDataPoints(nSlaveID, lstPoints);
    QVERIFY(SaveProfileToFile(objDir.filePath("big.kel")));
    ClearProjectCfg();

    PeerProcess objProgram;
    QVERIFY2(StartProgram(objProgram, objDir, "big.kel"), qPrintable(objProgram.lastError()));
    int nFd = -1;
    QDeadlineTimer objDeadline(WAIT_MS);
    while (nFd < 0 && !objDeadline.hasExpired()) {
        QTest::qWait(50);
        nFd = mbapclient::ConnectTo(nPort, 4096);
    }
    QVERIFY(nFd >= 0);

    // 5,000 reads of 20 registers spread over the whole list, sent at once,
    // read only after a pause: about 245 KB of answers.
    constexpr int REQUESTS = 5000;
    constexpr int REGISTERS = 20;
    const auto firstAddr = [](int i) { return quint16((i * 7919) % (BIG_SLAVE_POINTS - REGISTERS)); };
    std::atomic<bool> bSent{false};
    std::thread objSender([&] {
        QByteArray objAll;
        for (int i = 1; i <= REQUESTS; ++i)
            objAll += mbapclient::ReadRegisters(quint16(i), firstAddr(i), REGISTERS);
        bSent = mbapclient::SendAll(nFd, objAll);
    });
    QTest::qWait(300);
    int nWrong = 0;
    QString strFirstWrong;
    for (int i = 1; i <= REQUESTS; ++i) {
        const QByteArray objFrame = mbapclient::TakeFrame(nFd, WAIT_MS);
        const int nSize = 9 + 2 * REGISTERS;
        const int nLast = objFrame.size() == nSize
                              ? (quint8(objFrame.at(nSize - 2)) << 8 | quint8(objFrame.at(nSize - 1)))
                              : -1;
        if (mbapclient::Transaction(objFrame) == quint16(i) && mbapclient::FirstRegister(objFrame) == firstAddr(i)
            && nLast == firstAddr(i) + REGISTERS - 1)
            continue;
        if (nWrong++ == 0)
            strFirstWrong = QString("answer %1: %2").arg(i).arg(QString::fromLatin1(objFrame.toHex(' ')));
        if (objFrame.isEmpty())
            break;
    }
    objSender.join();
    ::close(nFd);
    QVERIFY(bSent);
    QVERIFY2(nWrong == 0, qPrintable(strFirstWrong));

    // Then a libmodbus client loop, once the channel has seen the first client leave.
    QByteArray objLoop;
    objDeadline.setRemainingTime(WAIT_MS);
    while (!objDeadline.hasExpired() && !objLoop.startsWith("BENCH")) {
        QTest::qWait(50);
        PeerProcess objClient;
        QVERIFY(objClient.start(buildtree::ModbusRtuPeer(), {"client", QString("tcp:%1").arg(nPort), "1", "bench:2000"}));
        QVERIFY(objClient.waitForEnd(WAIT_MS));
        objLoop = objClient.output().trimmed();
    }
    QVERIFY2(objLoop.startsWith("BENCH 2000 "), objLoop.constData());
    qInfo().noquote() << "libmodbus client loop against a slave of" << BIG_SLAVE_POINTS << "points:" << objLoop;

    QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
    QVERIFY(objProgram.waitForEnd(WAIT_MS));
    QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(objProgram.process().exitCode(), 0);
}

void TestHeadlessSlave::profileSlavesAnswerTheConformanceTable()
{
    QTemporaryDir objDir;
    QVERIFY(objDir.isValid());
    SocatPair objLine;
    QVERIFY2(objLine.start(), qPrintable(objLine.lastError()));

    // The profile: the conformance slave on a TCP server channel and on a
    // serial channel (RTU, the pty pair's first end).
    ClearProjectCfg();
    const quint16 nPort = ServerChannel("NET1");
    COM_PORT_PARA_S stLine;
    stLine.Name = objLine.pathA();
    stLine.TransMode = 0;
    {
        QMutexLocker objLock(&PortCfgMutex());
        GetComPortCfgs().append(stLine);
    }
    const QList<quint32> lstSlaves = storefixture::SeedDevices(
        QString("S NET1 %1; S %2 %1").arg(conformancetable::UNIT).arg(objLine.pathA()));
    for (const quint32 nSlaveID : lstSlaves) {
        DEVICE_PARA_S stCfg;
        GetDeviceCfg(nSlaveID, stCfg);
        stCfg.Name = conformancetable::SLAVE_NAME;
        SetDeviceCfg(stCfg);
        storefixture::AppendDataPoints(nSlaveID, conformancetable::Points());
    }
    QVERIFY(SaveProfileToFile(objDir.filePath("conformance.kel")));
    ClearProjectCfg();

    PeerProcess objProgram;
    // The user's --headless: the window is never shown, the slaves answer.
    QVERIFY2(StartProgram(objProgram, objDir, "conformance.kel", {"--headless"}), qPrintable(objProgram.lastError()));
    QDeadlineTimer objDeadline(WAIT_MS);
    while (!objDeadline.hasExpired() && !peers::IsListening(nPort))
        QTest::qWait(50);
    QVERIFY(peers::IsListening(nPort));

    QStringList lstRequests;
    QList<QByteArray> lstExpected;
    for (const conformancetable::CASE_S &stCase : conformancetable::Cases()) {
        lstRequests << QString::fromLatin1(stCase.objRequest);
        lstExpected << stCase.objAnswer;
    }
    const QStringList lstScript{peers::Script("pymodbus_pdu_client.py"), "--unit",
                                QString::number(conformancetable::UNIT)};
    for (const QStringList &lstWhere : {QStringList{"--tcp", QString::number(nPort)},
                                        QStringList{"--serial", objLine.pathB(), "--framer", "rtu"}}) {
        PeerProcess objClient;
        QVERIFY(objClient.start(peers::Python(), lstScript + lstWhere + lstRequests));
        QVERIFY(objClient.waitForEnd(WAIT_MS));
        const QList<QByteArray> lstGot = objClient.output().trimmed().split('\n');
        for (int i = 0; i < lstExpected.size(); ++i)
            QVERIFY2(lstGot.value(i) == lstExpected.at(i),
                     qPrintable(QString("%1 %2: expected %3, got %4")
                                    .arg(lstWhere.first(), lstRequests.at(i).left(16),
                                         QString(lstExpected.at(i)), QString(lstGot.value(i)))));
    }

    // The masters gone, the program sleeps: the device cycle, the alarm
    // pass, the MQTT tick and the window's ticks have no work. (A serial
    // channel's thread keeps its tick for the line: the channel threads are
    // left out.)
    const qint64 nPid = objProgram.process().processId();
    QTest::qWait(500);
    const QMap<QString, qint64> mapBefore = ThreadWakeups(nPid);
    QTest::qWait(1000);
    const QMap<QString, qint64> mapAfter = ThreadWakeups(nPid);
    QStringList lstAwake;
    for (auto it = mapAfter.cbegin(); it != mapAfter.cend(); ++it) {
        const qint64 nWakeups = it.value() - mapBefore.value(it.key());
        if (it.key() != QLatin1String("CPortThread") && nWakeups > 2)
            lstAwake << QString("%1 woke %2 times").arg(it.key()).arg(nWakeups);
    }
    QVERIFY2(lstAwake.isEmpty(), qPrintable(lstAwake.join(", ")));

    QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
    QVERIFY(objProgram.waitForEnd(WAIT_MS));
    QCOMPARE(objProgram.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(objProgram.process().exitCode(), 0);
}

// A channel on a port another program holds says why on stderr and
// listens once the port is free; a second korvant on the same folder is
// told which one runs there and ends with code 3; the profile named
// relatively is kept whole, so a start from another folder opens it.
void TestHeadlessSlave::heldPortSecondInstanceAndWholePath()
{
    QTemporaryDir objDir;
    QVERIFY(objDir.isValid());
    ClearProjectCfg();
    const quint16 nPort = ServerChannel("NET1");
    const quint32 nSlaveID = storefixture::SeedDevices("S NET1 7").at(0);
    DEVICE_DATA_PARA_S stFixed = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0);
    stFixed.ShowType = SHOW_TYPE_DEC;
    stFixed.VALUE.Coef_a = "1234";
    storefixture::AppendDataPoints(nSlaveID, {stFixed});
    QVERIFY(SaveProfileToFile(objDir.filePath("held.kel")));
    ClearProjectCfg();
    const QString strIni = objDir.filePath("app_para.ini");
    {
        QFile objIni(strIni);
        QVERIFY(objIni.open(QIODevice::WriteOnly));
        objIni.write("[syspara]\nLanguage=1\n");
    }
    QTcpServer objHolder;
    QVERIFY(objHolder.listen(QHostAddress::Any, nPort));

    // Started in its folder with the profile's bare name.
    PeerProcess objProgram;
    QVERIFY2(StartProgram(objProgram, objDir, "held.kel"), qPrintable(objProgram.lastError()));
    const QString strRetry = GetMsgTextIn(1385, 1);
    const QString strFault = "NET1: " + GetMsgTextIn(556, 1) + ": ";
    QTRY_VERIFY2_WITH_TIMEOUT(QString::fromLocal8Bit(objProgram.output()).contains(strFault)
                                  && QString::fromLocal8Bit(objProgram.output()).contains(strRetry),
                              objProgram.output().constData(), WAIT_MS);

    // The port freed, the channel listens within a retry or two.
    objHolder.close();
    const QStringList lstArgs{"-m", "tcp", "-p", QString::number(nPort), "-a", "7", "-0", "-1", "-o", "1", "-t", "4",
                              "-r", "0", "127.0.0.1"};
    const auto fnReads = [&lstArgs] {
        QByteArray objRead;
        QDeadlineTimer objDeadline(WAIT_MS);
        while (!objDeadline.hasExpired() && !objRead.contains("[0]: \t1234")) {
            PeerProcess objPoll;
            if (!objPoll.start("mbpoll", lstArgs) || !objPoll.waitForEnd(WAIT_MS))
                break;
            objRead = objPoll.output();
            QTest::qWait(200);
        }
        return objRead;
    };
    QByteArray objRead = fnReads();
    QVERIFY2(objRead.contains("[0]: \t1234"), objRead.constData());

    // A second instance on the same folder says which one holds it and ends.
    PeerProcess objSecond;
    objSecond.process().setWorkingDirectory(objDir.path());
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.insert("QT_QPA_PLATFORM", "offscreen");
    objSecond.process().setProcessEnvironment(objEnv);
    QVERIFY(objSecond.start(objDir.filePath("korvant"), {}));
    QVERIFY(objSecond.waitForEnd(WAIT_MS));
    QCOMPARE(objSecond.process().exitCode(), 3);
    const QString strSaid = QString::fromLocal8Bit(objSecond.output());
    QVERIFY2(strSaid.contains(QString::number(objProgram.process().processId()))
                 && strSaid.contains(QDir(objDir.path()).absolutePath()),
             qPrintable(strSaid));
    QVERIFY(objProgram.isRunning());

    QVERIFY(::kill(pid_t(objProgram.process().processId()), SIGTERM) == 0);
    QVERIFY(objProgram.waitForEnd(WAIT_MS));
    QCOMPARE(objProgram.process().exitCode(), 0);
    QCOMPARE(QSettings(strIni, QSettings::IniFormat).value("syspara/ConfigFile").toString(),
             QDir(objDir.path()).absoluteFilePath("held.kel"));

    // Started again from another folder without a profile: the same one.
    QVERIFY(QDir(objDir.path()).mkdir("elsewhere"));
    PeerProcess objAgain;
    objAgain.process().setWorkingDirectory(objDir.filePath("elsewhere"));
    objAgain.process().setProcessEnvironment(objEnv);
    QVERIFY(objAgain.start(objDir.filePath("korvant"), {}));
    objRead = fnReads();
    QVERIFY2(objRead.contains("[0]: \t1234"), objRead.constData());
    QVERIFY(::kill(pid_t(objAgain.process().processId()), SIGTERM) == 0);
    QVERIFY(objAgain.waitForEnd(WAIT_MS));
}

QTEST_GUILESS_MAIN(TestHeadlessSlave)
#include "tst_headlessslave.moc"
