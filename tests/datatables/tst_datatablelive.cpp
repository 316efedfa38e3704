// The table as the program runs it: a master in the store polls a pymodbus
// server on 127.0.0.1 through the device runtime; the table shows the polled
// values, a command typed into the table is written to the server and comes
// back in the Value column on the next poll.

#include "app/syspara.h"
#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "datatablefixture.h"
#include "devcfg/datapointrules.h"
#include "device/realvaluestore.h"
#include "devcfg/dlgdevicedatamb.h"
#include "model/portparastore.h"
#include "support/buildtree.h"
#include "support/gui/guitestenv.h"
#include "support/peerprocess.h"
#include "support/polledmaster.h"
#include "widgets/kvtablewidget.h"

#include <QScopeGuard>
#include <QtTest>

// Stands where the data page sits: passes every reported value on.
class ValueRelay : public QObject
{
    Q_OBJECT

public:
    explicit ValueRelay(CDlgDeviceDataBase *pTable) : m_pTable(pTable) {}

public slots:
    void slRefreshDeviceData(quint32 nDeviceID, const QList<KV_REAL_DATA_S> &objDatas)
    {
        for (const KV_REAL_DATA_S &stData : objDatas)
            m_pTable->UpdateValueCell(nDeviceID, stData.nDataID, stData.nRowIndex, stData.strValue);
    }

private:
    CDlgDeviceDataBase *m_pTable;
};

class TestDataTableLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void masterTableShowsPolledValuesAndWritesCommands();
    void slaveValueTypedInTableIsServed();
};

void TestDataTableLive::initTestCase()
{
    InitGuiTestLook();
    RegisterRuntimeMetaTypes();
    SetUserType(USER_TYPE_ADMIN);
}

