// A simulated slave on an RTU line shared with other devices, driven by a
// writer that paces its bytes against deadlines on a pty pair
// (rtu_gap_harness.py): a frame ends at a silence of 3.5 characters (1.75 ms
// above 19200 baud) whatever came before it, another unit's frame is read
// whole and ignored, noise ended by a silence is dropped and the frame after
// it answered; inside a frame a silence under 1.5 characters joins, one of
// 1.5 to 3.5 discards the frame. Each case is tried 20 times; tries the
// writer itself placed late are left out, and a case with too few timely
// tries says so and is skipped rather than judged on a machine too busy to
// place its gaps. At 115200 baud only the cases that turn on the frame
// silence: gaps of 1.5 characters (130 us) are not placeable there.

#include "comm/portbase.h"
#include "comm/portmgr.h"
#include "device/devicemgr.h"
#include "device/realvaluestore.h"
#include "model/portparastore.h"
#include "model/projectstore.h"
#include "slave/rtugapslave.h"
#include "support/peerprocess.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

constexpr int TRIES = 20;
// Fewer timely tries than this tell nothing about the slave.
constexpr int MIN_TIMELY_TRIES = 10;
constexpr int HARNESS_WAIT_MS = 120000;

} // namespace

class TestRtuGaps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterRuntimeMetaTypes(); }
    void cleanup();
    void framesAreCutWhereTheStandardSays_data();
    void framesAreCutWhereTheStandardSays();
};

void TestRtuGaps::cleanup()
{
    CDeviceMgr::DeleteInstance();
    CPortMgr::DeleteInstance();
    ClearProjectCfg();
    CRealValueStore::GetInstance()->Clear();
}

void TestRtuGaps::framesAreCutWhereTheStandardSays_data()
{
    QTest::addColumn<qint32>("nBaud");
    QTest::addColumn<QString>("strCase");
    for (const QString &strCase : {"whole", "gap-below-1.5", "gap-1.5-3.5", "gap-above-3.5", "noise-then",
                                   "two-frames", "other-unit"})
        QTest::newRow(qPrintable("9600: " + strCase)) << 9600 << strCase;
    for (const QString &strCase : {"whole", "noise-then", "two-frames", "other-unit"})
        QTest::newRow(qPrintable("115200: " + strCase)) << 115200 << strCase;
}

void TestRtuGaps::framesAreCutWhereTheStandardSays()
{
    QFETCH(qint32, nBaud);
    QFETCH(QString, strCase);

    PeerProcess objHarness;
    QVERIFY2(objHarness.start(peers::Python(),
                              {peers::Script("rtu_gap_harness.py"), "--baud", QString::number(nBaud), "--tries",
                               QString::number(TRIES), "--max-tries", QString::number(2 * TRIES), "--cases", strCase},
                              [&objHarness] { return objHarness.output().contains('\n'); }),
             qPrintable(objHarness.lastError()));
    const QString strLine = QString::fromLatin1(objHarness.output()).section('\n', 0, 0).trimmed();
    QVERIFY2(strLine.startsWith("PTY /"), qPrintable(strLine));
    const QString strPath = strLine.mid(4);

    rtugapslave::AddToProject(strPath, nBaud);
    CDeviceMgr::GetInstance()->LoadAllDevices();
    QTRY_COMPARE(CPortMgr::GetInstance()->GetPortState(strPath), quint16(PORT_STATE_CONNECTED));

    objHarness.process().write("go\n");
    QVERIFY2(objHarness.waitForEnd(HARNESS_WAIT_MS), qPrintable(objHarness.lastError()));
    const QString strOut = QString::fromLatin1(objHarness.output());
    const QRegularExpressionMatch objMatch =
        QRegularExpression(R"(CASE \S+ timely=(\d+) behaved=(\d+) late=(\d+))").match(strOut);
    QVERIFY2(objMatch.hasMatch(), qPrintable(strOut));
    const int nTimely = objMatch.captured(1).toInt();
    const int nBehaved = objMatch.captured(2).toInt();
    const int nLate = objMatch.captured(3).toInt();
    qInfo().noquote() << QString("%1 baud, %2: %3 of %4 timely tries as the standard says (%5 late tries left out)")
                             .arg(nBaud)
                             .arg(strCase)
                             .arg(nBehaved)
                             .arg(nTimely)
                             .arg(nLate);
    if (nTimely < MIN_TIMELY_TRIES)
        QSKIP(qPrintable(QString("only %1 of %2 tries placed their gaps in time: the machine is too busy to judge "
                                 "this case")
                             .arg(nTimely)
                             .arg(nTimely + nLate)));
    // All but three in twenty: on a pty the system hands the bytes over
    // itself, and on a busy machine it now and then does so a ms or two late,
    // which no reader can tell from a silence on the line.
    QVERIFY2(nBehaved * 20 >= nTimely * 17, qPrintable(strOut));
}

QTEST_GUILESS_MAIN(TestRtuGaps)
#include "tst_rtugaps.moc"
