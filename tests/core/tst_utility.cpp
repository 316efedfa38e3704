/*
 * Checks small helper functions for text, numbers, time and machine identity against fixed
 * expected results, using Qt Test. Most checks are table driven: a function fills rows, and its
 * partner fetches one row per run and compares. The time checks replace the process-wide clock
 * with a fixed one, and the monotonic check also shifts the steady clock, so both have to be put
 * back before other tests run. RunUtilityTest runs the whole set, and an application object must
 * exist by then because the folder rows ask for the application directory.
 */
#include "app/clock.h"
#include "app/elapsedclock.h"
#include "app/nowns.h"
#include "app/syspara.h"
#include "app/utility.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTest>

namespace {

// FixedNow reads this on every call, so a test can move the time by assigning here without
// installing the source again.
QDateTime s_objFixedNow;

QDateTime FixedNow()
{
    return s_objFixedNow;
}

// Sets an environment variable; a null value unsets it.
void SetEnv(const char *pName, const QString &strValue)
{
    // Null and empty differ here: QString() unsets the variable, while "" is passed on as an empty
    // value.
    if (strValue.isNull())
        qunsetenv(pName);
    else
        qputenv(pName, strValue.toLocal8Bit());
}

} // namespace

// Qt Test pairs a slot with the slot of the same name plus _data, so both must be renamed
// together. Q_OBJECT inside a .cpp file also needs the .moc include at the end.
class UtilityTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, even a failed one, so a
    // fixed clock does not reach the next check.
    void cleanup() { SetClockSource(nullptr); }

    void ipv4TextIsAcceptedOnlyAsWholeDottedQuad_data();
    void ipv4TextIsAcceptedOnlyAsWholeDottedQuad();
    void clampPutsValueWithinLimitsMaximumFirst_data();
    void clampPutsValueWithinLimitsMaximumFirst();
    void doublesCompareWithinOneEpsilon_data();
    void doublesCompareWithinOneEpsilon();
    void trailingCommaRemovedOnce_data();
    void trailingCommaRemovedOnce();
    void stringSetsCompareIgnoringOrder_data();
    void stringSetsCompareIgnoringOrder();
    void timeTextsConvertInBothFormats_data();
    void timeTextsConvertInBothFormats();
    void timeTextsThatDoNotParseGiveZero_data();
    void timeTextsThatDoNotParseGiveZero();
    void epochTimesFormatInGivenSpec();
    void currentTimesFollowTheClock();
    void runTimeCountsFromTheStartStamp();
    void monotonicTimeFromAReadingFollowsTheSameSource();
    void buildTimeTurnsCompilerTextsIntoSecondFormat_data();
    void buildTimeTurnsCompilerTextsIntoSecondFormat();
    void machineIdJoinsSessionVariables_data();
    void machineIdJoinsSessionVariables();
    void pathInAppDirIsFoundIgnoringCase_data();
    void pathInAppDirIsFoundIgnoringCase();
    void appTitleIsMessageTwoAndVersion();
};

void UtilityTest::ipv4TextIsAcceptedOnlyAsWholeDottedQuad_data()
{
    QTest::addColumn<QString>("strIP");
    QTest::addColumn<bool>("bValid");
    QTest::newRow("private") << "192.168.1.1" << true;
    // A leading zero is accepted in a two-digit part, whereas the three-digit 001 further down is
    // refused.
    QTest::newRow("leading zeros") << "01.02.03.04" << true;
    QTest::newRow("all zero") << "0.0.0.0" << true;
    QTest::newRow("all max") << "255.255.255.255" << true;
    // The parts sit on the edges of the digit patterns: 99 ends the two-digit numbers, 199 the 1xx
    // range, 249 the 24x range, and 250 starts the last one.
    QTest::newRow("each range") << "99.199.249.250" << true;
    QTest::newRow("part above 255") << "256.1.1.1" << false;
    QTest::newRow("three digits with zero") << "001.1.1.1" << false;
    QTest::newRow("three parts") << "1.1.1" << false;
    QTest::newRow("five parts") << "1.1.1.1.1" << false;
    QTest::newRow("trailing blank") << "1.1.1.1 " << false;
    // In common regular expression dialects a closing $ also matches before a final line break;
    // this row fails if the check is loosened that way.
    QTest::newRow("trailing line break") << "1.1.1.1\n" << false;
    QTest::newRow("letters") << "a.b.c.d" << false;
    QTest::newRow("empty") << "" << false;
}

