/*
 * These table-driven checks cover the plain rules behind the curve windows: legend keys, colour
 * order, duration text, statistics, settings limits, refresh timing, panel layout, and the CSV
 * text that is exported and replayed. Qt Test runs a slot once per row added by its _data twin,
 * and QFETCH finds a column by name and type, so both sides have to change together. The rule
 * functions are called directly, without a window or an event loop. NextCurveColor carries its
 * position from call to call. The export and replay slots feed the lines of CurveCsvLines to
 * ParseCurveReplay, so the two must agree on the format.
 */
#include "app/utility.h"
#include "curves/curvedatarules.h"

#include <QDateTime>
#include <QTest>

// The class has no data members; slots build their input locally. They can be reordered freely as
// long as no other slot calls NextCurveColor before processPaletteContinues.
class TstCurveRules : public QObject
{
    Q_OBJECT

private slots:
    // Device 0 marks a free curve, whose key is the bare name even when a data id such as 7 is
    // given. Otherwise the key is device_data, and a name follows after one more underscore only
    // if it is not empty.
    void legendKeys_data()
    {
        QTest::addColumn<uint>("device");
        QTest::addColumn<uint>("data");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("free curve") << 0u << 0u << "A" << "A";
        QTest::newRow("free curve keeps its ids out") << 0u << 7u << "Packet Loss" << "Packet Loss";
        QTest::newRow("data point") << 1u << 2u << QString() << "1_2";
        QTest::newRow("named data point") << 1u << 2u << "X" << "1_2_X";
    }
    void legendKeys()
    {
        QFETCH(uint, device);
        QFETCH(uint, data);
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(CurveLegendKey(device, data, name), key);
    }

    // Picks count from 1. The rows fit a cycle of nine indexed by pick modulo 9: 9 % 9 = 0 gives
    // red, while 1 and 10 both give index 1, blue.
    void paletteSequence_data()
    {
        QTest::addColumn<quint64>("pick");
        QTest::addColumn<QString>("color");
        QTest::newRow("first pick") << quint64(1) << "#FF0000FF";
        QTest::newRow("ninth pick wraps to red") << quint64(9) << "#FFFF0000";
        QTest::newRow("tenth pick") << quint64(10) << "#FF0000FF";
        QTest::newRow("eighth pick") << quint64(8) << "#FF5F27CD";
    }
    void paletteSequence()
    {
        QFETCH(quint64, pick);
        QFETCH(QString, color);
        QCOMPARE(CurvePaletteColor(pick), color);
    }

    // This relies on a fresh counter: one earlier pick anywhere in the process would make strFirst
    // the second colour and fail both comparisons.
    void processPaletteContinues()
    {
        // Nothing in this process picked before: first and tenth pick are blue.
        const QString strFirst = NextCurveColor();
        // Drops picks two to nine, so the call in the last comparison is the tenth: 1 + 8 + 1.
        for (int i = 0; i < 8; ++i)
            NextCurveColor();
        QCOMPARE(strFirst, QString("#FF0000FF"));
        QCOMPARE(NextCurveColor(), QString("#FF0000FF"));
    }

    // Units above the largest non-zero one are left out, but every smaller unit is written even
    // when it is 0. Milliseconds therefore appear in all rows, and numbers are not padded: 61005
    // is 60000 + 1000 + 5 and ends in "5ms".
    void durations_data()
    {
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0ms";
        QTest::newRow("minute second ms") << qint64(61005) << "1M 1S 5ms";
        QTest::newRow("one hour") << qint64(3600000) << "1H 0M 0S 0ms";
        QTest::newRow("days and ms") << qint64(2 * 86400000LL + 3 * 3600000LL + 5) << "2D 3H 0M 0S 5ms";
        QTest::newRow("seconds only") << qint64(1500) << "1S 500ms";
    }
    void durations()
    {
        QFETCH(qint64, msecs);
        QFETCH(QString, text);
        QCOMPARE(FormatDuration(msecs), text);
    }

