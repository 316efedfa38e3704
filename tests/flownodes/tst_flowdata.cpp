// Data sources, accumulator, event counter, buffer, tag, end and text
// nodes: their deliveries, the labels they show, the settings they save and
// load, and how they look in a graph.

#include "app/syspara.h"
#include "device/deviceagent.h"
#include "flow/flowmodeltext.h"
#include "flow/flowvalues.h"
#include "flow/registerflowmodels.h"
#include "flow/widgetfixeddata.h"
#include "flowscript.h"
#include "nodes/dataflowgraphicsscene.h"
#include "nodes/dataflowgraphmodel.h"
#include "nodes/flowfile.h"
#include "model/profilefile.h"
#include "model/projectstore.h"
#include "nodes/graphicsview.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/editlabel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using QtNodes::ConnectionId;
using QtNodes::DataFlowGraphModel;
using QtNodes::NodeDelegateModel;
using QtNodes::NodeId;
using QtNodes::NodeRole;
using QtNodes::PortType;

namespace {

// Text that doesn't parse gives an empty object, not an error, so a typo in one of the literals
// below acts like "{}" and shows up only as default values in the node.
QJsonObject JsonOf(const QString &strJson)
{
    return QJsonDocument::fromJson(strJson.toUtf8()).object();
}

} // namespace

// Drives the data nodes one at a time and then inside whole graphs. The first slots create a node
// from the shared registry, feed it through RunFlowScript or directly, and compare what it
// announces, outputs and shows; the settings slots load JSON, save it and load the result into a
// second node. The last two build graphs with connections, one for screenshots and one that must
// serialize to the shipped demo flow byte for byte. initTestCase has to run first, as it fills the
// registry and registers the type the signal spies record.
class TestFlowData : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<QtNodes::NodeDelegateModelRegistry> m_pRegistry;

