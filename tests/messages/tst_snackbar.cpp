/*
 * Checks the toasts: their order, when they end, where they stand and how their text is fitted
 * into the box. Most tests build a ToastFixture, which makes a window and the shared g_pSnackbar
 * over it, then queue notices with ShowToast or ShowToastOver. Slides and hiding run on the event
 * loop, so results that need time are awaited with the QTRY macros. The toast belongs to its
 * parent: when a test's window goes, g_pSnackbar turns null and the next test makes a new one.
 * AnchoredSnackbarPos and LayOutSnackbar take only values, so their tests need no window.
 */
#include "app/msgbox.h"
#include "app/platform/snackbar.h"
#include "app/platform/snackbarlayout.h"
#include "support/languagescope.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A shown window with the toast over it; slides kept short so a queue of
// notices passes in well under a second each.
struct ToastFixture
{
    // The order counts: the font is set first because the toast takes it over from its parent, and
    // the slide can be set only once CreateSnackbar has filled g_pSnackbar. The size of 800 x 600
    // is the base of numbers used in the tests.
    ToastFixture()
    {
        objParent.resize(800, 600);
        objParent.setFont(QFont("WenQuanYi Micro Hei", 13));
        objParent.show();
        CreateSnackbar(&objParent);
        g_pSnackbar->setSlideDuration(40);
    }

    QWidget objParent;
};

} // namespace

class SnackbarTest : public QObject
{
    Q_OBJECT

private slots:
    void toastsAppearOneAfterAnotherInCallOrder();
    void toastStandsAtBottomCentreOverParent();
    void clickDismissesAndNextSlidesIn();
    void idleToastLetsClicksThrough();
    void createSnackbarAdoptsParent();
    void toastWithoutSnackbarIsDropped();
    void longNoticeShowsItsStartAndLength();
    void boxAndLinesStayInsideTheParent_data();
    void boxAndLinesStayInsideTheParent();
    void twoLineToastStaysInsideTheTitleBand();
    void toolWindowToastShowsOverThatWindow_data();
    void toolWindowToastShowsOverThatWindow();
    void toastGoesWhereTheUserWorks_data();
    void toastGoesWhereTheUserWorks();
    void anchoredBoxStandsByItsAnchor_data();
    void anchoredBoxStandsByItsAnchor();
};

void SnackbarTest::toastGoesWhereTheUserWorks_data()
{
    QTest::addColumn<QString>("strActive");
    QTest::addColumn<bool>("bOverActive");
    QTest::newRow("a modal dialog over the main window") << "modal dialog" << true;
    QTest::newRow("a window of its own") << "window" << true;
    QTest::newRow("the main window itself") << "main" << false;
}

// A notice raised while a dialog covers the main window's title band is
// shown over that dialog at once, not behind it in the band.
void SnackbarTest::toastGoesWhereTheUserWorks()
{
    QFETCH(QString, strActive);
    QFETCH(bool, bOverActive);
    ToastFixture objFixture;
    QDialog objDialog(&objFixture.objParent);
    objDialog.resize(400, 250);
    QWidget objWindow;
    objWindow.resize(400, 250);
    QWidget *pActive = &objFixture.objParent;
    if (strActive == "modal dialog") {
        objDialog.setModal(true);
        objDialog.show();
        pActive = &objDialog;
    } else if (strActive == "window") {
        objWindow.show();
        pActive = &objWindow;
    }
    QVERIFY(QTest::qWaitForWindowExposed(pActive));
    QApplication::setActiveWindow(pActive);
    QTRY_COMPARE(QApplication::activeWindow(), pActive);

    ShowToast("Channel startup failed!");
    // Neither the dialog nor the extra window was given a toast, so one found there was made by
    // ShowToast. Direct children alone are searched, so a toast deeper down does not count.
    CSnackbar *pActiveToast = pActive->findChild<CSnackbar *>(QString(), Qt::FindDirectChildrenOnly);
    if (bOverActive) {
        QVERIFY2(pActiveToast != nullptr, "no toast over the active window");
        QCOMPARE(pActiveToast->currentMessage(), QString("Channel startup failed!"));
        QTRY_VERIFY(pActiveToast->isStanding());
        QVERIFY(pActive->rect().contains(pActiveToast->geometry()));
        QCOMPARE(g_pSnackbar->currentMessage(), QString());
    } else {
        QCOMPARE(g_pSnackbar->currentMessage(), QString("Channel startup failed!"));
    }
}