void UtilityTest::ipv4TextIsAcceptedOnlyAsWholeDottedQuad()
{
    QFETCH(QString, strIP);
    QFETCH(bool, bValid);
    QCOMPARE(IsValidIPv4(strIP), bValid);
}

void UtilityTest::clampPutsValueWithinLimitsMaximumFirst_data()
{
    QTest::addColumn<quint32>("nValue");
    QTest::addColumn<quint32>("nMax");
    QTest::addColumn<quint32>("nMin");
    QTest::addColumn<quint32>("nExpected");
    // The value 5 is above the maximum 3 and becomes 3; the minimum 4 must not lift it again
    // afterwards.
    QTest::newRow("limits crossed: maximum wins") << 5u << 3u << 4u << 3u;
    QTest::newRow("below minimum") << 2u << 10u << 5u << 5u;
    QTest::newRow("above maximum") << 11u << 10u << 5u << 10u;
    QTest::newRow("inside") << 7u << 10u << 5u << 7u;
    QTest::newRow("on both limits") << 5u << 5u << 5u << 5u;
    QTest::newRow("type maximum") << 65535u << 65535u << 0u << 65535u;
}

void UtilityTest::clampPutsValueWithinLimitsMaximumFirst()
{
    QFETCH(quint32, nValue);
    QFETCH(quint32, nMax);
    QFETCH(quint32, nMin);
    QFETCH(quint32, nExpected);
    // The table is 32 bits wide but feeds both versions, so its values must stay within 65535 or
    // this cast would change them.
    quint16 nShort = quint16(nValue);
    ClampUShort(nShort, quint16(nMax), quint16(nMin));
    QCOMPARE(quint32(nShort), nExpected);
    // The same limits shifted above 16 bits must give the same answer.
    const quint32 nShift = 0x10000u;
    // The first row becomes 65541 with limits 65539 and 65540, and must give 65539. Arguments cut
    // to 16 bits would be caught here.
    quint32 nInt = nValue + nShift;
    ClampUInt(nInt, nMax + nShift, nMin + nShift);
    QCOMPARE(nInt, nExpected + nShift);
}

void UtilityTest::doublesCompareWithinOneEpsilon_data()
{
    QTest::addColumn<double>("fA");
    QTest::addColumn<double>("fB");
    QTest::addColumn<bool>("bEqual");
    QTest::newRow("rounding of a sum") << 0.1 + 0.2 << 0.3 << true;
    // The relative difference to zero is total, so a purely relative comparison would fail this
    // row.
    QTest::newRow("tiny next to zero") << 1e-20 << 0.0 << true;
    // The stored difference is about 1.1e-15, roughly five times the double epsilon of 2.2e-16, so
    // the values count as different.
    QTest::newRow("one and a bit") << 1.0 << 1.0 + 1e-15 << false;
    QTest::newRow("small but above epsilon") << 1e-15 << 0.0 << false;
    // Neighbouring doubles near 1e20 lie 16384 apart, so a fixed absolute tolerance would fail
    // here; the tolerance has to grow with the values.
    QTest::newRow("large, one step apart") << 1e20 << 1e20 + 16384.0 << true;
    QTest::newRow("opposite signs") << -1.0 << 1.0 << false;
    QTest::newRow("identical") << 42.5 << 42.5 << true;
}

void UtilityTest::doublesCompareWithinOneEpsilon()
{
    QFETCH(double, fA);
    QFETCH(double, fB);
    QFETCH(bool, bEqual);
    QCOMPARE(IsDoubleEqual(fA, fB), bEqual);
    // Swapping the arguments must not change the answer, which guards against scaling by one
    // operand only.
    QCOMPARE(IsDoubleEqual(fB, fA), bEqual);
}

