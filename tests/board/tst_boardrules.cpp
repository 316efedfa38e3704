/*
 * Checks the value, geometry and colour rules behind the board editor: correcting typed values,
 * sizing and moving the selection frame, sharing a table's width among its columns and choosing
 * readable list colours. The functions under test take plain values and return plain values, so no
 * board, chip or project is built here. A slot ending in _data fills a table of inputs and
 * expected results, and the slot with the same name minus that ending runs once per row and
 * compares. The geometry tests share their numbers: a margin of 5 around the chip, a least chip
 * size of 30 and a move label that widens the frame.
 */
#include "board/boardeditrules.h"
#include "board/chipcolumnfit.h"
#include "board/chippopupcolors.h"
#include "board/selectframegeometry.h"

#include <QTest>

// Qt Test runs the private slots as tests and finds a table by name, so a test and its _data slot
// must be renamed together; without its table a test has no row for QFETCH to read.
// handlesSitAtEdgesAndCorners has one fixed case and needs no table.
class TestBoardRules : public QObject
{
    Q_OBJECT

private slots:
    void standardRowTypedValueClamped_data();
    void standardRowTypedValueClamped();
    void refreshSecondsBecomeWholeTicks_data();
    void refreshSecondsBecomeWholeTicks();
    void ticksShownAsSecondsWithOneDecimal_data();
    void ticksShownAsSecondsWithOneDecimal();
    void parameterValueKeptWithinItsBounds_data();
    void parameterValueKeptWithinItsBounds();
    void pageSizeAndNameCorrected_data();
    void pageSizeAndNameCorrected();
    void colourTextParsedOrDefault_data();
    void colourTextParsedOrDefault();
    void frameSizeAroundChip_data();
    void frameSizeAroundChip();
    void handlesSitAtEdgesAndCorners();
    void movedFrameStaysOnBoard_data();
    void movedFrameStaysOnBoard();
    void resizedChipStaysOnBoard_data();
    void resizedChipStaysOnBoard();
    void draggedHandleGivesTargetGeometry_data();
    void draggedHandleGivesTargetGeometry();
    void tableColumnsShareTheWidth_data();
    void tableColumnsShareTheWidth();
    void dropDownListReadsOnItsBackground_data();
    void dropDownListReadsOnItsBackground();
};

// Rows 0 to 3 are the geometry fields and row 4 is the refresh period in seconds. A bad geometry
// value falls to "0", while a bad period goes to "1.0" and not to the 0.1 limit, so "0.05" gives
// "1.0".
void TestBoardRules::standardRowTypedValueClamped_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("negative left") << 0 << "-20" << "0";
    QTest::newRow("negative top") << 1 << "-1" << "0";
    QTest::newRow("width kept") << 2 << "120" << "120";
    QTest::newRow("height not a number") << 3 << "tall" << "0";
    QTest::newRow("period below 0.1") << 4 << "0.05" << "1.0";
    QTest::newRow("period negative") << 4 << "-3" << "1.0";
    QTest::newRow("period not a number") << 4 << "fast" << "1.0";
    // An acceptable text comes back as typed, not reformatted to one decimal. Cutting it to whole
    // ticks is left to RefreshSecondsToTicks, where 0.15 becomes 1.
    QTest::newRow("period 0.15 kept as typed") << 4 << "0.15" << "0.15";
    QTest::newRow("period 0.1 kept") << 4 << "0.1" << "0.1";
}

void TestBoardRules::standardRowTypedValueClamped()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(ClampChipStdText(row, typed), shown);
}

// A tick is a tenth of a second. The fraction of a tick is cut, not rounded, and the result is
// held between 1 and INT_MAX.
void TestBoardRules::refreshSecondsBecomeWholeTicks_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<int>("ticks");
    QTest::newRow("1.0") << "1.0" << 10;
    // 0.15 s is 1.5 ticks; rounding to nearest would give 2 here, and 3 for the 0.25 row.
    QTest::newRow("0.15 drops the half tick") << "0.15" << 1;
    QTest::newRow("0.25") << "0.25" << 2;
    // Half a tick is cut to 0 and then raised to 1. Text that is no number ends at the same
    // minimum.
    QTest::newRow("0.05 at least one tick") << "0.05" << 1;
    QTest::newRow("not a number") << "abc" << 1;
    // Neither 2.3 nor 0.7 is exact in binary, and both doubles lie just below the decimal value. A
    // cut that let this error through would give 22 and 6.
    QTest::newRow("2.3 stays 23") << "2.3" << 23;
    QTest::newRow("0.7 stays 7") << "0.7" << 7;
    QTest::newRow("one hour") << "3600" << 36000;
    // A double beyond the range of int must be limited before the conversion, because converting
    // it directly is undefined in C++.
    QTest::newRow("absurdly long") << "1e30" << INT_MAX;
}