void SnackbarTest::anchoredBoxStandsByItsAnchor_data()
{
    // The first row, step by step: the anchor covers x 300 to 399, its QRect centre is 349, and
    // half the box width off that gives 249. Below it, 100 + 60 + 4 gives 164.
    QTest::addColumn<QRect>("objAnchor");
    QTest::addColumn<QPoint>("objExpected");
    // A 200 x 40 box in an 800 x 600 parent, 4 px from its anchor and the edges.
    QTest::newRow("under the anchor, centred on it") << QRect(300, 100, 100, 60) << QPoint(249, 164);
    // Below, the box would run from 594 to 634, past the 600 of the parent. So it goes above: 540
    // - 4 - 40 = 496.
    QTest::newRow("over it when there is no room below") << QRect(300, 540, 100, 50) << QPoint(249, 496);
    // Centred it would start at 19 - 100 = -81, so it is held at the 4 px gap.
    QTest::newRow("kept off the left edge") << QRect(0, 100, 40, 40) << QPoint(4, 144);
    // Centred it would start at 679; the last place that keeps the gap is 800 - 200 - 4 = 596.
    QTest::newRow("kept off the right edge") << QRect(760, 100, 40, 40) << QPoint(596, 144);
    // Neither 604 below nor -44 above fits, so the box covers the anchor at 600 - 40 - 4 = 556.
    QTest::newRow("as tall as the parent: inside it at the bottom") << QRect(300, 0, 100, 600) << QPoint(249, 556);
}

void SnackbarTest::anchoredBoxStandsByItsAnchor()
{
    QFETCH(QRect, objAnchor);
    QFETCH(QPoint, objExpected);
    QCOMPARE(AnchoredSnackbarPos(QSize(200, 40), objAnchor, QSize(800, 600)), objExpected);
}

void SnackbarTest::toolWindowToastShowsOverThatWindow_data()
{
    QTest::addColumn<QString>("strFrom");
    QTest::addColumn<bool>("bOverTool");
    QTest::newRow("button of the tool window") << "tool button" << true;
    QTest::newRow("dialog over the tool window") << "tool dialog" << true;
    QTest::newRow("main window") << "main" << false;
    // A window that has no toast, or no widget at all, falls back to the main window's.
    QTest::newRow("window without a toast") << "plain" << false;
    QTest::newRow("no widget") << "none" << false;
}

// A tool window may stand over the main window's toast; what it says shows
// over itself, everything else over the main window.
void SnackbarTest::toolWindowToastShowsOverThatWindow()
{
    QFETCH(QString, strFrom);
    QFETCH(bool, bOverTool);
    ToastFixture objFixture;
    QWidget objTool;
    objTool.resize(500, 300);
    QPushButton *pButton = new QPushButton("send", &objTool);
    CreateWindowToast(&objTool);
    CreateWindowToast(&objTool); // once per window
    objTool.show();
    // Never shown: being a child of objTool is enough for its notices to go there. Declared after
    // objTool, it is destroyed first, as a stack object with a parent must be.
    QDialog objDialog(&objTool);
    QWidget objPlain;
    auto *pToolToast = objTool.findChild<CSnackbar *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(pToolToast != nullptr);
    QCOMPARE(objTool.findChildren<CSnackbar *>().size(), 1);

    const QWidget *pFrom = strFrom == "tool button" ? pButton
                           : strFrom == "tool dialog" ? static_cast<QWidget *>(&objDialog)
                           : strFrom == "main"        ? &objFixture.objParent
                           : strFrom == "plain"       ? &objPlain
                                                      : nullptr;
    ShowToastOver(pFrom, "nothing to send");
    // One pair of pointers serves all rows: the notice must be in the first, and the second must
    // have neither shown nor queued anything.
    CSnackbar *pExpected = bOverTool ? pToolToast : g_pSnackbar.data();
    CSnackbar *pOther = bOverTool ? g_pSnackbar.data() : pToolToast;
    QTRY_COMPARE(pExpected->currentMessage(), QString("nothing to send"));
    QTRY_VERIFY(pExpected->isVisible());
    QCOMPARE(pOther->currentMessage(), QString());
    QCOMPARE(pOther->pendingCount(), 0);
}