void UtilityTest::trailingCommaRemovedOnce_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<QString>("strExpected");
    QTest::newRow("two commas") << "a,b,," << "a,b,";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only a comma") << "," << "";
    QTest::newRow("no comma") << "a" << "a";
    QTest::newRow("comma then blank") << "a, " << "a, ";
}

void UtilityTest::trailingCommaRemovedOnce()
{
    QFETCH(QString, strText);
    QFETCH(QString, strExpected);
    // The text is edited in place; QFETCH made a local copy, so the table row stays as it was.
    RemoveTrailingComma(strText);
    QCOMPARE(strText, strExpected);
}

void UtilityTest::stringSetsCompareIgnoringOrder_data()
{
    QTest::addColumn<QStringList>("objFirst");
    QTest::addColumn<QStringList>("objSecond");
    QTest::addColumn<bool>("bSame");
    // Both lists have two entries and each x of the first occurs in the second, which is enough
    // for true although y has no partner. Comparing sorted lists or real sets would break this
    // row.
    QTest::newRow("duplicates not counted") << QStringList{"x", "x"} << QStringList{"x", "y"} << true;
    QTest::newRow("order ignored") << QStringList{"x", "y"} << QStringList{"y", "x"} << true;
    QTest::newRow("sizes differ") << QStringList{"x"} << QStringList{"x", "y"} << false;
    QTest::newRow("both empty") << QStringList{} << QStringList{} << true;
    QTest::newRow("one differs") << QStringList{"x", "y"} << QStringList{"x", "z"} << false;
    QTest::newRow("case matters") << QStringList{"X"} << QStringList{"x"} << false;
}

void UtilityTest::stringSetsCompareIgnoringOrder()
{
    QFETCH(QStringList, objFirst);
    QFETCH(QStringList, objSecond);
    QFETCH(bool, bSame);
    QCOMPARE(IsSameStringSet(objFirst, objSecond), bSame);
}

void UtilityTest::timeTextsConvertInBothFormats_data()
{
    QTest::addColumn<QDateTime>("objTime");
    QTest::newRow("ordinary") << QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 123));
    QTest::newRow("end of year") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999));
    QTest::newRow("leap day midnight") << QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0, 1));
}

void UtilityTest::timeTextsConvertInBothFormats()
{
    QFETCH(QDateTime, objTime);
    const qint64 nMSecs = objTime.toMSecsSinceEpoch();
    const QString strMs = MSecsToMsTimeText(nMSecs, Qt::LocalTime);
    QCOMPARE(strMs, objTime.toString("yyyy-MM-dd hh:mm:ss") + ":" + objTime.toString("zzz"));
    QCOMPARE(MsTimeTextToMSecs(strMs), nMSecs);

    // Integer division drops the milliseconds, so 07:08:09.123 comes back from the seconds text as
    // 07:08:09.000. That is why the last comparison uses nSecs * 1000 and not nMSecs.
    const quint32 nSecs = quint32(nMSecs / 1000);
    const QString strSec = SecsToTimeText(nSecs, Qt::LocalTime);
    QCOMPARE(strSec, objTime.toString("yyyy-MM-dd hh:mm:ss"));
    QCOMPARE(TimeTextToMSecs(strSec), qint64(nSecs) * 1000);
}

void UtilityTest::timeTextsThatDoNotParseGiveZero_data()
{
    QTest::addColumn<QString>("strTime");
    QTest::newRow("empty") << "";
    // Every row goes to both parsers, so a text must be wrong for both. A plain "2024-03-05
    // 07:08:09" could not stand here, as the seconds parser accepts it.
    QTest::newRow("point before milliseconds") << "2024-03-05 07:08:09.123";
    QTest::newRow("month 13") << "2024-13-01 00:00:00:000";
    QTest::newRow("seconds form missing a field") << "2024-03-05 07:08";
    QTest::newRow("words") << "yesterday";
}

void UtilityTest::timeTextsThatDoNotParseGiveZero()
{
    QFETCH(QString, strTime);
    // Zero is also the value of the epoch itself, so the result alone cannot tell a failed parse
    // from 1970-01-01 00:00:00 UTC.
    QCOMPARE(MsTimeTextToMSecs(strTime), qint64(0));
    QCOMPARE(TimeTextToMSecs(strTime), qint64(0));
}

