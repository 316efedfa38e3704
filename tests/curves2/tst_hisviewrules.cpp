/*
 * Checks the rules behind the history view: the time window's SQL, interval and date range inputs,
 * thinning of a day's samples, reading of time and value texts, and replay files turned into
 * curves. Most tests are table driven: a slot ending in _data fills rows and the slot of the same
 * name runs once per row. Expected values are written out by hand where the rule is the view's
 * own, and taken from Qt's parsers where a faster reader has to agree with them. Days of samples
 * come from two small builders, one for counts and one for exact points.
 */
#include "curves/hisviewrules.h"

#include <QtTest>

#include <cmath>

namespace {

// Samples one second apart in milliseconds, with values cycling 0 to 6. Neighbours always differ,
// so a group of two or more has a distinct high and low and the drawn count can be worked out
// exactly.
QVector<QPointF> Ramp(int nCount)
{
    QVector<QPointF> vecPoints;
    for (int i = 0; i < nCount; ++i)
        vecPoints.append(QPointF(1000.0 * i, double(i % 7)));
    return vecPoints;
}

// Lets a data row state its samples as text, in the order given: "1:5 2:1" becomes (1,5) and
// (2,1). Empty text gives no points.
QVector<QPointF> Points(const QString &strText)
{
    // "x:y x:y ..."
    QVector<QPointF> vecPoints;
    for (const QString &strPair : strText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList lstXY = strPair.split(QLatin1Char(':'));
        // Each pair needs its colon: without one the list has a single field and at(1) is out of
        // range.
        vecPoints.append(QPointF(lstXY.at(0).toDouble(), lstXY.at(1).toDouble()));
    }
    return vecPoints;
}

} // namespace