void TestDataTableLive::masterTableShowsPolledValuesAndWritesCommands()
{
    const quint16 nServerPort = peers::FreeTcpPort();
    PeerProcess objServer;
    QVERIFY2(StartPymodbusNetServer(objServer, nServerPort), qPrintable(objServer.lastError()));

    ClearProjectCfg();
    const quint32 nMasterID = SeedPolledNetMaster(nServerPort);
    QVERIFY(nMasterID != 0);
    const QList<quint32> objIDs = datatablefixture::SeedPoints(nMasterID, 6);
    for (quint32 nDataID : objIDs) {
        DEVICE_DATA_PARA_S stData;
        GetDeviceDataCfg(nMasterID, nDataID, stData);
        stData.IsBRead = 1;
        SetDeviceDataCfg(nMasterID, stData);
    }

    // The store is cleared once the thread has ended, so no device reads it meanwhile.
    auto objClear = qScopeGuard([] { ClearProjectCfg(); });
    DeviceMgrRun objRun;
    QVERIFY(objRun.waitStarted());

    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.UpdateUserRights();
    ValueRelay objRelay(&objTable);
    ConnectDevRealData(&objRelay, SLOT(slRefreshDeviceData(quint32, QList<KV_REAL_DATA_S>)));
    objTable.SetCurrDevice(nMasterID);
    objTable.resize(1200, 400);
    objTable.show();

    CKvTableWidget *pTable = objTable.Table();
    QTRY_COMPARE_WITH_TIMEOUT(pTable->item(1, MB_COL_VALUE)->text(), QString("10"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(pTable->item(5, MB_COL_VALUE)->text(), QString("50"), 5000);

    // A command typed into row 3 and written with a click on its Write cell.
    pTable->item(3, MB_COL_CMD)->setText("4321");
    objTable.slInfoTblcellChanged(3, MB_COL_CMD);
    DEVICE_DATA_PARA_S stStored;
    QVERIFY(GetDeviceDataCfg(nMasterID, objIDs.at(3), stStored));
    QCOMPARE(stStored.CmdValue, QString("4321"));
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pTable->visualItemRect(pTable->item(3, MB_COL_WRITE)).center());
    QTRY_COMPARE_WITH_TIMEOUT(pTable->item(3, MB_COL_VALUE)->text(), QString("4321"), 5000);
    QCOMPARE(pTable->item(3, MB_COL_VALUE)->foreground().color(), QColor("#B5004A"));

    PeerProcess objCheck;
    QVERIFY(objCheck.start(buildtree::ModbusRtuPeer(), {"client", QString("tcp:%1").arg(nServerPort), "1", "r3:3:1"}));
    QVERIFY(objCheck.waitForEnd(10000));
    QCOMPARE(objCheck.output().trimmed(), QByteArray("OK 4321"));
    // The next identical poll turns the value black again.
    QTRY_COMPARE_WITH_TIMEOUT(pTable->item(3, MB_COL_VALUE)->foreground().color(), QColor("#000000"), 5000);
}

void TestDataTableLive::slaveValueTypedInTableIsServed()
{
    const quint16 nPort = peers::FreeTcpPort();
    ClearProjectCfg();
    NET_LINK_PARA_S stChannel;
    GetNetLinkCfg("NET1", stChannel);
    stChannel.cip = "--";
    stChannel.LinkMode = 1;
    stChannel.TransMode = 2;
    stChannel.LocalPortID = nPort;
    stChannel.DesIP = "127.0.0.1";
    stChannel.DesPortID = nPort;
    stChannel.mintv = 0;
    QVERIFY(SetNetLinkCfg(stChannel));
    const quint32 nSlaveID = storefixture::SeedDevices("S NET1 1").at(0);
    const QList<quint32> objIDs = datatablefixture::SeedPoints(nSlaveID, 4);
    for (quint32 nDataID : objIDs) {
        DEVICE_DATA_PARA_S stData;
        GetDeviceDataCfg(nSlaveID, nDataID, stData);
        stData.VALUE.Stategy = 0;
        stData.VALUE.Coef_a = "5";
        SetDeviceDataCfg(nSlaveID, stData);
    }

    // The store is cleared once the thread has ended, so no device reads it meanwhile.
    auto objClear = qScopeGuard([] { ClearProjectCfg(); });
    DeviceMgrRun objRun;
    QVERIFY(objRun.waitStarted());

    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.UpdateUserRights();
    ValueRelay objRelay(&objTable);
    ConnectDevRealData(&objRelay, SLOT(slRefreshDeviceData(quint32, QList<KV_REAL_DATA_S>)));
    objTable.SetCurrDevice(nSlaveID);
    CKvTableWidget *pTable = objTable.Table();
    QCOMPARE(pTable->item(2, MB_COL_VALUE)->text(), QString("5"));

    pTable->item(2, MB_COL_VALUE)->setText("2468");
    objTable.slInfoTblcellChanged(2, MB_COL_VALUE);
    DEVICE_DATA_PARA_S stStored;
    QVERIFY(GetDeviceDataCfg(nSlaveID, objIDs.at(2), stStored));
    QCOMPARE(stStored.VALUE.Coef_a, QString("2468"));

    // The channel listens once the runtime has opened it.
    QByteArray objAnswer;
    QDeadlineTimer objDeadline(10000);
    while (!objDeadline.hasExpired()) {
        PeerProcess objClient;
        QVERIFY(objClient.start(buildtree::ModbusRtuPeer(), {"client", QString("tcp:%1").arg(nPort), "1", "r3:2:1"}));
        QVERIFY(objClient.waitForEnd(10000));
        objAnswer = objClient.output().trimmed();
        if (objAnswer.startsWith("OK"))
            break;
        QTest::qWait(100);
    }
    QCOMPARE(objAnswer, QByteArray("OK 2468"));

    // A write of the far master comes back into the Value column. The
    // channel takes it once it has seen the reader leave.
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState("NET1"), quint16(PORT_STATE_CONNECTING));
    PeerProcess objWriter;
    QVERIFY(objWriter.start(buildtree::ModbusRtuPeer(), {"client", QString("tcp:%1").arg(nPort), "1", "w6:1:777"}));
    QVERIFY(objWriter.waitForEnd(10000));
    QTRY_COMPARE_WITH_TIMEOUT(pTable->item(1, MB_COL_VALUE)->text(), QString("777"), 5000);
    QCOMPARE(pTable->item(1, MB_COL_VALUE)->foreground().color(), QColor("#B5004A"));

    // A master reading the same values for a while (30 reads over 0.6 s on
    // one connection) turns the written one plain again; a new write shows
    // at once, changed.
    const auto waitChannelFree = [] {
        // The channel takes the next master once it has seen the last leave.
        QDeadlineTimer objLeft(5000);
        while (CPortMgr::GetInstance()->GetPortState("NET1") != PORT_STATE_CONNECTING && !objLeft.hasExpired())
            QTest::qWait(20);
    };
    const auto runClient = [nPort, waitChannelFree](const QString &strStep) -> QByteArray {
        waitChannelFree();
        PeerProcess objClient;
        if (!objClient.start(buildtree::ModbusRtuPeer(), {"client", QString("tcp:%1").arg(nPort), "1", strStep})
            || !objClient.waitForEnd(10000))
            return QByteArray();
        return objClient.output().trimmed().left(5);
    };
    const auto valueCell = [pTable] { return pTable->item(1, MB_COL_VALUE); };
    QCOMPARE(runClient("bench:30:2:50"), QByteArray("BENCH"));
    QTRY_COMPARE_WITH_TIMEOUT(valueCell()->foreground().color(), QColor("#000000"), 5000);
    QCOMPARE(valueCell()->text(), QString("777"));
    QCOMPARE(runClient("w6:1:778"), QByteArray("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(valueCell()->text(), QString("778"), 5000);
    QCOMPARE(valueCell()->foreground().color(), QColor("#B5004A"));
    // A value set by another part of the program (a flow, say) while a
    // master polls shows with its next read, changed, then plain.
    waitChannelFree();
    PeerProcess objPoller;
    QVERIFY(objPoller.start(buildtree::ModbusRtuPeer(), {"client", QString("tcp:%1").arg(nPort), "1", "bench:150:2:50"}));
    QTRY_COMPARE_WITH_TIMEOUT(valueCell()->foreground().color(), QColor("#000000"), 2000);
    QTest::qWait(300);
    CRealValueStore::GetInstance()->SetValue(nSlaveID, objIDs.at(1), "779");
    QTRY_COMPARE_WITH_TIMEOUT(valueCell()->text(), QString("779"), 2000);
    // Within the poller's 3 s: after it, nothing would be reported anyway.
    QTRY_COMPARE_WITH_TIMEOUT(valueCell()->foreground().color(), QColor("#000000"), 2000);
    QVERIFY(objPoller.waitForEnd(10000));
    QVERIFY(objPoller.output().startsWith("BENCH 150"));
}

QTEST_MAIN(TestDataTableLive)
#include "tst_datatablelive.moc"