void TestBoardRules::refreshSecondsBecomeWholeTicks()
{
    QFETCH(QString, seconds);
    QFETCH(int, ticks);
    QCOMPARE(RefreshSecondsToTicks(seconds), ticks);
}

// The way back from ticks to text has the same minimum of one tick, so 0 and -4 both show "0.1".
// 23 shows "2.3", which RefreshSecondsToTicks turns into 23 again.
void TestBoardRules::ticksShownAsSecondsWithOneDecimal_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("seconds");
    QTest::newRow("10") << 10 << "1.0";
    QTest::newRow("5") << 5 << "0.5";
    QTest::newRow("1") << 1 << "0.1";
    QTest::newRow("0 shown as one tick") << 0 << "0.1";
    QTest::newRow("negative shown as one tick") << -4 << "0.1";
    QTest::newRow("23") << 23 << "2.3";
}

void TestBoardRules::ticksShownAsSecondsWithOneDecimal()
{
    QFETCH(int, ticks);
    QFETCH(QString, seconds);
    QCOMPARE(TicksToSecondsText(ticks), seconds);
}

// Kind 2 is compared as an integer and kind 3 as a real. The bounds are texts, as in the chip's
// parameter table; both are inclusive, and an empty one sets no limit on its side.
void TestBoardRules::parameterValueKeptWithinItsBounds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("page id 0") << 2 << "1" << "9999" << "0" << "1";
    // Compared as text, "12000" would sort before "9999" and pass; as numbers it is cut to the
    // maximum.
    QTest::newRow("page id 12000") << 2 << "1" << "9999" << "12000" << "9999";
    QTest::newRow("page id in range") << 2 << "1" << "9999" << "42" << "42";
    QTest::newRow("radius 150 to 100") << 2 << "0" << "100" << "150" << "100";
    QTest::newRow("integer max 100: 250") << 2 << "0" << "100" << "250" << "100";
    QTest::newRow("no bounds taken as typed") << 2 << "" << "" << "-77" << "-77";
    QTest::newRow("min only raises 0") << 2 << "1" << "" << "0" << "1";
    QTest::newRow("min only takes 500") << 2 << "1" << "" << "500" << "500";
    QTest::newRow("integers compare as integers") << 2 << "0" << "3" << "3" << "3";
    // Read as integers, 2.75 and 2.5 would both be 2 and the value would slip through. The next
    // row does the same at the lower bound, where 0.25 and 0.5 would both be 0.
    QTest::newRow("reals compare as reals") << 3 << "0.5" << "2.5" << "2.75" << "2.5";
    QTest::newRow("real below min") << 3 << "0.5" << "2.5" << "0.25" << "0.5";
}

void TestBoardRules::parameterValueKeptWithinItsBounds()
{
    QFETCH(int, kind);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    CHIP_EXTRO_PARA_S stPara;
    stPara.nEditType = kind;
    stPara.strMin = min;
    stPara.strMax = max;
    QCOMPARE(ClampExtroParaText(stPara, typed), stored);
}

// Widths are kept in 100 to 60000 and heights in 100 to 50000, so 60000 is a valid width but is
// cut as a height. An empty name becomes "Page".
void TestBoardRules::pageSizeAndNameCorrected_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("keptWidth");
    QTest::addColumn<int>("keptHeight");
    QTest::addColumn<QString>("keptName");
    QTest::newRow("width 50") << 50 << 1080 << "A" << 100 << 1080 << "A";
    QTest::newRow("width 70000") << 70000 << 1080 << "A" << 60000 << 1080 << "A";
    QTest::newRow("height 60000") << 1920 << 60000 << "A" << 1920 << 50000 << "A";
    QTest::newRow("height 99") << 1920 << 99 << "A" << 1920 << 100 << "A";
    QTest::newRow("negative sizes") << -5 << -5 << "A" << 100 << 100 << "A";
    QTest::newRow("cleared name") << 1920 << 1080 << "" << 1920 << 1080 << "Page";
}

