// Masters that connect for a few requests and close, as scripts and
// one-shot command-line masters do, against the real korvant. Headless,
// where the window is built and never shown, they wake the GUI thread for
// nothing and the device thread once each at the most; with the window
// shown, such a master still shows in the link statistics and the
// channels' states among the frames of the frame log.

#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/windowdriver/windowdriver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

using namespace match;

namespace {

constexpr int WAIT_MS = 15000;
constexpr int REQUESTS = 3;
constexpr int CONNECTIONS = 6;
// Longer than the device thread's cycle: each connection's work is its own.
constexpr int GAP_MS = 250;
// The window driver's program speaks English.
constexpr int LANGUAGE_ENGLISH = 1;
constexpr int MSG_STATE_CONNECTING = 553;
constexpr int MSG_STATE_CONNECTED = 554;
constexpr int COL_LINK_NAME = 1;
constexpr int COL_LINK_RECV = 3;

// A slave with ten holding registers on a TCP server channel.
bool SaveSlaveProfile(const QString &strPath, quint16 nPort)
{
    ClearProjectCfg();
    NET_LINK_PARA_S stChannel;
    GetNetLinkCfg(QStringLiteral("NET1"), stChannel);
    stChannel.LinkMode = 1;
    stChannel.TransMode = 2;
    stChannel.cip = "--";
    stChannel.DesIP = "127.0.0.1";
    stChannel.LocalPortID = nPort;
    SetNetLinkCfg(stChannel);
    QList<quint32> lstIDs;
    AddDeviceCfgs({QStringLiteral("NET1")}, lstIDs, DEV_TYPE_MB_SLAVE, 1, 1);
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (quint16 nAddr = 0; nAddr < 10; ++nAddr) {
        DEVICE_DATA_PARA_S stPoint;
        stPoint.BLOCK = DATA_BLOCK_HOLDING_REGS;
        SetDataCfgDefaults(stPoint);
        stPoint.Addr = nAddr;
        stPoint.VALUE.Coef_a = QString::number(nAddr);
        lstPoints.append(stPoint);
    }
    InsertDeviceDataCfgs(lstIDs.at(0), lstPoints, 0);
    const bool bSaved = SaveProfileToFile(strPath);
    ClearProjectCfg();
    return bSaved;
}

// One master's connection: REQUESTS reads 10 ms apart, then closed.
bool RunMaster(quint16 nPort)
{
    PeerProcess objMaster;
    return objMaster.start(buildtree::ModbusRtuPeer(),
                           {"client", QString("tcp:%1").arg(nPort), "1", QString("bench:%1:10:100").arg(REQUESTS)})
           && objMaster.waitForEnd(WAIT_MS) && objMaster.output().contains("BENCH");
}

QByteArray ReadProc(const QString &strPath)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
}

// The times each thread of the process (by name, threads of one name added
// up) slept and was woken.
QMap<QString, qint64> Wakeups(qint64 nPid)
{
    QMap<QString, qint64> mapWakeups;
    const QString strTasks = QString("/proc/%1/task").arg(nPid);
    for (const QString &strTask : QDir(strTasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString strName = QString::fromLatin1(ReadProc(strTasks + "/" + strTask + "/comm").trimmed());
        for (const QByteArray &objLine : ReadProc(strTasks + "/" + strTask + "/status").split('\n')) {
            if (objLine.startsWith("voluntary_ctxt_switches:"))
                mapWakeups[strName] += objLine.mid(24).trimmed().toLongLong();
        }
    }
    return mapWakeups;
}

QMap<QString, qint64> Difference(const QMap<QString, qint64> &mapAfter, const QMap<QString, qint64> &mapBefore)
{
    QMap<QString, qint64> mapDiff;
    for (auto it = mapAfter.cbegin(); it != mapAfter.cend(); ++it)
        mapDiff.insert(it.key(), it.value() - mapBefore.value(it.key()));
    return mapDiff;
}

QString Text(const QMap<QString, qint64> &mapWakeups)
{
    QStringList lstParts;
    for (auto it = mapWakeups.cbegin(); it != mapWakeups.cend(); ++it)
        lstParts << QString("%1 %2").arg(it.key()).arg(it.value());
    return lstParts.join(", ");
}

void Wait(int nMs)
{
    QDeadlineTimer objUntil(nMs);
    while (!objUntil.hasExpired())
        QTest::qWait(10);
}

} // namespace

