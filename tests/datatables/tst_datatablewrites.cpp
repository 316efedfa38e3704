// Commands written from the table one after the other, as a user types and
// writes them, reach a slow libmodbus server that a master polls without a
// pause in the order they were given: the last one is the value that stays.
// An executable of its own: the device agent serves the first device
// runtime of a process only.

#include "datatablefixture.h"
#include "app/syspara.h"
#include "devcfg/datapointrules.h"
#include "devcfg/dlgdevicedatamb.h"
#include "model/devicestore.h"
#include "support/gui/guitestenv.h"
#include "support/peerprocess.h"
#include "support/polledmaster.h"
#include "widgets/kvtablewidget.h"

#include <QScopeGuard>
#include <QtTest>

class TestDataTableWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void quickCommandsReachASlowServerInTheirOrder();
};

void TestDataTableWrites::initTestCase()
{
    InitGuiTestLook();
    RegisterRuntimeMetaTypes();
    SetUserType(USER_TYPE_ADMIN);
}

void TestDataTableWrites::quickCommandsReachASlowServerInTheirOrder()
{
    // Each answer 20 ms after its request, polled without a pause, so a poll
    // is always in flight or waiting when a command is written.
    const quint16 nServerPort = peers::FreeTcpPort();
    PeerProcess objServer;
    QVERIFY2(peers::StartModbusTcpServer(objServer, nServerPort, 20),
             qPrintable(objServer.lastError()));
    ClearProjectCfg();
    const quint32 nMasterID = SeedPolledNetMaster(nServerPort);
    QVERIFY(nMasterID != 0);
    DEVICE_PARA_S stDevice;
    GetDeviceCfg(nMasterID, stDevice);
    stDevice.p_invl = 0;
    SetDeviceAdvCfg(stDevice);
    datatablefixture::SeedPoints(nMasterID, 4);

    // The store is cleared once the thread has ended, so no device reads it meanwhile.
    auto objClear = qScopeGuard([] { ClearProjectCfg(); });
    DeviceMgrRun objRun;
    QVERIFY(objRun.waitStarted());
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.UpdateUserRights();
    objTable.SetCurrDevice(nMasterID);
    objTable.show();
    QTRY_VERIFY_WITH_TIMEOUT(objServer.output().count("REQ ") > 5, 10000);

    // Three commands for register 2, each typed and written with a click on its Write cell.
    CKvTableWidget *pTable = objTable.Table();
    const QPoint objWriteCell = pTable->visualItemRect(pTable->item(2, MB_COL_WRITE)).center();
    for (const char *szValue : {"41", "42", "43"}) {
        pTable->item(2, MB_COL_CMD)->setText(szValue);
        objTable.slInfoTblcellChanged(2, MB_COL_CMD);
        QTest::mouseClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier, objWriteCell);
    }
    const auto fnStored = [&objServer] {
        QStringList lstValues;
        for (const QByteArray &objLine : objServer.output().split('\n')) {
            if (objLine.startsWith("STORE hr 2 "))
                lstValues << QString::fromLatin1(objLine.mid(11).trimmed());
        }
        return lstValues;
    };
    QTRY_COMPARE_WITH_TIMEOUT(fnStored().size(), 3, 5000);
    QCOMPARE(fnStored(), (QStringList{"41", "42", "43"}));
}

QTEST_MAIN(TestDataTableWrites)
#include "tst_datatablewrites.moc"
