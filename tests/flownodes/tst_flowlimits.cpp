// Converters, limiter, over-limit monitor, rate monitor and ramp: what each
// delivery announces, with elapsed times set exactly through the clock seam;
// and the ports of these and of the data, counter and display nodes.

#include "app/elapsedclock.h"
#include "app/syspara.h"
#include "flow/registerflowmodels.h"
#include "flowscript.h"
#include "nodes/dataflowgraphmodel.h"

#include <QtTest>

using QtNodes::ConnectionId;
using QtNodes::DataFlowGraphModel;
using QtNodes::NodeDelegateModel;
using QtNodes::NodeId;
using QtNodes::PortType;

namespace {

// The steady clock stands still; only the script's "+N" steps move it.
qint64 StillClock()
{
    // A constant is enough: the rows depend on differences between readings, and those come from
    // the script steps alone, so the speed of the machine cannot change a result.
    return 0;
}

} // namespace

// Runs scripted deliveries against single nodes made by the shared registry, then checks each
// node's ports and saved keys, and last a monitor wired into a graph. A new node is created for
// every data row, so alarms, last values and clocks do not carry over from one row to the next.
class TestFlowLimits : public QObject
{
    Q_OBJECT

private:
    // Built once in initTestCase and shared by all tests; the graph model takes the same registry,
    // so both ways of making nodes use the same registrations.
    std::shared_ptr<QtNodes::NodeDelegateModelRegistry> m_pRegistry;

private slots:
    void initTestCase()
    {
        g_stSysPara.Language = 1;
        qRegisterMetaType<QtNodes::PortIndex>("QtNodes::PortIndex");
        // The clock source outlives this object's test functions, so it is put in place before any
        // node is created and taken out again in cleanupTestCase.
        SetMonotonicSource(&StillClock);
        m_pRegistry = RegisterFlowModels();
    }

    void cleanupTestCase() { SetMonotonicSource(nullptr); }

