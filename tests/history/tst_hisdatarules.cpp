// The rules of the history files that need no recorder: which names are
// ours, the interval, the states that get rows, the statements on a table
// (run on a database in memory) and the texts of a row.

#include "app/syspara.h"
#include "services/hisdatanames.h"
#include "services/hisdatarules.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

// Checks the history rules by value, with no recorder and no file on disk. Rules that yield a
// name, number, flag or list are compared directly with table rows; those that yield SQL are run
// on an in-memory SQLite database, and the columns or row that result are compared, so the wording
// of a statement may change freely. ColumnsAfter does this for whole tables and FixesText turns a
// repair plan into one comparable line. The list type is declared to Qt's meta-type system here
// because test columns of selections carry it.
Q_DECLARE_METATYPE(QList<quint32>)

namespace {

// "name|type|pk" of each column of a table after running the statements.
QStringList ColumnsAfter(const QStringList &lstSql, const QString &strTable)
{
    // A statement that fails leaves a "failed:" entry ahead of the columns, so the caller's
    // comparison fails and shows the SQL. A table that does not exist gives no rows and so an
    // empty list.
    QStringList lstColumns;
    {
        // The inner block ends the lives of the query and the database handle before
        // removeDatabase, which Qt requires: a connection still referenced when removed is
        // reported as in use.
        QSqlDatabase objDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("RULES"));
        // A memory database lives only as long as its connection, so every call starts with no
        // tables and may reuse the same table name.
        objDb.setDatabaseName(QStringLiteral(":memory:"));
        objDb.open();
        QSqlQuery objQuery(objDb);
        for (const QString &strSql : lstSql) {
            if (!objQuery.exec(strSql))
                lstColumns.append(QStringLiteral("failed: ") + strSql);
        }
        objQuery.exec(QStringLiteral("select name, type, pk from pragma_table_info('%1')").arg(strTable));
        while (objQuery.next())
            lstColumns.append(QStringLiteral("%1|%2|%3")
                                  .arg(objQuery.value(0).toString(), objQuery.value(1).toString(),
                                       objQuery.value(2).toString()));
        objDb.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("RULES"));
    return lstColumns;
}

// Writes a plan as text in plan order: an added column as "+D_5 text", a dropped one as "-D_1".
// Without a type no blank follows the name, and an empty plan gives an empty string.
QString FixesText(const QList<HIS_COLUMN_FIX_S> &lstFixes)
{
    QStringList lstTexts;
    for (const HIS_COLUMN_FIX_S &stFix : lstFixes)
        lstTexts.append((stFix.bAdd ? QStringLiteral("+") : QStringLiteral("-")) + stFix.strName
                        + (stFix.strType.isEmpty() ? QString() : QLatin1Char(' ') + stFix.strType));
    return lstTexts.join(QStringLiteral(", "));
}

} // namespace

// QTest runs the private slots in the order declared and calls the slot with the suffix _data
// first to fill the rows of the test of the same name. Renaming one of a pair without the other
// cuts the test off from its rows.
class TestHisDataRules : public QObject
{
    Q_OBJECT

private slots:
    void onlyNamesInOurExactFormAreOurs_data();
    void onlyNamesInOurExactFormAreOurs();
    void dayFileLiesInTheDataFolder();
    void intervalFallsBackToTenSeconds_data();
    void intervalFallsBackToTenSeconds();
    void onlyWellAnsweringStatesGetRows_data();
    void onlyWellAnsweringStatesGetRows();
    void createdTableHasIdTimeAndSelectionInOrder_data();
    void createdTableHasIdTimeAndSelectionInOrder();
    void columnRepairFollowsTheSelection_data();
    void columnRepairFollowsTheSelection();
    void repairStatementsRunAndGiveTheTable();
    void rowTextsFollowTheColumnsWithEmptyForNoValue_data();
    void rowTextsFollowTheColumnsWithEmptyForNoValue();
    void insertBindsTimeAndEveryValue();
};

