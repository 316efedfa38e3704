/*
 * Exercises the program's prompts in three ways: answered by a ScriptedPrompts object, answered by
 * the unattended default, and really shown, with a timer that clicks in the modal window. It also
 * covers the start folders of file dialogs, the replaceable desktop opener and where screenshots
 * are written. Much of what the tests touch belongs to the whole process: the unattended switch,
 * the responder, stderr, the message handler, the remembered folders, the current folder and an
 * environment variable. Scope objects and guards therefore put much of it back, even when a
 * failing check leaves a test early.
 */
#include "app/msgbox.h"
#include "app/platform/desktopopener.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QTemporaryFile>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <cstdio>
#include <unistd.h>

namespace {

// A small dialog of the usual shape: one field, OK wired to accept.
class EchoDialog : public QDialog
{
public:
    // Both widgets have the dialog as parent, which deletes them, and stay public so that tests
    // can type and click.
    EchoDialog()
    {
        setWindowTitle("Echo");
        auto *pLayout = new QVBoxLayout(this);
        pEdit = new QLineEdit(this);
        pOk = new QPushButton("OK", this);
        pLayout->addWidget(pEdit);
        pLayout->addWidget(pOk);
        connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
    }
    QLineEdit *pEdit;
    QPushButton *pOk;
};

// What the process writes to stderr and to its message handler (the log)
// while the object lives.
class OutputCapture
{
public:
    OutputCapture()
    {
        // The list is static and outlives each capture, so texts from an earlier one have to go
        // first.
        s_lstMessages.clear();
        // A message handler is a plain function pointer, so the lambda can capture nothing and has
        // to write to a static list. While it is installed, Qt messages go to the list alone; what
        // lands in the file was written to stderr directly.
        m_fnOldHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &strMsg) {
            s_lstMessages << strMsg;
        });
        // The file has no descriptor to redirect to until it is open.
        m_objFile.open();
        // Text buffered before the capture still goes to the old stderr, not into the file.
        std::fflush(stderr);
        m_nSavedFd = ::dup(STDERR_FILENO);
        ::dup2(m_objFile.handle(), STDERR_FILENO);
    }
    // Covers tests that leave early; after stderrText() it does nothing more.
    ~OutputCapture() { restore(); }

    // Ends the capture; the stderr text.
    QString stderrText()
    {
        // Restoring first flushes the last text into the file and lets later test failures show on
        // the real stderr.
        restore();
        // The duplicated descriptors share one file offset, which stands at the end after writing.
        m_objFile.seek(0);
        return QString::fromLocal8Bit(m_objFile.readAll());
    }
    // Stays readable after the capture has ended, until the next OutputCapture clears it.
    static QStringList messages() { return s_lstMessages; }

private:
    void restore()
    {
        // A negative descriptor means the capture has already ended, which makes a second call
        // harmless.
        if (m_nSavedFd < 0)
            return;
        // Buffered text must reach the file before descriptor 2 points back to the old stderr.
        std::fflush(stderr);
        ::dup2(m_nSavedFd, STDERR_FILENO);
        ::close(m_nSavedFd);
        // Without this, the destructor would close the same number again, by then perhaps in use
        // for another file.
        m_nSavedFd = -1;
        qInstallMessageHandler(m_fnOldHandler);
    }

    // Shared by all objects, so only one capture can be in use at a time.
    static inline QStringList s_lstMessages;
    QtMessageHandler m_fnOldHandler = nullptr;
    QTemporaryFile m_objFile;
    int m_nSavedFd = -1;
};

// Prompts without a person at the screen for the length of a scope.
class UnattendedScope
{
public:
    UnattendedScope() { SetPromptsUnattended(true); }
    // Sets the switch to false rather than to its earlier value, so these scopes can't be nested.
    ~UnattendedScope() { SetPromptsUnattended(false); }
};

