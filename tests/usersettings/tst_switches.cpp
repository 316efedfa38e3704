/*
 * Checks the painted switch, the picture switch and the tool button. The first tests feed tables
 * to plain geometry functions, which give the slider's target, its next position and the painted
 * rectangles. The later ones drive real widgets and expect the same arithmetic in sliderX, along
 * with the right signals and pixels. Animation is stepped by hand through Tick: no event loop runs
 * between the steps, so the switch's own timer cannot add one and the slider's path is exact.
 */
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "widgets/imageswitch.h"
#include "widgets/switchbutton.h"
#include "widgets/switchgeometry.h"
#include "widgets/toolbutton.h"

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

// Lets Qt Test carry the enum in a table column and fetch it again. The macro specialises a Qt
// template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(SWITCH_STYLE_EN)

namespace {

// One animation tick, as the switch's timer would run it.
void Tick(SwitchButton &objSwitch)
{
    // Called by name, and within one thread it runs at once, so the slider has moved when Tick
    // returns. The call yields false when there is no updateValue to invoke; the failed check then
    // leaves this helper, not the test that called it.
    QVERIFY(QMetaObject::invokeMethod(&objSwitch, "updateValue"));
}

} // namespace

class TstSwitches : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    void sliderTargetFollowsStyleAndState_data();
    void sliderTargetFollowsStyleAndState();
    void tickMovesTowardsTheTargetAndStops_data();
    void tickMovesTowardsTheTargetAndStops();
    void paintedRectanglesPerStyle_data();
    void paintedRectanglesPerStyle();

    void newSwitchIsReadOnlyUntilReleased();
    void setCheckedFlipsOnlyOnAChange();
    void circleInSwitchSlidesTenPixelsPerTick();
    void narrowSwitchJumpsToItsTarget();
    void resizeMovesTheSliderToTheState();
    void disabledSwitchPaintsItsBackgroundFaint();

    void imageSwitchFlipsOnPressWhenCheckable_data();
    void imageSwitchFlipsOnPressWhenCheckable();
    void imageSwitchStylesAndPictures();
    void toolButtonClicksOnLeftPressOnly_data();
    void toolButtonClicksOnLeftPressOnly();

    void screenshots();
};

void TstSwitches::sliderTargetFollowsStyleAndState_data()
{
    QTest::addColumn<SWITCH_STYLE_EN>("enStyle");
    QTest::addColumn<bool>("bChecked");
    QTest::addColumn<int>("nWidth");
    QTest::addColumn<int>("nHeight");
    QTest::addColumn<int>("nTarget");
    QTest::newRow("rect on: half the width") << SWITCH_STYLE_RECT << true << 60 << 30 << 30;
    // An odd width leaves half a pixel, which goes to the target: 61 gives 31, not 30.
    QTest::newRow("rect on, odd width: the larger half") << SWITCH_STYLE_RECT << true << 61 << 30 << 31;
    QTest::newRow("circle in on: width less height") << SWITCH_STYLE_CIRCLE_IN << true << 70 << 30 << 40;
    QTest::newRow("circle out on: width less height") << SWITCH_STYLE_CIRCLE_OUT << true << 200 << 30 << 170;
    QTest::newRow("off is always 0") << SWITCH_STYLE_CIRCLE_IN << false << 70 << 30 << 0;
    // The target is not clipped at 0: width 20 less height 30 gives -10 as it stands.
    QTest::newRow("taller than wide: negative") << SWITCH_STYLE_CIRCLE_IN << true << 20 << 30 << -10;
}

void TstSwitches::sliderTargetFollowsStyleAndState()
{
    QFETCH(SWITCH_STYLE_EN, enStyle);
    QFETCH(bool, bChecked);
    QFETCH(int, nWidth);
    QFETCH(int, nHeight);
    QFETCH(int, nTarget);
    QCOMPARE(SwitchTargetX(enStyle, bChecked, nWidth, nHeight), nTarget);
}

