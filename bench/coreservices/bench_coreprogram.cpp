// The core services as users run them: the real korvant program, default
// settings, a mosquitto broker of its own. Prints figures only.
//
// 1. Storms: 1,000 alarms of three conditions each on one host point that
//    MQTT commands switch every 3 s (1,000 triggers, then 1,000
//    recoveries), 500 host devices of 50 points recorded into history every
//    10 s, a topic of period 50 ms published on every 100 ms tick and read
//    by mosquitto_sub, and 10 MQTT write commands a second. Figures: the
//    gaps between the topic's messages (more than 200 ms is a period late
//    by more than one tick) while the storms and history ticks run, the
//    spread of the trigger times of one storm, log growth.
// 2. Alarm page over a day's worth of alarm rows and more: for each table
//    size (rows already in the table, all finished), the program on an X
//    display (Xvfb) under a steady load of two alarms triggering and
//    recovering every second (7,200 rows an hour, about the 6,000 of a
//    busy site); the CPU of the GUI thread with the data page shown, then
//    with the alarm page shown, and log growth.
//
// Usage: bench_coreprogram [--short] [--program PATH]
//   --short: small sizes and short windows, the smoke run of CI;
//   --program: another build of korvant, to compare two in one session.

#include "model/alarmstore.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/mqttstore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "model/selectionstore.h"
#include "mqtt/brokerfixture.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/programdir.h"
#include "support/xvfbdisplay.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int WAIT_MS = 30000;
const char *const WINDOW_TITLE = "Korvant Modbus Workbench";
QString g_strProgram = buildtree::Program();

struct SIZES_S
{
    int nAlarms;
    int nHisDevices;
    int nHisPoints;
    int nStormSeconds;
    QList<int> lstTableRows;
    int nWindowSeconds;
};

