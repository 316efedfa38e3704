/*
 * Drives the system parameter dialog against the global g_stSysPara: init puts the global into a
 * known state, the dialog fills its form from it, and the test checks what OK, Cancel or a
 * language pick leaves there. ScriptedPrompts answers questions and folder choices, ToastRecorder
 * collects the short notices. The language picker is a static hook shared by the dialogs, so a
 * test that replaces it has to put PickLanguage back. Two tests near the end run the dialog inside
 * another event loop, to follow a restart from the question through the closing of the windows to
 * the exit code.
 */
#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "app/restart.h"
#include "app/syspara.h"
#include "devcfg/languagepicker.h"
#include "devcfgbasic/toastrecorder.h"
#include "mainwin/dlgsyspara.h"
#include "mainwin/windowclose.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "widgets/platform/kvradiobutton.h"
#include "widgets/switchbutton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontComboBox>
#include <QGridLayout>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace {

// The switches in form order: refresh, PAD mode, hide menu, scaling, debug log.
enum SWITCH_ROW_EN { ROW_REFRESH, ROW_PAD, ROW_HIDE_MENU, ROW_SCALING, ROW_LOG };

// Null when no button carries the text; the tests use this to check both that a label is shown and
// that it is not.
QPushButton *Button(const QDialog &objDialog, const QString &strText)
{
    for (QPushButton *pButton : objDialog.findChildren<QPushButton *>()) {
        if (pButton->text() == strText)
            return pButton;
    }
    return nullptr;
}

// The control of the form's first row.
QPushButton *LanguageButton(const QDialog &objDialog)
{
    // Taken by grid position, because the button's text is the language name and changes with the
    // pick.
    return qobject_cast<QPushButton *>(objDialog.findChild<QGridLayout *>()->itemAtPosition(0, 1)->widget());
}

SwitchButton *Switch(const QDialog &objDialog, SWITCH_ROW_EN enRow)
{
    // findChildren follows the object tree, not the screen, so the switches are sorted by their y.
    // That is right only once the layout has run: show the dialog and process events before
    // calling this, or the rows get mixed up.
    QList<SwitchButton *> objSwitches = objDialog.findChildren<SwitchButton *>();
    std::sort(objSwitches.begin(), objSwitches.end(),
              [](const SwitchButton *pA, const SwitchButton *pB) { return pA->y() < pB->y(); });
    return objSwitches.at(enRow);
}

// A top-level window standing in for the main window: like the real one it
// refuses to close under a modal dialog, asks to save and refuses on Cancel.
class SaveAskingWindow : public QWidget
{
public:
    SaveAskingWindow() { resize(300, 200); }
    int nCloseAsked = 0;
    int nRefusedUnderModal = 0;

protected:
    void closeEvent(QCloseEvent *pEvent) override
    {
        QWidget *pModal = QApplication::activeModalWidget();
        // Counted apart and refused without a question, so a test can tell that a dialog was still
        // open when the close arrived.
        if (pModal != nullptr && pModal != this) {
            ++nRefusedUnderModal;
            pEvent->ignore();
            return;
        }
        ++nCloseAsked;
        // Stays false unless the prompt sets it. The tests script -1 where the window must stay
        // open and 0 where it may close.
        bool bCancel = false;
        AskYesNoCancel("Save the modified profile?", &bCancel);
        if (bCancel)
            pEvent->ignore();
        else
            pEvent->accept();
    }
};

} // namespace

class TstSysParaDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void formShowsTheStoredParameters();
    void okStoresAndSignalsOnlyChanges_data();
    void okStoresAndSignalsOnlyChanges();
    void cancelKeepsTheParameters();
    void fontSizeOutsideTheRangeIsClamped_data();
    void fontSizeOutsideTheRangeIsClamped();
    void missingFontFamilyIsKeptUnlessChosen();
    void dataFolderMustBeAWritableFolder_data();
    void dataFolderMustBeAWritableFolder();
    void browseStartsAtAnExistingFolder_data();
    void browseStartsAtAnExistingFolder();
    void languagePickChangesTheLanguage_data();
    void languagePickChangesTheLanguage();
    void pickOneDialogChoosesTheLanguage();
    void refusedCloseKeepsTheProgramOpen();
    void closingEveryWindowEndsWithTheRestartCode();
    void screenshots();

