// The delay and pulse nodes on the manual flow clock (exact times, no
// waiting), and the timer, clock and date-time nodes with their widgets'
// ticks driven by hand and the program clock set by the test.

#include "app/clock.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "flow/flowmodelclock.h"
#include "flow/flowmodeldatetime.h"
#include "flow/flowmodelpulsebtn.h"
#include "flow/flowmodeltimer.h"
#include "flow/flowmodelwait.h"
#include "flow/flowtimer.h"
#include "flow/registerflowmodels.h"
#include "flow/widgetclock.h"
#include "flow/widgettimer.h"
#include "widgets/progresscolor.h"
#include "support/gui/toastlog.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using QtNodes::NodeDelegateModel;
using QtNodes::PortIndex;

namespace {

// Records "time:port=text" for every announcement of a node on the manual clock.
class AnnounceLog : public QObject
{
public:
    // The connection uses this log as its context, so it ends when the log is destroyed. In the
    // tests the log is declared after its node and therefore goes first.
    explicit AnnounceLog(NodeDelegateModel *pNode, bool bWithPort = false)
    {
        // The output is read inside the slot, so the entry holds the text at the moment of the
        // announcement, not a later one. With ports, value 1 on port 0 at 300 ms gives "300:0=1";
        // without them it is "300:1".
        connect(pNode, &NodeDelegateModel::dataUpdated, this, [this, pNode, bWithPort](PortIndex nPort) {
            const QString strPort = bWithPort ? QString("%1=").arg(nPort) : QString();
            // The port and the text are filled in by one two-argument arg() call, so a percent
            // sign in the node's output is not taken for another placeholder.
            lstEvents << QString("%1:%2%3").arg(CFlowTimer::ManualNow()).arg(strPort, pNode->outputData(nPort));
        });
    }
    QStringList lstEvents;
};

// The moment the program clock shows in the clock tests.
QDateTime g_objNow;
// Reads g_objNow on each call, so a test moves the program clock by assigning that variable after
// the source is installed.
QDateTime FakeNow()
{
    return g_objNow;
}


} // namespace

// Each test takes a new node from the shared registry, feeds it texts through setInputData and
// compares what it announces. QtTest runs init and cleanup around each data row, and the expected
// times count from 0, so the rows rely on SetManual(true) starting the manual clock at 0. Tests of
// widget ticks call slTimer themselves and do not run the event loop, so no real tick can mix in.
class TestFlowTimed : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<QtNodes::NodeDelegateModelRegistry> m_pRegistry;

