// The rules behind the alarm windows: which level a stored level name
// stands for in either language, the one counting statement, which rows of
// a condition table show, when OK refuses a condition table, and which
// names the name list refuses.

#include "app/syspara.h"
#include "devcfg/listeditrules.h"
#include "services/alarmconditionform.h"
#include "services/alarmrecords.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

// Checks the alarm rules as plain functions, with no window: level names, counting, visible
// condition rows, and the refusals of a condition table and of a name list. Each test fetches one
// row of its data table, hands the values to the function under test and compares the result with
// the expected column. Only the counting test touches a database, an in-memory one built anew for
// every row. The two tests that set a language write it to the global g_stSysPara, which nothing
// here restores, so each sets it before calling its function.
class TestAlarmRules : public QObject
{
    Q_OBJECT

private slots:
    void levelNamesOfBothLanguagesCount_data();
    void levelNamesOfBothLanguagesCount();
    void countsFollowTheActiveRule_data();
    void countsFollowTheActiveRule();
    void conditionRowsShowAsSwitchesAndModeAsk_data();
    void conditionRowsShowAsSwitchesAndModeAsk();
    void incompleteConditionTablesAreRefused_data();
    void incompleteConditionTablesAreRefused();
    void emptyAndRepeatedNamesAreRefused_data();
    void emptyAndRepeatedNamesAreRefused();
};

void TestAlarmRules::levelNamesOfBothLanguagesCount_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    // Every name is tried under both languages, because stored records may have been written while
    // the other language was active. The expected level therefore does not depend on nLanguage.
    for (int nLanguage : {0, 1}) {
        const QByteArray strLang = nLanguage == 0 ? "zh now: " : "en now: ";
        QTest::newRow(strLang + "Major") << nLanguage << "Major" << 0;
        QTest::newRow(strLang + "Minor") << nLanguage << "Minor" << 1;
        QTest::newRow(strLang + "Tip") << nLanguage << "Tip" << 2;
        QTest::newRow(strLang + "重要") << nLanguage << QString::fromUtf8("重要") << 0;
        QTest::newRow(strLang + "次要") << nLanguage << QString::fromUtf8("次要") << 1;
        QTest::newRow(strLang + "提示") << nLanguage << QString::fromUtf8("提示") << 2;
        // Matching is exact: neither case nor surrounding blanks are forgiven, and whatever does
        // not match yields -1 instead of falling back to a real level.
        QTest::newRow(strLang + "case differs") << nLanguage << "major" << -1;
        QTest::newRow(strLang + "blank added") << nLanguage << "Major " << -1;
        QTest::newRow(strLang + "empty") << nLanguage << "" << -1;
    }
}

void TestAlarmRules::levelNamesOfBothLanguagesCount()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(int, level);
    g_stSysPara.Language = language;
    QCOMPARE(AlarmLevelOfText(text), level);
}

void TestAlarmRules::countsFollowTheActiveRule_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("stateT");
    QTest::addColumn<QString>("stateC");
    // major, minor, tip, pending
    QTest::addColumn<QList<int>>("counts");
    // A row is active while it is triggered or not yet confirmed, and pending while it is
    // unconfirmed. "YES"/"NO" on a Major therefore adds one to major and one to pending.
    QTest::newRow("triggered, unconfirmed") << "Major" << "YES" << "NO" << QList<int>{1, 0, 0, 1};
    QTest::newRow("triggered, confirmed") << "Minor" << "YES" << "YES" << QList<int>{0, 1, 0, 0};
    // Recovery alone does not end an alarm: with state_t "NO" and state_c "NO" it still counts
    // under its level and as pending.
    QTest::newRow("recovered, unconfirmed") << "Tip" << "NO" << "NO" << QList<int>{0, 0, 1, 1};
    QTest::newRow("finished") << "Major" << "NO" << "YES" << QList<int>{0, 0, 0, 0};
    QTest::newRow("other language's name") << QString::fromUtf8("次要") << "YES" << "NO" << QList<int>{0, 1, 0, 1};
    // A level that matches no known name goes into none of the three level counters, yet the
    // unconfirmed row must still show up as pending.
    QTest::newRow("unknown level: pending only") << "Severe" << "YES" << "NO" << QList<int>{0, 0, 0, 1};
    // The apostrophe would end a text literal if the level were pasted into SQL, so it is inserted
    // as a bound value below, and the count must still succeed with such a row in the table.
    QTest::newRow("quote in level") << "Maj'or" << "YES" << "NO" << QList<int>{0, 0, 0, 1};
}

