/*
 * Checks the lookups between enum values and their display labels in both directions, per table
 * key and per language. One data-driven test feeds single edge cases to the name, value or table
 * lookup its row selects. The other walks the tables for keys 0 to 30 and sends each item's label
 * to its value and back in every language. Both set the language through a LanguageScope before
 * they look anything up, because labels depend on it. The runner at the end lets the area's shared
 * main start the class.
 */
#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "support/languagescope.h"

#include <QSet>
#include <QTest>

#include <climits>

namespace {

// Selects which lookup a data row exercises, so one test function can serve all three.
enum EnumLookup { NameOfValue, ValueOfName, TableSize };

} // namespace

// QTest::addColumn and QFETCH pass the enum through the meta-type system, and the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(EnumLookup)

class EnumLabelTest : public QObject
{
    Q_OBJECT

private slots:
    void lookupsAnswerEdgeCases_data();
    void lookupsAnswerEdgeCases();
    void everyTableHasItsItemsWithDistinctLabels_data();
    void everyTableHasItsItemsWithDistinctLabels();
};

void EnumLabelTest::lookupsAnswerEdgeCases_data()
{
    QTest::addColumn<EnumLookup>("enLookup");
    QTest::addColumn<int>("nLanguage");
    QTest::addColumn<int>("nKey");
    // A QVariant because the input type follows the lookup: an int for NameOfValue, a string for
    // ValueOfName, nothing for TableSize.
    QTest::addColumn<QVariant>("objInput");
    QTest::addColumn<QVariant>("objExpected");
    const QVariant objNotFound(ENUM_VALUE_NOT_FOUND);

    QTest::newRow("name in English") << NameOfValue << 1 << 0 << QVariant(3) << QVariant("HEX Integer");
    QTest::newRow("name in Chinese") << NameOfValue << 0 << 0 << QVariant(3) << QVariant("十六进制整数");
    // Table 23 has three items starting at 1; it has no value 3 but does have 4, so a value can't
    // serve as an index into the items.
    QTest::newRow("value missing from a table") << NameOfValue << 1 << 23 << QVariant(3) << QVariant("");
    QTest::newRow("table not starting at 0") << NameOfValue << 1 << 23 << QVariant(4) << QVariant("Host");
    QTest::newRow("negative value") << NameOfValue << 1 << 0 << QVariant(-1) << QVariant("");
    QTest::newRow("value past the table") << NameOfValue << 1 << 0 << QVariant(8) << QVariant("");
    // The tables end at key 30, so 31 is the first key past them.
    QTest::newRow("key past the registry") << NameOfValue << 1 << 31 << QVariant(0) << QVariant("");
    QTest::newRow("negative key") << NameOfValue << 1 << -1 << QVariant(0) << QVariant("");
    QTest::newRow("key INT_MIN") << NameOfValue << 0 << INT_MIN << QVariant(0) << QVariant("");
    QTest::newRow("fixed name in English") << NameOfValue << 1 << 8 << QVariant(0) << QVariant("中文");
    // An item with a fixed name shows it in place of its message text, and the reverse lookup then
    // finds only the fixed name: "Enable" under this same key is not found.
    QTest::newRow("fixed name over message") << NameOfValue << 0 << 22 << QVariant(3) << QVariant("? != T");

    QTest::newRow("label in English") << ValueOfName << 1 << 6 << QVariant("Minor") << QVariant(1);
    // Labels match only in the current language: "Minor" gives 1 in English and nothing in
    // Chinese.
    QTest::newRow("English label in Chinese") << ValueOfName << 0 << 6 << QVariant("Minor") << objNotFound;
    QTest::newRow("label in Chinese") << ValueOfName << 0 << 6 << QVariant("次要") << QVariant(1);
    QTest::newRow("label differs in case") << ValueOfName << 1 << 6 << QVariant("minor") << objNotFound;
    QTest::newRow("fixed name in Chinese") << ValueOfName << 0 << 9 << QVariant("MQ_V5.0") << QVariant(2);
    QTest::newRow("fixed name in English") << ValueOfName << 1 << 9 << QVariant("MQ_V5.0") << QVariant(2);
    QTest::newRow("comparison") << ValueOfName << 1 << 22 << QVariant("? = T") << QVariant(2);
    QTest::newRow("hidden message text") << ValueOfName << 1 << 22 << QVariant("Enable") << objNotFound;
    QTest::newRow("leading blank kept") << ValueOfName << 1 << 28 << QVariant(" Horizontally") << QVariant(0);
    QTest::newRow("leading blank missing") << ValueOfName << 1 << 28 << QVariant("Horizontally") << objNotFound;
    QTest::newRow("device type") << ValueOfName << 1 << 23 << QVariant("Host") << QVariant(4);
    QTest::newRow("empty label") << ValueOfName << 1 << 0 << QVariant("") << objNotFound;
    QTest::newRow("label of unknown key") << ValueOfName << 1 << 31 << QVariant("Minor") << objNotFound;
    QTest::newRow("label of negative key") << ValueOfName << 1 << -1 << QVariant("Minor") << objNotFound;

    QTest::newRow("nine positions") << TableSize << 1 << 29 << QVariant() << QVariant(9);
    QTest::newRow("no table 40") << TableSize << 1 << 40 << QVariant() << QVariant(0);
    QTest::newRow("no table -1") << TableSize << 1 << -1 << QVariant() << QVariant(0);
    QTest::newRow("no table INT_MAX") << TableSize << 1 << INT_MAX << QVariant() << QVariant(0);
}

