/*
 * Checks the selection frame that surrounds a chip on a board, driving it with direct calls and
 * synthetic mouse events. FramedChip builds one board with a chip and a frame attached to it, and
 * most tests start from that setup, change the frame's mode or lock, then compare chip and frame
 * geometry or count signals. The frame holds a border of 5 pixels around the chip, and both must
 * keep that relation after each move or resize. Qt Test runs a test once for each row that its
 * _data slot adds. The last test draws plain, locked and labelled chips and saves a picture in
 * each of two languages.
 */
#include "board/chipregistry.h"
#include "board/selectwidget.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "app/msgtable.h"

#include <QApplication>
#include <QMouseEvent>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// A board of 400 x 300 with one chip framed at (chipPos) of chipSize.
struct FramedChip
{
    // Held by value and passed as the parent of the chip and the frame, so Qt deletes both with
    // the board. The two raw pointers below own nothing, and a test may delete the chip early
    // because Qt then takes it out of the board's children.
    QWidget objBoard;
    QWidget *pChip = nullptr;
    SelectWidget *pFrame = nullptr;

    FramedChip(const QPoint &objChipPos, const QSize &objChipSize, bool bLabel, int nType = 15)
    {
        objBoard.resize(400, 300);
        objBoard.setStyleSheet("background:#FFFFFF;");
        pChip = CreateChipByType(nType, &objBoard);
        pChip->setGeometry(QRect(objChipPos, objChipSize));
        pFrame = new SelectWidget(&objBoard);
        pFrame->AttachChip(pChip, bLabel);
        // Tests start in edit mode. One that needs run mode calls SetActive(false) afterwards.
        pFrame->SetActive(true);
    }

    // Qt keeps sibling widgets in children() from bottom to top, so a larger index lies above a
    // smaller one. A widget that is not a child of the board gives -1.
    int StackIndex(QWidget *pWidget) const { return objBoard.children().indexOf(pWidget); }
};

} // namespace

class TestSelectWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }
    void frameFollowsChip_data();
    void frameFollowsChip();
    void boardMovesKeepFrameOnBoard_data();
    void boardMovesKeepFrameOnBoard();
    void handleDragResizesUnlockedChipOnly_data();
    void handleDragResizesUnlockedChipOnly();
    void bodyPressSelectsAndReleaseReports_data();
    void bodyPressSelectsAndReleaseReports();
    void stackingKeepsInputWhereItBelongs_data();
    void stackingKeepsInputWhereItBelongs();
    void frameOutlivingItsChipStaysQuiet();
    void screenshots();
};

// Deletes the chip while its frame is selected, then takes the frame through a move, a handle drag
// and a paint, none of which may touch the freed chip or report a release.
void TestSelectWidget::frameOutlivingItsChipStaysQuiet()
{
    FramedChip objSetup(QPoint(50, 60), QSize(100, 40), false);
    objSetup.objBoard.show();
    objSetup.pFrame->SetSelected(true);
    delete objSetup.pChip;
    QVERIFY(objSetup.pFrame->getWidget() == nullptr);
    QSignalSpy objReleases(objSetup.pFrame, &SelectWidget::siWidgetRelease);
    objSetup.pFrame->MoveTo(10, 10);
    // For the old 100 x 40 chip the bottom right handle covers (104, 44) to (110, 50), so this
    // press would have begun a resize while the chip lived.
    QTest::mousePress(objSetup.pFrame, Qt::LeftButton, Qt::NoModifier, QPoint(107, 47));
    QTest::mouseMove(objSetup.pFrame, QPoint(120, 60));
    QTest::mouseRelease(objSetup.pFrame, Qt::LeftButton, Qt::NoModifier, QPoint(120, 60));
    // repaint() paints at once, while update() would wait for the event loop and might not run
    // inside this test.
    objSetup.pFrame->repaint();
    QCOMPARE(objReleases.count(), 0);
}