void WaitMs(int nMs)
{
    QDeadlineTimer objUntil(nMs);
    while (!objUntil.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double Percentile(std::vector<double> vecValues, double fWhere)
{
    if (vecValues.empty())
        return 0;
    std::sort(vecValues.begin(), vecValues.end());
    return vecValues[std::min(vecValues.size() - 1, size_t(fWhere * double(vecValues.size())))];
}

// CPU seconds of one thread of a process (the GUI thread's id is the process id).
double ThreadCpuSeconds(qint64 nPid, qint64 nTid)
{
    QFile objStat(QString("/proc/%1/task/%2/stat").arg(nPid).arg(nTid));
    if (!objStat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray objText = objStat.readAll();
    // The fields after the command name, which is in parentheses.
    const QList<QByteArray> lstFields = objText.mid(objText.lastIndexOf(')') + 2).split(' ');
    if (lstFields.size() < 13)
        return 0;
    return double(lstFields.at(11).toLongLong() + lstFields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

qint64 LogBytes(const QString &strDir)
{
    qint64 nBytes = 0;
    const QDir objLogDir(strDir + "/log_file");
    for (const QFileInfo &objFile : objLogDir.entryInfoList({"Korvant_Log_*.txt"}, QDir::Files))
        nBytes += objFile.size();
    return nBytes;
}

void StopProgram(PeerProcess &objProgram)
{
    if (!objProgram.isRunning())
        return;
    ::kill(pid_t(objProgram.process().processId()), SIGTERM);
    objProgram.waitForEnd(WAIT_MS);
}

DEVICE_DATA_PARA_S Point(const QString &strName, const QString &strValue)
{
    DEVICE_DATA_PARA_S stData;
    SetDataCfgDefaults(stData);
    stData.Name = strName;
    stData.ShowType = 2;
    stData.CmdValue = strValue;
    return stData;
}

// A host device of named points; the IDs of its points in order.
QList<quint32> HostDevice(const QString &strName, QList<DEVICE_DATA_PARA_S> lstPoints, quint32 &nDeviceID)
{
    AddHostDeviceCfg(strName, nDeviceID);
    InsertDeviceDataCfgs(nDeviceID, lstPoints, 0);
    QList<DEVICE_DATA_PARA_S> lstStored;
    GetDeviceDataCfgs(nDeviceID, lstStored);
    QList<quint32> lstIDs;
    for (const DEVICE_DATA_PARA_S &stData : lstStored)
        lstIDs.append(stData.ID);
    return lstIDs;
}

// Alarms whose three conditions all hold while the point is above 0.
void AddAlarms(int nCount, quint32 nDeviceID, quint32 nDataID, const QString &strPrefix)
{
    for (int i = 0; i < nCount; ++i) {
        ALARM_PARA_S stAlarm;
        AddAlarmCfg(stAlarm);
        stAlarm.Name = QString("%1 %2").arg(strPrefix).arg(i);
        stAlarm.Type = "Process";
        stAlarm.Level = 1;
        stAlarm.Confirm = 0;
        ALARM_CONDITION_S *apCond[3] = {&stAlarm.Condition1, &stAlarm.Condition2, &stAlarm.Condition3};
        const quint32 arrOperators[3] = {0, 1, 3};    // > 0, >= 1, != 0
        const char *const arrThresholds[3] = {"0", "1", "0"};
        for (int c = 0; c < 3; ++c) {
            apCond[c]->isValid = true;
            apCond[c]->DeviceID = nDeviceID;
            apCond[c]->DataID = nDataID;
            apCond[c]->Type = arrOperators[c];
            apCond[c]->Th1 = arrThresholds[c];
        }
        SetAlarmCfg(stAlarm.ID, stAlarm);
    }
}

MQTT_LINK_PARA_S CommandLink(quint16 nBrokerPort)
{
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    stLink.host = "127.0.0.1";
    stLink.port = nBrokerPort;
    stLink.clientid = "korvant-bench";
    stLink.vsion = 1;
    stLink.kpav = 60;
    stLink.clnssn = 1;
    MQTT_SUB_TOPIC_S stSub;
    stSub.ID = 1;
    stSub.Name = "bench/cmd";
    stLink.TOPICSUB.append(stSub);
    return stLink;
}

QByteArray Command(const QString &strDevice, const QString &strPoint, const QString &strValue)
{
    return QString(R"({"cmd":[{"devicename":"%1","dataName":"%2","value":"%3"}]})")
        .arg(strDevice, strPoint, strValue)
        .toUtf8();
}

// mosquitto_pub reading one message a line from its input, kept open.
bool StartPublisher(QProcess &objPub, quint16 nBrokerPort)
{
    objPub.start("mosquitto_pub", {"-h", "127.0.0.1", "-p", QString::number(nBrokerPort), "-t", "bench/cmd", "-l"});
    return objPub.waitForStarted(WAIT_MS);
}

// ---- 1. Storms ------------------------------------------------------------

bool RunStorms(const SIZES_S &stSizes)
{
    QTemporaryDir objDir;
    BrokerFixture objBroker;
    if (!objDir.isValid() || !objBroker.Start() || !PrepareProgramDir(objDir.path(), g_strProgram, 1)) {
        std::printf("storms: set-up failed: %s\n", qPrintable(objBroker.Error()));
        return false;
    }
    ClearProjectCfg();
    quint32 nStormID = 0;
    const QList<quint32> lstStorm = HostDevice("Storm", {Point("Storm", "0"), Point("Writes", "0")}, nStormID);
    AddAlarms(stSizes.nAlarms, nStormID, lstStorm.at(0), "Storm");
    for (int d = 0; d < stSizes.nHisDevices; ++d) {
        QList<DEVICE_DATA_PARA_S> lstPoints;
        for (int i = 0; i < stSizes.nHisPoints; ++i)
            lstPoints.append(Point(QString("P%1").arg(i), QString::number(d * 0.5 + i)));
        quint32 nID = 0;
        for (quint32 nDataID : HostDevice(QString("His %1").arg(d), lstPoints, nID))
            AddHisDataCfg(nID, nDataID);
    }
    MQTT_LINK_PARA_S stLink = CommandLink(objBroker.Port());
    MQTT_PUB_TOPIC_S stFast;
    stFast.ID = 1;
    stFast.Name = "bench/fast";
    stFast.period = 50;
    stFast.DATAS.append({nStormID, lstStorm.at(0)});
    stLink.TOPICPUB.append(stFast);
    SetMqttLinkCfg(stLink);
    const QString strProfile = objDir.filePath("storms.kel");
    const bool bSaved = SaveProfileToFile(strProfile);
    ClearProjectCfg();
    PeerProcess objProgram;
    if (!bSaved || !StartProgramUntilUp(objProgram, objDir.path(), {"storms.kel"}, HeadlessEnvironment(), WAIT_MS)) {
        std::printf("storms: the program did not start: %s\n", objProgram.output().constData());
        return false;
    }

    PeerProcess objSub;
    objSub.start("mosquitto_sub", {"-h", "127.0.0.1", "-p", QString::number(objBroker.Port()), "-t", "bench/fast",
                                   "-F", "%U"});
    QProcess objPub;
    if (!StartPublisher(objPub, objBroker.Port())) {
        std::printf("storms: mosquitto_pub did not start\n");
        return false;
    }
    // Publications run once the link is up; the first history tick has
    // created the day's tables by the time the measured run starts.
    QDeadlineTimer objUntil(WAIT_MS);
    while (!objUntil.hasExpired() && objSub.output().count('\n') < 20)
        WaitMs(100);
    WaitMs(2000);

    const qint64 nStartMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 nLogBefore = LogBytes(objDir.path());
    const int nMessagesBefore = objSub.output().count('\n');
    std::vector<qint64> vecStorms;
    int nWrites = 0;
    QElapsedTimer objRun;
    objRun.start();
    qint64 nNextWrite = 0;
    qint64 nNextStorm = 500;
    bool bStormOn = false;
    while (objRun.elapsed() < qint64(stSizes.nStormSeconds) * 1000) {
        if (objRun.elapsed() >= nNextWrite) {
            objPub.write(Command("Storm", "Writes", QString::number(++nWrites)) + '\n');
            nNextWrite += 100;
        }
        if (objRun.elapsed() >= nNextStorm) {
            bStormOn = !bStormOn;
            objPub.write(Command("Storm", "Storm", bStormOn ? "1" : "0") + '\n');
            vecStorms.push_back(QDateTime::currentMSecsSinceEpoch());
            nNextStorm += 3000;
        }
        WaitMs(5);
    }
    const double fSeconds = double(objRun.elapsed()) / 1000.0;
    const qint64 nLogAfter = LogBytes(objDir.path());
    objPub.closeWriteChannel();
    objPub.waitForFinished(WAIT_MS);
    StopProgram(objProgram);
    objSub.stop();

    // Gaps between messages, each put down to what ran at that moment.
    std::vector<double> vecArrivals;
    for (const QByteArray &objLine : objSub.output().split('\n').mid(nMessagesBefore)) {
        bool bOk = false;
        const double fAt = objLine.trimmed().toDouble(&bOk) * 1000.0;
        if (bOk && fAt >= double(nStartMs))
            vecArrivals.push_back(fAt);
    }
    std::vector<double> vecGaps;
    std::vector<double> vecStormGaps;
    std::vector<double> vecOtherGaps;
    for (size_t i = 1; i < vecArrivals.size(); ++i) {
        const double fGap = vecArrivals[i] - vecArrivals[i - 1];
        vecGaps.push_back(fGap);
        const bool bStorm = std::any_of(vecStorms.begin(), vecStorms.end(), [&](qint64 nAt) {
            return double(nAt) <= vecArrivals[i] && double(nAt) >= vecArrivals[i - 1] - 1500.0;
        });
        (bStorm ? vecStormGaps : vecOtherGaps).push_back(fGap);
    }
    const auto fnLate = [](const std::vector<double> &vec) {
        return std::count_if(vec.begin(), vec.end(), [](double f) { return f > 200.0; });
    };
    std::printf("storms: %d alarms x 3 conditions switched every 3 s, %d x %d history points every 10 s, "
                "10 writes/s, %.0f s\n",
                stSizes.nAlarms, stSizes.nHisDevices, stSizes.nHisPoints, fSeconds);
    std::printf("  topic of 50 ms (one message a 100 ms tick): %zu messages (%.1f/s)\n", vecArrivals.size(),
                double(vecArrivals.size()) / fSeconds);
    std::printf("    gap median %.0f ms, p99 %.0f ms, max %.0f ms; late by more than a tick (gap > 200 ms): %ld\n",
                Percentile(vecGaps, 0.5), Percentile(vecGaps, 0.99), Percentile(vecGaps, 1.0), long(fnLate(vecGaps)));
    std::printf("    gaps around storms: max %.0f ms (%ld late); elsewhere (history ticks): max %.0f ms (%ld late)\n",
                Percentile(vecStormGaps, 1.0), long(fnLate(vecStormGaps)), Percentile(vecOtherGaps, 1.0),
                long(fnLate(vecOtherGaps)));

    // Trigger times of one storm, from the alarm table.
    QProcess objSqlite;
    objSqlite.start("sqlite3", {objDir.filePath("db_file/alarmdata.db"), "select time_t from alarm_data order by rowid"});
    objSqlite.waitForFinished(WAIT_MS);
    std::vector<qint64> vecTriggers;
    for (const QByteArray &objLine : objSqlite.readAllStandardOutput().split('\n')) {
        // "yyyy-MM-dd hh:mm:ss:zzz"
        const QDateTime objAt = QDateTime::fromString(QString::fromLatin1(objLine.trimmed()), "yyyy-MM-dd hh:mm:ss:zzz");
        if (objAt.isValid())
            vecTriggers.push_back(objAt.toMSecsSinceEpoch());
    }
    std::vector<double> vecSpreads;
    size_t nFirst = 0;
    for (size_t i = 1; i <= vecTriggers.size(); ++i) {
        if (i == vecTriggers.size() || vecTriggers[i] - vecTriggers[i - 1] > 1500) {
            vecSpreads.push_back(double(vecTriggers[i - 1] - vecTriggers[nFirst]));
            nFirst = i;
        }
    }
    std::printf("  alarm rows: %zu in %zu storms; trigger times of one storm spread over median %.0f ms, max %.0f ms\n",
                vecTriggers.size(), vecSpreads.size(), Percentile(vecSpreads, 0.5), Percentile(vecSpreads, 1.0));
    std::printf("  log: %lld bytes in %.0f s with %d MQTT writes (%.2f MB an hour)\n", nLogAfter - nLogBefore, fSeconds,
                nWrites, double(nLogAfter - nLogBefore) * 3600.0 / fSeconds / 1e6);
    return true;
}

// ---- 2. Alarm page over many rows ---------------------------------------------

void FillFinishedRows(const QString &strFile, int nRows)
{
    {
        QSqlDatabase objDb = QSqlDatabase::addDatabase("QSQLITE", "bench_fill");
        objDb.setDatabaseName(strFile);
        objDb.open();
        QSqlQuery objQuery(objDb);
        objQuery.exec("create table if not exists alarm_data(id integer, name string, type string, level string, "
                      "state_t string, state_c string, time_t datetime, time_c datetime, time_r datetime, "
                      "data_s string)");
        objDb.transaction();
        objQuery.prepare("insert into alarm_data values(?, ?, 'Process', 'Minor', 'NO', 'YES', ?, '--', ?, 'Pulse:1 ')");
        const QDateTime objStart(QDate(2026, 1, 1), QTime(0, 0));
        for (int i = 0; i < nRows; ++i) {
            // 6,000 rows an hour, back from the start.
            const QDateTime objAt = objStart.addMSecs(qint64(i) * 600);
            objQuery.addBindValue(100 + i % 50);
            objQuery.addBindValue(QString("Old %1").arg(i % 50));
            objQuery.addBindValue(objAt.toString("yyyy-MM-dd hh:mm:ss:zzz"));
            objQuery.addBindValue(objAt.addSecs(5).toString("yyyy-MM-dd hh:mm:ss:zzz"));
            objQuery.exec();
        }
        objDb.commit();
    }
    QSqlDatabase::removeDatabase("bench_fill");
}

bool RunSoak(const SIZES_S &stSizes)
{
    const QString strMissing = XvfbDisplay::missingTool({"Xvfb", "xdotool"});
    if (!strMissing.isEmpty()) {
        std::printf("alarm page: skipped, %s is not installed\n", qPrintable(strMissing));
        return true;
    }
    XvfbDisplay objDisplay;
    BrokerFixture objBroker;
    if (!objDisplay.start() || !objBroker.Start()) {
        std::printf("alarm page: set-up failed\n");
        return false;
    }
    std::printf("alarm page: two alarms triggering and recovering every second (7,200 rows an hour), "
                "%d s a window, GUI thread CPU in %% of a core\n", stSizes.nWindowSeconds);
    std::printf("  %10s  %14s  %14s  %16s\n", "rows", "data page", "alarm page", "log bytes/hour");
    for (int nRows : stSizes.lstTableRows) {
        QTemporaryDir objDir;
        if (!objDir.isValid() || !PrepareProgramDir(objDir.path(), g_strProgram, 1))
            return false;
        QDir().mkpath(objDir.filePath("db_file"));
        FillFinishedRows(objDir.filePath("db_file/alarmdata.db"), nRows);
        ClearProjectCfg();
        quint32 nDeviceID = 0;
        const QList<quint32> lstIDs = HostDevice("Soak", {Point("Pulse", "0")}, nDeviceID);
        AddAlarms(2, nDeviceID, lstIDs.at(0), "Pulse");
        SetMqttLinkCfg(CommandLink(objBroker.Port()));
        const bool bSaved = SaveProfileToFile(objDir.filePath("soak.kel"));
        ClearProjectCfg();
        PeerProcess objProgram;
        if (!bSaved || !StartProgramUntilUp(objProgram, objDir.path(), {"soak.kel"}, objDisplay.environment(), WAIT_MS)) {
            std::printf("alarm page: the program did not start: %s\n", objProgram.output().constData());
            return false;
        }
        const QByteArray objWindow = objDisplay.waitForWindow(WINDOW_TITLE, objProgram, WAIT_MS);
        QProcess objPub;
        if (objWindow.isEmpty() || !StartPublisher(objPub, objBroker.Port())) {
            std::printf("alarm page: no window or no publisher\n");
            return false;
        }
        const qint64 nPid = objProgram.process().processId();
        bool bOn = false;
        qint64 nLogBytes = 0;
        const auto fnWindow = [&]() {
            WaitMs(1000);
            const double fCpuBefore = ThreadCpuSeconds(nPid, nPid);
            const qint64 nLogBefore = LogBytes(objDir.path());
            QElapsedTimer objClock;
            objClock.start();
            qint64 nNext = 0;
            while (objClock.elapsed() < qint64(stSizes.nWindowSeconds) * 1000) {
                if (objClock.elapsed() >= nNext) {
                    bOn = !bOn;
                    objPub.write(Command("Soak", "Pulse", bOn ? "1" : "0") + '\n');
                    nNext += 500;
                }
                WaitMs(10);
            }
            nLogBytes += LogBytes(objDir.path()) - nLogBefore;
            return 100.0 * (ThreadCpuSeconds(nPid, nPid) - fCpuBefore) / (double(objClock.elapsed()) / 1000.0);
        };
        const double fDataPage = fnWindow();
        // The alarm tab: third of the title band's tabs, 140 px each from 10 px in.
        objDisplay.clickAt(objWindow, QPoint(10 + 140 * 2 + 70, 35));
        const double fAlarmPage = fnWindow();
        objPub.closeWriteChannel();
        objPub.waitForFinished(WAIT_MS);
        StopProgram(objProgram);
        std::printf("  %10d  %13.1f%%  %13.1f%%  %16.0f\n", nRows, fDataPage, fAlarmPage,
                    double(nLogBytes) * 3600.0 / (2.0 * stSizes.nWindowSeconds));
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    const QStringList lstArgs = objApp.arguments();
    const bool bShort = lstArgs.contains("--short");
    const int nProgramArg = lstArgs.indexOf("--program");
    if (nProgramArg > 0 && nProgramArg + 1 < lstArgs.size())
        g_strProgram = lstArgs.at(nProgramArg + 1);
    SIZES_S stSizes;
    if (bShort)
        stSizes = {1000, 50, 50, 12, {2000, 20000}, 5};
    else
        stSizes = {1000, 500, 50, 63, {2000, 36000, 144000, 300000}, 20};
    std::printf("bench_coreprogram%s: %s, load average %.2f at start\n", bShort ? " --short" : "",
                qPrintable(g_strProgram),
                [] {
                    double fLoad = 0;
                    return getloadavg(&fLoad, 1) == 1 ? fLoad : 0.0;
                }());
    const bool bStorms = RunStorms(stSizes);
    const bool bSoak = RunSoak(stSizes);
    return bStorms && bSoak ? 0 : 1;
}
