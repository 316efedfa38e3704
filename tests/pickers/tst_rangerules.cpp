/*
 * Checks the rules that keep a date and time range in order, using plain values and no widgets.
 * Each table row holds a range as text, which Range turns into the four-field struct. The test
 * function applies one rule call to it, and Text turns the result back so that one string
 * comparison covers all four fields. A second table asks whether a pair of proposed times would be
 * allowed for given dates.
 */
#include "devcfg/datetimerangerules.h"

#include <QTest>

// A range written "yyyy-MM-dd hh:mm:ss|yyyy-MM-dd hh:mm:ss" (start|stop).
static DATE_TIME_RANGE_S Range(const QString &strText)
{
    // The text needs its '|', because at(1) has no element to return without it. A side that does
    // not match the format parses to an invalid date and time instead of failing here.
    const QStringList lstSides = strText.split('|');
    const QDateTime objBngr = QDateTime::fromString(lstSides.at(0), "yyyy-MM-dd hh:mm:ss");
    const QDateTime objStop = QDateTime::fromString(lstSides.at(1), "yyyy-MM-dd hh:mm:ss");
    DATE_TIME_RANGE_S stRange;
    stRange.objBngrDate = objBngr.date();
    stRange.objBngrTime = objBngr.time();
    stRange.objStopDate = objStop.date();
    stRange.objStopTime = objStop.time();
    return stRange;
}

// The inverse of Range with the same format on both sides, so an untouched range comes back as the
// text it was built from.
static QString Text(const DATE_TIME_RANGE_S &stRange)
{
    return QDateTime(stRange.objBngrDate, stRange.objBngrTime).toString("yyyy-MM-dd hh:mm:ss") + '|'
        + QDateTime(stRange.objStopDate, stRange.objStopTime).toString("yyyy-MM-dd hh:mm:ss");
}

// Chooses the call a row makes. Values travel through the table as int and are cast back in
// startNeverPassesStop, so their order is free, but a new one needs its own case in that switch.
enum RANGE_ACTION_EN {
    BNGR_LAST_YEAR,
    BNGR_NEXT_YEAR,
    BNGR_LAST_MONTH,
    BNGR_NEXT_MONTH,
    STOP_LAST_YEAR,
    STOP_NEXT_YEAR,
    STOP_LAST_MONTH,
    STOP_NEXT_MONTH,
    BNGR_DAY,
    STOP_DAY,
    BNGR_TIME,
    STOP_TIME,
};

class TestRangeRules : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs a slot with the one named like it plus "_data", runs the latter first and then
    // calls the test once per row. Renaming one of a pair means renaming both.
    void startNeverPassesStop_data();
    void startNeverPassesStop();
    void bothTimesSetOnlyInOrder_data();
    void bothTimesSetOnlyInOrder();
};

