// The major-alarm pop-up: its frame flashes yellow and red only while it
// shows, OK hides it and reports, and in the main window one pop-up takes
// every alarm until OK, after which the next alarm builds a new one. While
// the alarm database cannot record alarms, the pop-up itself says so, since
// it covers the main window's toast. Its OK answers over any modal dialog,
// opened before the alarm or after it.

#include "alarmwindowparts.h"

#include "app/msgtable.h"
#include "app/syspara.h"
#include "services/alarmsound.h"
#include "mainwin/wtmainwidget.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/windowplacement.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Reads the style sheet rather than pixels, so it tells which form was set last even if nothing
// has been painted; BorderColour checks the painted result.
bool IsRedForm(const QWidget &objWidget)
{
    return objWidget.styleSheet().contains(QLatin1String("background-color: red"));
}

// The colour in the middle of the frame's left border, as painted.
QColor BorderColour(QWidget &objWidget)
{
    // grab() paints the widget into an image of its own, so other windows cannot cover the sampled
    // point. Column 1 at half height lies in the left border, clear of the corners.
    const QImage objImage = objWidget.grab().toImage();
    return objImage.pixelColor(1, objImage.height() / 2);
}

} // namespace

// The main window tests emit siMajorAlarm on the CCoreFunc singleton themselves, with no alarm
// evaluated. The window's slot runs inside the emit, so the pop-up can be looked up on the next
// line. AlarmDataPopUp in g_stSysPara decides whether there is one, so these tests set it before
// they build the window.
class TestAlarmPopup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void flashesOnlyWhileShown();
    void okHidesAndReports();
    void mainWindowRebuildsThePopupAfterOk_data();
    void mainWindowRebuildsThePopupAfterOk();
    void placedOverItsWindowAndOnTheScreen_data();
    void placedOverItsWindowAndOnTheScreen();
    void popupOpensOverTheMainWindow();
    void okAnswersOverModalDialogs_data();
    void okAnswersOverModalDialogs();
    void unrecordedAlarmIsExplainedInThePopup();
    void screenshots();
};

void TestAlarmPopup::initTestCase()
{
    InitGuiTestLook();
}

// Calls slTimer directly instead of waiting 600 ms for each step, which makes the sequence of
// colours exact.
void TestAlarmPopup::flashesOnlyWhileShown()
{
    CDlgAlarmPopTip objPopup;
    QVERIFY(objPopup.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(objPopup.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(objPopup.width(), 800);
    QCOMPARE(objPopup.FlashTimer()->interval(), 600);
    // The timer runs from construction on, even before the pop-up is shown; it is slTimer that
    // ignores ticks while the pop-up is hidden.
    QVERIFY(objPopup.FlashTimer()->isActive());
    // Hidden: no step changes anything.
    objPopup.slTimer();
    QVERIFY(!objPopup.IsFlashRed());
    QVERIFY(!IsRedForm(objPopup));

    objPopup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objPopup));
    const QColor objYellow = BorderColour(objPopup);
    QCOMPARE(objYellow, QColor(Qt::yellow));
    // The first step sets the yellow form again; red comes one step later.
    const bool arrRed[] = {false, true, false, true};
    // No event loop runs between these calls, so the real timer cannot slip in a step of its own
    // and shift the sequence.
    for (bool bRed : arrRed) {
        objPopup.slTimer();
        QCOMPARE(IsRedForm(objPopup), bRed);
        QCOMPARE(BorderColour(objPopup), bRed ? QColor(Qt::red) : QColor(Qt::yellow));
    }
    objPopup.hide();
    // Compared with its value before the step, whichever colour the loop above ended on.
    const bool bFlag = objPopup.IsFlashRed();
    objPopup.slTimer();
    QCOMPARE(objPopup.IsFlashRed(), bFlag);
}