class TstConnectionFeeds : public QObject
{
    Q_OBJECT

private slots:
    // The wake-ups of the connections' series, less those of as long a
    // quiet while before it (the program's own timers): the GUI thread
    // may be woken once or twice by the channel's condensed log, never
    // for each connection, and the device thread once for each (twice
    // before: at the link's coming and at its going).
    void headlessConnectionsWakeNoGuiThreadAndTheDeviceThreadOnceEach()
    {
        QTemporaryDir objDir;
        const quint16 nPort = peers::FreeTcpPort();
        const QString strProfile = objDir.filePath("slave.kel");
        QVERIFY(SaveSlaveProfile(strProfile, nPort));
        PeerProcess objProgram;
        QVERIFY(objProgram.start(buildtree::Program(),
                                 {"--headless", "--data-dir", objDir.filePath("data"), strProfile}));
        const auto stop = qScopeGuard([&objProgram] {
            ::kill(pid_t(objProgram.process().processId()), SIGTERM);
            objProgram.waitForEnd(WAIT_MS);
        });
        QVERIFY2(peers::WaitForTcpPort(nPort, WAIT_MS), objProgram.output().constData());
        // The first link's one-time work done, and the window's building.
        Wait(1500);
        QVERIFY(RunMaster(nPort));
        Wait(GAP_MS);

        const qint64 nPid = objProgram.process().processId();
        const auto mapQuietFrom = Wakeups(nPid);
        Wait(CONNECTIONS * (GAP_MS + 50));
        const auto mapQuiet = Difference(Wakeups(nPid), mapQuietFrom);
        const auto mapFrom = Wakeups(nPid);
        for (int i = 0; i < CONNECTIONS; ++i) {
            QVERIFY(RunMaster(nPort));
            Wait(GAP_MS);
        }
        const auto mapSeries = Difference(Wakeups(nPid), mapFrom);
        const QString strWhat = QString("connections: %1; quiet: %2").arg(Text(mapSeries), Text(mapQuiet));
        QVERIFY2(mapSeries.contains("korvant") && mapSeries.contains("CDeviceMgrThrea"), qPrintable(strWhat));
        QVERIFY2(mapSeries.value("korvant") - mapQuiet.value("korvant") <= 2, qPrintable(strWhat));
        // A master that takes longer than the channel holds its news back
        // (a machine under load) wakes the device thread twice: half of them may.
        QVERIFY2(mapSeries.value("CDeviceMgrThrea") - mapQuiet.value("CDeviceMgrThrea")
                     <= CONNECTIONS + CONNECTIONS / 2,
                 qPrintable(strWhat));
    }