void TestHisDataRules::onlyNamesInOurExactFormAreOurs_data()
{
    // Each name goes through both parsers, so a row also states that a table name is no column
    // name and the reverse. 0 stands for "not ours", which is why an ID of 0 in a name is refused
    // too.
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("deviceID");
    QTest::addColumn<quint32>("dataID");
    QTest::newRow("table") << "hisdata_5" << 5u << 0u;
    QTest::newRow("largest device ID") << "hisdata_4294967295" << 4294967295u << 0u;
    // One above the largest quint32. Cut to 32 bits it would be 0, but the next row's number does
    // not even fit 64 bits, so the parser has to notice overflow, not just truncate.
    QTest::newRow("beyond 32 bits") << "hisdata_4294967296" << 0u << 0u;
    QTest::newRow("far beyond 32 bits") << "hisdata_99999999999999999999" << 0u << 0u;
    QTest::newRow("device 0") << "hisdata_0" << 0u << 0u;
    QTest::newRow("leading zero") << "hisdata_007" << 0u << 0u;
    QTest::newRow("sign") << "hisdata_+5" << 0u << 0u;
    QTest::newRow("negative") << "hisdata_-5" << 0u << 0u;
    QTest::newRow("no number") << "hisdata_" << 0u << 0u;
    QTest::newRow("trailing blank") << "hisdata_5 " << 0u << 0u;
    QTest::newRow("trailing text") << "hisdata_5x" << 0u << 0u;
    QTest::newRow("other case") << "HISDATA_5" << 0u << 0u;
    QTest::newRow("prefix inside") << "old_hisdata_5" << 0u << 0u;
    QTest::newRow("quote") << "hisdata_5\"" << 0u << 0u;
    // A digit outside ASCII: a check that takes any Unicode digit would let this name through.
    QTest::newRow("other digits") << QString::fromUtf8("hisdata_\xd9\xa3") << 0u << 0u;
    QTest::newRow("column") << "D_12" << 0u << 12u;
    QTest::newRow("column 0") << "D_0" << 0u << 0u;
    QTest::newRow("column leading zero") << "D_01" << 0u << 0u;
    QTest::newRow("column lower case") << "d_1" << 0u << 0u;
    QTest::newRow("column beyond 32 bits") << "D_4294967296" << 0u << 0u;
    QTest::newRow("time column") << "dtime" << 0u << 0u;
    QTest::newRow("empty") << "" << 0u << 0u;
}

void TestHisDataRules::onlyNamesInOurExactFormAreOurs()
{
    QFETCH(QString, name);
    QFETCH(quint32, deviceID);
    QFETCH(quint32, dataID);
    QCOMPARE(HisDataTblDeviceID(name), deviceID);
    QCOMPARE(HisDataColDataID(name), dataID);
    // The way back is checked only for accepted names: building a name from the parsed ID must
    // give the same text, so there is exactly one spelling per ID.
    if (deviceID != 0)
        QCOMPARE(GetHisDataTblName(deviceID), name);
    if (dataID != 0)
        QCOMPARE(GetHisDataColName(dataID), name);
}

void TestHisDataRules::dayFileLiesInTheDataFolder()
{
    // The setting is global to the process and keeps this value after the test. The blank in the
    // folder must reach the path unchanged.
    g_stSysPara.DataPath.Set(QStringLiteral("/srv/plant data"));
    // Month and day are padded to two digits: 5 January 2026 becomes 20260105.
    QCOMPARE(GetHisDataDbPath(QDate(2026, 1, 5)), QStringLiteral("/srv/plant data/db_file/hisdata20260105.db"));
    QCOMPARE(GetHisDataDayText(QDate(2026, 12, 31)), QStringLiteral("20261231"));
}

void TestHisDataRules::intervalFallsBackToTenSeconds_data()
{
    QTest::addColumn<quint32>("setting");
    QTest::addColumn<quint32>("seconds");
    // 0 is the only setting here that gives the default; 1 to 86400 seconds come back as they are,
    // and anything above is held at one day, so 86401 gives 86400.
    QTest::newRow("0: missing or unreadable") << 0u << 10u;
    QTest::newRow("1 s") << 1u << 1u;
    QTest::newRow("10 s") << 10u << 10u;
    QTest::newRow("a day") << 86400u << 86400u;
    QTest::newRow("beyond a day") << 86401u << 86400u;
    QTest::newRow("largest") << 4294967295u << 86400u;
}

void TestHisDataRules::intervalFallsBackToTenSeconds()
{
    QFETCH(quint32, setting);
    QFETCH(quint32, seconds);
    QCOMPARE(HisSaveIntvlSecs(setting), seconds);
}

void TestHisDataRules::onlyWellAnsweringStatesGetRows_data()
{
    QTest::addColumn<quint16>("state");
    // The type is carried as int, so the enum needs no meta-type declaration of its own.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("0 channel open, no reply yet") << quint16(0) << int(DEV_TYPE_MB_MASTER) << false;
    QTest::newRow("1 good reply") << quint16(1) << int(DEV_TYPE_MB_MASTER) << true;
    QTest::newRow("2 bad reply") << quint16(2) << int(DEV_TYPE_MB_MASTER) << false;
    QTest::newRow("3 stopped") << quint16(3) << int(DEV_TYPE_MB_MASTER) << false;
    QTest::newRow("4 no channel open") << quint16(4) << int(DEV_TYPE_MB_MASTER) << false;
    QTest::newRow("5 cycling after a good reply") << quint16(5) << int(DEV_TYPE_MB_MASTER) << true;
    QTest::newRow("6 unknown") << quint16(6) << int(DEV_TYPE_MB_MASTER) << false;
    QTest::newRow("host, 1 good reply") << quint16(1) << int(DEV_TYPE_HOST) << true;
    // A slave's values are its own: nobody has to poll it.
    QTest::newRow("slave, 4 no master connected") << quint16(4) << int(DEV_TYPE_MB_SLAVE) << true;
    QTest::newRow("slave, 0 no request yet") << quint16(0) << int(DEV_TYPE_MB_SLAVE) << true;
    // Stopped is where slaves and masters agree: states 0 and 4 give a slave rows but a master
    // none, while 3 gives rows to neither.
    QTest::newRow("slave, 3 stopped") << quint16(3) << int(DEV_TYPE_MB_SLAVE) << false;
}

