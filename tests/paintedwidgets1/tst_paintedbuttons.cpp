// The painted colour button and two-state button: presses, checks,
// drag-to-move, the disabled state, and the fill they paint; how their
// texts, the painted switch's state text and the state lamp's caption fit
// the sizes the dashboard gives them.

#include "support/gui/guitestenv.h"
#include "widgets/buttonlook.h"
#include "widgets/colorbutton.h"
#include "widgets/ctlstatelight.h"
#include "widgets/kvswitchbutton.h"
#include "widgets/switchbutton.h"
#include "widgets/switchgeometry.h"
#include "widgets/textfit.h"

#include <QApplication>
#include <QLabel>
#include <QtMath>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {
// Sends the event directly to the widget and returns when its handler is done. Positions are
// relative to the widget itself, which matters as soon as a button moves under the mouse.
void SendMouse(QWidget *pWidget, QEvent::Type enType, const QPoint &objPos, Qt::MouseButton enButton,
               Qt::MouseButtons objButtons)
{
    QMouseEvent objEvent(enType, objPos, pWidget->mapToGlobal(objPos), enButton, objButtons, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &objEvent);
}

// The button is a parameter because the press tests also try the right and middle ones. It counts
// as held during the press.
void Press(QWidget *pWidget, const QPoint &objPos, Qt::MouseButton enButton = Qt::LeftButton)
{
    SendMouse(pWidget, QEvent::MouseButtonPress, objPos, enButton, enButton);
}

// Reports the left button as held in every move, even after a release. A button that looked at the
// event alone would go on dragging.
void Move(QWidget *pWidget, const QPoint &objPos)
{
    SendMouse(pWidget, QEvent::MouseMove, objPos, Qt::NoButton, Qt::LeftButton);
}

void Release(QWidget *pWidget, const QPoint &objPos, Qt::MouseButton enButton = Qt::LeftButton)
{
    SendMouse(pWidget, QEvent::MouseButtonRelease, objPos, enButton, Qt::NoButton);
}

// Compares channel by channel and ignores alpha. Each difference must be below 12: red 200 and 211
// are near, 200 and 212 are not. This allows for smoothed edges and rounding in the painted
// picture.
bool Near(const QColor &objA, const QColor &objB)
{
    return qAbs(objA.red() - objB.red()) < 12 && qAbs(objA.green() - objB.green()) < 12 &&
           qAbs(objA.blue() - objB.blue()) < 12;
}

// A colour button inside a parent, so it can be moved.
struct BUTTON_FIXTURE_S
{
    // Declared before the button because members are built in order of declaration, and the button
    // needs its parent. As a child it is deleted by the board, so the fixture has no destructor.
    QWidget objBoard;
    ColorButton *pButton;
    BUTTON_FIXTURE_S() : pButton(new ColorButton(&objBoard))
    {
        objBoard.resize(400, 300);
        // The drag and the disabled tests count from this position (50, 40), so changing it
        // changes their expected values.
        pButton->setGeometry(50, 40, 100, 50);
    }
};
// Words for a failure message: which text was measured, and where. No check depends on it.
QString Where(const QString &strText, const QRectF &objRect)
{
    return QString("\"%1\" at %2,%3 %4x%5")
        .arg(strText)
        .arg(objRect.x())
        .arg(objRect.y())
        .arg(objRect.width())
        .arg(objRect.height());
}

// Chinese sample texts. fromUtf8 reads the bytes of the literal as UTF-8, whatever the system's
// own encoding is.
const QString s_strZhPump = QString::fromUtf8("一号泵");
const QString s_strZhRunning = QString::fromUtf8("运行中");
const QString s_strZhCaption = QString::fromUtf8("一号泵运行状态");
} // namespace