    // No values must give plain zeros, not the result of dividing by a count of 0. The mixed row
    // averages (4 + 10 - 2 + 0) / 4 = 3, so a value of 0 still counts as a sample.
    void statistics_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("average");
        QTest::newRow("none") << QList<double>() << 0.0 << 0.0 << 0.0;
        // Catches a maximum that starts at 0 instead of at the first value: it would stay 0 here,
        // where -1 is right.
        QTest::newRow("all negative") << QList<double>{-3, -1, -2} << -1.0 << -3.0 << -2.0;
        QTest::newRow("mixed") << QList<double>{4, 10, -2, 0} << 10.0 << -2.0 << 3.0;
    }
    void statistics()
    {
        QFETCH(QList<double>, values);
        QFETCH(double, max);
        QFETCH(double, min);
        QFETCH(double, average);
        // Used as declared, without a Clear first; the row without values thus checks the state of
        // a new object.
        CURVE_STAT_S stStat;
        for (double fValue : values)
            stStat.Add(fValue);
        // QCOMPARE compares doubles with a relative tolerance, so an expected 0.0 is met only by
        // exactly 0.
        QCOMPARE(stStat.fMax, max);
        QCOMPARE(stStat.fMin, min);
        QCOMPARE(stStat.Average(), average);
        QCOMPARE(stStat.nCount, quint64(values.size()));
        // Clear has to bring back the empty state, so the same object can start a new run and
        // Average is 0 again.
        stStat.Clear();
        QCOMPARE(stStat.nCount, quint64(0));
        QCOMPARE(stStat.Average(), 0.0);
    }

    // One table serves three corrections. The column "other" is the setting the entry is checked
    // against: the window in seconds for "max", the maximum in hours for "window", and nothing for
    // "interval".
    void settingsCorrections_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<uint>("entered");
        QTest::addColumn<uint>("other");
        QTest::addColumn<uint>("kept");
        QTest::newRow("interval 50") << "interval" << 50u << 0u << 100u;
        QTest::newRow("interval 0 (no number)") << "interval" << 0u << 0u << 100u;
        QTest::newRow("interval 250") << "interval" << 250u << 0u << 250u;
        // The record time must cover the window: 7200 s are exactly 2 hours, so 1 is raised to 2.
        QTest::newRow("max 1h, window 7200s") << "max" << 1u << 7200u << 2u;
        // Part hours round up: 5000 s are about 1.4 hours, so 1 hour is too short and 2 are kept.
        // Rounding down would leave a window longer than its record.
        QTest::newRow("max 1h, window 5000s") << "max" << 1u << 5000u << 2u;
        QTest::newRow("max 30h, window 300s") << "max" << 30u << 300u << 24u;
        QTest::newRow("max 0") << "max" << 0u << 300u << 1u;
        // 24 hours are 24 * 3600 = 86400 s, so a longer window is cut to that.
        QTest::newRow("window 100000s, max 24h") << "window" << 100000u << 24u << 86400u;
        QTest::newRow("window 0") << "window" << 0u << 24u << 1u;
        QTest::newRow("window 300s") << "window" << 300u << 1u << 300u;
    }
    void settingsCorrections()
    {
        QFETCH(QString, field);
        QFETCH(uint, entered);
        QFETCH(uint, other);
        QFETCH(uint, kept);
        // Whatever is not "interval" or "max" goes to CorrectWinViewTime, so a new kind of row
        // needs its own branch before the last one.
        if (field == "interval")
            QCOMPARE(CorrectUpdateTime(entered), kept);
        else if (field == "max")
            QCOMPARE(CorrectMaxRecordTime(entered, other), kept);
        else
            QCOMPARE(CorrectWinViewTime(entered, other), kept);
    }

    // A refresh falls on the first tick at which the elapsed time has reached the update time.
    // With 150 ms, tick 1 has 100 ms and waits, tick 2 has 200 ms and refreshes, then the count
    // restarts.
    void refreshSchedule_data()
    {
        QTest::addColumn<uint>("updateTime");
        QTest::addColumn<QList<int>>("refreshTicks");
        // Ticks 1..6 of 100 ms each; the stopwatch restarts on each refresh.
        QTest::newRow("100 ms: every tick") << 100u << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("150 ms: every second tick") << 150u << QList<int>{2, 4, 6};
        QTest::newRow("0 ms: every tick") << 0u << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("250 ms: every third tick") << 250u << QList<int>{3, 6};
    }
    void refreshSchedule()
    {
        QFETCH(uint, updateTime);
        QFETCH(QList<int>, refreshTicks);
        QList<int> lstDone;
        qint64 nLast = 0;
        for (int nTick = 1; nTick <= 6; ++nTick) {
            if (IsCurveRefreshDue(nTick * 100 - nLast, updateTime)) {
                lstDone << nTick;
                // The restart is at the tick itself, not at the moment the refresh fell due. The
                // overshoot is not carried on: 250 ms comes due at 300 ms, and the next refresh is
                // at 600 ms, not 500.
                nLast = nTick * 100;
            }
        }
        QCOMPARE(lstDone, refreshTicks);
    }

    // Places are written as panel@row,column. Split numbers 0 and 5 give no places at all, so a
    // caller gets an empty list to lay out.
    void panelPlaces_data()
    {
        QTest::addColumn<uint>("split");
        QTest::addColumn<QString>("places");
        QTest::newRow("one") << 1u << "0@0,0";
        QTest::newRow("two stacked") << 2u << "0@0,0 1@1,0";
        QTest::newRow("three stacked") << 3u << "0@0,0 1@1,0 2@2,0";
        // Four panels fill column by column: panel 1 lies below panel 0, and panel 2 starts the
        // right column at row 0.
        QTest::newRow("four in 2x2, right column 2 and 3") << 4u << "0@0,0 1@1,0 2@0,1 3@1,1";
        QTest::newRow("zero") << 0u << "";
        QTest::newRow("five") << 5u << "";
    }
    void panelPlaces()
    {
        QFETCH(uint, split);
        QFETCH(QString, places);
        QStringList lstPlaces;
        // Joined in the order returned, so the order of the panels is checked along with their
        // places.
        for (const CURVE_PANEL_PLACE_S &stPlace : CurvePanelPlaces(split))
            lstPlaces << QString("%1@%2,%3").arg(stPlace.nPanel).arg(stPlace.nRow).arg(stPlace.nColumn);
        QCOMPARE(lstPlaces.join(' '), places);
    }

    // The expected separator is the locale's group separator unless curve text can contain that
    // character. A '.' occurs in decimals and a blank between date and time, so German and French
    // fall back to ';'.
    void csvSeparator_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("separator");
        QTest::newRow("English") << "en_US" << ",";
        QTest::newRow("German uses '.'") << "de_DE" << ";";
        QTest::newRow("French uses a blank") << "fr_FR" << ";";
        // Asked from Qt rather than written out, because the exact apostrophe character comes from
        // Qt's locale data.
        QTest::newRow("Swiss uses an apostrophe") << "de_CH" << QString(QLocale("de_CH").groupSeparator());
        QTest::newRow("Chinese") << "zh_CN" << ",";
    }
    void csvSeparator()
    {
        QFETCH(QString, locale);
        QFETCH(QString, separator);
        const QChar chSep = CurveCsvSeparator(QLocale(locale));
        QCOMPARE(QString(chSep), separator);
        // Whatever it is, no time text or number of a curve can hold it.
        QVERIFY(!QString("2026-01-02 03:04:05:006-12.5e+3 0123456789").contains(chSep));
    }

    // Each series takes a time and a value column, and each line ends with a separator. The series
    // have 3 and 5 points, so the last two lines start with two empty cells to keep Pump in its
    // own columns.
    void csvExportLines()
    {
        const qint64 nBase = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)).toMSecsSinceEpoch();
        CURVE_CSV_SERIES_S stA{"Dev:Temp", {}};
        CURVE_CSV_SERIES_S stB{"Pump", {}};
        for (int i = 0; i < 3; ++i)
            stA.vecPoints.append(qMakePair(nBase + i * 1000, 1.5 * i));
        // Values are written with six significant digits, so 1234567 to 1234571 all become
        // 1.23457e+06.
        for (int i = 0; i < 5; ++i)
            stB.vecPoints.append(qMakePair(nBase + i * 1000, 1234567.0 + i));
        const QStringList lstLines = CurveCsvLines({stA, stB}, ',');
        const QStringList lstExpected{
            "Time,Dev:Temp,Time,Pump,",
            "2026-03-04 05:06:07:089,0,2026-03-04 05:06:07:089,1.23457e+06,",
            "2026-03-04 05:06:08:089,1.5,2026-03-04 05:06:08:089,1.23457e+06,",
            "2026-03-04 05:06:09:089,3,2026-03-04 05:06:09:089,1.23457e+06,",
            ",,2026-03-04 05:06:10:089,1.23457e+06,",
            ",,2026-03-04 05:06:11:089,1.23457e+06,",
        };
        QCOMPARE(lstLines, lstExpected);
    }

    // A title comes back as RP_, the header text, and the zero-based index of its value column: A
    // stands in column 1 and B in column 3. Text with fewer than two columns gives 1011, and a
    // header without rows gives 1012.
    void replayParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<int>>("counts");
        // B has empty cells in the second row, so the counts are 2 and 1. The separator at the end
        // of the header opens no third curve.
        const QString strGood = "Time;A;Time;B;\n"
                                "2026-03-04 05:06:07:089;1;2026-03-04 05:06:07:089;2;\n"
                                "2026-03-04 05:06:08:089;3;;;\n";
        QTest::newRow("two curves") << strGood << 0 << QStringList{"RP_A_1", "RP_B_3"} << QList<int>{2, 1};
        QTest::newRow("CR LF lines") << QString(strGood).replace("\n", "\r\n") << 0
                                     << QStringList{"RP_A_1", "RP_B_3"} << QList<int>{2, 1};
        // The third curve has a time column at index 4 but no value column at 5, so its title is
        // empty, and "x" is no time, so it has no points.
        QTest::newRow("five fields give three curves")
            << "Time;A;Time;B;Time\n2026-03-04 05:06:07:089;1;2026-03-04 05:06:07:089;2;x\n" << 0
            << QStringList{"RP_A_1", "RP_B_3", "RP__5"} << QList<int>{1, 1, 0};
        QTest::newRow("one column") << "Time\n2026-03-04 05:06:07:089\n" << 1011 << QStringList() << QList<int>();
        QTest::newRow("empty file") << "" << 1011 << QStringList() << QList<int>();
        QTest::newRow("header only") << "Time;A;\n" << 1012 << QStringList() << QList<int>();
        QTest::newRow("unparsable times are skipped")
            << "Time;A;\nyesterday;1;\n2026-03-04 05:06:07:089;2;\n2026-13-40 99:99:99:999;3;\n" << 0
            << QStringList{"RP_A_1"} << QList<int>{1};
        QTest::newRow("a value that is no number is 0")
            << "Time;A;\n2026-03-04 05:06:07:089;abc;\n" << 0 << QStringList{"RP_A_1"} << QList<int>{1};
        // Inside quotes a separator is plain text and a doubled quote stands for one, so the title
        // reads A;1 "q".
        QTest::newRow("quoted titles keep separators and quotes")
            << "Time;\"A;1 \"\"q\"\"\";Time;B;\n2026-03-04 05:06:07:089;1;2026-03-04 05:06:07:089;2;\n" << 0
            << QStringList{"RP_A;1 \"q\"_1", "RP_B_3"} << QList<int>{1, 1};
        // A line feed inside quotes does not end the record, so the text cannot simply be split
        // into lines before the quotes are read.
        QTest::newRow("a quoted title over two lines")
            << "Time;\"A\nB\";\n2026-03-04 05:06:07:089;1;\n" << 0 << QStringList{"RP_A\nB_1"} << QList<int>{1};
    }
    void replayParse()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QStringList, titles);
        QFETCH(QList<int>, counts);
        const CURVE_REPLAY_S stReplay = ParseCurveReplay(text, ';');
        QCOMPARE(stReplay.nResult, result);
        QStringList lstTitles;
        QList<int> lstCounts;
        for (const CURVE_CSV_SERIES_S &stSeries : stReplay.lstSeries) {
            lstTitles << stSeries.strTitle;
            lstCounts << stSeries.vecPoints.size();
        }
        QCOMPARE(lstTitles, titles);
        QCOMPARE(lstCounts, counts);
        QVERIFY(!stReplay.bTruncated);
    }

    void exportedTitlesReadBackWhole_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("separator and quotes") << QString::fromUtf8("\u6e29\u5ea6,A \"q\"");
        QTest::newRow("semicolon") << "A;B";
        QTest::newRow("line break") << "two\nlines";
        QTest::newRow("leading quote") << "\"quoted\" name";
        // Each four-byte UTF-8 sequence becomes a surrogate pair in the QString, and both halves
        // have to survive.
        QTest::newRow("outside GBK") << QString::fromUtf8("\xf0\x9f\x98\x80 \xf0\xa0\xae\xb7");
    }
    void exportedTitlesReadBackWhole()
    {
        QFETCH(QString, title);
        const qint64 nTime = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)).toMSecsSinceEpoch();
        // Both separators are tried with each title, since "A;B" holds the separator in one pass
        // and an ordinary character in the other.
        for (const QChar chSep : {QChar(','), QChar(';')}) {
            CURVE_CSV_SERIES_S stA{title, {qMakePair(nTime, 1.5)}};
            // One point longer than the first series, so the first has blank cells in the last row
            // and must still come back with a single point.
            CURVE_CSV_SERIES_S stB{"B", {qMakePair(nTime, 2.5), qMakePair(nTime + 1000, 3.5)}};
            const QStringList lstLines = CurveCsvLines({stA, stB}, chSep);
            const CURVE_REPLAY_S stReplay = ParseCurveReplay(lstLines.join('\n') + '\n', chSep);
            QCOMPARE(stReplay.nResult, 0);
            QCOMPARE(stReplay.lstSeries.size(), 2);
            QCOMPARE(stReplay.lstSeries.at(0).strTitle, "RP_" + title + "_1");
            // The extra parentheses keep the preprocessor from taking the commas of the type and
            // the list as macro arguments.
            QCOMPARE(stReplay.lstSeries.at(0).vecPoints, (QVector<QPair<qint64, double>>{qMakePair(nTime, 1.5)}));
            QCOMPARE(stReplay.lstSeries.at(1).strTitle, QString("RP_B_3"));
            QCOMPARE(stReplay.lstSeries.at(1).vecPoints.size(), 2);
        }
    }

    // The lines are joined without a final line feed, so the last row must count even when nothing
    // ends it. The 89 ms have to survive as well, not just whole seconds.
    void replayRoundTripKeepsTimesAndValues()
    {
        const qint64 nTime = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)).toMSecsSinceEpoch();
        CURVE_CSV_SERIES_S stA{"A", {qMakePair(nTime, -12.5)}};
        const CURVE_REPLAY_S stReplay = ParseCurveReplay(CurveCsvLines({stA}, ';').join('\n'), ';');
        QCOMPARE(stReplay.lstSeries.size(), 1);
        QCOMPARE(stReplay.lstSeries.first().vecPoints.first().first, nTime);
        QCOMPARE(stReplay.lstSeries.first().vecPoints.first().second, -12.5);
    }

    // 3000 curves make 6000 columns. Reading stops at the cap but still reports result 0;
    // bTruncated alone tells that curves were left out.
    void replayCapsThousandsOfColumns()
    {
        QStringList lstHeader, lstRow;
        for (int i = 0; i < 3000; ++i) {
            lstHeader << "Time" << QString("C%1").arg(i);
            lstRow << "2026-03-04 05:06:07:089" << QString::number(i);
        }
        const CURVE_REPLAY_S stReplay = ParseCurveReplay(lstHeader.join(',') + "\n" + lstRow.join(',') + "\n", ',');
        QCOMPARE(stReplay.nResult, 0);
        QCOMPARE(stReplay.lstSeries.size(), CURVE_REPLAY_MAX_CURVES);
        QVERIFY(stReplay.bTruncated);
        // Curve i has its value in column 2 * i + 1, so C99 in column 199 is the hundredth curve
        // and the last one kept.
        QCOMPARE(stReplay.lstSeries.last().strTitle, QString("RP_C99_199"));
    }
};

// No application object is created, so a slot that needs widgets or an event loop would need
// another main macro.
QTEST_APPLESS_MAIN(TstCurveRules)
#include "tst_curverules.moc"