    // A step "port=text" delivers a text to an input port and "+N" advances the clock by N
    // milliseconds. lstAnnounced has one entry per delivery and none for a clock step: "-" means
    // nothing was announced, an empty entry means an empty text was announced, and "1|1" means two
    // announcements from one delivery. strY is what output 0 holds after the last step.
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
        // ADC: ports 0 → bit; DAC: bit → the same text.
        row("adc below epsilon is 0", "ADConvt", {"0=1e-17"}, {"0"}, "0");
        // The size of the number decides, not its sign: -0.5 is clearly not zero and gives 1,
        // while 1e-17 in the row above is too small to count.
        row("adc negative is 1", "ADConvt", {"0=-0.5"}, {"1"}, "1");
        // Emptying the input is a delivery like any other: the earlier 1 is replaced by an
        // announced 0, not by an empty text.
        row("adc empty is 0", "ADConvt", {"0=1", "0="}, {"1", "0"}, "0");
        row("adc non-numeric is 0", "ADConvt", {"0=abc"}, {"0"}, "0");
        row("adc other port ignored", "ADConvt", {"1=5"}, {"-"}, "");
        // The text passes through without a trip through a number, so "1.0" does not become "1",
        // and an empty text is announced as empty.
        row("dac copies the text", "DAConvt", {"0=1", "0=1.0", "0="}, {"1", "1.0", ""}, "");
        row("dac other port ignored", "DAConvt", {"2=1"}, {"-"}, "");
        // LIMITER: X 0, H 1, L 2; bounds act from the next X.
        row("limiter above H gives H's text", "ag_limiter", {"1=10.0", "2=0", "0=12"}, {"-", "-", "10.0"}, "10.0");
        row("limiter below L gives L's text", "ag_limiter", {"1=10", "2=0", "0=-3"}, {"-", "-", "0"}, "0");
        // "5.50" would come out as "5.5" if the node formatted a number; it hands on the text it
        // was given.
        row("limiter inside keeps X's text", "ag_limiter", {"1=10", "2=0", "0=5.50"}, {"-", "-", "5.50"}, "5.50");
        // Lowering H from 10 to 4 while Y is 5 announces nothing; only the repeated X of 5 is held
        // to 4.
        row("limiter new H waits for X", "ag_limiter", {"1=10", "2=0", "0=5", "1=4", "0=5"},
            {"-", "-", "5", "-", "4"}, "4");
        // With H 0 and L 10, an X of 5 breaks both bounds. H is decided first, so Y is 0.
        row("limiter H below L: H wins", "ag_limiter", {"1=0", "2=10", "0=5"}, {"-", "-", "0"}, "0");
        // -3 is not above H, so the L rule applies and Y becomes 10, although that is above H.
        row("limiter H below L: L under both", "ag_limiter", {"1=0", "2=10", "0=-3"}, {"-", "-", "10"}, "10");
        row("limiter without bounds", "ag_limiter", {"0=1e9"}, {"1e9"}, "1e9");
        row("limiter empty X announced", "ag_limiter", {"1=10", "0=12", "0="}, {"-", "10", ""}, "");
        // H counts as 0 in the comparison, so 5 is above it, yet the output is H's own text "abc"
        // and not "0".
        row("limiter non-numeric H reads 0", "ag_limiter", {"1=abc", "0=5"}, {"-", "abc"}, "abc");
        row("limiter other port ignored", "ag_limiter", {"3=5"}, {"-"}, "");
        // H/L: H 0, L 1, DB 2, X 3.
        row("over-limit hysteresis", "OverLimitMt",
            {"0=100", "1=10", "2=5", "3=101", "3=98", "3=94", "3=9", "3=14", "3=16"},
            {"-", "-", "-", "1", "-", "0", "1", "-", "0"}, "0");
        // In the hysteresis row above, DB 5 moves the clearing points to 95 and 15: 98 and 14 stay
        // silent with the alarm still on, 94 and 16 clear it. In this row no alarm was ever
        // raised, so there is none to clear and Y stays empty.
        row("over-limit inside from the start", "OverLimitMt", {"0=100", "1=10", "3=50"}, {"-", "-", "-"}, "");
        // With neither H nor L there is nothing to exceed, and here each X does announce a 0,
        // unlike an X inside real limits.
        row("over-limit only DB connected", "OverLimitMt", {"2=5", "3=50", "3=500"}, {"-", "0", "0"}, "0");
        // The 0 comes from the empty X itself. The later 98 is silent because the alarm is already
        // gone.
        row("over-limit empty X clears the alarm", "OverLimitMt", {"0=100", "1=10", "3=101", "3=", "3=98"},
            {"-", "-", "1", "0", "-"}, "0");
        // -5 acts as 5, so the alarm clears below 95: 96 holds it and 94 ends it.
        row("over-limit negative DB counts by size", "OverLimitMt",
            {"0=100", "1=10", "2=-5", "3=101", "3=96", "3=94"}, {"-", "-", "-", "1", "-", "0"}, "0");
        // Without L even -1000 is no alarm, and without DB the alarm ends as soon as X is back
        // under H, here at 99.
        row("over-limit only H", "OverLimitMt", {"0=100", "3=-1000", "3=101", "3=99"}, {"-", "-", "1", "0"}, "0");
        // 50 is above H 10 and also below L 100; each broken limit makes its own announcement.
        row("over-limit H below L announces twice", "OverLimitMt", {"0=10", "1=100", "3=50"},
            {"-", "-", "1|1"}, "1");
        row("over-limit non-numeric X reads 0", "OverLimitMt", {"0=100", "1=10", "3=abc"}, {"-", "-", "1"}, "1");
        row("over-limit other port ignored", "OverLimitMt", {"0=100", "4=500"}, {"-", "-"}, "");
        // RATE-M: R 0, X 1; R in units per second.
        row("rate first X only starts the clock", "RateChangeMt", {"0=10", "1=0", "+1000", "1=5"},
            {"-", "-", "0"}, "0");
        row("rate fast change", "RateChangeMt", {"0=10", "1=0", "+1000", "1=20"}, {"-", "-", "1"}, "1");
        // 5 units in half a second is exactly 10 per second, so the comparison includes R itself.
        row("rate equal to R counts", "RateChangeMt", {"0=10", "1=0", "+500", "1=5"}, {"-", "-", "1"}, "1");
        row("rate falling counts by size", "RateChangeMt", {"0=10", "1=20", "+1000", "1=0"}, {"-", "-", "1"}, "1");
        // The rate is 5 per second against a size of 10, hence 0; with the sign kept, 5 would
        // exceed -10 and give 1.
        row("rate negative R counts by size", "RateChangeMt", {"0=-10", "1=0", "+1000", "1=5"}, {"-", "-", "0"},
            "0");
        // The second result uses 20 - 5 = 15 units over the last second, not the whole run from 0.
        row("rate measured from the last X", "RateChangeMt", {"0=10", "1=0", "+1000", "1=5", "+1000", "1=20"},
            {"-", "-", "0", "1"}, "1");
        // The empty X announces 0 and drops the remembered value. The 20 then only starts the
        // clock again, and 40 is judged as 20 per second.
        row("rate empty X restarts", "RateChangeMt", {"0=10", "1=0", "+1000", "1=", "+1000", "1=20", "+1000", "1=40"},
            {"-", "-", "0", "-", "1"}, "1");
        // Losing R also forgets the last X. The 100 delivered without R becomes the new starting
        // value, so the final 100 shows no change; measured from the old 0 it would have given 1.
        row("rate empty R clears", "RateChangeMt", {"0=10", "1=0", "0=", "+1000", "1=100", "0=10", "+1000", "1=100"},
            {"-", "-", "0", "-", "-", "0"}, "0");
        // The first X is remembered even without R, but the 50 does not replace it. Once R is 30,
        // the 60 is measured from 0 over two seconds, which is exactly 30 per second.
        row("rate without R keeps last X and clock", "RateChangeMt", {"1=0", "+1000", "1=50", "0=30", "+1000", "1=60"},
            {"-", "-", "-", "1"}, "1");
        // No time has passed, so a rate cannot be divided out: any change counts as too fast, and
        // the next row shows that no change does not.
        row("rate dt 0 changed X is fast", "RateChangeMt", {"0=10", "1=0", "1=0.001"}, {"-", "-", "1"}, "1");
        row("rate dt 0 unchanged X is not", "RateChangeMt", {"0=10", "1=5", "1=5"}, {"-", "-", "0"}, "0");
        row("rate non-numeric X reads 0", "RateChangeMt", {"0=10", "1=abc", "+1000", "1=20"}, {"-", "-", "1"}, "1");
        row("rate other port ignored", "RateChangeMt", {"0=10", "1=0", "+1000", "2=50"}, {"-", "-", "-"}, "");
        // RATE-C: X 0, RI 1, RD 2; rates in units per second.
        row("ramp 0 2 4", "RateChangeCtrl", {"1=2", "0=0", "+1000", "0=100", "+1000", "0=100"},
            {"-", "0", "2", "4"}, "4");
        // Each second allows a fall of 5, starting from the first X of 100, which passes
        // unchanged.
        row("ramp down by RD", "RateChangeCtrl", {"2=5", "0=100", "+1000", "0=0", "+1000", "0=0"},
            {"-", "100", "95", "90"}, "90");
        row("ramp within the rate passes X", "RateChangeCtrl", {"1=2", "0=0", "+1000", "0=1.5"}, {"-", "0", "1.5"},
            "1.5");
        // The allowed step scales with elapsed time: 2 per second over 0.5 s gives 1.
        row("ramp half a second", "RateChangeCtrl", {"1=2", "0=0", "+500", "0=100"}, {"-", "0", "1"}, "1");
        // RD limits only falling values, so a rise without RI reaches X in one delivery.
        row("ramp without RI follows at once", "RateChangeCtrl", {"2=1", "0=0", "+1000", "0=100"},
            {"-", "0", "100"}, "100");
        row("ramp first X unchanged", "RateChangeCtrl", {"0=3.50"}, {"3.50"}, "3.50");
        // Y ends empty although nothing was announced, so a connected node is not told of the
        // loss; the limiter does announce an empty X.
        row("ramp empty X clears silently", "RateChangeCtrl", {"1=2", "0=0", "+1000", "0=100", "0="},
            {"-", "0", "2", "-"}, "");
        // After the empty X the 50 is taken as a first value rather than ramped from 2, and the
        // next second adds 2.
        row("ramp restarts after empty X", "RateChangeCtrl", {"1=2", "0=0", "+1000", "0=100", "0=", "+1000", "0=50",
                                                              "+1000", "0=100"},
            {"-", "0", "2", "-", "50", "52"}, "52");
        // With no elapsed time the allowed step is 2 x 0 = 0, so Y repeats 0 and is still
        // announced.
        row("ramp dt 0 holds a rising X", "RateChangeCtrl", {"1=2", "0=0", "0=100"}, {"-", "0", "0"}, "0");
        row("ramp dt 0 equal X", "RateChangeCtrl", {"2=1", "0=5", "0=5"}, {"-", "5", "5"}, "5");
        row("ramp negative RI as a speed", "RateChangeCtrl", {"1=-2", "0=0", "+1000", "0=100"}, {"-", "0", "2"}, "2");
        // The fall is immediate because RD is missing, and Y is the number 0, not the text "abc".
        row("ramp non-numeric X reads 0", "RateChangeCtrl", {"0=10", "+1000", "0=abc"}, {"10", "0"}, "0");
        row("ramp other port ignored", "RateChangeCtrl", {"3=5"}, {"-"}, "");
    }

    void deliveries()
    {
        QFETCH(QString, strModel);
        QFETCH(QStringList, lstSteps);
        QFETCH(QStringList, lstAnnounced);
        QFETCH(QString, strY);
        auto pNode = m_pRegistry->create(strModel);
        QVERIFY(pNode);
        QCOMPARE(RunFlowScript(pNode.get(), lstSteps), lstAnnounced);
        // QString compares a null and an empty string as equal, so rows expecting "" also cover a
        // Y that was never set.
        QCOMPARE(pNode->outputData(0), strY);
    }

    // Flow files connect ports by index and the editor joins only equal
    // types, so each node's ports are its contract: "caption:type" per
    // port, d for numbers and b for bits.
    void ports_data()
    {
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<QStringList>("lstIn");
        QTest::addColumn<QStringList>("lstOut");
        QTest::addColumn<bool>("bPortCaptions");
        QTest::addColumn<bool>("bCaption");
        QTest::addColumn<bool>("bResizable");
        auto row = [](const char *pszModel, QStringList lstIn, QStringList lstOut, bool bPortCaptions,
                      bool bCaption = true, bool bResizable = false) {
            QTest::newRow(pszModel) << QString(pszModel) << lstIn << lstOut << bPortCaptions << bCaption
                                    << bResizable;
        };
        row("ADConvt", {":d"}, {":b"}, false);
        row("DAConvt", {":b"}, {":d"}, false);
        row("ag_limiter", {"X:d", "H:d", "L:d"}, {"Y:d"}, true);
        row("OverLimitMt", {"H:d", "L:d", "DB:d", "X:d"}, {"Y:b"}, true);
        row("RateChangeMt", {"R:d", "X:d"}, {"Y:b"}, true);
        row("RateChangeCtrl", {"X:d", "RI:d", "RD:d"}, {"Y:d"}, true);
        row("NumberSource", {":b"}, {":d"}, false);
        row("RandomNum", {"X:b"}, {"Y:d"}, true);
        row("DataAddUp", {"X:d", "R:b"}, {"Y:d"}, true);
        row("EventCount", {"X:b", "R:b"}, {"Y:d"}, true);
        row("DataBuffer", {"X:d", "sw:b"}, {":d"}, true);
        row("Result", {":d"}, {}, false);
        row("EndFlow", {"END:d"}, {}, true, false);
        row("Text", {}, {}, false, true, true);
    }

    void ports()
    {
        QFETCH(QString, strModel);
        QFETCH(QStringList, lstIn);
        QFETCH(QStringList, lstOut);
        QFETCH(bool, bPortCaptions);
        QFETCH(bool, bCaption);
        QFETCH(bool, bResizable);
        auto pNode = m_pRegistry->create(strModel);
        QVERIFY(pNode);
        // Port types are reduced to one letter: the type id "bool" gives b and every other id
        // gives d.
        auto describe = [&](PortType enType) {
            QStringList lstPorts;
            for (unsigned int i = 0; i < pNode->portCount(enType); ++i) {
                const QString strType = pNode->dataType(enType, i).id == QLatin1String("bool") ? "b" : "d";
                lstPorts << pNode->portCaption(enType, i) + ':' + strType;
            }
            return lstPorts;
        };
        QCOMPARE(describe(PortType::In), lstIn);
        QCOMPARE(describe(PortType::Out), lstOut);
        for (PortType enType : {PortType::In, PortType::Out}) {
            const unsigned int nCount = pNode->portCount(enType);
            for (unsigned int i = 0; i < nCount; ++i)
                QCOMPARE(pNode->portCaptionVisible(enType, i), bPortCaptions);
            // nCount is one past the last valid index, and a node with no ports is asked for index
            // 0; both must give an empty caption.
            QCOMPARE(pNode->portCaption(enType, nCount), QString()); // no such port
        }
        QCOMPARE(pNode->captionVisible(), bCaption);
        QCOMPARE(pNode->resizable(), bResizable);
        // Only the data and text nodes save settings beside the model name.
        QStringList lstKeys{"model-name"};
        if (strModel == "NumberSource")
            lstKeys << "d_name" << "number";
        else if (strModel == "Text")
            lstKeys << "txt" << "height" << "width";
        // QJsonObject returns its keys sorted, so the expected list has to be sorted before the
        // two are compared.
        lstKeys.sort();
        QCOMPARE(pNode->save().keys(), lstKeys);
    }

    // A monitor inside its limits announces nothing, so the node it feeds
    // keeps the alarm it last received.
    void quietMonitorLeavesDownstreamAlone()
    {
        DataFlowGraphModel objGraph(m_pRegistry);
        const NodeId nMonitor = objGraph.addNode("OverLimitMt");
        const NodeId nNot = objGraph.addNode("S_NOT");
        objGraph.addConnection(ConnectionId{nMonitor, 0, nNot, 0});
        auto *pNot = objGraph.delegateModel<NodeDelegateModel>(nNot);
        QCOMPARE(pNot->outputData(0), QString()); // Y empty until the first X
        objGraph.setPortData(nMonitor, 0, "100");
        objGraph.setPortData(nMonitor, 2, "5");
        // 150 is above H 100, so Y becomes 1 and the NOT node turns it into 0.
        objGraph.setPortData(nMonitor, 3, "150");
        QCOMPARE(pNot->outputData(0), QStringLiteral("0"));
        // 97 is below H but not below 100 - 5 = 95, so the alarm holds and nothing is sent on.
        objGraph.setPortData(nMonitor, 3, "97");
        QCOMPARE(pNot->outputData(0), QStringLiteral("0"));
    }
};

// Nodes can embed widgets, so the test needs the application object this macro creates.
QTEST_MAIN(TestFlowLimits)
#include "tst_flowlimits.moc"
