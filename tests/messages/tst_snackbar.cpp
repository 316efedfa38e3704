#include "app/msgbox.h"
#include "app/platform/snackbar.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A shown window with the toast over it; slides kept short so a queue of
// notices passes in well under a second each.
struct ToastFixture
{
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
    void toolWindowToastShowsOverThatWindow_data();
    void toolWindowToastShowsOverThatWindow();
};

void SnackbarTest::toolWindowToastShowsOverThatWindow_data()
{
    QTest::addColumn<QString>("strFrom");
    QTest::addColumn<bool>("bOverTool");
    QTest::newRow("button of the tool window") << "tool button" << true;
    QTest::newRow("dialog over the tool window") << "tool dialog" << true;
    QTest::newRow("main window") << "main" << false;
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
    g_pSnackbar->setAutoHideDuration(60);
    QSignalSpy objShown(g_pSnackbar.data(), &CSnackbar::siMessageShown);
    QSignalSpy objHidden(g_pSnackbar.data(), &CSnackbar::siMessageHidden);
    const QStringList objTexts = {"first", "second", "third", "fourth", "fifth"};
    for (const QString &strText : objTexts)
        ShowToast(strText);
    // Every call returned before any notice had run its course.
    QCOMPARE(objShown.size(), 1);
    QCOMPARE(objHidden.size(), 0);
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
    g_pSnackbar->raise();
    QSignalSpy objClicked(&objButton, &QPushButton::clicked);
    g_pSnackbar->setAutoHideDuration(30);

    ShowToast("short");
    QVERIFY(!g_pSnackbar->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTRY_VERIFY(g_pSnackbar->currentMessage().isEmpty());
    QVERIFY(!g_pSnackbar->isVisible());
    QVERIFY(g_pSnackbar->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A click where the notice stood reaches the widget underneath.
    QWidget *pHit = objFixture.objParent.childAt(400, 560);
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

void SnackbarTest::toastWithoutSnackbarIsDropped()
{
    {
        ToastFixture objFixture;
        ShowToast("left on screen");
    }
    // The parent took the toast with it; later notices must not touch it.
    QVERIFY(g_pSnackbar.isNull());
    ShowToast("after the window closed");
    CreateSnackbar(nullptr);
    QVERIFY(g_pSnackbar.isNull());
    ShowToast("still no window");
}

int RunSnackbarTest(int argc, char *argv[])
{
    SnackbarTest objTest;
    return QTest::qExec(&objTest, argc, argv);
}

#include "tst_snackbar.moc"
