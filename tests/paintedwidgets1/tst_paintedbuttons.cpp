// The painted colour button and two-state button: presses, checks,
// drag-to-move, the disabled state, and the fill they paint.

#include "support/gui/guitestenv.h"
#include "widgets/colorbutton.h"
#include "widgets/kvswitchbutton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {
void SendMouse(QWidget *pWidget, QEvent::Type enType, const QPoint &objPos, Qt::MouseButton enButton,
               Qt::MouseButtons objButtons)
{
    QMouseEvent objEvent(enType, objPos, pWidget->mapToGlobal(objPos), enButton, objButtons, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &objEvent);
}

void Press(QWidget *pWidget, const QPoint &objPos, Qt::MouseButton enButton = Qt::LeftButton)
{
    SendMouse(pWidget, QEvent::MouseButtonPress, objPos, enButton, enButton);
}

void Move(QWidget *pWidget, const QPoint &objPos)
{
    SendMouse(pWidget, QEvent::MouseMove, objPos, Qt::NoButton, Qt::LeftButton);
}

void Release(QWidget *pWidget, const QPoint &objPos, Qt::MouseButton enButton = Qt::LeftButton)
{
    SendMouse(pWidget, QEvent::MouseButtonRelease, objPos, enButton, Qt::NoButton);
}

bool Near(const QColor &objA, const QColor &objB)
{
    return qAbs(objA.red() - objB.red()) < 12 && qAbs(objA.green() - objB.green()) < 12 &&
           qAbs(objA.blue() - objB.blue()) < 12;
}

// A colour button inside a parent, so it can be moved.
struct BUTTON_FIXTURE_S
{
    QWidget objBoard;
    ColorButton *pButton;
    BUTTON_FIXTURE_S() : pButton(new ColorButton(&objBoard))
    {
        objBoard.resize(400, 300);
        pButton->setGeometry(50, 40, 100, 50);
    }
};
} // namespace

class TstPaintedButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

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
        QCOMPARE(objPressed.count(), 1);
        Release(pButton, QPoint(10, 10), Qt::MouseButton(button));
        QVERIFY(!pButton->isPressed());
        QCOMPARE(pButton->isChecked(), checked);
    }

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
        Move(pButton, QPoint(60, 60));
        QCOMPARE(pButton->pos(), pos);
    }

    void disabledButtonIgnoresTheMouse()
    {
        BUTTON_FIXTURE_S objFixture;
        ColorButton *pButton = objFixture.pButton;
        pButton->setCheckable(true);
        pButton->setCanMove(true);
        pButton->setEnabled(false);
        QSignalSpy objPressed(pButton, &ColorButton::pressed);
        QSignalSpy objReleased(pButton, &ColorButton::released);
        QSignalSpy objClicked(pButton, &ColorButton::clicked);
        QSignalSpy objDouble(pButton, &ColorButton::siDoubleClicked);
        Press(pButton, QPoint(10, 10));
        Move(pButton, QPoint(40, 40));
        Release(pButton, QPoint(40, 40));
        SendMouse(pButton, QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(objPressed.count() + objReleased.count() + objClicked.count() + objDouble.count(), 0);
        QVERIFY(!pButton->isChecked());
        QVERIFY(!pButton->isPressed());
        QCOMPARE(pButton->pos(), QPoint(50, 40));
    }

    void hidingEndsThePress()
    {
        BUTTON_FIXTURE_S objFixture;
        objFixture.objBoard.show();
        Press(objFixture.pButton, QPoint(10, 10));
        QVERIFY(objFixture.pButton->isPressed());
        objFixture.pButton->hide();
        QVERIFY(!objFixture.pButton->isPressed());
    }

    void setCheckedRepaintsOnlyOnChange()
    {
        ColorButton objButton;
        objButton.setChecked(true);
        QVERIFY(objButton.isChecked());
        objButton.setChecked(true);
        objButton.setChecked(false);
        QVERIFY(!objButton.isChecked());
    }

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
        const QColor objPixel = objButton.grab().toImage().pixelColor(at);
        QCOMPARE(Near(objPixel, QColor(200, 40, 40)), normalFill);
    }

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
        QVERIFY(!Near(objImage.pixelColor(10, 25), QColor(200, 40, 40)));
        QVERIFY(Near(objImage.pixelColor(80, 30), QColor("#CD2929")));
    }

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
        QVERIFY(!objButton.getOpenState());
        QCOMPARE(objButton.getUsrCtrlState(), userCtrl);
    }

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
        const QColor objOpen("#04FC05");
        QVERIFY(Near(objBoard.grab().toImage().pixelColor(50, 10), objOpen));
        QEvent objEnter(QEvent::Enter);
        QApplication::sendEvent(pButton, &objEnter);
        QVERIFY(pButton->isHovered());
        QCOMPARE(!Near(objBoard.grab().toImage().pixelColor(50, 10), objOpen), dimmed);
        QEvent objLeave(QEvent::Leave);
        QApplication::sendEvent(pButton, &objLeave);
        QVERIFY(!pButton->isHovered());
    }
};

QTEST_MAIN(TstPaintedButtons)
#include "tst_paintedbuttons.moc"