void TestAlarmRules::countsFollowTheActiveRule()
{
    QFETCH(QString, level);
    QFETCH(QString, stateT);
    QFETCH(QString, stateC);
    QFETCH(QList<int>, counts);
    g_stSysPara.Language = 1;
    {
        QSqlDatabase objDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rules"));
        // An in-memory database lives only as long as its connection, so each data row starts with
        // an empty table and its counts come from the single row inserted here.
        objDb.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(objDb.open());
        QSqlQuery objQuery(objDb);
        QVERIFY(objQuery.exec(QStringLiteral("create table alarm_data(id integer, name string, type string, "
                                             "level string, state_t string, state_c string, time_t datetime, "
                                             "time_c datetime, time_r datetime, data_s string)")));
        QVERIFY(objQuery.prepare(QStringLiteral("insert into alarm_data(id, level, state_t, state_c) values(1,?,?,?)")));
        objQuery.addBindValue(level);
        objQuery.addBindValue(stateT);
        objQuery.addBindValue(stateC);
        QVERIFY(objQuery.exec());
        ALARM_COUNTS_S stCounts;
        QVERIFY(CountAlarms(objDb, stCounts));
        // The extra parentheses keep the preprocessor from taking the commas in the braces as
        // separate macro arguments.
        QCOMPARE((QList<int>{stCounts.nMajor, stCounts.nMinor, stCounts.nTip, stCounts.nPending}), counts);
        // The total is the sum of the three levels and leaves pending out: the "Severe" row has
        // one pending alarm but a total of 0.
        QCOMPARE(stCounts.Total(), counts[0] + counts[1] + counts[2]);
        objDb.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rules"));
}

void TestAlarmRules::conditionRowsShowAsSwitchesAndModeAsk_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("dynamic");
    // Rows 0..12, '1' shown.
    QTest::addColumn<QString>("shown");
    // A cleared Enable wins over mode and dynamic: only row 0 stays, although mode 6 with dynamic
    // on would otherwise ask for both targets.
    QTest::newRow("disabled hides all but Enable") << false << 6 << true << "1000000000000";
    // Static modes show threshold row 9 and hide target rows 5 to 8; dynamic modes do the reverse.
    // Row 11 is the hysteresis row, which the equality modes 2 and 3 leave out.
    QTest::newRow("? > T static") << true << 0 << false << "1111100001010";
    QTest::newRow("? = T static hides hysteresis") << true << 2 << false << "1111100001000";
    QTest::newRow("? != T dynamic") << true << 3 << true << "1111111000000";
    QTest::newRow("? < T dynamic") << true << 5 << true << "1111111000010";
    // A band has two limits, so each row of the second limit joins its partner: threshold row 10
    // and hysteresis row 12 here, target rows 7 and 8 as well as row 12 in the dynamic case below.
    QTest::newRow("band static") << true << 6 << false << "1111100001111";
    QTest::newRow("outside band dynamic") << true << 7 << true << "1111111110011";
}

void TestAlarmRules::conditionRowsShowAsSwitchesAndModeAsk()
{
    QFETCH(bool, enable);
    QFETCH(int, mode);
    QFETCH(bool, dynamic);
    QFETCH(QString, shown);
    // The result is a bit set with room for 16 rows. It is read back through IsAlarmCondRowShown,
    // so the test does not depend on which bit stands for which row.
    const quint16 nShown = AlarmCondRowsShown(enable, mode, dynamic);
    QString strGot;
    for (int nRow = 0; nRow < COND_ROW_COUNT; ++nRow)
        strGot += IsAlarmCondRowShown(nShown, nRow) ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(strGot, shown);
}

