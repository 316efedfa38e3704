// The data table at the size of a large device table, 50,000 rows by 24
// columns: filling it, ticking and unticking a whole check column by a
// header double click, copying the whole table with Ctrl+C, stepping a
// search through its matches, and the cost of one repaint of the visible
// part (the table must stay responsive). Prints figures only.
//
// Usage: bench_widgets [rows, default 50000]

#include "app/msgtable.h"
#include "widgets/kvtablewidget.h"
#include "widgets/searchbox.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QKeyEvent>

#include <cstdio>
#include <functional>

namespace {

// Takes one table through a fixed sequence of user actions and times each with Millis, all in the
// GUI thread. The steps build on one another: the fill decides which rows the search can find,
// showing the table gives it a layout to paint, and later steps work on the state the earlier ones
// leave. Actions are sent as signals, key events or direct slot calls that finish before they
// return, so the clock covers their whole work.
constexpr int COLUMNS = 24;
constexpr int COL_CHECK = 0;
constexpr int COL_NAME = 1;
// One name in MATCH_EVERY carries the searched word.
constexpr int MATCH_EVERY = 1000;

TBL_COLUMN_CFG_S s_arrColumns[COLUMNS];

double Millis(const std::function<void()> &fnBody)
{
    QElapsedTimer objTimer;
    objTimer.start();
    fnBody();
    return double(objTimer.nsecsElapsed()) / 1e6;
}

// repaint() paints at once, whereas update() would merge the requests into one later paint. The
// result is the mean of nTimes full paints of the viewport.
double RepaintMillis(CKvTableWidget &objTable, int nTimes)
{
    return Millis([&]() {
               for (int i = 0; i < nTimes; ++i)
                   objTable.viewport()->repaint();
           })
           / nTimes;
}

// sendEvent runs the widget's handler before it returns, so the caller can time it and use its
// effect straight away.
void PressCtrl(QWidget &objWidget, Qt::Key enKey)
{
    QKeyEvent objPress(QEvent::KeyPress, enKey, Qt::ControlModifier);
    QApplication::sendEvent(&objWidget, &objPress);
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to happen before QApplication is constructed, which is when the platform plugin is
    // chosen. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication objApp(argc, argv);
    const int nRows = argc > 1 ? QString(argv[1]).toInt() : 50000;

    for (int c = 0; c < COLUMNS; ++c)
        s_arrColumns[c] = {c, 80, c == COL_CHECK, false, 114};
    CKvTableWidget objTable;
    objTable.InitColumns(s_arrColumns, COLUMNS);
    // A resize is clamped to the maximum width, so the limit is lifted first to let the table
    // reach 1400 pixels.
    objTable.setMaximumWidth(QWIDGETSIZE_MAX);
    objTable.resize(1400, 900);

    // The table is not yet shown, so this is the cost of creating and storing items without
    // painting. Rows must exist before setItem can place anything in them, and the table then owns
    // the items.
    const double fFill = Millis([&]() {
        objTable.setRowCount(nRows);
        for (int r = 0; r < nRows; ++r) {
            objTable.setItem(r, COL_CHECK, CKvTableWidget::NewCheckItem(true, false));
            // Rows 500, 1500, 2500 and so on get the searched word, 50 of them in 50,000 rows.
            const QString strName = r % MATCH_EVERY == MATCH_EVERY / 2 ? QString("Boiler temp %1").arg(r)
                                                                       : QString("Point %1").arg(r);
            objTable.setItem(r, COL_NAME, new QTableWidgetItem(strName));
            for (int c = 2; c < COLUMNS; ++c)
                objTable.setItem(r, c, new QTableWidgetItem(QString::number(r * COLUMNS + c)));
        }
    });
    // The first layout and paint are worked off here, so they do not fall into the first repaint
    // figure.
    objTable.show();
    QApplication::processEvents();
    std::printf("table %d rows x %d columns\n", nRows, COLUMNS);
    std::printf("fill:                         %9.1f ms\n", fFill);

    std::printf("repaint, top:                 %9.2f ms\n", RepaintMillis(objTable, 20));
    objTable.verticalScrollBar()->setValue(objTable.verticalScrollBar()->maximum() / 2);
    std::printf("repaint, middle:              %9.2f ms\n", RepaintMillis(objTable, 20));

    int nEdits = 0;
    // The counter runs on through both double clicks, which is why its value is saved between
    // them.
    QObject::connect(&objTable, &CKvTableWidget::siCellEdited, [&]() { ++nEdits; });
    const double fTickAll = Millis([&]() { emit objTable.horizontalHeader()->sectionDoubleClicked(COL_CHECK); });
    // Samples the first and last rows, and has to do so before the second double click clears the
    // column.
    const bool bAllTicked = objTable.IsCellChecked(0, COL_CHECK) && objTable.IsCellChecked(nRows - 1, COL_CHECK);
    const int nTickEdits = nEdits;
    const double fUntickAll = Millis([&]() { emit objTable.horizontalHeader()->sectionDoubleClicked(COL_CHECK); });
    std::printf("header double click, tick all:%9.1f ms (%d cell edits, all ticked: %s)\n", fTickAll, nTickEdits,
                bAllTicked ? "yes" : "no");
    std::printf("header double click, untick:  %9.1f ms\n", fUntickAll);
    std::printf("repaint after tick-all:       %9.2f ms\n", RepaintMillis(objTable, 20));

    QString strCopied;
    // The copy depends on the selection made just before it, and reading the text back from the
    // clipboard is timed too.
    const double fCopy = Millis([&]() {
        PressCtrl(objTable, Qt::Key_A);
        PressCtrl(objTable, Qt::Key_C);
        strCopied = QApplication::clipboard()->text();
    });
    std::printf("Ctrl+A, Ctrl+C whole table:   %9.1f ms (%lld characters)\n", fCopy, qint64(strCopied.size()));
    // Drops the selection of the whole table so that it does not carry over into the search
    // figures.
    objTable.clearSelection();

    CSearchBox objSearch;
    objSearch.SetSearchTable(&objTable, COL_NAME);
    // Lower case on purpose of the count below: the names say Boiler, so nMatches holds for a
    // search that ignores case.
    objSearch.LineEdit()->setText("boiler");
    // One match per full thousand, plus one if the rest reaches past offset 500: 1501 rows give 1
    // + 1 = 2 (rows 500 and 1500), while 1500 rows give 1.
    const int nMatches = nRows / MATCH_EVERY + (nRows % MATCH_EVERY > MATCH_EVERY / 2 ? 1 : 0);
    const int nSteps = nMatches + 1; // every match, then the reset
    const double fSearch = Millis([&]() {
        for (int i = 0; i < nSteps; ++i)
            objSearch.slDoFind();
    });
    std::printf("search stepping:              %9.2f ms per step (%d matches and the reset)\n",
                fSearch / qMax(nSteps, 1), nMatches);
    // Neither kind of name contains this text, so the call has no match to stop at.
    objSearch.LineEdit()->setText("no such name");
    std::printf("search without a match:       %9.2f ms\n", Millis([&]() { objSearch.slDoFind(); }));
    return 0;
}
