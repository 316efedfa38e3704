/*
 * Checks the singleton that holds the current text of data points, found by device ID and data ID.
 * A point may have a second, shown text beside its stored one, and a device has a generation
 * number that tells whether its texts have changed. The tests write through SetValue or SetValues
 * and read back single texts, a device's whole list or an SQL value list, which is also run
 * against an in-memory SQLite database. They share the one store, so init() clears it before each
 * test and data row.
 */
#include "device/realvaluestore.h"
#include "model/selfdata.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class TestRealValueStore : public QObject
{
    Q_OBJECT

private slots:
    void init() { Store()->Clear(); }

    void setValueAppendsNewIdsAndReplacesInPlace();
    void removeDeviceKeepsEmptyEntryUntilClear();
    void generationChangesOnlyWithTheTexts_data();
    void generationChangesOnlyWithTheTexts();
    void shownTextStandsInForTheStoredOne_data();
    void shownTextStandsInForTheStoredOne();
    void missingValuesReadAsEmptyNotNull_data();
    void missingValuesReadAsEmptyNotNull();
    void sqlValueListQuotesEachValue_data();
    void sqlValueListQuotesEachValue();
    void sqlValueListInsertsExactTextsIntoSqlite_data();
    void sqlValueListInsertsExactTextsIntoSqlite();

private:
    static CRealValueStore *Store() { return CRealValueStore::GetInstance(); }
};

// Values stand in the order in which their IDs were first written. Writing 3 a second time
// replaces the text at position 0 and does not move it behind 1.
void TestRealValueStore::setValueAppendsNewIdsAndReplacesInPlace()
{
    Store()->SetValue(7, 3, "a");
    Store()->SetValue(7, 1, "b");
    Store()->SetValue(7, 3, "c");

    DTL_DATA_VALUE objValues;
    QVERIFY(Store()->GetDeviceValues(7, objValues));
    QCOMPARE(objValues.size(), 2);
    QCOMPARE(objValues.at(0).nDataID, 3u);
    QCOMPARE(objValues.at(0).strValue, QString("c"));
    QCOMPARE(objValues.at(1).nDataID, 1u);
    QCOMPARE(objValues.at(1).strValue, QString("b"));
}

// A device that was emptied is still known: GetDeviceValues answers true and gives an empty list.
// A device never written answers false. Only Clear() turns the first case into the second here.
void TestRealValueStore::removeDeviceKeepsEmptyEntryUntilClear()
{
    Store()->SetValue(5, 1, "1");
    Store()->RemoveDevice(5);
    Store()->RemoveDevice(6); // never written: no entry is made

    // The stale entry shows that a successful read replaces what the caller's list held.
    DTL_DATA_VALUE objValues{DATA_VALUE_S{9, "stale"}};
    QVERIFY(Store()->GetDeviceValues(5, objValues));
    QVERIFY(objValues.isEmpty());

    // On failure the caller's list stays untouched, so the one entry must survive.
    objValues = {DATA_VALUE_S{9, "kept"}};
    QVERIFY(!Store()->GetDeviceValues(6, objValues));
    QCOMPARE(objValues.size(), 1);

    Store()->Clear();
    QVERIFY(!Store()->GetDeviceValues(5, objValues));
}

void TestRealValueStore::shownTextStandsInForTheStoredOne_data()
{
    // Steps on point 1 of device 7, after it was set to "null" shown as "9".
    QTest::addColumn<QString>("strValue");
    QTest::addColumn<QString>("strShown");
    QTest::addColumn<QString>("strExpectShown");
    QTest::addColumn<bool>("bChanges");
    QTest::newRow("the same again") << "null" << "9" << "9" << false;
    QTest::newRow("another number without a label") << "null" << "12" << "12" << true;
    QTest::newRow("a labelled value") << "On" << QString() << "On" << true;
    // The stored text is "null" before and after, but the shown one goes from "9" to "null". The
    // generation has to move for that too, or a table made from shown texts would keep the old
    // "9".
    QTest::newRow("no longer shown otherwise, same text") << "null" << QString() << "null" << true;
}

// A null strShown means there is no separate shown text, and the stored one is shown in its place.
void TestRealValueStore::shownTextStandsInForTheStoredOne()
{
    QFETCH(QString, strValue);
    QFETCH(QString, strShown);
    QFETCH(QString, strExpectShown);
    QFETCH(bool, bChanges);
    // Point 2 is written first, so point 1 sits at index 1 in the lists read below.
    Store()->SetValue(7, 2, "5");
    Store()->SetValue(7, 1, "null", "9");
    QCOMPARE(Store()->GetShownValue(7, 1), QString("9"));
    const quint64 nBefore = Store()->GetGeneration(7);
    Store()->SetValue(7, 1, strValue, strShown);
    // The services read the stored text; tables and chips the shown one.
    QCOMPARE(Store()->GetValue(7, 1), strValue);
    QCOMPARE(Store()->GetShownValue(7, 1), strExpectShown);
    QCOMPARE(Store()->GetShownValue(7, 2), QString("5"));
    QCOMPARE(Store()->GetGeneration(7) != nBefore, bChanges);
    DTL_DATA_VALUE objStored;
    DTL_DATA_VALUE objShown;
    QVERIFY(Store()->GetDeviceValues(7, objStored));
    // The third argument asks for the shown texts; without it the list carries the stored ones.
    QVERIFY(Store()->GetDeviceValues(7, objShown, true));
    QCOMPARE(objStored.at(1).strValue, strValue);
    QCOMPARE(objShown.at(1).strValue, strExpectShown);
    // The SQL list is made from the stored text, so a shown "9" must not get into it.
    QCOMPARE(Store()->GetSqlValueList(7, {1}), "'" + strValue + "'");
}

