/*
 * Opens the program's modal message boxes and checks their texts, icons, captions, answers and
 * place on the screen. AskYesNo, AskYesNoCancel and ShowMsgBox return only after the box has
 * closed, so a test that opens one first builds a BoxAnswerer, whose timer fires in the box's own
 * event loop. The answerer copies what the box shows, then clicks, presses a key or closes it, and
 * the test compares the returned answer with what it expects. The last test opens no box: it reads
 * Qt's own texts from widgets built after a language change.
 */
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/qttranslation.h"
#include "support/languagescope.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// ClickYes to ClickOk name Qt's standard buttons, not what is written on them: in the three-way
// box Discard is captioned NO and No is captioned Cancel.
enum BoxAction { ClickYes, ClickNo, ClickDiscard, ClickOk, PressEscape, PressEnter, CloseWindow };

// Answers the next modal message box from a timer, the way a user would, and
// notes what the box showed. A box the action fails to end is closed after a
// few seconds and reported, so a fault fails the test instead of hanging it.
class BoxAnswerer : public QObject
{
public:
    // Must be built before the call that opens the box, since that call blocks. The 10 ms ticks
    // are delivered as soon as the box runs its event loop.
    explicit BoxAnswerer(BoxAction enAction) : m_enAction(enAction)
    {
        connect(&m_objTimer, &QTimer::timeout, this, &BoxAnswerer::poll);
        m_objTimer.start(10);
    }

    // m_pAnswered is only compared with null or with another pointer, never followed, so it may
    // outlive the box it pointed to.
    bool answered() const { return m_pAnswered != nullptr; }
    bool forced() const { return m_bForced; }
    // Copies taken by note() while the box is open, so the test can read them after the call has
    // returned. They keep their defaults when no box was seen.
    QString text;
    QString infoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowFlags flags;
    QRect frame;
    QMap<QMessageBox::StandardButton, QString> captions;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

private:
    void poll()
    {
        // Null as long as no modal widget is up, and also when the modal widget is some other
        // dialog; the timer then tries again 10 ms later.
        auto *pBox = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (pBox == nullptr)
            return;
        // The box noted before is still open on a later tick, so the action has not ended it.
        // After 3000 ms done(-1) ends it and forced() reports that to the test; earlier ticks only
        // wait.
        if (pBox == m_pAnswered) {
            if (m_objSinceAnswer.elapsed() > 3000) {
                m_bForced = true;
                pBox->done(-1);
            }
            return;
        }
        note(pBox);
        // Set, and the clock started, before the input is sent: a tick that arrives while answer()
        // is still at work then takes the waiting branch above and does not answer twice.
        m_pAnswered = pBox;
        m_objSinceAnswer.start();
        answer(pBox);
    }

    void note(QMessageBox *pBox)
    {
        text = pBox->text();
        infoText = pBox->informativeText();
        icon = pBox->icon();
        flags = pBox->windowFlags();
        frame = pBox->frameGeometry();
        for (QAbstractButton *pButton : pBox->buttons())
            captions.insert(pBox->standardButton(pButton), pButton->text());
        if (pBox->defaultButton() != nullptr)
            defaultButton = pBox->standardButton(pBox->defaultButton());
    }

    void answer(QMessageBox *pBox)
    {
        const QMap<BoxAction, QMessageBox::StandardButton> mapClicks = {
            {ClickYes, QMessageBox::Yes}, {ClickNo, QMessageBox::No},
            {ClickDiscard, QMessageBox::Discard}, {ClickOk, QMessageBox::Ok}};
        if (mapClicks.contains(m_enAction)) {
            // A box without the wanted button gets no click. It stays open until poll() forces it
            // shut and forced() turns true.
            if (QAbstractButton *pButton = pBox->button(mapClicks[m_enAction]))
                QTest::mouseClick(pButton, Qt::LeftButton);
        } else if (m_enAction == PressEscape) {
            QTest::keyClick(pBox, Qt::Key_Escape);
        } else if (m_enAction == PressEnter) {
            QTest::keyClick(pBox, Qt::Key_Return);
        } else {
            // Goes through the box's close event, like the close button of a window frame; Qt then
            // answers with the escape button if there is one.
            pBox->close();
        }
    }

    BoxAction m_enAction;
    QTimer m_objTimer;
    QMessageBox *m_pAnswered = nullptr;
    QElapsedTimer m_objSinceAnswer;
    bool m_bForced = false;
};

} // namespace

// Needed to use BoxAction as a column type in addColumn and QFETCH. It stands outside the unnamed
// namespace because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(BoxAction)

class MsgBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void yesNoAnswerFollowsChosenButton_data();
    void yesNoAnswerFollowsChosenButton();
    void yesNoCancelAnswerAndFlagFollowChosenButton_data();
    void yesNoCancelAnswerAndFlagFollowChosenButton();
    void questionsCarryCaptionsOfCurrentLanguage_data();
    void questionsCarryCaptionsOfCurrentLanguage();
    void informativeTextShownOnlyWhenGiven_data();
    void informativeTextShownOnlyWhenGiven();
    void failureBoxIsCriticalWithOkCaption();
    void longTextsAreShownInPart_data();
    void longTextsAreShownInPart();
    void yesNoCancelWithoutFlagStillAnswers();
    void boxStandsOverTheWindowThatAsked_data();
    void boxStandsOverTheWindowThatAsked();
    void qtOwnTextsFollowTheLanguage_data();
    void qtOwnTextsFollowTheLanguage();
};

void MsgBoxTest::yesNoAnswerFollowsChosenButton_data()
{
    QTest::addColumn<BoxAction>("enAction");
    QTest::addColumn<bool>("bExpected");
    QTest::newRow("YES") << ClickYes << true;
    QTest::newRow("NO") << ClickNo << false;
    QTest::newRow("Escape") << PressEscape << false;
    QTest::newRow("close window") << CloseWindow << false;
    QTest::newRow("Enter takes the default YES") << PressEnter << true;
}