void UtilityTest::epochTimesFormatInGivenSpec()
{
    QCOMPARE(SecsToTimeText(0, Qt::UTC), QString("1970-01-01 00:00:00"));
    QCOMPARE(MSecsToMsTimeText(1234, Qt::UTC), QString("1970-01-01 00:00:01:234"));
    // The largest 32-bit count must be treated as unsigned; read as signed it would be -1 and give
    // a time in 1969.
    QCOMPARE(SecsToTimeText(0xFFFFFFFFu, Qt::UTC), QString("2106-02-07 06:28:15"));
}

void UtilityTest::currentTimesFollowTheClock()
{
    // The 78 milliseconds show that the text is padded to three digits, 078.
    s_objFixedNow = QDateTime(QDate(2031, 7, 14), QTime(13, 45, 6, 78));
    SetClockSource(FixedNow);
    QCOMPARE(GetCurrTimeText(), QString("2031-07-14 13:45:06"));
    QCOMPARE(GetCurrMsTimeText(), QString("2031-07-14 13:45:06:078"));
    QCOMPARE(GetTodayStartMSecs(), QDateTime(QDate(2031, 7, 14), QTime(0, 0)).toMSecsSinceEpoch());
}

namespace {
qint64 FixedSource()
{
    return 123456;
}
} // namespace

void UtilityTest::monotonicTimeFromAReadingFollowsTheSameSource()
{
    // A reading of the steady clock taken a moment ago gives the time the
    // clock itself gives, advanced as it is; a test's own source wins.
    const auto restore = qScopeGuard([] {
        // The guard also runs when a failed comparison returns early. Advancing by -5000 cancels
        // the +5000 made below.
        SetMonotonicSource(nullptr);
        AdvanceMonotonicClock(-5000);
    });
    AdvanceMonotonicClock(5000);
    const qint64 nBefore = MonotonicMSecs();
    const qint64 nAt = MonotonicMSecsAt(NowNs());
    const qint64 nAfter = MonotonicMSecs();
    // The real clock keeps moving between the calls, so the converted reading can only be
    // bracketed, not compared exactly.
    QVERIFY2(nBefore <= nAt && nAt <= nAfter, qPrintable(QString("%1 %2 %3").arg(nBefore).arg(nAt).arg(nAfter)));
    SetMonotonicSource(FixedSource);
    // With a source installed the reading is ignored, but the advance still counts: 123456 + 5000
    // = 128456.
    QCOMPARE(MonotonicMSecsAt(NowNs()), qint64(123456 + 5000));
    QCOMPARE(MonotonicMSecsAt(0), MonotonicMSecs());
}

void UtilityTest::runTimeCountsFromTheStartStamp()
{
    s_objFixedNow = QDateTime(QDate(2031, 7, 14), QTime(13, 45, 6, 78));
    SetClockSource(FixedNow);
    // With a start stamp of zero, the run time equals the full time since the epoch.
    g_nAppStartMs = 0;
    QCOMPARE(GetAppRunMSecs(), s_objFixedNow.toMSecsSinceEpoch());

    QCOMPARE(SetAppStartMSecs(), s_objFixedNow.toMSecsSinceEpoch());
    QCOMPARE(GetAppStartMSecs(), s_objFixedNow.toMSecsSinceEpoch());
    // Only the current time moves; the stored start stays, so the difference is exactly 2500.
    s_objFixedNow = s_objFixedNow.addMSecs(2500);
    QCOMPARE(GetAppRunMSecs(), qint64(2500));
}

void UtilityTest::buildTimeTurnsCompilerTextsIntoSecondFormat_data()
{
    QTest::addColumn<QString>("strDate");
    QTest::addColumn<QString>("strTime");
    QTest::addColumn<QString>("strExpected");
    // Compilers pad a one-digit day in __DATE__ with a blank, hence the two blanks; the result
    // needs a zero instead.
    QTest::newRow("blank-padded day") << "Jan  5 2024" << "09:03:07" << "2024-01-05 09:03:07";
    QTest::newRow("two-digit day") << "Dec 31 1999" << "23:59:59" << "1999-12-31 23:59:59";
    QTest::newRow("unknown month") << "Xyz 31 1999" << "23:59:59" << "";
    QTest::newRow("no time") << "Jan 15 2024" << "" << "";
}