private:
    SYS_PARA_S m_stSaved;
};

void TstSysParaDialog::initTestCase()
{
    InitGuiTestLook();
    CDlgSysPara::SetLanguagePicker(PickLanguage);
}

// Qt Test runs this before each test function and again for each table row, so what one of them
// changes in these fields does not reach the next.
void TstSysParaDialog::init()
{
    g_stSysPara.Language = 0;
    SetChosenLanguage(-1);
    g_stSysPara.DataUpdateFlag = 1;
    g_stSysPara.RunMode = 0;
    g_stSysPara.HideMainMenu = 0;
    g_stSysPara.Scaling = 0;
    g_stSysPara.swlog = 1;
    g_stSysPara.DataPath.Set(QDir::tempPath());
    g_stSysPara.fontfmly = QApplication::font().family();
    g_stSysPara.fontsize = 16;
}

void TstSysParaDialog::formShowsTheStoredParameters()
{
    g_stSysPara.RunMode = 2; // any value but 0 is on
    g_stSysPara.Scaling = 1;
    g_stSysPara.swlog = 0;
    CDlgSysPara objDialog;
    objDialog.show();
    // Lets the layout place the rows, on which Switch relies.
    QApplication::processEvents();
    QCOMPARE(Switch(objDialog, ROW_REFRESH)->checked(), true);
    QCOMPARE(Switch(objDialog, ROW_PAD)->checked(), true);
    QCOMPARE(Switch(objDialog, ROW_HIDE_MENU)->checked(), false);
    QCOMPARE(Switch(objDialog, ROW_SCALING)->checked(), true);
    QCOMPARE(Switch(objDialog, ROW_LOG)->checked(), false);
    for (SwitchButton *pSwitch : objDialog.findChildren<SwitchButton *>()) {
        QCOMPARE(pSwitch->buttonStyle(), SwitchButton::ButtonStyle_Rect);
        QVERIFY(!pSwitch->isReadOnly());
        QCOMPARE(pSwitch->size(), QSize(200, 30));
    }
    QVERIFY(Button(objDialog, QDir::tempPath()) != nullptr);
    QVERIFY(Button(objDialog, QString::fromUtf8("中文")) != nullptr);
    QCOMPARE(objDialog.findChild<QSpinBox *>()->value(), 16);
}

void TstSysParaDialog::okStoresAndSignalsOnlyChanges_data()
{
    QTest::addColumn<QList<int>>("objFlipped"); // switch rows the user flips
    QTest::addColumn<int>("nRunModeSignals");
    QTest::addColumn<int>("nHideMenuSignals");
    QTest::newRow("nothing changed") << QList<int>{} << 0 << 0;
    QTest::newRow("PAD mode on") << QList<int>{ROW_PAD} << 1 << 0;
    QTest::newRow("menu hidden") << QList<int>{ROW_HIDE_MENU} << 0 << 1;
    // Two flips end at the stored value: the signal depends on the old and new value at OK, not on
    // the number of clicks.
    QTest::newRow("PAD flipped twice") << QList<int>{ROW_PAD, ROW_PAD} << 0 << 0;
    QTest::newRow("the other three") << QList<int>{ROW_REFRESH, ROW_SCALING, ROW_LOG} << 0 << 0;
    QTest::newRow("all five") << QList<int>{ROW_REFRESH, ROW_PAD, ROW_HIDE_MENU, ROW_SCALING, ROW_LOG} << 1 << 1;
}