// A plain frame adds 10 to both sizes: 100 x 40 gives 110 x 50. With the move label the width
// grows by 35 more, 100 + 10 + 35 = 145, and the height is at least 70, so a chip 20 high gets 70
// while one 80 high gets 90.
void TestSelectWidget::frameFollowsChip_data()
{
    QTest::addColumn<bool>("label");
    QTest::addColumn<QSize>("chipSize");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("resized");
    QTest::addColumn<QRect>("frameAfter");
    QTest::newRow("plain") << false << QSize(100, 40) << QRect(45, 55, 110, 50) << QSize(150, 60)
                           << QRect(75, 85, 160, 70);
    QTest::newRow("move label, 20 high") << true << QSize(100, 20) << QRect(45, 55, 145, 70) << QSize(120, 80)
                                         << QRect(75, 85, 165, 90);
}

void TestSelectWidget::frameFollowsChip()
{
    QFETCH(bool, label);
    QFETCH(QSize, chipSize);
    QFETCH(QRect, frame);
    QFETCH(QSize, resized);
    QFETCH(QRect, frameAfter);

    FramedChip objSetup(QPoint(50, 60), chipSize, label);
    objSetup.objBoard.show();
    QCOMPARE(objSetup.pFrame->geometry(), frame);
    QCOMPARE(objSetup.pFrame->getWidget(), objSetup.pChip);
    QCOMPARE(objSetup.pFrame->GetHandleRects().size(), 8);
    if (label) {
        QVERIFY(objSetup.pFrame->GetMoveLabel() != nullptr);
        // The label begins where the plain frame would end, at x = 110 for a chip 100 wide.
        QCOMPARE(objSetup.pFrame->GetMoveLabel()->pos(), QPoint(chipSize.width() + 10, 5));
        QCOMPARE(objSetup.pFrame->GetMoveLabel()->toolTip(), GetMsgText(738));
        QVERIFY(!objSetup.pFrame->GetMoveLabel()->pixmap(Qt::ReturnByValue).isNull());
    } else {
        QVERIFY(objSetup.pFrame->GetMoveLabel() == nullptr);
    }

    // Whatever moves or resizes the chip, the frame follows.
    objSetup.pChip->setGeometry(QRect(QPoint(80, 90), resized));
    QCOMPARE(objSetup.pFrame->geometry(), frameAfter);
    // Handle 7 is the bottom right corner. For 150 x 60 it spans (154, 64) to (160, 70), the
    // frame's own corner. With the label and 120 x 80 it ends at x = 130 in a frame 165 wide, so
    // handles hug the chip and not the label.
    QCOMPARE(objSetup.pFrame->GetHandleRects().at(7),
             QRectF(resized.width() + 4, resized.height() + 4, 6, 6));
}

void TestSelectWidget::boardMovesKeepFrameOnBoard_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QPoint>("to");
    // Expected chip positions after MoveBy and after the MoveTo that follows it. The frame must be
    // 5 pixels up and left of each.
    QTest::addColumn<QPoint>("chipBy");
    QTest::addColumn<QPoint>("chipTo");
    // Frame starts at (45, 55), 110 x 50, on a 400 x 300 board.
    QTest::newRow("move by") << true << false << QPoint(10, 5) << QPoint(-1, -1) << QPoint(60, 65)
                             << QPoint(-1, -1);
    // The frame would land at (-55, -45) and is held at (0, 0), which puts the chip at (5, 5).
    QTest::newRow("negative position") << true << false << QPoint(-100, -100) << QPoint(-30, -30)
                                       << QPoint(5, 5) << QPoint(5, 5);
    // The frame's last place on the board is 400 - 110 = 290 by 300 - 50 = 250, so the chip stops
    // at (295, 255).
    QTest::newRow("past the board") << true << false << QPoint(500, 500) << QPoint(390, 290)
                                    << QPoint(295, 255) << QPoint(295, 255);
    QTest::newRow("locked stays") << true << true << QPoint(10, 5) << QPoint(200, 200) << QPoint(50, 60)
                                  << QPoint(50, 60);
    QTest::newRow("run mode stays") << false << false << QPoint(10, 5) << QPoint(200, 200) << QPoint(50, 60)
                                    << QPoint(50, 60);
}

