// MQTT forwarding at load against a mosquitto broker started here:
// 100 publication topics of 50 points each at 100 ms (about 1,000 messages
// a second) for a number of seconds: time per tick, overruns of the 100 ms
// tick, CPU and memory; then command messages written through the device
// manager, handled per second. Prints figures only.
//
// Usage: bench_mqtt [seconds, default 10]

#include "app/syspara.h"
#include "comm/runtimerecords.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "device/realvaluestore.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/mqttstore.h"
#include "model/projectstore.h"
#include "services/alarmsound.h"
#include "services/corefunc.h"
#include "services/mqttclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int TOPICS = 100;
constexpr int POINTS = 50;

// Resident memory of this process, from the VmRSS line, which is in kB: "VmRSS: 51200 kB" gives
// 50.0. Returns 0 when the file or the line cannot be read.
double RssMiB()
{
    QFile objStatus(QStringLiteral("/proc/self/status"));
    if (!objStatus.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &baLine : objStatus.readAll().split('\n')) {
        if (baLine.startsWith("VmRSS:"))
            return baLine.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// User and system time of all threads of this process together. The broker runs as its own process
// and is not included.
double CpuSeconds()
{
    rusage stUsage{};
    getrusage(RUSAGE_SELF, &stUsage);
    return double(stUsage.ru_utime.tv_sec + stUsage.ru_stime.tv_sec)
        + double(stUsage.ru_utime.tv_usec + stUsage.ru_stime.tv_usec) / 1e6;
}

// Port 0 lets the system choose. The listener closes on return so that the broker can bind the
// port; nothing reserves it in between.
quint16 FreePort()
{
    QTcpServer objServer;
    objServer.listen(QHostAddress::LocalHost, 0);
    return objServer.serverPort();
}

// Keeps timers and sockets served while it waits, which a sleep would not. It polls instead of
// blocking and so uses CPU itself; keep it out of the stretch whose CPU time is measured.
void WaitMs(int nMs)
{
    QElapsedTimer objTimer;
    objTimer.start();
    while (objTimer.elapsed() < nMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    const int nSeconds = argc > 1 ? qMax(1, atoi(argv[1])) : 10;
    RegisterRuntimeMetaTypes();
    QTemporaryDir objDir;
    QDir().mkpath(objDir.path() + QStringLiteral("/db_file"));
    // Points the data path at a temporary directory, which is removed with objDir when main ends.
    g_stSysPara.DataPath.Set(objDir.path());
    SetAlarmSoundSink([](int) {});

    const quint16 nPort = FreePort();
    QFile objConf(objDir.filePath(QStringLiteral("broker.conf")));
    objConf.open(QIODevice::WriteOnly);
    // The sender below gives no user name or password, so the broker has to admit anonymous
    // clients. It listens on loopback only.
    objConf.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n").arg(nPort).toUtf8());
    objConf.close();
    QProcess objBroker;
    objBroker.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), objConf.fileName()});
    // A connection that is accepted shows that the broker is up; the loop stops at the first one.
    for (int i = 0; i < 100; ++i) {
        QTcpSocket objProbe;
        objProbe.connectToHost(QHostAddress::LocalHost, nPort);
        if (objProbe.waitForConnected(100))
            break;
    }

    quint32 nHostID = 0;
    AddHostDeviceCfg(QStringLiteral("Bench"), nHostID);
    QList<DEVICE_DATA_PARA_S> lstData;
    for (int i = 0; i < TOPICS * POINTS; ++i) {
        DEVICE_DATA_PARA_S stData;
        SetDataCfgDefaults(stData);
        stData.Name = QStringLiteral("P%1").arg(i);
        stData.Addr = quint16(i);
        stData.IsBRead = 0;
        lstData.append(stData);
    }
    InsertDeviceDataCfgs(nHostID, lstData, 0);
    // Relies on the points having IDs from 1 in the order inserted, so P0 is ID 1 and starts at
    // 0.5. The last, ID 5000, starts at 2500.
    for (int i = 1; i <= TOPICS * POINTS; ++i)
        CRealValueStore::GetInstance()->SetValue(nHostID, quint32(i), QString::number(i * 0.5));

    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    stLink.host = QStringLiteral("127.0.0.1");
    stLink.port = nPort;
    stLink.vsion = 1;
    stLink.kpav = 60;
    stLink.clnssn = 1;
    for (int t = 0; t < TOPICS; ++t) {
        MQTT_PUB_TOPIC_S stTopic;
        stTopic.ID = quint32(t + 1);
        stTopic.Name = QStringLiteral("bench/t%1").arg(t);
        stTopic.period = 100;
        // Each topic gets a block of 50 IDs of its own: t = 2 takes 101 to 150. No point is shared
        // between topics.
        for (int p = 0; p < POINTS; ++p)
            stTopic.DATAS.append({nHostID, quint32(t * POINTS + p + 1)});
        stLink.TOPICPUB.append(stTopic);
    }
    MQTT_SUB_TOPIC_S stSub;
    stSub.ID = 1;
    stSub.Name = QStringLiteral("bench/cmd");
    stLink.TOPICSUB.append(stSub);
    SetMqttLinkCfg(stLink);

    CDeviceMgrThread objDeviceThread;
    objDeviceThread.start();
    // Waits for the thread's flag, so the agent and the core services below are not set up before
    // the device manager has started.
    while (!objDeviceThread.bStarted)
        QThread::msleep(1);
    CDeviceAgent::GetInstance();

    CCoreFunc *pCore = CCoreFunc::GetInstance();
    pCore->Init();
    // Looked up by object name, so the name must match the one the core gives its timer. It is
    // stopped here so that its ticks do not add to the timed ones below.
    QTimer *pMqttTimer = pCore->findChild<QTimer *>(QStringLiteral("mqttTimer"));
    pMqttTimer->stop();
    WaitMs(1000);

    // Publications: a 100 ms tick of our own, each tick timed.
    std::vector<double> vecTickMs;
    const double fCpuBefore = CpuSeconds();
    const double fRssBefore = RssMiB();
    double fRssPeak = fRssBefore;
    QEventLoop objLoop;
    QTimer objTicker;
    // Qt's default coarse timer may be off by 5 percent, which is 5 ms on this interval.
    objTicker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&objTicker, &QTimer::timeout, [&] {
        QElapsedTimer objTick;
        objTick.start();
        // Called directly, so the reading covers all the work the slot does before it returns.
        pCore->slMqttTimer();
        vecTickMs.push_back(double(objTick.nsecsElapsed()) / 1e6);
        // Read after the tick's time is stored: reading /proc adds to the CPU figure but not to
        // the tick.
        fRssPeak = std::max(fRssPeak, RssMiB());
        // The run ends by count, at ten ticks for each second asked: 100 for the default of 10.
        if (int(vecTickMs.size()) >= nSeconds * 10)
            objLoop.quit();
    });
    objTicker.start(100);
    objLoop.exec();
    objTicker.stop();
    const double fCpu = CpuSeconds() - fCpuBefore;
    std::sort(vecTickMs.begin(), vecTickMs.end());
    const auto nOverruns = std::count_if(vecTickMs.begin(), vecTickMs.end(), [](double f) { return f > 100.0; });
    std::printf("MQTT publications: %d topics x %d points every 100 ms for %d s (%zu ticks, ~%d messages/s)\n", TOPICS,
                POINTS, nSeconds, vecTickMs.size(), TOPICS * 10);
    // The values are sorted, so positions stand for shares. With 100 ticks p99 is index 99, the
    // same value as the maximum; the two part only in longer runs.
    std::printf("  tick: median %.2f ms, p99 %.2f ms, max %.2f ms, overruns of 100 ms: %ld\n",
                vecTickMs[vecTickMs.size() / 2], vecTickMs[vecTickMs.size() * 99 / 100], vecTickMs.back(),
                long(nOverruns));
    std::printf("  CPU %.1f%% of one core; RSS %.1f MiB before, peak %.1f MiB\n", 100.0 * fCpu / nSeconds,
                fRssBefore, fRssPeak);

    // Commands: one client sends them as fast as it can while the services
    // tick as in the program; each lands in a point of its own.
    pMqttTimer->start(100);
    CMqttClient objSender;
    objSender.setHostname(QStringLiteral("127.0.0.1"));
    objSender.setPort(nPort);
    objSender.setClientId(QStringLiteral("bench-sender"));
    objSender.connectToHost();
    QElapsedTimer objWait;
    objWait.start();
    // The connection advances only while events are processed, so this loop drives it, for 5
    // seconds at most.
    while (objSender.state() != CMqttClient::Connected && objWait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Must not exceed TOPICS * POINTS, since command i is addressed to point P(i).
    constexpr int COMMANDS = 2000;
    QElapsedTimer objCmd;
    objCmd.start();
    for (int i = 0; i < COMMANDS; ++i) {
        // Values from 1,000,000 up cannot be mistaken for the starting ones, which end at 2500.
        const QByteArray baCmd = QStringLiteral(R"({"cmd":[{"devicename":"Bench","dataName":"P%1","value":"%2"}]})")
                                     .arg(i).arg(1000000 + i).toUtf8();
        objSender.publish(QStringLiteral("bench/cmd"), baCmd, 0, false);
    }
    // Counts the commands that arrived by comparing each point with the value sent to it. Command
    // i names P(i), whose ID is i + 1.
    auto fnWritten = [&] {
        int nWritten = 0;
        for (int i = 0; i < COMMANDS; ++i)
            nWritten += CRealValueStore::GetInstance()->GetValue(nHostID, quint32(i + 1)) == QString::number(1000000 + i);
        return nWritten;
    };
    int nWritten = 0;
    qint64 nLastChange = 0;
    // Ends when all are written, after 2 seconds without a new write, or after 20 seconds. The
    // first write, too, has to show within 2 seconds, as nLastChange starts at 0.
    while (objCmd.elapsed() < 20000 && objCmd.elapsed() - nLastChange < 2000) {
        WaitMs(100);
        const int nNow = fnWritten();
        if (nNow != nWritten) {
            nWritten = nNow;
            // The time of the last progress, not of the end of the wait, so idle waiting does not
            // lower the rate. It is exact to about the 100 ms between checks.
            nLastChange = objCmd.elapsed();
        }
        if (nWritten == COMMANDS)
            break;
    }
    // At the 200 a tick named in the text, 2,000 commands need at least ten ticks of 100 ms. The
    // divisor is raised to 1 for the case that nothing was written.
    std::printf("MQTT commands: %d sent, %d written in %lld ms (%.0f writes/s; at most 200 a tick are taken)\n",
                COMMANDS, nWritten, nLastChange, nWritten * 1000.0 / std::max<qint64>(1, nLastChange));

    objSender.disconnectFromHost();
    // Also deletes the timer behind pMqttTimer, a child of the core, so the pointer must not be
    // used after this. The broker is stopped last, after its clients.
    CCoreFunc::DeleteInstance();
    objDeviceThread.quit();
    objDeviceThread.wait(5000);
    objBroker.kill();
    objBroker.waitForFinished(3000);
    return 0;
}
