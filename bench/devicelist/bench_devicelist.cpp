// Figures of the device list and the data page: rebuilding the tree of
// 2,000 devices on 50 channels, and one report of 10,000 values routed by
// the manager to the table on show (every value new, then every value the
// same as before).

#include "app/platform/applook.h"
#include "app/syspara.h"
#include "bench/benchtimings.h"
#include "comm/runtimerecords.h"
#include "devcfg/dlgdevicedatamgr.h"
#include "devcfg/dlgdevicelist.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "model/projectstore.h"

#include <QApplication>
#include <QElapsedTimer>

#include <vector>

namespace {

constexpr int NAME_WIDTH = 48;
constexpr int ROUNDS = 10;
// 50 channels of 40 devices make the 2,000 that the printed title states as fixed text, so a
// change here needs the title changed too.
constexpr int CHANNELS = 50;
constexpr int DEVICES_PER_CHANNEL = 40;
constexpr int POINTS = 10000;

void SeedChannels()
{
    for (int nChannel = 1; nChannel <= CHANNELS; ++nChannel) {
        NET_LINK_PARA_S stLink;
        stLink.Name = QString("NET%1").arg(nChannel, 2, 10, QChar('0'));
        stLink.LinkMode = quint16(nChannel % 3);
        stLink.Remarks = nChannel % 2 == 0 ? QString("line %1").arg(nChannel) : QString();
        SetNetLinkCfg(stLink);
        QList<quint32> lstNewIDs;
        AddDeviceCfgs({stLink.Name}, lstNewIDs, nChannel % 2 == 0 ? DEV_TYPE_MB_MASTER : DEV_TYPE_MB_SLAVE, 1,
                      DEVICES_PER_CHANNEL);
    }
}

quint32 SeedHost()
{
    quint32 nHost = 0;
    AddHostDeviceCfg("Bench", nHost);
    // One record serves as the template for all points; only its name changes before each append
    // copies it.
    DEVICE_DATA_PARA_S stData;
    stData.ShowType = SHOW_TYPE_STRING;
    QList<DEVICE_DATA_PARA_S> lstData;
    for (int i = 0; i < POINTS; ++i) {
        stData.Name = QString("P%1").arg(i);
        lstData.append(stData);
    }
    InsertDeviceDataCfgs(nHost, lstData, 0);
    return nHost;
}

// Reads the points back from the store to get their IDs. The value is ten times the index plus the
// round, so point 3 reads 32 in round 2 and 33 in round 3: each round changes every value.
QList<KV_REAL_DATA_S> Report(quint32 nHost, int nRound)
{
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(nHost, lstData);
    QList<KV_REAL_DATA_S> lstReport;
    lstReport.reserve(lstData.size());
    for (int i = 0; i < lstData.size(); ++i)
        lstReport.append({lstData.at(i).ID, i, QString::number(i * 10 + nRound)});
    return lstReport;
}

} // namespace

int main(int argc, char *argv[])
{
    // Set only when the caller has chosen no platform, and before QApplication, whose constructor
    // reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    InstallFontSubstitutes();
    ApplyApplicationFont();
    // Drops Qt's log messages, so they neither mix with the figures nor add output time to the
    // rounds.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    SetUserType(USER_TYPE_ADMIN);

    SeedChannels();
    CDlgDeviceList objList;
    objList.InitDeviceList();
    objList.resize(600, 800);
    objList.show();
    // Handles the events pending from show() now, so they do not fall into the first timed
    // rebuild.
    QApplication::processEvents();
    std::vector<double> lstRebuild;
    for (int i = 0; i < ROUNDS; ++i) {
        QElapsedTimer objTimer;
        objTimer.start();
        // Only the slot itself is timed. Events it posts, such as repaints, are not processed
        // inside the round.
        objList.slRefreshDeviceList();
        lstRebuild.push_back(objTimer.nsecsElapsed() / 1e6);
    }
    PrintTimings("tree rebuild, 2000 devices on 50 channels", SummariseTimings(lstRebuild), NAME_WIDTH);

    // Added after the tree rounds, so the host and its 10,000 points play no part in the rebuild
    // figures.
    const quint32 nHost = SeedHost();
    CDlgDeviceDataMgr objMgr;
    objMgr.resize(800, 600);
    objMgr.show();
    objMgr.slCurrActvDeviceChanged(nHost);
    QApplication::processEvents();
    std::vector<double> lstNew;
    std::vector<double> lstSame;
    for (int i = 0; i < ROUNDS; ++i) {
        // Built before the timer starts, so reading the store and formatting the numbers are not
        // counted.
        const QList<KV_REAL_DATA_S> lstReport = Report(nHost, i);
        QElapsedTimer objTimer;
        objTimer.start();
        objMgr.slRefreshDeviceData(nHost, lstReport);
        // Inside the timed span, so that work the slot leaves in the event queue, repaints
        // included, counts towards the report.
        QApplication::processEvents();
        lstNew.push_back(objTimer.nsecsElapsed() / 1e6);
        objTimer.restart();
        // Sends the very same list again, so the second figure is the cost of a report that
        // changes nothing.
        objMgr.slRefreshDeviceData(nHost, lstReport);
        QApplication::processEvents();
        lstSame.push_back(objTimer.nsecsElapsed() / 1e6);
    }
    PrintTimings("10000-value report, every value new", SummariseTimings(lstNew), NAME_WIDTH);
    PrintTimings("10000-value report, every value unchanged", SummariseTimings(lstSame), NAME_WIDTH);
    return 0;
}