void TstSwitches::tickMovesTowardsTheTargetAndStops_data()
{
    QTest::addColumn<bool>("bChecked");
    QTest::addColumn<int>("nSliderX");
    QTest::addColumn<int>("nTarget");
    QTest::addColumn<int>("nStep");
    QTest::addColumn<int>("nNextX");
    QTest::addColumn<bool>("bDone");
    QTest::newRow("growing") << true << 0 << 40 << 10 << 10 << false;
    // A tick tests the position before it moves. At 35 the target 40 is not reached, so 10 is
    // added and the slider stands at 45, not done; the next tick finds 45 past 40, puts it back to
    // 40 and reports done. The slider can thus overshoot by less than one step.
    QTest::newRow("last growing step passes the target") << true << 35 << 40 << 10 << 45 << false;
    QTest::newRow("past the target snaps back and stops") << true << 45 << 40 << 10 << 40 << true;
    QTest::newRow("at the target stops") << true << 40 << 40 << 10 << 40 << true;
    QTest::newRow("shrinking") << false << 40 << 0 << 10 << 30 << false;
    // The direction comes from bChecked: while off, a position at or below the target ends the
    // run, so -5 goes back to 0.
    QTest::newRow("shrinking below 0 next tick snaps") << false << -5 << 0 << 10 << 0 << true;
    // Steps of 0 would not get anywhere, so the slider goes straight to the target and is done in
    // one tick.
    QTest::newRow("step 0 jumps on") << true << 0 << 3 << 0 << 3 << true;
    QTest::newRow("step 0 jumps off") << false << 3 << 0 << 0 << 0 << true;
}

void TstSwitches::tickMovesTowardsTheTargetAndStops()
{
    QFETCH(bool, bChecked);
    QFETCH(int, nSliderX);
    QFETCH(int, nTarget);
    QFETCH(int, nStep);
    QFETCH(int, nNextX);
    QFETCH(bool, bDone);
    const SWITCH_TICK_S stTick = SwitchNextTick(bChecked, nSliderX, nTarget, nStep);
    QCOMPARE(stTick.nSliderX, nNextX);
    QCOMPARE(stTick.bDone, bDone);
}

void TstSwitches::paintedRectanglesPerStyle_data()
{
    QTest::addColumn<SWITCH_STYLE_EN>("enStyle");
    QTest::addColumn<bool>("bChecked");
    QTest::addColumn<int>("nSliderX");
    QTest::addColumn<QRect>("objSlider");
    QTest::addColumn<QRect>("objText");
    // 70 x 30, space 2
    QTest::newRow("rect off") << SWITCH_STYLE_RECT << false << 0 << QRect(2, 2, 31, 26) << QRect(30, 0, 40, 30);
    // The slider is inset by the space of 2 within its half: x = 35 + 2 = 37, width 35 - 4 = 31,
    // height 30 - 4 = 26. The text lies on the other side, from 0 to 40 when on and from 30 to 70
    // when off.
    QTest::newRow("rect on") << SWITCH_STYLE_RECT << true << 35 << QRect(37, 2, 31, 26) << QRect(0, 0, 40, 30);
    QTest::newRow("circle in off") << SWITCH_STYLE_CIRCLE_IN << false << 0 << QRect(2, 2, 26, 26)
                                   << QRect(21, 0, 49, 30);
    QTest::newRow("circle in on") << SWITCH_STYLE_CIRCLE_IN << true << 40 << QRect(42, 2, 26, 26)
                                  << QRect(0, 0, 49, 30);
    QTest::newRow("circle out: no text") << SWITCH_STYLE_CIRCLE_OUT << true << 40 << QRect(40, 0, 30, 30) << QRect();
}

void TstSwitches::paintedRectanglesPerStyle()
{
    QFETCH(SWITCH_STYLE_EN, enStyle);
    QFETCH(bool, bChecked);
    QFETCH(int, nSliderX);
    QFETCH(QRect, objSlider);
    QFETCH(QRect, objText);
    // The slider's rectangle learns the state only through nSliderX, so it can be placed in
    // mid-animation; the text's takes bChecked itself and changes sides at once.
    QCOMPARE(SwitchSliderRect(enStyle, 70, 30, 2, nSliderX), objSlider);
    QCOMPARE(SwitchTextRect(enStyle, bChecked, 70, 30, 2), objText);
}

