// Configuration and runtime records: value semantics, defaults, and the
// meta-type names queued signals rely on.

#include "comm/runtimerecords.h"
#include "model/configrecords.h"

#include <QMetaType>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// Emits runtime records from another thread, as a port or device does.
class CRecordSender : public QObject
{
    Q_OBJECT
public:
    // Emission order matters to the test: it waits only for siRefreshDeviceData and then expects
    // the record from siRecvData to be there already. Swapping the two emits would break that
    // assumption.
    void Send()
    {
        LINK_RECV_DATA_S stData;
        // Values sit at the edges of their fields: 65535 is the largest quint16, and 1700000000123
        // does not fit in 32 bits, so a narrowed copy would show up in the receiving test.
        stData.nSN = 65535;
        stData.nAddr = 247;
        stData.nFuncCode = 0x83;
        stData.nTime = 1700000000123;
        stData.nRespTime = 42;
        stData.enResult = LINK_RECV_ERR_REPLY;
        stData.objData = QByteArray(1, '\x02');
        emit siRecvData("COM1", stData);

        QList<KV_REAL_DATA_S> objDatas;
        AppendRealData(objDatas, 7, 3, "12.5");
        AppendRealData(objDatas, 8, 4, QString());
        emit siRefreshDeviceData(9, objDatas);
    }
signals:
    void siRecvData(const QString &strPortName, const LINK_RECV_DATA_S &stData);
    void siRefreshDeviceData(quint32 nDeviceID, const QList<KV_REAL_DATA_S> &objDatas);
};

} // namespace