private slots:
    void initTestCase()
    {
        InitGuiTestLook();
        g_stSysPara.Language = 1;
        // QSignalSpy stores the arguments of a signal as variants and finds their type by the name
        // in the signature, so PortIndex must be registered under its full name before a spy
        // watches dataUpdated.
        qRegisterMetaType<QtNodes::PortIndex>("QtNodes::PortIndex");
        m_pRegistry = RegisterFlowModels();
    }

    // lstAnnounced has one entry for each delivery and strY is what port 0 holds after the last
    // one. The two can differ: a node may store a value without announcing it.
    void deliveries_data()
    {
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<QStringList>("lstSteps");
        QTest::addColumn<QStringList>("lstAnnounced");
        QTest::addColumn<QString>("strY");
        auto row = [](const char *pszName, const char *pszModel, QStringList lstSteps, QStringList lstAnnounced,
                      const char *pszY) {
            QTest::newRow(pszName) << QString(pszModel) << lstSteps << lstAnnounced << QString(pszY);
        };
        // ADD-UP: X 0, R 1.
        row("add-up sums", "DataAddUp", {"0=1.5", "0=2", "0=0.25"}, {"1.5", "3.5", "3.75"}, "3.75");
        // R works at 0, so a 0 delivered to port 1 clears the sum, and the cleared sum is itself
        // announced.
        row("add-up R 0 resets", "DataAddUp", {"0=1.5", "1=0"}, {"1.5", "0"}, "0");
        row("add-up empty R resets", "DataAddUp", {"0=5", "1="}, {"5", "0"}, "0");
        row("add-up empty X resets", "DataAddUp", {"0=5", "0="}, {"5", "0"}, "0");
        // The sum is written out as a number, so "2.50" comes back as "2.5". Text that isn't a
        // number adds 0 and the unchanged sum is announced again.
        row("add-up rewrites as a number", "DataAddUp", {"0=2.50", "0=abc"}, {"2.5", "2.5"}, "2.5");
        // Six significant digits are kept: 1234567 has seven and turns into 1.23457e+06.
        row("add-up six digits", "DataAddUp", {"0=1234567"}, {"1.23457e+06"}, "1.23457e+06");
        row("add-up other port ignored", "DataAddUp", {"0=5", "2=5"}, {"5", "-"}, "5");
        // EventCount: X 0, R 1; any other port resets too.
        row("count deliveries not edges", "EventCount", {"0=1", "0=0", "0=1"}, {"1", "2", "3"}, "3");
        // The content of X doesn't matter as long as it isn't empty; "abc" and "-1" each count
        // once.
        row("count any text", "EventCount", {"0=abc", "0=-1"}, {"1", "2"}, "2");
        row("count empty X resets", "EventCount", {"0=1", "0=1", "0="}, {"1", "2", "0"}, "0");
        row("count R resets", "EventCount", {"0=1", "1="}, {"1", "0"}, "0");
        row("count other port resets", "EventCount", {"0=1", "5=1"}, {"1", "0"}, "0");
        // BUFFER: X 0, sw 1.
        row("buffer holds while off", "DataBuffer", {"1=0", "0=5", "1=1", "1=0"}, {"-", "-", "5", "-"}, "5");
        // While the switch is off, a later X replaces the held one: 6 takes the place of 5, goes
        // out when the switch turns on, and 7 then passes straight through.
        row("buffer sends the latest X", "DataBuffer", {"0=5", "0=6", "1=1", "0=7"}, {"-", "-", "6", "7"}, "7");
        // "1.0" doesn't turn the switch on although it equals 1 as a number. The 5 isn't
        // announced, yet port 0 already holds it.
        row("buffer 1.0 is not on", "DataBuffer", {"1=1.0", "0=5"}, {"-", "-"}, "5");
        // Turning the switch on before any X arrived announces an empty text. The entry is then
        // "", which is different from the "-" for no announcement.
        row("buffer passes the empty X", "DataBuffer", {"1=1", "0="}, {"", ""}, "");
        row("buffer other port ignored", "DataBuffer", {"1=1", "0=5", "2=1"}, {"", "5", "-"}, "5");
        // END takes anything and says nothing; DATA re-sends on any trigger.
        row("end ignores", "EndFlow", {"0=5", "1=5"}, {"-", "-"}, "");
        // The delivered "1" is only a trigger and never becomes the value, so the node sends its
        // own text, still empty, both times.
        row("data never edited is empty", "NumberSource", {"0=1", "0="}, {"", ""}, "");
        row("data other port ignored", "NumberSource", {"1=1"}, {"-"}, "");
    }

    // Runs the script on a new node, so no sum or count carries over from another row. The widget
    // is first asked for after the script, so a label made at that point must already show the
    // value reached.
    void deliveries()
    {
        QFETCH(QString, strModel);
        QFETCH(QStringList, lstSteps);
        QFETCH(QStringList, lstAnnounced);
        QFETCH(QString, strY);
        auto pNode = m_pRegistry->create(strModel);
        QVERIFY(pNode);
        QCOMPARE(RunFlowScript(pNode.get(), lstSteps), lstAnnounced);
        QCOMPARE(pNode->outputData(0), strY);
        // The accumulator and the counter show what they output.
        if (auto *pLabel = qobject_cast<QLabel *>(pNode->embeddedWidget()))
            QCOMPARE(pLabel->text(), strY);
    }

    // The count is kept as text and read as an unsigned 32-bit number. 4294967295 is the largest,
    // and one more gives 0. Text that can't be read that way counts as 0, so 4294967296 gives 1,
    // not 0, which tells a failed read from a wrap.
    void countWraps_data()
    {
        QTest::addColumn<QString>("strCount");
        QTest::addColumn<QString>("strNext");
        QTest::newRow("empty") << "" << "1";
        QTest::newRow("counting") << "41" << "42";
        QTest::newRow("last below the wrap") << "4294967294" << "4294967295";
        QTest::newRow("wraps") << "4294967295" << "0";
        QTest::newRow("beyond 32 bits reads 0") << "4294967296" << "1";
        QTest::newRow("negative reads 0") << "-1" << "1";
        QTest::newRow("fraction reads 0") << "1.5" << "1";
        QTest::newRow("non-numeric reads 0") << "abc" << "1";
    }

    void countWraps()
    {
        QFETCH(QString, strCount);
        QFETCH(QString, strNext);
        QCOMPARE(NextFlowCount(strCount), strNext);
    }

    // A trigger is any non-empty text on port 0, a "0" included. Empty text and other ports must
    // neither draw nor announce.
    void randomDrawsOnNonEmptyTriggers_data()
    {
        QTest::addColumn<QString>("strTrigger");
        QTest::addColumn<int>("nPort");
        QTest::addColumn<bool>("bDraws");
        QTest::newRow("set bit") << "1" << 0 << true;
        QTest::newRow("clear bit") << "0" << 0 << true;
        QTest::newRow("any text") << "abc" << 0 << true;
        QTest::newRow("empty") << "" << 0 << false;
        QTest::newRow("other port") << "1" << 1 << false;
    }

    void randomDrawsOnNonEmptyTriggers()
    {
        QFETCH(QString, strTrigger);
        QFETCH(int, nPort);
        QFETCH(bool, bDraws);
        auto pNode = m_pRegistry->create("RandomNum");
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        // The drawn numbers can't be predicted, so the loop checks what holds for each of them:
        // one announcement per trigger and a whole number from 0 to 9999. Equal draws in a row are
        // allowed.
        for (int i = 0; i < 50; ++i) {
            pNode->setInputData(strTrigger, QtNodes::PortIndex(nPort));
            QCOMPARE(objSpy.size(), bDraws ? i + 1 : 0);
            if (!bDraws) {
                // Without a draw the output stays empty, so a consumer doesn't mistake an
                // untouched node for one that drew 0.
                QCOMPARE(pNode->outputData(0), QString());
                continue;
            }
            bool bInteger = false;
            const int nDraw = pNode->outputData(0).toInt(&bInteger);
            QVERIFY2(bInteger && nDraw >= 0 && nDraw <= 9999, qPrintable(pNode->outputData(0)));
        }
    }

    // The text is passed on as typed: "3.50" stays "3.50" and isn't rewritten as 3.5, unlike in
    // the accumulator.
    void fixedDataSendsTheTextAsTyped()
    {
        auto pNode = m_pRegistry->create("NumberSource");
        auto *pWidget = qobject_cast<CWidgetFixedData *>(pNode->embeddedWidget());
        QVERIFY(pWidget);
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        pWidget->ValueEdit()->setText("3.50");
        // QLineEdit emits editingFinished on Return or loss of focus, not on setText, so the
        // signal is sent by hand. The count of 1 below also shows that setText alone announced
        // nothing.
        emit pWidget->ValueEdit()->editingFinished();
        QCOMPARE(objSpy.size(), 1);
        QCOMPARE(pNode->outputData(0), QStringLiteral("3.50"));
        emit pWidget->ValueEdit()->editingFinished(); // unchanged: nothing new
        QCOMPARE(objSpy.size(), 1);
        pNode->setInputData(QString(), 0); // the trigger re-sends
        QCOMPARE(objSpy.size(), 2);
        QCOMPARE(pNode->outputData(0), QStringLiteral("3.50"));
    }

    // A missing name reads as "--" and a missing value as empty text. Both settings are strings.
    void fixedDataSettings_data()
    {
        QTest::addColumn<QString>("strJson");
        QTest::addColumn<QString>("strName");
        QTest::addColumn<QString>("strValue");
        QTest::newRow("both") << R"({"d_name": "Set point", "number": "3.50"})" << "Set point" << "3.50";
        QTest::newRow("none") << "{}" << "--" << "";
        QTest::newRow("only the name") << R"({"d_name": "Pump"})" << "Pump" << "";
        QTest::newRow("non-numeric number kept") << R"({"number": "abc"})" << "--" << "abc";
        // The value must be stored as a JSON string. A JSON number isn't converted, so 5 leaves
        // the value empty instead of giving "5".
        QTest::newRow("number stored as a number") << R"({"number": 5})" << "--" << "";
    }

    void fixedDataSettings()
    {
        QFETCH(QString, strJson);
        QFETCH(QString, strName);
        QFETCH(QString, strValue);
        auto pNode = m_pRegistry->create("NumberSource");
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        pNode->load(JsonOf(strJson));
        QCOMPARE(objSpy.size(), 0); // loading announces nothing
        QCOMPARE(pNode->outputData(0), strValue);
        const QJsonObject objSaved = pNode->save();
        QCOMPARE(objSaved.value("model-name").toString(), QStringLiteral("NumberSource"));
        QCOMPARE(objSaved.value("d_name").toString(), strName);
        QCOMPARE(objSaved.value("number").toString(), strValue);
        // A second node loads what the first saved.
        auto pCopy = m_pRegistry->create("NumberSource");
        // What was saved must load into an equal node, defaults included: "{}" saves the name as
        // "--", and the copy has to read that back as the same name.
        pCopy->load(objSaved);
        QCOMPARE(pCopy->save(), objSaved);
        QCOMPARE(pCopy->outputData(0), strValue);
    }

    // The loaded value reaches the inputs fed by DATA once the loaded
    // connection is made.
    void loadedFixedDataReachesItsConsumer()
    {
        DataFlowGraphModel objFirst(m_pRegistry);
        const NodeId nData = objFirst.addNode("NumberSource");
        const NodeId nLimit = objFirst.addNode("ag_limiter");
        objFirst.delegateModel<NodeDelegateModel>(nData)->load(JsonOf(R"({"number": "3.50"})"));
        // Loading the settings announced nothing, so the limiter gets its input from the making of
        // the connection, which delivers the value DATA already holds.
        objFirst.addConnection(ConnectionId{nData, 0, nLimit, 0});
        DataFlowGraphModel objSecond(m_pRegistry);
        objSecond.load(objFirst.save());
        // The id comes from the first model, so this line also relies on load keeping the node ids
        // of the saved graph.
        QCOMPARE(objSecond.delegateModel<NodeDelegateModel>(nLimit)->outputData(0), QStringLiteral("3.50"));
    }

    // Width and height are strings and count only as a pair. The sizes expected here lie between
    // 100 by 30 and MAX_SIDE on both sides, and what falls outside is moved to the nearest bound.
    void textSettings_data()
    {
        QTest::addColumn<QString>("strJson");
        QTest::addColumn<QString>("strText");
        QTest::addColumn<QSize>("objSize");
        QTest::newRow("text and size") << R"({"txt": "Pump room", "width": "240", "height": "80"})" << "Pump room"
                                       << QSize(240, 80);
        QTest::newRow("only the text") << R"({"txt": "note"})" << "note" << QSize(100, 30);
        QTest::newRow("width without height") << R"({"width": "240"})" << "" << QSize(100, 30);
        // JSON numbers read as 0 here and are raised to the minimum of 100 by 30, although both
        // keys are present.
        QTest::newRow("numbers, not strings") << R"({"width": 240, "height": 80})" << "" << QSize(100, 30);
        QTest::newRow("huge size clamped") << R"({"width": "50000", "height": "2147483647"})" << ""
                                           << QSize(CFlowModelText::MAX_SIDE, CFlowModelText::MAX_SIDE);
        // 99999999999 doesn't fit an int and reads as 0, so the width ends at the minimum of 100
        // and not at the maximum as for 50000. The height of 80 is kept.
        QTest::newRow("beyond int reads 0") << R"({"width": "99999999999", "height": "80"})" << ""
                                            << QSize(100, 80);
        QTest::newRow("negative size") << R"({"width": "-500", "height": "-1"})" << "" << QSize(100, 30);
        QTest::newRow("non-numeric width") << R"({"width": "wide", "height": "80"})" << "" << QSize(100, 80);
    }

    void textSettings()
    {
        QFETCH(QString, strJson);
        QFETCH(QString, strText);
        QFETCH(QSize, objSize);
        auto pNode = m_pRegistry->create("Text");
        auto *pLabel = qobject_cast<CEditLabel *>(pNode->embeddedWidget());
        QVERIFY(pLabel);
        QVERIFY(pLabel->m_bEditable);
        QSignalSpy objResized(pNode.get(), &NodeDelegateModel::embeddedWidgetSizeUpdated);
        pNode->load(JsonOf(strJson));
        QCOMPARE(pLabel->text(), strText);
        QCOMPARE(pLabel->size(), objSize);
        // Looks for the keys in the raw text, not for usable values. With both present the resize
        // is announced once, even if the size ends at the default as for "-500" and "-1"; with one
        // or none it isn't announced.
        const bool bBoth = strJson.contains("width") && strJson.contains("height");
        QCOMPARE(objResized.size(), bBoth ? 1 : 0);
        const QJsonObject objSaved = pNode->save();
        QCOMPARE(objSaved.value("txt").toString(), strText);
        QCOMPARE(objSaved.value("width").toString(), QString::number(objSize.width()));
        QCOMPARE(objSaved.value("height").toString(), QString::number(objSize.height()));
        auto pCopy = m_pRegistry->create("Text");
        pCopy->load(objSaved);
        // The saved size is the clamped one, so loading it again changes nothing: 50000 was saved
        // as MAX_SIDE and stays there.
        QCOMPARE(pCopy->embeddedWidget()->size(), objSize);
        QCOMPARE(pCopy->save(), objSaved);
    }

    // The tag makes its label when the widget is first asked for. A delivery before that is
    // dropped and doesn't appear later, so the order of the first two calls matters here.
    void tagShowsItsInput()
    {
        auto pNode = m_pRegistry->create("Result");
        pNode->setInputData("dropped", 0); // no label yet
        auto *pLabel = qobject_cast<QLabel *>(pNode->embeddedWidget());
        QVERIFY(pLabel);
        // Asking again must return the same label and not make a second one.
        QCOMPARE(pNode->embeddedWidget(), pLabel);
        QCOMPARE(pLabel->text(), QString());
        QSignalSpy objResized(pNode.get(), &NodeDelegateModel::embeddedWidgetSizeUpdated);
        pNode->setInputData("1234.5678 long enough to widen the label", 0);
        QCOMPARE(pLabel->text(), QStringLiteral("1234.5678 long enough to widen the label"));
        // Compared with the width of a shorter piece of the text, so the check holds for different
        // fonts and still fails if the label kept its empty size.
        QVERIFY(pLabel->width() > pLabel->fontMetrics().horizontalAdvance("1234.5678 long enough"));
        QCOMPARE(objResized.size(), 1);
        pNode->setInputData("", 0);
        QCOMPARE(pLabel->text(), QString());
        // The label is empty at this point, so a "9" taken in from the wrong port would be seen.
        pNode->setInputData("9", 1); // no such port
        QCOMPARE(pLabel->text(), QString());
    }

    void screenshots();
    void shippedDemoFlowIsWhatTheWriterMakes_data();
    void shippedDemoFlowIsWhatTheWriterMakes();
};

