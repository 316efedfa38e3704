/*
 * Runs the device manager in its own thread and calls it from the test thread through the free
 * functions of the device agent. Blocking calls hand back a result, commands return nothing but
 * keep their place ahead of later blocking calls, and reports come back through subscriptions made
 * once in initTestCase(). The tests share one runtime and one host device with one data point, so
 * a value written by one test is still there for the next. They therefore depend on the order of
 * their declarations, and the test that ends the runtime has to be last.
 */
#include "app/msgtable.h"
#include "device/deviceagent.h"
#include "device/devicebase.h"
#include "device/devicemgrthread.h"
#include "model/projectstore.h"
#include "model/selfdata.h"
#include "store/storefixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Receives the device manager's reports in the test thread.
class ReportReceiver : public QObject
{
    Q_OBJECT

public:
    // One entry for each report, so the size counts reports and not values; an empty report counts
    // too.
    QList<QList<KV_DEV_DATA_MAP_S>> lstMulti;
    QList<QPair<quint32, quint16>> lstStates;
    QList<QList<KV_REAL_DATA_S>> lstReal;
    // The thread in which slMulti() last ran, to show that the answer is delivered to the
    // subscriber's thread.
    QThread *pLastThread = nullptr;

public slots:
    void slMulti(const QList<KV_DEV_DATA_MAP_S> &objDatas)
    {
        lstMulti.append(objDatas);
        pLastThread = QThread::currentThread();
    }
    void slState(quint32 nDeviceID, quint16 nState) { lstStates.append({nDeviceID, nState}); }
    void slReal(quint32, const QList<KV_REAL_DATA_S> &objDatas) { lstReal.append(objDatas); }
    // Takes curve records where the signal carries real data records, so connecting it has to
    // fail.
    void slWrongType(quint32, const QList<KV_CRV_DATA_S> &) {}
};

class TestDeviceAgent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void blockingWritesAndQueriesReturnResults();
    void writeOfEmptyValueNeverReachesDevice();
    void multiDeviceWriteOfEmptyListGivesEmptyText();
    void commandsRunInOrderWithLaterBlockingCalls();
    void multiValuePullAnsweredByOneReportInCallerThread();
    void subscriptionWithWrongRecordTypeConnectsNothing();
    void callsFromAnotherThreadAreServed();
    // Ends the shared thread. Qt Test runs the slots in the order they are declared, so a test
    // added below this one would find no runtime.
    void endedRuntimeAnswersAtOnce();

private:
    std::unique_ptr<CDeviceMgrThread> m_pThread;
    ReportReceiver m_objReceiver;
    quint32 m_nHostID = 0;
    quint32 m_nHostData = 0;
};

void TestDeviceAgent::initTestCase()
{
    // Record types must be registered before a report crosses threads, since a queued connection
    // copies its arguments through the meta type system.
    RegisterRuntimeMetaTypes();
    ClearProjectCfg();
    // The configuration is complete before the thread starts, so the runtime finds the host and
    // its point when it loads.
    m_nHostID = storefixture::SeedDevices("H Tank").at(0);
    DEVICE_DATA_PARA_S stLevel = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0);
    stLevel.IsBRead = 0;
    // A host starts with its command value as the current value, which is the 1.5 that the first
    // query expects.
    stLevel.CmdValue = "1.5";
    m_nHostData = storefixture::AppendDataPoints(m_nHostID, {stLevel}).at(0);

    m_pThread = std::make_unique<CDeviceMgrThread>();
    m_pThread->start();
    // The flag is awaited before subscribing, as a running thread need not have its device manager
    // ready yet.
    QTRY_VERIFY_WITH_TIMEOUT(m_pThread->bStarted, 5000);
    CDeviceAgent::GetInstance();
    ConnectMulDevData(&m_objReceiver, SLOT(slMulti(QList<KV_DEV_DATA_MAP_S>)));
    ConnectDevState(&m_objReceiver, SLOT(slState(quint32, quint16)));
    ConnectDevRealData(&m_objReceiver, SLOT(slReal(quint32, QList<KV_REAL_DATA_S>)));
}

void TestDeviceAgent::cleanupTestCase()
{
    // The last test normally has ended the thread already; this branch serves a run of selected
    // tests or one that stopped early.
    if (m_pThread && m_pThread->isRunning()) {
        m_pThread->quit();
        QVERIFY(m_pThread->wait(5000));
    }
    ClearProjectCfg();
}

void TestDeviceAgent::blockingWritesAndQueriesReturnResults()
{
    QString strValue;
    GetDeviceData(m_nHostID, m_nHostData, strValue);
    QCOMPARE(strValue, QString("1.5"));
    QCOMPARE(WriteDeviceData(m_nHostID, m_nHostData, "2.25"), QString("OK"));
    GetDeviceData(m_nHostID, m_nHostData, strValue);
    QCOMPARE(strValue, QString("2.25"));
    GetDeviceData(m_nHostID, SELF_DATA_ID_NAME, strValue);
    QCOMPARE(strValue, QString("Tank"));

    DTL_DATA_VALUE objValues{{m_nHostData, "3"}};
    QCOMPARE(WriteMultiData(m_nHostID, objValues), QString("OK"));
    QCOMPARE(objValues.size(), 1);
    // The missing device 4242 gives the call its error text, yet the host's own write is carried
    // out: the next query finds 4.
    QCOMPARE(WriteMultiDevData({{m_nHostID, m_nHostData, "4"}, {4242, 1, "5"}}), GetMsgText(323));
    GetDeviceData(m_nHostID, m_nHostData, strValue);
    QCOMPARE(strValue, QString("4"));
    QCOMPARE(ReadDeviceData(m_nHostID, {m_nHostData}), QString("OK"));
    QCOMPARE(ReadDeviceData(4242, {1}), GetMsgText(323));
    QCOMPARE(GetDeviceState(m_nHostID), quint16(DEV_STATE_REPLY_OK));
    QVERIFY(!IsCycleSelfData(m_nHostID));
    QTRY_VERIFY(!m_objReceiver.lstReal.isEmpty());
}

