// The device runtime as the program runs it: a master configured in the
// store, the device manager thread started, and a pymodbus server read and
// written through the device agent from this (the GUI) thread.

#include "app/msgtable.h"
#include "device/deviceagent.h"
#include "device/devicebase.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/buildtree.h"
#include "support/peerprocess.h"
#include "support/polledmaster.h"

#include <QtTest>

#include <memory>

// Keeps the latest value by data point ID and drops the device ID, so it suits a test with a
// single device.
class ValueReceiver : public QObject
{
    Q_OBJECT

public:
    QMap<quint32, QString> mapValues;

public slots:
    void slReal(quint32, const QList<KV_REAL_DATA_S> &objDatas)
    {
        for (const KV_REAL_DATA_S &stData : objDatas)
            mapValues[stData.nDataID] = stData.strValue;
    }
};

class TestAgentMaster : public QObject
{
    Q_OBJECT

private slots:
    void masterPollsReadsAndWritesFarServerThroughAgent();
};

void TestAgentMaster::masterPollsReadsAndWritesFarServerThroughAgent()
{
    RegisterRuntimeMetaTypes();
    const quint16 nFarPort = peers::FreeTcpPort();
    PeerProcess objFar;
    QVERIFY2(StartPymodbusNetServer(objFar, nFarPort), qPrintable(objFar.lastError()));

    ClearProjectCfg();
    const quint32 nMasterID = SeedPolledNetMaster(nFarPort);
    QVERIFY(nMasterID != 0);
    QList<DEVICE_DATA_PARA_S> lstPoints;
    // Addresses 0 to 2 are polled, 5 and 6 are not. The positions in lstData follow this list, so
    // at(3) is address 5 and at(4) is address 6.
    for (quint16 nAddr : {0, 1, 2, 5, 6}) {
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, nAddr);
        stPoint.ShowType = SHOW_TYPE_DEC;
        stPoint.IsBRead = nAddr < 5 ? 1 : 0;
        lstPoints << stPoint;
    }
    const QList<quint32> lstData = storefixture::AppendDataPoints(nMasterID, lstPoints);

    DeviceMgrRun objRun;
    QVERIFY(objRun.waitStarted());
    ValueReceiver objReceiver;
    ConnectDevRealData(&objReceiver, SLOT(slReal(quint32, QList<KV_REAL_DATA_S>)));

    // Cyclic reading starts when the channel comes up.
    QTRY_COMPARE_WITH_TIMEOUT(GetDeviceState(nMasterID), quint16(DEV_STATE_CYCLIC_OK), 10000);
    QString strValue;
    GetDeviceData(nMasterID, lstData.at(2), strValue);
    QCOMPARE(strValue, QString("20"));
    // Reports come in through this thread's event loop, so the check has to spin it instead of
    // comparing once.
    QTRY_COMPARE(objReceiver.mapValues.value(lstData.at(1)), QString("10"));

    QCOMPARE(WriteDeviceData(nMasterID, lstData.at(3), "4321"), QString("OK"));
    // The result says that the read was accepted; the value itself follows in a report, which the
    // next line waits for.
    QCOMPARE(ReadDeviceData(nMasterID, {lstData.at(4)}), QString("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(objReceiver.mapValues.value(lstData.at(4)), QString("60"), 5000);
    // A second client process asks the server itself for register 5, so the write is proven at the
    // far end and not by a value held on this side.
    PeerProcess objCheck;
    QVERIFY(objCheck.start(buildtree::ModbusRtuPeer(), {"client", QString("tcp:%1").arg(nFarPort), "1", "r3:5:1"}));
    QVERIFY(objCheck.waitForEnd(10000));
    QCOMPARE(objCheck.output().trimmed(), QByteArray("OK 4321"));

    // A pull of a point that is not polled reads it once.
    objReceiver.mapValues.remove(lstData.at(3));
    // The entry was removed just before, so a 4321 found now was reported after the removal and is
    // not left from the write.
    GetMultiDeviceData({{nMasterID, lstData.at(3)}});
    QTRY_COMPARE_WITH_TIMEOUT(objReceiver.mapValues.value(lstData.at(3)), QString("4321"), 5000);

    // One known and one unknown point: the unknown ID 999 decides the text returned for the whole
    // call.
    QCOMPARE(WriteMultiDevData({{nMasterID, lstData.at(3), "7"}, {nMasterID, 999, "1"}}), QString("ILGL DATA"));
    // The command returns nothing, but the state query behind it waits its turn, so it already
    // sees the stop.
    ProcCtrlCMD(nMasterID, CTRL_CMD_STOP);
    QCOMPARE(GetDeviceState(nMasterID), quint16(DEV_STATE_STOPPED));
    QCOMPARE(WriteDeviceData(nMasterID, lstData.at(3), "1"), GetMsgText(319));

    QVERIFY(objRun.stop());
    // With the runtime ended the answer falls back to the initial state, no longer the stopped
    // state seen above.
    QCOMPARE(GetDeviceState(nMasterID), quint16(DEV_STATE_INITIAL));
    ClearProjectCfg();
}

QTEST_GUILESS_MAIN(TestAgentMaster)
#include "tst_agentmaster.moc"
