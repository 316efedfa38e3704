/*
 * Checks the page manager dialog against the page and chip records in the store. Each case clears
 * the configuration, creates its pages and then constructs CDlgPageMgr, which fills its table
 * while being constructed, so records changed later would not be a fair test of loading. Cell
 * edits are sent as text plus siCellEdited; adding, deleting and the pickers go through the
 * dialog's slots. Questions, colour and file dialogs are answered by ScriptedPrompts, which must
 * be set up before the slot is called. The first page has a special role: it cannot be deleted.
 */
#include "board/dlgpagemgr.h"
#include "boardfixture.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "widgets/customcolordialog.h"
#include "widgets/kvtablewidget.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

namespace {

// Returns a marker for a cell without an item, so a comparison fails with a clear text and not
// with a null pointer.
QString Cell(CDlgPageMgr &objDlg, int nRow, int nColumn)
{
    const QTableWidgetItem *pItem = objDlg.GetTable()->item(nRow, nColumn);
    return pItem != nullptr ? pItem->text() : QString("<none>");
}

// The outcome of the lookup is not passed on, so this should be asked only for pages the test
// knows to exist.
PAGE_PARA_S StoredPage(quint32 nPageID)
{
    PAGE_PARA_S stPage;
    GetPageCfg(nPageID, stPage);
    return stPage;
}

// The check box sits in the ID cell, and slDelPage takes the pages to delete from these boxes.
void Tick(CDlgPageMgr &objDlg, int nRow)
{
    objDlg.GetTable()->item(nRow, CDlgPageMgr::COL_ID)->setCheckState(Qt::Checked);
}

void PickColour(ScriptedPrompts &objPrompts, const QColor &objColor, bool bAccept)
{
    // Colour and answer are captured by value, because the handler runs later, when the arguments
    // of this function may be gone.
    objPrompts.onDialog([objColor, bAccept](QDialog *pDialog) {
        auto *pPicker = qobject_cast<CustomColorDialog *>(pDialog);
        // Any other dialog is rejected, so the test fails on its comparisons and does not crash on
        // a null picker.
        if (pPicker == nullptr)
            return int(QDialog::Rejected);
        pPicker->setColor(objColor);
        return int(bAccept ? QDialog::Accepted : QDialog::Rejected);
    });
}

} // namespace

class TestDlgPageMgr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }
    // No page is created here. The first page a test adds gets ID 1, on which the calls of
    // StoredPage(1) rely.
    void init() { ClearProjectCfg(); }

    void tableShowsEveryPageInStoreOrder();
    void addGivesNextIdAndDefaults();
    void editedValuesCorrectedAndStored_data();
    void editedValuesCorrectedAndStored();
    void removeAsksOnceAndKeepsFirstPage_data();
    void removeAsksOnceAndKeepsFirstPage();
    void removedPageKeepsChipsPlacedElsewhere();
    void backgroundColourStoredAsArgb_data();
    void backgroundColourStoredAsArgb();
    void underlayChangedOnlyByChoiceOrClear();
    void screenshots();
};

void TestDlgPageMgr::tableShowsEveryPageInStoreOrder()
{
    AddTestPage("Main");
    const quint32 nSecond = AddTestPage("Boiler", 800, 600);
    PAGE_PARA_S stPage = StoredPage(nSecond);
    // Both values are written past the dialog, so the test sees how the table copes with a record
    // it did not produce itself.
    stPage.BackColor = "no colour";
    stPage.PicPath = "/tmp/boiler.png";
    SetPageCfg(stPage);

    LanguageScope objChinese(0);
    CDlgPageMgr objDlg;
    QCOMPARE(objDlg.windowTitle(), GetMsgText(669));
    QCOMPARE(objDlg.GetTable()->rowCount(), 2);
    QCOMPARE(Cell(objDlg, 0, CDlgPageMgr::COL_NAME), QString("Main"));
    QCOMPARE(Cell(objDlg, 1, CDlgPageMgr::COL_ID), QString::number(nSecond));
    QCOMPARE(Cell(objDlg, 1, CDlgPageMgr::COL_WIDTH), QString("800"));
    QCOMPARE(Cell(objDlg, 1, CDlgPageMgr::COL_HEIGHT), QString("600"));
    QCOMPARE(Cell(objDlg, 1, CDlgPageMgr::COL_IMAGE), QString("/tmp/boiler.png"));
    // A colour text that is no colour is shown as stored, on the default white.
    QCOMPARE(Cell(objDlg, 1, CDlgPageMgr::COL_COLOR), QString("no colour"));
    QCOMPARE(objDlg.GetTable()->item(1, CDlgPageMgr::COL_COLOR)->background().color(), QColor(Qt::white));
    QCOMPARE(objDlg.GetTable()->item(0, CDlgPageMgr::COL_ID)->checkState(), Qt::Unchecked);
    // The colour can be changed only through its picker, so its cell must refuse typing, while the
    // name is typed in place.
    QVERIFY(!(objDlg.GetTable()->item(0, CDlgPageMgr::COL_COLOR)->flags() & Qt::ItemIsEditable));
    QVERIFY(objDlg.GetTable()->item(0, CDlgPageMgr::COL_NAME)->flags() & Qt::ItemIsEditable);
    QCOMPARE(objDlg.GetTable()->width(), 752);
}