// The display nodes in a graph: a fixed value feeding the accumulator, the
// tag and the limiter, a counter and buffer fed by a switch, the monitors,
// a text box and the end marker.
void TestFlowData::screenshots()
{
    // Builds the whole graph anew for each language inside its scope, so captions and widgets are
    // made with that language in force.
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        DataFlowGraphModel objModel(m_pRegistry);
        QtNodes::DataFlowGraphicsScene objScene(objModel);
        QtNodes::GraphicsView objView(&objScene);
        objView.resize(1180, 580);
        auto add = [&](const char *pszModel, int nX, int nY) {
            const NodeId nId = objModel.addNode(pszModel);
            objModel.setNodeData(nId, NodeRole::Position, QPointF(nX, nY));
            return nId;
        };
        const NodeId nData = add("NumberSource", 0, 0);
        // Loaded before the connections are made, so that connecting delivers 12.5 to the
        // accumulator, the tag and the limiter.
        objModel.delegateModel<NodeDelegateModel>(nData)->load(JsonOf(R"({"d_name": "Set point", "number": "12.5"})"));
        const NodeId nAddUp = add("DataAddUp", 260, 0);
        const NodeId nTag = add("Result", 260, 110);
        const NodeId nLimit = add("ag_limiter", 260, 200);
        const NodeId nEnd = add("EndFlow", 470, 200);
        const NodeId nSwitch = add("Switch", 0, 300);
        const NodeId nCount = add("EventCount", 260, 300);
        const NodeId nBuffer = add("DataBuffer", 470, 430);
        const NodeId nRand = add("RandomNum", 0, 420);
        add("OverLimitMt", 650, 0);
        add("RateChangeMt", 650, 140);
        add("RateChangeCtrl", 650, 240);
        add("ADConvt", 850, 0);
        add("DAConvt", 850, 90);
        const NodeId nText = add("Text", 800, 360);
        objModel.delegateModel<NodeDelegateModel>(nText)->load(
            JsonOf(R"({"txt": "Pump room: limits and counters", "width": "220", "height": "60"})"));
        objModel.addConnection(ConnectionId{nData, 0, nAddUp, 0});
        objModel.addConnection(ConnectionId{nData, 0, nTag, 0});
        objModel.addConnection(ConnectionId{nData, 0, nLimit, 0});
        objModel.addConnection(ConnectionId{nLimit, 0, nEnd, 0});
        objModel.addConnection(ConnectionId{nSwitch, 0, nCount, 0});
        // The buffer takes X on port 0 and its switch on port 1: the counter supplies the value
        // and the Switch node decides whether it passes.
        objModel.addConnection(ConnectionId{nSwitch, 0, nBuffer, 1});
        objModel.addConnection(ConnectionId{nCount, 0, nBuffer, 0});
        objModel.addConnection(ConnectionId{nSwitch, 0, nRand, 0});
        // The accumulator took 12.5 when it was connected. The "1" is a trigger and isn't added
        // itself: DATA sends 12.5 again and the sum is 25.
        objModel.setPortData(nData, 0, "1"); // re-send: the sum grows to 25
        objView.show();
        // The view must be on screen before it is centred and captured, or the picture could show
        // an unfinished layout.
        QVERIFY(QTest::qWaitForWindowExposed(&objView));
        objView.centerOn(objScene.itemsBoundingRect().center());
        QCOMPARE(qobject_cast<QLabel *>(objModel.delegateModel<NodeDelegateModel>(nAddUp)->embeddedWidget())->text(),
                 QStringLiteral("25"));
        SaveScreenshot(&objView, "flow", "datanodes");
    }
}

