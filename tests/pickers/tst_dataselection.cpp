/*
 * Runs short scripts of append, tick and untick against a CDataSelection and compares the outcome
 * with tables of expected text. Each script row starts with a fresh selection holding its own
 * maximum; the results are gathered as one letter per step, and the remaining points are written
 * out in order. A second test removes two thirds of a thousand points and checks that order,
 * counts and the lookup by device still agree.
 */
#include "devcfg/dataselection.h"

#include <QTest>

// Points written "dev:data", a list joined by commas.
static QString Text(const QList<SEL_DEV_DATA_S> &lstItems)
{
    QStringList lstTexts;
    for (const SEL_DEV_DATA_S &stItem : lstItems)
        lstTexts << QString("%1:%2").arg(stItem.nDeviceID).arg(stItem.nDataID);
    return lstTexts.join(',');
}

class TestDataSelection : public QObject
{
    Q_OBJECT

private slots:
    void ticksFollowMaximum_data();
    void ticksFollowMaximum();
    void orderSurvivesManyRemovals();
};

// Steps: "+d:n" append as given, "t d:n" tick, "u d:n" untick.
// Results of ticks and unticks in order: A added, R refused, X replaced,
// 1 / 0 untick found / not found.
void TestDataSelection::ticksFollowMaximum_data()
{
    QTest::addColumn<int>("nMax");
    QTest::addColumn<QString>("strSteps");
    QTest::addColumn<QString>("strResults");
    QTest::addColumn<QString>("strItems");
    QTest::addColumn<QString>("strReplaced");

    QTest::newRow("below maximum") << 3 << "t1:1 t1:2 t2:1" << "AAA" << "1:1,1:2,2:1" << "";
    QTest::newRow("fourth refused") << 3 << "t1:1 t1:2 t2:1 t2:2" << "AAAR" << "1:1,1:2,2:1" << "";
    QTest::newRow("room after untick") << 3 << "t1:1 t1:2 t2:1 u1:2 t2:2" << "AAA1A" << "1:1,2:1,2:2" << "";
    // Ticking a point that is already selected reports added again, yet the list keeps one entry.
    QTest::newRow("same point once") << 3 << "t1:1 t1:1" << "AA" << "1:1" << "";
    QTest::newRow("maximum 1 replaces") << 1 << "t1:1 t2:5" << "AX" << "2:5" << "1:1";
    QTest::newRow("maximum 1 replaces every given point") << 1 << "+1:1 +1:2 t3:3" << "X" << "3:3" << "1:1,1:2";
    QTest::newRow("maximum 0 refuses") << 0 << "t1:1" << "R" << "" << "";
    // Append ignores the maximum: three points stand in a selection of two, and only the following
    // tick is refused.
    QTest::newRow("given beyond maximum refuses ticks") << 2 << "+1:1 +1:2 +1:3 t1:4" << "R" << "1:1,1:2,1:3"
                                                        << "";
    QTest::newRow("untick removes the first duplicate") << 5 << "+1:1 +2:2 +1:1 u1:1" << "1" << "2:2,1:1" << "";
    QTest::newRow("untick of unknown point") << 5 << "t1:1 u1:2" << "A0" << "1:1" << "";
}

void TestDataSelection::ticksFollowMaximum()
{
    QFETCH(int, nMax);
    QFETCH(QString, strSteps);
    QFETCH(QString, strResults);
    QFETCH(QString, strItems);
    QFETCH(QString, strReplaced);

    CDataSelection objSel(nMax);
    QString strGot;
    QList<SEL_DEV_DATA_S> lstReplaced;
    for (const QString &strStep : strSteps.split(' ')) {
        // Drops the operation letter and splits the rest, so "t2:5" gives device 2 and data 5.
        const QStringList lstIDs = strStep.mid(1).split(':');
        const quint32 nDeviceID = lstIDs.at(0).toUInt();
        const quint32 nDataID = lstIDs.at(1).toUInt();
        if (strStep.startsWith('+')) {
            objSel.Append(SEL_DEV_DATA_S{nDeviceID, nDataID, QString()});
        } else if (strStep.startsWith('t')) {
            const SEL_TICK_RESULT_EN enResult = objSel.Tick(nDeviceID, nDataID, &lstReplaced);
            strGot += enResult == SEL_TICK_ADDED ? "A" : (enResult == SEL_TICK_REFUSED ? "R" : "X");
        } else {
            strGot += objSel.Untick(nDeviceID, nDataID) ? "1" : "0";
        }
    }
    QCOMPARE(strGot, strResults);
    QCOMPARE(Text(objSel.Items()), strItems);
    QCOMPARE(Text(lstReplaced), strReplaced);
    // Count must agree with the list that Items builds, also after removals.
    QCOMPARE(objSel.Count(), objSel.Items().size());
}

void TestDataSelection::orderSurvivesManyRemovals()
{
    // Enough removals to make the selection drop its holes several times.
    CDataSelection objSel(100000);
    // Spreads the points over devices 1 to 4: point 5 goes to device 2, point 8 to device 1.
    for (quint32 i = 1; i <= 1000; ++i)
        QCOMPARE(objSel.Tick(1 + i % 4, i), SEL_TICK_ADDED);
    for (quint32 i = 1; i <= 1000; ++i) {
        if (i % 3 != 0)
            QVERIFY(objSel.Untick(1 + i % 4, i));
    }
    // The multiples of 3 up to 999 are left, which makes 333.
    QCOMPARE(objSel.Count(), 333);
    const QList<SEL_DEV_DATA_S> lstItems = objSel.Items();
    // The survivors must stand in tick order: index 0 holds 3, index 1 holds 6 and index 332 holds
    // 999.
    for (int k = 0; k < lstItems.size(); ++k)
        QCOMPARE(lstItems.at(k).nDataID, quint32(3 * (k + 1)));
    int nDeviceSum = 0;
    // Each point must be listed under the device it was ticked with, and the four device counts
    // must add up to the total.
    for (quint32 nDeviceID = 1; nDeviceID <= 4; ++nDeviceID) {
        nDeviceSum += objSel.DeviceCount(nDeviceID);
        for (quint32 nDataID : objSel.DeviceDataIDs(nDeviceID))
            QCOMPARE(1 + nDataID % 4, nDeviceID);
    }
    QCOMPARE(nDeviceSum, 333);
    QVERIFY(objSel.Contains(1 + 999 % 4, 999));
    QVERIFY(!objSel.Contains(1 + 998 % 4, 998));
    // A removed point may be ticked again and comes last.
    QCOMPARE(objSel.Tick(1 + 998 % 4, 998), SEL_TICK_ADDED);
    QCOMPARE(objSel.Items().last().nDataID, 998u);
}

// The selection is plain data, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestDataSelection)
#include "tst_dataselection.moc"
