/*
 * Exercises the table widget, its item delegate, the table view and the combo box, together with
 * the plain functions that decide which rows toggle and what text is copied. Many tests share a
 * ten-row table from FillFixture(), trigger it by emitting a signal, by a synthetic event or by
 * calling a handler, and then read back cells and QSignalSpy records. Each test builds its own
 * widgets, so what remains shared is the clipboard, the tool tip and the language. The copy tests
 * put a marker into the clipboard before the key press to see whether anything was copied.
 */
#include "app/msgtable.h"
#include "support/gui/guitestenv.h"
#include "support/languagescope.h"
#include "widgets/checkcolumnrules.h"
#include "widgets/kvtableview.h"
#include "widgets/kvtablewidget.h"
#include "widgets/pubcombobox.h"
#include "widgets/tablecopytext.h"
#include "widgets/tblitemdelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

// QTest::addColumn and QFETCH carry values by their metatype, and the drag and copy tables pass
// lists of cells or ranges. The macro specialises a Qt template, so it has to stand outside the
// namespace below.
Q_DECLARE_METATYPE(QList<QList<int>>)

namespace {

// Column 0 plain text, 1 a check column, 2 a single-check column, 3 plain
// with user-checkable items.
const TBL_COLUMN_CFG_S s_arrColumns[] = {
    {0, 100, false, false, 116},
    {1, 80, true, false, 207},
    {2, 80, true, true, 166},
    {3, 140, false, false, 114},
};
// These indexes follow the order of s_arrColumns, so the two must change together. In each entry
// there the second value is the width, the two flags mark a check and a single-check column, and
// the last is the message ID of the title.
constexpr int COL_NAME = 0;
constexpr int COL_CHECK = 1;
constexpr int COL_SINGLE = 2;
constexpr int COL_PLAIN_CHECK = 3;
constexpr int ROWS = 10;
// Its cell is checked in COL_CHECK but not in COL_SINGLE. Expected lists for COL_CHECK therefore
// contain row 7 even where the test checked nothing.
constexpr int ROW_DISABLED = 7; // check cells disabled, checked
constexpr int ROW_EMPTY = 8;    // no items in the check columns

// Keeps the drag out of the platform's drag loop and opens the protected
// drag and drop handlers to the test.
class TestTable : public CKvTableWidget
{
public:
    using CKvTableWidget::dragMoveEvent;
    using CKvTableWidget::dropEvent;
    using CKvTableWidget::startDrag;
    // Tells whether startDrag() got as far as running a drag; it stays 0 when nothing could be
    // dragged.
    int nDragsRun = 0;

protected:
    // Returns at once, so startDrag() ends with the dragged cells remembered, and the test can
    // alter the table before it delivers the drop itself.
    void ExecDrag(Qt::DropActions) override { ++nDragsRun; }
};

// Checks the rows of objChecked in nColumn, which has an effect for COL_CHECK and COL_SINGLE. With
// COL_NAME just the fixed check of the disabled row remains. The table takes ownership of the
// items.
void FillFixture(CKvTableWidget &objTable, const QList<int> &objChecked, int nColumn, const QList<int> &objHidden)
{
    // Columns and rows must exist before the items: setItem() on a cell outside the table stores
    // nothing.
    objTable.InitColumns(s_arrColumns, 4);
    objTable.setRowCount(ROWS);
    for (int r = 0; r < ROWS; ++r) {
        objTable.setItem(r, COL_NAME, new QTableWidgetItem(QString("Row%1").arg(r)));
        if (r != ROW_EMPTY) {
            for (int c : {COL_CHECK, COL_SINGLE}) {
                const bool bEnable = r != ROW_DISABLED;
                // For row 7 the column alone decides and objChecked is ignored. Any other row is
                // checked if it is listed and c is the column under test: with {2} and COL_SINGLE,
                // row 2 is checked in column 2 and unchecked in column 1.
                const bool bChecked = r == ROW_DISABLED ? c == COL_CHECK : (c == nColumn && objChecked.contains(r));
                objTable.setItem(r, c, CKvTableWidget::NewCheckItem(bEnable, bChecked));
            }
        }
        auto *pPlain = new QTableWidgetItem(QString("P%1").arg(r));
        // Replaces the default flags, so these items can be checked by the user but not selected,
        // edited or dragged.
        pPlain->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        pPlain->setCheckState(Qt::Unchecked);
        objTable.setItem(r, COL_PLAIN_CHECK, pPlain);
    }
    for (int r : objHidden)
        objTable.setRowHidden(r, true);
}

// The rows checked in a check column, after verifying that text,
// background and check state of every cell tell the same.
QList<int> CheckedRows(const CKvTableWidget &objTable, int nColumn)
{
    QList<int> objRows;
    for (int r = 0; r < objTable.rowCount(); ++r) {
        const QTableWidgetItem *pItem = objTable.item(r, nColumn);
        // The row without items is skipped, not reported as unchecked.
        if (pItem == nullptr)
            continue;
        const bool bChecked = CKvTableWidget::IsItemChecked(pItem);
        // IsItemChecked() goes by the text, so this compares text, check state and the solid cyan
        // background. An unchecked cell must also show message 313, not just some other text. A
        // disagreement in row 3 returns {-103}, which equals no expected list and names the row in
        // the failure.
        if (bChecked != (pItem->checkState() == Qt::Checked)
            || bChecked != (pItem->background().color() == QColor(0, 255, 255)
                            && pItem->background().style() == Qt::SolidPattern)
            || (!bChecked && pItem->text() != GetMsgText(313)))
            return {-100 - r}; // a cell whose three states disagree
        if (bChecked)
            objRows.append(r);
    }
    return objRows;
}

// Serves both cellClicked and siCellEdited, whose first two arguments are row and column. The
// order of emission is kept, and a signal for another column becomes -1: (4,1) and (5,2) read for
// column 1 give {4, -1}.
QList<int> SpyRows(const QSignalSpy &objSpy, int nExpectColumn)
{
    QList<int> objRows;
    for (const QList<QVariant> &objArgs : objSpy)
        objRows.append(objArgs.at(1).toInt() == nExpectColumn ? objArgs.at(0).toInt() : -1);
    return objRows;
}

// Both ends are included, so Range(0, 6) has seven rows. If nFrom is above nTo, the list is empty.
QList<int> Range(int nFrom, int nTo)
{
    QList<int> objRows;
    for (int i = nFrom; i <= nTo; ++i)
        objRows.append(i);
    return objRows;
}

// Distinguishes "nothing was copied" from "an empty text was copied", which an emptied clipboard
// could not do.
const QString NOT_COPIED = QStringLiteral("<clipboard untouched>");

} // namespace

class TstWidgetsTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    void checkCellClickFollowsColumnRules_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QList<int>>("hidden");
        QTest::addColumn<int>("clickRow");
        QTest::addColumn<QList<int>>("expectChecked");
        QTest::addColumn<QList<int>>("expectEdited");

        // Row 2 comes from the test and row 7 from the fixture. The click adds 4, which gives {2,
        // 4, 7}, while the edit signal names the clicked row alone.
        QTest::newRow("unchecked cell becomes checked") << COL_CHECK << QList<int>{2} << QList<int>{} << 4
                                                        << QList<int>{2, 4, ROW_DISABLED} << QList<int>{4};
        QTest::newRow("checked cell becomes unchecked") << COL_CHECK << QList<int>{2} << QList<int>{} << 2
                                                        << QList<int>{ROW_DISABLED} << QList<int>{2};
        // Row 2 loses its check as a side effect, but no edit is reported for it. A listener has
        // to know that one edit in such a column can change two cells.
        QTest::newRow("single check: row 5 unchecks row 2") << COL_SINGLE << QList<int>{2} << QList<int>{} << 5
                                                             << QList<int>{5} << QList<int>{5};
        QTest::newRow("single check: checked row again leaves none") << COL_SINGLE << QList<int>{5} << QList<int>{}
                                                                     << 5 << QList<int>{} << QList<int>{5};
        // The search for the earlier check must cover hidden rows as well, or two rows would be
        // checked once row 2 is shown again.
        QTest::newRow("single check: a hidden checked row is unchecked too")
            << COL_SINGLE << QList<int>{2} << QList<int>{2} << 5 << QList<int>{5} << QList<int>{5};
        QTest::newRow("disabled cell ignored") << COL_CHECK << QList<int>{} << QList<int>{} << ROW_DISABLED
                                               << QList<int>{ROW_DISABLED} << QList<int>{};
        QTest::newRow("cell without item ignored") << COL_CHECK << QList<int>{1} << QList<int>{} << ROW_EMPTY
                                                   << QList<int>{1, ROW_DISABLED} << QList<int>{};
        QTest::newRow("plain column ignored") << COL_NAME << QList<int>{} << QList<int>{} << 3
                                              << QList<int>{} << QList<int>{};
        // Row 13 of a table with ten rows. No mouse can hit it, but a caller can emit the signal
        // with such a row.
        QTest::newRow("row beyond the table ignored") << COL_CHECK << QList<int>{} << QList<int>{} << ROWS + 3
                                                      << QList<int>{ROW_DISABLED} << QList<int>{};
    }
    void checkCellClickFollowsColumnRules()
    {
        QFETCH(int, column);
        QFETCH(QList<int>, checked);
        QFETCH(QList<int>, hidden);
        QFETCH(int, clickRow);
        QFETCH(QList<int>, expectChecked);
        QFETCH(QList<int>, expectEdited);

        CKvTableWidget objTable;
        FillFixture(objTable, checked, column, hidden);
        QSignalSpy objEdited(&objTable, &CKvTableWidget::siCellEdited);
        // Emitting the signal runs the table's own handler without geometry or a visible window,
        // and reaches rows and cells that a real click could not.
        emit objTable.cellClicked(clickRow, column);

        // The name column has no check cells to inspect. COL_CHECK is read in its place, where row
        // 7 must still be the only checked one, so a click beside the check columns is shown to
        // change nothing there.
        const int nInspect = column == COL_NAME ? COL_CHECK : column;
        QList<int> objExpect = expectChecked;
        if (column == COL_NAME)
            objExpect = {ROW_DISABLED};
        QCOMPARE(CheckedRows(objTable, nInspect), objExpect);
        QCOMPARE(SpyRows(objEdited, column), expectEdited);
    }

    void mouseClickOnCheckCellChecksIt()
    {
        CKvTableWidget objTable;
        FillFixture(objTable, {}, COL_CHECK, {});
        objTable.resize(500, 400);
        objTable.show();
        // Cell rectangles are dependable once the window is laid out, so the click position is
        // worked out after this.
        QVERIFY(QTest::qWaitForWindowExposed(&objTable));
        QSignalSpy objEdited(&objTable, &CKvTableWidget::siCellEdited);
        const QRect objCell = objTable.visualItemRect(objTable.item(3, COL_CHECK));
        // Off the check indicator, in the text.
        QTest::mouseClick(objTable.viewport(), Qt::LeftButton, {}, objCell.center() + QPoint(15, 0));
        QCOMPARE(CheckedRows(objTable, COL_CHECK), (QList<int>{3, ROW_DISABLED}));
        // Exactly one edit. Two would mean that the click was handled twice, and a second toggle
        // would undo the first.
        QCOMPARE(objEdited.count(), 1);
        const QRect objDisabled = objTable.visualItemRect(objTable.item(ROW_DISABLED, COL_CHECK));
        // The same offset inside the disabled cell: neither the checks nor the total of one edit
        // may change.
        QTest::mouseClick(objTable.viewport(), Qt::LeftButton, {}, objDisabled.center() + QPoint(15, 0));
        QCOMPARE(CheckedRows(objTable, COL_CHECK), (QList<int>{3, ROW_DISABLED}));
        QCOMPARE(objEdited.count(), 1);
    }

    void headerDoubleClickTogglesCheckColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QList<int>>("hidden");
        QTest::addColumn<QList<int>>("expectChecked");
        QTest::addColumn<QList<int>>("expectClicked");

        // Everything but row 8, which has no items. Row 7 appears in objAll because it is checked
        // from the start, and is missing from objEnabled because a disabled cell is not toggled.
        QList<int> objAll = Range(0, 6);
        objAll << ROW_DISABLED << 9;
        QList<int> objEnabled = Range(0, 6);
        objEnabled << 9;
        QTest::newRow("none checked: all visible enabled rows checked")
            << COL_CHECK << QList<int>{} << QList<int>{} << objAll << objEnabled;
        // Row 0 is the first visible one and is checked, so the visible checked rows 0 and 5 are
        // cleared. Row 3 is hidden and row 7 disabled, so both stay checked.
        QTest::newRow("first visible checked: visible rows unchecked, hidden keep")
            << COL_CHECK << QList<int>{0, 3, 5} << QList<int>{3} << QList<int>{3, ROW_DISABLED} << QList<int>{0, 5};
        // Hidden row 0 keeps its check, and row 1, unchecked, decides. Rows 1 to 6 and 9 are
        // flipped, which together with rows 0 and 7 makes 0 to 7 and 9.
        QList<int> objAfterHidden = Range(0, 7);
        objAfterHidden << 9;
        QList<int> objFlippedAfterHidden = Range(1, 6);
        objFlippedAfterHidden << 9;
        QTest::newRow("hidden checked first row does not decide")
            << COL_CHECK << QList<int>{0} << QList<int>{0} << objAfterHidden << objFlippedAfterHidden;
        // Checking a whole column would break the rule of one check, so the double click leaves
        // the cells alone. The title signal is still expected.
        QTest::newRow("single-check column unchanged")
            << COL_SINGLE << QList<int>{2} << QList<int>{} << QList<int>{2} << QList<int>{};
    }
    void headerDoubleClickTogglesCheckColumn()
    {
        QFETCH(int, column);
        QFETCH(QList<int>, checked);
        QFETCH(QList<int>, hidden);
        QFETCH(QList<int>, expectChecked);
        QFETCH(QList<int>, expectClicked);

        CKvTableWidget objTable;
        FillFixture(objTable, checked, column, hidden);
        QSignalSpy objClicked(&objTable, &QTableWidget::cellClicked);
        QSignalSpy objEdited(&objTable, &CKvTableWidget::siCellEdited);
        QSignalSpy objTitle(&objTable, &CKvTableWidget::siTitleDClicked);
        // The title signal must come after the table's own handling.
        int nEditsBeforeTitle = -1;
        // Records how many edits had been seen when the title signal arrived. It starts at -1, so
        // a missing signal cannot pass for "no edits before it".
        connect(&objTable, &CKvTableWidget::siTitleDClicked, this,
                [&]() { nEditsBeforeTitle = objEdited.count(); });
        emit objTable.horizontalHeader()->sectionDoubleClicked(column);

        QCOMPARE(CheckedRows(objTable, column), expectChecked);
        // The toggle announces each flipped row by cellClicked as well as siCellEdited, as if the
        // cells had been clicked one by one. Rows already in the wanted state are not announced.
        QCOMPARE(SpyRows(objClicked, column), expectClicked);
        QCOMPARE(SpyRows(objEdited, column), expectClicked);
        QCOMPARE(objTitle.count(), 1);
        QCOMPARE(objTitle.at(0).at(0).toInt(), column);
        // Equal to the number of all edits, so none came after the title signal.
        QCOMPARE(nEditsBeforeTitle, expectClicked.size());
    }

    void headerDoubleClickTogglesPlainCheckableColumn_data()
    {
        QTest::addColumn<QList<int>>("states"); // Qt::CheckState per row 0..3
        QTest::addColumn<QList<int>>("hidden");
        QTest::addColumn<QList<int>>("expect");

        // The numbers are Qt::CheckState values: 0 unchecked, 1 partially checked, 2 checked. An
        // unchecked first row sets every visible row to 2, the partial one included.
        QTest::newRow("first unchecked: all checked") << QList<int>{0, 2, 0, 1} << QList<int>{} << QList<int>{2, 2, 2, 2};
        QTest::newRow("first checked: all unchecked") << QList<int>{2, 0, 2, 0} << QList<int>{} << QList<int>{0, 0, 0, 0};
        // A partial first row counts as checked, so the column is cleared.
        QTest::newRow("first partial: all unchecked") << QList<int>{1, 2, 2, 0} << QList<int>{} << QList<int>{0, 0, 0, 0};
        // Rows 0 and 2 are hidden, so row 1 with state 0 decides. Rows 1 and 3 become 2, and the
        // hidden ones keep 2 and 1, giving {2, 2, 1, 2}.
        QTest::newRow("hidden rows keep their state") << QList<int>{2, 0, 1, 0} << QList<int>{0, 2}
                                                      << QList<int>{2, 2, 1, 2};
    }
    void headerDoubleClickTogglesPlainCheckableColumn()
    {
        QFETCH(QList<int>, states);
        QFETCH(QList<int>, hidden);
        QFETCH(QList<int>, expect);

        CKvTableWidget objTable;
        objTable.InitColumns(s_arrColumns, 4);
        objTable.setRowCount(states.size());
        for (int r = 0; r < states.size(); ++r) {
            auto *pItem = new QTableWidgetItem("x");
            // These items are made here rather than by FillFixture() because the rows also need
            // the partial state.
            pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
            pItem->setCheckState(Qt::CheckState(states[r]));
            objTable.setItem(r, COL_PLAIN_CHECK, pItem);
        }
        for (int r : hidden)
            objTable.setRowHidden(r, true);
        QSignalSpy objEdited(&objTable, &CKvTableWidget::siCellEdited);
        QSignalSpy objTitle(&objTable, &CKvTableWidget::siTitleDClicked);
        emit objTable.horizontalHeader()->sectionDoubleClicked(COL_PLAIN_CHECK);

        QList<int> objStates;
        for (int r = 0; r < states.size(); ++r)
            objStates.append(int(objTable.item(r, COL_PLAIN_CHECK)->checkState()));
        QCOMPARE(objStates, expect);
        // Plain checkable columns change without an edit signal, unlike check columns. A listener
        // learns of the change from siTitleDClicked alone.
        QCOMPARE(objEdited.count(), 0);
        QCOMPARE(objTitle.count(), 1);
    }

    // Without rows there is no first visible row to decide the direction. All four kinds of column
    // must cope with that and still report the title once each.
    void headerDoubleClickOnEmptyTableOnlyReportsTitle()
    {
        CKvTableWidget objTable;
        objTable.InitColumns(s_arrColumns, 4);
        QSignalSpy objEdited(&objTable, &CKvTableWidget::siCellEdited);
        QSignalSpy objTitle(&objTable, &CKvTableWidget::siTitleDClicked);
        for (int c = 0; c < 4; ++c)
            emit objTable.horizontalHeader()->sectionDoubleClicked(c);
        QCOMPARE(objEdited.count(), 0);
        QCOMPARE(objTitle.count(), 4);
    }

    void toggleRowsRule_data()
    {
        QTest::addColumn<QString>("rows"); // per row: h hidden, d unusable, x checked, o unchecked
        QTest::addColumn<QList<int>>("expect");
        QTest::newRow("no rows") << "" << QList<int>{};
        QTest::newRow("no usable row") << "hdh" << QList<int>{};
        // The result lists the rows to flip, not the rows checked afterwards. Row 0 is unchecked,
        // so all are to be checked, and row 1, which already is, is left out.
        QTest::newRow("first usable unchecked") << "oxo" << QList<int>{0, 2};
        QTest::newRow("first usable checked") << "xox" << QList<int>{0, 2};
        // Index 0 is hidden and 1 unusable, so index 2 decides. It is checked, hence the checked
        // rows 2 and 4 are to be flipped.
        QTest::newRow("leading hidden and disabled skipped") << "hdxoxo" << QList<int>{2, 4};
    }
    void toggleRowsRule()
    {
        QFETCH(QString, rows);
        QFETCH(QList<int>, expect);
        QVector<CHECK_ROW_S> objRows;
        for (QChar ch : rows) {
            CHECK_ROW_S stRow;
            // An 'h' row is given as unusable too, while a 'd' row is visible and unusable.
            stRow.bVisible = ch != 'h';
            stRow.bUsable = ch == 'x' || ch == 'o';
            stRow.bChecked = ch == 'x';
            objRows.append(stRow);
        }
        QCOMPARE(CheckColumnToggleRows(objRows).toList(), expect);
    }

    void dropReportsDragOfOneColumn_data()
    {
        QTest::addColumn<QList<QList<int>>>("selected"); // {row, column} cells in selection order
        QTest::addColumn<QList<int>>("current");         // {row, column}
        QTest::addColumn<QList<int>>("noDragCells");     // rows of column 2 without the drag flag
        QTest::addColumn<QList<int>>("currentAtDrop");   // {row, column}, empty: unchanged
        QTest::addColumn<QList<int>>("dropOn");          // {row, column}, empty: below the last row
        QTest::addColumn<bool>("dragRuns");
        QTest::addColumn<QList<int>>("expect"); // src rows..., src column, new row, new column; empty: none

        using Cells = QList<QList<int>>;
        // {3, 4, 2, 10, 2} reads as source rows 3 and 4, source column 2, new row 10 and new
        // column 2. A drop below the last row gives the row count, one past the last index.
        QTest::newRow("below the last row") << Cells{{3, 2}, {4, 2}} << QList<int>{4, 2} << QList<int>{}
                                            << QList<int>{} << QList<int>{} << true << QList<int>{3, 4, 2, 10, 2};
        QTest::newRow("onto a row") << Cells{{3, 2}, {4, 2}} << QList<int>{4, 2} << QList<int>{} << QList<int>{}
                                    << QList<int>{6, 2} << true << QList<int>{3, 4, 2, 6, 2};
        // The column of the current cell, 2, is the one dragged, so the selected cell {1, 1} is
        // not reported.
        QTest::newRow("other columns of the selection left out")
            << Cells{{1, 1}, {1, 2}, {5, 2}} << QList<int>{5, 2} << QList<int>{} << QList<int>{} << QList<int>{}
            << true << QList<int>{1, 5, 2, 10, 2};
        QTest::newRow("cells without the drag flag left out")
            << Cells{{1, 2}, {5, 2}} << QList<int>{5, 2} << QList<int>{1} << QList<int>{} << QList<int>{} << true
            << QList<int>{5, 2, 10, 2};
        QTest::newRow("nothing draggable: no drag") << Cells{{1, 2}} << QList<int>{1, 2} << QList<int>{1}
                                                    << QList<int>{} << QList<int>{} << false << QList<int>{};
        // The drag began in column 2, but the current cell stands in column 0 at the drop. The
        // drop is then ignored although the drag did run.
        QTest::newRow("current column changed before the drop")
            << Cells{{3, 2}, {4, 2}} << QList<int>{4, 2} << QList<int>{} << QList<int>{4, 0} << QList<int>{}
            << true << QList<int>{};
        QTest::newRow("no current cell: no drag") << Cells{{3, 2}} << QList<int>{-1, -1} << QList<int>{}
                                                  << QList<int>{} << QList<int>{} << false << QList<int>{};
    }
    void dropReportsDragOfOneColumn()
    {
        QFETCH(QList<QList<int>>, selected);
        QFETCH(QList<int>, current);
        QFETCH(QList<int>, noDragCells);
        QFETCH(QList<int>, currentAtDrop);
        QFETCH(QList<int>, dropOn);
        QFETCH(bool, dragRuns);
        QFETCH(QList<int>, expect);

        TestTable objTable;
        objTable.InitColumns(s_arrColumns, 4);
        objTable.SetDragEnable(true);
        objTable.setRowCount(ROWS);
        for (int r = 0; r < ROWS; ++r) {
            for (int c = 0; c < 4; ++c)
                objTable.setItem(r, c, new QTableWidgetItem(QString("%1.%2").arg(r).arg(c)));
        }
        // Clears the drag flag alone and leaves the others, so the cell can still be selected.
        for (int r : noDragCells)
            objTable.item(r, 2)->setFlags(objTable.item(r, 2)->flags() & ~Qt::ItemIsDragEnabled);
        objTable.resize(600, 500);
        objTable.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objTable));

        // NoUpdate moves the current cell without selecting it, and clearSelection() leaves the
        // current cell where it is. The selection then holds just the listed cells, in their
        // order.
        objTable.setCurrentCell(current[0], current[1], QItemSelectionModel::NoUpdate);
        objTable.clearSelection();
        for (const QList<int> &objCell : selected)
            objTable.item(objCell[0], objCell[1])->setSelected(true);
        objTable.startDrag(Qt::MoveAction | Qt::CopyAction);
        QCOMPARE(objTable.nDragsRun, dragRuns ? 1 : 0);

        if (!currentAtDrop.isEmpty())
            objTable.setCurrentCell(currentAtDrop[0], currentAtDrop[1], QItemSelectionModel::NoUpdate);
        // The viewport is taller than the ten rows, so a point near its lower edge hits no row.
        QPoint objPos(5, objTable.viewport()->height() - 3); // below the ten rows
        if (!dropOn.isEmpty())
            objPos = objTable.visualItemRect(objTable.item(dropOn[0], dropOn[1])).center();
        // Checks the geometry first: if rows grew until they filled the viewport, the failure
        // would show here and not as a puzzling drop result.
        QVERIFY(objTable.rowAt(objPos.y()) == (dropOn.isEmpty() ? -1 : dropOn[0]));

        QSignalSpy objDrag(&objTable, &CKvTableWidget::siDragCell);
        QMimeData objMime;
        // The event is built by hand and its MIME data is empty, so the cells reported by the
        // table must come from what startDrag() remembered.
        QDropEvent objDrop(objPos, Qt::MoveAction | Qt::CopyAction, &objMime, Qt::LeftButton, Qt::NoModifier);
        objTable.dropEvent(&objDrop);

        if (expect.isEmpty()) {
            QCOMPARE(objDrag.count(), 0);
            return;
        }
        QCOMPARE(objDrag.count(), 1);
        const QList<QVariant> objArgs = objDrag.first();
        // The row list and the three numbers are joined into one list, which can be compared with
        // the expected column in a single step.
        QList<int> objGot = objArgs.at(0).value<QList<int>>();
        objGot << objArgs.at(1).toInt() << objArgs.at(2).toInt() << objArgs.at(3).toInt();
        QCOMPARE(objGot, expect);
        // The table moved nothing, and told the drag it was no move.
        QCOMPARE(objTable.item(3, 2)->text(), QString("3.2"));
        // Qt's view code removes the dragged cells after a drag that ends as a move. Answering
        // with a copy leaves the rearranging to the receiver of siDragCell.
        QCOMPARE(objDrop.dropAction(), Qt::CopyAction);
        // The drag is over: a second drop reports nothing.
        objTable.dropEvent(&objDrop);
        QCOMPARE(objDrag.count(), 1);
    }

    void dropAfterDraggedRowWasDeleted_data()
    {
        QTest::addColumn<int>("deletedRow");
        QTest::addColumn<QList<int>>("expect"); // src rows..., src column, new row, new column; empty: none
        // Rows 2 and 6 are dragged. Losing the first one cancels the report, even though the other
        // still exists.
        QTest::newRow("first dragged row gone: no report") << 2 << QList<int>{};
        // Row 2 keeps its index and the deleted row 6 is given as -1, so receivers must expect -1
        // among the source rows. Nine rows remain, which makes the new row 9.
        QTest::newRow("later dragged row gone: reported as -1") << 6 << QList<int>{2, -1, 2, 9, 2};
    }
    void dropAfterDraggedRowWasDeleted()
    {
        QFETCH(int, deletedRow);
        QFETCH(QList<int>, expect);
        TestTable objTable;
        objTable.InitColumns(s_arrColumns, 4);
        objTable.SetDragEnable(true);
        objTable.setRowCount(ROWS);
        for (int r = 0; r < ROWS; ++r)
            objTable.setItem(r, 2, new QTableWidgetItem(QString::number(r)));
        objTable.setCurrentCell(6, 2, QItemSelectionModel::NoUpdate);
        objTable.item(2, 2)->setSelected(true);
        objTable.item(6, 2)->setSelected(true);
        objTable.startDrag(Qt::MoveAction);
        objTable.removeRow(deletedRow); // the owner rebuilt while the drag ran
        // Removing a row can move the current cell. It is put back into column 2 because a drop
        // with another current column is ignored, which would hide the effect under test.
        objTable.setCurrentCell(5, 2, QItemSelectionModel::NoUpdate);
        QSignalSpy objDrag(&objTable, &CKvTableWidget::siDragCell);
        QMimeData objMime;
        // A y of 2000 lies far below the nine rows, so the drop counts as below the last one, and
        // the table need not be shown.
        QDropEvent objDrop(QPoint(5, 2000), Qt::MoveAction, &objMime, Qt::LeftButton, Qt::NoModifier);
        objTable.dropEvent(&objDrop);
        if (expect.isEmpty()) {
            QCOMPARE(objDrag.count(), 0);
            return;
        }
        QCOMPARE(objDrag.count(), 1);
        QList<int> objGot = objDrag.first().at(0).value<QList<int>>();
        objGot << objDrag.first().at(1).toInt() << objDrag.first().at(2).toInt() << objDrag.first().at(3).toInt();
        QCOMPARE(objGot, expect);
    }

    void dragMoveHighlightsRowsAroundTheGap_data()
    {
        QTest::addColumn<int>("overRow"); // -1: below the last row
        QTest::addColumn<QList<int>>("expectRows");
        QTest::newRow("over row 0") << 0 << QList<int>{0};
        // The gap lies above the row under the pointer, so its neighbours 3 and 4 are marked. Row
        // 0 has no row above it, and below the table just the last row borders the gap.
        QTest::newRow("over row 4") << 4 << QList<int>{3, 4};
        QTest::newRow("below the last row") << -1 << QList<int>{ROWS - 1};
    }
    void dragMoveHighlightsRowsAroundTheGap()
    {
        QFETCH(int, overRow);
        QFETCH(QList<int>, expectRows);
        TestTable objTable;
        objTable.InitColumns(s_arrColumns, 4);
        objTable.SetDragEnable(true);
        objTable.setRowCount(ROWS);
        objTable.resize(600, 500);
        objTable.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objTable));
        // All ten rows start out selected, so the test also shows that the highlight replaces the
        // selection and does not add to it.
        objTable.selectAll();
        const int nY = overRow < 0 ? objTable.viewport()->height() - 3
                                   : objTable.rowViewportPosition(overRow) + 5;
        QMimeData objMime;
        QDragMoveEvent objMove(QPoint(5, nY), Qt::MoveAction, &objMime, Qt::LeftButton, Qt::NoModifier);
        objTable.dragMoveEvent(&objMove);
        QList<int> objRows;
        // selectedRows() lists a row only if all its columns are selected, so the highlight has to
        // span the full width.
        for (const QModelIndex &objIndex : objTable.selectionModel()->selectedRows())
            objRows.append(objIndex.row());
        // The order of selected rows is not guaranteed, hence the sort before the comparison.
        std::sort(objRows.begin(), objRows.end());
        QCOMPARE(objRows, expectRows);
        // Qt delivers a drop only where the move event was accepted.
        QVERIFY(objMove.isAccepted());
    }

    void ctrlKeysCopyAndSelect_data()
    {
        QTest::addColumn<QList<QList<int>>>("ranges"); // {top, left, bottom, right}, in selection order
        QTest::addColumn<QList<int>>("current");       // {row, column}
        QTest::addColumn<bool>("columnOnly");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expect");

        using Ranges = QList<QList<int>>;
        const int nCtrl = int(Qt::ControlModifier);
        // The letter stands for the column and the digit for the row, counted from 1: B2 is row 1,
        // column 1. Cells are joined by tabs, and each row ends with a line break, the last one
        // too.
        QTest::newRow("two by two block") << Ranges{{0, 0, 1, 1}} << QList<int>{0, 0} << false << nCtrl
                                          << "A1\tB1\nA2\tB2\n";
        // The range selected last is copied, not the union of both. Its cell at row 2, column 1
        // has no item, which leaves an empty text before the tab in "\tC3".
        QTest::newRow("later of two ranges") << Ranges{{0, 0, 0, 0}, {1, 1, 2, 2}} << QList<int>{0, 0} << false
                                             << nCtrl << "B2\tC2\n\tC3\n";
        // The block covers three columns, but the current cell is in column 1, so just B1 and B2
        // are copied.
        QTest::newRow("current column only") << Ranges{{0, 0, 1, 2}} << QList<int>{1, 1} << true << nCtrl
                                             << "B1\nB2\n";
        QTest::newRow("column only without current column")
            << Ranges{{0, 0, 1, 2}} << QList<int>{-1, -1} << true << nCtrl << NOT_COPIED;
        // Ctrl has to be the only modifier; with Shift added the clipboard must stay as it was.
        QTest::newRow("Ctrl+Shift+C copies nothing") << Ranges{{0, 0, 1, 1}} << QList<int>{0, 0} << false
                                                     << int(Qt::ControlModifier | Qt::ShiftModifier) << NOT_COPIED;
        QTest::newRow("nothing selected") << Ranges{} << QList<int>{0, 0} << false << nCtrl << NOT_COPIED;
        QTest::newRow("only a cell without item selected")
            << Ranges{{2, 1, 2, 1}} << QList<int>{2, 1} << false << nCtrl << NOT_COPIED;
    }
    void ctrlKeysCopyAndSelect()
    {
        QFETCH(QList<QList<int>>, ranges);
        QFETCH(QList<int>, current);
        QFETCH(bool, columnOnly);
        QFETCH(int, modifiers);
        QFETCH(QString, expect);

        CKvTableWidget objTable;
        objTable.InitColumns(s_arrColumns, 3);
        objTable.setRowCount(3);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // Leaves B3 without an item, for the rows that copy or select an empty cell.
                if (!(r == 2 && c == 1))
                    objTable.setItem(r, c, new QTableWidgetItem(QString("%1%2").arg(QChar('A' + c)).arg(r + 1)));
            }
        }
        objTable.SetCopyColumnOnly(columnOnly);
        // Sets the current cell without selecting it, then clears what is selected, so that the
        // ranges below are the whole selection.
        objTable.setCurrentCell(current[0], current[1], QItemSelectionModel::NoUpdate);
        objTable.clearSelection();
        for (const QList<int> &objRange : ranges)
            objTable.setRangeSelected(QTableWidgetSelectionRange(objRange[0], objRange[1], objRange[2], objRange[3]),
                                      true);
        QApplication::clipboard()->setText(NOT_COPIED);
        QTest::keyClick(&objTable, Qt::Key_C, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QApplication::clipboard()->text(), expect);
    }

    void ctrlASelectsEveryCell()
    {
        CKvTableWidget objTable;
        objTable.InitColumns(s_arrColumns, 4);
        objTable.setRowCount(5);
        QTest::keyClick(&objTable, Qt::Key_A, Qt::ControlModifier);
        // 5 rows by 4 columns. No items were set, so the count also shows that cells without an
        // item are selected.
        QCOMPARE(objTable.selectionModel()->selectedIndexes().size(), 20);
    }

    void blockCopyTextRule_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QString>("expect");
        QTest::newRow("one cell") << 1 << 1 << QList<int>{2} << "r1c2\n";
        QTest::newRow("block") << 0 << 1 << QList<int>{0, 1} << "r0c0\tr0c1\nr1c0\tr1c1\n";
        // Column 9 yields an empty text, but its tab is kept so that later columns stay aligned.
        // Columns are taken in the order of the list, here 0, 9, 1.
        QTest::newRow("empty cell keeps its tab") << 3 << 3 << QList<int>{0, 9, 1} << "r3c0\t\tr3c1\n";
        // Four rows without columns give no text at all, not four empty lines.
        QTest::newRow("no columns") << 0 << 3 << QList<int>{} << "";
        QTest::newRow("inverted rows") << 3 << 1 << QList<int>{0} << "";
    }
    void blockCopyTextRule()
    {
        QFETCH(int, top);
        QFETCH(int, bottom);
        QFETCH(QList<int>, columns);
        QFETCH(QString, expect);
        // The rule gets its cell texts through a callback, so it can be tested without a table.
        const QString strGot = BlockCopyText(top, bottom, columns.toVector(), [](int r, int c) {
            return c == 9 ? QString() : QString("r%1c%2").arg(r).arg(c);
        });
        QCOMPARE(strGot, expect);
    }

    void viewCopyJoinsSelectedCells_data()
    {
        QTest::addColumn<QList<int>>("block"); // {top, left, bottom, right}; empty: nothing selected
        QTest::addColumn<QString>("expect");
        QTest::newRow("two by two block") << QList<int>{0, 0, 1, 1} << "A1\tB1\nA2\tB2\n";
        QTest::newRow("one column") << QList<int>{0, 2, 2, 2} << "C1\nC2\nC3\n";
        QTest::newRow("one row") << QList<int>{1, 0, 1, 2} << "A2\tB2\tC2\n";
        // Qt's own copy of the current cell.
        QTest::newRow("nothing selected") << QList<int>{} << "C3";
    }
    void viewCopyJoinsSelectedCells()
    {
        QFETCH(QList<int>, block);
        QFETCH(QString, expect);
        QStandardItemModel objModel(3, 3);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                objModel.setItem(r, c, new QStandardItem(QString("%1%2").arg(QChar('A' + c)).arg(r + 1)));
        }
        CKvTableView objView;
        objView.setModel(&objModel);
        CKvTableView::SetDefaultStyle(&objView);
        // Current cell C3, for the row without a selection. clearSelection() does not reset it.
        objView.setCurrentIndex(objModel.index(2, 2));
        objView.clearSelection();
        if (!block.isEmpty())
            objView.selectionModel()->select(
                QItemSelection(objModel.index(block[0], block[1]), objModel.index(block[2], block[3])),
                QItemSelectionModel::Select);
        QApplication::clipboard()->setText(NOT_COPIED);
        QTest::keyClick(&objView, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), expect);
    }

    void indexListCopyTextRule_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("expect");
        QTest::newRow("none") << QList<int>{} << "";
        QTest::newRow("one") << QList<int>{4} << "t0\n";
        QTest::newRow("same row joined by tabs") << QList<int>{1, 1, 1} << "t0\tt1\tt2\n";
        // Rows are compared with the one just before and are not gathered: the last cell is in row
        // 1 again, like the first, and still gets a line of its own.
        QTest::newRow("row change starts a line") << QList<int>{1, 2, 2, 1} << "t0\nt1\tt2\nt3\n";
    }
    void indexListCopyTextRule()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, expect);
        QVector<QPair<int, QString>> objCells;
        for (int i = 0; i < rows.size(); ++i)
            objCells.append({rows[i], QString("t%1").arg(i)});
        QCOMPARE(IndexListCopyText(objCells), expect);
    }

    void defaultViewStyle()
    {
        CKvTableView objView;
        CKvTableView::SetDefaultStyle(&objView);
        QVERIFY(objView.verticalHeader()->isHidden());
        QCOMPARE(objView.verticalHeader()->defaultSectionSize(), 30);
        QVERIFY(objView.showGrid());
        QVERIFY(objView.alternatingRowColors());
        // Checks just the beginning of the header style sheet, so what follows it can change
        // without breaking this test.
        QVERIFY(objView.horizontalHeader()->styleSheet().startsWith("QHeaderView::section{background-color:white;"));
    }

    void tableWidthIsCapped_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<int>("expectMax");
        // The columns add up to 400 and the cap without a bar is 402. A bar that is always on adds
        // 20; added on both shows, it would make 442.
        QTest::newRow("scroll bar always on") << int(Qt::ScrollBarAlwaysOn) << 422;
        QTest::newRow("scroll bar as needed") << int(Qt::ScrollBarAsNeeded) << 402;
    }
    void tableWidthIsCapped()
    {
        QFETCH(int, policy);
        QFETCH(int, expectMax);
        static const TBL_COLUMN_CFG_S arrCols[] = {{0, 150, false, false, 116}, {1, 250, true, false, 207}};
        CKvTableWidget objTable;
        objTable.InitColumns(arrCols, 2);
        // This is the cap straight after InitColumns(). The policy is set later, so the room for
        // the bar has to be added when the table is shown.
        QCOMPARE(objTable.maximumWidth(), 402);
        QCOMPARE(objTable.columnWidth(0), 150);
        QCOMPARE(objTable.horizontalHeaderItem(1)->text(), GetMsgText(207));
        objTable.setVerticalScrollBarPolicy(Qt::ScrollBarPolicy(policy));
        // Shown, hidden and shown again: the scroll bar room is added once.
        objTable.show();
        objTable.hide();
        objTable.show();
        // Asks for far more than the cap, so the last check fails if the maximum is not enforced.
        objTable.resize(1000, 300);
        QApplication::processEvents();
        QCOMPARE(objTable.maximumWidth(), expectMax);
        QVERIFY(objTable.width() <= expectMax);
    }

    void delegateWidensNumericEditorsAndReportsEdits()
    {
        CKvTableWidget objTable;
        objTable.InitColumns(s_arrColumns, 4);
        objTable.setRowCount(3);
        auto *pItem = new QTableWidgetItem;
        // A double under the edit role is what makes Qt's default editor factory create a
        // QDoubleSpinBox.
        pItem->setData(Qt::EditRole, 1.5);
        objTable.setItem(2, 3, pItem);
        auto *pDelegate = qobject_cast<CTblItemDelegate *>(objTable.itemDelegate());
        QVERIFY(pDelegate != nullptr);
        const QModelIndex objIndex = objTable.model()->index(2, 3);
        QWidget *pEditor = pDelegate->createEditor(objTable.viewport(), QStyleOptionViewItem(), objIndex);
        auto *pSpin = qobject_cast<QDoubleSpinBox *>(pEditor);
        QVERIFY(pSpin != nullptr);
        pDelegate->setEditorData(pEditor, objIndex);
        // A QDoubleSpinBox starts with two decimals and rounds to them, so without the nine set by
        // the delegate 0.123456789 would be stored as 0.12.
        QCOMPARE(pSpin->decimals(), 9);
        QCOMPARE(pSpin->buttonSymbols(), QAbstractSpinBox::NoButtons);
        QSignalSpy objEdited(&objTable, &CKvTableWidget::siCellEdited);
        pSpin->setValue(0.123456789);
        // Called directly in place of a user committing the editor. The editor was made by hand
        // too, so this test deletes it at the end.
        pDelegate->setModelData(pEditor, objTable.model(), objIndex);
        QCOMPARE(pItem->data(Qt::EditRole).toDouble(), 0.123456789);
        // Reported also when the value stays the same.
        pDelegate->setModelData(pEditor, objTable.model(), objIndex);
        QCOMPARE(objEdited.count(), 2);
        // The signal arguments are the row and the column of the index, 2 and 3.
        QCOMPARE(objEdited.at(0), (QList<QVariant>{2, 3}));
        delete pEditor;
    }

    void cellTextsFitOrShowWholeInTheirToolTip_data()
    {
        QTest::addColumn<QString>("strText");
        QTest::addColumn<bool>("bToolTip");
        QTest::newRow("fits at the table's font") << "Line" << false;
        // The column is 4 pixels wider than this text, yet it must count as not fitting: the room
        // needed includes the margins of the cell, not just the glyphs.
        QTest::newRow("a little too wide keeps its font") << "Square Wave" << true;
        QTest::newRow("far too wide") << "A name far too long for this column" << true;
    }

    void cellTextsFitOrShowWholeInTheirToolTip()
    {
        QFETCH(QString, strText);
        QFETCH(bool, bToolTip);
        CKvTableWidget objTable;
        objTable.InitColumns(s_arrColumns, 4);
        objTable.setRowCount(1);
        objTable.setItem(0, COL_NAME, new QTableWidgetItem(strText));
        // "Square Wave" is a little wider than this column at the program's font.
        objTable.setColumnWidth(COL_NAME, QFontMetrics(objTable.font()).horizontalAdvance("Square Wave") + 4);
        objTable.resize(500, 200);
        objTable.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objTable));
        auto *pDelegate = qobject_cast<CTblItemDelegate *>(objTable.itemDelegate());
        const QModelIndex objIndex = objTable.model()->index(0, COL_NAME);
        // The style option is filled by hand as the view would do it for painting. TextFits() and
        // CellFont() are asked about this rectangle and font.
        QStyleOptionViewItem objOption;
        objOption.initFrom(objTable.viewport());
        objOption.widget = &objTable;
        objOption.font = objTable.font();
        objOption.rect = objTable.visualRect(objIndex);
        QCOMPARE(pDelegate->TextFits(objOption, objIndex), !bToolTip);
        // Drawn in the table's font, as its neighbours are, fitting or not.
        QCOMPARE(pDelegate->CellFont(objOption, objIndex), objTable.font());

        // The tool tip belongs to the whole application. It is dismissed before and after the
        // check so that one row's tip is not mistaken for the next one's.
        QToolTip::hideText();
        // A help event carries both a local and a global position. It goes to the viewport, where
        // an item view receives its tool tip events.
        QHelpEvent objHelp(QEvent::ToolTip, objOption.rect.center(), objTable.viewport()->mapToGlobal(objOption.rect.center()));
        QApplication::sendEvent(objTable.viewport(), &objHelp);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), bToolTip ? strText : QString());
        QToolTip::hideText();
    }

    void checkItemHelpers_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("Chinese") << 0;
        QTest::newRow("English") << 1;
    }
    void checkItemHelpers()
    {
        QFETCH(int, language);
        LanguageScope objLang(language);
        // These items never enter a table, which would own them, so the scoped pointers delete
        // them.
        QScopedPointer<QTableWidgetItem> pOn(CKvTableWidget::NewCheckItem(true, true));
        QScopedPointer<QTableWidgetItem> pOff(CKvTableWidget::NewCheckItem(false, false));
        QCOMPARE(pOn->text(), GetMsgText(312));
        // Checkable and enabled, nothing else: the cell can be neither selected nor edited as
        // text. The disabled variant has no flags at all.
        QCOMPARE(pOn->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        QCOMPARE(pOn->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
        QVERIFY(CKvTableWidget::IsItemChecked(pOn.data()));
        QCOMPARE(pOff->text(), GetMsgText(313));
        QCOMPARE(pOff->flags(), Qt::NoItemFlags);
        QCOMPARE(pOff->checkState(), Qt::Unchecked);
        QVERIFY(!CKvTableWidget::IsItemChecked(pOff.data()));
        // The text decides, not the check state.
        pOff->setCheckState(Qt::Checked);
        QVERIFY(!CKvTableWidget::IsItemChecked(pOff.data()));
        // A null item reads as unchecked, and setting one has no effect, so callers may pass the
        // result of item() for an empty cell.
        QVERIFY(!CKvTableWidget::IsItemChecked(nullptr));
        CKvTableWidget::SetItemChecked(nullptr, true);

        CKvTableWidget objTable;
        objTable.setRowCount(2);
        objTable.setColumnCount(2);
        objTable.setItem(1, 1, CKvTableWidget::NewCheckItem(true, false));
        objTable.SetCellChecked(1, 1, true);
        QVERIFY(objTable.IsCellChecked(1, 1));
        objTable.SetCellChecked(0, 0, true); // no item: nothing
        QVERIFY(!objTable.IsCellChecked(0, 0));
        // The attempt to check an empty cell must not create an item as a side effect.
        QVERIFY(objTable.item(0, 0) == nullptr);
    }

    void comboBoxShowsItemsAndReportsValues_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("curID");
        QTest::addColumn<bool>("showID");
        QTest::addColumn<QStringList>("expectTexts");
        QTest::addColumn<int>("expectIndex");
        QTest::addColumn<int>("expectID");

        QTest::newRow("name with value") << QList<int>{3} << QStringList{"Holding"} << 3 << true
                                         << QStringList{"Holding-3"} << 0 << 3;
        QTest::newRow("name only") << QList<int>{1, 2} << QStringList{"a", "b"} << 2 << false
                                   << QStringList{"a", "b"} << 1 << 2;
        // Entries 0 and 1 both have the value 1, and the later of them becomes current.
        QTest::newRow("last equal value wins") << QList<int>{1, 1, 0} << QStringList{"x", "y", "z"} << 1 << false
                                               << QStringList{"x", "y", "z"} << 1 << 1;
        QTest::newRow("no value matches") << QList<int>{1, 2} << QStringList{"a", "b"} << 9 << false
                                          << QStringList{"a", "b"} << -1 << -1;
        // 65535 is what -1 becomes in 16 bits. The values must be compared without narrowing, or
        // this entry would match. Its text is the name, a hyphen and the value -1, hence the two
        // hyphens.
        QTest::newRow("negative value never current") << QList<int>{-1, 5} << QStringList{"neg", "five"} << 65535
                                                      << true << QStringList{"neg--1", "five-5"} << -1 << -1;
        // 65539 is 65536 + 3, so cut to 16 bits it would equal the wanted ID 3. It must not become
        // current.
        QTest::newRow("value above 65535 never current") << QList<int>{65539} << QStringList{"big"} << 3 << false
                                                         << QStringList{"big"} << -1 << -1;
        QTest::newRow("empty list") << QList<int>{} << QStringList{} << 0 << false << QStringList{} << -1 << -1;
    }
    void comboBoxShowsItemsAndReportsValues()
    {
        QFETCH(QList<int>, values);
        QFETCH(QStringList, names);
        QFETCH(int, curID);
        QFETCH(bool, showID);
        QFETCH(QStringList, expectTexts);
        QFETCH(int, expectIndex);
        QFETCH(int, expectID);

        QList<DATA_ENUM_ITEM_S> objItems;
        for (int i = 0; i < values.size(); ++i)
            objItems.append({values[i], names[i], 0});
        CPubComboBox objBox;
        QSignalSpy objUser(&objBox, &CPubComboBox::siUserIndexChanged);
        objBox.SetItemList(objItems, quint16(curID), showID);
        QStringList objTexts;
        for (int i = 0; i < objBox.count(); ++i)
            objTexts.append(objBox.itemText(i));
        QCOMPARE(objTexts, expectTexts);
        QCOMPARE(objBox.currentIndex(), expectIndex);
        QCOMPARE(objBox.GetCurrItemID(), expectID);
        // Filling the box and choosing the current entry must not look like a choice made by the
        // user.
        QCOMPARE(objUser.count(), 0);

        // A user's choice reports the item's value, not the entry index.
        if (objBox.count() > 0) {
            objBox.setCurrentIndex(objBox.count() - 1);
            // If the last entry was current already, setCurrentIndex() changes nothing and no
            // signal is due. Where a signal comes, it carries the full value, 65539 in the row
            // with the large one.
            if (expectIndex != objBox.count() - 1) {
                QCOMPARE(objUser.count(), 1);
                QCOMPARE(objUser.at(0).at(0).toInt(), values.last());
            }
        }
    }

    void comboBoxIgnoresTheWheel()
    {
        CPubComboBox objBox;
        // ID 1 selects the middle entry, which leaves room to move either way. At an end of the
        // list, one wheel direction would have no effect in any case.
        objBox.SetItemList({{0, "a", 0}, {1, "b", 0}, {2, "c", 0}}, 1, false);
        objBox.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objBox));
        QSignalSpy objUser(&objBox, &CPubComboBox::siUserIndexChanged);
        // One notch up, one down and two down, as a notch is 120. A plain QComboBox would change
        // its entry.
        for (int nDelta : {120, -120, -240}) {
            QWheelEvent objWheel(QPointF(5, 5), objBox.mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, nDelta),
                                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&objBox, &objWheel);
        }
        QCOMPARE(objBox.currentIndex(), 1);
        QCOMPARE(objUser.count(), 0);
    }

    void comboBoxTakesEnumerationTable()
    {
        LanguageScope objLang(1);
        CPubComboBox objBox;
        objBox.SetEnumItems(1, 2);
        QCOMPARE(objBox.count(), 4);
        // The text equals the message alone, so the enumeration form does not append the value as
        // the name-with-value form does.
        QCOMPARE(objBox.currentText(), GetMsgText(143));
        QCOMPARE(objBox.GetCurrItemID(), 2);
        // An unknown table has to remove the four earlier entries, so that no old value can still
        // be read as the current ID.
        objBox.SetEnumItems(9999, 0); // unknown table: empty
        QCOMPARE(objBox.count(), 0);
        QCOMPARE(objBox.GetCurrItemID(), -1);
    }
};

// Creates the application object that the widgets, the clipboard and the tool tip need, and runs
// the slots. The .moc include follows because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstWidgetsTable)
#include "tst_widgetstable.moc"