void TstSwitches::newSwitchIsReadOnlyUntilReleased()
{
    SwitchButton objSwitch;
    objSwitch.resize(60, 30);
    QSignalSpy objChanged(&objSwitch, &SwitchButton::checkedChanged);
    QSignalSpy objClicked(&objSwitch, &SwitchButton::siClicked);
    QSignalSpy objPressed(&objSwitch, &SwitchButton::siPressed);

    // While read-only, a press emits siPressed and changes nothing. Once released, a press flips
    // the state and emits checkedChanged and siClicked instead. The spies count across both
    // presses, so objPressed still standing at 1 shows that the second press did not emit it.
    QTest::mousePress(&objSwitch, Qt::LeftButton);
    QCOMPARE(objSwitch.checked(), false);
    QCOMPARE(objPressed.count(), 1);
    QCOMPARE(objChanged.count() + objClicked.count(), 0);

    objSwitch.setReadOnly(false);
    QTest::mousePress(&objSwitch, Qt::RightButton); // any button counts
    QCOMPARE(objSwitch.checked(), true);
    QCOMPARE(objChanged.count(), 1);
    QCOMPARE(objChanged.at(0).at(0).toBool(), true);
    QCOMPARE(objClicked.count(), 1);
    QCOMPARE(objPressed.count(), 1);
}

void TstSwitches::setCheckedFlipsOnlyOnAChange()
{
    SwitchButton objSwitch; // read-only: the owner may still set the state
    objSwitch.resize(60, 30);
    QSignalSpy objChanged(&objSwitch, &SwitchButton::checkedChanged);
    objSwitch.setChecked(false);
    QCOMPARE(objChanged.count(), 0);
    objSwitch.setChecked(true);
    objSwitch.setChecked(true);
    QCOMPARE(objChanged.count(), 1);
    QCOMPARE(objSwitch.sliderX(), 30); // no animation: straight to the target
    QVERIFY(!objSwitch.isAnimating());
}

void TstSwitches::circleInSwitchSlidesTenPixelsPerTick()
{
    SwitchButton objSwitch;
    objSwitch.resize(70, 30);
    objSwitch.setAnimation(true);
    objSwitch.setChecked(true);
    QVERIFY(objSwitch.isAnimating());
    QList<int> objPath;
    // Four ticks of 10 cover 70 - 30 = 40, and a fifth finds the slider at the target and stops,
    // which is why 40 appears twice. The limit of 6 lies above that, so a switch that fails to
    // stop gives a wrong list instead of an endless loop.
    for (int i = 0; i < 6 && objSwitch.isAnimating(); ++i) {
        Tick(objSwitch);
        objPath << objSwitch.sliderX();
    }
    QCOMPARE(objPath, (QList<int>{10, 20, 30, 40, 40}));
    QVERIFY(!objSwitch.isAnimating());

    objSwitch.setChecked(false);
    objPath.clear();
    for (int i = 0; i < 6 && objSwitch.isAnimating(); ++i) {
        Tick(objSwitch);
        objPath << objSwitch.sliderX();
    }
    QCOMPARE(objPath, (QList<int>{30, 20, 10, 0, 0}));
}

void TstSwitches::narrowSwitchJumpsToItsTarget()
{
    SwitchButton objSwitch;
    objSwitch.resize(6, 3);
    objSwitch.setAnimation(true);
    objSwitch.setChecked(true);
    // The target is 6 - 3 = 3. One tick both moves and finishes, as in the table row with step 0;
    // with a larger step the first tick from 0 would leave the switch animating.
    Tick(objSwitch);
    QCOMPARE(objSwitch.sliderX(), 3);
    QVERIFY(!objSwitch.isAnimating());
}

void TstSwitches::resizeMovesTheSliderToTheState()
{
    SwitchButton objSwitch;
    objSwitch.resize(70, 30);
    objSwitch.show(); // a hidden widget gets its resize event only when shown
    objSwitch.setChecked(true);
    objSwitch.resize(100, 30);
    QCOMPARE(objSwitch.sliderX(), 70);
    objSwitch.setButtonStyle(SwitchButton::ButtonStyle_Rect);
    objSwitch.resize(80, 30);
    // 80 / 2 = 40 shows that the new style is used; the circle's rule would give 80 - 30 = 50.
    QCOMPARE(objSwitch.sliderX(), 40);
}