void TestSelectWidget::boardMovesKeepFrameOnBoard()
{
    QFETCH(bool, active);
    QFETCH(bool, locked);
    QFETCH(QPoint, by);
    QFETCH(QPoint, to);
    QFETCH(QPoint, chipBy);
    QFETCH(QPoint, chipTo);

    FramedChip objSetup(QPoint(50, 60), QSize(100, 40), false);
    objSetup.pFrame->SetActive(active);
    objSetup.pFrame->SetLocked(locked);
    objSetup.pFrame->MoveBy(by.x(), by.y());
    QCOMPARE(objSetup.pChip->pos(), chipBy);
    QCOMPARE(objSetup.pFrame->pos(), chipBy - QPoint(5, 5));
    // An x of -1 marks a row without a second move. The row with -30 still goes on to MoveTo.
    if (to.x() == -1)
        return;
    objSetup.pFrame->MoveTo(to.x(), to.y());
    QCOMPARE(objSetup.pChip->pos(), chipTo);
    QCOMPARE(objSetup.pFrame->pos(), chipTo - QPoint(5, 5));
}

void TestSelectWidget::handleDragResizesUnlockedChipOnly_data()
{
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QPoint>("press");   // frame coordinates
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QRect>("chip");
    // Chip at (50, 60), 100 x 40: frame 110 x 50 at (45, 55).
    QTest::newRow("bottom right grows") << false << QPoint(107, 47) << QPoint(30, 20) << QRect(50, 60, 130, 60);
    // The chip's right edge stops at 395, which leaves 5 pixels for the frame on a 400 wide board:
    // 395 - 50 = 345.
    QTest::newRow("right past the board") << false << QPoint(107, 25) << QPoint(400, 0) << QRect(50, 60, 345, 40);
    // At the minimum width the chip is pushed right by the mouse.
    QTest::newRow("left past the right edge") << false << QPoint(2, 25) << QPoint(150, 0)
                                              << QRect(200, 60, 30, 40);
    QTest::newRow("locked does not resize") << true << QPoint(107, 47) << QPoint(30, 20) << QRect(50, 60, 100, 40);
}

void TestSelectWidget::handleDragResizesUnlockedChipOnly()
{
    QFETCH(bool, locked);
    QFETCH(QPoint, press);
    QFETCH(QPoint, drag);
    QFETCH(QRect, chip);

    FramedChip objSetup(QPoint(50, 60), QSize(100, 40), false);
    objSetup.objBoard.show();
    objSetup.pFrame->SetSelected(true);
    objSetup.pFrame->SetLocked(locked);
    QSignalSpy objClicks(objSetup.pFrame, &SelectWidget::siSingleClicked);
    QTest::mousePress(objSetup.pFrame, Qt::LeftButton, Qt::NoModifier, press);
    // A press on a handle counts neither as a body press nor as a click, and this holds for the
    // locked row too.
    QVERIFY(!objSetup.pFrame->IsBodyPressed());
    QCOMPARE(objClicks.count(), 0);
    // The frame moves under the mouse when the left edge is dragged, so the
    // drag is fed in small steps, as a real mouse would.
    const int nSteps = 10;
    QPoint objLast = press;
    for (int i = 1; i <= nSteps; ++i) {
        // Points are reckoned on the board, which stays still. Multiplying before dividing makes
        // the last step land on the full drag: (30, 20) * 10 / 10.
        const QPoint objBoardPoint = QPoint(45, 55) + press + drag * i / nSteps;
        // Mapped anew at each step because the step before may have moved the frame. If the frame
        // went 15 to the right along with the mouse, the local point stays the same although the
        // board point advanced.
        objLast = objSetup.pFrame->mapFromParent(objBoardPoint);
        // In a move event no button changes state, so the held left button appears only in the
        // second button argument.
        QMouseEvent objMove(QEvent::MouseMove, objLast, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(objSetup.pFrame, &objMove);
    }
    QTest::mouseRelease(objSetup.pFrame, Qt::LeftButton, Qt::NoModifier, objLast);
    QCOMPARE(objSetup.pChip->geometry(), chip);
    QCOMPARE(objSetup.pFrame->geometry(), chip.adjusted(-5, -5, 5, 5));
}

void TestSelectWidget::bodyPressSelectsAndReleaseReports_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("releases");
    QTest::newRow("edit mode") << true << false << 1 << 1;
    QTest::newRow("locked still selects") << true << true << 1 << 1;
    // In run mode the frame must not react at all, so both counts stay at 0. A lock changes
    // neither count.
    QTest::newRow("run mode ignores the mouse") << false << false << 0 << 0;
}