void TestDlgPageMgr::addGivesNextIdAndDefaults()
{
    for (int i = 0; i < 5; ++i)
        AddTestPage(QString("P%1").arg(i + 1));
    // Pages 1, 2 and 5 remain. The new page must get 6, one above the highest ID; neither the
    // freed 3 nor a number taken from the page count is used.
    DeletePageCfg(3);
    DeletePageCfg(4);

    CDlgPageMgr objDlg;
    objDlg.slNewPage();
    QCOMPARE(objDlg.GetTable()->rowCount(), 4);
    // The new page is appended, so with four pages it stands in row 3.
    QCOMPARE(Cell(objDlg, 3, CDlgPageMgr::COL_ID), QString("6"));
    const PAGE_PARA_S stPage = StoredPage(6);
    QCOMPARE(stPage.Name, QString("Page"));
    QCOMPARE(stPage.width, 1920);
    QCOMPARE(stPage.hight, 1080);
    QCOMPARE(stPage.BackColor, QString("#FFFFFFFF"));
    QVERIFY(stPage.PicPath.isEmpty());
    QVERIFY(stPage.CHIPV.isEmpty());
}

void TestDlgPageMgr::editedValuesCorrectedAndStored_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The width is held between 100 and 60000, while the height ends at 50000 already. Text that
    // is no number ends at the lower limit, so wide becomes 100.
    QTest::newRow("width 50") << int(CDlgPageMgr::COL_WIDTH) << "50" << "100";
    QTest::newRow("width 70000") << int(CDlgPageMgr::COL_WIDTH) << "70000" << "60000";
    QTest::newRow("width not a number") << int(CDlgPageMgr::COL_WIDTH) << "wide" << "100";
    QTest::newRow("height 60000") << int(CDlgPageMgr::COL_HEIGHT) << "60000" << "50000";
    QTest::newRow("height 720") << int(CDlgPageMgr::COL_HEIGHT) << "720" << "720";
    // A page cannot be left without a name: a cleared cell falls back to Page, the name a new page
    // gets as well.
    QTest::newRow("cleared name") << int(CDlgPageMgr::COL_NAME) << "" << "Page";
    QTest::newRow("new name") << int(CDlgPageMgr::COL_NAME) << "Pumps" << "Pumps";
}

void TestDlgPageMgr::editedValuesCorrectedAndStored()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    AddTestPage("Main");
    CDlgPageMgr objDlg;
    objDlg.GetTable()->item(0, column)->setText(typed);
    // The signal goes out after the text is set, since it names only the cell and the dialog has
    // to read the value from there.
    emit objDlg.GetTable()->siCellEdited(0, column);
    QCOMPARE(Cell(objDlg, 0, column), shown);

    const PAGE_PARA_S stPage = StoredPage(1);
    // Picks the stored field that belongs to the edited column, so one comparison serves all rows
    // of the data table.
    const QString strStored = column == CDlgPageMgr::COL_NAME    ? stPage.Name
                              : column == CDlgPageMgr::COL_WIDTH ? QString::number(stPage.width)
                                                                 : QString::number(stPage.hight);
    QCOMPARE(strStored, shown);
}

