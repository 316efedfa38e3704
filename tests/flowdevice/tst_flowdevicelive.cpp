// A flow file loaded as the program loads it, against a simulated slave of
// our own on 127.0.0.1 and a master polling it, with the real device manager
// thread and agent: TIMER drives AI reads into a TAG, DATA drives AO writes
// that are read back over Modbus from the slave.

#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "flow/flowmodeldevcmdanalog.h"
#include "flow/flowmodeldevdataanalog.h"
#include "flow/registerflowmodels.h"
#include "flow/widgetdevdata.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"
#include "store/storefixture.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/polledmaster.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using QtNodes::DataFlowGraphModel;
using QtNodes::NodeDelegateModel;
using QtNodes::NodeId;

namespace {

constexpr int kWaitMs = 10000;

// The check channel takes one client at a time and turns the next away
// until it has seen the one before leave.
bool WaitForCheckChannel(quint16 nPort)
{
    QDeadlineTimer objDeadline(kWaitMs);
    while (CPortMgr::GetInstance()->GetPortState("NET3") != PORT_STATE_CONNECTING || !peers::IsListening(nPort)) {
        if (objDeadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// One holding register of the slave, read straight from it over Modbus.
QString ReadSlaveRegister(quint16 nPort, int nAddr)
{
    if (!WaitForCheckChannel(nPort))
        return QStringLiteral("check channel busy");
    PeerProcess objRead;
    if (!objRead.start(buildtree::ModbusRtuPeer(), {"client", QString("tcp:%1").arg(nPort), "1", QString("r3:%1:1").arg(nAddr)}))
        return QStringLiteral("peer did not start");
    if (!objRead.waitForEnd(kWaitMs))
        return QStringLiteral("peer did not end");
    return QString::fromUtf8(objRead.output().trimmed());
}

// Reads until the register holds strExpected or the wait is over; the last answer.
QString AwaitSlaveRegister(quint16 nPort, int nAddr, const QString &strExpected)
{
    QDeadlineTimer objDeadline(kWaitMs);
    QString strRead = ReadSlaveRegister(nPort, nAddr);
    while (strRead != strExpected && !objDeadline.hasExpired()) {
        QTest::qWait(50);
        strRead = ReadSlaveRegister(nPort, nAddr);
    }
    return strRead;
}

bool WriteSlaveRegister(quint16 nPort, int nAddr, int nValue)
{
    if (!WaitForCheckChannel(nPort))
        return false;
    PeerProcess objWrite;
    if (!objWrite.start(buildtree::ModbusRtuPeer(),
                        {"client", QString("tcp:%1").arg(nPort), "1", QString("w6:%1:%2").arg(nAddr).arg(nValue)}))
        return false;
    return objWrite.waitForEnd(kWaitMs) && objWrite.output().trimmed().startsWith("OK");
}

NodeId FindNode(const DataFlowGraphModel &objGraph, const QString &strModel, int nSkip = 0)
{
    QList<NodeId> lstIds = objGraph.allNodeIds().values();
    std::sort(lstIds.begin(), lstIds.end());
    for (NodeId nId : lstIds) {
        if (objGraph.delegateModel(nId)->name() == strModel && nSkip-- == 0)
            return nId;
    }
    return QtNodes::InvalidNodeId;
}

} // namespace

class TestFlowDeviceLive : public QObject
{
    Q_OBJECT

private slots:
    void flowReadsAndWritesSimulatedSlave();
};

void TestFlowDeviceLive::flowReadsAndWritesSimulatedSlave()
{
    RegisterRuntimeMetaTypes();
    ClearProjectCfg();
    const quint16 nPort = peers::FreeTcpPort();

    // The master first, so it is device 1: data 1 to 3 are holding registers 0 to 2.
    const quint32 nMasterID = SeedPolledNetMaster(nPort);
    QVERIFY(nMasterID != 0);
    QList<DEVICE_DATA_PARA_S> lstMasterPoints;
    for (quint16 nAddr : {0, 1, 2}) {
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, nAddr);
        stPoint.ShowType = SHOW_TYPE_DEC;
        stPoint.IsBRead = 1;
        lstMasterPoints << stPoint;
    }
    const QList<quint32> lstData = storefixture::AppendDataPoints(nMasterID, lstMasterPoints);
    QCOMPARE(nMasterID, quint32(1));
    QCOMPARE(lstData, (QList<quint32>{1, 2, 3}));

    // Our own slave, serving 4321 at register 1 and 0 at register 2: to the
    // master on NET1, and on NET3 to the Modbus client that checks it (a
    // server channel takes one client at a time).
    const quint16 nCheckPort = peers::FreeTcpPort();
    for (const auto &stServerPort : {qMakePair(QString("NET1"), nPort), qMakePair(QString("NET3"), nCheckPort)}) {
        NET_LINK_PARA_S stServer;
        GetNetLinkCfg(stServerPort.first, stServer);
        stServer.LinkMode = 1;
        stServer.TransMode = 2;
        stServer.LocalPortID = stServerPort.second;
        stServer.cip = "--";
        QVERIFY(SetNetLinkCfg(stServer));
    }
    const quint32 nSlaveID = storefixture::SeedDevices("S NET1+NET3 1").at(0);
    QList<DEVICE_DATA_PARA_S> lstSlavePoints;
    for (quint16 nAddr : {0, 1, 2}) {
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, nAddr);
        stPoint.ShowType = SHOW_TYPE_DEC;
        stPoint.VALUE.Coef_a = nAddr == 1 ? "4321" : "0";
        lstSlavePoints << stPoint;
    }
    storefixture::AppendDataPoints(nSlaveID, lstSlavePoints);

    DeviceMgrRun objRun;
    QVERIFY(objRun.waitStarted());
    QTRY_COMPARE_WITH_TIMEOUT(GetDeviceState(nMasterID), quint16(DEV_STATE_CYCLIC_OK), kWaitMs);

    // TIMER(100 ms, on) -> AI -> TAG; DATA("5") -> AO; a second AO whose
    // ids are JSON numbers.
    const QByteArray objFlow = QString(R"({"nodes": [
        {"id": 1, "internal-data": {"model-name": "Timer", "timer_c": "100", "timer_u": "ms", "timer_s": true}, "position": {"x": 0, "y": 0}},
        {"id": 2, "internal-data": {"model-name": "Dev_AI", "dev": "%1", "data": "%2"}, "position": {"x": 200, "y": 0}},
        {"id": 3, "internal-data": {"model-name": "Result"}, "position": {"x": 400, "y": 0}},
        {"id": 4, "internal-data": {"model-name": "NumberSource", "number": "5", "d_name": "--"}, "position": {"x": 0, "y": 200}},
        {"id": 5, "internal-data": {"model-name": "Dev_AO", "dev": "%1", "data": "%3"}, "position": {"x": 200, "y": 200}},
        {"id": 6, "internal-data": {"model-name": "Dev_AO", "dev": %1, "data": %3}, "position": {"x": 200, "y": 400}}],
      "connections": [
        {"outNodeId": 1, "outPortIndex": 0, "intNodeId": 2, "inPortIndex": 0},
        {"outNodeId": 2, "outPortIndex": 0, "intNodeId": 3, "inPortIndex": 0},
        {"outNodeId": 4, "outPortIndex": 0, "intNodeId": 5, "inPortIndex": 0},
        {"outNodeId": 4, "outPortIndex": 0, "intNodeId": 6, "inPortIndex": 0}]})")
                                   .arg(nMasterID)
                                   .arg(lstData.at(1))
                                   .arg(lstData.at(2))
                                   .toUtf8();

    auto pRegistry = RegisterFlowModels();
    DataFlowGraphModel objGraph(pRegistry);
    QSignalSpy objWrites(CDeviceAgent::GetInstance(), &CDeviceAgent::siWriteData);
    const QtNodes::FlowLoadResult stLoad = QtNodes::loadGraphBytes(objGraph, objFlow);
    QVERIFY2(stLoad.bLoaded, qPrintable(stLoad.strError));

    // Loading delivered DATA's "5" to the AO nodes, which were not ready: no write.
    QCOMPARE(objWrites.count(), 0);
    QCOMPARE(ReadSlaveRegister(nCheckPort, 2), QString("OK 0"));

    // The timer reads the master's current value of the slave's register 1.
    // The tag shows values once its label exists, as in the editor.
    auto *pTagLabel = qobject_cast<QLabel *>(objGraph.delegateModel(FindNode(objGraph, "Result"))->embeddedWidget());
    QVERIFY(pTagLabel);
    auto *pAI = objGraph.delegateModel<CFlowModelDevDataAnalog>(FindNode(objGraph, "Dev_AI"));
    QVERIFY(pAI);
    QCOMPARE(pAI->Widget()->GetDeviceID(), nMasterID);
    QTRY_COMPARE_WITH_TIMEOUT(pTagLabel->text(), QString("4321"), kWaitMs);
    QCOMPARE(pAI->Widget()->ValueLabel()->text(), QString("4321"));

    // DATA announcing later writes 5 through the bound AO only.
    auto *pAO = objGraph.delegateModel<CFlowModelDevCMDAnalog>(FindNode(objGraph, "Dev_AO"));
    auto *pUnbound = objGraph.delegateModel<CFlowModelDevCMDAnalog>(FindNode(objGraph, "Dev_AO", 1));
    QVERIFY(pAO && pUnbound);
    QCOMPARE(pUnbound->Widget()->GetDeviceID(), quint32(0));
    QCOMPARE(pUnbound->Widget()->GetDataID(), quint32(0));
    NodeDelegateModel *pData = objGraph.delegateModel(FindNode(objGraph, "NumberSource"));
    emit pData->dataUpdated(0);
    QCOMPARE(objWrites.count(), 1);
    QCOMPARE(objWrites.at(0).at(0).toUInt(), nMasterID);
    QCOMPARE(objWrites.at(0).at(2).toString(), QString("5"));
    QCOMPARE(pAO->Widget()->ValueLabel()->text(), QString("5"));
    QCOMPARE(AwaitSlaveRegister(nCheckPort, 2, "OK 5"), QString("OK 5"));

    // The same value again is written again: the register, reset behind the
    // flow's back, holds 5 once more.
    QVERIFY(WriteSlaveRegister(nCheckPort, 2, 0));
    QCOMPARE(ReadSlaveRegister(nCheckPort, 2), QString("OK 0"));
    emit pData->dataUpdated(0);
    QCOMPARE(objWrites.count(), 2);
    QCOMPARE(AwaitSlaveRegister(nCheckPort, 2, "OK 5"), QString("OK 5"));

    // A refused write shows the device's answer until a good one replaces it.
    pAO->setInputData("abc", 0);
    const QString strError = pAO->Widget()->ValueLabel()->text();
    QVERIFY2(strError != "abc" && !strError.isEmpty(), qPrintable(strError));
    qInfo() << "refused write shows" << strError;
    pAO->setInputData("7", 0);
    QCOMPARE(pAO->Widget()->ValueLabel()->text(), QString("7"));
    QCOMPARE(AwaitSlaveRegister(nCheckPort, 2, "OK 7"), QString("OK 7"));
}

QTEST_MAIN(TestFlowDeviceLive)
#include "tst_flowdevicelive.moc"