void MsgBoxTest::yesNoAnswerFollowsChosenButton()
{
    QFETCH(BoxAction, enAction);
    QFETCH(bool, bExpected);
    BoxAnswerer objAnswerer(enAction);
    const bool bResult = AskYesNo("Delete it?");
    // Checked before the answer: without these two lines a box that never came up, or was forced
    // shut, could still give the expected value.
    QVERIFY(objAnswerer.answered());
    QVERIFY(!objAnswerer.forced());
    QCOMPARE(bResult, bExpected);
    QCOMPARE(objAnswerer.text, QString("Delete it?"));
    QCOMPARE(objAnswerer.icon, QMessageBox::Question);
    QVERIFY(objAnswerer.flags.testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(objAnswerer.defaultButton, QMessageBox::Yes);
}

void MsgBoxTest::yesNoCancelAnswerAndFlagFollowChosenButton_data()
{
    QTest::addColumn<BoxAction>("enAction");
    QTest::addColumn<bool>("bFlagBefore");
    QTest::addColumn<bool>("bExpected");
    QTest::addColumn<bool>("bFlagAfter");
    QTest::newRow("YES saves") << ClickYes << false << true << false;
    QTest::newRow("NO discards") << ClickDiscard << false << false << false;
    // The flag is set on Cancel and left as it was on NO, so a caller has to put it to false
    // before the call, or an old true reads as Cancel.
    QTest::newRow("NO leaves a set flag alone") << ClickDiscard << true << false << true;
    // ClickNo presses the button captioned Cancel. The result is false as for NO, and only the
    // flag tells the two apart.
    QTest::newRow("Cancel stays") << ClickNo << false << false << true;
    QTest::newRow("Escape cancels") << PressEscape << false << false << true;
    QTest::newRow("close window cancels") << CloseWindow << false << false << true;
    QTest::newRow("Enter takes the default YES") << PressEnter << false << true << false;
}

void MsgBoxTest::yesNoCancelAnswerAndFlagFollowChosenButton()
{
    QFETCH(BoxAction, enAction);
    QFETCH(bool, bFlagBefore);
    QFETCH(bool, bExpected);
    QFETCH(bool, bFlagAfter);
    BoxAnswerer objAnswerer(enAction);
    bool bCancel = bFlagBefore;
    const bool bResult = AskYesNoCancel("Save the changes?", &bCancel);
    QVERIFY(objAnswerer.answered());
    QVERIFY(!objAnswerer.forced());
    QCOMPARE(bResult, bExpected);
    QCOMPARE(bCancel, bFlagAfter);
    QVERIFY(objAnswerer.flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(objAnswerer.infoText.isEmpty());
}

void MsgBoxTest::questionsCarryCaptionsOfCurrentLanguage_data()
{
    QTest::addColumn<int>("nLanguage");
    QTest::newRow("Chinese") << 0;
    QTest::newRow("English") << 1;
}

void MsgBoxTest::questionsCarryCaptionsOfCurrentLanguage()
{
    QFETCH(int, nLanguage);
    LanguageScope objLang(nLanguage);
    BoxAnswerer objYesNo(ClickNo);
    AskYesNo("?");
    QCOMPARE(objYesNo.captions.size(), 2);
    QCOMPARE(objYesNo.captions.value(QMessageBox::Yes), GetMsgText(243));
    QCOMPARE(objYesNo.captions.value(QMessageBox::No), GetMsgText(244));

    BoxAnswerer objYesNoCancel(ClickNo);
    bool bCancel = false;
    AskYesNoCancel("?", &bCancel);
    QCOMPARE(objYesNoCancel.captions.size(), 3);
    QCOMPARE(objYesNoCancel.captions.value(QMessageBox::Yes), GetMsgText(243));
    QCOMPARE(objYesNoCancel.captions.value(QMessageBox::Discard), GetMsgText(244));
    QCOMPARE(objYesNoCancel.captions.value(QMessageBox::No), GetMsgText(4));
}

void MsgBoxTest::informativeTextShownOnlyWhenGiven_data()
{
    QTest::addColumn<QString>("strInfo");
    QTest::newRow("none") << QString();
    QTest::newRow("given") << QString("The device list will be emptied.");
}

void MsgBoxTest::informativeTextShownOnlyWhenGiven()
{
    QFETCH(QString, strInfo);
    BoxAnswerer objAnswerer(ClickYes);
    AskYesNo("Clear?", strInfo);
    QCOMPARE(objAnswerer.infoText, strInfo);
}

void MsgBoxTest::failureBoxIsCriticalWithOkCaption()
{
    LanguageScope objLang(1);
    BoxAnswerer objAnswerer(ClickOk);
    ShowMsgBox(GetMsgText(624));
    QVERIFY(objAnswerer.answered());
    QVERIFY(!objAnswerer.forced());
    QCOMPARE(objAnswerer.icon, QMessageBox::Critical);
    QCOMPARE(objAnswerer.text, GetMsgText(624));
    QCOMPARE(objAnswerer.captions.size(), 1);
    QCOMPARE(objAnswerer.captions.value(QMessageBox::Ok), QString("OK"));
    QCOMPARE(objAnswerer.defaultButton, QMessageBox::Ok);
}

void MsgBoxTest::longTextsAreShownInPart_data()
{
    QTest::addColumn<QString>("strBox");
    QTest::addColumn<int>("nChars");
    QTest::newRow("failure box, 300,000 characters") << "failure" << 300000;
    QTest::newRow("question, 300,000 characters") << "question" << 300000;
    QTest::newRow("informative text, 300,000 characters") << "info" << 300000;
    QTest::newRow("three-way question, 300,000 characters") << "three-way" << 300000;
    // The first length that is cut. Its box shows 500 characters plus "… (501 characters in all)",
    // 525 altogether, which is more than the text itself has.
    QTest::newRow("failure box, 501 characters") << "failure" << 501;
    QTest::newRow("failure box, 500 characters: whole") << "failure" << 500;
}

// A text of any length (a name or a value from a file or a peer) shows its
// start and how long it is, and the box opens and closes at once.
void MsgBoxTest::longTextsAreShownInPart()
{
    QFETCH(QString, strBox);
    QFETCH(int, nChars);
    LanguageScope objLang(1);
    QString strText;
    // Numbered words make the text differ from place to place, so an excerpt taken from the wrong
    // spot would not match. The loop ends at or past nChars and truncate() cuts to the exact
    // length.
    for (int i = 0; strText.size() < nChars; ++i)
        strText += QString("name%1 ").arg(i);
    strText.truncate(nChars);
    const QString strShown = nChars <= 500 ? strText : strText.left(500) + QString("… (%1 characters in all)").arg(nChars);
    BoxAnswerer objAnswerer(strBox == "failure" ? ClickOk : ClickYes);
    QElapsedTimer objClock;
    objClock.start();
    if (strBox == "failure")
        ShowMsgBox(strText);
    else if (strBox == "question")
        AskYesNo(strText);
    else if (strBox == "info")
        AskYesNo("Clear?", strText);
    else
        AskYesNoCancel(strText, nullptr);
    QVERIFY(objAnswerer.answered());
    QVERIFY(!objAnswerer.forced());
    QCOMPARE(strBox == "info" ? objAnswerer.infoText : objAnswerer.text, strShown);
    qInfo("the box took %lld ms", objClock.elapsed());
}

void MsgBoxTest::boxStandsOverTheWindowThatAsked_data()
{
    QTest::addColumn<int>("nKind");
    QTest::addColumn<bool>("bModal");
    QTest::newRow("failure box over a window") << 0 << false;
    QTest::newRow("question over a window") << 1 << false;
    QTest::newRow("question with Cancel over a dialog") << 2 << true;
}

// A box opens centred over the window the user works in (the active one, or
// the modal dialog over it), not in the middle of the screen.
void MsgBoxTest::boxStandsOverTheWindowThatAsked()
{
    QFETCH(int, nKind);
    QFETCH(bool, bModal);
    QWidget objWindow;
    objWindow.setGeometry(QRect(20, 20, 420, 320));
    objWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objWindow));
    // Declared after objWindow and so destroyed before it; the parent would otherwise delete a
    // dialog that lives on the stack. In rows without bModal it is never shown.
    QDialog objDialog(&objWindow);
    QWidget *pAsking = &objWindow;
    if (bModal) {
        objDialog.setGeometry(QRect(40, 40, 300, 200));
        objDialog.setModal(true);
        objDialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objDialog));
        pAsking = &objDialog;
    }
    QApplication::setActiveWindow(pAsking);
    QTRY_COMPARE(QApplication::activeWindow(), pAsking);
    BoxAnswerer objAnswerer(nKind == 0 ? ClickOk : PressEscape);
    if (nKind == 0)
        ShowMsgBox("failed");
    else if (nKind == 1)
        AskYesNo("sure?");
    else
        AskYesNoCancel("save?", nullptr);
    QVERIFY(objAnswerer.answered());
    // Qt keeps room above a dialog for a title bar it cannot see here.
    const QPoint objOff = objAnswerer.frame.center() - pAsking->frameGeometry().center();
    // With no window frame the plain window's centre is (229, 179), so the box's centre may lie
    // from 184 to 274 across and from 134 to 224 down.
    QVERIFY2(qAbs(objOff.x()) <= 45 && qAbs(objOff.y()) <= 45,
             qPrintable(QString("%1,%2 off the asking window's centre").arg(objOff.x()).arg(objOff.y())));
}