// A second text replaces the first instead of being added to it. The pop-up lives on the stack
// here, so OK may hide it and emit siConfirmed but must not delete it; getting rid of it is left
// to the receiver of the signal.
void TestAlarmPopup::okHidesAndReports()
{
    CDlgAlarmPopTip objPopup;
    QCOMPARE(objPopup.TipText(), QStringLiteral("WARNING"));
    objPopup.SetTipText(QStringLiteral("Boiler over pressure"));
    objPopup.SetTipText(QStringLiteral("Tank low"));
    QCOMPARE(objPopup.TipText(), QStringLiteral("Tank low"));
    // The object name is what a style sheet can select the button by, so renaming it would change
    // its look.
    QCOMPARE(objPopup.OkButton()->objectName(), QStringLiteral("blackButton"));
    objPopup.show();
    QSignalSpy objSpy(&objPopup, &CDlgAlarmPopTip::siConfirmed);
    QTest::mouseClick(objPopup.OkButton(), Qt::LeftButton);
    QCOMPARE(objSpy.count(), 1);
    QVERIFY(!objPopup.isVisible());
}

void TestAlarmPopup::mainWindowRebuildsThePopupAfterOk_data()
{
    QTest::addColumn<bool>("popUpOn");
    QTest::newRow("pop-up on") << true;
    QTest::newRow("pop-up off") << false;
}

// Two alarms before OK must share one pop-up that shows the later text; an alarm after OK must get
// a new one. With the setting off, neither alarm may open any.
void TestAlarmPopup::mainWindowRebuildsThePopupAfterOk()
{
    QFETCH(bool, popUpOn);
    g_stSysPara.AlarmDataPopUp = popUpOn ? 1 : 0;
    g_stSysPara.ShowPages1 = QStringLiteral("0");
    CWTMainWidget objWindow(AlarmWindowParts());
    CCoreFunc *pCore = CCoreFunc::GetInstance();
    emit pCore->siMajorAlarm(QStringLiteral("Pump 1 over pressure"));
    emit pCore->siMajorAlarm(QStringLiteral("Pump 2 over pressure"));
    QList<CDlgAlarmPopTip *> lstPopups = objWindow.findChildren<CDlgAlarmPopTip *>();
    if (!popUpOn) {
        QVERIFY(lstPopups.isEmpty());
        return;
    }
    QCOMPARE(lstPopups.size(), 1);
    // A QPointer turns null when its object is deleted, which is how the test sees that the old
    // pop-up is gone.
    QPointer<CDlgAlarmPopTip> pFirst = lstPopups.first();
    QCOMPARE(pFirst->TipText(), QStringLiteral("Pump 2 over pressure"));
    QVERIFY(pFirst->isVisible());
    QTest::mouseClick(pFirst->OkButton(), Qt::LeftButton);
    // The deletion need not have happened when the click returns, so events are run until it has.
    // Only then does a count of one pop-up below mean the new one.
    QTRY_VERIFY(pFirst.isNull());
    emit pCore->siMajorAlarm(QStringLiteral("Tank low"));
    lstPopups = objWindow.findChildren<CDlgAlarmPopTip *>();
    QCOMPARE(lstPopups.size(), 1);
    QCOMPARE(lstPopups.first()->TipText(), QStringLiteral("Tank low"));
    QVERIFY(lstPopups.first()->isVisible());
}