void UtilityTest::buildTimeTurnsCompilerTextsIntoSecondFormat()
{
    QFETCH(QString, strDate);
    QFETCH(QString, strTime);
    QFETCH(QString, strExpected);
    // The temporary byte arrays live until the end of the full expression, so both pointers stay
    // valid during the call.
    QCOMPARE(BuildTimeFromCompilerTexts(strDate.toLatin1().constData(), strTime.toLatin1().constData()),
             strExpected);
    // The real build time differs from build to build, so only its format can be checked.
    QVERIFY(!QDateTime::fromString(GetBuildTime(), "yyyy-MM-dd hh:mm:ss").isNull());
}

void UtilityTest::machineIdJoinsSessionVariables_data()
{
    const QString strHost = QSysInfo::machineHostName();
    QTest::addColumn<QString>("strComputer");
    QTest::addColumn<QString>("strDomain");
    QTest::addColumn<QString>("strDnsDomain");
    QTest::addColumn<QString>("strExpected");
    QTest::newRow("domain is the computer") << "PC1" << "PC1" << QString() << "PC1";
    // A domain is joined with "-" only when it differs from the computer name; a non-empty DNS
    // domain follows with "+".
    QTest::newRow("other domain") << "PC1" << "CORP" << QString() << "PC1-CORP";
    QTest::newRow("domain and dns domain") << "PC1" << "CORP" << "corp.example" << "PC1-CORP+corp.example";
    QTest::newRow("dns domain only") << "PC1" << "PC1" << "corp.example" << "PC1+corp.example";
    QTest::newRow("empty dns domain") << "PC1" << "PC1" << "" << "PC1";
    QTest::newRow("no session variables: host name") << QString() << QString() << QString() << strHost;
}

void UtilityTest::machineIdJoinsSessionVariables()
{
    QFETCH(QString, strComputer);
    QFETCH(QString, strDomain);
    QFETCH(QString, strDnsDomain);
    QFETCH(QString, strExpected);
    // All three variables are written for every row, so no value from the real session or the
    // previous row shows through.
    SetEnv("COMPUTERNAME", strComputer);
    SetEnv("USERDOMAIN", strDomain);
    SetEnv("USERDNSDOMAIN", strDnsDomain);
    QCOMPARE(GetMachineIdText(), strExpected);
    QCOMPARE(GetComputerName(), strComputer.isNull() ? QSysInfo::machineHostName() : strComputer);
}

void UtilityTest::pathInAppDirIsFoundIgnoringCase_data()
{
    const QString strAppDir = QCoreApplication::applicationDirPath();
    QTest::addColumn<QString>("strPath");
    QTest::addColumn<bool>("bInside");
    QTest::newRow("file in the folder") << strAppDir + "/cfg.kel" << true;
    // The folder part is put in upper case too, so the whole path must be compared without regard
    // to case.
    QTest::newRow("other case") << (strAppDir + "/cfg.kel").toUpper() << true;
    QTest::newRow("elsewhere") << "/nowhere/cfg.kel" << false;
    QTest::newRow("empty") << "" << false;
}

void UtilityTest::pathInAppDirIsFoundIgnoringCase()
{
    QFETCH(QString, strPath);
    QFETCH(bool, bInside);
    QCOMPARE(IsPathInAppDir(strPath), bInside);
}

void UtilityTest::appTitleIsMessageTwoAndVersion()
{
    // The expected title belongs to language setting 1. The setting is global, so it is put back
    // to 0 afterwards.
    g_stSysPara.Language = 1;
    QCOMPARE(GetAppTitle(), QString("Korvant Modbus Workbench   V1.0.0"));
    g_stSysPara.Language = 0;
}

// Returns the result of qExec, which is 0 when every check passed. The arguments are handed on, so
// single test functions can be chosen on the command line.
int RunUtilityTest(int argc, char *argv[])
{
    UtilityTest objTest;
    return QTest::qExec(&objTest, argc, argv);
}

#include "tst_utility.moc"
