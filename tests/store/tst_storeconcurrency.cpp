// Readers on two threads against a writer on the test's (GUI) thread, the way
// the device manager and the core services read the store while the dialogs
// change it. Build with -DKORVANT_TSAN=ON to have every race and every lock
// taken out of order reported.

#include "storefixture.h"

#include "device/realvaluestore.h"
#include "model/selfdata.h"

#include <QSet>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace storefixture;

namespace {

// With three ports in use, six devices make two for each port, enough for moves within a port and
// of whole ports.
constexpr int DEVICE_COUNT = 6;
constexpr int POINTS_PER_DEVICE = 120;
constexpr int WRITER_ROUNDS = 150;

// What a reader found wrong in a snapshot; each must stay 0.
struct READER_FINDINGS_S
{
    // Unlike the others this one has to end above 0, as it counts the finished passes of both
    // readers.
    std::atomic<int> nRounds{0};
    std::atomic<int> nBadRows{0};
    std::atomic<int> nDuplicateIDs{0};
    std::atomic<int> nSplitGroups{0};
    std::atomic<int> nDuplicateValues{0};
};

// In a whole snapshot a point's nRowIndex equals its position, and IDs are unique and below
// 0xFFFFF000, where the reserved ones start. A copy taken in the middle of an insertion or a
// reordering would break one of these.
void CheckDataList(const QList<DEVICE_DATA_PARA_S> &lstData, READER_FINDINGS_S &stFindings)
{
    QSet<quint32> setIDs;
    for (int i = 0; i < lstData.size(); ++i) {
        if (lstData.at(i).nRowIndex != i)
            ++stFindings.nBadRows;
        if (setIDs.contains(lstData.at(i).ID) || lstData.at(i).ID >= 0xFFFFF000u)
            ++stFindings.nDuplicateIDs;
        setIDs.insert(lstData.at(i).ID);
    }
}

// Devices with the same first port have to stand next to each other. A port is closed once another
// follows it, and meeting a closed one counts as a split: with COM0, COM1, COM0 the second device
// closes COM0 and the third raises the count by one.
void CheckDeviceList(const QList<DEVICE_PARA_S> &lstCfgs, READER_FINDINGS_S &stFindings)
{
    QSet<QString> setClosed;
    QString strCurrent;
    for (const DEVICE_PARA_S &stCfg : lstCfgs) {
        // value(0) gives an empty string when PORTS is empty, where at(0) would assert.
        const QString strFirst = stCfg.PORTS.value(0);
        if (strFirst != strCurrent) {
            if (setClosed.contains(strFirst))
                ++stFindings.nSplitGroups;
            setClosed.insert(strCurrent);
            strCurrent = strFirst;
        }
    }
}

// Runs on a reader thread until bStop is set. Only the device, point and value lists are checked;
// the other calls are made to read their part of the store while it is being written, and their
// results are dropped. Findings are counted here and compared on the test's thread after the join.
void ReadStore(const QList<quint32> &lstDevices, const std::atomic<bool> &bStop,
               READER_FINDINGS_S &stFindings)
{
    CRealValueStore *pValues = CRealValueStore::GetInstance();
    while (!bStop) {
        QList<DEVICE_PARA_S> lstCfgs;
        GetDeviceCfgs(lstCfgs);
        CheckDeviceList(lstCfgs, stFindings);
        for (quint32 nDevice : lstDevices) {
            QList<DEVICE_DATA_PARA_S> lstData;
            GetDeviceDataCfgs(nDevice, lstData);
            CheckDataList(lstData, stFindings);
            GetDeviceDataCfgsInRange(nDevice, 2, 0, 50);
            // lstData is used again as the output here, so it must be checked before this call.
            GetSameRegisterDataCfgs(nDevice, {1, 2}, lstData);
            DEVICE_PARA_S stCfg;
            GetDeviceCfg(nDevice, stCfg);
            GetDataName(nDevice, 3);
            GetDataShowType(nDevice, SELF_DATA_ID_NAME);
            IsDataCycleRead(nDevice, 4);
            IsCurveDataSelected(nDevice, 5);
            QList<quint32> lstHis;
            GetDeviceHisDataCfg(nDevice, lstHis);
            QList<SELF_CMD_PARA_S> lstCmds;
            GetDeviceSelfCmds(nDevice, lstCmds);
            quint32 nFound = 0;
            DEVICE_DATA_PARA_S stData;
            FindDataCfgByName(stCfg.Name, "p7", nFound, stData);
            FindDataCfgByAddr(stCfg.Name, 2, 6, nFound, stData);

            DTL_DATA_VALUE lstValues;
            pValues->GetDeviceValues(nDevice, lstValues);
            QSet<quint32> setValueIDs;
            for (const DATA_VALUE_S &stValue : lstValues) {
                if (setValueIDs.contains(stValue.nDataID))
                    ++stFindings.nDuplicateValues;
                setValueIDs.insert(stValue.nDataID);
            }
            pValues->GetValue(nDevice, 1);
            pValues->GetSqlValueList(nDevice, {1, 2, 3});
        }
        GetHisDataCfgCount();
        ALARM_CFG_MAP mapAlarms;
        GetAlarmCfgs(mapAlarms);
        ALARM_PARA_S stAlarm;
        GetAlarmCfg(1, stAlarm);
        QList<MQTT_LINK_PARA_S> lstLinks;
        GetMqttLinkCfgs(lstLinks);
        MQTT_PUB_TOPIC_S stTopic;
        GetMqttPubTopic(1, 1, stTopic);
        GetAllPortInfos();
        ++stFindings.nRounds;
    }
}

} // namespace

class TestStoreConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void readersSeeWholeRecordsWhileTheGuiThreadWrites();
    void valueStoreTakesWritesAndReadsFromThreeThreads();
};

// Fills the store before the readers start, then changes it from this thread while they run, and
// compares the counters once both have ended.
void TestStoreConcurrency::readersSeeWholeRecordsWhileTheGuiThreadWrites()
{
    ClearProjectCfg();
    QList<quint32> lstDevices;
    for (int i = 0; i < DEVICE_COUNT; ++i) {
        // The devices with i = 0 and i = 3 share COM0, so a port's devices are seeded apart and
        // the store has to bring them together.
        const quint32 nDevice = SeedDevices(QString("M COM%1 %2").arg(i % 3).arg(i + 1)).first();
        lstDevices.append(nDevice);
        QList<DEVICE_DATA_PARA_S> lstData;
        for (int k = 0; k < POINTS_PER_DEVICE; ++k)
            lstData.append(DataPoint(quint16(k % 4), quint16(k), 1, 0, 16, QString("p%1").arg(k)));
        AppendDataPoints(nDevice, lstData);
    }

    std::atomic<bool> bStop{false};
    READER_FINDINGS_S stFindings;
    // std::thread copies its arguments, and atomics cannot be copied, hence the wrappers. The
    // referenced objects are locals of this test and must outlive the threads, which the joins
    // below ensure.
    std::thread objReader1(ReadStore, lstDevices, std::cref(bStop), std::ref(stFindings));
    std::thread objReader2(ReadStore, lstDevices, std::cref(bStop), std::ref(stFindings));

    CRealValueStore *pValues = CRealValueStore::GetInstance();
    for (int nRound = 0; nRound < WRITER_ROUNDS; ++nRound) {
        // The device changes each round, so each of the six is worked on 25 times in the 150
        // rounds.
        const quint32 nDevice = lstDevices.at(nRound % DEVICE_COUNT);
        QList<DEVICE_DATA_PARA_S> lstNew{DataPoint(2, 1), DataPoint(2, 1, 1, 4, 4)};
        // The insertion writes the new IDs into lstNew, and the calls below need them. The row
        // runs from 0 to 6, so the rows behind it have to be renumbered.
        InsertDeviceDataCfgs(nDevice, lstNew, nRound % 7);
        AddHisDataCfg(nDevice, lstNew.first().ID);
        AddHisDataCfg(nDevice, 3);
        // The nested pair: data-point lock, then history lock.
        DeleteDeviceDataCfgs(nDevice, {lstNew.first().ID});
        PurgeHisDataCfg();
        SortDeviceDataCfgsByBlock(nDevice);
        DEVICE_DATA_PARA_S stData;
        if (GetDeviceDataCfg(nDevice, lstNew.last().ID, stData)) {
            stData.Name = QString("moved %1").arg(nRound);
            SetDeviceDataCfg(nDevice, stData);
        }
        // The reordering needs the IDs as they are after the deletion. Only this thread writes, so
        // they cannot change before the next call.
        QList<quint32> lstOrder = DataIDs(nDevice);
        std::reverse(lstOrder.begin(), lstOrder.end());
        ReorderDeviceDataCfgs(nDevice, lstOrder);
        RenameDataGroup(nDevice, "a", "b");

        // The device is on COM1 in every third round only; in the others the port and the device
        // do not match.
        MoveDeviceDown("COM1", nDevice);
        MovePortDevicesDown(QString("COM%1").arg(nRound % 3));
        DEVICE_PARA_S stCfg;
        // Read again after the moves, because the whole record is written back below.
        GetDeviceCfg(nDevice, stCfg);
        stCfg.BindDeviceID = quint32(nRound);
        ModifyDeviceCfg(stCfg);
        stCfg.RegGap = quint16(nRound);
        SetDeviceAdvCfg(stCfg);
        SetDeviceSelfCmds(nDevice, {SELF_CMD_PARA_S{1, 1, "0300000001", "c", 100, 0}});

        AddCurveDataCfg(CURVE_DATA_PARA_S{0, nDevice, 5, 0, "#ff0000"});
        // Drops the curve added five rounds earlier: round 5 removes that of round 0. Rounds 0 to
        // 4 find nothing to delete.
        DeleteCurveDataCfg(0, lstDevices.at((nRound + 1) % DEVICE_COUNT), 5);
        ALARM_PARA_S stAlarm;
        AddAlarmCfg(stAlarm);
        stAlarm.Name = "a";
        SetAlarmCfg(stAlarm.ID, stAlarm);
        // Removes the ID just below the new one, so the newest alarm stays for the readers to
        // find.
        DeleteAlarmCfgs({stAlarm.ID - 1});
        MQTT_LINK_PARA_S stLink;
        AddMqttLinkCfg(stLink);
        MQTT_PUB_TOPIC_S stTopic;
        AddMqttPubTopic(stLink.ID, stTopic);
        RenameMqttPubTopic(stLink.ID, stTopic.ID, "t");
        DeleteMqttLinkCfg(stLink.ID - 1);
        NET_LINK_PARA_S stNet;
        stNet.Name = QString("NET%1").arg(nRound % 5);
        SetNetLinkCfg(stNet);
        // Device and data ID come together again after 30 rounds, so the first 30 add values and
        // the later ones replace them. A replacement that appended instead would show up as a
        // duplicate.
        pValues->SetValue(nDevice, quint32(nRound % 10), QString::number(nRound));
    }

    // The readers loop until this is set, so joining first would wait forever.
    bStop = true;
    objReader1.join();
    objReader2.join();

    // Without a finished pass the zeros below would prove nothing.
    QVERIFY(stFindings.nRounds > 0);
    QCOMPARE(stFindings.nBadRows.load(), 0);
    QCOMPARE(stFindings.nDuplicateIDs.load(), 0);
    QCOMPARE(stFindings.nSplitGroups.load(), 0);
    QCOMPARE(stFindings.nDuplicateValues.load(), 0);
}

