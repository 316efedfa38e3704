// The custom menu: which main-window pages are chosen, in which order, and
// the text stored for them.

#include "app/msgtable.h"
#include "app/syspara.h"
#include "board/dlgdefpage.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "widgets/colorbutton.h"

#include <QGridLayout>
#include <QTest>

namespace {

// The texts of the Selected Menu buttons, in grid order.
QStringList SelectedTexts(const CDlgDefPage &objDlg)
{
    QStringList lstTexts;
    // Items are read by their index in the layout, so the result shows the order of the choice as
    // well as its content.
    QGridLayout *pGrid = objDlg.GetSelectedGrid();
    for (int i = 0; i < pGrid->count(); ++i) {
        // The cast gives null for an item that is not a colour button, and such items are skipped.
        if (auto *pButton = qobject_cast<ColorButton *>(pGrid->itemAt(i)->widget()))
            lstTexts << pButton->text();
    }
    return lstTexts;
}

// Looks the texts up at the moment of the call, so the expected names follow the language then in
// force.
QStringList PageNames(const QList<int> &lstMsgIDs)
{
    QStringList lstNames;
    for (int nMsgID : lstMsgIDs)
        lstNames << GetMsgText(nMsgID);
    return lstNames;
}

// The index is a position in the grid, not a page id: position 1 is the Alarm page, which is
// stored as 2.
void ClickAllMenu(CDlgDefPage &objDlg, int nIndex)
{
    auto *pButton = qobject_cast<ColorButton *>(objDlg.GetAllGrid()->itemAt(nIndex)->widget());
    QTest::mouseClick(pButton, Qt::LeftButton, Qt::NoModifier, pButton->rect().center());
}

} // namespace

class TestDlgDefPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    void choiceStoredOnOk_data();
    void choiceStoredOnOk();
    void cancelKeepsStoredChoice();
    void screenshots();
};

void TestDlgDefPage::choiceStoredOnOk_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("shownMsgs");
    QTest::addColumn<QString>("saved");
    // Page names: 173 Data, 724 System, 725 Alarm, 726 History, 862 Flow.
    QTest::newRow("default order kept") << "0-1-2-3-4" << "" << QList<int>{173, 724, 725, 726, 862}
                                        << "0-1-2-3-4-";
    // The stored ids 0 to 4 stand for the messages in the order listed above, so 724, 862, 725,
    // 726, 173 is saved as 1-4-2-3-0, with a dash after each id.
    QTest::newRow("maintainer") << "0-1-2-3-4" << "maintainer" << QList<int>{724, 862, 725, 726, 173}
                                << "1-4-2-3-0-";
    // The preset replaces the stored choice of 1-2 instead of adding to it.
    QTest::newRow("debugger") << "1-2" << "debugger" << QList<int>{173} << "0-";
    QTest::newRow("clear") << "0-1" << "clear" << QList<int>{} << "";
    QTest::newRow("alarm clicked twice added once") << "" << "alarm-twice" << QList<int>{725} << "2-";
    QTest::newRow("unknown stored id dropped") << "7-2" << "" << QList<int>{725} << "2-";
    // The first occurrence fixes the place of a repeated id.
    QTest::newRow("repeated stored id once") << "3-3-0" << "" << QList<int>{726, 173} << "3-0-";
}

void TestDlgDefPage::choiceStoredOnOk()
{
    QFETCH(QString, stored);
    QFETCH(QString, action);
    QFETCH(QList<int>, shownMsgs);
    QFETCH(QString, saved);
    const QString strSaved = g_stSysPara.ShowPages1;
    // Set before the dialog is built, since nothing later in the test hands it the stored choice.
    g_stSysPara.ShowPages1 = stored;
    // In force before the dialog is built, so its button texts and the expected names are in the
    // same language.
    LanguageScope objEnglish(1);
    CDlgDefPage objDlg;
    if (action == "maintainer") {
        objDlg.slSelectedUser();
    } else if (action == "debugger") {
        objDlg.slSelectedDebuger();
    } else if (action == "clear") {
        objDlg.slClearSelected();
    } else if (action == "alarm-twice") {
        objDlg.slClearSelected();
        ClickAllMenu(objDlg, 1);
        ClickAllMenu(objDlg, 1);
    }
    // No event loop runs here, so buttons released for later deletion would linger; delivering the
    // pending deletions leaves the grid with the current choice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(SelectedTexts(objDlg), PageNames(shownMsgs));

    ScriptedPrompts objPrompts;
    // The answer is prepared first, because the question comes up inside the save call.
    objPrompts.answerNo();
    objDlg.slSavePages();
    QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(467)});
    // Answering No does not cancel the save: the dialog is accepted and the new text is stored.
    QCOMPARE(objDlg.result(), int(QDialog::Accepted));
    QCOMPARE(g_stSysPara.ShowPages1, saved);
    g_stSysPara.ShowPages1 = strSaved;
}

void TestDlgDefPage::cancelKeepsStoredChoice()
{
    const QString strSaved = g_stSysPara.ShowPages1;
    g_stSysPara.ShowPages1 = "0-1-2-3-4";
    CDlgDefPage objDlg;
    // Changes the shown choice, so that rejecting has something to discard; only saving may write
    // to the settings.
    objDlg.slSelectedDebuger();
    objDlg.reject();
    QCOMPARE(g_stSysPara.ShowPages1, QString("0-1-2-3-4"));
    g_stSysPara.ShowPages1 = strSaved;
}

void TestDlgDefPage::screenshots()
{
    const QString strSaved = g_stSysPara.ShowPages1;
    g_stSysPara.ShowPages1 = "1-4-2-3-0";
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgDefPage objDlg;
        objDlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
        QVERIFY(!SaveScreenshot(&objDlg, "board", "custommenu").isEmpty());
    }
    g_stSysPara.ShowPages1 = strSaved;
}

QTEST_MAIN(TestDlgDefPage)
#include "tst_dlgdefpage.moc"