void TstSysParaDialog::okStoresAndSignalsOnlyChanges()
{
    QFETCH(QList<int>, objFlipped);
    QFETCH(int, nRunModeSignals);
    QFETCH(int, nHideMenuSignals);
    ToastRecorder objToasts;
    CDlgSysPara objDialog;
    objDialog.show();
    QApplication::processEvents();
    QSignalSpy objRunMode(&objDialog, &CDlgSysPara::siNewRunMode);
    QSignalSpy objHideMenu(&objDialog, &CDlgSysPara::siNewHideMainMenu);
    // Mirrors the values set in init, in the order of SWITCH_ROW_EN; the two have to be changed
    // together. A click flips its entry, so after ROW_PAD alone RunMode must be 1 and the other
    // four unchanged.
    bool arrOn[] = {true, false, false, false, true};
    for (int nRow : objFlipped) {
        QTest::mouseClick(Switch(objDialog, SWITCH_ROW_EN(nRow)), Qt::LeftButton);
        arrOn[nRow] = !arrOn[nRow];
    }
    QTest::mouseClick(Button(objDialog, GetMsgText(MSG_OK)), Qt::LeftButton);

    QCOMPARE(objRunMode.count(), nRunModeSignals);
    QCOMPARE(objHideMenu.count(), nHideMenuSignals);
    // Expected in every row, even when nothing was changed: OK itself brings up the notice.
    QCOMPARE(objToasts.shown(), QStringList{GetMsgText(MSG_RESTART_TO_APPLY)});
    QCOMPARE(objDialog.result(), int(QDialog::Accepted));
    QCOMPARE(g_stSysPara.DataUpdateFlag.load(), quint32(arrOn[ROW_REFRESH]));
    QCOMPARE(g_stSysPara.RunMode, quint32(arrOn[ROW_PAD]));
    QCOMPARE(g_stSysPara.HideMainMenu, quint32(arrOn[ROW_HIDE_MENU]));
    QCOMPARE(g_stSysPara.Scaling, quint32(arrOn[ROW_SCALING]));
    QCOMPARE(g_stSysPara.swlog.load(), quint32(arrOn[ROW_LOG]));
    QCOMPARE(g_stSysPara.DataPath.Get(), QDir::tempPath());
}

void TstSysParaDialog::cancelKeepsTheParameters()
{
    ToastRecorder objToasts;
    CDlgSysPara objDialog;
    objDialog.show();
    QApplication::processEvents();
    QTest::mouseClick(Switch(objDialog, ROW_PAD), Qt::LeftButton);
    objDialog.findChild<QSpinBox *>()->setValue(25);
    QTest::mouseClick(Button(objDialog, GetMsgText(MSG_CANCEL)), Qt::LeftButton);
    QCOMPARE(objDialog.result(), int(QDialog::Rejected));
    QCOMPARE(g_stSysPara.RunMode, 0u);
    QCOMPARE(g_stSysPara.fontsize, 16u);
    QCOMPARE(objToasts.count(), 0);
}

void TstSysParaDialog::fontSizeOutsideTheRangeIsClamped_data()
{
    QTest::addColumn<uint>("nStored");
    QTest::addColumn<int>("nShown");
    QTest::newRow("8 below") << 8u << 10;
    QTest::newRow("10 lowest") << 10u << 10;
    QTest::newRow("30 highest") << 30u << 30;
    QTest::newRow("31 above") << 31u << 30;
    // 4000000000 does not fit a signed 32-bit int; converted before the clamp it would turn into
    // -294967296 and end at 10 instead of 30.
    QTest::newRow("far above") << 4000000000u << 30;
}

void TstSysParaDialog::fontSizeOutsideTheRangeIsClamped()
{
    QFETCH(uint, nStored);
    QFETCH(int, nShown);
    g_stSysPara.fontsize = nStored;
    CDlgSysPara objDialog;
    QCOMPARE(objDialog.findChild<QSpinBox *>()->value(), nShown);
    // Called as a slot, with no window shown. OK stores the number on display, so a stored 8 turns
    // into 10 even if nobody touched the field.
    objDialog.slConfirmset();
    QCOMPARE(g_stSysPara.fontsize, quint32(nShown));
}

