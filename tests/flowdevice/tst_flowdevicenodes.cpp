// The device read and write nodes against a recording device agent: what a
// trigger reads and puts out, when a value is written (and when not), and
// how a saved binding loads.

#include "app/syspara.h"
#include "flow/flowmodeldevcmdbase.h"
#include "flow/flowmodeldevdatabase.h"
#include "flow/registerflowmodels.h"
#include "flow/widgetdevdata.h"
#include "flowdevice/recordingagent.h"
#include "model/projectstore.h"
#include "store/storefixture.h"

#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using QtNodes::NodeDelegateModel;

// The registry and one seeded holding-register point are set up once and shared, while each test
// makes its own nodes. Tests that trigger or write also create a RecordingAgent first: its
// constructor takes over the read and write signals of the CDeviceAgent singleton, so reads come
// from hashValues and writes end up in lstWrites.
class TestFlowDeviceNodes : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<QtNodes::NodeDelegateModelRegistry> m_pRegistry;
    // Both ids stay 0 until initTestCase seeds the point. 0 is also what an unbound widget
    // reports, so a seeded id must differ from it for the tests to tell the two apart.
    quint32 m_nDeviceID = 0;
    quint32 m_nDataID = 0;

    // Binds through the embedded widget instead of load(), so these tests do not depend on how a
    // flow file is read. With bBind false the node stays as the registry made it, unbound.
    // strModel must name a node whose embedded widget is a CWidgetDevData. The caller owns the
    // node.
    std::unique_ptr<NodeDelegateModel> MakeBound(const QString &strModel, bool bBind = true)
    {
        auto pNode = m_pRegistry->create(strModel);
        auto *pWidget = qobject_cast<CWidgetDevData *>(pNode->embeddedWidget());
        if (bBind)
            pWidget->SetDevData(m_nDeviceID, m_nDataID);
        return pNode;
    }