// The position is the owner's centre less half the pop-up, then moved onto the screen. Over
// 1230x760 that is (1230-800)/2 = 215 and (760-500)/2 = 130. Near the right edge x would be
// 1500-200 = 1300 but is held at 1920-800 = 1120. A window larger than the screen keeps its top
// left corner visible, and an empty screen rectangle means no limit: 100+100 = 200, 100+50 = 150.
void TestAlarmPopup::placedOverItsWindowAndOnTheScreen_data()
{
    QTest::addColumn<QRect>("objOwner");
    QTest::addColumn<QSize>("objWindow");
    QTest::addColumn<QRect>("objScreen");
    QTest::addColumn<QPoint>("objExpected");
    const QRect objFullHd(0, 0, 1920, 1080);
    const QSize objPopup(800, 500);
    QTest::newRow("over the window at its size hint") << QRect(0, 0, 1230, 760) << objPopup << objFullHd << QPoint(215, 130);
    QTest::newRow("over the maximised window") << objFullHd << objPopup << objFullHd << QPoint(560, 290);
    QTest::newRow("window near the right edge") << QRect(1500, 200, 400, 300) << objPopup << objFullHd << QPoint(1120, 100);
    QTest::newRow("window partly off the top left") << QRect(-300, -200, 600, 400) << objPopup << objFullHd << QPoint(0, 0);
    QTest::newRow("screen beside the first") << QRect(2000, 100, 1230, 760) << objPopup << QRect(1920, 0, 1280, 1024)
                                             << QPoint(2215, 230);
    QTest::newRow("window larger than the screen") << QRect(0, 0, 1230, 760) << QSize(1400, 900) << QRect(0, 0, 1280, 720)
                                                   << QPoint(0, 0);
    QTest::newRow("no screen known") << QRect(100, 100, 1000, 600) << objPopup << QRect() << QPoint(200, 150);
}

// WindowPosOver works on plain rectangles, so layouts such as a second screen can be tested
// without having one.
void TestAlarmPopup::placedOverItsWindowAndOnTheScreen()
{
    QFETCH(QRect, objOwner);
    QFETCH(QSize, objWindow);
    QFETCH(QRect, objScreen);
    QFETCH(QPoint, objExpected);
    QCOMPARE(WindowPosOver(objOwner, objWindow, objScreen), objExpected);
}

// Checks with real windows what the table above checks with numbers: the pop-up lies fully on the
// screen and is centred on its window.
void TestAlarmPopup::popupOpensOverTheMainWindow()
{
    g_stSysPara.AlarmDataPopUp = 1;
    g_stSysPara.ShowPages1 = QStringLiteral("0");
    CWTMainWidget objWindow(AlarmWindowParts());
    objWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objWindow));
    // The offscreen screen is small: the window fills it.
    const QRect objScreen = objWindow.screen()->availableGeometry();
    objWindow.setGeometry(objScreen);
    emit CCoreFunc::GetInstance()->siMajorAlarm(QStringLiteral("Pump 1 over pressure"));
    const QList<CDlgAlarmPopTip *> lstPopups = objWindow.findChildren<CDlgAlarmPopTip *>();
    QCOMPARE(lstPopups.size(), 1);
    const QRect objPopup = lstPopups.first()->frameGeometry();
    QVERIFY(objScreen.contains(objPopup));
    // One pixel of tolerance, since the centre of a rectangle is rounded to whole pixels.
    QVERIFY2(qAbs(objPopup.center().y() - objWindow.frameGeometry().center().y()) <= 1,
             qPrintable(QString("pop-up at %1,%2").arg(objPopup.x()).arg(objPopup.y())));
    // A pop-up as wide as the screen has no room to be centred, so the horizontal check gives way
    // in that case.
    QVERIFY(qAbs(objPopup.center().x() - objWindow.frameGeometry().center().x()) <= 1
            || objPopup.width() >= objScreen.width());
}

// Application modality blocks input to all other windows, window modality just the chain of
// parents. The pop-up has to answer whether the dialog was open before the alarm or opened after
// it, and also when a second dialog sits on the first.
void TestAlarmPopup::okAnswersOverModalDialogs_data()
{
    QTest::addColumn<bool>("bDialogFirst");
    QTest::addColumn<Qt::WindowModality>("enModality");
    QTest::addColumn<bool>("bNested");
    QTest::newRow("alarm over an open dialog") << true << Qt::ApplicationModal << false;
    QTest::newRow("dialog opened over the alarm") << false << Qt::ApplicationModal << false;
    QTest::newRow("alarm over a dialog of the window only") << true << Qt::WindowModal << false;
    QTest::newRow("alarm over a dialog opened from a dialog") << true << Qt::ApplicationModal << true;
    QTest::newRow("dialog of a dialog opened over the alarm") << false << Qt::ApplicationModal << true;
}