void TestRangeRules::startNeverPassesStop_data()
{
    QTest::addColumn<QString>("strBefore");
    QTest::addColumn<int>("nAction");
    QTest::addColumn<bool>("bDone");
    QTest::addColumn<QString>("strAfter");

    // A day the next month lacks is not carried over into March: 31 January becomes 28 February.
    QTest::newRow("start 31 Jan next month") << "2023-01-31 00:00:00|2023-12-31 23:59:59" << int(BNGR_NEXT_MONTH)
                                             << true << "2023-02-28 00:00:00|2023-12-31 23:59:59";
    // The 31st goes to the 28th in a leap year too, although 29 February 2024 exists.
    QTest::newRow("start 31 Jan leap next month") << "2024-01-31 00:00:00|2024-12-31 23:59:59"
                                                  << int(BNGR_NEXT_MONTH) << true
                                                  << "2024-02-28 00:00:00|2024-12-31 23:59:59";
    // The earlier day is not remembered, so stepping on from 28 February gives 28 March and not
    // the 31st.
    QTest::newRow("start 28 Feb next month stays 28") << "2024-02-28 00:00:00|2024-12-31 23:59:59"
                                                      << int(BNGR_NEXT_MONTH) << true
                                                      << "2024-03-28 00:00:00|2024-12-31 23:59:59";
    // Two corrections in one step: 10 June is past the stop, so the start takes 20 May. On that
    // shared date 12:00 would be later than 08:00, so the start time drops to 08:00 as well.
    QTest::newRow("start forward past stop is pulled back") << "2024-05-10 12:00:00|2024-05-20 08:00:00"
                                                            << int(BNGR_NEXT_MONTH) << true
                                                            << "2024-05-20 08:00:00|2024-05-20 08:00:00";
    // Only the date needs pulling back here, since 07:00 is already before 08:00 on the shared
    // date.
    QTest::newRow("start next year past stop") << "2024-05-10 07:00:00|2024-09-01 08:00:00"
                                               << int(BNGR_NEXT_YEAR) << true
                                               << "2024-09-01 07:00:00|2024-09-01 08:00:00";
    QTest::newRow("start backwards needs no check") << "2024-05-10 12:00:00|2024-05-10 12:00:00"
                                                    << int(BNGR_LAST_MONTH) << true
                                                    << "2024-04-10 12:00:00|2024-05-10 12:00:00";
    // The stop would land on 20 June, so it is held at 25 June. The times are then reversed, and
    // it is the start that gives way, from 12:00 to 08:00, while the stop keeps its time.
    QTest::newRow("stop back before start") << "2024-06-25 12:00:00|2024-07-20 08:00:00" << int(STOP_LAST_MONTH)
                                            << true << "2024-06-25 08:00:00|2024-06-25 08:00:00";
    QTest::newRow("stop back a year before start") << "2024-06-25 07:00:00|2025-01-20 08:00:00"
                                                   << int(STOP_LAST_YEAR) << true
                                                   << "2024-06-25 07:00:00|2024-06-25 08:00:00";
    QTest::newRow("stop forwards needs no check") << "2024-06-25 12:00:00|2024-06-25 12:00:00"
                                                  << int(STOP_NEXT_YEAR) << true
                                                  << "2024-06-25 12:00:00|2025-06-25 12:00:00";
    // 1901 is the lowest year. A refused step returns false and must leave the whole range as it
    // was.
    QTest::newRow("start in 1901 last year") << "1901-03-03 00:00:00|1901-03-03 23:59:59" << int(BNGR_LAST_YEAR)
                                             << false << "1901-03-03 00:00:00|1901-03-03 23:59:59";
    // The year limit also holds for month steps that cross it: January 1901 would go to December
    // 1900.
    QTest::newRow("start in January 1901 last month") << "1901-01-03 00:00:00|1901-03-03 23:59:59"
                                                      << int(BNGR_LAST_MONTH) << false
                                                      << "1901-01-03 00:00:00|1901-03-03 23:59:59";
    // 3099 is the highest year, with the same refusal as at the lower end.
    QTest::newRow("stop in 3099 next year") << "3099-01-01 00:00:00|3099-03-03 23:59:59" << int(STOP_NEXT_YEAR)
                                            << false << "3099-01-01 00:00:00|3099-03-03 23:59:59";
    QTest::newRow("stop in December 3099 next month") << "3099-01-01 00:00:00|3099-12-03 23:59:59"
                                                      << int(STOP_NEXT_MONTH) << false
                                                      << "3099-01-01 00:00:00|3099-12-03 23:59:59";
    // For the day and time actions the text before already contains the user's new value, and the
    // call only corrects it. Here the picked 30 May falls back to 20 May, and 10:00 to 09:00.
    QTest::newRow("start picked after stop") << "2024-05-30 10:00:00|2024-05-20 09:00:00" << int(BNGR_DAY) << true
                                             << "2024-05-20 09:00:00|2024-05-20 09:00:00";
    QTest::newRow("start picked before stop") << "2024-05-03 10:00:00|2024-05-20 09:00:00" << int(BNGR_DAY)
                                              << true << "2024-05-03 10:00:00|2024-05-20 09:00:00";
    // The picked stop moves up to 20 May, yet the time conflict is again settled by lowering the
    // start to 09:00.
    QTest::newRow("stop picked before start") << "2024-05-20 10:00:00|2024-05-02 09:00:00" << int(STOP_DAY)
                                              << true << "2024-05-20 09:00:00|2024-05-20 09:00:00";
    QTest::newRow("start time after stop time") << "2024-05-10 10:00:00|2024-05-10 09:00:00" << int(BNGR_TIME)
                                                << true << "2024-05-10 09:00:00|2024-05-10 09:00:00";
    // After a time edit the edited side gives way, so the stop rises from 08:00 to 09:00. This
    // differs from a date change, where the start time is lowered.
    QTest::newRow("stop time before start time") << "2024-05-10 09:00:00|2024-05-10 08:00:00" << int(STOP_TIME)
                                                 << true << "2024-05-10 09:00:00|2024-05-10 09:00:00";
    // Times are compared only when the dates are equal, so 10:00 may stand before 08:00 of the
    // next day.
    QTest::newRow("times free on different dates") << "2024-05-10 10:00:00|2024-05-11 08:00:00"
                                                   << int(BNGR_TIME) << true
                                                   << "2024-05-10 10:00:00|2024-05-11 08:00:00";
    QTest::newRow("stop time free on different dates") << "2024-05-10 10:00:00|2024-05-11 08:00:00"
                                                       << int(STOP_TIME) << true
                                                       << "2024-05-10 10:00:00|2024-05-11 08:00:00";
}