    // Counting started in the link statistics and the frame log opened
    // once the master has gone: its link's row counts its requests, and
    // the channels' states are lines of the log.
    void connectionShowsInLinkStatisticsAndFrameLog()
    {
        KORVANT_SKIP_WITHOUT_X_TOOLS();
        CWindowDriver objD;
        // The demo's master asks a port where nobody listens: the demo's
        // slave channel has no link but the one-shot master's, whose coming
        // and going are its state changes.
        const quint16 nNobody = peers::FreeTcpPort();
        QVERIFY2(objD.Start([nNobody](QByteArray &objXml) {
            const QRegularExpression objMaster(QStringLiteral("(Name=\"NET002\"[^>]*?DesPortID=\")\\d+\""));
            QString strXml = QString::fromUtf8(objXml);
            if (!strXml.contains(objMaster))
                return false;
            strXml.replace(objMaster, QString("\\1%1\"").arg(nNobody));
            objXml = strXml.toUtf8();
            return true;
        }),
                 qPrintable(objD.Error()));
        const auto stop = qScopeGuard([&objD] { objD.Stop(); });
        QFile objProfile(objD.ProfilePath());
        QVERIFY(objProfile.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch objMatch = QRegularExpression(R"re(Name="NET001"[^>]*?LocalPortID="(\d+)")re")
                                                     .match(QString::fromUtf8(objProfile.readAll()));
        QVERIFY(objMatch.hasMatch());
        const quint16 nPort = quint16(objMatch.captured(1).toUInt());

        QVERIFY(objD.PickMenuEntry("linkCountAction"));
        QVERIFY(!objD.WaitFind(Named("linkCountWindow")).isEmpty());
        QVERIFY(objD.Click(InWindow("linkCountWindow", Named("checkedButton"))));
        QTRY_VERIFY_WITH_TIMEOUT(objD.Find(InWindow("linkCountWindow", Named("checkedButton"))).value("chk").toBool(),
                                 WAIT_MS);
        objD.MoveAside(Named("linkCountWindow"));
        QVERIFY(RunMaster(nPort));

        // A channel's links are rows of their own under it ("address:port").
        const auto fnOneShotRow = [&objD] {
            const QJsonObject objTable = objD.Find(InWindow("linkCountWindow", OfClass("CKvTableWidget")));
            for (const QJsonValue &objValue : objTable.value("items").toArray()) {
                const QJsonObject objItem = objValue.toObject();
                if (objItem.value("col").toInt() != COL_LINK_NAME
                    || !objItem.value("text").toString().startsWith("127.0.0.1:"))
                    continue;
                const QJsonObject objRecv =
                    CWindowDriver::Item(objTable, CWindowDriver::Cell(objItem.value("row").toInt(), COL_LINK_RECV));
                if (objRecv.value("text").toString() == QString::number(REQUESTS))
                    return true;
            }
            return false;
        };
        const auto fnRows = [&objD] {
            QStringList lstTexts;
            const QJsonObject objTable = objD.Find(InWindow("linkCountWindow", OfClass("CKvTableWidget")));
            for (const QJsonValue &objValue : objTable.value("items").toArray()) {
                const QJsonObject objItem = objValue.toObject();
                lstTexts << QString("%1,%2:%3")
                                .arg(objItem.value("row").toInt())
                                .arg(objItem.value("col").toInt())
                                .arg(objItem.value("text").toString());
            }
            return lstTexts.join(" | ");
        };
        QTRY_VERIFY2_WITH_TIMEOUT(fnOneShotRow(), qPrintable(fnRows()), WAIT_MS);

        QVERIFY(objD.PickMenuEntry("messageAction"));
        // The channel's link came and went while the log was hidden: both
        // states are lines of it, in order, the master's requests between.
        const auto fnStateLines = [](const QJsonObject &objWidget) {
            const QString strText = objWidget.value("text").toString();
            const QString strConnected = "NET001-" + GetMsgTextIn(MSG_STATE_CONNECTED, LANGUAGE_ENGLISH);
            const QString strConnecting = "NET001-" + GetMsgTextIn(MSG_STATE_CONNECTING, LANGUAGE_ENGLISH);
            const int nConnected = strText.indexOf(strConnected);
            const int nRequest = strText.indexOf("NET001(127.0.0.1:", nConnected);
            return nConnected >= 0 && nRequest > nConnected && strText.indexOf(strConnecting, nRequest) > nRequest;
        };
        QVERIFY2(!objD.WaitFind(Both(Named("frameLogView"), fnStateLines)).isEmpty(),
                 qPrintable(objD.Find(Named("frameLogView"))
                                .value("text")
                                .toString()
                                .split('\n')
                                .filter(QRegularExpression("NET001-|NET001\\([^)]*\\)-SEND"))
                                .join('\n')));
    }
};

QTEST_MAIN(TstConnectionFeeds)
#include "tst_connectionfeeds.moc"