void TestDeviceAgent::writeOfEmptyValueNeverReachesDevice()
{
    // The empty value is caught before the device is looked up: 4242 does not exist, but gives the
    // "not found" text only with a real value.
    QCOMPARE(WriteDeviceData(m_nHostID, m_nHostData, QString()), QString("EMPTYDATA"));
    QCOMPARE(WriteDeviceData(4242, 1, QString()), QString("EMPTYDATA"));
    QCOMPARE(WriteDeviceData(4242, 1, "1"), GetMsgText(323));
}

void TestDeviceAgent::multiDeviceWriteOfEmptyListGivesEmptyText()
{
    // An empty list gives an empty text here, neither OK nor EMPTYDATA.
    QCOMPARE(WriteMultiDevData({}), QString());
}

void TestDeviceAgent::commandsRunInOrderWithLaterBlockingCalls()
{
    quint32 nNewID = 0;
    // This changes the configuration alone; the running manager takes up the device at the create
    // command below.
    AddHostDeviceCfg("Second", nNewID);
    ProcCtrlCMD(nNewID, CTRL_CMD_CREATE_DEVICE);
    // No wait is needed: the blocking query is served after the command sent before it. The state
    // signal below does need one, as it arrives by the event loop.
    QCOMPARE(GetDeviceState(nNewID), quint16(DEV_STATE_REPLY_OK));
    QTRY_VERIFY(m_objReceiver.lstStates.contains(qMakePair(nNewID, quint16(DEV_STATE_REPLY_OK))));

    ProcCtrlCMD(nNewID, CTRL_CMD_DELETE_DEVICE);
    QCOMPARE(GetDeviceState(nNewID), quint16(DEV_STATE_INITIAL));
    QVERIFY(!CDeviceBase::IsRunState(GetDeviceState(nNewID)));
}

void TestDeviceAgent::multiValuePullAnsweredByOneReportInCallerThread()
{
    m_objReceiver.lstMulti.clear();
    // Even an empty request is answered, by one report with an empty list, so a caller can count
    // on a reply.
    GetMultiDeviceData({});
    QTRY_COMPARE(m_objReceiver.lstMulti.size(), 1);
    QVERIFY(m_objReceiver.lstMulti.at(0).isEmpty());
    QCOMPARE(m_objReceiver.pLastThread, QThread::currentThread());

    QList<KV_DEV_DATA_S> lstRequest{{m_nHostID, m_nHostData}, {m_nHostID, SELF_DATA_ID_NAME}};
    GetMultiDeviceData(lstRequest);
    QTRY_COMPARE(m_objReceiver.lstMulti.size(), 2);
    const QList<KV_DEV_DATA_MAP_S> lstReport = m_objReceiver.lstMulti.at(1);
    QCOMPARE(lstReport.size(), 2);
    // The 4 was left by blockingWritesAndQueriesReturnResults(); the tests between do not write
    // this point. Answers keep the order of the request.
    QCOMPARE(lstReport.at(0).strValue, QString("4"));
    QCOMPARE(lstReport.at(1).strValue, QString("Tank"));
}

void TestDeviceAgent::subscriptionWithWrongRecordTypeConnectsNothing()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("QObject::connect: Incompatible sender/receiver arguments.*"));
    ConnectDevRealData(&m_objReceiver, SLOT(slWrongType(quint32, QList<KV_CRV_DATA_S>)));
    // The earlier subscription to slReal() must survive the failed one, so one write adds exactly
    // one report.
    const int nBefore = m_objReceiver.lstReal.size();
    QCOMPARE(WriteDeviceData(m_nHostID, m_nHostData, "9"), QString("OK"));
    QTRY_COMPARE(m_objReceiver.lstReal.size(), nBefore + 1);
}

void TestDeviceAgent::callsFromAnotherThreadAreServed()
{
    QString strFromThread;
    // The write blocks until it is done, so the query after it in the same worker reads the new
    // value.
    std::unique_ptr<QThread> pCaller(QThread::create([&] {
        WriteDeviceData(m_nHostID, m_nHostData, "from a worker");
        GetDeviceData(m_nHostID, m_nHostData, strFromThread);
    }));
    pCaller->start();
    // This wait does not run the test thread's event loop, so the worker's calls have to be served
    // without it.
    QVERIFY(pCaller->wait(5000));
    QCOMPARE(strFromThread, QString("from a worker"));
}

void TestDeviceAgent::endedRuntimeAnswersAtOnce()
{
    m_pThread->quit();
    QVERIFY(m_pThread->wait(5000));
    QVERIFY(!CDeviceAgent::GetInstance()->IsServed());
    QCOMPARE(GetDeviceState(m_nHostID), quint16(DEV_STATE_INITIAL));
    // Without a runtime the result is an empty text, which a caller can tell from OK and from an
    // error message.
    QCOMPARE(WriteDeviceData(m_nHostID, m_nHostData, "1"), QString());
    QVERIFY(!IsCycleSelfData(m_nHostID));
    // There is nothing to compare: the test passes when the command returns instead of waiting for
    // a thread that has ended.
    ProcCtrlCMD(m_nHostID, CTRL_CMD_STOP);
}

QTEST_GUILESS_MAIN(TestDeviceAgent)
#include "tst_deviceagent.moc"