void TestBoardRules::pageSizeAndNameCorrected()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, name);
    QFETCH(int, keptWidth);
    QFETCH(int, keptHeight);
    QFETCH(QString, keptName);
    QCOMPARE(ClampPageWidth(width), keptWidth);
    QCOMPARE(ClampPageHeight(height), keptHeight);
    QCOMPARE(PageNameOrDefault(name), keptName);
}

// Each row goes through ColorFromText and back through ColorToText, which writes alpha first and
// hex digits in upper case. Six digits carry no alpha and come back opaque: "#007F7E" gives
// "#FF007F7E".
void TestBoardRules::colourTextParsedOrDefault_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored"); // ColorToText of the parsed colour
    QTest::newRow("#AARRGGBB") << "#80FF0000" << "#80FF0000";
    QTest::newRow("mixed case") << "#FF20c080" << "#FF20C080";
    QTest::newRow("six digits opaque") << "#007F7E" << "#FF007F7E";
    QTest::newRow("empty gives default") << "" << "#FF010203";
    QTest::newRow("garbage gives default") << "not a colour" << "#FF010203";
    // The text begins with a colour name, but it must be a colour as a whole; nothing of the rest
    // may reach the result.
    QTest::newRow("style sheet injection gives default") << "red;} QWidget{background:url(x)" << "#FF010203";
    QTest::newRow("bad hex gives default") << "#GG0000" << "#FF010203";
}

void TestBoardRules::colourTextParsedOrDefault()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    // The fallback 1, 2, 3 differs from black, so a row that expects it cannot pass merely because
    // a failed parse left a black colour.
    QCOMPARE(ColorToText(ColorFromText(text, QColor(1, 2, 3))), stored);
}

// The frame adds 5 on every side, so 200 x 100 gives 210 x 110. A move label adds its full width
// on top: 200 + 10 + 35 = 245.
void TestBoardRules::frameSizeAroundChip_data()
{
    QTest::addColumn<QSize>("chip");
    QTest::addColumn<int>("labelWidth");
    QTest::addColumn<int>("labelHeight");
    QTest::addColumn<QSize>("frame");
    QTest::newRow("plain") << QSize(200, 100) << 0 << 0 << QSize(210, 110);
    QTest::newRow("move label widens") << QSize(200, 100) << 35 << 35 << QSize(245, 110);
    // A low chip with a label gets extra height: 70 here, where the last row gives the same chip
    // 30 without a label. A 100 high chip with this label stays at the usual 110.
    QTest::newRow("move label, 20 high chip") << QSize(100, 20) << 35 << 35 << QSize(145, 70);
    // The label's own height is a lower limit too: 90 is more than the 70 of the row above, so the
    // frame takes 90.
    QTest::newRow("taller label sets minimum") << QSize(100, 20) << 35 << 90 << QSize(145, 90);
    QTest::newRow("small chip without label") << QSize(100, 20) << 0 << 0 << QSize(110, 30);
}

void TestBoardRules::frameSizeAroundChip()
{
    QFETCH(QSize, chip);
    QFETCH(int, labelWidth);
    QFETCH(int, labelHeight);
    QFETCH(QSize, frame);
    QCOMPARE(SelectFrameSize(chip, labelWidth, labelHeight), frame);
}

void TestBoardRules::handlesSitAtEdgesAndCorners()
{
    // Chip 200 x 101: W = 210, H = 111, halves by integer division.
    const QList<QRectF> lstRects = SelectHandleRects(QSize(200, 101));
    // The order is left, right, top, bottom, then top left, top right, bottom left, bottom right,
    // and a handle's index is its position in this list. The 6 wide handles lie inside the frame:
    // 210 - 6 = 204 and 111 - 6 = 105, with the middle ones at 102 and, since 111 is odd, at 52.
    const QList<QRectF> lstExpected = {
        QRectF(0, 52, 6, 6),  QRectF(204, 52, 6, 6), QRectF(102, 0, 6, 6), QRectF(102, 105, 6, 6),
        QRectF(0, 0, 6, 6),   QRectF(204, 0, 6, 6),  QRectF(0, 105, 6, 6), QRectF(204, 105, 6, 6),
    };
    QCOMPARE(lstRects, lstExpected);
    // The point lies in the last rectangle, which starts at (204, 105). A point inside the frame
    // but on no handle gives -1.
    QCOMPARE(SelectHandleAt(lstRects, QPointF(207, 108)), int(SELECT_HANDLE_BOTTOM_RIGHT));
    QCOMPARE(SelectHandleAt(lstRects, QPointF(100, 50)), -1);
}