private slots:
    void initTestCase()
    {
        g_stSysPara.Language = 1;
        // QSignalSpy keeps each signal argument in a QVariant, which needs a known metatype.
        // dateTimeOutputsAndOrder reads the port numbers back from there.
        qRegisterMetaType<QtNodes::PortIndex>("QtNodes::PortIndex");
        m_pRegistry = RegisterFlowModels();
    }
    void init() { CFlowTimer::SetManual(true); }
    // QtTest calls this after a failed row too, where a failed QCOMPARE has left the test function
    // early. Resetting here and not at the end of each test keeps the manual clock and FakeNow
    // from leaking into the next one.
    void cleanup()
    {
        CFlowTimer::SetManual(false);
        SetClockSource(nullptr);
    }

    // T is port 0 and X is port 1. Only X steps and the end of a run show up as "ms:text"; a
    // change of T announces nothing by itself.
    void edgeTimedNodes_data()
    {
        // Steps "value@ms" go to X ("-" is the empty text); "T=value@ms" to T.
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<QString>("strT");
        QTest::addColumn<QStringList>("lstSteps");
        QTest::addColumn<int>("nEndMs");
        QTest::addColumn<QStringList>("lstAnnounced");
        // The rise at 100 plus T 1000 gives the single announcement at 1100. The 0 at moment 0
        // only sets the level the rise is measured from.
        QTest::newRow("on-delay gives 1 after T") << "S_on_delay" << "1000" << QStringList{"0@0", "1@100"} << 3000
                                                  << QStringList{"1100:1"};
        // The fall at 500 comes before the delay would end at 1100, so the run is dropped and 0 is
        // announced at once.
        QTest::newRow("on-delay cancelled by 0") << "S_on_delay" << "1000" << QStringList{"0@0", "1@100", "0@500"}
                                                 << 3000 << QStringList{"500:0"};
        // A 1 as the first X is no rise, as there is no earlier level to compare with. The fall at
        // 100 gives 0, and the real rise at 200 ends its delay at 1200.
        QTest::newRow("first X only sets the level") << "S_on_delay" << "1000" << QStringList{"1@0", "0@100", "1@200"}
                                                     << 3000 << QStringList{"100:0", "1200:1"};
        // The first fall at 200 starts the run that ends at 1200. The second fall at 400 must not
        // restart it, or the end would move to 1400. Until then each X announces 1, whatever its
        // value.
        QTest::newRow("off-delay holds 1, no second delay")
            << "S_off_delay" << "1000" << QStringList{"0@0", "1@100", "0@200", "1@300", "0@400"} << 3000
            << QStringList{"100:1", "200:1", "300:1", "400:1", "1200:0"};
        // The same run from 200 to 1200, but X is back at 1 when it ends, so the output takes the
        // level of X and stays 1.
        QTest::newRow("off-delay follows X 1 at expiry")
            << "S_off_delay" << "1000" << QStringList{"0@0", "1@100", "0@200", "1@300"} << 3000
            << QStringList{"100:1", "200:1", "300:1", "1200:1"};
        QTest::newRow("off-delay level 0 again") << "S_off_delay" << "1000" << QStringList{"0@0", "0@100"} << 3000
                                                 << QStringList{"100:0"};
        // The output goes to 1 with the rise at 100 and back to 0 at 100 + 500 = 600, though X is
        // still 1.
        QTest::newRow("wipe delay ends after T") << "S_wipe_delay" << "500" << QStringList{"0@0", "1@100"} << 3000
                                                 << QStringList{"100:1", "600:0"};
        QTest::newRow("wipe delay cut by the fall") << "S_wipe_delay" << "500" << QStringList{"0@0", "1@100", "0@300"}
                                                    << 3000 << QStringList{"100:1", "300:0"};
        // The pulse from 0 ends at 500. The rises at 200 and 400 announce 1 again but do not move
        // the end, and the rise at 600 opens a new pulse up to 1100. The step at 500 falls
        // together with the end of the first pulse, which is announced before the step's value is
        // set.
        QTest::newRow("rise pulses not lengthened")
            << "S_rise_pulse" << "500"
            << QStringList{"0@0", "1@0", "0@100", "1@200", "0@300", "1@400", "0@500", "1@600", "0@700"} << 3000
            << QStringList{"0:1", "200:1", "400:1", "500:0", "600:1", "1100:0"};
        // The falls at 100 and 200 both announce 1, and the end stays at 100 + 300 = 400, counted
        // from the first.
        QTest::newRow("fall pulse") << "S_fall_pulse" << "300" << QStringList{"1@0", "0@100", "1@150", "0@200"} << 3000
                                    << QStringList{"100:1", "200:1", "400:0"};
        // T becomes 50 while a pulse of 500 runs: that pulse still ends at 600, and the next one,
        // from 700, ends at 750.
        QTest::newRow("T changed during a run keeps the run")
            << "S_rise_pulse" << "500" << QStringList{"0@0", "1@100", "T=50@200", "0@300", "1@700"} << 3000
            << QStringList{"100:1", "600:0", "700:1", "750:0"};
        // A fall counts only from level 1, and the next row shows that the text "1.0" does not
        // count as level 1 either.
        QTest::newRow("2 to 0 is no edge") << "S_fall_pulse" << "300" << QStringList{"2@0", "0@100"} << 3000
                                           << QStringList{};
        QTest::newRow("X 1.0 is no rising edge") << "S_wipe_delay" << "300" << QStringList{"0@0", "1.0@100"} << 3000
                                                 << QStringList{};
        // With an unusable T each X step announces 0 at once, the first one included, and no run
        // starts. The empty and the non-numeric T below behave alike.
        QTest::newRow("T negative resets") << "S_rise_pulse" << "-5" << QStringList{"0@0", "1@100"} << 3000
                                           << QStringList{"0:0", "100:0"};
        QTest::newRow("T empty resets") << "S_on_delay" << "" << QStringList{"1@0"} << 3000 << QStringList{"0:0"};
        QTest::newRow("T abc resets") << "S_on_delay" << "abc" << QStringList{"1@0"} << 3000 << QStringList{"0:0"};
        // The fraction is cut off, so the pulse lasts 1 ms, from 10 to 11. mp_wait treats the same
        // text differently, see steppedNodes_data.
        QTest::newRow("T 1.5 truncates to 1") << "S_rise_pulse" << "1.5" << QStringList{"0@0", "1@10"} << 3000
                                              << QStringList{"10:1", "11:0"};
        // A T far beyond any integer must not wrap round to a short or negative time. The row
        // proves that no end comes up to 3000 ms.
        QTest::newRow("T huge stays a long run") << "S_rise_pulse" << "1e30" << QStringList{"0@0", "1@10"} << 3000
                                                 << QStringList{"10:1"};
        // The empty text at 200 ends the pulse and forgets the level. The 1 at 300 is then a first
        // X and no rise; the 0 at 400 gives the level from which the 1 at 1000 rises, with its end
        // at 1500.
        QTest::newRow("empty X resets the level")
            << "S_rise_pulse" << "500" << QStringList{"0@0", "1@100", "-@200", "1@300", "0@400", "1@1000"} << 3000
            << QStringList{"100:1", "200:0", "1000:1", "1500:0"};
        // The negative X at 200 drops the delay that would have ended at 600 and announces 0.
        QTest::newRow("negative X resets") << "S_on_delay" << "500" << QStringList{"0@0", "1@100", "-1@200"} << 3000
                                           << QStringList{"200:0"};
    }

    // Plays one row of steps. Their times are absolute and must not go backwards, since each is
    // turned into an advance from the current manual time.
    void edgeTimedNodes()
    {
        QFETCH(QString, strModel);
        QFETCH(QString, strT);
        QFETCH(QStringList, lstSteps);
        QFETCH(int, nEndMs);
        QFETCH(QStringList, lstAnnounced);
        auto pNode = m_pRegistry->create(strModel);
        AnnounceLog objLog(pNode.get());
        pNode->setInputData(strT, 0);
        for (const QString &strStep : lstSteps) {
            const int nAt = strStep.lastIndexOf('@');
            // The clock moves first, so timers due up to and at this moment fire before the step's
            // value arrives.
            CFlowTimer::Advance(strStep.mid(nAt + 1).toInt() - CFlowTimer::ManualNow());
            QString strValue = strStep.left(nAt);
            if (strValue.startsWith("T=")) {
                pNode->setInputData(strValue.mid(2), 0);
                continue;
            }
            // Only the bare "-" means the empty text; "-1" goes to the node as it stands.
            pNode->setInputData(strValue == "-" ? QString() : strValue, 1);
        }
        // Runs on past the last step, so that ends of runs still pending, and ends that should not
        // come, are both seen.
        CFlowTimer::Advance(nEndMs - CFlowTimer::ManualNow());
        QCOMPARE(objLog.lstEvents, lstAnnounced);
        // Other ports are ignored.
        pNode->setInputData("1", 2);
        QCOMPARE(objLog.lstEvents, lstAnnounced);
    }

    void qtTimersRunOutsideTheManualClock()
    {
        // The path users run: Qt timers, checked with a tolerance.
        CFlowTimer::SetManual(false);
        auto pPulse = m_pRegistry->create("S_rise_pulse");
        auto pWait = m_pRegistry->create("mp_wait");
        pPulse->setInputData("60", 0);
        // The first X only sets the level, so this 0 is needed for the 1 below to count as a rise.
        pPulse->setInputData("0", 1);
        pWait->setInputData("200", 2);
        QElapsedTimer objClock;
        // Started before the inputs, so the measured time cannot come out shorter than the nodes'
        // own.
        objClock.start();
        pPulse->setInputData("1", 1);
        pWait->setInputData("8", 0);
        QCOMPARE(pPulse->outputData(0), QString("1"));
        // The spy may be set up after the input because Qt timers need the event loop, which first
        // runs in the QTRY below. The end of the wait is then the one signal it counts.
        QSignalSpy objWaitDone(pWait.get(), &NodeDelegateModel::dataUpdated);
        QTRY_COMPARE_WITH_TIMEOUT(pPulse->outputData(0), QString("0"), 2000);
        // The lower limits leave room for Qt's coarse timers, which may fire up to 5 % early: 200
        // less 5 % is 190, and 60 less 5 % is 57.
        QVERIFY2(objClock.elapsed() >= 55, qPrintable(QString::number(objClock.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(objWaitDone.count(), 1, 2000);
        QVERIFY2(objClock.elapsed() >= 190, qPrintable(QString::number(objClock.elapsed())));
        QCOMPARE(pWait->outputData(0), QString("8"));
    }

    // What the text says does not matter: "0" and "abc" toggle alike. Five inputs give four
    // announcements, as the empty text gives none. The clock is not advanced, so all entries stand
    // at 0.
    void triggerPulseToggles()
    {
        auto pNode = m_pRegistry->create("TriggerPulse");
        AnnounceLog objLog(pNode.get());
        for (const char *strValue : {"0", "0", "", "0", "abc"})
            pNode->setInputData(strValue, 0);
        QCOMPARE(objLog.lstEvents, (QStringList{"0:1", "0:0", "0:1", "0:0"}));
    }

    // Numbers are cut to whole milliseconds and held between 10 and 2147483647, the largest int
    // and so the longest interval a QTimer takes. Only the empty text falls back to 100. "nan" has
    // its own row because it fails every ordered comparison, so a plain range check could let it
    // through.
    void pulseButtonWidth_data()
    {
        QTest::addColumn<QString>("strT");
        QTest::addColumn<int>("nWidthMs");
        QTest::newRow("3 raised to 10") << "3" << 10;
        QTest::newRow("empty is 100") << "" << 100;
        QTest::newRow("abc reads 0, raised to 10") << "abc" << 10;
        QTest::newRow("negative raised to 10") << "-50" << 10;
        QTest::newRow("250.9 truncated") << "250.9" << 250;
        QTest::newRow("nan raised to 10") << "nan" << 10;
        QTest::newRow("1e12 held within a timer's range") << "1e12" << 2147483647;
    }

    void pulseButtonWidth()
    {
        QFETCH(QString, strT);
        QFETCH(int, nWidthMs);
        auto pNode = m_pRegistry->create("PulseBtn");
        auto *pBtn = qobject_cast<CFlowModelPulseBtn *>(pNode.get());
        // Another width goes in first, so the row with the empty text shows that 100 replaces it
        // and that the old width is not kept.
        pNode->setInputData("777", 0);
        pNode->setInputData(strT, 0);
        QCOMPARE(pBtn->PulseWidth(), nWidthMs);
        AnnounceLog objLog(pNode.get());
        auto *pButton = qobject_cast<QPushButton *>(pNode->embeddedWidget());
        QCOMPARE(pButton->objectName(), QString("greenButton"));
        QCOMPARE(pButton->text(), GetMsgText(967));
        QTest::mouseClick(pButton, Qt::LeftButton);
        QVERIFY(!pButton->isEnabled());
        // A click during the pulse cannot reach the disabled button.
        QTest::mouseClick(pButton, Qt::LeftButton);
        // Stops one millisecond short of the end, where the pulse must still stand, and the next
        // step of 1 ms must end it. The manual clock jumps, so the longest width costs no real
        // time.
        CFlowTimer::Advance(nWidthMs - 1);
        QCOMPARE(objLog.lstEvents, QStringList{"0:1"});
        CFlowTimer::Advance(1);
        QCOMPARE(objLog.lstEvents, (QStringList{"0:1", QString("%1:0").arg(nWidthMs)}));
        QVERIFY(pButton->isEnabled());
    }

    // For mp_wait and Delay, ports 0 and 1 are two value lanes and port 2 is the time. For
    // PulseGen, port 0 is the first level, 1 the number of phases, 2 and 3 the high and low times,
    // and 4 starts and stops the train.
    void steppedNodes_data()
    {
        // Steps "port=value@ms"; announcements "ms:port=text".
        QTest::addColumn<QString>("strModel");
        QTest::addColumn<QStringList>("lstSteps");
        QTest::addColumn<QStringList>("lstAnnounced");
        // The wait counts in ticks of 100 ms: 250 is not reached at 200, so the value comes out at
        // 300.
        QTest::newRow("wait 250 ms lasts 300 ms") << "mp_wait" << QStringList{"2=250@0", "0=1@0"} << QStringList{"300:0=1"};
        // The new value takes the place of the held one but does not restart the wait, which still
        // ends at 300.
        QTest::newRow("wait: value during the wait replaces")
            << "mp_wait" << QStringList{"2=250@0", "0=1@0", "0=2@150"} << QStringList{"300:0=2"};
        // Both lanes share one wait: the value that arrives at 100 on lane 1 leaves at 300
        // together with lane 0.
        QTest::newRow("wait: both lanes at the end")
            << "mp_wait" << QStringList{"2=250@0", "0=1@0", "1=1@100"} << QStringList{"300:0=1", "300:1=1"};
        QTest::newRow("wait: 100 or less passes through")
            << "mp_wait" << QStringList{"2=100@0", "0=4@10", "1=0@20"} << QStringList{"10:0=4", "20:1=0"};
        QTest::newRow("wait: T empty passes through") << "mp_wait" << QStringList{"2=@0", "0=4@10"} << QStringList{"10:0=4"};
        // Here the text is read as a whole number, so "1.5" gives 0 and no wait, while the edge
        // nodes cut it to 1.
        QTest::newRow("wait: T 1.5 reads 0") << "mp_wait" << QStringList{"2=1.5@0", "0=4@10"} << QStringList{"10:0=4"};
        // Clearing T drops the held value; it is announced neither at once nor later.
        QTest::newRow("wait: T cleared mid-wait stops it")
            << "mp_wait" << QStringList{"2=500@0", "0=4@10", "2=@100"} << QStringList{};
        QTest::newRow("wait: empty value held is not announced")
            << "mp_wait" << QStringList{"2=200@0", "0=1@0", "0=@50"} << QStringList{};
        QTest::newRow("delay: T 5 passes through on each lane")
            << "Delay" << QStringList{"2=5@0", "0=1@10", "1=1@20"} << QStringList{"10:0=1", "20:1=1"};
        // Time alone releases nothing: a value leaves when a later one arrives after the queue has
        // filled for T. The 2 at 1100 pushes out the 1, the 3 at 2200 pushes out the 2, and the 3
        // stays in the queue even after the long run at the end.
        QTest::newRow("delay: the second value releases the first")
            << "Delay" << QStringList{"2=1000@0", "0=1@0", "0=2@1100", "0=3@2200"} << QStringList{"1100:0=1", "2200:0=2"};
        // The 3 comes 5900 ms after the 2, so filling starts anew and nothing leaves at 7000. The
        // 4 comes 1100 ms later and releases the 2, which was still queued.
        QTest::newRow("delay: idle 5 s fills again, queue kept")
            << "Delay" << QStringList{"2=1000@0", "0=1@0", "0=2@1100", "0=3@7000", "0=4@8100"}
            << QStringList{"1100:0=1", "8100:0=2"};
        QTest::newRow("delay: lanes queue apart")
            << "Delay" << QStringList{"2=500@0", "0=1@0", "1=0@100", "0=2@600", "1=1@700"}
            << QStringList{"600:0=1", "700:1=0"};
        // The 1 is lost at 100. Filling starts again with the 2 at 200, and the 3 at 800, 600 ms
        // later, releases it.
        QTest::newRow("delay: empty text empties the queues")
            << "Delay" << QStringList{"2=500@0", "0=1@0", "0=@100", "0=2@200", "0=3@800"} << QStringList{"800:0=2"};
        QTest::newRow("pulse train high first, 1 phase")
            << "PulseGen" << QStringList{"0=1@0", "1=1@0", "2=200@0", "3=300@0", "4=1@0"}
            << QStringList{"0:0=1", "200:0=1"};
        // Three phases of 100, 50 and 100 ms end at 100, 150 and 250. The end of the last phase
        // announces its level once more, hence the second 1.
        QTest::newRow("pulse train high, low, high")
            << "PulseGen" << QStringList{"0=1@0", "1=3@0", "2=100@0", "3=50@0", "4=1@0"}
            << QStringList{"0:0=1", "100:0=0", "150:0=1", "250:0=1"};
        // The first level decides which time comes first: low 50, high 100, low 50, ending at 50,
        // 150 and 200.
        QTest::newRow("pulse train low first")
            << "PulseGen" << QStringList{"0=0@0", "1=3@0", "2=100@0", "3=50@0", "4=1@0"}
            << QStringList{"0:0=0", "50:0=1", "150:0=0", "200:0=0"};
        QTest::newRow("pulse train N 0 does nothing")
            << "PulseGen" << QStringList{"0=1@0", "1=0@0", "2=100@0", "3=50@0", "4=1@0"} << QStringList{};
        QTest::newRow("pulse train HT 0 does nothing")
            << "PulseGen" << QStringList{"0=1@0", "1=3@0", "2=0@0", "3=50@0", "4=1@0"} << QStringList{};
        QTest::newRow("pulse train LT too long does nothing")
            << "PulseGen" << QStringList{"0=1@0", "1=3@0", "2=10@0", "3=100001@0", "4=1@0"} << QStringList{};
        QTest::newRow("pulse train empty S does nothing")
            << "PulseGen" << QStringList{"1=3@0", "2=10@0", "3=10@0", "4=1@0"} << QStringList{};
        // The stop at 150 falls in the second phase. It announces nothing itself, and the output
        // keeps the 0 of that phase.
        QTest::newRow("pulse train stopped by X 0")
            << "PulseGen" << QStringList{"0=1@0", "1=9@0", "2=100@0", "3=100@0", "4=1@0", "4=0@150"}
            << QStringList{"0:0=1", "100:0=0"};
        // The low time changes during the first high phase, which still ends at 100. The low phase
        // then takes the new 20 ms, up to 120, and the last high one ends at 220.
        QTest::newRow("pulse train takes new times at the next phase")
            << "PulseGen" << QStringList{"0=1@0", "1=3@0", "2=100@0", "3=100@0", "4=1@0", "3=20@50"}
            << QStringList{"0:0=1", "100:0=0", "120:0=1", "220:0=1"};
    }

    void steppedNodes()
    {
        QFETCH(QString, strModel);
        QFETCH(QStringList, lstSteps);
        QFETCH(QStringList, lstAnnounced);
        auto pNode = m_pRegistry->create(strModel);
        AnnounceLog objLog(pNode.get(), true);
        for (const QString &strStep : lstSteps) {
            const int nAt = strStep.lastIndexOf('@');
            const int nEq = strStep.indexOf('=');
            CFlowTimer::Advance(strStep.mid(nAt + 1).toInt() - CFlowTimer::ManualNow());
            // For "2=250@0" the signs stand at 1 and 5, so the 3 characters between them are the
            // value. For "2=@0" the length is 0 and the empty text is sent.
            pNode->setInputData(strStep.mid(nEq + 1, nAt - nEq - 1), strStep.left(nEq).toUInt());
        }
        // Runs 20 s beyond the last step, so a value that should stay held would show up if it
        // were released.
        CFlowTimer::Advance(20000);
        QCOMPARE(objLog.lstEvents, lstAnnounced);
        // Holds for each mp_wait row, also where the value passes straight through or T is cleared
        // in mid-wait: the bar ends full. For other nodes the cast gives null and the check is
        // skipped.
        if (auto *pWait = qobject_cast<CFlowModelWait *>(pNode.get()))
            QCOMPARE(pWait->Progress()->getValue(), 100.0);
    }

    // Setting T is enough to start the count, without a value on a lane. The bar shows elapsed
    // time over T: 100 of 250 is 40, 200 is 80, and 300 would be 120 but is held at 100, where the
    // timer stops.
    void waitProgressBar()
    {
        auto pNode = m_pRegistry->create("mp_wait");
        auto *pWait = qobject_cast<CFlowModelWait *>(pNode.get());
        QCOMPARE(pWait->Progress()->size(), QSize(115, 15));
        QCOMPARE(pWait->Progress()->getValue(), 0.0);
        pNode->setInputData("250", 2);
        QCOMPARE(pWait->Progress()->getValue(), 0.0);
        CFlowTimer::Advance(100);
        QCOMPARE(pWait->Progress()->getValue(), 40.0);
        CFlowTimer::Advance(100);
        QCOMPARE(pWait->Progress()->getValue(), 80.0);
        CFlowTimer::Advance(100);
        QCOMPARE(pWait->Progress()->getValue(), 100.0);
        QVERIFY(!pWait->Timer()->isActive());
    }

    void timerNodeRunsFromItsInput()
    {
        auto pNode = m_pRegistry->create("Timer");
        auto *pWidget = qobject_cast<CFlowModelTimer *>(pNode.get())->Widget();
        pWidget->SetValue(500);
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        pNode->setInputData("1", 0);
        // The start itself announces once, before the first interval is over; the two ticks by
        // hand below bring the count to 3.
        QCOMPARE(objSpy.count(), 1);
        QVERIFY(pWidget->TickTimer()->isActive());
        QCOMPARE(pWidget->TickTimer()->interval(), 500);
        QVERIFY(!pWidget->CountBox()->isEnabled());
        pWidget->slTimer();
        pWidget->slTimer();
        QCOMPARE(objSpy.count(), 3);
        QCOMPARE(pNode->outputData(0), QString("1"));
        // A second "1" does not restart it.
        pNode->setInputData("1", 0);
        QCOMPARE(objSpy.count(), 3);
        // Any of these texts stops the timer, as only the exact "1" means on. Each round first
        // sends "1", since the round before has left the timer off.
        for (const char *strOff : {"0", "", "true", "1.0"}) {
            pNode->setInputData("1", 0);
            pNode->setInputData(strOff, 0);
            QVERIFY2(!pWidget->TickTimer()->isActive(), qPrintable(strOff));
            QVERIFY(!pWidget->IsRunning());
        }
    }

    void timerSettingsLoad_data()
    {
        QTest::addColumn<QString>("strJson");
        QTest::addColumn<int>("nCount");
        QTest::addColumn<QString>("strUnit");
        QTest::addColumn<bool>("bRunning");
        QTest::newRow("seconds running") << R"({"timer_c": "5", "timer_u": "S", "timer_s": true})" << 5 << "S" << true;
        // The count is expected as text. A JSON number is not taken over: 500 in ms loads as 10,
        // and 5 in H on the next row as 1.
        QTest::newRow("count as JSON number") << R"({"timer_c": 500, "timer_u": "ms"})" << 10 << "ms" << false;
        QTest::newRow("count as JSON number in H") << R"({"timer_c": 5, "timer_u": "H"})" << 1 << "H" << false;
        QTest::newRow("unknown unit is ms") << R"({"timer_c": "250", "timer_u": "weeks"})" << 250 << "ms" << false;
        // A text count is limited by its unit: 999 in D is held at 360.
        QTest::newRow("count above range") << R"({"timer_c": "999", "timer_u": "D"})" << 360 << "D" << false;
        QTest::newRow("nothing keeps defaults") << R"({})" << 100 << "ms" << false;
    }

    // The loaded state is checked through save(), which writes the count back as text. Loading
    // that into a second node must save the same object again, so values corrected on loading stay
    // stable.
    void timerSettingsLoad()
    {
        QFETCH(QString, strJson);
        QFETCH(int, nCount);
        QFETCH(QString, strUnit);
        QFETCH(bool, bRunning);
        auto pNode = m_pRegistry->create("Timer");
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        pNode->load(QJsonDocument::fromJson(strJson.toUtf8()).object());
        const QJsonObject objSaved = pNode->save();
        QCOMPARE(objSaved.value("timer_c").toString(), QString::number(nCount));
        QCOMPARE(objSaved.value("timer_u").toString(), strUnit);
        QCOMPARE(objSaved.value("timer_s").toBool(), bRunning);
        // A timer saved as on fires at once while loading.
        QCOMPARE(objSpy.count(), bRunning ? 1 : 0);
        auto pCopy = m_pRegistry->create("Timer");
        pCopy->load(objSaved);
        QCOMPARE(pCopy->save(), objSaved);
    }

    // Each row starts at 2026-12-14 09:00:00, the moment the clock is switched on, and then jumps
    // to the listed checks.
    void clockNodeEvents_data()
    {
        QTest::addColumn<bool>("bCycle");
        QTest::addColumn<QString>("strDate");
        QTest::addColumn<QString>("strTime");
        QTest::addColumn<int>("nDays");
        QTest::addColumn<QStringList>("lstTicks"); // moments of the one-second checks
        QTest::addColumn<int>("nEvents");
        QTest::addColumn<bool>("bOnAfter");
        QTest::addColumn<bool>("bToast");
        QTest::newRow("single in the past: toast, no event")
            << false << "2026-12-14" << "08:00:00" << 1 << QStringList{"2026-12-14 10:00:00"} << 0 << false << true;
        // The moment must lie strictly after now; an equal one counts as past.
        QTest::newRow("single now is not in the future")
            << false << "2026-12-14" << "09:00:00" << 1 << QStringList{"2026-12-14 09:00:00"} << 0 << false << true;
        QTest::newRow("single fires once at its moment")
            << false << "2026-12-14" << "09:00:05" << 1
            << QStringList{"2026-12-14 09:00:04", "2026-12-14 09:00:05", "2026-12-14 09:00:06"} << 1 << false << false;
        // 08:00 has passed at 09:00, so the first moment is two days on, 2026-12-16 08:00. It
        // fires there, not one second before, and moves on to the 18th, so the check on the 17th
        // finds nothing.
        QTest::newRow("cycle behind now starts N days later")
            << true << "" << "08:00:00" << 2
            << QStringList{"2026-12-15 08:00:00", "2026-12-16 07:59:59", "2026-12-16 08:00:00", "2026-12-17 09:00:00"}
            << 1 << true << false;
        // The first moment, the 14th at 10:00, is long past at the first check on the 20th. One
        // check fires one event and moves the moment on by one day, so three checks give three
        // events.
        QTest::newRow("cycle catches up after sleep")
            << true << "" << "10:00:00" << 1
            << QStringList{"2026-12-20 12:00:00", "2026-12-20 12:00:01", "2026-12-20 12:00:02"} << 3 << true << false;
        QTest::newRow("damaged time text never fires")
            << false << "2026-12-14" << "25:99" << 1 << QStringList{"2027-01-01 00:00:00"} << 0 << false << false;
    }

    void clockNodeEvents()
    {
        QFETCH(bool, bCycle);
        QFETCH(QString, strDate);
        QFETCH(QString, strTime);
        QFETCH(int, nDays);
        QFETCH(QStringList, lstTicks);
        QFETCH(int, nEvents);
        QFETCH(bool, bOnAfter);
        QFETCH(bool, bToast);
        g_objNow = QDateTime::fromString("2026-12-14 09:00:00", "yyyy-MM-dd hh:mm:ss");
        SetClockSource(&FakeNow);
        auto pNode = m_pRegistry->create("Clock");
        auto *pWidget = qobject_cast<CFlowModelClock *>(pNode.get())->Widget();
        pWidget->SetCycle(bCycle);
        // The cycle rows give no date, as their moment follows from the time of day and the number
        // of days.
        if (!strDate.isEmpty())
            pWidget->SetDate(strDate);
        pWidget->SetTime(strTime);
        pWidget->SetCycleDays(nDays);
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        // Must exist before the node is switched on, because a past moment raises its toast right
        // there.
        ToastLog objToasts;
        pNode->setInputData("1", 0);
        for (const QString &strTick : lstTicks) {
            g_objNow = QDateTime::fromString(strTick, "yyyy-MM-dd hh:mm:ss");
            pWidget->slTimer();
        }
        QCOMPARE(objSpy.count(), nEvents);
        QCOMPARE(pWidget->IsOn(), bOnAfter);
        QCOMPARE(objToasts.texts().size(), bToast ? 1 : 0);
        if (bToast)
            QVERIFY(objToasts.texts().first().contains(GetMsgText(1065)));
    }

    void clockSettingsRoundTrip()
    {
        g_objNow = QDateTime::fromString("2026-12-14 09:00:00", "yyyy-MM-dd hh:mm:ss");
        SetClockSource(&FakeNow);
        auto pNode = m_pRegistry->create("Clock");
        const QJsonObject objJson = QJsonDocument::fromJson(R"({"model-name": "Clock", "clock_invl": 7,
            "clock_time": "06:30:00", "clock_date": "2027-01-02", "clock_type": true, "clock_stat": true})")
                                        .object();
        pNode->load(objJson);
        QCOMPARE(pNode->save(), objJson);
        auto *pWidget = qobject_cast<CFlowModelClock *>(pNode.get())->Widget();
        // In cycle mode the saved date does not count: 06:30 has passed on the 14th, so the next
        // moment is 7 days on, the 21st.
        QCOMPARE(pWidget->Target(), QDateTime::fromString("2026-12-21 06:30:00", "yyyy-MM-dd hh:mm:ss"));
        // Out-of-range cycle days load as 1; a past Single clock loads switched off.
        ToastLog objToasts;
        auto pPast = m_pRegistry->create("Clock");
        pPast->load(QJsonDocument::fromJson(R"({"clock_invl": 401, "clock_date": "2020-01-01",
            "clock_time": "00:00:00", "clock_type": false, "clock_stat": true})")
                        .object());
        QCOMPARE(pPast->save().value("clock_invl").toInt(), 1);
        QCOMPARE(pPast->save().value("clock_stat").toBool(), false);
        QCOMPARE(objToasts.texts().size(), 1);
    }

    // Checks which ports are announced and in what order, tick by tick. Each tick is compared with
    // the one before, so the steps cannot be reordered.
    void dateTimeOutputsAndOrder()
    {
        g_objNow = QDateTime::fromString("2026-03-05 00:30:07.045", "yyyy-MM-dd hh:mm:ss.zzz");
        SetClockSource(&FakeNow);
        auto pNode = m_pRegistry->create("DateTime");
        auto *pDateTime = qobject_cast<CFlowModelDateTime *>(pNode.get());
        QSignalSpy objSpy(pNode.get(), &NodeDelegateModel::dataUpdated);
        // Until setReady(true) a tick neither announces nor fills the label.
        pDateTime->slTimer();
        QCOMPARE(objSpy.count(), 0);
        QCOMPARE(pDateTime->Label()->text(), QString());

        pNode->setReady(true);
        // Gives the ports announced since the last call and empties the spy, so each comparison
        // covers one tick.
        auto fnPorts = [&objSpy] {
            QList<int> lstPorts;
            for (const QList<QVariant> &lstArgs : qAsConst(objSpy))
                lstPorts << int(lstArgs.at(0).value<PortIndex>());
            objSpy.clear();
            return lstPorts;
        };
        pDateTime->slTimer();
        // Hour 0 equals the empty text's 0: h stays empty until 01:00.
        QCOMPARE(fnPorts(), (QList<int>{0, 1, 2, 7, 4, 5, 6}));
        QStringList lstOut;
        for (unsigned nPort = 0; nPort < 8; ++nPort)
            lstOut << pNode->outputData(nPort);
        // The ports carry plain numbers without leading zeros, while the label pads them. Port 7
        // is the day of the week with Monday as 1, so this Thursday is 4.
        QCOMPARE(lstOut, (QStringList{"2026", "3", "5", "", "30", "7", "45", "4"}));
        QCOMPARE(pDateTime->Label()->text(), QString("2026-03-05\n00:30:07"));

        g_objNow = g_objNow.addSecs(1);
        pDateTime->slTimer();
        // The milliseconds are still 45, yet port 6 is announced again; the other ports stay
        // silent unless their value changes.
        QCOMPARE(fnPorts(), (QList<int>{5, 6}));
        g_objNow = QDateTime::fromString("2026-03-05 01:00:00.000", "yyyy-MM-dd hh:mm:ss.zzz");
        pDateTime->slTimer();
        // The minute goes from 30 to 0 and is announced, since here 0 follows a different number.
        QCOMPARE(fnPorts(), (QList<int>{3, 4, 5, 6}));
        QCOMPARE(pNode->outputData(3), QString("1"));
        QCOMPARE(pNode->outputData(4), QString("0"));
        QCOMPARE(pNode->outputData(8), QString());
        g_objNow = QDateTime::fromString("2027-01-01 01:00:01.000", "yyyy-MM-dd hh:mm:ss.zzz");
        pDateTime->slTimer();
        // The hour and the minute are the same as at the tick before, so ports 3 and 4 are missing
        // although the date has changed.
        QCOMPARE(fnPorts(), (QList<int>{0, 1, 2, 7, 5, 6}));
    }
};

QTEST_MAIN(TestFlowTimed)
#include "tst_flowtimed.moc"