void TestDlgPageMgr::removeAsksOnceAndKeepsFirstPage_data()
{
    // These are row numbers counted from 0, while pagesLeft holds page IDs: rows 1 and 2 are pages
    // 2 and 3.
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QList<quint32>>("pagesLeft");
    QTest::addColumn<int>("chipsLeft");
    // Pages 1 to 4, one chip on each.
    QTest::newRow("first page only: nothing") << QList<int>{0} << true << 0 << QList<quint32>{1, 2, 3, 4} << 4;
    QTest::newRow("nothing ticked") << QList<int>{} << true << 0 << QList<quint32>{1, 2, 3, 4} << 4;
    // Two pages lead to a single question, and their chips go with them: four chips become two.
    QTest::newRow("rows 2 and 3 deleted") << QList<int>{1, 2} << true << 1 << QList<quint32>{1, 4} << 2;
    QTest::newRow("answered no") << QList<int>{1, 2} << false << 1 << QList<quint32>{1, 2, 3, 4} << 4;
}

void TestDlgPageMgr::removeAsksOnceAndKeepsFirstPage()
{
    QFETCH(QList<int>, ticked);
    QFETCH(bool, answer);
    QFETCH(int, questions);
    QFETCH(QList<quint32>, pagesLeft);
    QFETCH(int, chipsLeft);
    for (int i = 0; i < 4; ++i) {
        const quint32 nPage = AddTestPage(QString("P%1").arg(i + 1));
        AddTestChip(nPage, 18, "", QRect(10, 10, 100, 40));
    }
    CDlgPageMgr objDlg;
    for (int nRow : ticked)
        Tick(objDlg, nRow);
    ScriptedPrompts objPrompts;
    objPrompts.answer(PROMPT_YES_NO, answer ? 1 : 0);
    objDlg.slDelPage();
    QCOMPARE(objPrompts.seen().size(), questions);
    QList<quint32> lstPages;
    for (const PAGE_PARA_S &stPage : GetPageCfgList())
        lstPages << stPage.ID;
    // Compares the IDs in store order, so the pages left must also keep their sequence.
    QCOMPARE(lstPages, pagesLeft);
    QCOMPARE(objDlg.GetTable()->rowCount(), pagesLeft.size());
    QCOMPARE(GetChipCfgCount(), chipsLeft);
}

void TestDlgPageMgr::removedPageKeepsChipsPlacedElsewhere()
{
    const quint32 nFirst = AddTestPage("Main");
    const quint32 nSecond = AddTestPage("Shared");
    const quint32 nShared = AddTestChip(nSecond, 18, "", QRect(0, 0, 100, 40));
    CHIP_PLACE_S stPlace;
    stPlace.ID = nShared;
    stPlace.Width = 100;
    stPlace.Height = 40;
    // The chip created on the second page gets a second place on the first page, so one chip
    // record is now used by two pages.
    SetChipPlace(nFirst, stPlace);
    const quint32 nOwn = AddTestChip(nSecond, 6, "", QRect(0, 0, 200, 200));

    CDlgPageMgr objDlg;
    Tick(objDlg, 1);
    ScriptedPrompts objPrompts;
    objPrompts.answerYes();
    objDlg.slDelPage();
    CHIP_PARA_S stChip;
    // Deleting a page removes a chip record only if no other page uses it. The shared chip keeps
    // its record and its place on the first page, while the chip found on the second page alone is
    // gone.
    QVERIFY(GetChipCfg(nShared, stChip));
    QVERIFY(!GetChipCfg(nOwn, stChip));
    QVERIFY(GetChipPlace(nFirst, nShared, stPlace));
}

void TestDlgPageMgr::backgroundColourStoredAsArgb_data()
{
    QTest::addColumn<QColor>("picked");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("stored");
    // Alpha leads in the stored text, so red 11, green 22, blue 33 with alpha 80 is kept as
    // #80112233.
    QTest::newRow("picked") << QColor(0x11, 0x22, 0x33, 0x80) << true << "#80112233";
    // After a cancel the page keeps the opaque white it had before, although the picker was
    // already set to another colour.
    QTest::newRow("cancelled") << QColor(0x11, 0x22, 0x33) << false << "#FFFFFFFF";
}