// The step numbers select the cases of the switch in the test, so a new row needs a case there.
void TestRealValueStore::generationChangesOnlyWithTheTexts_data()
{
    QTest::addColumn<int>("nStep");
    QTest::addColumn<bool>("bChanges");
    QTest::newRow("the same text again") << 0 << false;
    QTest::newRow("another text") << 1 << true;
    QTest::newRow("a new data id") << 2 << true;
    // Null and empty texts count as different here, although GetValue gives an empty, non-null
    // text for both.
    QTest::newRow("a null text for an empty one") << 3 << true;
    QTest::newRow("another device's text") << 4 << false;
    QTest::newRow("the device emptied") << 5 << true;
    QTest::newRow("the store cleared") << 6 << true;
    // Nothing is made from a device's state with its points' texts.
    QTest::newRow("the device's state") << 7 << false;
    QTest::newRow("the same texts at once") << 8 << false;
    QTest::newRow("texts at once, one another") << 9 << true;
    QTest::newRow("texts at once, a shown text") << 10 << true;
}

void TestRealValueStore::generationChangesOnlyWithTheTexts()
{
    // What is made from a device's texts is kept while its number stays.
    QFETCH(int, nStep);
    QFETCH(bool, bChanges);
    Store()->SetValue(7, 1, "10");
    // The text is empty but not null, which steps 3 and 8 depend on: step 3 replaces it with a
    // null one, step 8 writes the same again.
    Store()->SetValue(7, 2, "");
    const quint64 nBefore = Store()->GetGeneration(7);
    QVERIFY(nBefore != 0);
    switch (nStep) {
    case 0: Store()->SetValue(7, 1, "10"); break;
    case 1: Store()->SetValue(7, 1, "11"); break;
    case 2: Store()->SetValue(7, 3, "10"); break;
    case 3: Store()->SetValue(7, 2, QString()); break;
    case 4: Store()->SetValue(8, 1, "11"); break;
    case 5: Store()->RemoveDevice(7); break;
    case 6: Store()->Clear(); break;
    case 7: Store()->SetValue(7, SELF_DATA_ID_STATUS, "3"); break;
    case 8:
    case 9:
    case 10: {
        // Step 8 repeats both texts exactly, step 9 changes the stored text of point 2, and step
        // 10 gives point 1 a shown text while its stored one stays "10".
        const QVector<CRealValueStore::TEXT_S> vecTexts{{1, "10", nStep == 10 ? "ten" : QString()},
                                                        {2, nStep == 9 ? "12" : "", QString()}};
        // What the texts leave is the number the whole store has after them.
        const quint64 nAfter = Store()->SetValues(7, vecTexts);
        QCOMPARE(nAfter, Store()->StoreGeneration());
        QCOMPARE(Store()->GetValue(7, 2), QString(nStep == 9 ? "12" : ""));
        QCOMPARE(Store()->GetShownValue(7, 1), QString(nStep == 10 ? "ten" : "10"));
        break;
    }
    }
    // After steps 5 and 6 the device has no texts, and its number must still differ from nBefore,
    // or something made from the old texts would pass as current.
    QCOMPARE(Store()->GetGeneration(7) != nBefore, bChanges);
    // A device emptied and written again never takes an older number back.
    Store()->RemoveDevice(7);
    // This is the same text as at the start. If the number began again for an emptied device, it
    // could equal nBefore and hide that the device had been emptied in between.
    Store()->SetValue(7, 1, "10");
    QVERIFY(Store()->GetGeneration(7) != nBefore);
}

// A reader gets an empty, non-null string whatever the reason for the gap: no such device, no such
// data ID, or a null text written earlier.
void TestRealValueStore::missingValuesReadAsEmptyNotNull_data()
{
    QTest::addColumn<quint32>("nDeviceID");
    QTest::addColumn<quint32>("nDataID");
    QTest::newRow("unknown device") << 999u << 1u;
    QTest::newRow("unknown data id") << 1u << 42u;
    QTest::newRow("device id near the top") << 0xFFFFFFFFu << 1u;
    QTest::newRow("control point never written") << 1u << 0xFFFFF005u;
    QTest::newRow("written as null text") << 1u << 2u;
}

void TestRealValueStore::missingValuesReadAsEmptyNotNull()
{
    QFETCH(quint32, nDeviceID);
    QFETCH(quint32, nDataID);
    Store()->SetValue(1, 1, "10");
    Store()->SetValue(1, 2, QString());

    const QString strValue = Store()->GetValue(nDeviceID, nDataID);
    QVERIFY(strValue.isEmpty());
    QVERIFY(!strValue.isNull());
}