void TestBoardRules::movedFrameStaysOnBoard_data()
{
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("pos");
    // Board 800 x 600.
    QTest::newRow("inside") << QPoint(100, 50) << QSize(210, 110) << QPoint(100, 50);
    QTest::newRow("negative position") << QPoint(-5, -7) << QSize(210, 110) << QPoint(0, 0);
    // The whole frame must fit, not just its corner: 800 - 210 = 590 and 600 - 110 = 490.
    QTest::newRow("past right and bottom") << QPoint(700, 550) << QSize(210, 110) << QPoint(590, 490);
    // When the frame cannot fit, the right edge has the last word: 800 - 900 = -100. Limiting to 0
    // after that step would change this result.
    QTest::newRow("wider than the board") << QPoint(50, 0) << QSize(900, 110) << QPoint(-100, 0);
}

void TestBoardRules::movedFrameStaysOnBoard()
{
    QFETCH(QPoint, target);
    QFETCH(QSize, frame);
    QFETCH(QPoint, pos);
    QCOMPARE(ClampFramePos(target, frame, QSize(800, 600)), pos);
}

// The input mixes two things: x and y are the frame's corner, width and height are the chip's. The
// chip then sits 5 inside the frame, and the frame is 10 larger than the chip.
void TestBoardRules::resizedChipStaysOnBoard_data()
{
    QTest::addColumn<QRect>("wanted");   // frame x, y and chip w, h
    QTest::addColumn<int>("labelWidth");
    QTest::addColumn<QSize>("board");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("chip");
    const QSize objBoard(800, 600);
    QTest::newRow("inside") << QRect(100, 100, 200, 100) << 0 << objBoard << QRect(100, 100, 210, 110)
                            << QRect(105, 105, 200, 100);
    // Dragging the left handle beyond the right edge makes the width negative; the chip stops at
    // 30 and the frame at 40 instead of flipping over.
    QTest::newRow("left handle past right edge stops at 30")
        << QRect(300, 100, -50, 100) << 0 << objBoard << QRect(300, 100, 40, 110) << QRect(305, 105, 30, 100);
    // The 20 that stick out on the left come off the width, 100 - 20 = 80, so the right edge stays
    // at 90 instead of the chip being pushed along.
    QTest::newRow("negative left shrinks width")
        << QRect(-20, 100, 100, 100) << 0 << objBoard << QRect(0, 100, 90, 110) << QRect(5, 105, 80, 100);
    // Taking 50 off a height of 40 gives -10, which the minimum raises to 30.
    QTest::newRow("negative top shrinks height to minimum")
        << QRect(100, -50, 100, 40) << 0 << objBoard << QRect(100, 0, 110, 40) << QRect(105, 5, 100, 30);
    QTest::newRow("right edge past board")
        << QRect(700, 100, 200, 100) << 0 << objBoard << QRect(700, 100, 100, 110) << QRect(705, 105, 90, 100);
    // Only 20 are left to the right of 780, too few for the minimum frame of 40, so the position
    // yields as well: 800 - 40 = 760.
    QTest::newRow("under 30 left: pulled back at minimum size")
        << QRect(780, 100, 200, 100) << 0 << objBoard << QRect(760, 100, 40, 110) << QRect(765, 105, 30, 100);
    QTest::newRow("bottom under 30 left")
        << QRect(100, 590, 100, 100) << 0 << objBoard << QRect(100, 560, 110, 40) << QRect(105, 565, 100, 30);
    // The frame has 100 left; margin and label take 10 and 35 of it, which leaves 55 for the chip.
    QTest::newRow("move label counts in the width")
        << QRect(700, 100, 200, 100) << 35 << objBoard << QRect(700, 100, 100, 110) << QRect(705, 105, 55, 100);
    QTest::newRow("move label: 20 high chip grows to 30, frame 80")
        << QRect(100, 100, 100, 20) << 35 << objBoard << QRect(100, 100, 145, 80) << QRect(105, 105, 100, 30);
    QTest::newRow("oversize chip fits the board")
        << QRect(0, 0, 5000, 4000) << 0 << objBoard << QRect(0, 0, 800, 600) << QRect(5, 5, 790, 590);
    // A frame of 40 cannot fit into 30. Here the left edge wins and x is 0, unlike ClampFramePos,
    // which lets an oversize frame start at a negative x.
    QTest::newRow("board narrower than a minimum frame")
        << QRect(10, 10, 100, 100) << 0 << QSize(30, 600) << QRect(0, 10, 40, 110) << QRect(5, 15, 30, 100);
}