void TestAlarmPopup::okAnswersOverModalDialogs()
{
    QFETCH(bool, bDialogFirst);
    QFETCH(Qt::WindowModality, enModality);
    QFETCH(bool, bNested);
    g_stSysPara.AlarmDataPopUp = 1;
    g_stSysPara.ShowPages1 = QStringLiteral("0");
    CWTMainWidget objWindow(AlarmWindowParts());
    objWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objWindow));
    // Shown modal as exec() shows them, without its loop.
    QDialog objDialog(&objWindow);
    objDialog.setWindowModality(enModality);
    QDialog objInner(&objDialog);
    objInner.setWindowModality(Qt::ApplicationModal);
    // Run either before or after the alarm, depending on the data row. objInner is a child of
    // objDialog and stays hidden unless the row is nested.
    const auto fnOpenDialogs = [&] {
        objDialog.show();
        if (bNested)
            objInner.show();
    };
    if (bDialogFirst)
        fnOpenDialogs();
    emit CCoreFunc::GetInstance()->siMajorAlarm(QStringLiteral("Boiler over pressure"));
    QCOMPARE(objWindow.findChildren<CDlgAlarmPopTip *>().size(), 1);
    // OK leads to the deletion of the pop-up, so a plain pointer would dangle in the checks that
    // follow.
    QPointer<CDlgAlarmPopTip> pPopup = objWindow.findChildren<CDlgAlarmPopTip *>().first();
    QVERIFY(QTest::qWaitForWindowExposed(pPopup));
    if (!bDialogFirst)
        fnOpenDialogs();
    QSignalSpy objConfirmed(pPopup.data(), &CDlgAlarmPopTip::siConfirmed);
    // A click as the window system brings it: a window a modal one blocks
    // never sees it.
    QWindow *pWindow = pPopup->windowHandle();
    // A widget has a window handle only once its native window exists, hence the wait for exposure
    // above.
    QVERIFY(pWindow != nullptr);
    // The pop-up is a top-level window, so its widget coordinates are also those of the QWindow
    // that gets the click.
    const QPoint objOk = pPopup->OkButton()->mapTo(pPopup, pPopup->OkButton()->rect().center());
    // The macro evaluates the lambda again and again for up to two seconds, so a click that comes
    // while the pop-up is still blocked is repeated.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Stops clicking once OK has been reported, and does not touch the window of a pop-up
            // that is already deleted.
            if (objConfirmed.isEmpty() && !pPopup.isNull())
                QTest::mouseClick(pWindow, Qt::LeftButton, Qt::NoModifier, objOk);
            return !objConfirmed.isEmpty();
        }(),
        2000);
    QTRY_VERIFY(pPopup.isNull());
    // The dialogs go on as they were.
    QVERIFY(objDialog.isVisible());
    // Without nesting the inner dialog was never opened and must stay hidden; with nesting it must
    // still be open.
    QCOMPARE(objInner.isVisible(), bNested);
}

