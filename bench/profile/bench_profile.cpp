// Profile file figures for a large project (100 devices of 1,000 data points
// each, plus channels, an MQTT link with a password, pages and chips): time
// and peak memory of a save, of a load, and of the modified test against
// the saved file; xmllint parsing the same file is the peer figure for the
// load. Prints figures only; nothing is asserted.
//
// Usage: bench_profile [devices, default 100] [data points per device, default 1000]
// KORVANT_NO_PEER=1 leaves the peer out.

#include "../benchpeak.h"
#include "app/syspara.h"
#include "model/portparastore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <functional>

namespace {

// Fills the store with a large project and then measures a chain of steps on it, each of which
// builds on the one before. The save writes the file that the unchanged test compares with and
// that the import reads back; one name is then altered in the imported project so that the
// modified test has something to find. The process stops early if the save or the import fails,
// since the later figures would mean nothing. A run without arguments adds a series with growing
// device counts.
void BuildProject(int nDevices, int nPoints)
{
    ClearProjectCfg();
    NET_LINK_PARA_S stNet;
    GetNetLinkCfg(QStringLiteral("NET001"), stNet);
    stNet.SessionKey = QStringLiteral("bench-session-key");
    SetNetLinkCfg(stNet);
    QList<quint32> lstIDs;
    // At most 255 devices become masters on the channel; the loop below makes up the rest as host
    // devices. With 1000 devices that is 255 masters and 745 hosts, while the default 100 needs no
    // hosts.
    AddDeviceCfgs({QStringLiteral("NET001")}, lstIDs, DEV_TYPE_MB_MASTER, 1, quint16(qMin(nDevices, 255)));
    for (int i = lstIDs.size(); i < nDevices; ++i) {
        quint32 nID = 0;
        AddHostDeviceCfg(QStringLiteral("Host %1").arg(i), nID);
        lstIDs.append(nID);
    }
    for (quint32 nDeviceID : qAsConst(lstIDs)) {
        QList<DEVICE_DATA_PARA_S> lstData;
        lstData.reserve(nPoints);
        for (int i = 0; i < nPoints; ++i) {
            DEVICE_DATA_PARA_S stData;
            // The block is set before the defaults are filled in, and the other fields after, so
            // that the defaults can go by the block and do not overwrite the values given here.
            // The remainder spreads the points evenly: 1000 points put 250 in each of blocks 0 to
            // 3.
            stData.BLOCK = quint16(i % 4);
            SetDataCfgDefaults(stData);
            stData.Name = QStringLiteral("Point %1").arg(i);
            stData.Addr = quint16(i);
            stData.Gain = 0.1;
            stData.Unit = QStringLiteral("kPa");
            stData.GROUPS = QStringList{QStringLiteral("Main")};
            lstData.append(stData);
        }
        InsertDeviceDataCfgs(nDeviceID, lstData, 0);
        SetDeviceSelfCmds(nDeviceID, {});
    }
    MQTT_LINK_PARA_S stLink;
    AddMqttLinkCfg(stLink);
    stLink.psw = QStringLiteral("bench-password");
    SetMqttLinkCfg(stLink);
    PAGE_PARA_S stPage;
    stPage.Name = QStringLiteral("HOME");
    AddPageCfg(stPage);
    for (int i = 0; i < 50; ++i) {
        CHIP_PARA_S stChip;
        // The remainder keeps the index inside the list when there are fewer than 50 devices. With
        // 100 devices, chip 0 shows data 1 of the first device and chip 49 shows data 50 of the
        // fiftieth.
        stChip.DeviceData = {{lstIDs.value(i % lstIDs.size()), quint32(i + 1), QString()}};
        // The page and the chip are both added before the placing, which refers to them by their
        // IDs.
        AddChipCfg(stChip);
        SetChipPlace(stPage.ID, {stChip.ID, i * 10, i * 10, 100, 60});
    }
}

// xmllint parsing the file, wall time in ms including its start; 0 when the
// peer is missing.
double PeerParseMs(const QString &strPath)
{
    QProcess objPeer;
    QElapsedTimer objTimer;
    objTimer.start();
    // The --noout option keeps xmllint from printing the document, and --huge lifts the parser's
    // built-in size limits, which a large profile could run into.
    objPeer.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--huge"), strPath});
    if (!objPeer.waitForFinished(600000) || objPeer.exitCode() != 0)
        return 0.0;
    return double(objTimer.nsecsElapsed()) / 1e6;
}

void Print(const char *szName, const PEAK_FIGURE_S &stFigure)
{
    // A negative peak stands for one that could not be measured.
    if (stFigure.fPeakAboveMiB >= 0)
        std::printf("%-34s %10.1f ms   peak +%7.1f MiB\n", szName, stFigure.fMs, stFigure.fPeakAboveMiB);
    else
        std::printf("%-34s %10.1f ms   peak n/a\n", szName, stFigure.fMs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication objApp(argc, argv);
    const int nDevices = argc > 1 ? qMax(1, atoi(argv[1])) : 100;
    const int nPoints = argc > 2 ? qMax(1, atoi(argv[2])) : 1000;

    QTemporaryDir objDir;
    // Keys of this run stay in the temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(objDir.path()));
    const QString strPath = objDir.filePath(QStringLiteral("bench.kel"));
    // IsProfileModified takes no path, so the file it compares with has to be named here, and it
    // must be the one saved below.
    g_stSysPara.ConfigFile = strPath;

    std::printf("profile of %d devices x %d data points\n", nDevices, nPoints);
    const PEAK_FIGURE_S stBuild = MeasurePeak([&] { BuildProject(nDevices, nPoints); });
    Print("build the project in the store", stBuild);

    bool bSaved = false;
    const PEAK_FIGURE_S stSave = MeasurePeak([&] { bSaved = SaveProfileToFile(strPath); });
    Print("SaveProfileToFile", stSave);
    if (!bSaved) {
        std::printf("save failed\n");
        return 1;
    }
    std::printf("%-34s %10.1f MiB\n", "file size", double(QFileInfo(strPath).size()) / 1048576.0);

    // Starts at the wrong answer, so the label printed below reads WRONG unless the test really
    // reports no change.
    bool bModified = true;
    const PEAK_FIGURE_S stUnchanged = MeasurePeak([&] { bModified = IsProfileModified(); });
    Print(bModified ? "IsProfileModified (WRONG: true)" : "IsProfileModified, unchanged", stUnchanged);

    QString strResult;
    // The project built above is still in memory at this point, so the difference printed later is
    // growth on top of it and not the full size of a loaded project.
    const double fResidentBefore = StatusMiB("VmRSS:");
    const PEAK_FIGURE_S stLoad = MeasurePeak([&] { strResult = ImportProfile(strPath); });
    Print("ImportProfile", stLoad);
    std::printf("%-34s %10.1f MiB\n", "resident after the load, above before",
                StatusMiB("VmRSS:") - fResidentBefore);
    if (strResult != QLatin1String("OK")) {
        std::printf("load failed: %s\n", qPrintable(strResult));
        return 1;
    }

    DEVICE_DATA_PARA_S stData;
    // One character added to one name is the smallest kind of difference the test has to find. It
    // is made outside MeasurePeak, so only the comparison is timed.
    GetDeviceDataCfg(1, 1, stData);
    stData.Name += QLatin1Char('x');
    SetDeviceDataCfg(1, stData);
    const PEAK_FIGURE_S stChanged = MeasurePeak([&] { bModified = IsProfileModified(); });
    Print(bModified ? "IsProfileModified, one name changed" : "IsProfileModified (WRONG: false)", stChanged);

    // A peer that is left out, missing or failing gives 0 here, and all three end in the same "not
    // available" line.
    const double fPeerMs = qEnvironmentVariableIsSet("KORVANT_NO_PEER") ? 0.0 : PeerParseMs(strPath);
    if (fPeerMs > 0)
        std::printf("%-34s %10.1f ms   (ImportProfile / peer %.2f)\n", "peer: xmllint --noout (parse only)",
                    fPeerMs, stLoad.fMs / fPeerMs);
    else
        std::printf("peer: xmllint not available\n");
    // Load time against the number of devices: it must grow linearly.
    if (argc <= 1) {
        // Only 10 points a device, so that the number of devices dominates. If the growth is
        // linear, the time per device stays about level: 1000 ms for 1000 devices and 8000 ms for
        // 8000 both come to 1000 us.
        for (int nCount : {1000, 8000, 32000}) {
            BuildProject(nCount, 10);
            const QString strScalePath = objDir.filePath(QStringLiteral("scale.kel"));
            if (!SaveProfileToFile(strScalePath))
                continue;
            const PEAK_FIGURE_S stScale = MeasurePeak([&] { ImportProfile(strScalePath); });
            const QByteArray baName = "ImportProfile, " + QByteArray::number(nCount) + " devices x 10";
            Print(baName.constData(), stScale);
            std::printf("%-34s %10.1f us\n", "  per device", stScale.fMs * 1000.0 / nCount);
        }
    }
    rusage stUsage {};
    getrusage(RUSAGE_SELF, &stUsage);
    // Linux gives ru_maxrss in KiB, hence the single division by 1024. It is the highest value of
    // the whole run, the scale series included, but leaves out xmllint, which is a process of its
    // own.
    std::printf("%-34s %10.1f MiB\n", "process peak resident size", double(stUsage.ru_maxrss) / 1024.0);
    return 0;
}
