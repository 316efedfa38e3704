#include "app/msgbox.h"
#include "app/platform/desktopopener.h"
#include "app/prompt.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A small dialog of the usual shape: one field, OK wired to accept.
class EchoDialog : public QDialog
{
public:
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

} // namespace

class TstPrompts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    void boxesTakeScriptedAnswers_data()
    {
        QTest::addColumn<int>("kind");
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
        QCOMPARE(objPrompts.boxTexts(), QStringList{"Q?"});
        QCOMPARE(objPrompts.unexpected(), 0);
    }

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
        QCOMPARE(objPrompts.unexpected(), 5);
        QCOMPARE(objPrompts.seen().at(3).strDialogClass, QString("QDialog"));
    }

    void dialogIsWorkedLikeAUser()
    {
        ScriptedPrompts objPrompts;
        objPrompts.onDialog([](QDialog *pDialog) {
            auto *pEcho = static_cast<EchoDialog *>(pDialog);
            pEcho->show();
            QTest::keyClicks(pEcho->pEdit, "42");
            QTest::mouseClick(pEcho->pOk, Qt::LeftButton);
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
        objPrompts.answerPath(PROMPT_SAVE_FILE, "/tmp/a.kel").answerPath(PROMPT_OPEN_FOLDER, "/tmp");
        QCOMPARE(PromptFolder(nullptr, "Folder", "/"), QString("/tmp"));
        QCOMPARE(PromptSaveFile(nullptr, "Save", "/", "*.kel"), QString("/tmp/a.kel"));
        QCOMPARE(objPrompts.unexpected(), 0);
    }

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
        QCOMPARE(objOpened, (QList<QUrl>{QUrl::fromLocalFile("/tmp/report.pdf"), QUrl("https://example.com/help")}));
    }

    void screenshotLandsUnderTheBuildFolder()
    {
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
};

QTEST_MAIN(TstPrompts)
#include "tst_prompts.moc"
