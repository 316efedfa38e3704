/*
 * Builds flow files as JSON, sets up a program directory that uses one, and reads process figures
 * from Linux's /proc. LuaFlowFile lays out and wires the graph in a live node model, then passes
 * its serialized form through FlowFileWithScripts; the bytes that come back are what
 * PrepareLuaFlowProgram writes beside the patched profile. The two process readers stand apart
 * from this and parse /proc afresh on each call. No state is kept between calls.
 */
#include "support/luaprogram/luaprogram.h"

#include "flow/flowmodelinputfixdata.h"
#include "flow/registerflowmodels.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"
#include "support/profileedit.h"
#include "support/programdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

using namespace QtNodes;

namespace {

// Input port positions on the luascript node, used when wiring; they must match the order in which
// that node declares its inputs.
constexpr PortIndex LUA_T = 0;
constexpr PortIndex LUA_X2 = 2;

// A short write counts as failure too. Opening with WriteOnly alone empties a file that already
// exists.
bool WriteFile(const QString &strPath, const QByteArray &objBytes)
{
    QFile objFile(strPath);
    return objFile.open(QIODevice::WriteOnly) && objFile.write(objBytes) == objBytes.size();
}

} // namespace

QStringList RepeatScript(int nCount, const QString &strScript)
{
    QStringList lstScripts;
    for (int i = 0; i < nCount; ++i)
        lstScripts << strScript;
    return lstScripts;
}

QByteArray LuaFlowFile(const QStringList &lstScripts, LUA_FEED_EN enFeed)
{
    DataFlowGraphModel objModel(RegisterFlowModels());
    // InvalidNodeId marks a feed that was not asked for; the loop below tests it before
    // connecting.
    NodeId nNumber = InvalidNodeId;
    NodeId nTimer = InvalidNodeId;
    if (enFeed != LUA_FEED_NONE) {
        nNumber = objModel.addNode("NumberSource");
        objModel.delegateModel<CFlowModelInputFixData>(nNumber)->load(QJsonObject{{"number", "1"}});
    }
    if (enFeed == LUA_FEED_TIMER) {
        nTimer = objModel.addNode("Timer");
        objModel.setNodeData(nTimer, NodeRole::Position, QPointF(0, 200));
    }
    for (int i = 0; i < lstScripts.size(); ++i) {
        const NodeId nLua = objModel.addNode("luascript");
        // Twenty nodes to a row: script 23 lands in column 3 of row 1, at (900, 250).
        objModel.setNodeData(nLua, NodeRole::Position, QPointF(300 + 200 * (i % 20), 250 * (i / 20)));
        if (nNumber != InvalidNodeId)
            objModel.addConnection(ConnectionId{nNumber, 0, nLua, LUA_X2});
        if (nTimer != InvalidNodeId)
            objModel.addConnection(ConnectionId{nTimer, 0, nLua, LUA_T});
    }
    // The scripts and the running timer go into the file only: here they
    // would run.
    return FlowFileWithScripts(serializeGraph(objModel), lstScripts);
}

// Scripts are paired with Lua nodes by their place in the "nodes" array, not by id. The list needs
// at least one script per Lua node, as at() does not allow an index past the end; extra scripts
// are ignored.
QByteArray FlowFileWithScripts(const QByteArray &objSerialized, const QStringList &lstScripts)
{
    QJsonObject objGraph = QJsonDocument::fromJson(objSerialized).object();
    QJsonArray objNodes = objGraph.value("nodes").toArray();
    int nScript = 0;
    for (int i = 0; i < objNodes.size(); ++i) {
        // Qt's JSON values are copies, so an edit reaches the result only because each level is
        // stored back into its parent below.
        QJsonObject objNode = objNodes.at(i).toObject();
        QJsonObject objData = objNode.value("internal-data").toObject();
        const QString strModel = objData.value("model-name").toString();
        if (strModel == QLatin1String("luascript")) {
            objData["txt"] = lstScripts.at(nScript++);
        } else if (strModel == QLatin1String("Timer")) {
            objData["timer_u"] = "ms";
            objData["timer_c"] = "100";
            objData["timer_s"] = true;
        }
        objNode["internal-data"] = objData;
        objNodes[i] = objNode;
    }
    objGraph["nodes"] = objNodes;
    return QJsonDocument(objGraph).toJson();
}