void TestRangeRules::startNeverPassesStop()
{
    QFETCH(QString, strBefore);
    QFETCH(int, nAction);
    QFETCH(bool, bDone);
    QFETCH(QString, strAfter);

    DATE_TIME_RANGE_S stRange = Range(strBefore);
    // The day and time calls below assign nothing to this, so it starts as true and their rows
    // expect true.
    bool bResult = true;
    switch (RANGE_ACTION_EN(nAction)) {
    case BNGR_LAST_YEAR: bResult = StepBngrDate(stRange, CAL_STEP_LAST_YEAR); break;
    case BNGR_NEXT_YEAR: bResult = StepBngrDate(stRange, CAL_STEP_NEXT_YEAR); break;
    case BNGR_LAST_MONTH: bResult = StepBngrDate(stRange, CAL_STEP_LAST_MONTH); break;
    case BNGR_NEXT_MONTH: bResult = StepBngrDate(stRange, CAL_STEP_NEXT_MONTH); break;
    case STOP_LAST_YEAR: bResult = StepStopDate(stRange, CAL_STEP_LAST_YEAR); break;
    case STOP_NEXT_YEAR: bResult = StepStopDate(stRange, CAL_STEP_NEXT_YEAR); break;
    case STOP_LAST_MONTH: bResult = StepStopDate(stRange, CAL_STEP_LAST_MONTH); break;
    case STOP_NEXT_MONTH: bResult = StepStopDate(stRange, CAL_STEP_NEXT_MONTH); break;
    case BNGR_DAY: KeepBngrDayPicked(stRange); break;
    case STOP_DAY: KeepStopDayPicked(stRange); break;
    case BNGR_TIME: KeepBngrTimeChanged(stRange); break;
    case STOP_TIME: KeepStopTimeChanged(stRange); break;
    }
    QCOMPARE(bResult, bDone);
    QCOMPARE(Text(stRange), strAfter);
}

void TestRangeRules::bothTimesSetOnlyInOrder_data()
{
    QTest::addColumn<QString>("strRange");
    QTest::addColumn<QTime>("objBngr");
    QTest::addColumn<QTime>("objStop");
    QTest::addColumn<bool>("bAllowed");

    QTest::newRow("equal dates in order") << "2024-05-10 00:00:00|2024-05-10 23:59:59" << QTime(8, 0) << QTime(9, 0)
                                          << true;
    // Equal times count as in order, which allows a range of zero length.
    QTest::newRow("equal dates equal times") << "2024-05-10 00:00:00|2024-05-10 23:59:59" << QTime(8, 0)
                                             << QTime(8, 0) << true;
    // The range's own times are in order in this row, so the refusal must come from the proposed
    // 09:00 and 08:00.
    QTest::newRow("equal dates stop first") << "2024-05-10 00:00:00|2024-05-10 23:59:59" << QTime(9, 0)
                                            << QTime(8, 0) << false;
    QTest::newRow("different dates stop first") << "2024-05-10 00:00:00|2024-05-11 23:59:59" << QTime(9, 0)
                                                << QTime(8, 0) << true;
}

void TestRangeRules::bothTimesSetOnlyInOrder()
{
    QFETCH(QString, strRange);
    QFETCH(QTime, objBngr);
    QFETCH(QTime, objStop);
    QFETCH(bool, bAllowed);
    QCOMPARE(CanSetTimeRange(Range(strRange), objBngr, objStop), bAllowed);
}

// No application object is created, which is enough because the rules work on values alone. The
// moc include below is needed since the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestRangeRules)
#include "tst_rangerules.moc"