void TstSysParaDialog::missingFontFamilyIsKeptUnlessChosen()
{
    g_stSysPara.fontfmly = "Font Family Nobody Has";
    {
        // The font box cannot offer a family that is not installed, and yet OK must leave the
        // stored name alone while the user has not picked another.
        CDlgSysPara objDialog;
        objDialog.slConfirmset();
        QCOMPARE(g_stSysPara.fontfmly, QString("Font Family Nobody Has"));
    }
    CDlgSysPara objDialog;
    auto *pFontBox = objDialog.findChild<QFontComboBox *>();
    // Takes an entry other than the current one, so that the choice is a real change: from index 0
    // it goes to 1, from elsewhere to 0.
    const QString strOther = pFontBox->itemText(pFontBox->currentIndex() == 0 ? 1 : 0);
    pFontBox->setCurrentFont(QFont(strOther));
    objDialog.slConfirmset();
    QCOMPARE(g_stSysPara.fontfmly, pFontBox->currentFont().family());
}

void TstSysParaDialog::dataFolderMustBeAWritableFolder_data()
{
    // The table holds case names instead of paths, because the temporary folder exists only while
    // a row runs.
    QTest::addColumn<QString>("strCase");
    QTest::newRow("writable folder") << "writable";
    QTest::newRow("browse cancelled") << "cancelled";
    QTest::newRow("folder that does not exist") << "missing";
    QTest::newRow("a file, not a folder") << "file";
    QTest::newRow("folder nobody may write into") << "readonly";
}