void TestBoardRules::resizedChipStaysOnBoard()
{
    QFETCH(QRect, wanted);
    QFETCH(int, labelWidth);
    QFETCH(QSize, board);
    QFETCH(QRect, frame);
    QFETCH(QRect, chip);
    // The label width is passed as its height too, so the label in these rows is square.
    const SELECT_FRAME_GEOMETRY_S stGeo = ResizeFrameGeometry(
        wanted.x(), wanted.y(), QSize(wanted.width(), wanted.height()), labelWidth, labelWidth, board);
    QCOMPARE(stGeo.objFrame, frame);
    QCOMPARE(stGeo.objChip, chip);
}

// Left and top drags are applied to the geometry as it stands now, right and bottom drags to the
// size at the press. For "left", x is 90 + 10 = 100 and the width 210 - 10 = 200.
void TestBoardRules::draggedHandleGivesTargetGeometry_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<QRect>("target");
    // Pressed with the frame at (100, 50) and the chip 200 x 100; since then
    // the frame stands at (90, 40) and the chip is 210 x 110; drag (+10, +20).
    QTest::newRow("left") << 0 << QRect(100, 50, 200, 100);
    // The width is the pressed 200 plus 10; adding the drag to the current 210 would count earlier
    // movement twice. An edge handle leaves the other axis as it was at the press.
    QTest::newRow("right") << 1 << QRect(100, 50, 210, 100);
    QTest::newRow("top") << 2 << QRect(100, 60, 200, 90);
    QTest::newRow("bottom") << 3 << QRect(100, 50, 200, 120);
    QTest::newRow("top left") << 4 << QRect(100, 60, 200, 90);
    // A corner handle takes the current position for the side it does not move, so x is 90 here
    // and not the pressed 100 of the "right" row.
    QTest::newRow("top right") << 5 << QRect(90, 60, 210, 90);
    QTest::newRow("bottom left") << 6 << QRect(100, 40, 200, 120);
    QTest::newRow("bottom right") << 7 << QRect(90, 40, 210, 120);
}

void TestBoardRules::draggedHandleGivesTargetGeometry()
{
    QFETCH(int, handle);
    QFETCH(QRect, target);
    const QRect objTarget =
        HandleDragTarget(handle, 10, 20, QRect(100, 50, 200, 100), QPoint(90, 40), QSize(210, 110));
    QCOMPARE(objTarget, target);
}

using ColumnFits = QVector<CHIP_COLUMN_FIT_S>;
// addColumn and QFETCH pass values through QMetaType, so this type must be declared before its
// first use as a column.
Q_DECLARE_METATYPE(ColumnFits)