void SnackbarTest::toastsAppearOneAfterAnotherInCallOrder()
{
    ToastFixture objFixture;
    // Short, so five notices end fast: about 40 ms in, 60 ms standing and 40 ms out make some 0.7
    // s, far under the 10 s allowed below.
    g_pSnackbar->setAutoHideDuration(60);
    // Connected before the first ShowToast, which sends siMessageShown from within the call: the
    // count of 1 below is read before the test has waited for anything.
    QSignalSpy objShown(g_pSnackbar.data(), &CSnackbar::siMessageShown);
    QSignalSpy objHidden(g_pSnackbar.data(), &CSnackbar::siMessageHidden);
    const QStringList objTexts = {"first", "second", "third", "fourth", "fifth"};
    for (const QString &strText : objTexts)
        ShowToast(strText);
    // Every call returned before any notice had run its course.
    QCOMPARE(objShown.size(), 1);
    QCOMPARE(objHidden.size(), 0);
    // The notice on show is not counted, so five calls leave four waiting.
    QCOMPARE(g_pSnackbar->pendingCount(), objTexts.size() - 1);

    QTRY_COMPARE_WITH_TIMEOUT(objHidden.size(), objTexts.size(), 10000);
    QCOMPARE(objShown.size(), objTexts.size());
    for (int i = 0; i < objTexts.size(); ++i) {
        QCOMPARE(objShown[i][0].toString(), objTexts[i]);
        QCOMPARE(objHidden[i][0].toString(), objTexts[i]);
    }
    QVERIFY(g_pSnackbar->currentMessage().isEmpty());
}

void SnackbarTest::toastStandsAtBottomCentreOverParent()
{
    ToastFixture objFixture;
    g_pSnackbar->setAutoHideDuration(60000);
    ShowToast("Device profile exported successfully!");
    QTRY_VERIFY(g_pSnackbar->isStanding());
    const QRect objBox = g_pSnackbar->geometry();
    QVERIFY(g_pSnackbar->isVisible());
    QVERIFY(objBox.width() >= 500);
    QVERIFY(objBox.height() >= 40);
    // One pixel is allowed for rounding: a box 500 wide at x 150 has its QRect centre at 399,
    // while half the parent is 400.
    QVERIFY(qAbs(objBox.center().x() - objFixture.objParent.width() / 2) <= 1);
    QVERIFY(objBox.bottom() < objFixture.objParent.height());
    QVERIFY(objBox.top() > objFixture.objParent.height() / 2);

    // It follows the parent when the window is resized.
    objFixture.objParent.resize(1000, 700);
    QTRY_VERIFY(qAbs(g_pSnackbar->geometry().center().x() - 500) <= 1);
    QVERIFY(g_pSnackbar->geometry().bottom() < 700);
    QVERIFY(g_pSnackbar->geometry().top() > 350);
}

void SnackbarTest::clickDismissesAndNextSlidesIn()
{
    ToastFixture objFixture;
    // Only a click can end these notices.
    g_pSnackbar->setAutoHideDuration(600000);
    QSignalSpy objShown(g_pSnackbar.data(), &CSnackbar::siMessageShown);
    ShowToast("one");
    ShowToast("two");
    // Each click waits for isStanding(), so it does not fall into a slide.
    QTRY_VERIFY(g_pSnackbar->isStanding());
    QCOMPARE(g_pSnackbar->currentMessage(), QString("one"));
    QTest::mouseClick(g_pSnackbar.data(), Qt::LeftButton);
    QTRY_COMPARE(g_pSnackbar->currentMessage(), QString("two"));
    QTRY_VERIFY(g_pSnackbar->isStanding());
    QTest::mouseClick(g_pSnackbar.data(), Qt::LeftButton);
    QTRY_VERIFY(g_pSnackbar->currentMessage().isEmpty());
    QCOMPARE(objShown.size(), 2);
}