void TestSelectWidget::bodyPressSelectsAndReleaseReports()
{
    QFETCH(bool, active);
    QFETCH(bool, locked);
    QFETCH(int, clicks);
    QFETCH(int, releases);

    FramedChip objSetup(QPoint(50, 60), QSize(100, 40), false);
    objSetup.objBoard.show();
    objSetup.pFrame->SetActive(active);
    objSetup.pFrame->SetLocked(locked);
    QSignalSpy objClicks(objSetup.pFrame, &SelectWidget::siSingleClicked);
    QSignalSpy objReleases(objSetup.pFrame, &SelectWidget::siWidgetRelease);
    // The point lies well inside the 110 x 50 frame, clear of the handles along its border.
    QTest::mousePress(objSetup.pFrame, Qt::LeftButton, Qt::NoModifier, QPoint(50, 25));
    QCOMPARE(objSetup.pFrame->IsBodyPressed(), active);
    QTest::mouseRelease(objSetup.pFrame, Qt::LeftButton, Qt::NoModifier, QPoint(50, 25));
    QVERIFY(!objSetup.pFrame->IsBodyPressed());
    QCOMPARE(objClicks.count(), clicks);
    QCOMPARE(objReleases.count(), releases);
    // Taking the first entry of an empty spy would fail on an index out of range, so the argument
    // is read only in rows that expect a click.
    if (clicks > 0)
        QCOMPARE(objClicks.at(0).at(0).value<QWidget *>(), objSetup.pChip);
}

void TestSelectWidget::stackingKeepsInputWhereItBelongs_data()
{
    QTest::addColumn<bool>("label");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("frameAboveChip");
    QTest::newRow("edit mode: frame takes the presses") << false << true << true;
    // With a label the chip stays above its frame even in edit mode.
    QTest::newRow("edit mode with label: chip keeps its input") << true << true << false;
    QTest::newRow("run mode: chip on top") << false << false << false;
}

void TestSelectWidget::stackingKeepsInputWhereItBelongs()
{
    QFETCH(bool, label);
    QFETCH(bool, active);
    QFETCH(bool, frameAboveChip);
    FramedChip objSetup(QPoint(50, 60), QSize(100, 40), label);
    objSetup.pFrame->SetActive(active);
    QCOMPARE(objSetup.StackIndex(objSetup.pFrame) > objSetup.StackIndex(objSetup.pChip), frameAboveChip);
    // The board is never shown here, so isVisible() would be false in each row. isVisibleTo()
    // tells whether the label would show along with its frame.
    if (label)
        QCOMPARE(objSetup.pFrame->GetMoveLabel()->isVisibleTo(objSetup.pFrame), active);
}

void TestSelectWidget::screenshots()
{
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        QWidget objBoard;
        objBoard.resize(420, 200);
        objBoard.setObjectName("board");
        // The ID selector keeps the background on the board. A rule without a selector would also
        // reach the chips and frames inside it.
        objBoard.setStyleSheet("QWidget#board{background:#FFFFFF;}");
        const struct { int nType; QRect objChip; bool bLocked; bool bLabel; } arrChips[] = {
            {15, QRect(20, 40, 160, 60), false, false},
            {22, QRect(230, 40, 140, 60), true, false},
            {17, QRect(20, 120, 100, 20), false, true},
        };
        for (const auto &stChip : arrChips) {
            QWidget *pChip = CreateChipByType(stChip.nType, &objBoard);
            pChip->setGeometry(stChip.objChip);
            auto *pFrame = new SelectWidget(&objBoard);
            pFrame->AttachChip(pChip, stChip.bLabel);
            pFrame->SetActive(true);
            pFrame->SetSelected(true);
            pFrame->SetLocked(stChip.bLocked);
        }
        QVERIFY(!SaveScreenshot(&objBoard, "board", "frames-selected-locked").isEmpty());
    }
}

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestSelectWidget)
#include "tst_selectwidget.moc"