void TestAlarmRules::incompleteConditionTablesAreRefused_data()
{
    QTest::addColumn<bool>("enable");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("dynamic");
    // Rows 1, 2, 5, 6, 7, 8, 9, 10 as "|"-separated texts.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("refusal");
    // A disabled condition is accepted even when completely empty, so the checks below apply only
    // once Enable is set.
    QTest::newRow("disabled passes whatever it holds") << false << 6 << false << "|||||||" << 0;
    QTest::newRow("enabled without watched point") << true << 0 << false << "||||||10|" << 343;
    QTest::newRow("watched data missing") << true << 0 << false << "Boiler||||||10|" << 343;
    // Refusal 343 stands for a missing point, watched or target, 344 for a missing first threshold
    // and 345 for a missing second one.
    QTest::newRow("static, threshold 1 missing") << true << 0 << false << "Boiler|Level||||||" << 344;
    QTest::newRow("static, one threshold enough") << true << 0 << false << "Boiler|Level|||||10|" << 0;
    QTest::newRow("band, threshold 2 missing") << true << 6 << false << "Boiler|Level|||||10|" << 345;
    QTest::newRow("band complete") << true << 7 << false << "Boiler|Level|||||10|20" << 0;
    QTest::newRow("dynamic, target 1 missing") << true << 0 << true << "Boiler|Level||||||" << 343;
    QTest::newRow("dynamic, target 1 enough") << true << 1 << true << "Boiler|Level|Boiler|Limit||||" << 0;
    // The second target has a device but no data. Half a point counts as missing, hence 343 again.
    QTest::newRow("dynamic band, target 2 missing") << true << 6 << true << "Boiler|Level|Boiler|Limit|Boiler|||"
                                                    << 343;
    QTest::newRow("dynamic ignores thresholds") << true << 6 << true
                                                << "Boiler|Level|Boiler|Limit|Boiler|Limit||" << 0;
}

void TestAlarmRules::incompleteConditionTablesAreRefused()
{
    QFETCH(bool, enable);
    QFETCH(int, mode);
    QFETCH(bool, dynamic);
    QFETCH(QString, rows);
    QFETCH(int, refusal);
    ALARM_COND_FORM_S stForm;
    stForm.bEnable = enable;
    stForm.nMode = mode;
    stForm.bDynamic = dynamic;
    const QStringList lstRows = rows.split(QLatin1Char('|'));
    // split keeps empty parts, so seven bars always give eight texts. The check guards the loop
    // below, which reads lstRows[0] to lstRows[7].
    QCOMPARE(lstRows.size(), 8);
    // Maps each position in the "|" text to its form row; the order must match the column comment
    // in the data function. In "Boiler|Level|||||10|" the 10 is at position 6 and so lands in
    // COND_ROW_TH1.
    const int arrRows[] = {COND_ROW_DEVICE, COND_ROW_DATA, COND_ROW_TARGET_DEV1, COND_ROW_TARGET_DATA1,
                           COND_ROW_TARGET_DEV2, COND_ROW_TARGET_DATA2, COND_ROW_TH1, COND_ROW_TH2};
    for (int i = 0; i < 8; ++i)
        stForm.astrRows[arrRows[i]] = lstRows[i];
    QCOMPARE(AlarmCondRefusal(stForm), refusal);
}

void TestAlarmRules::emptyAndRepeatedNamesAreRefused_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("refusal");
    const QStringList lstTypes{"Process", "Safety"};
    QTest::newRow("new name") << lstTypes << "Power" << -1 << 0;
    QTest::newRow("empty") << lstTypes << "" << -1 << 645;
    // Only a text of length zero is empty: blanks are not trimmed, so three of them make a valid
    // name.
    QTest::newRow("blanks are kept as typed") << lstTypes << "   " << -1 << 0;
    QTest::newRow("repeat") << lstTypes << "Safety" << -1 << 646;
    QTest::newRow("same text, other case") << lstTypes << "safety" << -1 << 0;
    // Row 1 already holds "Safety", so writing it there again leaves the list without a repeat.
    // Writing "Process" there gives the same name twice and is refused with 646.
    QTest::newRow("kept at its own row") << lstTypes << "Safety" << 1 << 0;
    QTest::newRow("renamed onto another row") << lstTypes << "Process" << 1 << 646;
}

void TestAlarmRules::emptyAndRepeatedNamesAreRefused()
{
    QFETCH(QStringList, names);
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, refusal);
    // The name typed into a new row (-1) or over an existing one.
    QStringList lstEdited = names;
    if (row < 0)
        lstEdited.append(name);
    else
        lstEdited[row] = name;
    QCOMPARE(NameListRefusal(lstEdited), refusal);
}

// No widgets are used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestAlarmRules)
#include "tst_alarmrules.moc"
