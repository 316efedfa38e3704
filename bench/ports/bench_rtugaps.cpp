// How often an RTU slave on a line shared with other devices behaves as the
// Modbus serial line standard says, case by case, with libmodbus' RTU server
// on the same harness beside it: rtu_gap_harness.py paces its bytes on a pty
// pair against deadlines (tries it placed late are left out and counted),
// the running korvant answers with a slave of a profile on the line, then
// libmodbus' server on a line of its own. At 9600 baud every case, at 115200
// the cases that turn on the frame silence.
// Usage: bench_rtugaps [tries per case, default 20]

#include "model/portparastore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "slave/rtugapslave.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

constexpr int WAIT_MS = 20000;

struct RESULT_S
{
    int nTimely = 0;
    int nBehaved = 0;
    int nLate = 0;
};

// Whether the process holds the path open.
bool HoldsOpen(qint64 nPid, const QString &strPath)
{
    const QString strFds = QString("/proc/%1/fd").arg(nPid);
    for (const QString &strFd : QDir(strFds).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        if (QFileInfo(strFds + "/" + strFd).symLinkTarget() == strPath)
            return true;
    }
    return false;
}

// A profile whose slave, unit 1 with holding register 10, is on the line.
bool WriteProfile(const QString &strFile, const QString &strLine, qint32 nBaud)
{
    ClearProjectCfg();
    rtugapslave::AddToProject(strLine, nBaud);
    return SaveProfileToFile(strFile);
}

// Runs the harness against the server the starter brings up on its line.
QMap<QString, RESULT_S> RunHarness(qint32 nBaud, const QString &strCases, int nTries,
                                   const std::function<bool(const QString &strLine, PeerProcess &objServer)> &fnStart)
{
    QMap<QString, RESULT_S> mapResults;
    PeerProcess objHarness;
    if (!objHarness.start("/usr/bin/python3",
                          {buildtree::SourceDir() + "/tests/support/peers/rtu_gap_harness.py", "--baud",
                           QString::number(nBaud), "--tries", QString::number(nTries), "--cases", strCases},
                          [&objHarness] { return objHarness.output().contains('\n'); })) {
        std::fprintf(stderr, "harness: %s\n", qPrintable(objHarness.lastError()));
        return mapResults;
    }
    const QString strLine = QString::fromLatin1(objHarness.output()).section('\n', 0, 0).trimmed().mid(4);
    PeerProcess objServer;
    if (!fnStart(strLine, objServer)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(objServer.lastError()));
        return mapResults;
    }
    QDeadlineTimer objDeadline(WAIT_MS);
    while (!HoldsOpen(objServer.process().processId(), strLine) && !objDeadline.hasExpired())
        QThread::msleep(20);
    // Its line settings made, and its reads under way.
    QThread::msleep(500);
    objHarness.process().write("go\n");
    objHarness.waitForEnd(600000);
    const QRegularExpression objCase(R"(CASE (\S+) timely=(\d+) behaved=(\d+) late=(\d+))");
    auto it = objCase.globalMatch(QString::fromLatin1(objHarness.output()));
    while (it.hasNext()) {
        const QRegularExpressionMatch objMatch = it.next();
        mapResults[objMatch.captured(1)] = {objMatch.captured(2).toInt(), objMatch.captured(3).toInt(),
                                            objMatch.captured(4).toInt()};
    }
    if (objServer.process().processId() > 0)
        ::kill(pid_t(objServer.process().processId()), SIGTERM);
    objServer.waitForEnd(WAIT_MS);
    return mapResults;
}

QString Figure(const RESULT_S &stResult)
{
    return QString("%1/%2 (%3 late)").arg(stResult.nBehaved).arg(stResult.nTimely).arg(stResult.nLate);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication objApp(argc, argv);
    const int nTries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir objDir;
    if (!QFile::copy(buildtree::Program(), objDir.filePath("korvant")))
        return 1;

    const auto startKorvant = [&](qint32 nBaud) {
        return [&objDir, nBaud](const QString &strLine, PeerProcess &objServer) {
            if (!WriteProfile(objDir.filePath("rtu.kel"), strLine, nBaud))
                return false;
            objServer.process().setWorkingDirectory(objDir.path());
            QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
            objEnv.insert("QT_QPA_PLATFORM", "offscreen");
            objServer.process().setProcessEnvironment(objEnv);
            return objServer.start(objDir.filePath("korvant"), {"--headless", "rtu.kel"});
        };
    };
    const auto startLibmodbus = [](const QString &strLine, PeerProcess &objServer) {
        return objServer.start(buildtree::ModbusRtuPeer(), {"server", strLine, "1"},
                               [&objServer] { return objServer.output().contains("READY"); });
    };

    const QString strAll = "whole,gap-below-1.5,gap-1.5-3.5,gap-above-3.5,noise-then,two-frames,other-unit";
    const QString strFrameSilence = "whole,noise-then,two-frames,other-unit";
    QFile objLoad("/proc/loadavg");
    objLoad.open(QIODevice::ReadOnly);
    std::printf("RTU frames on a pty, %d timely tries a case; load %s\n", nTries, objLoad.readAll().trimmed().constData());
    std::printf("%-8s %-15s %-24s %-24s\n", "baud", "case", "korvant", "libmodbus");
    for (const qint32 nBaud : {9600, 115200}) {
        const QString strCases = nBaud == 9600 ? strAll : strFrameSilence;
        const QMap<QString, RESULT_S> mapOurs = RunHarness(nBaud, strCases, nTries, startKorvant(nBaud));
        const QMap<QString, RESULT_S> mapPeer = RunHarness(nBaud, strCases, nTries, startLibmodbus);
        for (const QString &strCase : strCases.split(','))
            std::printf("%-8d %-15s %-24s %-24s\n", nBaud, qPrintable(strCase), qPrintable(Figure(mapOurs.value(strCase))),
                        qPrintable(Figure(mapPeer.value(strCase))));
    }
    return 0;
}