// The writer adds, replaces and removes values of three devices while two readers go through the
// same devices.
void TestStoreConcurrency::valueStoreTakesWritesAndReadsFromThreeThreads()
{
    CRealValueStore *pValues = CRealValueStore::GetInstance();
    // The store is a singleton and still holds what the test before has left in it.
    pValues->Clear();
    constexpr int ROUNDS = 20000;
    // One thread writes as the devices do; two read as the device manager and
    // the core services do.
    std::atomic<bool> bDone{false};
    std::atomic<int> nBadReads{0};
    auto fnRead = [&]() {
        while (!bDone) {
            for (quint32 nDevice = 1; nDevice <= 3; ++nDevice) {
                // Data ID 7 is empty or has a text that starts with "v", as the writer stores no
                // other; anything else is a damaged read.
                const QString strValue = pValues->GetValue(nDevice, 7);
                if (!strValue.isEmpty() && !strValue.startsWith("v"))
                    ++nBadReads;
                DTL_DATA_VALUE lstValues;
                pValues->GetDeviceValues(nDevice, lstValues);
                pValues->GetSqlValueList(nDevice, {7, 8});
            }
        }
    };
    std::thread objReader1(fnRead);
    std::thread objReader2(fnRead);
    std::thread objWriter([&]() {
        for (int i = 0; i < ROUNDS; ++i) {
            const quint32 nDevice = quint32(i % 3) + 1;
            // Data IDs run from 0 to 15, which is where the limit of 16 values at the end comes
            // from.
            pValues->SetValue(nDevice, quint32(i % 16), QString("v%1").arg(i));
            // Happens 20 times, for the three devices in turn: i = 999 empties device 1, 1999
            // device 2 and 2999 device 3. Readers thus meet lists that shrink as well as grow.
            if (i % 1000 == 999)
                pValues->RemoveDevice(nDevice);
        }
        // The writer ends the readers itself, so they read for as long as it writes.
        bDone = true;
    });
    objWriter.join();
    objReader1.join();
    objReader2.join();

    QCOMPARE(nBadReads.load(), 0);
    DTL_DATA_VALUE lstValues;
    // Device 1 is last emptied at i = 18999 and written again afterwards, so it has an entry here.
    QVERIFY(pValues->GetDeviceValues(1, lstValues));
    QVERIFY(lstValues.size() <= 16);
}

QTEST_GUILESS_MAIN(TestStoreConcurrency)
#include "tst_storeconcurrency.moc"