void MsgBoxTest::yesNoCancelWithoutFlagStillAnswers()
{
    BoxAnswerer objAnswerer(PressEscape);
    // The flag pointer may be null; Cancel then looks the same as NO to the caller.
    QCOMPARE(AskYesNoCancel("Save?", nullptr), false);
    QVERIFY(objAnswerer.answered());
}

void MsgBoxTest::qtOwnTextsFollowTheLanguage_data()
{
    QTest::addColumn<int>("nLanguage");
    QTest::addColumn<QString>("strCancel");
    QTest::addColumn<QString>("strSelectAll");
    QTest::newRow("zh") << 0 << QString("取消") << QString("全选");
    QTest::newRow("en") << 1 << QString("Cancel") << QString("Select All");
    // Back from Chinese, Qt speaks English again.
    QTest::newRow("zh then en") << 1 << QString("Cancel") << QString("Select All");
}

void MsgBoxTest::qtOwnTextsFollowTheLanguage()
{
    QFETCH(int, nLanguage);
    QFETCH(QString, strCancel);
    QFETCH(QString, strSelectAll);
    // This row alone goes through Chinese first, so it shows that English returns after a
    // translation was in use.
    if (QByteArray(QTest::currentDataTag()) == "zh then en")
        QVERIFY(ApplyQtTranslation(0));
    QVERIFY(ApplyQtTranslation(nLanguage));
    // Built after the language change, since these widgets take their texts when they are created.
    const QDialogButtonBox objButtons(QDialogButtonBox::Cancel);
    QLineEdit objEdit;
    const std::unique_ptr<QMenu> pMenu(objEdit.createStandardContextMenu());
    QStringList lstActions;
    // Drops the shortcut after the tab and the mnemonic mark: "Cu&t", a tab and "Ctrl+X" become
    // "Cut".
    for (const QAction *pAction : pMenu->actions())
        lstActions << pAction->text().section('\t', 0, 0).remove('&');
    // Back to English before the checks, because a failing QCOMPARE leaves the function at once
    // and later tests would run in Chinese.
    ApplyQtTranslation(1);
    QCOMPARE(objButtons.button(QDialogButtonBox::Cancel)->text().remove('&'), strCancel);
    QVERIFY2(lstActions.contains(strSelectAll), qPrintable(lstActions.join('|')));
}

int RunMsgBoxTest(int argc, char *argv[])
{
    MsgBoxTest objTest;
    return QTest::qExec(&objTest, argc, argv);
}

#include "tst_msgbox.moc"