void TstSysParaDialog::dataFolderMustBeAWritableFolder()
{
    QFETCH(QString, strCase);
    QTemporaryDir objDir;
    QString strChosen = objDir.path();
    if (strCase == "cancelled")
        strChosen.clear();
    else if (strCase == "missing")
        strChosen = objDir.filePath("not/there");
    else if (strCase == "file") {
        strChosen = objDir.filePath("a.txt");
        QFile objFile(strChosen);
        QVERIFY(objFile.open(QIODevice::WriteOnly));
    }
    // Permissions do not stop the superuser, the immutable attribute does.
    const bool bRoot = ::geteuid() == 0;
    if (strCase == "readonly") {
        // A nonzero result means chattr could not be started or could not set the attribute, for
        // instance on a file system without it, so the row is skipped rather than failed.
        if (bRoot && QProcess::execute("chattr", {"+i", objDir.path()}) != 0)
            QSKIP("chattr cannot make the folder immutable here");
        if (!bRoot)
            QVERIFY(QFile::setPermissions(objDir.path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    const bool bAccepted = strCase == "writable";
    // A cancelled browse is neither accepted nor refused: the folder stays and no notice appears.
    const bool bRefused = !bAccepted && strCase != "cancelled";

    ToastRecorder objToasts;
    CDlgSysPara objDialog;
    {
        ScriptedPrompts objPrompts;
        objPrompts.answerPath(PROMPT_OPEN_FOLDER, strChosen);
        QTest::mouseClick(Button(objDialog, QDir::tempPath()), Qt::LeftButton);
        QCOMPARE(objPrompts.seen().size(), 1);
        QCOMPARE(objPrompts.seen().at(0).strInfo, QDir::tempPath()); // starts at the current folder
    }
    // Undone while objDir is alive: its destructor deletes the folder, which the immutable
    // attribute would prevent.
    if (strCase == "readonly") {
        if (bRoot)
            QProcess::execute("chattr", {"-i", objDir.path()});
        else
            QFile::setPermissions(objDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QCOMPARE(objToasts.shown(), bRefused ? QStringList{GetMsgText(MSG_FOLDER_NOT_WRITABLE)} : QStringList());
    QCOMPARE(Button(objDialog, strChosen) != nullptr, bAccepted);
    // Trying out a folder must leave no file behind in it; the one file expected is the test's own
    // a.txt.
    QCOMPARE(QDir(objDir.path()).entryList(QDir::Files), strCase == "file" ? QStringList{"a.txt"} : QStringList());
    // Stored only by OK.
    QCOMPARE(g_stSysPara.DataPath.Get(), QDir::tempPath());
    objDialog.slConfirmset();
    QCOMPARE(g_stSysPara.DataPath.Get(), bAccepted ? strChosen : QDir::tempPath());
}

void TstSysParaDialog::browseStartsAtAnExistingFolder_data()
{
    QTest::addColumn<QString>("strStored");
    QTest::addColumn<QString>("strStart");
    QTest::newRow("existing folder") << QDir::tempPath() << QDir::tempPath();
    QTest::newRow("folder that is gone") << "/no/such/folder" << GetDesktopPath();
    // None set: the program's own folder is in use, shown on the button.
    QTest::newRow("none set") << "" << "program folder";
}

void TstSysParaDialog::browseStartsAtAnExistingFolder()
{
    QFETCH(QString, strStored);
    QFETCH(QString, strStart);
    g_stSysPara.DataPath.Set(strStored);
    // Looked up here and not in the table, because GetDataPath gives the folder in use, and the
    // table is built before init and the line above have set DataPath.
    if (strStart == "program folder")
        strStart = GetDataPath();
    CDlgSysPara objDialog;
    bool bShown = false;
    for (const QPushButton *pButton : objDialog.findChildren<QPushButton *>("greenButton"))
        bShown = bShown || pButton->text() == GetDataPath();
    QVERIFY2(bShown, "the folder in use is not on the button");
    ScriptedPrompts objPrompts;
    objPrompts.answerPath(PROMPT_OPEN_FOLDER, QString());
    objDialog.slSelDBPath();
    QCOMPARE(objPrompts.seen().size(), 1);
    QCOMPARE(objPrompts.seen().at(0).strInfo, strStart);
    // Cancelled: a stored folder that is gone is kept as it was.
    objDialog.slConfirmset();
    // Holds for the empty setting too: the folder shown on the button must not be written back in
    // its place.
    QCOMPARE(g_stSysPara.DataPath.Get(), strStored);
}

void TstSysParaDialog::languagePickChangesTheLanguage_data()
{
    QTest::addColumn<int>("nStored");
    QTest::addColumn<int>("nPicked"); // what the pick-one dialog answers
    QTest::addColumn<int>("nChosen"); // the language of the next start; -1 none
    QTest::addColumn<bool>("bAsked");
    QTest::newRow("same language: nothing") << 0 << 0 << -1 << false;
    QTest::newRow("nothing picked") << 0 << -1 << -1 << false;
    // 2 differs from the stored 0 but is no language, so it is dropped without a question.
    QTest::newRow("a value outside the table") << 0 << 2 << -1 << false;
    QTest::newRow("English, then NO") << 0 << 1 << 1 << true;
    QTest::newRow("Chinese, then NO") << 1 << 0 << 0 << true;
    QTest::newRow("stored language outside the table") << 7 << -1 << -1 << false;
}

// The window keeps its language until the restart: the question comes in
// it, and the pick waits for the next start.
void TstSysParaDialog::languagePickChangesTheLanguage()
{
    QFETCH(int, nStored);
    QFETCH(int, nPicked);
    QFETCH(int, nChosen);
    QFETCH(bool, bAsked);
    LanguageScope objLang(nStored);
    // No row stores -100, so the comparison below fails if the picker was not called.
    int nOfferedCurrent = -100;
    CDlgSysPara::SetLanguagePicker([&](int nCurrLang, QWidget *) {
        nOfferedCurrent = nCurrLang;
        return nPicked;
    });
    CDlgSysPara objDialog;
    objDialog.show();
    QPushButton *pLanguageBtn = LanguageButton(objDialog);
    ScriptedPrompts objPrompts;
    objPrompts.answerNo();
    QTest::mouseClick(pLanguageBtn, Qt::LeftButton);
    // The lambda holds references to locals of this test, so it is replaced before the first
    // check, as a failing one returns at once.
    CDlgSysPara::SetLanguagePicker(PickLanguage);

    QCOMPARE(nOfferedCurrent, nStored);
    QCOMPARE(g_stSysPara.Language.load(), nStored);
    QCOMPARE(GetChosenLanguage(), nChosen);
    QCOMPARE(objPrompts.boxTexts(), bAsked ? QStringList{GetMsgTextIn(MSG_ASK_RESTART, nStored)} : QStringList());
    QCOMPARE(objPrompts.unexpected(), 0);
    // The button shows the pick at once, while Language keeps the running value.
    QCOMPARE(pLanguageBtn->text(), GetEnumName(8, nChosen >= 0 ? nChosen : nStored));
    // NO keeps the dialog open.
    QVERIFY(objDialog.isVisible());
    QCOMPARE(objDialog.result(), 0);
}

void TstSysParaDialog::pickOneDialogChoosesTheLanguage()
{
    LanguageScope objLang(0);
    CDlgSysPara objDialog;
    ScriptedPrompts objPrompts;
    // The answers are used in this order: first the picker, where the handler clicks the choice
    // and OK and hands back the dialog's result, then the restart question, answered with NO.
    objPrompts
        .onDialog([](QDialog *pPicker) {
            pPicker->show();
            for (CKvRadioButton *pChoice : pPicker->findChildren<CKvRadioButton *>()) {
                if (pChoice->text() == "English")
                    QTest::mouseClick(pChoice, Qt::LeftButton);
            }
            QTest::mouseClick(Button(*pPicker, GetMsgText(MSG_OK)), Qt::LeftButton);
            return pPicker->result();
        })
        .answerNo();
    QTest::mouseClick(LanguageButton(objDialog), Qt::LeftButton);
    QCOMPARE(GetChosenLanguage(), 1);
    QCOMPARE(objPrompts.seen().at(0).strDialogClass, QString("CDlgEnumSelect"));
    QCOMPARE(objPrompts.unexpected(), 0);
    QVERIFY(Button(objDialog, "English") != nullptr);
}

void TstSysParaDialog::refusedCloseKeepsTheProgramOpen()
{
    LanguageScope objLang(0);
    SaveAskingWindow objMainWindow;
    objMainWindow.show();
    QWidget objToolWindow;
    objToolWindow.show();
    CDlgSysPara objDialog(&objMainWindow);
    // Answers 1 while language 0 is running, so the click counts as a change and leads to the
    // restart question.
    CDlgSysPara::SetLanguagePicker([](int, QWidget *) { return 1; });
    int nLoopCode = 0;
    ToastRecorder objToasts;
    {
        ScriptedPrompts objPrompts;
        // YES to the restart, then Cancel when the main window asks to save.
        objPrompts.answerYes().answer(PROMPT_YES_NO_CANCEL, -1);
        QEventLoop objLoop;
        // As in the program: the dialog runs modally, the language is chosen in it.
        QTimer::singleShot(0, &objLoop, [&] {
            // Queued before exec, so the click happens inside the dialog's modal loop. exec
            // returns once the dialog is closed, and the code 1 then marks an ordinary end,
            // distinct from the guard's -2.
            QTimer::singleShot(0, &objDialog, [&] { QTest::mouseClick(LanguageButton(objDialog), Qt::LeftButton); });
            objDialog.exec();
            objLoop.exit(1);
        });
        QTimer::singleShot(5000, &objLoop, [&] {
            // The dialog is rejected first, because objLoop cannot return while the nested exec is
            // still running.
            objDialog.reject();
            objLoop.exit(-2);
        });
        nLoopCode = objLoop.exec();
        QCOMPARE(objPrompts.boxTexts(),
                 (QStringList{GetMsgText(MSG_ASK_RESTART), QString("Save the modified profile?")}));
    }
    CDlgSysPara::SetLanguagePicker(PickLanguage);
    QCOMPARE(nLoopCode, 1); // not ended with the restart code
    QCOMPARE(objMainWindow.nRefusedUnderModal, 0);
    QCOMPARE(objMainWindow.nCloseAsked, 1);
    // The dialog went first; the main window is asked next: after its Cancel
    // every window stays, and the user is told the language waits for a restart.
    QVERIFY(!objDialog.isVisible());
    QVERIFY(objMainWindow.isVisible());
    QVERIFY(objToolWindow.isVisible());
    // After a refused close the setting must be on, or closing the last window later would not end
    // the program; the successful restart in the next test leaves it off.
    QVERIFY(QGuiApplication::quitOnLastWindowClosed());
    QCOMPARE(objToasts.shown(), QStringList{GetMsgText(MSG_RESTART_TO_APPLY)});
    // The new language waits for the next start and goes to the INI file at exit.
    QCOMPARE(g_stSysPara.Language.load(), 0);
    QCOMPARE(GetChosenLanguage(), 1);
}

void TstSysParaDialog::closingEveryWindowEndsWithTheRestartCode()
{
    LanguageScope objLang(0);
    SaveAskingWindow objMainWindow;
    objMainWindow.show();
    QWidget objToolWindow;
    objToolWindow.show();
    CDlgSysPara objDialog(&objMainWindow);
    objDialog.show();
    CDlgSysPara::SetLanguagePicker([](int, QWidget *) { return 1; });
    int nLoopCode = 0;
    {
        ScriptedPrompts objPrompts;
        objPrompts.answerYes().answer(PROMPT_YES_NO_CANCEL, 0);
        QEventLoop objLoop;
        // As in the program: the main loop runs the dialog's own modal loop,
        // in which the language is chosen.
        QTimer::singleShot(0, &objLoop, [&] {
            QTimer::singleShot(0, &objDialog, [&] { QTest::mouseClick(LanguageButton(objDialog), Qt::LeftButton); });
            // Nothing follows exec here, unlike in the test before. Apart from the guard this test
            // does not end objLoop, so the restart itself has to, and its code comes out of
            // objLoop.exec.
            objDialog.exec();
        });
        QTimer::singleShot(5000, &objLoop, [&] {
            objDialog.reject();
            objLoop.exit(-2);
        });
        nLoopCode = objLoop.exec();
        QCOMPARE(objPrompts.unexpected(), 0);
    }
    CDlgSysPara::SetLanguagePicker(PickLanguage);
    // Left off: a quit on the last window closed would replace the code.
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
    // The setting belongs to the whole application, so it is put back for the tests that follow.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QCOMPARE(nLoopCode, RESTART_EXIT_CODE);
    QCOMPARE(objMainWindow.nRefusedUnderModal, 0);
    // Closing all the windows must not bring the save question a second time.
    QCOMPARE(objMainWindow.nCloseAsked, 1);
    QVERIFY(!objMainWindow.isVisible());
    QVERIFY(!objToolWindow.isVisible());
    QVERIFY(!objDialog.isVisible());
    QCOMPARE(GetChosenLanguage(), 1);
}

void TstSysParaDialog::screenshots()
{
    for (int nLang : {0, 1}) {
        LanguageScope objLang(nLang);
        // Turns the PAD switch on, so the picture shows it next to switches that are off.
        g_stSysPara.RunMode = 1;
        CDlgSysPara objDialog;
        QVERIFY(!SaveScreenshot(&objDialog, "settings", "syspara").isEmpty());
    }
}

QTEST_MAIN(TstSysParaDialog)
#include "tst_sysparadialog.moc"