// Runs fnWork once the next modal box or dialog is up.
void WhenModalShows(const std::function<void(QWidget *)> &fnWork)
{
    // Call this before the prompt: the prompt blocks, and its own event loop is what delivers the
    // timeouts. The timer has no parent and deletes itself once it has found a modal window; until
    // then it looks again every 10 ms.
    auto *pTimer = new QTimer;
    // fnWork is copied into the lambda because the caller's object may be gone when the timer
    // fires.
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, fnWork] {
        if (QWidget *pModal = QApplication::activeModalWidget()) {
            // Deleted later, not at once, since this code is running inside the timer's own
            // signal.
            pTimer->deleteLater();
            // Stopped before the work, so that events handled during fnWork can't start it a
            // second time.
            pTimer->stop();
            fnWork(pModal);
        }
    });
    pTimer->start(10);
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name plus
// _data.
class TstPrompts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    void boxesTakeScriptedAnswers_data()
    {
        QTest::addColumn<int>("kind");
        // Scripted answer: 1 is yes, 0 is no, -1 is cancel. No and cancel both return false, so
        // only the cancel flag tells them apart.
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("expectYes");
        QTest::addColumn<bool>("expectCancel");
        QTest::newRow("yes-no yes") << int(PROMPT_YES_NO) << 1 << true << false;
        QTest::newRow("yes-no no") << int(PROMPT_YES_NO) << 0 << false << false;
        QTest::newRow("three-way yes") << int(PROMPT_YES_NO_CANCEL) << 1 << true << false;
        QTest::newRow("three-way no") << int(PROMPT_YES_NO_CANCEL) << 0 << false << false;
        QTest::newRow("three-way cancel") << int(PROMPT_YES_NO_CANCEL) << -1 << false << true;
    }
    void boxesTakeScriptedAnswers()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(bool, expectYes);
        QFETCH(bool, expectCancel);
        ScriptedPrompts objPrompts;
        objPrompts.answer(PROMPT_KIND_EN(kind), code);
        bool bCancel = false;
        const bool bYes = kind == PROMPT_YES_NO ? AskYesNo("Q?", "more")
                                                : AskYesNoCancel("Q?", &bCancel);
        QCOMPARE(bYes, expectYes);
        QCOMPARE(bCancel, expectCancel);
        // Only the main text is recorded here; "more", passed along with the yes-no question, is
        // not part of it.
        QCOMPARE(objPrompts.boxTexts(), QStringList{"Q?"});
        QCOMPARE(objPrompts.unexpected(), 0);
    }

    // With nothing scripted, every prompt counts as unexpected but still returns: no, cancel,
    // Rejected or an empty path.
    void unscriptedPromptsGetTheSafeDefault()
    {
        ScriptedPrompts objPrompts;
        bool bCancel = false;
        ShowMsgBox("failed");
        QVERIFY(!AskYesNo("delete?"));
        QVERIFY(!AskYesNoCancel("save?", &bCancel));
        QVERIFY(bCancel);
        EchoDialog objDialog;
        QCOMPARE(ExecDialog(&objDialog), int(QDialog::Rejected));
        QVERIFY(PromptOpenFile(nullptr, "Open", "/tmp", "*.kel").isEmpty());
        // Five prompts: the message box, yes-no, three-way, the dialog and the file dialog.
        QCOMPARE(objPrompts.unexpected(), 5);
        // The dialog came fourth, hence index 3. EchoDialog has no Q_OBJECT, so its meta-object
        // still gives the class name QDialog.
        QCOMPARE(objPrompts.seen().at(3).strDialogClass, QString("QDialog"));
    }

    void unattendedPromptsAnswerSafelyAtOnceAndReport_data()
    {
        QTest::addColumn<int>("kind");
        // The exact line reported: the kind, the text with any extra text after a space, then "->"
        // and the answer given. A plain message has no answer, so its line ends with the text.
        QTest::addColumn<QString>("strLine");
        QTest::newRow("box") << int(PROMPT_MSG_BOX) << "Message: Disk full /data";
        QTest::newRow("yes-no") << int(PROMPT_YES_NO) << "Question: Delete? 3 points -> No";
        QTest::newRow("three-way") << int(PROMPT_YES_NO_CANCEL) << "Question: Save? -> Cancel";
        QTest::newRow("dialog") << int(PROMPT_DIALOG) << "Dialog: Echo -> Rejected";
        QTest::newRow("open file") << int(PROMPT_OPEN_FILE) << "File dialog: Open -> none";
        QTest::newRow("save file") << int(PROMPT_SAVE_FILE) << "File dialog: Save -> none";
        QTest::newRow("folder") << int(PROMPT_OPEN_FOLDER) << "File dialog: Folder -> none";
    }
    void unattendedPromptsAnswerSafelyAtOnceAndReport()
    {
        QFETCH(int, kind);
        QFETCH(QString, strLine);
        UnattendedScope objUnattended;
        OutputCapture objOutput;
        // Created outside the switch so that its visibility can still be checked afterwards.
        EchoDialog objDialog;
        bool bCancel = false;
        switch (kind) {
        case PROMPT_MSG_BOX:
            ShowMsgBox("Disk full /data");
            break;
        case PROMPT_YES_NO:
            QVERIFY(!AskYesNo("Delete?", "3 points"));
            break;
        case PROMPT_YES_NO_CANCEL:
            QVERIFY(!AskYesNoCancel("Save?", &bCancel));
            QVERIFY(bCancel);
            break;
        case PROMPT_DIALOG:
            QCOMPARE(ExecDialog(&objDialog), int(QDialog::Rejected));
            break;
        case PROMPT_OPEN_FILE:
            QVERIFY(PromptOpenFile(nullptr, "Open", "/tmp", "*.kel").isEmpty());
            break;
        case PROMPT_SAVE_FILE:
            QVERIFY(PromptSaveFile(nullptr, "Save", "/tmp", "*.kel").isEmpty());
            break;
        default:
            QVERIFY(PromptFolder(nullptr, "Folder", "/tmp").isEmpty());
            break;
        }
        // Nothing was shown: the call came back without anyone answering.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(!objDialog.isVisible());
        // The line must arrive twice: on stderr with a newline, and through the message handler
        // without one. The handler installed here writes nothing to stderr, so neither can stand
        // in for the other.
        QCOMPARE(objOutput.stderrText(), strLine + "\n");
        QCOMPARE(OutputCapture::messages(), QStringList{strLine});
    }

    // With both in force the scripted answer wins; the unattended default would have been No.
    void responderAnswersBeforeUnattendedDefault()
    {
        UnattendedScope objUnattended;
        ScriptedPrompts objPrompts;
        objPrompts.answerYes();
        QVERIFY(AskYesNo("Delete?"));
        QCOMPARE(objPrompts.unexpected(), 0);
    }

    // Every box is titled with the program's name as it is written (Qt
    // would put the executable's lower-case name there).
    void boxesAreTitledWithTheProgramsName_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("message") << int(PROMPT_MSG_BOX);
        QTest::newRow("yes-no") << int(PROMPT_YES_NO);
        QTest::newRow("three-way") << int(PROMPT_YES_NO_CANCEL);
    }
    void boxesAreTitledWithTheProgramsName()
    {
        QFETCH(int, kind);
        // Shared with the timer's lambda, which may outlive this function if no box ever shows.
        auto pTitle = std::make_shared<QString>();
        WhenModalShows([pTitle](QWidget *pModal) {
            *pTitle = pModal->windowTitle();
            // Clicking any button ends the box's event loop; without it the test would hang.
            if (auto *pBox = qobject_cast<QMessageBox *>(pModal))
                pBox->buttons().first()->click();
        });
        bool bCancel = false;
        if (kind == PROMPT_MSG_BOX)
            ShowMsgBox("failed");
        else if (kind == PROMPT_YES_NO)
            AskYesNo("Delete?");
        else
            AskYesNoCancel("Save?", &bCancel);
        QCOMPARE(*pTitle, QString("Korvant"));
    }

    // A quit signal turns the prompts unattended while one is open; as it
    // closes, it gives the safe answer whatever the user had chosen.
    void promptOpenWhenUnattendedBeginsGivesSafeAnswer_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("yes-no") << int(PROMPT_YES_NO);
        QTest::newRow("three-way") << int(PROMPT_YES_NO_CANCEL);
        QTest::newRow("dialog") << int(PROMPT_DIALOG);
    }
    void promptOpenWhenUnattendedBeginsGivesSafeAnswer()
    {
        QFETCH(int, kind);
        WhenModalShows([](QWidget *pModal) {
            // Switched on while the prompt is open, followed by the choice furthest from the safe
            // answer: Yes, or accept() for the dialog.
            SetPromptsUnattended(true);
            if (auto *pBox = qobject_cast<QMessageBox *>(pModal))
                pBox->button(QMessageBox::Yes)->click();
            else
                static_cast<QDialog *>(pModal)->accept();
        });
        // UnattendedScope would not do here, as it switches on before the prompt opens. The guard
        // also runs when a check fails and returns.
        const auto objRestore = qScopeGuard([] { SetPromptsUnattended(false); });
        if (kind == PROMPT_YES_NO) {
            QVERIFY(!AskYesNo("Delete?"));
        } else if (kind == PROMPT_YES_NO_CANCEL) {
            bool bCancel = false;
            QVERIFY(!AskYesNoCancel("Save?", &bCancel));
            QVERIFY(bCancel);
        } else {
            EchoDialog objDialog;
            QCOMPARE(ExecDialog(&objDialog), int(QDialog::Rejected));
            QVERIFY(!objDialog.isVisible());
        }
    }

    void dialogIsWorkedLikeAUser()
    {
        ScriptedPrompts objPrompts;
        objPrompts.onDialog([](QDialog *pDialog) {
            // qobject_cast needs Q_OBJECT, which EchoDialog lacks; the cast holds because the only
            // dialog run here is an EchoDialog.
            auto *pEcho = static_cast<EchoDialog *>(pDialog);
            pEcho->show();
            QTest::keyClicks(pEcho->pEdit, "42");
            QTest::mouseClick(pEcho->pOk, Qt::LeftButton);
            // The click on OK has called accept(), so this is Accepted, and ExecDialog passes it
            // on.
            return pEcho->result();
        });
        EchoDialog objDialog;
        QCOMPARE(ExecDialog(&objDialog), int(QDialog::Accepted));
        QCOMPARE(objDialog.pEdit->text(), QString("42"));
        QCOMPARE(objPrompts.pending(), 0);
    }

    void fileDialogsAnswerScriptedPaths()
    {
        ScriptedPrompts objPrompts;
        // Scripted save first but asked for folder first: answers are matched by kind, not by the
        // overall order of scripting.
        objPrompts.answerPath(PROMPT_SAVE_FILE, "/tmp/a.kel").answerPath(PROMPT_OPEN_FOLDER, "/tmp");
        QCOMPARE(PromptFolder(nullptr, "Folder", "/"), QString("/tmp"));
        QCOMPARE(PromptSaveFile(nullptr, "Save", "/", "*.kel"), QString("/tmp/a.kel"));
        QCOMPARE(objPrompts.unexpected(), 0);
    }

    // Each kind of file starts where one of its kind was last chosen,
    // keeping the proposed name; another kind keeps its own start.
    void fileDialogsStartWhereTheirKindWasLastChosen_data()
    {
        QTest::addColumn<int>("enPrompt");
        QTest::addColumn<QString>("strProposed"); // "<dir>" stands for the test's folder
        QTest::addColumn<QString>("strChosen");   // "<dir>/..."; empty: cancelled
        QTest::addColumn<QString>("strNextStart");

        // The first dialog starts at /nowhere/map.csv and in.csv is chosen in <dir>/a; the next
        // start joins that folder with the proposed name, giving <dir>/a/map.csv.
        QTest::newRow("a file opened: its folder, the proposed name kept")
            << int(PROMPT_OPEN_FILE) << "/nowhere/map.csv" << "<dir>/a/in.csv" << "<dir>/a/map.csv";
        // new.csv is never created; its existing folder is enough to be remembered.
        QTest::newRow("a file saved that does not exist yet")
            << int(PROMPT_SAVE_FILE) << "/nowhere/map.csv" << "<dir>/a/new.csv" << "<dir>/a/map.csv";
        QTest::newRow("a folder chosen: the folder itself")
            << int(PROMPT_OPEN_FOLDER) << "" << "<dir>/a" << "<dir>/a";
        QTest::newRow("a proposed folder gives way to the last one")
            << int(PROMPT_OPEN_FOLDER) << "<dir>" << "<dir>/a/b" << "<dir>/a/b";
        QTest::newRow("cancelled: the start stays as proposed")
            << int(PROMPT_SAVE_FILE) << "/nowhere/map.csv" << "" << "/nowhere/map.csv";
        QTest::newRow("the folder since removed: as proposed")
            << int(PROMPT_OPEN_FILE) << "/nowhere/map.csv" << "<dir>/gone/in.csv" << "/nowhere/map.csv";
    }

    void fileDialogsStartWhereTheirKindWasLastChosen()
    {
        QFETCH(int, enPrompt);
        QFETCH(QString, strProposed);
        QFETCH(QString, strChosen);
        QFETCH(QString, strNextStart);
        QTemporaryDir objDir;
        // "gone" has to exist at first, so that the first dialog can choose a file in it before it
        // is removed.
        QVERIFY(QDir().mkpath(objDir.filePath("a/b")) && QDir().mkpath(objDir.filePath("gone")));
        const auto fnPath = [&objDir](QString strText) { return strText.replace("<dir>", objDir.path()); };
        // The remembered folders are global, so the row before would otherwise decide where this
        // one starts.
        for (QString &strFolder : g_stSysPara.LastFolders)
            strFolder.clear();
        const auto fnAsk = [&](const QString &strStart) {
            if (enPrompt == PROMPT_OPEN_FILE)
                return PromptOpenFile(nullptr, "Open", FILE_KIND_REGMAP, strStart, "*.csv");
            if (enPrompt == PROMPT_SAVE_FILE)
                return PromptSaveFile(nullptr, "Save", FILE_KIND_REGMAP, strStart, "*.csv");
            return PromptFolder(nullptr, "Folder", FILE_KIND_REGMAP, strStart);
        };
        ScriptedPrompts objPrompts;
        // One path for the first dialog, then a cancel each for the second and for the key file.
        // In the open-file rows all three are of one kind and are used up in this order.
        objPrompts.answerPath(PROMPT_KIND_EN(enPrompt), fnPath(strChosen))
            .answerPath(PROMPT_KIND_EN(enPrompt), QString())
            .answerPath(PROMPT_OPEN_FILE, QString());
        QCOMPARE(fnAsk(fnPath(strProposed)), fnPath(strChosen));
        // The first dialog of a kind starts as proposed.
        QCOMPARE(objPrompts.seen().value(0).strInfo, fnPath(strProposed));
        if (strChosen.contains("gone"))
            QVERIFY(QDir(objDir.filePath("gone")).removeRecursively());
        // Cancelled by script; only the start path it was given matters.
        fnAsk(fnPath(strProposed));
        QCOMPARE(objPrompts.seen().value(1).strInfo, fnPath(strNextStart));
        // Another kind is not moved.
        PromptOpenFile(nullptr, "Key", FILE_KIND_PEM, "/keys", "*.pem");
        QCOMPARE(objPrompts.seen().value(2).strInfo, QString("/keys"));
        QCOMPARE(objPrompts.unexpected(), 0);
    }

    // The inner object takes over while it lives and hands back to the outer one, which never sees
    // the "inner" box.
    void responderIsRestoredAfterItsScope()
    {
        ScriptedPrompts objOuter;
        {
            ScriptedPrompts objInner;
            ShowMsgBox("inner");
            QCOMPARE(objInner.seen().size(), 1);
        }
        ShowMsgBox("outer");
        QCOMPARE(objOuter.boxTexts(), QStringList{"outer"});
    }

    void desktopOpenerRecordsInsteadOfOpening()
    {
        QList<QUrl> objOpened;
        const DesktopOpener fnOld = SetDesktopOpener([&objOpened](const QUrl &objUrl) {
            objOpened << objUrl;
            return true;
        });
        QVERIFY(OpenDesktopPath("/tmp/report.pdf"));
        QVERIFY(OpenDesktopUrl(QUrl("https://example.com/help")));
        SetDesktopOpener(fnOld);
        // Both arrive in call order, the plain path turned into a file URL.
        QCOMPARE(objOpened, (QList<QUrl>{QUrl::fromLocalFile("/tmp/report.pdf"), QUrl("https://example.com/help")}));
    }

    void screenshotLandsUnderTheBuildFolder()
    {
        // Language 0 gives the suffix -zh and 1 gives -en, so the two pictures don't overwrite
        // each other.
        for (int nLang : {0, 1}) {
            LanguageScope objLang(nLang);
            EchoDialog objDialog;
            objDialog.pEdit->setText(nLang == 0 ? QString::fromUtf8("中文字形") : QString("Latin text"));
            const QString strPath = SaveScreenshot(&objDialog, "prompts", "echo");
            QVERIFY(!strPath.isEmpty());
            QVERIFY(strPath.endsWith(nLang == 0 ? "/screenshots/prompts/echo-zh.png" : "/screenshots/prompts/echo-en.png"));
            QVERIFY(QFileInfo(strPath).size() > 0);
        }
    }

    // Started by hand from another folder (no CTest variable), a test still
    // writes into the build folder, never into the folder it was started in.
    void screenshotStaysInTheBuildFolderWhenStartedElsewhere()
    {
        // Kept before the variable is unset, both to compare with and to put it back.
        const QString strBuild = qEnvironmentVariable("KORVANT_TEST_BIN_DIR");
        if (strBuild.isEmpty())
            QSKIP("needs the build folder from CTest to compare with");
        QTemporaryDir objElsewhere;
        QVERIFY(objElsewhere.isValid());
        const QString strOldDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(objElsewhere.path()));
        qunsetenv("KORVANT_TEST_BIN_DIR");
        // Declared after objElsewhere and so run before its destructor: the process has left the
        // temporary folder by the time that is removed.
        auto objRestore = qScopeGuard([&] {
            qputenv("KORVANT_TEST_BIN_DIR", strBuild.toUtf8());
            QDir::setCurrent(strOldDir);
        });
        EchoDialog objDialog;
        const QString strPath = SaveScreenshot(&objDialog, "prompts", "echo-elsewhere");
        QVERIFY(!strPath.isEmpty());
        QCOMPARE(QFileInfo(strPath).absolutePath(), QDir(strBuild).absoluteFilePath("screenshots/prompts"));
        // Checks the other half: nothing was left in the folder the process was working in.
        QCOMPARE(QDir(objElsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
};

// Creates the QApplication that the widgets need. The .moc include follows because the Q_OBJECT
// class is defined in a source file, not in a header.
QTEST_MAIN(TstPrompts)
#include "tst_prompts.moc"