void EnumLabelTest::lookupsAnswerEdgeCases()
{
    QFETCH(EnumLookup, enLookup);
    QFETCH(int, nLanguage);
    QFETCH(int, nKey);
    QFETCH(QVariant, objInput);
    QFETCH(QVariant, objExpected);
    LanguageScope objLang(nLanguage);
    if (enLookup == NameOfValue) {
        QCOMPARE(GetEnumName(nKey, objInput.toInt()), objExpected.toString());
    } else if (enLookup == ValueOfName) {
        QCOMPARE(GetEnumValue(nKey, objInput.toString()), objExpected.toInt());
    } else {
        // Starts at -1 so that a lookup which leaves the count untouched fails, even where 0 is
        // expected.
        qint32 nCount = -1;
        const DATA_ENUM_ITEM_S *pItems = GetEnumTable(nKey, nCount);
        QCOMPARE(nCount, objExpected.toInt());
        // The pointer must be null exactly when the count is 0.
        QCOMPARE(pItems == nullptr, nCount == 0);
    }
}

void EnumLabelTest::everyTableHasItsItemsWithDistinctLabels_data()
{
    QTest::addColumn<int>("nKey");
    QTest::addColumn<int>("nCount");
    QTest::addColumn<int>("nFirstValue");
    // The position is the key and the number its item count, so adding a table or an item means
    // changing this list too.
    const int arrCounts[] = {8, 4, 5, 7, 2, 2, 3, 2, 2, 3, 3, 3, 2, 3, 2, 2,
                             2, 3, 3, 2, 2, 2, 8, 3, 3, 2, 2, 4, 2, 9, 3};
    for (int nKey = 0; nKey < int(std::size(arrCounts)); ++nKey) {
        const int nFirstValue = nKey == 23 || nKey == 25 ? 1 : 0;
        QTest::addRow("key %d", nKey) << nKey << arrCounts[nKey] << nFirstValue;
    }
}

void EnumLabelTest::everyTableHasItsItemsWithDistinctLabels()
{
    QFETCH(int, nKey);
    QFETCH(int, nCount);
    QFETCH(int, nFirstValue);
    qint32 nFound = 0;
    const DATA_ENUM_ITEM_S *pItems = GetEnumTable(nKey, nFound);
    // QCOMPARE returns from the test on a mismatch, so the first item is read only once the count
    // matches, and every listed count is at least 2.
    QCOMPARE(nFound, nCount);
    QCOMPARE(pItems[0].Value, nFirstValue);
    // Choice widgets map a picked label back to its value, so labels must
    // be distinct and the round trip exact in both languages.
    for (int nLanguage = 0; nLanguage < MSG_LANGUAGE_NUM; ++nLanguage) {
        LanguageScope objLang(nLanguage);
        QSet<QString> objLabels;
        for (int i = 0; i < nFound; ++i) {
            const QString strLabel = GetEnumItemName(&pItems[i]);
            // An empty label would look the same as the empty name returned for an unknown value.
            QVERIFY2(!strLabel.isEmpty(), qPrintable(QString("value %1").arg(pItems[i].Value)));
            objLabels.insert(strLabel);
            QCOMPARE(GetEnumName(nKey, pItems[i].Value), strLabel);
            QCOMPARE(GetEnumValue(nKey, strLabel), pItems[i].Value);
        }
        // The set drops duplicates: two equal labels among three items would leave a size of 2,
        // not 3.
        QCOMPARE(objLabels.size(), nFound);
    }
}

// Returns qExec's result, nonzero on failure, which main ORs into the exit status.
int RunEnumLabelTest(int argc, char *argv[])
{
    EnumLabelTest objTest;
    return QTest::qExec(&objTest, argc, argv);
}

#include "tst_enumlabel.moc"
