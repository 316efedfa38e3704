/*
 * Checks the file-choice dialog and the progress dialog through the widgets a user would touch and
 * the values the dialogs hand back. A path comes from the constructor, typed text or a scripted
 * answer to the browse prompt, passes through the edit field and leaves by GetSrcPath, trimmed and
 * with forward slashes. Progress numbers go into slProgressChanged, first by direct call, later
 * from a second thread while the dialog runs modally. A ScriptedPrompts object has to exist before
 * the click that opens a prompt.
 */
#include "app/msgtable.h"
#include "mainwin/dlgfilesel.h"
#include "mainwin/dlgprogress.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"

#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

constexpr int MSG_PROFILE_LOADING = 421;
constexpr int MSG_DATA_EXPORTING = 1093;
const QString PROFILE_FILTER = QStringLiteral("Cfg Files(*.kel)");

QPushButton *BrowseButton(const CDlgFileSel &objDialog)
{
    for (QPushButton *pButton : objDialog.findChildren<QPushButton *>()) {
        if (pButton->text() == "...")
            return pButton;
    }
    return nullptr;
}

// Reports progress from a thread of its own, as the history export does.
class ProgressWorker : public QObject
{
    Q_OBJECT

public:
    void Run(const QList<int> &objSteps)
    {
        for (int nValue : objSteps)
            emit siProgress(nValue);
    }

signals:
    void siProgress(int nValue);
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class TstFileDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    void browsedPathIsShownAndReadBack_data();
    void browsedPathIsShownAndReadBack();
    void browseStartsAtTheInitialPath();
    void typedPathIsTrimmed_data();
    void typedPathIsTrimmed();
    void chosenFileOpensAsReadBack();

    void progressClosesAtTheEndOrOnFailure_data();
    void progressClosesAtTheEndOrOnFailure();
    void progressShowsTitleAndPercent();
    void workerThreadEndsTheModalRun();
    void screenshots();
};

void TstFileDialogs::browsedPathIsShownAndReadBack_data()
{
    QTest::addColumn<QString>("strTyped");
    QTest::addColumn<QString>("strChosen"); // empty: the browse is cancelled
    QTest::addColumn<QString>("strResult");
    QTest::newRow("chosen path") << "" << "/data/profiles/a.kel" << "/data/profiles/a.kel";
    // GetSrcPath must give slashes back even where the edit field shows the platform's own
    // separator: on Windows the field reads C:\data\a.kel while the result stays C:/data/a.kel.
    QTest::newRow("slashes stay slashes") << "" << "C:/data/a.kel" << "C:/data/a.kel";
    QTest::newRow("chosen replaces typed") << "/typed.kel" << "/data/b.kel" << "/data/b.kel";
    QTest::newRow("cancel keeps typed") << "/typed/x.kel" << "" << "/typed/x.kel";
}

void TstFileDialogs::browsedPathIsShownAndReadBack()
{
    QFETCH(QString, strTyped);
    QFETCH(QString, strChosen);
    QFETCH(QString, strResult);
    CDlgFileSel objDialog(nullptr, GetMsgText(MSG_SELECT_PROFILE), "/init", PROFILE_FILTER);
    auto *pEdit = objDialog.findChild<QLineEdit *>();
    pEdit->setText(strTyped);
    ScriptedPrompts objPrompts;
    objPrompts.answerPath(PROMPT_OPEN_FILE, strChosen);
    QTest::mouseClick(BrowseButton(objDialog), Qt::LeftButton);
    QCOMPARE(pEdit->text(), QDir::toNativeSeparators(strResult));
    QCOMPARE(objDialog.GetSrcPath(), strResult);
}

void TstFileDialogs::browseStartsAtTheInitialPath()
{
    CDlgFileSel objDialog(nullptr, GetMsgText(MSG_SELECT_PROFILE), "/init/dir", PROFILE_FILTER);
    QCOMPARE(objDialog.windowTitle(), GetMsgText(MSG_SELECT_PROFILE));
    QCOMPARE(objDialog.findChild<QLineEdit *>()->text(), QDir::toNativeSeparators("/init/dir"));
    // The field is changed first, so the checks below can tell that the prompt starts at the
    // constructor's path and not at the text in the field.
    objDialog.findChild<QLineEdit *>()->setText("/somewhere/else.kel");
    ScriptedPrompts objPrompts;
    QTest::mouseClick(BrowseButton(objDialog), Qt::LeftButton);
    QCOMPARE(objPrompts.seen().size(), 1);
    QCOMPARE(objPrompts.seen().at(0).enKind, PROMPT_OPEN_FILE);
    QCOMPARE(objPrompts.seen().at(0).strText, GetMsgText(MSG_SELECT_PROFILE));
    QCOMPARE(objPrompts.seen().at(0).strInfo, QString("/init/dir"));
}

void TstFileDialogs::typedPathIsTrimmed_data()
{
    QTest::addColumn<QString>("strTyped");
    QTest::addColumn<QString>("strResult");
    QTest::newRow("blanks around") << "  /data/a.kel  " << "/data/a.kel";
    QTest::newRow("tab and blank") << "\t/data/a b.kel " << "/data/a b.kel";
    QTest::newRow("only blanks") << "   " << "";
    QTest::newRow("not checked for existence") << "/no/such/file.kel" << "/no/such/file.kel";
}