// Follows a failed database from the core services to the pop-up: Init() records the path it could
// not use, and the next pop-up shows it in a band under the alarm text.
void TestAlarmPopup::unrecordedAlarmIsExplainedInThePopup()
{
    // db_file is a plain file: the core services cannot make the alarm database.
    QTemporaryDir objDir;
    // A path below a plain file can be neither created nor opened, so this blocks the database
    // without depending on access rights.
    QFile objBlock(objDir.path() + QStringLiteral("/db_file"));
    QVERIFY(objBlock.open(QIODevice::WriteOnly));
    objBlock.close();
    // Has to be set before Init(), which works out the database path from it.
    g_stSysPara.DataPath.Set(objDir.path());
    g_stSysPara.AlarmDataPopUp = 1;
    g_stSysPara.ShowPages1 = QStringLiteral("0");
    // Replaces the sound output for the length of the test; the empty sink set near the end takes
    // it out again.
    SetAlarmSoundSink([](int) {});
    CCoreFunc *pCore = CCoreFunc::GetInstance();
    pCore->Init();
    const QString strFile = objDir.path() + QStringLiteral("/db_file/alarmdata.db");
    QCOMPARE(CCoreFunc::AlarmStoreProblem(), strFile);

    CWTMainWidget objWindow(AlarmWindowParts());
    objWindow.show();
    emit pCore->siMajorAlarm(QStringLiteral("Boiler over pressure"));
    const QList<CDlgAlarmPopTip *> lstPopups = objWindow.findChildren<CDlgAlarmPopTip *>();
    QCOMPARE(lstPopups.size(), 1);
    CDlgAlarmPopTip *pPopup = lstPopups.first();
    QVERIFY(QTest::qWaitForWindowExposed(pPopup));
    QCOMPARE(pPopup->TipText(), QStringLiteral("Boiler over pressure"));
    QLabel *pBand = pPopup->StoreProblemLabel();
    QVERIFY(pBand->isVisible());
    QCOMPARE(pBand->text(), GetMsgText(1134) + strFile);
    // The whole text fits inside the window, under the alarm text.
    QVERIFY(pPopup->rect().contains(pBand->geometry()));
    // The path may wrap to several lines, so the band must be at least as high as its text needs
    // at its actual width.
    QVERIFY(pBand->height() >= pBand->heightForWidth(pBand->width()));
    QVERIFY(pBand->geometry().top() >= 450);
    // The window grows by the band instead of squeezing the alarm text: a band 40 px high would
    // make it 540 instead of 500.
    QCOMPARE(pPopup->height(), 500 + pBand->height());

    pPopup->hide();
    // Deleting the core services also clears the recorded problem, as the check below shows, so it
    // does not leak into pop-ups made later.
    CCoreFunc::DeleteInstance();
    SetAlarmSoundSink({});
    QVERIFY(CCoreFunc::AlarmStoreProblem().isEmpty());

    // Recorded again: the next pop-up has no band.
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgAlarmPopTip objPopup;
        objPopup.SetTipText(QStringLiteral("Boiler over pressure"));
        // This pop-up has not been shown, so isVisible() would be false in any case; isVisibleTo()
        // tells whether the band would appear along with it.
        QVERIFY(!objPopup.StoreProblemLabel()->isVisibleTo(&objPopup));
        objPopup.SetStoreProblem(QStringLiteral("/home/operator/korvant/db_file/alarmdata.db"));
        QVERIFY(objPopup.StoreProblemLabel()->isVisibleTo(&objPopup));
        QVERIFY(!SaveScreenshot(&objPopup, QStringLiteral("alarms"), QStringLiteral("alarmpopup-unrecorded")).isEmpty());
    }
}

void TestAlarmPopup::screenshots()
{
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgAlarmPopTip objPopup;
        objPopup.SetTipText(QStringLiteral("Boiler over pressure"));
        QVERIFY(!SaveScreenshot(&objPopup, QStringLiteral("alarms"), QStringLiteral("alarmpopup-yellow")).isEmpty());
        // Two steps, because the first one sets yellow again and the second brings red. They count
        // only while the pop-up is shown, so the check for red also proves that taking the first
        // picture left it visible.
        objPopup.slTimer();
        objPopup.slTimer();
        QVERIFY(IsRedForm(objPopup));
        QVERIFY(!SaveScreenshot(&objPopup, QStringLiteral("alarms"), QStringLiteral("alarmpopup-red")).isEmpty());
        // The height without a band, the base to which unrecordedAlarmIsExplainedInThePopup adds
        // the band.
        QCOMPARE(objPopup.height(), 500);
    }
}

QTEST_MAIN(TestAlarmPopup)
#include "tst_alarmpopup.moc"