// The list has one quoted text for each requested ID, in the order of the request. A missing value
// becomes '' so that later values stay in their columns: IDs 1, 2, 3 give '12','3.5','' as 3 was
// never written. A device never written gives an empty string and no placeholders.
void TestRealValueStore::sqlValueListQuotesEachValue_data()
{
    QTest::addColumn<quint32>("nDeviceID");
    QTest::addColumn<QList<quint32>>("objDataIDs");
    QTest::addColumn<QString>("strExpected");
    QTest::newRow("values and a missing one") << 1u << QList<quint32>{1, 2, 3} << "'12','3.5',''";
    QTest::newRow("order of the request") << 1u << QList<quint32>{2, 1} << "'3.5','12'";
    QTest::newRow("single quote doubled") << 1u << QList<quint32>{4} << "'it''s'";
    QTest::newRow("no data ids") << 1u << QList<quint32>{} << "";
    QTest::newRow("device never written") << 2u << QList<quint32>{1, 2} << "";
    // SQLite stops reading a statement at a NUL character, so the text is cut there and joined
    // again with char(0).
    QTest::newRow("nul becomes char(0)") << 1u << QList<quint32>{5} << "'a'||char(0)||'b'";
}

void TestRealValueStore::sqlValueListQuotesEachValue()
{
    QFETCH(quint32, nDeviceID);
    QFETCH(QList<quint32>, objDataIDs);
    QFETCH(QString, strExpected);
    Store()->SetValue(1, 1, "12");
    Store()->SetValue(1, 2, "3.5");
    Store()->SetValue(1, 4, "it's");
    // Built from parts, because a literal "a\0b" turned into a QString would end at the NUL.
    Store()->SetValue(1, 5, QString("a") + QChar(0) + "b");

    QCOMPARE(Store()->GetSqlValueList(nDeviceID, objDataIDs), strExpected);
}

// Texts that could break a hand-built INSERT: each has to come back from the database exactly as
// it was stored.
void TestRealValueStore::sqlValueListInsertsExactTextsIntoSqlite_data()
{
    QTest::addColumn<QString>("strText");
    const QChar cNul(0);
    QTest::newRow("number") << "12.5";
    QTest::newRow("single quote") << "it's";
    // Four quote characters: each is doubled and the text is enclosed, which makes ten in the
    // statement.
    QTest::newRow("only quotes") << "''''";
    QTest::newRow("double quotes") << "say \"hi\"";
    // Without doubling, the quote after x would end the value and the rest would be read as SQL.
    QTest::newRow("statement in a value") << "x'); DROP TABLE hisdata; --";
    QTest::newRow("non-latin") << QString::fromUtf8("温度 °C");
    QTest::newRow("line break and tab") << "a\nb\tc";
    QTest::newRow("nul alone") << QString(cNul);
    QTest::newRow("nul inside") << QString("ab") + cNul + "cd";
    QTest::newRow("nul at the ends") << QString(cNul) + "x'y" + cNul;
    QTest::newRow("two nuls in a row") << QString("q") + cNul + cNul + "'";
}

void TestRealValueStore::sqlValueListInsertsExactTextsIntoSqlite()
{
    QFETCH(QString, strText);
    Store()->SetValue(3, 1, strText);
    Store()->SetValue(3, 2, "after");

    // The database and query objects live in the block below so that they are destroyed before
    // removeDatabase(), which otherwise warns that the connection is still in use.
    const QString strConn = QStringLiteral("realvalues");
    {
        QSqlDatabase objDb = QSqlDatabase::addDatabase("QSQLITE", strConn);
        objDb.setDatabaseName(":memory:");
        QVERIFY2(objDb.open(), qPrintable(objDb.lastError().text()));
        QSqlQuery objQuery(objDb);
        QVERIFY(objQuery.exec("CREATE TABLE hisdata(v1 TEXT, v2 TEXT, v3 TEXT)"));
        // ID 99 was never written. Its '' has to fill v2, or "after" would slip out of v3 and the
        // INSERT would have too few values for the table.
        const QString strSql = "INSERT INTO hisdata VALUES("
                               + Store()->GetSqlValueList(3, {1, 99, 2}) + ")";
        QVERIFY2(objQuery.exec(strSql), qPrintable(objQuery.lastError().text()));

        QVERIFY(objQuery.exec("SELECT v1, v2, v3 FROM hisdata"));
        QVERIFY(objQuery.next());
        QCOMPARE(objQuery.value(0).toString(), strText);
        QCOMPARE(objQuery.value(1).toString(), QString(""));
        QCOMPARE(objQuery.value(2).toString(), QString("after"));
        // One row only: the text was taken as a value and added nothing of its own.
        QVERIFY(!objQuery.next());
    }
    QSqlDatabase::removeDatabase(strConn);
}

QTEST_GUILESS_MAIN(TestRealValueStore)
#include "tst_realvaluestore.moc"