void TstSwitches::disabledSwitchPaintsItsBackgroundFaint()
{
    SwitchButton objSwitch;
    objSwitch.setButtonStyle(SwitchButton::ButtonStyle_Rect);
    // Text is off because it would be drawn on the right side, where the probe lies.
    objSwitch.setShowText(false);
    objSwitch.resize(60, 30);
    // Inside the background, clear of the slider (the left half while off).
    const QPoint objProbe(50, 15);
    const auto fnAlphaAt = [&] {
        QImage objImage(objSwitch.size(), QImage::Format_ARGB32_Premultiplied);
        objImage.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the window's own background out, so over
        // the transparent fill the pixel's alpha is the one the switch painted with.
        objSwitch.render(&objImage, QPoint(), QRegion(), QWidget::DrawChildren);
        return objImage.pixelColor(objProbe).alpha();
    };
    QCOMPARE(fnAlphaAt(), 255);
    objSwitch.setEnabled(false);
    QCOMPARE(fnAlphaAt(), 60);
}

void TstSwitches::imageSwitchFlipsOnPressWhenCheckable_data()
{
    QTest::addColumn<bool>("bCheckable");
    QTest::addColumn<bool>("bCheckedAfter");
    QTest::addColumn<int>("nSignals");
    QTest::newRow("checkable") << true << true << 1;
    QTest::newRow("not checkable") << false << false << 0;
}

void TstSwitches::imageSwitchFlipsOnPressWhenCheckable()
{
    QFETCH(bool, bCheckable);
    QFETCH(bool, bCheckedAfter);
    QFETCH(int, nSignals);
    CImageSwitch objSwitch;
    objSwitch.setCheckable(bCheckable);
    QSignalSpy objChanged(&objSwitch, &CImageSwitch::checkedChanged);
    QTest::mousePress(&objSwitch, Qt::MiddleButton);
    QCOMPARE(objSwitch.isChecked(), bCheckedAfter);
    QCOMPARE(objChanged.count(), nSignals);
    QCOMPARE(objSwitch.currentImage(), QString(bCheckedAfter ? ":/img/switchon" : ":/img/switchoff"));

    // The owner's setChecked is never reported back.
    objSwitch.setChecked(!bCheckedAfter);
    // This differs from SwitchButton, whose setChecked emits checkedChanged on a change. It also
    // works on a switch that is not checkable, where a press does nothing.
    QCOMPARE(objChanged.count(), nSignals);
    QCOMPARE(objSwitch.isChecked(), !bCheckedAfter);
}

void TstSwitches::imageSwitchStylesAndPictures()
{
    CImageSwitch objSwitch;
    objSwitch.setButtonStyle(CImageSwitch::ButtonStyle_1); // a change from the start
    QCOMPARE(objSwitch.size(), QSize(64, 64));
    objSwitch.setButtonStyle(CImageSwitch::ButtonStyle_3);
    QCOMPARE(objSwitch.size(), QSize(92, 50));
    QCOMPARE(objSwitch.imageOff(), QString(":/img/switchoff2"));

    objSwitch.setChecked(true);
    // Set while the switch is on, so the new picture must show at once. The empty name below drops
    // it again and the picture of ButtonStyle_3 comes back.
    objSwitch.setImageOn("/pictures/lamp-on.png");
    QCOMPARE(objSwitch.currentImage(), QString("/pictures/lamp-on.png"));
    objSwitch.setImageOn(QString());
    QCOMPARE(objSwitch.currentImage(), QString(":/img/switchon2"));
    // An image missing from the built-in resources loads as a null QImage without an error of its
    // own, so the names are checked here.
    for (const char *pPicture : {":/img/switchoff", ":/img/switchon", ":/img/switchoff1", ":/img/switchon1",
                                 ":/img/switchoff2", ":/img/switchon2"})
        QVERIFY2(!QImage(pPicture).isNull(), pPicture);
}

void TstSwitches::toolButtonClicksOnLeftPressOnly_data()
{
    QTest::addColumn<int>("nButton");
    QTest::addColumn<int>("nClicks");
    QTest::newRow("left") << int(Qt::LeftButton) << 1;
    QTest::newRow("right") << int(Qt::RightButton) << 0;
}