void SnackbarTest::idleToastLetsClicksThrough()
{
    ToastFixture objFixture;
    QPushButton objButton("under", &objFixture.objParent);
    objButton.setGeometry(0, 0, 800, 600);
    objButton.show();
    // The button was made after the toast and so lies above it; raise() puts the toast back on
    // top, or the button would be reached in any case.
    g_pSnackbar->raise();
    QSignalSpy objClicked(&objButton, &QPushButton::clicked);
    g_pSnackbar->setAutoHideDuration(30);

    ShowToast("short");
    // The toast takes clicks from the moment of the call, and lets them through again once no
    // notice is left.
    QVERIFY(!g_pSnackbar->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTRY_VERIFY(g_pSnackbar->currentMessage().isEmpty());
    QVERIFY(!g_pSnackbar->isVisible());
    QVERIFY(g_pSnackbar->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A click where the notice stood reaches the widget underneath.
    QWidget *pHit = objFixture.objParent.childAt(400, 560);
    // childAt tells which widget a click at that point would meet; mouseClick below sends its
    // event to the button directly.
    QCOMPARE(pHit, &objButton);
    QTest::mouseClick(&objButton, Qt::LeftButton, {}, QPoint(400, 560));
    QCOMPARE(objClicked.size(), 1);
}

void SnackbarTest::createSnackbarAdoptsParent()
{
    ToastFixture objFixture;
    QCOMPARE(g_pSnackbar->parentWidget(), &objFixture.objParent);
    QCOMPARE(g_pSnackbar->font().toString(), objFixture.objParent.font().toString());
    QVERIFY(g_pSnackbar->clickToDismissMode());
    QCOMPARE(g_pSnackbar->autoHideDuration(), 3000);
    QVERIFY(!g_pSnackbar->isVisible());
}

// A notice naming something of 200,000 characters (a node type from a flow
// file) shows its start and how long it is; the window goes on at once.
void SnackbarTest::longNoticeShowsItsStartAndLength()
{
    LanguageScope objLang(1);
    ToastFixture objFixture;
    const QString strNotice = "The flow file names a node type that does not exist: " + QString("x").repeated(200000);
    QElapsedTimer objClock;
    objClock.start();
    ShowToast(strNotice);
    QTRY_VERIFY(g_pSnackbar->isStanding());
    qInfo("shown in %lld ms", objClock.elapsed());
    // The words before the x's take 53 characters, so the toast shows them, 447 x's and then "…
    // (200053 characters in all)".
    QCOMPARE(g_pSnackbar->currentMessage(),
             strNotice.left(500) + QString::fromUtf8("… (%1 characters in all)").arg(strNotice.size()));
}

void SnackbarTest::toastWithoutSnackbarIsDropped()
{
    {
        ToastFixture objFixture;
        ShowToast("left on screen");
    }
    // The parent took the toast with it; later notices must not touch it.
    QVERIFY(g_pSnackbar.isNull());
    ShowToast("after the window closed");
    // With no parent there is nothing to stand over, so no toast is made, and ShowToast goes on
    // without one.
    CreateSnackbar(nullptr);
    QVERIFY(g_pSnackbar.isNull());
    ShowToast("still no window");
}

void SnackbarTest::boxAndLinesStayInsideTheParent_data()
{
    QTest::addColumn<QSize>("objParent");
    QTest::addColumn<QString>("strText");
    QTest::addColumn<bool>("bWhole");
    // A wide, low strip: of its 70 px, a 2 px gap and at least 2 px of padding at top and bottom
    // leave at most 62 for text, less than five lines of a 16 px font need.
    const QSize objBand(1230, 70);
    const QSize objWindow(800, 600);
    const QSize objNarrow(350, 300);
    const QString strLong = QString("Failed to open serial port /dev/ttyUSB0: Permission denied. ").repeated(4);
    const QString strLongZh = QString("串口打开失败，请检查串口是否被其他程序占用。").repeated(6);
    QTest::newRow("one line over the band") << objBand << "Password changed!" << true;
    QTest::newRow("two lines over the band") << objBand << "Export complete!\n/home/user/data.csv" << true;
    QTest::newRow("five lines over the band") << objBand << "one\ntwo\nthree\nfour\nfive" << false;
    QTest::newRow("long text over the band") << objBand << strLong << true;
    QTest::newRow("long Chinese text over the band") << objBand << strLongZh << true;
    QTest::newRow("long text over a window") << objWindow << strLong << true;
    QTest::newRow("long text over a narrow dialog") << objNarrow << strLong << true;
    // A word with no place to break must be split over lines, not cut off.
    QTest::newRow("word longer than a line") << objNarrow << QString("x").repeated(200) << true;
    // Only what the box can show is laid out.
    QTest::newRow("word of 200,000 characters over the band") << objBand << QString("x").repeated(200000) << false;
    // Has to be a bWhole row, since the other branch calls last(), which needs at least one line.
    QTest::newRow("empty text") << objWindow << QString() << true;
}

void SnackbarTest::boxAndLinesStayInsideTheParent()
{
    QFETCH(QSize, objParent);
    QFETCH(QString, strText);
    QFETCH(bool, bWhole);
    // The program's own font: 16 px.
    QFont objFont("WenQuanYi Micro Hei");
    // Pixels, not points, so the size does not change with the resolution of the screen.
    objFont.setPixelSize(16);
    const QFontMetrics objMetrics(objFont);
    const SNACKBAR_LAYOUT_S stLayout = LayOutSnackbar(objFont, strText, objParent);
    const QRect objBox(QPoint((objParent.width() - stLayout.objBox.width()) / 2, stLayout.nStandingTop),
                       stLayout.objBox);
    // The box keeps a gap to every edge of the parent.
    QVERIFY2(QRect(QPoint(0, 0), objParent).adjusted(2, 2, -2, -2).contains(objBox),
             qPrintable(QString("box %1,%2 %3x%4").arg(objBox.x()).arg(objBox.y()).arg(objBox.width()).arg(objBox.height())));
    // Every line's ink lies inside the box's text area.
    const QRect objText = QRect(QPoint(0, 0), stLayout.objBox)
                              .adjusted(stLayout.nPaddingX, stLayout.nPaddingY, -stLayout.nPaddingX, -stLayout.nPaddingY);
    QVERIFY(stLayout.nPaddingY >= 2);
    QVERIFY(stLayout.lstLines.size() * stLayout.nLineStep <= objText.height() + 1);
    for (const QString &strLine : stLayout.lstLines)
        QVERIFY2(objMetrics.horizontalAdvance(strLine) <= objText.width(), qPrintable(strLine));
    // Nothing is lost unless it cannot fit, and then the cut shows.
    QString strShown = stLayout.lstLines.join(QString());
    // Line breaks and blanks may vanish where the text is wrapped, so both sides are compared
    // without white space.
    strShown.remove(QRegularExpression("\\s"));
    QString strAll = strText;
    strAll.remove(QRegularExpression("\\s"));
    if (bWhole) {
        QCOMPARE(strShown, strAll);
    } else {
        // A text that is cut ends in the single character … and still has two lines or more.
        QVERIFY(stLayout.lstLines.last().endsWith(QChar(0x2026)));
        QVERIFY(stLayout.lstLines.size() >= 2);
    }
}

void SnackbarTest::twoLineToastStaysInsideTheTitleBand()
{
    QWidget objWindow;
    objWindow.resize(1230, 300);
    QWidget objBand(&objWindow);
    objBand.setGeometry(0, 0, 1230, 70);
    QFont objFont("WenQuanYi Micro Hei");
    objFont.setPixelSize(16);
    objBand.setFont(objFont);
    objWindow.show();
    // The parent is the band and not the window, so the toast has to fit into 70 px of height. The
    // fixture makes a plain window, so the durations are set by hand here.
    CreateSnackbar(&objBand);
    g_pSnackbar->setSlideDuration(40);
    g_pSnackbar->setAutoHideDuration(60000);
    ShowToast("The profile could not be saved.\nPlease check the folder and try again.");
    QTRY_VERIFY(g_pSnackbar->isStanding());
    const QRect objBox = g_pSnackbar->geometry();
    // QRect::bottom() is the last row inside the box. At most 67, it leaves rows 68 and 69 free,
    // like rows 0 and 1 at the top.
    QVERIFY2(objBox.top() >= 2 && objBox.bottom() < 70 - 2,
             qPrintable(QString("box from %1 to %2").arg(objBox.top()).arg(objBox.bottom())));
    QVERIFY(qAbs(objBox.center().x() - 615) <= 1);
}

int RunSnackbarTest(int argc, char *argv[])
{
    SnackbarTest objTest;
    return QTest::qExec(&objTest, argc, argv);
}

#include "tst_snackbar.moc"
