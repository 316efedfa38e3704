// The frame test window as the program runs it: a master in the store talks
// over TCP on 127.0.0.1 to a simulated slave of our own, both run by the
// device runtime; the user-defined commands sent by loop come back with
// response times in the table until Send is switched off.

#include "app/syspara.h"
#include "comm/runtimerecords.h"
#include "devcfg/dlgselfdef.h"
#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "model/devicestore.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "store/storefixture.h"
#include "support/gui/guitestenv.h"
#include "support/peerprocess.h"
#include "widgets/kvtablewidget.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QtTest>

// Records the response times the device runtime reports.
class DelayRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QPair<quint32, qint32>> objDelays; // command ID, ms

public slots:
    void slRefreshSelfDeviceData(quint32 nDeviceID, quint32 nDataID, qint32 nDelayTime)
    {
        Q_UNUSED(nDeviceID);
        objDelays.append({nDataID, nDelayTime});
    }
};

class TestFrameTestLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loopAgainstOwnSlaveRecordsResponseTimes();
};

void TestFrameTestLive::initTestCase()
{
    InitGuiTestLook();
    RegisterRuntimeMetaTypes();
    SetUserType(USER_TYPE_ADMIN);
}

void TestFrameTestLive::loopAgainstOwnSlaveRecordsResponseTimes()
{
    const quint16 nPort = peers::FreeTcpPort();
    ClearProjectCfg();
    NET_LINK_PARA_S stServer;
    GetNetLinkCfg("NET1", stServer);
    stServer.cip = "--";
    stServer.LinkMode = 1;
    stServer.TransMode = 2;
    stServer.LocalPortID = nPort;
    stServer.DesIP = "127.0.0.1";
    QVERIFY(SetNetLinkCfg(stServer));
    NET_LINK_PARA_S stClient;
    GetNetLinkCfg("NET2", stClient);
    stClient.LinkMode = 0;
    stClient.TransMode = 2;
    stClient.DesIP = "127.0.0.1";
    stClient.DesPortID = nPort;
    stClient.mintv = 0;
    QVERIFY(SetNetLinkCfg(stClient));

    const QList<quint32> objIDs = storefixture::SeedDevices("S NET1 1; M NET2 1");
    const quint32 nSlaveID = objIDs.at(0);
    const quint32 nMasterID = objIDs.at(1);
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (quint16 nAddr = 0; nAddr < 4; ++nAddr) {
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, nAddr, 1, 0, 16,
                                                             QString("P%1").arg(nAddr));
        stPoint.VALUE.Coef_a = QString::number(100 + nAddr);
        lstPoints.append(stPoint);
    }
    storefixture::AppendDataPoints(nSlaveID, lstPoints);
    SetDeviceSelfCmds(nMasterID, {{2, 1, "03 00 00 00 02", "Read two", 1000, 50},
                                  {2, 2, "03/00/02/00/02", "Read two more", 1000, 50},
                                  {0, 3, "03 00 00 00 01", "Unticked", 1000, 50}});

    CDeviceMgrThread objThread;
    auto objStop = qScopeGuard([&objThread] {
        objThread.quit();
        objThread.wait(5000);
        ClearProjectCfg();
    });
    objThread.start();
    QTRY_VERIFY_WITH_TIMEOUT(objThread.bStarted, 5000);
    CDeviceAgent::GetInstance();

    DelayRecorder objRecorder;
    ConnectSelfDevData(&objRecorder, SLOT(slRefreshSelfDeviceData(quint32, quint32, qint32)));
    CDlgSelfDef objWnd;
    QCOMPARE(objWnd.CurrDeviceID(), nMasterID);
    QCOMPARE(objWnd.Table()->rowCount(), 3);
    objWnd.LoopAction()->setChecked(true);
    auto answered = [&objRecorder](quint32 nID) {
        int nCount = 0;
        for (const auto &objPair : qAsConst(objRecorder.objDelays))
            nCount += objPair.first == nID ? 1 : 0;
        return nCount;
    };
    // The runtime creates and starts its devices after its thread reports
    // running, and a loop asked of a device not yet running sends nothing:
    // like a user, the test switches Send off and on again until answers come.
    QDeadlineTimer objDeadline(20000);
    while (objRecorder.objDelays.isEmpty() && !objDeadline.hasExpired()) {
        if (objWnd.SendAction()->isChecked())
            objWnd.SendAction()->trigger();
        objWnd.SendAction()->trigger();
        QVERIFY(objWnd.SendAction()->isChecked());
        QTest::qWait(500);
    }

    // Both ticked commands answer, more than once; the unticked one never.
    QTRY_VERIFY_WITH_TIMEOUT(answered(1) >= 2 && answered(2) >= 2, 15000);
    QCOMPARE(answered(3), 0);
    QTRY_VERIFY(IsCycleSelfData(nMasterID));
    for (const auto &objPair : qAsConst(objRecorder.objDelays))
        QVERIFY2(objPair.second >= 0 && objPair.second < 1000, qPrintable(QString::number(objPair.second)));
    // The window showed the last response time of each command.
    QTRY_COMPARE(objWnd.Table()->item(0, 3)->text().toInt(), [&] {
        for (int k = objRecorder.objDelays.size() - 1; k >= 0; --k) {
            if (objRecorder.objDelays.at(k).first == 1)
                return objRecorder.objDelays.at(k).second;
        }
        return -1;
    }());

    objWnd.SendAction()->trigger();
    QTRY_VERIFY(!IsCycleSelfData(nMasterID));
    QTest::qWait(300);
    const int nAfterStop = objRecorder.objDelays.size();
    QTest::qWait(500);
    QVERIFY(objRecorder.objDelays.size() <= nAfterStop + 1);
}

QTEST_MAIN(TestFrameTestLive)
#include "tst_frametestlive.moc"
