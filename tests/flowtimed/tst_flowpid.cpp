// The two PID nodes: one step per PV value, the state reset by an empty
// input, the output in the flow's number form, and recovery from steps that
// are not finite.

#include "flow/flowmodeldatapidbase.h"
#include "flow/registerflowmodels.h"

#include <QSignalSpy>
#include <QtTest>

using QtNodes::NodeDelegateModel;

// Plays a list of input steps into a PID node and collects the output text at each dataUpdated
// signal, so one comparison checks the values, their order and that only PV steps announce. The
// rows set SP and the gains first, because a PV computes with whatever the ports hold at that
// moment. A new node per row gives each a clean controller state.
class TestFlowPID : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<QtNodes::NodeDelegateModelRegistry> m_pRegistry;

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QtNodes::PortIndex>("QtNodes::PortIndex");
        m_pRegistry = RegisterFlowModels();
    }

    void controllerSteps_data()
    {
        // Steps "port=text" (0 SP, 1 PV, 2 Kp, 3 Ki, 4 Kd); the texts announced,
        // one per PV that produced an output.
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<QStringList>("lstSteps");
        QTest::addColumn<QStringList>("lstOutputs");
        // The error is 10 - 8 = 2 in all three lists; each leaves one gain at 1 to show that term
        // alone.
        const QStringList lstP{"0=10", "2=1", "3=0", "4=0", "1=8"};
        const QStringList lstI{"0=10", "2=0", "3=1", "4=0", "1=8", "1=8", "1=8"};
        const QStringList lstD{"0=10", "2=0", "3=0", "4=1", "1=8", "1=8"};
        QTest::newRow("P positional 2") << "Alg_PID(Pos)" << lstP << QStringList{"2"};
        // The expected numbers fit a first increment added to the PV: 8 + 2 = 10.
        QTest::newRow("P incremental 10") << "Alg_PID(Incr)" << lstP << QStringList{"10"};
        QTest::newRow("I positional 2 4 6") << "Alg_PID(Pos)" << lstI << QStringList{"2", "4", "6"};
        QTest::newRow("I incremental 10 12 14") << "Alg_PID(Incr)" << lstI << QStringList{"10", "12", "14"};
        // The error before the first step counts as 0, so the change is 2 at first and 0 once the
        // PV repeats.
        QTest::newRow("D positional 2 0") << "Alg_PID(Pos)" << lstD << QStringList{"2", "0"};
        QTest::newRow("six significant digits")
            << "Alg_PID(Pos)" << QStringList{"0=12.345678", "2=1", "3=0", "4=0", "1=0"} << QStringList{"12.3457"};
        QTest::newRow("exponent form")
            << "Alg_PID(Pos)" << QStringList{"0=15000000", "2=1", "3=0", "4=0", "1=0"} << QStringList{"1.5e+07"};
        QTest::newRow("gain abc counts as 0")
            << "Alg_PID(Pos)" << QStringList{"0=10", "2=abc", "3=0", "4=0", "1=8"} << QStringList{"0"};
        QTest::newRow("SP change acts at the next PV")
            << "Alg_PID(Pos)" << QStringList{"0=10", "2=1", "3=0", "4=0", "1=8", "0=20", "1=8"}
            << QStringList{"2", "12"};
        // Clearing Kd makes the next PV silent and drops the sum of 4. With Kd back the output
        // starts again at 2 and not at 6.
        QTest::newRow("empty input: no output, state reset")
            << "Alg_PID(Pos)" << QStringList{"0=10", "2=0", "3=1", "4=0", "1=8", "1=8", "4=", "1=8", "4=0", "1=8"}
            << QStringList{"2", "4", "2"};
        // The infinite error is not added to the sum, which stays 2, so the next PV gives 2 + 2 =
        // 4.
        QTest::newRow("inf PV shows nan, then recovers from the kept sum")
            << "Alg_PID(Pos)" << QStringList{"0=10", "2=0", "3=1", "4=0", "1=8", "1=inf", "1=8"}
            << QStringList{"2", "nan", "4"};
        QTest::newRow("nan shows, then recovers")
            << "Alg_PID(Incr)" << QStringList{"0=10", "2=1", "3=1", "4=1", "1=8", "1=nan", "1=8"}
            << QStringList{"14", "nan", "14"};
        // After the failed step the previous error counts as 0 again: P gives 2 and D gives 2 - 0,
        // together 4.
        QTest::newRow("inf SP shows nan, then a fresh start")
            << "Alg_PID(Pos)" << QStringList{"0=inf", "2=1", "3=0", "4=1", "1=0", "0=10", "1=8"}
            << QStringList{"nan", "4"};
        // The second 1e308 overflows the sum and shows inf, but the kept sum is still 1e308;
        // adding 1 does not change it at this size.
        QTest::newRow("finite inputs overflowing the sum")
            << "Alg_PID(Pos)" << QStringList{"0=1e308", "2=0", "3=1", "4=0", "1=0", "1=0", "0=1", "1=0"}
            << QStringList{"1e+308", "inf", "1e+308"};
    }

    void controllerSteps()
    {
        QFETCH(QString, strModel);
        QFETCH(QStringList, lstSteps);
        QFETCH(QStringList, lstOutputs);
        auto pNode = m_pRegistry->create(strModel);
        QStringList lstAnnounced;
        // The text is read while the signal is being handled, since a later PV replaces it.
        connect(pNode.get(), &NodeDelegateModel::dataUpdated, this,
                [&lstAnnounced, &pNode](QtNodes::PortIndex) { lstAnnounced << pNode->outputData(0); });
        for (const QString &strStep : lstSteps) {
            const int nEq = strStep.indexOf('=');
            pNode->setInputData(strStep.mid(nEq + 1), strStep.left(nEq).toUInt());
        }
        QCOMPARE(lstAnnounced, lstOutputs);
        // Other ports change nothing.
        pNode->setInputData("5", 5);
        QCOMPARE(lstAnnounced, lstOutputs);
    }
};

QTEST_MAIN(TestFlowPID)
#include "tst_flowpid.moc"