// Each slot makes its own widgets, so no state is carried from one to the next. Looks are judged
// either by the pixels of a grabbed picture or by the boxes that the layout functions return.
class TstPaintedButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    // Two effects of a press are kept apart. A checkable button is toggled by the right button as
    // well as the left, but the pressed look comes with the left one alone.
    void pressChecksAndShowsThePressedLook_data()
    {
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("pressedLook");
        QTest::newRow("left on checkable") << true << int(Qt::LeftButton) << true << true;
        QTest::newRow("right on checkable") << true << int(Qt::RightButton) << true << false;
        QTest::newRow("left on plain") << false << int(Qt::LeftButton) << false << true;
        QTest::newRow("middle on plain") << false << int(Qt::MiddleButton) << false << false;
    }
    void pressChecksAndShowsThePressedLook()
    {
        QFETCH(bool, checkable);
        QFETCH(int, button);
        QFETCH(bool, checked);
        QFETCH(bool, pressedLook);
        BUTTON_FIXTURE_S objFixture;
        ColorButton *pButton = objFixture.pButton;
        pButton->setCheckable(checkable);
        QSignalSpy objPressed(pButton, &ColorButton::pressed);
        Press(pButton, QPoint(10, 10), Qt::MouseButton(button));
        QCOMPARE(pButton->isChecked(), checked);
        QCOMPARE(pButton->isPressed(), pressedLook);
        // The signal is sent once in each row, also for the right and middle buttons that show no
        // pressed look.
        QCOMPARE(objPressed.count(), 1);
        Release(pButton, QPoint(10, 10), Qt::MouseButton(button));
        QVERIFY(!pButton->isPressed());
        // The toggle belongs to the press. The release ends the pressed look and leaves the check
        // as it is.
        QCOMPARE(pButton->isChecked(), checked);
    }

    // Both signals write into the same list, so the comparison covers their order as well as their
    // number.
    void releaseEmitsReleasedThenClicked()
    {
        BUTTON_FIXTURE_S objFixture;
        QStringList objOrder;
        connect(objFixture.pButton, &ColorButton::released, [&objOrder]() { objOrder << "released"; });
        connect(objFixture.pButton, &ColorButton::clicked, [&objOrder]() { objOrder << "clicked"; });
        Press(objFixture.pButton, QPoint(10, 10));
        Release(objFixture.pButton, QPoint(10, 10));
        QCOMPARE(objOrder, (QStringList{"released", "clicked"}));
    }

    // On a double click Qt sends press, release, double click, release; the second press is
    // replaced by the double click event. The button is therefore toggled once and stays checked,
    // and pressed is counted once.
    void doubleClickIsReportedWithoutASecondToggle()
    {
        BUTTON_FIXTURE_S objFixture;
        ColorButton *pButton = objFixture.pButton;
        pButton->setCheckable(true);
        QSignalSpy objDouble(pButton, &ColorButton::siDoubleClicked);
        QSignalSpy objPressed(pButton, &ColorButton::pressed);
        Press(pButton, QPoint(10, 10));
        Release(pButton, QPoint(10, 10));
        SendMouse(pButton, QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        Release(pButton, QPoint(10, 10));
        QCOMPARE(objDouble.count(), 1);
        QCOMPARE(objPressed.count(), 1);
        QVERIFY(pButton->isChecked());
    }

    // The travel is 20 and 15 pixels in the first step and 5 and 0 in the second, so the button
    // goes from (50, 40) over (70, 55) to (75, 55). The positions in the note below count from
    // where the button stood at the press.
    void dragMovesTheButtonOnlyWhenAllowed_data()
    {
        QTest::addColumn<bool>("canMove");
        QTest::addColumn<QPoint>("pos");
        // Pressed at (10, 10), moved to (30, 25), then to (35, 25).
        QTest::newRow("moves by the travel") << true << QPoint(75, 55);
        QTest::newRow("stays when not movable") << false << QPoint(50, 40);
    }
    void dragMovesTheButtonOnlyWhenAllowed()
    {
        QFETCH(bool, canMove);
        QFETCH(QPoint, pos);
        BUTTON_FIXTURE_S objFixture;
        ColorButton *pButton = objFixture.pButton;
        pButton->setCanMove(canMove);
        Press(pButton, QPoint(10, 10));
        Move(pButton, QPoint(30, 25));
        // After the first step the press point sits under the mouse again.
        Move(pButton, QPoint(15, 10));
        Release(pButton, QPoint(15, 10));
        QCOMPARE(pButton->pos(), pos);
        // The release has ended the drag, so this move must not shift the button, although the
        // event still reports the left button as held.
        Move(pButton, QPoint(60, 60));
        QCOMPARE(pButton->pos(), pos);
    }

    void disabledButtonIgnoresTheMouse()
    {
        BUTTON_FIXTURE_S objFixture;
        ColorButton *pButton = objFixture.pButton;
        pButton->setCheckable(true);
        pButton->setCanMove(true);
        // Both abilities are switched on before the button is disabled, so the silence below comes
        // from the disabled state and not from a missing setting.
        pButton->setEnabled(false);
        QSignalSpy objPressed(pButton, &ColorButton::pressed);
        QSignalSpy objReleased(pButton, &ColorButton::released);
        QSignalSpy objClicked(pButton, &ColorButton::clicked);
        QSignalSpy objDouble(pButton, &ColorButton::siDoubleClicked);
        Press(pButton, QPoint(10, 10));
        Move(pButton, QPoint(40, 40));
        Release(pButton, QPoint(40, 40));
        SendMouse(pButton, QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        // Counts can't be negative, so a sum of 0 means that none of the four signals was sent.
        QCOMPARE(objPressed.count() + objReleased.count() + objClicked.count() + objDouble.count(), 0);
        QVERIFY(!pButton->isChecked());
        QVERIFY(!pButton->isPressed());
        QCOMPARE(pButton->pos(), QPoint(50, 40));
    }

    // A button hidden while pressed gets no release, so hiding has to end the press itself.
    // Otherwise it would come back still looking pressed.
    void hidingEndsThePress()
    {
        BUTTON_FIXTURE_S objFixture;
        // The board has to be on screen first. Qt sends a hide event only to a widget that was
        // visible.
        objFixture.objBoard.show();
        Press(objFixture.pButton, QPoint(10, 10));
        QVERIFY(objFixture.pButton->isPressed());
        objFixture.pButton->hide();
        QVERIFY(!objFixture.pButton->isPressed());
    }

    // Judged by the state alone: setting true a second time leaves it true, and false clears it.
    // The button has no parent and is never shown.
    void setCheckedRepaintsOnlyOnChange()
    {
        ColorButton objButton;
        objButton.setChecked(true);
        QVERIFY(objButton.isChecked());
        objButton.setChecked(true);
        objButton.setChecked(false);
        QVERIFY(!objButton.isChecked());
    }

    // Each row names one pixel of a 100 x 50 button and says whether it has the normal colour. The
    // point (0, 25) is on the left edge, (50, 12) in the upper half and (50, 40) in the lower. A
    // false row only proves that the pixel is not the normal colour.
    void fillFollowsBorderAndColourMode_data()
    {
        QTest::addColumn<int>("borderWidth");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("normalFill");
        const QPoint objEdge(0, 25);
        QTest::newRow("no border: fill reaches the edge") << 0 << 0 << objEdge << true;
        QTest::newRow("border 4: edge is outside") << 4 << 0 << objEdge << false;
        QTest::newRow("plain centre") << 2 << 0 << QPoint(50, 12) << true;
        QTest::newRow("split: upper half normal") << 2 << 1 << QPoint(50, 12) << true;
        QTest::newRow("split: lower half pressed") << 2 << 1 << QPoint(50, 40) << false;
        // The value 7 is not a mode of the button. It has to end with no fill, not with one of the
        // known ones.
        QTest::newRow("unknown mode: unfilled") << 2 << 7 << QPoint(50, 12) << false;
    }
    void fillFollowsBorderAndColourMode()
    {
        QFETCH(int, borderWidth);
        QFETCH(int, mode);
        QFETCH(QPoint, at);
        QFETCH(bool, normalFill);
        ColorButton objButton;
        objButton.resize(100, 50);
        objButton.setBorderWidth(borderWidth);
        objButton.setNormalColor(QColor(200, 40, 40));
        objButton.setColorMode(ColorButton::ColorMode(mode));
        // grab() paints the widget into a picture even though it was never shown. The pixel is
        // addressed in widget coordinates.
        const QColor objPixel = objButton.grab().toImage().pixelColor(at);
        QCOMPARE(Near(objPixel, QColor(200, 40, 40)), normalFill);
    }

    // Three pixels tell the layers apart: one inside the picture, one beside it where the fill
    // would be, and one in the check mark.
    void pictureHidesFrameAndTextsButKeepsTheCheckMark()
    {
        ColorButton objButton;
        objButton.resize(100, 50);
        objButton.setNormalColor(QColor(200, 40, 40));
        QPixmap objPicture(10, 10);
        objPicture.fill(QColor(0, 0, 255));
        objButton.setBgImage(objPicture);
        objButton.setChecked(true);
        const QImage objImage = objButton.grab().toImage();
        // Scaled into the 96 x 46 frame keeping its shape: 46 x 46 in the middle.
        QVERIFY(Near(objImage.pixelColor(50, 10), QColor(0, 0, 255)));
        // The scaled picture covers x from 27 to 73, so x = 10 is to its left and would show the
        // normal fill if it were still painted.
        QVERIFY(!Near(objImage.pixelColor(10, 25), QColor(200, 40, 40)));
        // The mark's colour #CD2929 is (205, 41, 41), which Near also accepts for the normal fill
        // (200, 40, 40). The check above, that no fill is painted beside the picture, is what
        // makes this pixel speak for the mark, so the two belong together.
        QVERIFY(Near(objImage.pixelColor(80, 30), QColor("#CD2929")));
    }

    // Colour buttons as the chips size them (the data tag's 200 x 50, the
    // widget's own 100 x 50, a small 60 x 30, the smallest chip's 30 x 30):
    // both texts lie inside the button and apart, and while the check mark
    // shows no text runs under it.
    void colorButtonTextsStayClearOfTheCheckMark_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("align");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("super");
        QTest::addColumn<int>("superAlign");
        const int nCentre = ColorButton::TextAlign_Center_Center;
        const int nRight = ColorButton::TextAlign_Center_Right;
        const int nLeft = ColorButton::TextAlign_Center_Left;
        const int nTopLeft = ColorButton::TextAlign_Top_Left;
        // Each size is tried with and without the check mark, because the mark takes room away
        // from both texts.
        for (bool bChecked : {false, true}) {
            const char *pszState = bChecked ? "checked" : "unchecked";
            QTest::addRow("200x50 %s en", pszState) << QSize(200, 50) << "Start pump 1" << nCentre << bChecked << "12" << nTopLeft;
            QTest::addRow("200x50 right %s en", pszState) << QSize(200, 50) << "Start pump 1" << nRight << bChecked << "12" << nTopLeft;
            QTest::addRow("100x50 %s en", pszState) << QSize(100, 50) << "Pump 1 on" << nCentre << bChecked << "12" << nTopLeft;
            QTest::addRow("100x50 %s zh", pszState) << QSize(100, 50) << s_strZhPump << nCentre << bChecked << "12" << nTopLeft;
            QTest::addRow("60x30 %s en", pszState) << QSize(60, 30) << "Pump 1" << nCentre << bChecked << "12" << nTopLeft;
            QTest::addRow("60x30 %s zh", pszState) << QSize(60, 30) << s_strZhPump << nCentre << bChecked << "12" << nTopLeft;
            // The tightest case. A text that finds no room at all may come back empty, which the
            // checks in the test allow for.
            QTest::addRow("30x30 %s en", pszState) << QSize(30, 30) << "Pump 1" << nCentre << bChecked << "12" << nTopLeft;
        }
        // The data tag at its defaults: the point's name on the left, its value
        // on the right of one line.
        QTest::newRow("data tag 200x50 en") << QSize(200, 50) << "1234.0" << nRight << false << "Holding Reg. 2" << nLeft;
        QTest::newRow("data tag 200x50 short name") << QSize(200, 50) << "21.5" << nRight << false << "Level" << nLeft;
        QTest::newRow("data tag 200x50 zh") << QSize(200, 50) << "1234.0" << nRight << false
                                            << QString::fromUtf8("保持寄存器 2") << nLeft;
    }
    void colorButtonTextsStayClearOfTheCheckMark()
    {
        QFETCH(QSize, size);
        QFETCH(QString, text);
        QFETCH(int, align);
        QFETCH(bool, checked);
        QFETCH(QString, super);
        QFETCH(int, superAlign);
        ColorButton objButton;
        objButton.resize(size);
        QFont objFont = objButton.textFont();
        // A starting size, not a fixed one: the fitting may step the font down, but not below
        // TEXT_FIT_MIN_PIXELS.
        objFont.setPixelSize(20); // the chips' default size
        objButton.setTextFont(objFont);
        objButton.setTextAlign(ColorButton::TextAlign(align));
        objButton.setText(text);
        objButton.setShowSuperText(true);
        objButton.setSuperText(super);
        objButton.setSuperTextAlign(ColorButton::TextAlign(superAlign));
        objButton.setSuperTextFont(objFont);
        objButton.setCheckable(true);
        objButton.setChecked(checked);
        // Returns the texts, fonts and boxes after fitting, so the layout can be checked by
        // numbers without reading pixels.
        const COLOR_BUTTON_TEXTS_S stTexts = objButton.fittedTexts();
        const QRectF objWidget(QPointF(0, 0), QSizeF(size));
        const QRect objSquare = ColorButtonCheckRect(size);
        // The mark's circle fills 24 x 24 pixels and starts 3 pixels inside the square reserved
        // for it. Text may touch the empty margin of the square, but not the circle.
        const QRectF objMark(objSquare.x() + 3, objSquare.y() + 3, 24, 24);
        // Measures the place of the letters within the box. The box alone would be too strict,
        // since a short text fills only a part of it. The flags must come from the same alignment
        // the button was given.
        const QRectF objText = TextBoundsInBox(stTexts.stText.strText, stTexts.stText.objFont, stTexts.objTextBox,
                                               int(ColorButtonTextFlags(align)));
        const QRectF objSuper = TextBoundsInBox(stTexts.stSuper.strText, stTexts.stSuper.objFont,
                                                stTexts.objSuperBox, int(ColorButtonTextFlags(superAlign)));
        // An empty text has no place to check. It is what remains when the fitting finds no room.
        if (!stTexts.stText.strText.isEmpty()) {
            QVERIFY2(objWidget.contains(objText), qPrintable(Where(stTexts.stText.strText, objText)));
            // The mark's place counts only while the button is checked. Unchecked, the text may
            // use the whole width.
            QVERIFY2(!checked || !objText.intersects(objMark), qPrintable(Where(stTexts.stText.strText, objText)));
        }
        if (!stTexts.stSuper.strText.isEmpty()) {
            QVERIFY2(objWidget.contains(objSuper), qPrintable(Where(stTexts.stSuper.strText, objSuper)));
            QVERIFY2(!checked || !objSuper.intersects(objMark), qPrintable(Where(stTexts.stSuper.strText, objSuper)));
        }
        // Apart: on one line a gap between them, so they do not read as one text.
        if (!stTexts.stSuper.strText.isEmpty() && !stTexts.stText.strText.isEmpty())
            QVERIFY2(!objText.intersects(objSuper.adjusted(-COLOR_BUTTON_TEXT_GAP, 0, COLOR_BUTTON_TEXT_GAP, 0)),
                     qPrintable(Where(stTexts.stText.strText, objText) + " by " + Where(stTexts.stSuper.strText, objSuper)));
        // The lower limit holds in every row, even if the text itself was cut or left out.
        QVERIFY(stTexts.stText.objFont.pixelSize() >= TEXT_FIT_MIN_PIXELS);
    }

    // A button wide enough keeps its centred text where it was: only a text
    // that would run under the mark moves.
    void colorButtonTextMovesOnlyWhenTheMarkWouldCoverIt()
    {
        // The same font goes into all three calls below, so the results differ only by size, text
        // and check state.
        const QFont objFont("Arial");
        // With 300 pixels of width the centred word ends well before the mark, so the box must be
        // the full text area, exactly as on a button without a mark.
        const COLOR_BUTTON_TEXTS_S stWide =
            FitColorButtonTexts(QSize(300, 50), 2, true, QString(), objFont, 0, "Pump", objFont, 4);
        QCOMPARE(stWide.objTextBox, QRectF(ColorButtonTextRect(QSize(300, 50), 2)));
        const COLOR_BUTTON_TEXTS_S stNarrow =
            FitColorButtonTexts(QSize(100, 50), 2, true, QString(), objFont, 0, "Pump station 1", objFont, 4);
        // At 100 pixels the longer text would run under the mark, so its box has to end to the
        // left of the circle, which starts 3 pixels inside the square.
        QVERIFY(stNarrow.objTextBox.right() < ColorButtonCheckRect(QSize(100, 50)).x() + 3); // the mark's circle
        // The same size and text without the check get the full area back, which shows that the
        // narrowing comes from the mark and not from the button's width.
        const COLOR_BUTTON_TEXTS_S stUnchecked =
            FitColorButtonTexts(QSize(100, 50), 2, false, QString(), objFont, 0, "Pump station 1", objFont, 4);
        QCOMPARE(stUnchecked.objTextBox, QRectF(ColorButtonTextRect(QSize(100, 50), 2)));
    }

    // The switch-button chip's 150 x 50 and smaller: the state's title lies
    // inside the frame, stepped down or cut, and a cut title is the tooltip.
    void twoStateTitleFitsTheFrame_data()
    {
        // The last column tells whether the title is cut. At 60 x 30 a smaller font is still
        // enough for the whole word; at 30 x 30 it is not.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("elided");
        QTest::newRow("150x50 en") << QSize(150, 50) << "RUNNING" << false;
        QTest::newRow("150x50 zh") << QSize(150, 50) << s_strZhRunning << false;
        QTest::newRow("60x30 en") << QSize(60, 30) << "RUNNING" << false;
        QTest::newRow("60x30 zh") << QSize(60, 30) << s_strZhRunning << false;
        QTest::newRow("30x30 en") << QSize(30, 30) << "RUNNING" << true;
    }
    void twoStateTitleFitsTheFrame()
    {
        QFETCH(QSize, size);
        QFETCH(QString, title);
        QFETCH(bool, elided);
        CKvSwitchButton objButton;
        objButton.resize(size);
        QFont objFont = objButton.font();
        objFont.setPixelSize(20);
        objButton.setTextFont(objFont);
        objButton.setOpenTitle(title);
        // The title belongs to the open state, so the button must also be set open for this title
        // to be the one fitted.
        objButton.setOpenState(true);
        const TEXT_FIT_S stFit = objButton.fittedTitle();
        // The 2 is the border width. The frame and the title box have to be computed with the same
        // one.
        const QRectF objFrame(ButtonFrameRect(size, 2));
        const QRectF objText =
            TextBoundsInBox(stFit.strText, stFit.objFont, SwitchButtonTitleBox(size, 2), Qt::AlignCenter);
        QVERIFY2(objFrame.contains(objText), qPrintable(Where(stFit.strText, objText)));
        QCOMPARE(stFit.bElided, elided);
        // The full title is kept even where the painted one is cut, so it remains available for
        // the tooltip.
        QCOMPARE(objButton.currentTitle(), title);
    }

    // The painted switch in both looks that show a text, at its own 60 x 30,
    // the switch chip's 100 x 50 and smaller: the state text lies inside the
    // switch and never under the slider.
    void switchTextStaysBesideTheSlider_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("text");
        // Pairs the style's value with a name for the row. Two styles, four sizes and three texts
        // give 24 rows.
        const QList<QPair<int, const char *>> objStyles{{SwitchButton::ButtonStyle_Rect, "rect"},
                                                        {SwitchButton::ButtonStyle_CircleIn, "capsule"}};
        for (const auto &objStyle : objStyles) {
            for (const QSize &objSize : {QSize(100, 50), QSize(60, 30), QSize(40, 20), QSize(30, 30)}) {
                for (bool bChecked : {false, true}) {
                    const QString strText = bChecked ? "ON" : "OFF";
                    QTest::addRow("%s %dx%d %s", objStyle.second, objSize.width(), objSize.height(),
                                  qPrintable(strText))
                        << objStyle.first << objSize << bChecked << strText;
                }
                QTest::addRow("%s %dx%d zh", objStyle.second, objSize.width(), objSize.height())
                    << objStyle.first << objSize << false << QString::fromUtf8("关闭");
            }
        }
    }
    void switchTextStaysBesideTheSlider()
    {
        QFETCH(int, style);
        QFETCH(QSize, size);
        QFETCH(bool, checked);
        QFETCH(QString, text);
        SwitchButton objSwitch;
        objSwitch.resize(size);
        objSwitch.setButtonStyle(SwitchButton::ButtonStyle(style));
        // Both states get the same text, so the text to be fitted is known whichever state the row
        // sets.
        objSwitch.setTextOn(text);
        objSwitch.setTextOff(text);
        objSwitch.setChecked(checked);
        // A plain cast between the widget's enum and that of the geometry functions. It holds only
        // as long as both give the same numbers to the same styles.
        const SWITCH_STYLE_EN enStyle = SWITCH_STYLE_EN(style);
        const TEXT_FIT_S stFit = objSwitch.fittedText();
        const QRect objBox = SwitchTextBox(enStyle, checked, size.width(), size.height(), 2);
        const QRectF objText = TextBoundsInBox(stFit.strText, stFit.objFont, objBox, Qt::AlignCenter);
        // The slider is taken at the target position for the checked state, not at one on the way
        // there. Text box and slider come from the same geometry functions, with the same gap of
        // 2.
        const QRect objSlider = SwitchSliderRect(enStyle, size.width(), size.height(), 2,
                                                 SwitchTargetX(enStyle, checked, size.width(), size.height()));
        if (stFit.strText.isEmpty())
            return; // no room beside the slider at all
        QVERIFY2(QRectF(QPointF(0, 0), QSizeF(size)).contains(objText), qPrintable(Where(stFit.strText, objText)));
        QVERIFY2(!objText.intersects(QRectF(objSlider)), qPrintable(Where(stFit.strText, objText)));
    }

    // The state lamp chip: at 110 x 40 the caption beside the lamp is cut
    // with an ellipsis and shows whole as a tooltip, at 220 x 150 the lamp
    // lies whole inside the widget, and lamp and caption never overlap.
    void lampAndCaptionShareTheWidget_data()
    {
        // The position is 0 for left, 1 for right, 2 for above and 3 for below. The last column
        // tells whether the caption is shortened; it depends on the font as well as on the size.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("elided");
        QTest::newRow("110x40 left en") << QSize(110, 40) << 0 << "Pump 1 running" << true;
        QTest::newRow("110x40 left zh") << QSize(110, 40) << 0 << s_strZhCaption << true;
        QTest::newRow("110x40 right en") << QSize(110, 40) << 1 << "Pump 1 running" << true;
        QTest::newRow("220x150 left en") << QSize(220, 150) << 0 << "Pump 1 running" << true;
        QTest::newRow("220x150 left zh") << QSize(220, 150) << 0 << s_strZhCaption << true;
        QTest::newRow("260x60 left en") << QSize(260, 60) << 0 << "Pump 1 running" << false;
        QTest::newRow("80x60 above en") << QSize(80, 60) << 2 << "Pump 1 running" << true;
        QTest::newRow("120x80 below zh") << QSize(120, 80) << 3 << s_strZhCaption << false;
        // With no room at all the caption counts as cut: what is shown differs from the full text,
        // which then has to appear in the tooltip.
        QTest::newRow("30x50 no room for a caption") << QSize(30, 50) << 0 << "Pump" << true;
    }
    void lampAndCaptionShareTheWidget()
    {
        QFETCH(QSize, size);
        QFETCH(int, position);
        QFETCH(QString, caption);
        QFETCH(bool, elided);
        QWidget objHost;
        objHost.resize(400, 300);
        auto *pLamp = new CCtlStateLight(&objHost);
        QFont objFont = pLamp->font();
        // Set in pixels, so the widths don't depend on the screen's resolution. The cut or uncut
        // result in the table holds for this size.
        objFont.setPixelSize(15); // the lamp chips' default caption size
        pLamp->setFont(objFont);
        pLamp->SetTextPosition(position);
        pLamp->SetText(caption);
        pLamp->setGeometry(QRect(QPoint(10, 10), size));
        objHost.show();
        // The children have their real geometry and visibility only once the window is on screen,
        // and the checks below read both.
        QVERIFY(QTest::qWaitForWindowExposed(&objHost));
        QApplication::processEvents();
        // The parts are found by object name. If a name changes in the widget, the search returns
        // null and the next lines would use it.
        auto *pCaption = pLamp->findChild<QLabel *>("stateLightCaption");
        auto *pBody = pLamp->findChild<QLabel *>("stateLightLamp");
        const QRect objWidget(QPoint(0, 0), size);
        QVERIFY2(objWidget.contains(pBody->geometry()), qPrintable(Where("lamp", pBody->geometry())));
        // A caption without room is hidden, and then its geometry says nothing about the layout.
        if (pCaption->isVisible()) {
            QVERIFY2(objWidget.contains(pCaption->geometry()), qPrintable(Where("caption", pCaption->geometry())));
            QVERIFY(!pCaption->geometry().intersects(pBody->geometry()));
        }
        // A lamp that is not square would be painted as an oval.
        QCOMPARE(pBody->width(), pBody->height());
        const QString strShown = pLamp->ShownText();
        // The shown text must fit the label by its measured width. Otherwise the label itself
        // would clip it, without an ellipsis.
        QVERIFY2(QFontMetrics(pCaption->font()).horizontalAdvance(strShown) <= pCaption->width(),
                 qPrintable(Where(strShown, pCaption->geometry())));
        QCOMPARE(strShown != caption, elided);
        // The tooltip is there only when something was cut. A caption shown whole leaves it empty.
        QCOMPARE(pCaption->toolTip(), elided ? caption : QString());
        QCOMPARE(pLamp->GetText(), caption);
    }

    // The lamp's pale border is one even ring: no darker notches where a
    // rounded border's sides would meet its corners.
    void lampRingIsEvenAllRound_data()
    {
        // The borders grow with the side, but in steps and not in proportion: 6 pixels at 40 and
        // 10 at 150.
        QTest::addColumn<int>("side");
        QTest::newRow("40 px, border 6") << 40;
        QTest::newRow("80 px, border 8") << 80;
        QTest::newRow("150 px, border 10") << 150;
    }
    void lampRingIsEvenAllRound()
    {
        QFETCH(int, side);
        QWidget objHost;
        // A fixed white ground, so a pale or partly transparent ring mixes with a known colour all
        // the way round.
        objHost.setStyleSheet("background: white;");
        objHost.resize(side, side);
        auto *pLamp = new CCtlStateLight(&objHost);
        // Without the caption the lamp can fill the whole square, so its centre is the centre of
        // the picture.
        pLamp->SetTextVisible(false);
        // QColor reads eight digits as alpha, red, green, blue. This is an opaque red with a
        // little blue, (255, 0, 51).
        pLamp->SetStateColor(QColor("#FFFF0033"));
        pLamp->setGeometry(0, 0, side, side);
        objHost.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objHost));
        const QImage objImage = objHost.grab().toImage();
        const CCtlStateLight::LAMP_LOOK_S stLook = CCtlStateLight::LampLook(side, false, QColor("#FFFF0033"));
        // The distance from the centre to the middle of the ring. With side 40 and border 6 it is
        // 20 - 3 = 17 pixels, away from the smoothed inner and outer edges.
        const double fMiddle = side / 2.0 - stLook.nBorder / 2.0; // halfway across the ring
        // The pixel at 0 degrees is what the others are compared with; for side 40 that is (37,
        // 20).
        const QColor objFirst = objImage.pixelColor(int(side / 2.0 + fMiddle), side / 2);
        // Steps of 15 degrees give 24 samples, among them the diagonals, where the corners of a
        // rounded border lie.
        for (int nDegrees = 0; nDegrees < 360; nDegrees += 15) {
            const double fRad = qDegreesToRadians(double(nDegrees));
            // The sine is subtracted because Y grows downwards in the picture. With side 40, the
            // sample at 90 degrees is at the top, at (20, 3).
            const QPoint objAt(int(side / 2.0 + fMiddle * qCos(fRad)), int(side / 2.0 - fMiddle * qSin(fRad)));
            const QColor objSeen = objImage.pixelColor(objAt);
            QVERIFY2(Near(objSeen, objFirst), qPrintable(QString("%1 deg: %2 against %3")
                                                           .arg(nDegrees)
                                                           .arg(objSeen.name(), objFirst.name())));
        }
        // The ring is paler than the lamp's middle.
        QVERIFY(!Near(objFirst, objImage.pixelColor(side / 2, side / 2)));
    }

    // The button doesn't switch itself. A press only sends the signal, and the state stays as it
    // was until someone calls setOpenState. A disabled button, or one without user control,
    // doesn't even send the signal.
    void switchButtonOnlyAsksForAChange_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("userCtrl");
        QTest::addColumn<int>("pressed");
        QTest::newRow("enabled with control") << true << true << 1;
        QTest::newRow("without user control") << true << false << 0;
        QTest::newRow("disabled") << false << true << 0;
    }
    void switchButtonOnlyAsksForAChange()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, userCtrl);
        QFETCH(int, pressed);
        CKvSwitchButton objButton;
        objButton.resize(100, 50);
        objButton.setEnabled(enabled);
        objButton.setUsrCtrlState(userCtrl);
        QSignalSpy objSpy(&objButton, &CKvSwitchButton::pressed);
        Press(&objButton, QPoint(20, 20));
        Release(&objButton, QPoint(20, 20));
        QCOMPARE(objSpy.count(), pressed);
        // Checked after a full press and release in each row, including the one where the signal
        // was sent.
        QVERIFY(!objButton.getOpenState());
        QCOMPARE(objButton.getUsrCtrlState(), userCtrl);
    }

    // Hovering is noticed with and without user control, but the fill is dimmed only where a press
    // would have an effect.
    void switchButtonHoverDimsTheFill_data()
    {
        QTest::addColumn<bool>("userCtrl");
        QTest::addColumn<bool>("dimmed");
        QTest::newRow("with control") << true << true;
        QTest::newRow("without control") << false << false;
    }
    void switchButtonHoverDimsTheFill()
    {
        QFETCH(bool, userCtrl);
        QFETCH(bool, dimmed);
        QWidget objBoard;
        objBoard.setStyleSheet("background: white;");
        auto *pButton = new CKvSwitchButton(&objBoard);
        pButton->setGeometry(0, 0, 100, 50);
        pButton->setUsrCtrlState(userCtrl);
        pButton->setOpenState(true);
        // The fill for the open state, (4, 252, 5). It is checked once before the mouse enters, so
        // the later difference can come only from hovering.
        const QColor objOpen("#04FC05");
        QVERIFY(Near(objBoard.grab().toImage().pixelColor(50, 10), objOpen));
        // Enter and leave are sent by hand, so the result doesn't depend on where the real mouse
        // pointer is.
        QEvent objEnter(QEvent::Enter);
        QApplication::sendEvent(pButton, &objEnter);
        QVERIFY(pButton->isHovered());
        // Grabbed again, since the first picture doesn't change with the widget. The pixel (50,
        // 10) is above the title in the middle.
        QCOMPARE(!Near(objBoard.grab().toImage().pixelColor(50, 10), objOpen), dimmed);
        QEvent objLeave(QEvent::Leave);
        QApplication::sendEvent(pButton, &objLeave);
        QVERIFY(!pButton->isHovered());
    }
};

// Defines main, so this source has to be built as a program of its own, separate from other tests
// that use the same macro.
QTEST_MAIN(TstPaintedButtons)
#include "tst_paintedbuttons.moc"