void TestDlgPageMgr::backgroundColourStoredAsArgb()
{
    QFETCH(QColor, picked);
    QFETCH(bool, accept);
    QFETCH(QString, stored);
    AddTestPage("Main");
    CDlgPageMgr objDlg;
    ScriptedPrompts objPrompts;
    PickColour(objPrompts, picked, accept);
    objDlg.slTblCellDoubleClicked(0, CDlgPageMgr::COL_COLOR);
    // Confirms that the double click led only to the scripted dialog.
    QCOMPARE(objPrompts.unexpected(), 0);
    QCOMPARE(StoredPage(1).BackColor, stored);
    QCOMPARE(Cell(objDlg, 0, CDlgPageMgr::COL_COLOR), stored);
    QCOMPARE(objDlg.GetTable()->item(0, CDlgPageMgr::COL_COLOR)->background().color(), QColor(stored));
}

void TestDlgPageMgr::underlayChangedOnlyByChoiceOrClear()
{
    AddTestPage("Main");
    CDlgPageMgr objDlg;
    {
        ScriptedPrompts objPrompts;
        objPrompts.answerPath(PROMPT_OPEN_FILE, "/data/plant.png");
        objDlg.slTblCellDoubleClicked(0, CDlgPageMgr::COL_IMAGE);
        QCOMPARE(objPrompts.seen().at(0).strText, GetMsgText(670));
    }
    QCOMPARE(StoredPage(1).PicPath, QString("/data/plant.png"));
    {
        // Cancelling the file dialog keeps the underlay.
        ScriptedPrompts objPrompts;
        // An empty path stands for a cancelled dialog and must not be mistaken for clearing the
        // image.
        objPrompts.answerPath(PROMPT_OPEN_FILE, "");
        objDlg.slTblCellDoubleClicked(0, CDlgPageMgr::COL_IMAGE);
    }
    QCOMPARE(StoredPage(1).PicPath, QString("/data/plant.png"));
    QCOMPARE(Cell(objDlg, 0, CDlgPageMgr::COL_IMAGE), QString("/data/plant.png"));

    // Delete on the selected cell removes it.
    objDlg.GetTable()->setCurrentCell(0, CDlgPageMgr::COL_IMAGE);
    QKeyEvent objDelete(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Sent straight to the table, the key needs no focus and no shown window, but it acts on the
    // current cell, which is why that was set before.
    QApplication::sendEvent(objDlg.GetTable(), &objDelete);
    QVERIFY(StoredPage(1).PicPath.isEmpty());
    QVERIFY(Cell(objDlg, 0, CDlgPageMgr::COL_IMAGE).isEmpty());
}

void TestDlgPageMgr::screenshots()
{
    AddTestPage("Main");
    const quint32 nPage = AddTestPage("Boiler", 1280, 720);
    PAGE_PARA_S stPage = StoredPage(nPage);
    stPage.BackColor = "#FF2C3E50";
    stPage.PicPath = "/data/boiler.png";
    SetPageCfg(stPage);
    AddTestPage("Pumps", 800, 600);
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgPageMgr objDlg;
        // Ticks the third page, so the picture also shows a checked box; this needs the three
        // pages created above.
        Tick(objDlg, 2);
        QVERIFY(!SaveScreenshot(&objDlg, "board", "pagemgr").isEmpty());
        // Every column title is shown whole in both languages.
        QHeaderView *pHeader = objDlg.GetTable()->horizontalHeader();
        for (int nColumn = 0; nColumn < CDlgPageMgr::COL_NUM; ++nColumn) {
            const QString strTitle = objDlg.GetTable()->horizontalHeaderItem(nColumn)->text();
            // The comparison is strict, so a title exactly as wide as its column already fails;
            // the message names the title that does not fit.
            QVERIFY2(pHeader->fontMetrics().horizontalAdvance(strTitle) < pHeader->sectionSize(nColumn),
                     qPrintable(strTitle));
        }
        for (QPushButton *pButton : objDlg.findChildren<QPushButton *>())
            QVERIFY2(pButton->fontMetrics().horizontalAdvance(pButton->text()) < pButton->width(),
                     qPrintable(pButton->text()));
    }
}

QTEST_MAIN(TestDlgPageMgr)
#include "tst_dlgpagemgr.moc"