// A name (text) column, a value column and a range (text) column, as the
// table chips have them: {wanted, least, floor, stretch}.
void TestBoardRules::tableColumnsShareTheWidth_data()
{
    QTest::addColumn<ColumnFits>("columns");
    QTest::addColumn<int>("available");
    QTest::addColumn<QVector<int>>("widths");
    // The wanted widths add up to 230, the least widths to 140 and the floors to 92. These sums
    // are the points where the way of sharing changes. The value column has 60 for all three, so
    // it shrinks last.
    const ColumnFits vecChip{{120, 40, 16, false}, {60, 60, 60, true}, {50, 40, 16, false}};
    QTest::newRow("room to spare goes to the value") << vecChip << 300 << QVector<int>{120, 130, 50};
    QTest::newRow("exactly the wanted widths") << vecChip << 230 << QVector<int>{120, 60, 50};
    QTest::newRow("names give way first") << vecChip << 140 << QVector<int>{40, 60, 40};
    // 45 above the least widths, shared 80 : 10 by what each could give.
    QTest::newRow("down towards the least widths") << vecChip << 185 << QVector<int>{80, 60, 45};
    // 112 is 20 above the floors. Both text columns can give 24, so they share the 20 equally and
    // end at 16 + 10 = 26.
    QTest::newRow("below the least, the value still whole") << vecChip << 112 << QVector<int>{26, 60, 26};
    QTest::newRow("floors reached") << vecChip << 92 << QVector<int>{16, 60, 16};
    // 46 is half of the floor sum 92, so every column gets half its floor.
    QTest::newRow("even the value gives way at last") << vecChip << 46 << QVector<int>{8, 30, 8};
    QTest::newRow("nothing to share") << vecChip << 0 << QVector<int>{0, 0, 0};
    QTest::newRow("no stretching column: the last takes the rest")
        << ColumnFits{{50, 20, 10, false}, {50, 20, 10, false}} << 130 << QVector<int>{50, 80};
    // 21 are left over for two stretching columns, and the odd one goes to the first: 61 and 60.
    QTest::newRow("two stretching columns share the rest")
        << ColumnFits{{50, 50, 50, true}, {10, 10, 10, false}, {50, 50, 50, true}} << 131 << QVector<int>{61, 10, 60};
}

void TestBoardRules::tableColumnsShareTheWidth()
{
    QFETCH(ColumnFits, columns);
    QFETCH(int, available);
    QFETCH(QVector<int>, widths);
    const QVector<int> vecWidths = FitChipColumns(columns, available);
    QCOMPARE(vecWidths, widths);
    int nSum = 0;
    for (int nWidth : vecWidths)
        nSum += nWidth;
    // Rounding must neither leave a gap nor overrun the table, so the widths have to add up
    // exactly.
    QCOMPARE(nSum, available);
}

// The drop-down chip's entries: on the chip's own colours where they read,
// else in black or white; the entry under the mouse swaps the two.
void TestBoardRules::dropDownListReadsOnItsBackground_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("back");
    QTest::addColumn<QColor>("listText");
    QTest::addColumn<QColor>("listBack");
    QTest::newRow("chip default white on green") << QColor("#FFFFFFFF") << QColor("#FF28A745") << QColor("#FFFFFFFF")
                                                 << QColor("#FF28A745");
    // A fully transparent back shows as white, on which the chip's white text would vanish, so the
    // text turns black.
    QTest::newRow("white on a see-through back") << QColor("#FFFFFFFF") << QColor("#00000000") << QColor(Qt::black)
                                                 << QColor(Qt::white);
    QTest::newRow("grey on light grey") << QColor("#FFAAAAAA") << QColor("#FFDDDDDD") << QColor(Qt::black)
                                        << QColor("#FFDDDDDD");
    QTest::newRow("yellow on navy") << QColor("#FFFFFF00") << QColor("#FF000080") << QColor("#FFFFFF00")
                                    << QColor("#FF000080");
    // The back is blended over white: alpha 128 leaves 127 of 255 for red and green, while blue
    // stays 255.
    QTest::newRow("half see-through blue") << QColor("#FFFFFFFF") << QColor("#800000FF") << QColor("#FFFFFFFF")
                                           << QColor(127, 127, 255);
}

void TestBoardRules::dropDownListReadsOnItsBackground()
{
    QFETCH(QColor, text);
    QFETCH(QColor, back);
    QFETCH(QColor, listText);
    QFETCH(QColor, listBack);
    const CHIP_POPUP_COLORS_S stColors = ChipPopupColors(text, back);
    QCOMPARE(stColors.objText, listText);
    QCOMPARE(stColors.objBack, listBack);
    QCOMPARE(stColors.objSelectedText, listBack);
    QCOMPARE(stColors.objSelectedBack, listText);
    // Holds for every row, whether the chip's colours were kept or replaced. The back must also be
    // opaque.
    QVERIFY(ColorContrast(stColors.objText, stColors.objBack) >= 3.0);
    QCOMPARE(stColors.objBack.alpha(), 255);
}

// Supplies main and the application object. The class is declared in a .cpp file, so the moc
// output must be included below it.
QTEST_MAIN(TestBoardRules)
#include "tst_boardrules.moc"