void TstFileDialogs::typedPathIsTrimmed()
{
    QFETCH(QString, strTyped);
    QFETCH(QString, strResult);
    CDlgFileSel objDialog(nullptr, "t", QString(), PROFILE_FILTER);
    objDialog.findChild<QLineEdit *>()->setText(strTyped);
    QCOMPARE(objDialog.GetSrcPath(), strResult);
}

void TstFileDialogs::chosenFileOpensAsReadBack()
{
    QTemporaryDir objDir;
    const QString strPath = objDir.filePath("sub dir/profile.kel");
    // QFile creates no folders, so the one with the blank in its name has to exist before the file
    // is opened for writing.
    QVERIFY(QDir().mkpath(objDir.filePath("sub dir")));
    QFile objFile(strPath);
    QVERIFY(objFile.open(QIODevice::WriteOnly));
    objFile.close();
    CDlgFileSel objDialog(nullptr, "t", objDir.path(), PROFILE_FILTER);
    ScriptedPrompts objPrompts;
    objPrompts.answerPath(PROMPT_OPEN_FILE, strPath);
    QTest::mouseClick(BrowseButton(objDialog), Qt::LeftButton);
    QVERIFY(QFile::exists(objDialog.GetSrcPath()));
}

void TstFileDialogs::progressClosesAtTheEndOrOnFailure_data()
{
    QTest::addColumn<int>("nValue");
    QTest::addColumn<bool>("bCloses");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("99") << 99 << false;
    QTest::newRow("100") << 100 << true;
    QTest::newRow("150") << 150 << true;
    QTest::newRow("-1") << -1 << true;
}

void TstFileDialogs::progressClosesAtTheEndOrOnFailure()
{
    QFETCH(int, nValue);
    QFETCH(bool, bCloses);
    CDlgProgress objDialog("Work");
    objDialog.show();
    objDialog.slProgressChanged(nValue);
    QCOMPARE(objDialog.isVisible(), !bCloses);
    // A dialog still open has result 0. Closing gives Accepted for -1 as well as for 100, so the
    // result does not tell failure from success.
    QCOMPARE(objDialog.result(), bCloses ? int(QDialog::Accepted) : 0);
}

void TstFileDialogs::progressShowsTitleAndPercent()
{
    // The language has to be set before GetMsgText fetches the title; language 1 yields the
    // English text compared below.
    LanguageScope objLang(1);
    CDlgProgress objDialog(GetMsgText(MSG_DATA_EXPORTING));
    objDialog.slProgressChanged(42);
    QCOMPARE(objDialog.text(), QString("Data Exporting: 42%"));
    QVERIFY(objDialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(objDialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(objDialog.isModal());
    QCOMPARE(objDialog.parentWidget(), nullptr);
    QCOMPARE(objDialog.findChild<QProgressBar *>()->geometry(), QRect(0, 0, 400, 40));
}

void TstFileDialogs::workerThreadEndsTheModalRun()
{
    CDlgProgress objDialog("Work");
    QThread objThread;
    ProgressWorker objWorker;
    objWorker.moveToThread(&objThread);
    // Queued, so the slot runs in the dialog's thread: Qt allows widgets to be touched only in the
    // GUI thread.
    connect(&objWorker, &ProgressWorker::siProgress, &objDialog, &CDlgProgress::slProgressChanged,
            Qt::QueuedConnection);
    objThread.start();
    // With the worker as context the lambda runs in objThread. 10, 50 and 99 leave the dialog
    // open, 100 closes it and lets exec return Accepted.
    QTimer::singleShot(0, &objWorker, [&objWorker] { objWorker.Run({10, 50, 99, 100}); });
    // A guard so a fault cannot hang the run.
    QTimer::singleShot(5000, &objDialog, &QDialog::reject);
    const int nResult = objDialog.exec();
    // The thread is stopped before the comparison, since a failing QCOMPARE returns at once and
    // destroying a running QThread aborts the program. quit has to come before wait, which would
    // otherwise block for good.
    objThread.quit();
    objThread.wait();
    QCOMPARE(nResult, int(QDialog::Accepted));
}

void TstFileDialogs::screenshots()
{
    for (int nLang : {0, 1}) {
        LanguageScope objLang(nLang);
        CDlgFileSel objFileSel(nullptr, GetMsgText(MSG_SELECT_PROFILE), "/home/user/profiles/plant.kel",
                               PROFILE_FILTER);
        QVERIFY(!SaveScreenshot(&objFileSel, "settings", "filesel").isEmpty());
        // Language 0 is shot with one message and language 1 with the other, so two pictures cover
        // both texts.
        CDlgProgress objProgress(GetMsgText(nLang == 0 ? MSG_PROFILE_LOADING : MSG_DATA_EXPORTING));
        objProgress.slProgressChanged(42);
        QVERIFY(!SaveScreenshot(&objProgress, "settings", "progress").isEmpty());
    }
}

// The moc output is included below because the Q_OBJECT classes are declared in this source file
// and not in a header.
QTEST_MAIN(TstFileDialogs)
#include "tst_filedialogs.moc"