void TestHisDataRules::onlyWellAnsweringStatesGetRows()
{
    QFETCH(quint16, state);
    QFETCH(int, type);
    QFETCH(bool, recorded);
    QCOMPARE(IsHisRecordState(state, type), recorded);
}

void TestHisDataRules::createdTableHasIdTimeAndSelectionInOrder_data()
{
    QTest::addColumn<QList<quint32>>("selection");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("selection order")
        << QList<quint32>{7, 2, 30}
        << QStringList({"id|INTEGER|1", "dtime|datetime|0", "D_7|TEXT|0", "D_2|TEXT|0", "D_30|TEXT|0"});
    // 0 is no valid point, and a column named twice would make SQLite refuse the whole statement,
    // so {4, 0, 4, 1} must come down to D_4 and D_1, each at its first place.
    QTest::newRow("repeats and 0 left out")
        << QList<quint32>{4, 0, 4, 1}
        << QStringList({"id|INTEGER|1", "dtime|datetime|0", "D_4|TEXT|0", "D_1|TEXT|0"});
}

void TestHisDataRules::createdTableHasIdTimeAndSelectionInOrder()
{
    QFETCH(QList<quint32>, selection);
    QFETCH(QStringList, columns);
    QCOMPARE(ColumnsAfter({HisCreateTableSql(42, selection)}, QStringLiteral("hisdata_42")), columns);
    // Created once: a second run changes nothing.
    QCOMPARE(ColumnsAfter({HisCreateTableSql(42, selection), HisCreateTableSql(42, {99})},
                          QStringLiteral("hisdata_42")),
             columns);
    // The second drop finds no table and must still succeed; otherwise its "failed:" entry would
    // stand in the list, which has to be empty.
    QCOMPARE(ColumnsAfter({HisCreateTableSql(42, selection), HisDropTableSql(42), HisDropTableSql(42)},
                          QStringLiteral("hisdata_42")),
             QStringList());
}

void TestHisDataRules::columnRepairFollowsTheSelection_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<quint32>>("selection");
    QTest::addColumn<QString>("fixes");
    QTest::newRow("in line") << QStringList({"id", "dtime", "D_1", "D_2"}) << QList<quint32>{1, 2} << "";
    // Only presence counts: D_2 before D_1 against the selection {1, 2} needs no fix.
    QTest::newRow("order of the table kept") << QStringList({"id", "dtime", "D_2", "D_1"}) << QList<quint32>{1, 2}
                                             << "";
    // D_1 is there already, so of {5, 1, 3} only 5 and 3 are added, in that order and not by
    // number.
    QTest::newRow("new points appended in selection order")
        << QStringList({"id", "dtime", "D_1"}) << QList<quint32>{5, 1, 3} << "+D_5 text, +D_3 text";
    QTest::newRow("deselected points dropped")
        << QStringList({"id", "dtime", "D_1", "D_2", "D_3"}) << QList<quint32>{2} << "-D_1, -D_3";
    QTest::newRow("time and id missing")
        << QStringList({"D_1"}) << QList<quint32>{1} << "+dtime datetime, +id integer";
    // SQLite ignores case in column names, so adding "id" beside "ID" would fail as a duplicate.
    QTest::newRow("time and id in other case") << QStringList({"ID", "DTIME", "D_1"}) << QList<quint32>{1} << "";
    // Only exact point column names may be dropped; D_01, d_1 and D_x are foreign, like note. The
    // list goes to the planner alone: a real SQLite table could not hold d_1 beside D_1.
    QTest::newRow("other columns stay")
        << QStringList({"id", "dtime", "note", "D_01", "d_1", "D_x", "D_1"}) << QList<quint32>{1} << "";
    QTest::newRow("repeats in the selection")
        << QStringList({"id", "dtime"}) << QList<quint32>{3, 3, 0} << "+D_3 text";
}