// The slots share nothing but the meta-type registration done in initTestCase; each one builds its
// own records.
class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other slots. The look-ups by name below find nothing for a type that
    // has not been registered by then.
    void initTestCase() { RegisterRuntimeMetaTypes(); }

    // Qt containers share their storage until one side writes, so the copy is changed through
    // every nested list: an edit that reached the source would fail a comparison below.
    void copiedRecordChangesLeaveSourceUnchanged()
    {
        DEVICE_DATA_PARA_S stData;
        stData.Name = "Temp";
        stData.ENUMS.append(DATA_ENUM_ITEM_S{1, "On", 0});
        stData.VALUE.datarry << "1" << "2";
        stData.GROUPS << "G1";

        DEVICE_DATA_PARA_S stCopy = stData;
        stCopy.Name += "2";
        stCopy.ENUMS[0].Name = "Off";
        stCopy.VALUE.datarry[1] = "3";
        stCopy.GROUPS.clear();

        QCOMPARE(stData.Name, QString("Temp"));
        QCOMPARE(stData.ENUMS[0].Name, QString("On"));
        QCOMPARE(stData.VALUE.datarry, QStringList({"1", "2"}));
        QCOMPARE(stData.GROUPS, QStringList({"G1"}));

        // Two levels of nesting: writing 5 into DATAS[0] through the copy has to detach both the
        // topic list and its data list, leaving 2 in the source.
        MQTT_LINK_PARA_S stLink;
        stLink.TOPICPUB.append(MQTT_PUB_TOPIC_S{});
        stLink.TOPICPUB[0].DATAS.append(DEVICE_DATA_REF_S{1, 2});
        MQTT_LINK_PARA_S stLinkCopy = stLink;
        stLinkCopy.TOPICPUB[0].DATAS[0].DataID = 5;
        QCOMPARE(stLink.TOPICPUB[0].DATAS[0].DataID, 2u);
    }

    // The records are declared without braces, so the zeros have to come from the types themselves
    // and not from value initialization at the point of use.
    void defaultRecordsAreEmptyAndZero()
    {
        const ALARM_PARA_S stAlarm;
        for (const ALARM_CONDITION_S &stCond : {stAlarm.Condition1, stAlarm.Condition2, stAlarm.Condition3}) {
            QVERIFY(!stCond.isValid);
            QVERIFY(!stCond.isDes);
            QCOMPARE(stCond.Type, 0u);
            QVERIFY(stCond.Th1.isEmpty());
        }
        // One comparison covers four fields, since a single field of 1 already makes the sum
        // differ from 0.
        QCOMPARE(stAlarm.Level + stAlarm.Ralation12 + stAlarm.Ralation23 + stAlarm.GenTime, 0u);
        QVERIFY(stAlarm.OUT.isEmpty());

        const DEVICE_DATA_PARA_S stData;
        QCOMPARE(stData.Gain, 0.0);
        QCOMPARE(stData.VALUE.MaxValue, 0.0);
        QCOMPARE(stData.Size, quint16(0));
        QVERIFY(stData.ENUMS.isEmpty());

        const DATA_ENUM_ITEM_S stItem;
        QCOMPARE(stItem.nMsgID, 0);
    }

    void deviceRecordsSwapInPlace()
    {
        DEVICE_PARA_S stA;
        stA.ID = 1;
        stA.PORTS << "COM1";
        DEVICE_PARA_S stB;
        stB.ID = 2;
        stB.Name = "B";

        stA.swap(stB);
        QCOMPARE(stA.ID, 2u);
        QCOMPARE(stA.Name, QString("B"));
        QVERIFY(stA.PORTS.isEmpty());
        QCOMPARE(stB.PORTS, QStringList({"COM1"}));

        using std::swap;
        // The unqualified call lets argument-dependent lookup pick a swap supplied with the type
        // and falls back to std::swap. This second swap undoes the first, so stA has ID 1 again.
        swap(stA, stB);
        QCOMPARE(stA.ID, 1u);
    }

    void runtimeTypesAreRegisteredUnderTheirNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (const char *name : {"QList<KV_DEV_DATA_S>", "QList<KV_DEV_DATA_MAP_S>", "KV_DEV_DATA_MAP_S",
                                 "QList<KV_REAL_DATA_S>", "KV_REAL_DATA_S", "QList<KV_CRV_DATA_S>",
                                 "KV_CRV_DATA_S", "LINK_SEND_DATA_S", "LINK_RECV_DATA_S", "LINK_PROC_ERR_EN"})
            QTest::newRow(name) << QByteArray(name);
    }

    void runtimeTypesAreRegisteredUnderTheirNames()
    {
        QFETCH(QByteArray, name);
        // QMetaType::type matches registered names as text and returns UnknownType for the rest,
        // so a differently spelled name fails its row.
        QVERIFY(QMetaType::type(name.constData()) != QMetaType::UnknownType);
    }

    void queuedSignalsCarryRuntimeRecordsAcrossThreads()
    {
        QThread objThread;
        CRecordSender objSender;
        objSender.moveToThread(&objThread);
        objThread.start();

        QList<LINK_RECV_DATA_S> objResults;
        QList<QList<KV_REAL_DATA_S>> objValues;
        // Lives in the test's thread and serves as context object, so both lambdas run there and
        // the two lists need no lock.
        QObject objReceiver;
        connect(&objSender, &CRecordSender::siRecvData, &objReceiver,
                [&](const QString &, const LINK_RECV_DATA_S &stData) { objResults.append(stData); },
                Qt::QueuedConnection);
        connect(&objSender, &CRecordSender::siRefreshDeviceData, &objReceiver,
                [&](quint32, const QList<KV_REAL_DATA_S> &objDatas) { objValues.append(objDatas); },
                Qt::QueuedConnection);
        // Posts the call to the worker's event loop, so Send runs in objThread rather than here.
        QMetaObject::invokeMethod(&objSender, &CRecordSender::Send, Qt::QueuedConnection);

        // Events posted from one thread to one receiver arrive in order, so once the second signal
        // is here the first has been handled too.
        QTRY_COMPARE_WITH_TIMEOUT(objValues.size(), 1, 2000);
        // The thread must have ended before objSender and objThread go out of scope; destroying a
        // running QThread aborts the program.
        objThread.quit();
        objThread.wait();

        QCOMPARE(objResults.size(), 1);
        const LINK_RECV_DATA_S &stData = objResults[0];
        QCOMPARE(stData.nSN, quint16(65535));
        QCOMPARE(stData.nAddr, quint8(247));
        QCOMPARE(stData.enResult, LINK_RECV_ERR_REPLY);
        QCOMPARE(stData.objData, QByteArray(1, '\x02'));
        QCOMPARE(stData.nTime, qint64(1700000000123));

        QCOMPARE(objValues[0].size(), 2);
        QCOMPARE(objValues[0][0].nDataID, 7u);
        QCOMPARE(objValues[0][0].nRowIndex, 3);
        QCOMPARE(objValues[0][0].strValue, QString("12.5"));
        QVERIFY(objValues[0][1].strValue.isEmpty());
    }

    void curveSamplesAreAppendedInOrder()
    {
        QList<KV_CRV_DATA_S> objList;
        // The arguments are name, data ID, time and value. A sample with a null name still takes
        // its place in the list, so "x" lands at index 1.
        AppendCrvData(objList, QString(), 3, 1000, 1.5);
        AppendCrvData(objList, "x", 4, 2000, -2.0);
        QCOMPARE(objList.size(), 2);
        QCOMPARE(objList[1].strName, QString("x"));
        QCOMPARE(objList[1].nDataID, 4u);
        QCOMPARE(objList[1].nTime, qint64(2000));
        QCOMPARE(objList[1].fValue, -2.0);
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