private slots:
    void initTestCase()
    {
        g_stSysPara.Language = 1;
        // QSignalSpy keeps the port argument of dataUpdated as a QVariant, which needs the type
        // known to the meta-object system under this name.
        qRegisterMetaType<QtNodes::PortIndex>("QtNodes::PortIndex");
        m_pRegistry = RegisterFlowModels();
        // Clear first, then seed: the device must exist before a point can be appended to it. With
        // just one device and one point in the project, the id 999 used in the loading test names
        // nothing.
        ClearProjectCfg();
        m_nDeviceID = storefixture::SeedDevices("M COM1 1").at(0);
        m_nDataID = storefixture::AppendDataPoints(m_nDeviceID, {storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 0)}).at(0);
    }

    void readNodePutsOutWhatItReads_data()
    {
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<bool>("bBound");
        QTest::addColumn<QString>("strCurrent");
        QTest::addColumn<QString>("strTrigger");
        // Counts requests that reach the agent, not triggers: a trigger may announce without any
        // read.
        QTest::addColumn<int>("nReads");
        QTest::addColumn<QString>("strOutput");
        QTest::addColumn<bool>("bAnnounced");
        QTest::newRow("AI passes the text") << "Dev_AI" << true << "12.50" << "1" << 1 << "12.50" << true;
        QTest::newRow("AI trigger 0 reads too") << "Dev_AI" << true << "3" << "0" << 1 << "3" << true;
        QTest::newRow("AI self data text") << "Dev_AI" << true << "Running" << "1" << 1 << "Running" << true;
        // The empty text leaves the agent without an entry for the point, so it hands back an
        // empty string. That still counts as one read and is announced.
        QTest::newRow("AI no current value") << "Dev_AI" << true << "" << "1" << 1 << "" << true;
        // An empty trigger is a removed input: neither a read nor an announcement follows,
        // although the agent has "3" ready.
        QTest::newRow("AI empty trigger reads nothing") << "Dev_AI" << true << "3" << "" << 0 << "" << false;
        // Without a point the agent is not asked, yet dataUpdated still fires once, with an empty
        // output.
        QTest::newRow("AI unbound announces empty") << "Dev_AI" << false << "3" << "1" << 0 << "" << true;
        // DI compares the text, not the number: "1" gives "1", while "1.0", "ON" and "2" all give
        // "0". No value at all stays empty instead of turning into "0".
        QTest::newRow("DI exact 1") << "Dev_DI" << true << "1" << "1" << 1 << "1" << true;
        QTest::newRow("DI 1.0 is 0") << "Dev_DI" << true << "1.0" << "1" << 1 << "0" << true;
        QTest::newRow("DI ON is 0") << "Dev_DI" << true << "ON" << "1" << 1 << "0" << true;
        QTest::newRow("DI 2 is 0") << "Dev_DI" << true << "2" << "1" << 1 << "0" << true;
        QTest::newRow("DI no current value") << "Dev_DI" << true << "" << "1" << 1 << "" << true;
    }

    void readNodePutsOutWhatItReads()
    {
        QFETCH(QString, strModel);
        QFETCH(bool, bBound);
        QFETCH(QString, strCurrent);
        QFETCH(QString, strTrigger);
        QFETCH(int, nReads);
        QFETCH(QString, strOutput);
        QFETCH(bool, bAnnounced);
        RecordingAgent objAgent;
        if (!strCurrent.isEmpty())
            objAgent.hashValues[RecordingAgent::Key(m_nDeviceID, m_nDataID)] = strCurrent;
        auto pNode = MakeBound(strModel, bBound);
        // Attached after binding, so the count covers just what the trigger causes.
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        pNode->setInputData(strTrigger, 0);
        // The agent's slots are direct connections, so a read is finished when setInputData
        // returns and no waiting is needed.
        QCOMPARE(objAgent.nReads, nReads);
        QCOMPARE(pNode->outputData(0), strOutput);
        QCOMPARE(objSpy.count(), bAnnounced ? 1 : 0);
    }

    void readNodeKeepsLastValueWhenTriggerRemoved()
    {
        RecordingAgent objAgent;
        objAgent.hashValues[RecordingAgent::Key(m_nDeviceID, m_nDataID)] = "42";
        auto pNode = MakeBound("Dev_AI");
        pNode->setInputData("1", 0);
        // With the agent's value gone, another read would give an empty text, so "42" below can
        // come just from what the node kept.
        objAgent.hashValues.clear();
        pNode->setInputData("", 0);
        QCOMPARE(pNode->outputData(0), QString("42"));
        QCOMPARE(qobject_cast<CWidgetDevData *>(pNode->embeddedWidget())->ValueLabel()->text(), QString("42"));
    }

    void writeNodeWritesEachValueOnceReady_data()
    {
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<bool>("bReady");
        QTest::addColumn<QStringList>("lstValues");
        // Answers are used up in order, one per write; once the list is empty the agent answers
        // "OK".
        QTest::addColumn<QStringList>("lstAnswers");
        QTest::addColumn<QStringList>("lstWritten");
        QTest::addColumn<QString>("strLabel");
        QTest::newRow("same value twice written twice") << "Dev_AO" << true << QStringList{"5", "5"} << QStringList{}
                                                        << QStringList{"5", "5"} << "5";
        // The label keeps its initial "--", so a value that was not written is not shown either.
        QTest::newRow("not ready writes nothing") << "Dev_AO" << false << QStringList{"5"} << QStringList{}
                                                  << QStringList{} << "--";
        QTest::newRow("empty value skipped") << "Dev_AO" << true << QStringList{"", "3"} << QStringList{}
                                             << QStringList{"3"} << "3";
        QTest::newRow("numbers not reformatted") << "Dev_AO" << true << QStringList{"1.50"} << QStringList{}
                                                 << QStringList{"1.50"} << "1.50";
        QTest::newRow("DO passes 1.0 unchanged") << "Dev_DO" << true << QStringList{"1.0"} << QStringList{}
                                                 << QStringList{"1.0"} << "1.0";
        // The first write, "9", takes the scripted error; the second finds no answer left, gets
        // "OK", and the label goes from the error to "7". Both are listed because the agent
        // records a write before it answers.
        QTest::newRow("error shown until a good write")
            << "Dev_AO" << true << QStringList{"9", "7"} << QStringList{"Request failed, device not found!"}
            << QStringList{"9", "7"} << "7";
        QTest::newRow("error stays") << "Dev_DO" << true << QStringList{"1"} << QStringList{"Timeout"}
                                     << QStringList{"1"} << "Timeout";
    }

    void writeNodeWritesEachValueOnceReady()
    {
        QFETCH(QString, strModel);
        QFETCH(bool, bReady);
        QFETCH(QStringList, lstValues);
        QFETCH(QStringList, lstAnswers);
        QFETCH(QStringList, lstWritten);
        QFETCH(QString, strLabel);
        RecordingAgent objAgent;
        objAgent.lstAnswers = lstAnswers;
        auto pNode = MakeBound(strModel);
        // Set after binding and before the first value, since readiness decides whether a
        // delivered value is written.
        pNode->setReady(bReady);
        for (const QString &strValue : lstValues)
            pNode->setInputData(strValue, 0);
        QStringList lstExpected;
        for (const QString &strValue : lstWritten)
            lstExpected << RecordingAgent::Key(m_nDeviceID, m_nDataID) + "=" + strValue;
        // Comparing whole lists checks the order and number of writes as well as their texts.
        QCOMPARE(objAgent.lstWrites, lstExpected);
        QCOMPARE(qobject_cast<CWidgetDevData *>(pNode->embeddedWidget())->ValueLabel()->text(), strLabel);
    }

    // Both nodes are made ready, so readiness cannot be what stops the write: the first gets its
    // value on port 1 instead of 0, the second has no point.
    void writeNodeIgnoresOtherPortsAndUnboundPoint()
    {
        RecordingAgent objAgent;
        auto pBound = MakeBound("Dev_AO");
        pBound->setReady(true);
        pBound->setInputData("5", 1);
        auto pUnbound = MakeBound("Dev_AO", false);
        pUnbound->setReady(true);
        pUnbound->setInputData("5", 0);
        QVERIFY(objAgent.lstWrites.isEmpty());
    }

    void bindingLoadsOnlyFromTexts_data()
    {
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<QString>("strJson");
        QTest::addColumn<bool>("bBound");
        // The two templates differ just in the quotes around the ids, so a different result can
        // come only from the JSON type.
        const QString strTexts = R"({"model-name": "%1", "dev": "%2", "data": "%3"})";
        const QString strNumbers = R"({"model-name": "%1", "dev": %2, "data": %3})";
        for (const char *strModel : {"Dev_AI", "Dev_DI", "Dev_AO", "Dev_DO"}) {
            QTest::addRow("%s texts", qPrintable(strModel)) << strModel << strTexts << true;
            QTest::addRow("%s JSON numbers", qPrintable(strModel)) << strModel << strNumbers << false;
        }
        QTest::newRow("missing device") << "Dev_AI" << R"({"model-name": "%1", "dev": "999", "data": "%3"})" << false;
        QTest::newRow("missing point") << "Dev_AO" << R"({"model-name": "%1", "dev": "%2", "data": "999"})" << false;
        QTest::newRow("no keys") << "Dev_AO" << R"({"model-name": "%1"})" << false;
        // A negative text must leave the node unbound and not wrap round to some large unsigned
        // id.
        QTest::newRow("negative text") << "Dev_AO" << R"({"model-name": "%1", "dev": "-1", "data": "%3"})" << false;
    }

    void bindingLoadsOnlyFromTexts()
    {
        QFETCH(QString, strModel);
        QFETCH(QString, strJson);
        QFETCH(bool, bBound);
        QString strFilled = strJson;
        // Replaces by name because some rows lack a marker. QString::arg() fills the lowest marker
        // left, so in the "missing device" row the device id would land in %3.
        strFilled.replace("%1", strModel).replace("%2", QString::number(m_nDeviceID)).replace("%3", QString::number(m_nDataID));
        const QJsonObject objJson = QJsonDocument::fromJson(strFilled.toUtf8()).object();
        // A malformed template would parse to an empty object, and the rows that expect no binding
        // would then pass without testing anything.
        QVERIFY(!objJson.isEmpty());
        auto pNode = m_pRegistry->create(strModel);
        pNode->load(objJson);
        auto *pWidget = qobject_cast<CWidgetDevData *>(pNode->embeddedWidget());
        // A binding loads whole or not at all: in the "missing point" row the device exists, yet
        // its id must be 0 too.
        QCOMPARE(pWidget->GetDeviceID(), bBound ? m_nDeviceID : 0u);
        QCOMPARE(pWidget->GetDataID(), bBound ? m_nDataID : 0u);
        // What is saved loads to the same binding.
        const QJsonObject objSaved = pNode->save();
        // toString() gives an empty string for a JSON number, so this also checks that ids are
        // saved as texts, the one form that load() accepts. An unbound node saves "0".
        QCOMPARE(objSaved.value("dev").toString(), QString::number(pWidget->GetDeviceID()));
        QCOMPARE(objSaved.value("data").toString(), QString::number(pWidget->GetDataID()));
        QCOMPARE(objSaved.value("model-name").toString(), strModel);
    }
};

QTEST_MAIN(TestFlowDeviceNodes)
#include "tst_flowdevicenodes.moc"