void TestHisDataRules::columnRepairFollowsTheSelection()
{
    QFETCH(QStringList, columns);
    QFETCH(QList<quint32>, selection);
    QFETCH(QString, fixes);
    QCOMPARE(FixesText(PlanHisColumnFixes(columns, selection)), fixes);
}

void TestHisDataRules::repairStatementsRunAndGiveTheTable()
{
    const QStringList lstBefore({"D_1", "D_2", "note"});
    const QList<quint32> lstSelection{2, 6};
    // A table without id and dtime, with one point to drop, one to keep, one to add and a foreign
    // column, so a single run needs every kind of fix.
    QStringList lstSql{QStringLiteral("create table hisdata_9(D_1 string, D_2 string, note text)")};
    for (const HIS_COLUMN_FIX_S &stFix : PlanHisColumnFixes(lstBefore, lstSelection))
        lstSql.append(HisColumnFixSql(9, stFix));
    // D_1 goes, D_2 and note keep their places, and the additions follow in plan order. The added
    // id has 0 as its key mark, since SQLite cannot add a primary key column to an existing table.
    // Standard types are reported in capitals, while "string" and "datetime" come back as written.
    QCOMPARE(ColumnsAfter(lstSql, QStringLiteral("hisdata_9")),
             QStringList({"D_2|string|0", "note|TEXT|0", "dtime|datetime|0", "id|INTEGER|0", "D_6|TEXT|0"}));
}

void TestHisDataRules::rowTextsFollowTheColumnsWithEmptyForNoValue_data()
{
    QTest::addColumn<QList<quint32>>("columns");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("column order, not store order") << QList<quint32>{3, 1} << QStringList({"0x1F", "12.5"});
    // Point 9 is not in the values at all and point 2 is there with a null text; both must give an
    // empty text, so the list stays as long as the columns.
    QTest::newRow("point without value") << QList<quint32>{1, 9, 2} << QStringList({"12.5", "", ""});
    QTest::newRow("no columns") << QList<quint32>{} << QStringList();
}

void TestHisDataRules::rowTextsFollowTheColumnsWithEmptyForNoValue()
{
    QFETCH(QList<quint32>, columns);
    QFETCH(QStringList, texts);
    // Point 2 is stored without text (a null string).
    const DTL_DATA_VALUE objValues{{1, QStringLiteral("12.5")}, {2, QString()}, {3, QStringLiteral("0x1F")}};
    const QStringList lstTexts = HisRowValues(columns, objValues);
    QCOMPARE(lstTexts, texts);
    // QString compares null and empty as equal, so the comparison above cannot tell them apart.
    // The difference matters on insert, where Qt binds a null string as SQL NULL.
    for (const QString &strText : lstTexts)
        QVERIFY(!strText.isNull());
}

void TestHisDataRules::insertBindsTimeAndEveryValue()
{
    QSqlDatabase objDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("INSERT"));
    objDb.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(objDb.open());
    QSqlQuery objQuery(objDb);
    QVERIFY(objQuery.exec(HisCreateTableSql(3, {4, 2})));
    const QList<quint32> lstIDs{4, 2};
    QVERIFY(objQuery.prepare(HisInsertSql(3, lstIDs)));
    // Values are bound by position: the time first, then one text per ID in the order given to
    // HisInsertSql. The id is not bound; SQLite assigns it, 1 for the first row.
    objQuery.addBindValue(HisRowTimeText(QDateTime(QDate(2026, 2, 1), QTime(8, 5, 9))));
    // A value that looks like SQL stays a value.
    for (const QString &strValue : HisRowValues(lstIDs, {{4, QStringLiteral("1');drop table hisdata_3;--")}}))
        objQuery.addBindValue(strValue);
    QVERIFY(objQuery.exec());
    QVERIFY(objQuery.exec(QStringLiteral("select id, dtime, D_4, D_2 from hisdata_3")));
    QVERIFY(objQuery.next());
    QCOMPARE(objQuery.value(0).toInt(), 1);
    QCOMPARE(objQuery.value(1).toString(), QStringLiteral("2026-02-01 08:05:09"));
    QCOMPARE(objQuery.value(2).toString(), QStringLiteral("1');drop table hisdata_3;--"));
    QCOMPARE(objQuery.value(3).toString(), QStringLiteral(""));
    // toString gives an empty text for NULL as well, so only this check shows that point 2, which
    // has no value, was stored as an empty text.
    QVERIFY(!objQuery.value(3).isNull());
    // Ends the select so that no statement is active when the database closes.
    objQuery.finish();
    objDb.close();
    // The handle lives to the end of the function, so it is emptied here to let go of the
    // connection before its removal.
    objDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("INSERT"));
}

// Creates the application object, which Qt needs in order to load the SQLite driver.
QTEST_MAIN(TestHisDataRules)
#include "tst_hisdatarules.moc"