void TstSwitches::toolButtonClicksOnLeftPressOnly()
{
    QFETCH(int, nButton);
    QFETCH(int, nClicks);
    ToolButton objButton;
    objButton.setText("Link");
    objButton.resize(80, 60);
    QSignalSpy objClicked(&objButton, &QAbstractButton::clicked);
    QSignalSpy objPressed(&objButton, &QAbstractButton::pressed);
    QSignalSpy objReleased(&objButton, &QAbstractButton::released);
    // Press and release: the release must not click a second time.
    QTest::mouseClick(&objButton, Qt::MouseButton(nButton));
    // The click comes from the press itself while pressed and released stay silent, unlike a plain
    // QAbstractButton, which emits both and clicks at the release.
    QCOMPARE(objClicked.count(), nClicks);
    QCOMPARE(objPressed.count() + objReleased.count(), 0);
    QVERIFY(!objButton.isDown());
}

void TstSwitches::screenshots()
{
    QWidget objBoard;
    objBoard.setStyleSheet("background-color: #e4e8ea;");
    // The layout belongs to objBoard and makes it the parent of the widgets added, so they are
    // freed with the board and need no delete.
    auto *pGrid = new QGridLayout(&objBoard);
    const QStringList objColumns = {"on", "off", "disabled"};
    for (int nCol = 0; nCol < objColumns.size(); ++nCol)
        pGrid->addWidget(new QLabel(objColumns.at(nCol)), 0, nCol + 1, Qt::AlignCenter);
    const struct
    {
        const char *pName;
        SwitchButton::ButtonStyle enStyle;
    } arrStyles[] = {{"Rect", SwitchButton::ButtonStyle_Rect},
                     {"CircleIn", SwitchButton::ButtonStyle_CircleIn},
                     {"CircleOut", SwitchButton::ButtonStyle_CircleOut}};
    int nRow = 1;
    for (const auto &stStyle : arrStyles) {
        pGrid->addWidget(new QLabel(stStyle.pName), nRow, 0);
        for (int nCol = 0; nCol < 3; ++nCol) {
            auto *pSwitch = new SwitchButton;
            pSwitch->setButtonStyle(stStyle.enStyle);
            pSwitch->setFixedSize(70, 30);
            pSwitch->setChecked(nCol == 0);
            pSwitch->setEnabled(nCol != 2);
            pGrid->addWidget(pSwitch, nRow, nCol + 1);
        }
        ++nRow;
    }
    auto *pCircles = new SwitchButton;
    pCircles->setShowText(false);
    pCircles->setShowCircle(true);
    pCircles->setFixedSize(70, 30);
    pGrid->addWidget(new QLabel("circle mark"), nRow, 0);
    pGrid->addWidget(pCircles, nRow, 2);
    ++nRow;
    pGrid->addWidget(new QLabel("pictures"), nRow, 0);
    for (int nStyle = 0; nStyle < 3; ++nStyle) {
        for (bool bOn : {true, false}) {
            auto *pPicture = new CImageSwitch;
            // As the picture-switch chip does: style 0 first, which always sizes it.
            pPicture->setButtonStyle(CImageSwitch::ButtonStyle_1);
            pPicture->setButtonStyle(CImageSwitch::ButtonStyle(nStyle));
            // Fixes the size the style has just set, so the grid cannot stretch the picture.
            pPicture->setFixedSize(pPicture->size());
            pPicture->setChecked(bOn);
            pGrid->addWidget(pPicture, nRow + nStyle, bOn ? 1 : 2);
        }
    }
    // The loop placed its three styles at nRow + nStyle and left nRow alone, so those rows are
    // skipped here.
    nRow += 3;
    pGrid->addWidget(new QLabel("tool button"), nRow, 0);
    for (bool bHover : {true, false}) {
        auto *pTool = new ToolButton;
        pTool->setImage(":/img/switchon");
        pTool->setIconSize(QSize(32, 32));
        pTool->setText("Link");
        pTool->setFixedSize(70, 60);
        if (bHover) {
            // An Enter event sent by hand gives the hover look without moving the pointer;
            // sendEvent delivers it before returning, so it is in effect when the board is shot.
            QEvent objEnter(QEvent::Enter);
            QApplication::sendEvent(pTool, &objEnter);
        }
        pGrid->addWidget(pTool, nRow, bHover ? 1 : 2);
    }
    QVERIFY(!SaveScreenshot(&objBoard, "settings", "switches").isEmpty());
}

QTEST_MAIN(TstSwitches)
#include "tst_switches.moc"