// Column names and types in a _data slot must match the QFETCH lines of its test, as Qt looks them
// up by name at run time.
class TestHisViewRules : public QObject
{
    Q_OBJECT

private slots:
    void timeWindowWhere_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QTime>("begin");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("tip");
        // The tip still names the times when the window is off; the condition then binds no
        // values, so the list is empty.
        QTest::newRow("window off keeps every row") << false << QTime(8, 0) << QTime(17, 30) << "where 1=1"
                                                    << QStringList() << "08:00:00~17:30:00";
        QTest::newRow("08:00:00~17:30:00, both ends kept")
            << true << QTime(8, 0) << QTime(17, 30) << "where \"dtime\" >= ? and \"dtime\" <= ?"
            << QStringList{"2024-03-05 08:00:00", "2024-03-05 17:30:00"} << "08:00:00~17:30:00";
        // The milliseconds of 23:59:59.999 are dropped from the bound text, and the end stays
        // inclusive through <=.
        QTest::newRow("default window ends at the last whole second")
            << true << QTime(0, 0, 0, 0) << QTime(23, 59, 59, 999) << "where \"dtime\" >= ? and \"dtime\" <= ?"
            << QStringList{"2024-03-05 00:00:00", "2024-03-05 23:59:59"} << "00:00:00~23:59:59";
    }
    void timeWindowWhere()
    {
        QFETCH(bool, on);
        QFETCH(QTime, begin);
        QFETCH(QTime, end);
        QFETCH(QString, sql);
        QFETCH(QStringList, values);
        QFETCH(QString, tip);
        const HIS_WHERE_S stWhere = HisWindowWhere(QDate(2024, 3, 5), on, begin, end);
        QCOMPARE(stWhere.strSql, sql);
        QStringList lstValues;
        // The bound values are compared as text, in the form "yyyy-MM-dd hh:mm:ss". A QDateTime
        // bound directly would print in ISO form with a T and fail here.
        for (const QVariant &objValue : stWhere.lstValues)
            lstValues << objValue.toString();
        QCOMPARE(lstValues, values);
        QCOMPARE(HisWindowTip(begin, end), tip);
    }

    void intervalText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("secs");
        // 0 is the answer for text that gives no usable interval, so a typed "0" and a typed
        // letter come out alike.
        QTest::newRow("zero") << "0" << 0u;
        QTest::newRow("letter") << "a" << 0u;
        QTest::newRow("empty") << "" << 0u;
        QTest::newRow("negative") << "-5" << 0u;
        QTest::newRow("one") << "1" << 1u;
        QTest::newRow("blanks around") << " 10 " << 10u;
        // The limit is a signed 32-bit count of milliseconds, 2147483647: 2147483 s is 2147483000
        // ms and fits, 2147484 s is 2147484000 ms and does not.
        QTest::newRow("largest whose milliseconds fit") << "2147483" << 2147483u;
        QTest::newRow("one more overflows the timer") << "2147484" << 0u;
        QTest::newRow("beyond 32 bits") << "99999999999" << 0u;
    }
    void intervalText()
    {
        QFETCH(QString, text);
        QFETCH(uint, secs);
        QCOMPARE(ParseHisIntvl(text), quint32(secs));
    }

    void dateRanges_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("reload");
        QTest::newRow("today") << int(HIS_RANGE_TODAY) << QDate(2024, 3, 10) << QDate(2024, 3, 10) << false << true;
        // Both ends count: 4 to 10 March is seven days, so the start lies six days back.
        QTest::newRow("last 7 days") << int(HIS_RANGE_7DAYS) << QDate(2024, 3, 4) << QDate(2024, 3, 10) << false
                                     << true;
        // The month is a count of days, not a calendar month: 30 days back from 10 March 2024
        // crosses 29 February and lands on 9 February, where a calendar month would give 10
        // February.
        QTest::newRow("last month over February of a leap year")
            << int(HIS_RANGE_1MONTH) << QDate(2024, 2, 9) << QDate(2024, 3, 10) << false << true;
        // Likewise 90 days back: 10 days of March, 29 of February, 31 of January and 20 of
        // December lead to 11 December.
        QTest::newRow("last 3 months over the year turn")
            << int(HIS_RANGE_3MONTHS) << QDate(2023, 12, 11) << QDate(2024, 3, 10) << false << true;
        // The start lies after the end on purpose: custom dates come back as they were given,
        // neither swapped nor clamped.
        QTest::newRow("custom keeps the dates and waits for refresh")
            << int(HIS_RANGE_CUSTOM) << QDate(2024, 1, 2) << QDate(2024, 1, 1) << true << false;
    }
    void dateRanges()
    {
        QFETCH(int, type);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(bool, editable);
        QFETCH(bool, reload);
        // Today is passed in as 10 March 2024, which keeps the results independent of the clock.
        // The last two arguments are the custom dates, which the preset rows must ignore.
        const HIS_DATE_RANGE_S stRange = HisDateRange(type, QDate(2024, 3, 10), QDate(2024, 1, 2), QDate(2024, 1, 1));
        QCOMPARE(stRange.objStart, start);
        QCOMPARE(stRange.objEnd, end);
        QCOMPARE(stRange.bEditable, editable);
        QCOMPARE(stRange.bReload, reload);
    }

    void thinningCounts_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("drawn");
        // Groups of two lose nothing: the high and low of a pair are its two samples, so 2999
        // pairs and one leftover give 5999.
        QTest::newRow("5999 samples all drawn") << 5999 << 2 << 5999;
        QTest::newRow("6000 samples in groups of 3") << 6000 << 3 << 4000;
        // 6002 samples make 2000 full groups, which give 4000 points, and the 2 leftovers are
        // added unthinned.
        QTest::newRow("leftovers of a day drawn as they are") << 6002 << 3 << 4002;
        // 86400 / 43 is 2009 full groups with 13 samples over, so 2 * 2009 + 13 = 4031 points. The
        // four group sizes here equal samples / 2000 in whole numbers.
        QTest::newRow("a long day") << 86400 << 43 << 2 * (86400 / 43) + 86400 % 43;
    }
    void thinningCounts()
    {
        QFETCH(int, samples);
        QFETCH(int, group);
        QFETCH(int, drawn);
        QCOMPARE(HisThinGroupSize(samples), qint64(group));
        QCOMPARE(ThinHisDay(Ramp(samples), group).size(), drawn);
    }

    void thinningKeepsHighAndLow_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("kept");
        QTest::newRow("low before high in time order") << "1:5 2:1 3:9" << 3 << "2:1 3:9";
        QTest::newRow("high before low in time order") << "1:9 2:5 3:1" << 3 << "1:9 3:1";
        // A full group yields two points even when its high and low are the same sample, which
        // keeps the count at two per group.
        QTest::newRow("equal values: the first twice") << "1:4 2:4 3:4" << 3 << "1:4 1:4";
        QTest::newRow("earliest of equal highs") << "1:2 2:7 3:7 4:0" << 4 << "2:7 4:0";
        // With equal times there is no time order to follow, so the high leads although the low
        // came first in the input.
        QTest::newRow("same time: highest first") << "5:1 5:8 5:3" << 3 << "5:8 5:1";
        // The first three samples shrink to 1:1 and 3:3; the remaining two do not fill a group and
        // are both kept.
        QTest::newRow("group never waits for the next day") << "1:1 2:2 3:3 4:4 5:5" << 3 << "1:1 3:3 4:4 5:5";
    }
    void thinningKeepsHighAndLow()
    {
        QFETCH(QString, day);
        QFETCH(int, group);
        QFETCH(QString, kept);
        QCOMPARE(ThinHisDay(Points(day), group), Points(kept));
    }

    void timeTexts_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<bool>>("read");
        // The order matters, since one reader takes the whole row: it stays within an hour, then
        // moves to a new hour, day and year, so anything kept from the previous text must not leak
        // into the next.
        QTest::newRow("one hour, the next, a new day, a new year")
            << QStringList{"2024-03-05 08:00:00", "2024-03-05 08:59:59", "2024-03-05 09:00:00", "2024-03-06 00:00:01",
                           "2024-12-31 23:59:59", "2025-01-01 00:00:00"}
            << QList<bool>{true, true, true, true, true, true};
        // The expected times are in local time, so these texts meet a clock change only where the
        // machine's time zone has one on those dates.
        QTest::newRow("around clock changes")
            << QStringList{"2024-03-31 01:59:59", "2024-03-31 03:00:00", "2024-10-27 01:59:59", "2024-10-27 02:30:00",
                           "2024-10-27 03:00:00"}
            << QList<bool>{true, true, true, true, true};
        QTest::newRow("leap day") << QStringList{"2024-02-29 12:00:00", "2023-02-29 12:00:00"}
                                  << QList<bool>{true, false};
        // Two of these, "2024-3-05 08:00:000" and "abcd-ef-gh ij:kl:mn", have the right length of
        // 19 characters, so a length check alone would let them through.
        QTest::newRow("not our form")
            << QStringList{"", "2024-03-05", "2024-03-05 8:00:00", "2024-03-05T08:00:00", "2024-03-05 08:00:00.5",
                           "2024-3-05 08:00:000", "abcd-ef-gh ij:kl:mn"}
            << QList<bool>{false, false, false, false, false, false, false};
        QTest::newRow("impossible fields") << QStringList{"2024-13-01 00:00:00", "2024-03-05 24:00:00",
                                                          "2024-03-05 10:60:00", "2024-03-05 10:00:60"}
                                           << QList<bool>{false, false, false, false};
        // Both texts are 19 characters long as a QString but longer in UTF-8, so the two readers
        // meet them at different lengths and must both refuse.
        QTest::newRow("digits that are not ASCII")
            << QStringList{QString::fromUtf8("\uff12\uff10\uff12\uff14-03-05 08:00:00"), QString::fromUtf8("2024-03-05 08:00:0\u00b9")}
            << QList<bool>{false, false};
    }
    void timeTexts()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, read);
        // One reader for the whole sequence, as over the rows of a curve;
        // the texts as they come from the database read the same.
        CHisTimeReader objReader;
        CHisTimeReader objBytesReader;
        for (int i = 0; i < texts.size(); ++i) {
            // A reader that reports success without setting the time leaves -1 here and fails the
            // comparison below.
            qint64 nMSecs = -1;
            QCOMPARE(objReader.Read(texts.at(i), nMSecs), read.at(i));
            const QByteArray baText = texts.at(i).toUtf8();
            qint64 nFromBytes = -1;
            QCOMPARE(objBytesReader.Read(baText.constData(), baText.size(), nFromBytes), read.at(i));
            // After a refused text just the return value is checked; what the output then holds is
            // left open.
            if (read.at(i)) {
                const QDateTime objExpected = QDateTime::fromString(texts.at(i), "yyyy-MM-dd hh:mm:ss");
                QCOMPARE(nMSecs, objExpected.toMSecsSinceEpoch());
                QCOMPARE(nFromBytes, nMSecs);
            }
        }
    }

    void valueTextsReadAsTheTableShowsThem_data()
    {
        QTest::addColumn<QString>("text");
        // The text is also the row's name, so a failure shows which one it was. 9007199254740993
        // is 2^53 + 1, which a double cannot hold, and its neighbour 9007199254740992 can be held
        // exactly.
        for (const char *pszText :
             {"12.5", "-3.25", "007", "0", "-0", "0.0", "", "abc", "1e3", "-2.5E-3", "1,000", " 12 ", "5.", ".5", "-.5",
              "+5", "--5", "1.2.3", "0x1A", "1010 0001", "01 02", "12345678901234567890", "9007199254740993",
              "9007199254740992", "0.1", "0.3", "3.14159265358979", "123456789012345.6", "0.0000000000000000000001",
              "1.00000000000000000000001", "nan", "inf", "-inf", "1.7976931348623157e308", "1e400", "2024-03-05 08:00:00",
              "\xe6\xb8\xa9\xe5\xba\xa6", "\xef\xbc\x91\xef\xbc\x92", "\xd9\xa3"})
            QTest::newRow(pszText) << QString::fromUtf8(pszText);
    }
    void valueTextsReadAsTheTableShowsThem()
    {
        // The curve reads the database's bytes; the value must be the one the
        // table's text gives, sign of zero and not-a-number included.
        QFETCH(QString, text);
        const QByteArray baText = text.toUtf8();
        const double fExpected = text.toDouble();
        const double fRead = HisValueFromText(baText.constData(), baText.size());
        // Not-a-number is unequal even to itself, so it is tested by kind rather than by value.
        if (qIsNaN(fExpected)) {
            QVERIFY(qIsNaN(fRead));
        } else {
            QCOMPARE(fRead, fExpected);
            // 0.0 and -0.0 compare equal, so "-0" needs its sign checked separately.
            QCOMPARE(std::signbit(fRead), std::signbit(fExpected));
        }
    }

    void recordedDecimalsReadExactly()
    {
        // Plain decimals of every length the recorder writes, against the
        // reading of their text.
        quint32 nSeed = 12345;
        const auto fnNext = [&nSeed] {
            nSeed = nSeed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after short periods, and the % 4 and % 10
            // below would show it; the shift drops them.
            return nSeed >> 8;
        };
        for (int i = 0; i < 200000; ++i) {
            const int nDigits = 1 + int(fnNext() % 17);
            QByteArray baText;
            if (fnNext() % 4 == 0)
                baText += '-';
            for (int d = 0; d < nDigits; ++d)
                baText += char('0' + fnNext() % 10);
            const int nPoint = int(fnNext() % (nDigits + 1));
            // The point goes in counted from the right, past any minus sign: "-1234" with nPoint 2
            // becomes "-12.34". At 0 or nDigits none is inserted, so forms such as "5." and ".5"
            // do not occur here.
            if (nPoint > 0 && nPoint < nDigits)
                baText.insert(baText.size() - nPoint, '.');
            const double fExpected = QString::fromLatin1(baText).toDouble();
            const double fRead = HisValueFromText(baText.constData(), baText.size());
            // Compared with != because QCOMPARE allows doubles a small relative difference, which
            // would hide an error in the last bit.
            if (fRead != fExpected || std::signbit(fRead) != std::signbit(fExpected))
                QFAIL(baText.constData());
        }
    }

    void replayFiles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("counts");
        // The empty field gives A no point and the row without a time is dropped, while "x" still
        // counts: A has 2 points, B has 3. Curve names carry the header and the column's number
        // from 1.
        QTest::newRow("two value columns")
            << "DateTime,A,B\n2024-03-05 08:00:00,1,2\n2024-03-05 08:00:01,,3\n,4,5\n2024-03-05 08:00:02,x,6"
            << 0 << QStringList{"HP_A_1", "HP_B_2"} << QList<int>{2, 3};
        // Without a value column the result is 1011, even though a data row follows; a header with
        // a value column but no rows gives 1012.
        QTest::newRow("a header of one field") << "DateTime\n2024-03-05 08:00:00" << 1011 << QStringList()
                                               << QList<int>();
        QTest::newRow("only the header") << "DateTime,A" << 1012 << QStringList() << QList<int>();
        QTest::newRow("empty file") << "" << 1011 << QStringList() << QList<int>();
        // The short row still gives A its 7 and leaves out B, and the fourth field of the last row
        // has no column and is ignored. That makes 2 points for A and 1 for B.
        QTest::newRow("malformed times and short rows skipped")
            << "DateTime,A,B\nyesterday,1,2\n2024-13-45 99:00:00,1,2\n2024-03-05 08:00:00,7\n2024-03-05 08:00:01,8,9,10"
            << 0 << QStringList{"HP_A_1", "HP_B_2"} << QList<int>{2, 1};
    }
    void replayFiles()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, counts);
        QList<QStringList> lstRows;
        // Blank lines are dropped but empty fields are kept, as otherwise ",,3" would shift its
        // value into another column.
        for (const QString &strLine : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lstRows << strLine.split(QLatin1Char(','));
        const HIS_REPLAY_S stReplay = ParseHisReplay(lstRows);
        QCOMPARE(stReplay.nResult, result);
        QStringList lstNames;
        QList<int> lstCounts;
        for (const HIS_REPLAY_CURVE_S &stCurve : stReplay.lstCurves) {
            lstNames << stCurve.strName;
            lstCounts << stCurve.vecPoints.size();
        }
        QCOMPARE(lstNames, names);
        QCOMPARE(lstCounts, counts);
    }

    void replayValueThatIsNoNumberReadsZero()
    {
        const HIS_REPLAY_S stReplay =
            ParseHisReplay({{"DateTime", "A"}, {"2024-03-05 08:00:00", "x"}, {"2024-03-05 08:00:01", "2.5"}});
        // A failed QCOMPARE leaves the test, so first() below is not reached with an empty list.
        QCOMPARE(stReplay.lstCurves.size(), 1);
        const QVector<QPointF> &vecPoints = stReplay.lstCurves.first().vecPoints;
        QCOMPARE(vecPoints.size(), 2);
        QCOMPARE(vecPoints.at(0).y(), 0.0);
        QCOMPARE(vecPoints.at(1).y(), 2.5);
        // Times are x values in milliseconds, so one second between rows is 1000.
        QCOMPARE(qint64(vecPoints.at(1).x() - vecPoints.at(0).x()), qint64(1000));
    }
};

// Runs without an application object, so tests added here must not need an event loop or widgets.
QTEST_APPLESS_MAIN(TestHisViewRules)
#include "tst_hisviewrules.moc"