// Pairs each demo profile with its flow file and the note for the text box. The note ends up in
// the serialized bytes, so a changed word here no longer matches the shipped file until that is
// written anew.
void TestFlowData::shippedDemoFlowIsWhatTheWriterMakes_data()
{
    QTest::addColumn<QString>("strProfile");
    QTest::addColumn<QString>("strFile");
    QTest::addColumn<QString>("strNote");
    QTest::newRow("Chinese") << "cfg_demo.kel" << "cfg_demo.klcc"
                             << QStringLiteral("\u6e29\u5ea6\u4f4e\u4e8e LUA \u7ed9\u51fa\u7684\u8bbe\u5b9a\u503c\u65f6\uff0c"
                                               "PID \u8f93\u51fa\u4e3a\u6b63\uff0c\u6bd4\u8f83\u5668\u6253\u5f00\u9600\u95e8\u3002");
    QTest::newRow("English") << "cfg_demo_en.kel" << "cfg_demo_en.klcc"
                             << QStringLiteral("While the temperature is below the set point LUA gives, the PID's "
                                               "output is positive and the comparator opens the valve.");
}

// The flow of the demo profiles, made here from the node types themselves:
// every second the timer reads the master's temperature and runs a Lua
// script with it (a slowly swinging set point and the PID's gains out); the
// PID's output above 0 opens the master's valve. The files in resources/profiles/ must be
// what this makes; KORVANT_WRITE_DEMO_PROFILES=1 writes them anew.
void TestFlowData::shippedDemoFlowIsWhatTheWriterMakes()
{
    QFETCH(QString, strProfile);
    QFETCH(QString, strFile);
    QFETCH(QString, strNote);
    // The device nodes bind to the demo's points only where they exist.
    const QString strFolder = qEnvironmentVariable("KORVANT_SOURCE_DIR") + "/resources/profiles/";
    // Must come before any node is made: the nodes that read the temperature and write the valve
    // refer to device 2 of this profile.
    QCOMPARE(ImportProfile(strFolder + strProfile), QStringLiteral("OK"));
    // The imported project is global state. The guard clears it even when a failed check returns
    // early, and as it is declared before the models, it runs after they are destroyed.
    const auto objClear = qScopeGuard([] { ClearProjectCfg(); });
    // No device manager runs here: the running timer's reads find no value.
    CDeviceAgent *pAgent = CDeviceAgent::GetInstance();
    // A null receiver and slot cut every connection of this signal. The timer node below is set to
    // run and could otherwise start device traffic as soon as events are processed.
    disconnect(pAgent, &CDeviceAgent::siGetDeviceData, nullptr, nullptr);
    disconnect(pAgent, &CDeviceAgent::siWriteData, nullptr, nullptr);
    // nStep lives outside MainProc and so keeps counting from call to call. Steps 1 to 9 give
    // (nStep // 10) = 0 and a set point of 50, steps 10 to 19 give 1 and 0, steps 20 to 29 give 50
    // again. The script is saved with the flow, so even a change to one of its own comments
    // changes the bytes compared below.
    const QString strLua = QStringLiteral(
        "-- X1 is the temperature read. Out: the set point, stepping every\n"
        "-- 10 s between 50 and 0 (above and below the temperature's swing),\n"
        "-- the PID's gains Kp, Ki, Kd and the comparator's threshold.\n"
        "local nStep = 0\n"
        "function MainProc(x1, x2, x3, x4, x5, x6, x7, x8)\n"
        "    nStep = nStep + 1\n"
        "    local nSet = (nStep // 10) % 2 == 0 and 50 or 0\n"
        "    return nSet, 0.8, 0, 0, 0, 0, 0, 0\n"
        "end\n");
    DataFlowGraphModel objModel(m_pRegistry);
    // Empty settings aren't loaded at all, so the PID and the comparator keep the state they were
    // created with.
    auto add = [&](const char *pszModel, int nX, int nY, const QJsonObject &objSettings) {
        const NodeId nId = objModel.addNode(pszModel);
        objModel.setNodeData(nId, NodeRole::Position, QPointF(nX, nY));
        if (!objSettings.isEmpty())
            objModel.delegateModel<NodeDelegateModel>(nId)->load(objSettings);
        return nId;
    };
    // The demo master (device 2): Temperature is point 1, Valve point 12.
    const NodeId nTimer = add("Timer", 20, 40, {{"timer_c", "1"}, {"timer_u", "S"}, {"timer_s", true}});
    const NodeId nRead = add("Dev_AI", 20, 330, {{"dev", "2"}, {"data", "1"}});
    const NodeId nLua = add("luascript", 300, 20, {{"txt", strLua}});
    const NodeId nPid = add("Alg_PID(Pos)", 640, 260, {});
    const NodeId nCompare = add("Bigger1", 860, 300, {});
    const NodeId nWrite = add("Dev_DO", 1040, 290, {{"dev", "2"}, {"data", "12"}});
    add("Text", 860, 40, {{"txt", strNote}, {"width", "360"}, {"height", "80"}});
    // The timer triggers both the script and the reading on port 0. The temperature goes to the
    // script as X1 on its port 1 and to the PID on port 1, beside the set point on port 0. Script
    // outputs 1 to 3 are the gains on PID ports 2 to 4, and output 4 is the threshold on
    // comparator port 1. The script returns 0.8, 0 and 0 for the gains and 0 for the threshold.
    const QList<ConnectionId> lstLinks{
        {nTimer, 0, nLua, 0},    {nTimer, 0, nRead, 0},   {nRead, 0, nLua, 1},    {nLua, 0, nPid, 0},
        {nRead, 0, nPid, 1},
        {nLua, 1, nPid, 2},      {nLua, 2, nPid, 3},      {nLua, 3, nPid, 4},     {nPid, 0, nCompare, 0},
        {nLua, 4, nCompare, 1},  {nCompare, 0, nWrite, 0},
    };
    for (const ConnectionId &objLink : lstLinks)
        objModel.addConnection(objLink);
    const QByteArray objBytes = serializeGraph(objModel);

    const QString strShipped = strFolder + strFile;
    // With the variable set, the shipped file is overwritten first, so the comparison below then
    // only confirms the write. The inner block matters: its end closes the file and flushes it
    // before it is opened again for reading.
    if (qEnvironmentVariableIsSet("KORVANT_WRITE_DEMO_PROFILES")) {
        QFile objOut(strShipped);
        QVERIFY(objOut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        objOut.write(objBytes);
    }
    QFile objShipped(strShipped);
    QVERIFY(objShipped.open(QIODevice::ReadOnly));
    // Compares bytes, not parsed JSON, so key order, spacing and number format count too.
    // Serializing the same graph must therefore give the same bytes on each run.
    QCOMPARE(objShipped.readAll(), objBytes);

    // It loads whole, every node and link.
    DataFlowGraphModel objLoaded(m_pRegistry);
    const QtNodes::FlowLoadResult objResult = QtNodes::loadGraphBytes(objLoaded, objBytes);
    QVERIFY2(objResult.bLoaded && objResult.objLeftOut.isEmpty(), qPrintable(objResult.strError));
    // Timer, reading, script, PID, comparator, valve output and text box make seven.
    QCOMPARE(objLoaded.allNodeIds().size(), 7);
    // The device number must have survived in the saved text, which shows that the device nodes
    // kept the settings they were given.
    QVERIFY(objBytes.contains(R"("dev": "2")"));
    // Loading and saving again must change nothing. This stands before the view is shown, as
    // waiting for the window processes events and the running timer could then change the nodes.
    QCOMPARE(QtNodes::serializeGraph(objLoaded), objBytes);

    // As the flow page shows it, in the demo's language.
    LanguageScope objLanguage(strProfile == "cfg_demo.kel" ? 0 : 1);
    QtNodes::DataFlowGraphicsScene objScene(objLoaded);
    QtNodes::GraphicsView objView(&objScene);
    objView.resize(1280, 480);
    objView.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objView));
    objView.centerOn(objScene.itemsBoundingRect().center());
    SaveScreenshot(&objView, "flow", "demoflow");
}

QTEST_MAIN(TestFlowData)
#include "tst_flowdata.moc"