bool PrepareLuaFlowProgram(const QString &strDir, const QString &strProgram, const QByteArray &objFlow,
                           quint16 nSlavePort, QString &strErr)
{
    // A later failure does not undo this copy: strDir keeps what was put there.
    if (!PrepareProgramDir(strDir, strProgram, 1)) {
        strErr = "the program could not be copied into " + strDir;
        return false;
    }
    QFile objSource(QFileInfo(strProgram).absolutePath() + "/cfg_demo_en.kel");
    if (!objSource.open(QIODevice::ReadOnly)) {
        strErr = "no demo profile beside " + strProgram;
        return false;
    }
    QByteArray objProfile = objSource.readAll();
    const QString strFlow = QDir(strDir).filePath("flow.klcc");
    // Each port text must occur exactly once: replace() changes every match, and with none it
    // would silently leave the demo's port in place.
    if (!profileedit::SetFlowPath(objProfile, strFlow) || objProfile.count("LocalPortID=\"5020\"") != 1
        || objProfile.count("DesPortID=\"5020\"") != 1) {
        strErr = "the demo profile is not the one this helper knows";
        return false;
    }
    objProfile.replace("LocalPortID=\"5020\"", QString("LocalPortID=\"%1\"").arg(nSlavePort).toUtf8());
    objProfile.replace("DesPortID=\"5020\"", QString("DesPortID=\"%1\"").arg(peers::FreeTcpPort()).toUtf8());
    if (!WriteFile(QDir(strDir).filePath("cfg_flow.kel"), objProfile) || !WriteFile(strFlow, objFlow)) {
        strErr = "the profile or the flow could not be written into " + strDir;
        return false;
    }
    return true;
}

PROCESS_STAT_S ReadProcessStat(qint64 nPid)
{
    // Returned as it is when the process is gone or its line is too short, so bRunning stays false
    // and the figures zero.
    PROCESS_STAT_S stStat;
    QFile objStat(QString("/proc/%1/stat").arg(nPid));
    if (!objStat.open(QIODevice::ReadOnly))
        return stStat;
    // The name is in parentheses; the state is the first field after it,
    // utime and stime the 12th and 13th, cutime and cstime the two after.
    const QByteArray objLine = objStat.readAll();
    // The name may itself hold spaces and parentheses, so the split starts after the last one: "42
    // (a) b) S 7" gives "S" as field 0 and "7" as field 1.
    const QList<QByteArray> lstFields = objLine.mid(objLine.lastIndexOf(')') + 2).split(' ');
    if (lstFields.size() <= 14)
        return stStat;
    stStat.bRunning = lstFields.at(0) != "Z" && lstFields.at(0) != "X";
    // Times are in clock ticks: at 100 a second, 250 ticks make 2.5 seconds.
    const double fTick = double(sysconf(_SC_CLK_TCK));
    stStat.fCpuSeconds = double(lstFields.at(11).toLongLong() + lstFields.at(12).toLongLong()) / fTick;
    stStat.fReapedChildCpuSeconds = double(lstFields.at(13).toLongLong() + lstFields.at(14).toLongLong()) / fTick;
    QFile objStatus(QString("/proc/%1/status").arg(nPid));
    if (objStatus.open(QIODevice::ReadOnly)) {
        for (const QByteArray &objStatusLine : objStatus.readAll().split('\n')) {
            // Both labels wanted are six characters long, so "VmRSS:  1234 kB" yields "1234". On
            // other lines the result goes unused; split() returns at least one element, so first()
            // is valid even on an empty line.
            const QByteArray objKb = objStatusLine.mid(6).trimmed().split(' ').first();
            if (objStatusLine.startsWith("VmRSS:"))
                stStat.nRssKb = objKb.toLongLong();
            else if (objStatusLine.startsWith("VmHWM:"))
                stStat.nPeakKb = objKb.toLongLong();
        }
    }
    return stStat;
}

QList<qint64> ChildProcesses(qint64 nPid)
{
    QList<qint64> lstChildren;
    const QStringList lstEntries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &strEntry : lstEntries) {
        bool bNumber = false;
        const qint64 nChild = strEntry.toLongLong(&bNumber);
        if (!bNumber)
            continue;
        QFile objStat(QString("/proc/%1/stat").arg(nChild));
        // A process may end between the listing and this open; it is then skipped.
        if (!objStat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray objLine = objStat.readAll();
        const QList<QByteArray> lstFields = objLine.mid(objLine.lastIndexOf(')') + 2).split(' ');
        // Field 1 is the parent's id, so only direct children match, not grandchildren.
        if (lstFields.size() > 1 && lstFields.at(1).toLongLong() == nPid && lstFields.at(0) != "Z")
            lstChildren.append(nChild);
    }
    return lstChildren;
}
