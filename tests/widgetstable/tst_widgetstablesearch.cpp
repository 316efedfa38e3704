/*
 * Checks searching a table column by name or by address, from the bare matching rules up to the
 * search boxes that apply them. The rule functions are tested first, together with the IsMatch()
 * of the box that uses each, so that box and rule cannot drift apart. The search tests then bind a
 * box to a table, enter keys one after another and read the result back from the table's
 * selection. A box remembers its key and position between searches, so the order of keys within a
 * row matters. A cell button that reports its position is covered at the end.
 */
#include "app/msgtable.h"
#include "support/gui/guitestenv.h"
#include "support/languagescope.h"
#include "widgets/addrsearchbox.h"
#include "widgets/sdpushbutton.h"
#include "widgets/searchbox.h"
#include "widgets/searchmatch.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

// One column of cell texts (null: no item); hidden rows by index.
void FillColumn(QTableWidget &objTable, int nColumn, const QStringList &objTexts, const QList<int> &objHidden)
{
    // Columns before nColumn exist but stay without items, so a search in the wrong column finds
    // nothing.
    objTable.setColumnCount(nColumn + 1);
    objTable.setRowCount(objTexts.size());
    for (int r = 0; r < objTexts.size(); ++r) {
        // Tests for null, not for empty: QString() leaves the cell without an item, while an empty
        // but non-null text would still create one. The search has to cope with a missing item.
        if (!objTexts[r].isNull())
            objTable.setItem(r, nColumn, new QTableWidgetItem(objTexts[r]));
    }
    for (int r : objHidden)
        objTable.setRowHidden(r, true);
}

// Works through items, so a selected cell without an item is not seen, and a row with several
// selected items appears several times. The tables here fill one column, which gives at most one
// entry per row.
QList<int> SelectedRows(const QTableWidget &objTable)
{
    QList<int> objRows;
    const QList<QTableWidgetItem *> objItems = objTable.selectedItems();
    for (const QTableWidgetItem *pItem : objItems)
        objRows.append(pItem->row());
    // Makes the result independent of the order in which the selection delivers its items.
    std::sort(objRows.begin(), objRows.end());
    return objRows;
}

// Return in the field or a press of the button, alternately.
void Search(CSearchBox &objBox, const QString &strKey, bool bByButton)
{
    // Sets the key untrimmed, as a user would type it; trimming is left to the box. Setting the
    // text does not itself count as a search, as the signal counts in the tests below show.
    objBox.LineEdit()->setText(strKey);
    if (bByButton)
        QTest::mousePress(objBox.SearchButton(), Qt::LeftButton);
    else
        QTest::keyClick(objBox.LineEdit(), Qt::Key_Return);
    // Completes the click, so that the button is not left pressed for the next call.
    if (bByButton)
        QTest::mouseRelease(objBox.SearchButton(), Qt::LeftButton);
}

} // namespace

class TstWidgetsTableSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    void nameMatchRule_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("match");
        QTest::newRow("contained, case ignored") << "Temperature 1" << "temp" << true;
        QTest::newRow("in the middle") << "Oil TEMP" << "Temp" << true;
        QTest::newRow("not contained") << "Pressure" << "temp" << false;
        QTest::newRow("Chinese") << "温度一" << "温度" << true;
    }
    void nameMatchRule()
    {
        QFETCH(QString, cell);
        QFETCH(QString, key);
        QFETCH(bool, match);
        // The cell comes first and the key second; swapped, "Temperature 1" would be looked for
        // inside "temp" and fail.
        QCOMPARE(IsNameMatch(cell, key), match);
        CSearchBox objBox;
        QCOMPARE(objBox.IsMatch(cell, key), match);
    }

    void addrMatchRule_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("match");
        // A cell matches if it equals the key exactly. A cell ending in a capital H also matches
        // on the text before it, and then case is ignored: "1A2BH" becomes "1A2B", which equals
        // "1a2b". Without the suffix, "1A2B" and "1a2b" differ. A small h is no suffix, so "00ffh"
        // is found only as a whole.
        QTest::newRow("decimal equal") << "1000" << "1000" << true;
        QTest::newRow("hex suffix removed") << "1000H" << "1000" << true;
        QTest::newRow("hex case ignored after the suffix") << "1A2BH" << "1a2b" << true;
        QTest::newRow("plain compare counts case") << "1A2B" << "1a2b" << false;
        QTest::newRow("plain compare exact") << "1A2B" << "1A2B" << true;
        QTest::newRow("lower-case h is part of the text") << "00ffh" << "00ff" << false;
        QTest::newRow("lower-case h whole text") << "00ffh" << "00ffh" << true;
        QTest::newRow("key with suffix against cell with suffix") << "1000H" << "1000H" << true;
        QTest::newRow("prefix is no match") << "10000" << "1000" << false;
        // Once the suffix is removed nothing is left, and that equals the empty key.
        QTest::newRow("suffix only") << "H" << "" << true;
        QTest::newRow("other address") << "2000H" << "1000" << false;
    }
    void addrMatchRule()
    {
        QFETCH(QString, cell);
        QFETCH(QString, key);
        QFETCH(bool, match);
        QCOMPARE(IsAddrMatch(cell, key), match);
        CAddrSearchBox objBox;
        QCOMPARE(objBox.IsMatch(cell, key), match);
    }

    void nextMatchRowRule_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("expect");
        // Rows 2, 5 and 7 match.
        QTest::newRow("from the top") << 0 << 10 << 2;
        // The start row itself is included and the row count is excluded. To go on after a hit the
        // caller passes the hit row plus one: after row 2 it starts at 3 and gets 5, whereas
        // starting at 7 would return 7 again.
        QTest::newRow("after a match") << 3 << 10 << 5;
        QTest::newRow("on a match") << 7 << 10 << 7;
        QTest::newRow("past the last match") << 8 << 10 << -1;
        QTest::newRow("start beyond the rows") << 12 << 10 << -1;
        // With 7 rows the last one is row 6, so the match in row 7 must not be reported.
        QTest::newRow("matches beyond the row count unseen") << 6 << 7 << -1;
        QTest::newRow("no rows") << 0 << 0 << -1;
    }
    void nextMatchRowRule()
    {
        QFETCH(int, start);
        QFETCH(int, rowCount);
        QFETCH(int, expect);
        QCOMPARE(FindNextMatchRow(start, rowCount, [](int nRow) { return nRow == 2 || nRow == 5 || nRow == 7; }),
                 expect);
    }

    void searchStepsThroughMatches_data()
    {
        QTest::addColumn<bool>("addrBox");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QList<int>>("hidden");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<int>>("expect"); // selected row after each search, -1 none

        // "temp" matches the rows 0, 2 and 5, and also row 6, which most cases hide. Row 4 has no
        // item at all and lies between two matches, so the search must step over it.
        const QStringList objNames{"Temperature 1", "Pressure", "temp 2", "Flow", QString(), "TEMP3", "temp hidden"};
        QTest::newRow("three matches, reset, first again")
            << false << objNames << QList<int>{6} << QStringList{"temp", "temp", "temp", "temp", "temp"}
            << QList<int>{0, 2, 5, -1, 0};
        // "flow" interrupts the run after row 2. The following "temp" is a new key again and
        // yields row 0, not row 5.
        QTest::newRow("a new key starts at the top")
            << false << objNames << QList<int>{6} << QStringList{"temp", "temp", "flow", "temp"}
            << QList<int>{0, 2, 3, 0};
        QTest::newRow("key trimmed") << false << objNames << QList<int>{6} << QStringList{"  flow\t"}
                                     << QList<int>{3};
        // Three blanks are trimmed to an empty key. It also forgets the position, so "temp" gives
        // row 0 the second time and not row 2.
        QTest::newRow("blank key selects nothing and resets")
            << false << objNames << QList<int>{6} << QStringList{"temp", "   ", "temp"} << QList<int>{0, -1, 0};
        QTest::newRow("hidden rows never found") << false << objNames << QList<int>{6} << QStringList{"hidden"}
                                                 << QList<int>{-1};
        QTest::newRow("no match") << false << objNames << QList<int>{} << QStringList{"level", "level"}
                                  << QList<int>{-1, -1};
        const QStringList objAddrs{"1000", "1000H", "1A2BH", "1A2B", "00ffh", "2000"};
        QTest::newRow("address 1000 finds 1000 and 1000H")
            << true << objAddrs << QList<int>{} << QStringList{"1000", "1000", "1000"} << QList<int>{0, 1, -1};
        // Row 3 holds "1A2B" without the suffix, where case counts, so row 2 is the only match and
        // the second search runs out.
        QTest::newRow("address 1a2b finds 1A2BH only")
            << true << objAddrs << QList<int>{} << QStringList{"1a2b", "1a2b"} << QList<int>{2, -1};
        QTest::newRow("address with lower-case h only whole")
            << true << objAddrs << QList<int>{} << QStringList{"00ff", "00ffh"} << QList<int>{-1, 4};
    }
    void searchStepsThroughMatches()
    {
        QFETCH(bool, addrBox);
        QFETCH(QStringList, cells);
        QFETCH(QList<int>, hidden);
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, expect);

        // Declared before the box, so it outlives the box that points to it.
        QTableWidget objTable;
        FillColumn(objTable, 1, cells, hidden);
        QScopedPointer<CSearchBox> pBox(addrBox ? new CAddrSearchBox : new CSearchBox);
        pBox->SetSearchTable(&objTable, 1);
        QSignalSpy objSearch(pBox.data(), &CSearchBox::siSearch);
        QList<int> objGot;
        for (int i = 0; i < keys.size(); ++i) {
            // With the selection gone, the box can continue from its own remembered position only,
            // not from the selected row.
            objTable.clearSelection(); // the user clicked elsewhere in between
            // Odd searches go through the button, even ones through Return; both have to share one
            // position for the expected rows to come out.
            Search(*pBox, keys[i], i % 2 == 1);
            const QList<int> objRows = SelectedRows(objTable);
            QVERIFY(objRows.size() <= 1);
            objGot.append(objRows.isEmpty() ? -1 : objRows.first());
        }
        QCOMPARE(objGot, expect);
        // The signal is sent once per search with the trimmed key, whether or not a row was found.
        QCOMPARE(objSearch.count(), keys.size());
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(objSearch.at(i).at(0).toString(), keys[i].trimmed());
    }

    void searchSelectsOnlyTheNewMatchAndScrollsItToTop()
    {
        QTableWidget objTable;
        QStringList objNames;
        for (int i = 0; i < 200; ++i)
            objNames.append(i % 50 == 40 ? QString("pump %1").arg(i) : QString("valve %1").arg(i));
        FillColumn(objTable, 0, objNames, {});
        objTable.resize(300, 300);
        objTable.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objTable));
        // Row 3 is a valve selected beforehand; it has to lose its selection when a match is
        // selected.
        objTable.item(3, 0)->setSelected(true);
        CSearchBox objBox;
        objBox.SetSearchTable(&objTable, 0);
        Search(objBox, "PUMP", false);
        Search(objBox, "PUMP", false);
        QCOMPARE(SelectedRows(objTable), (QList<int>{90}));
        QCOMPARE(objTable.rowAt(0), 90);
    }

    void unboundBoxOnlyReportsTheKey()
    {
        CSearchBox objBox;
        QSignalSpy objSearch(&objBox, &CSearchBox::siSearch);
        Search(objBox, " x ", false);
        Search(objBox, "", true);
        QCOMPARE(objSearch.count(), 2);
        QCOMPARE(objSearch.at(0).at(0).toString(), QString("x"));
        QCOMPARE(objSearch.at(1).at(0).toString(), QString());
    }

    void searchAfterTableIsGoneOnlyReportsTheKey()
    {
        CSearchBox objBox;
        {
            // The inner block destroys the table while the box is still bound to it. The search
            // that follows must notice this and not touch the table, yet still send its signal.
            QTableWidget objTable;
            FillColumn(objTable, 0, {"a"}, {});
            objBox.SetSearchTable(&objTable, 0);
        }
        QSignalSpy objSearch(&objBox, &CSearchBox::siSearch);
        Search(objBox, "a", false);
        QCOMPARE(objSearch.count(), 1);
    }

    void searchBoxLayout_data()
    {
        QTest::addColumn<bool>("addrBox");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("placeholderMsg");
        QTest::newRow("name box, Chinese") << false << 0 << 314;
        QTest::newRow("name box, English") << false << 1 << 314;
        QTest::newRow("address box, Chinese") << true << 0 << 315;
        QTest::newRow("address box, English") << true << 1 << 315;
    }
    void searchBoxLayout()
    {
        QFETCH(bool, addrBox);
        QFETCH(int, language);
        QFETCH(int, placeholderMsg);
        LanguageScope objLang(language);
        QScopedPointer<CSearchBox> pBox(addrBox ? new CAddrSearchBox : new CSearchBox);
        pBox->show();
        QVERIFY(QTest::qWaitForWindowExposed(pBox.data()));
        QCOMPARE(pBox->size(), QSize(140, 30));
        QCOMPARE(pBox->LineEdit()->placeholderText(), GetMsgText(placeholderMsg));
        QCOMPARE(pBox->SearchButton()->size(), QSize(30, 30));
        QCOMPARE(pBox->SearchButton()->objectName(), QString("picBtn"));
        QVERIFY(QFile::exists(":/img/search"));
        // A file present in the resources does not prove that it can be read as an image, so the
        // icon is rendered as well.
        QVERIFY(!pBox->SearchButton()->icon().pixmap(30, 30).isNull());
        // Field and button side by side, inside the box, not overlapping.
        const QRect objEdit = pBox->LineEdit()->geometry();
        const QRect objBtn = pBox->SearchButton()->geometry();
        QCOMPARE(objEdit.left(), 0);
        // QRect::right() is the last column inside the rectangle, so + 1 gives the first free one
        // and + 2 is the gap. With a 30 wide button ending before 140, the field can be at most
        // 108 wide.
        QCOMPARE(objBtn.left(), objEdit.right() + 1 + 2);
        QVERIFY(objBtn.right() < 140);
    }

    void cellButtonKeepsItsCell()
    {
        QTableWidget objTable(6, 5);
        auto *pButton = new CSDPushButton(3, 4);
        objTable.setCellWidget(3, 4, pButton);
        QSignalSpy objClicked(pButton, &CSDPushButton::siClicked);
        // Removing two rows above moves the button from row 3 to row 1. It still reports 3 and 4,
        // the values from its constructor, so whoever handles siClicked gets the original cell and
        // not the current one.
        objTable.removeRow(0);
        objTable.removeRow(0);
        pButton->click();
        QCOMPARE(objClicked.count(), 1);
        QCOMPARE(objClicked.first(), (QList<QVariant>{3, 4}));
    }
};

QTEST_MAIN(TstWidgetsTableSearch)
#include "tst_widgetstablesearch.moc"
