/*
 * Drives the tree, label and text dialog widgets with hand-made mouse events and checks the
 * signals, texts and geometry that come out. The helpers deliver each event directly to the
 * widget, so its handler has run by the time the helper returns; effects that hang on a timer need
 * a real wait afterwards. That makes the waits part of the test input: 300 ms has to outlast the
 * tree's click delay, while the label tests place pauses on both sides of its double click limit.
 * The expected texts come from the same message table the widgets use, looked up by number.
 */
#include "app/msgtable.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "widgets/dlginputtxt.h"
#include "widgets/editlabel.h"
#include "widgets/treecommon.h"
#include "widgets/treecontents.h"
#include "widgets/treeitemdepth.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

// QTreeWidgetItem is no QObject, so Qt does not know a pointer to it as a meta type by itself. The
// declaration lets a QVariant hold one, which QSignalSpy needs to record the arguments of
// siKvItemClicked.
Q_DECLARE_METATYPE(QTreeWidgetItem *)

namespace {

// What the platform sends for one click or a double click on a point.
void SendMouse(QWidget *pWidget, QEvent::Type enType, const QPoint &objPos, Qt::MouseButton enButton)
{
    // The buttons() state of a mouse event describes the moment after it: on a release the button
    // is no longer held, on a press or double click it is.
    const Qt::MouseButtons enButtons = enType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(enButton);
    QMouseEvent objEvent(enType, objPos, pWidget->mapToGlobal(objPos), enButton, enButtons, Qt::NoModifier);
    // sendEvent() works synchronously and does not take ownership, so the event can live on the
    // stack.
    QApplication::sendEvent(pWidget, &objEvent);
}

// Both halves are sent back to back, so the time between two clicks is set by the caller's waits
// alone.
void ClickAt(QWidget *pWidget, const QPoint &objPos)
{
    SendMouse(pWidget, QEvent::MouseButtonPress, objPos, Qt::LeftButton);
    SendMouse(pWidget, QEvent::MouseButtonRelease, objPos, Qt::LeftButton);
}

// Press, release, double click, release: the sequence of a real double click.
void DoubleClickAt(QWidget *pWidget, const QPoint &objPos)
{
    // The leading click is part of the sequence, so a tree under test first sees an ordinary click
    // here and can learn only from the later event that it was a double click.
    ClickAt(pWidget, objPos);
    SendMouse(pWidget, QEvent::MouseButtonDblClick, objPos, Qt::LeftButton);
    SendMouse(pWidget, QEvent::MouseButtonRelease, objPos, Qt::LeftButton);
}

// Each row is column, width, header message number. Column 1 has width 0 and is therefore hidden,
// which leaves columns 0 and 2 to be clicked.
const TREE_COLUMN_CFG_S s_arrTreeColumns[] = {{0, 180, 168}, {1, 0, 174}, {2, 100, 207}};

} // namespace

// QtTest runs every private slot as a test, apart from initTestCase(), which comes first, and the
// slots ending in _data. Such a slot fills the table for the slot of the same name, which then
// runs once per row. The names given to addColumn() and QFETCH() must agree, and so must the
// types.
class TstWidgetsTableClicks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitGuiTestLook();
        qRegisterMetaType<QTreeWidgetItem *>();
    }

    void treeTellsSingleFromDoubleClick_data()
    {
        // Steps: "cN" click item N, "dN" double click item N, "wN" wait N ms.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("expect"); // item texts reported, in order
        // The waits of 300 ms outlast the click delay. Without one at the end of a row, a click
        // still pending would go unnoticed and the rows expecting nothing would prove nothing.
        QTest::newRow("single click reported once") << "c0 w300" << QStringList{"item0"};
        QTest::newRow("click then double click: no single click") << "c0 d0 w300" << QStringList{};
        QTest::newRow("double click alone: no single click") << "d1 w300" << QStringList{};
        // The second click replaces the pending first one, so only item2 is reported, although the
        // clicks hit different items.
        QTest::newRow("two quick clicks report the second item") << "c0 c2 w300" << QStringList{"item2"};
        QTest::newRow("clicks apart are both reported") << "c0 w300 c1 w300" << QStringList{"item0", "item1"};
    }
    void treeTellsSingleFromDoubleClick()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, expect);
        CTreeCommon objTree;
        objTree.InitColumns(s_arrTreeColumns, 3);
        QList<QTreeWidgetItem *> objItems;
        for (int i = 0; i < 3; ++i)
            objItems.append(new QTreeWidgetItem(&objTree, QStringList{QString("item%1").arg(i), "id", "x"}));
        objTree.resize(320, 200);
        objTree.show();
        // Item rectangles and mouse positions are meaningful only once the window is laid out and
        // on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&objTree));

        QStringList objGot;
        QList<int> objColumns;
        QElapsedTimer objSince;
        qint64 nClickedAt = 0;
        qint64 nReportedAfter = -1;
        // The slot runs later, out of the event loop during a "w" step. It notes the delay since
        // the latest click step, so with several reports the last one is what gets checked.
        connect(&objTree, &CTreeCommon::siKvItemClicked, this, [&](QTreeWidgetItem *pItem, int nColumn) {
            objGot.append(pItem->text(0));
            objColumns.append(nColumn);
            nReportedAfter = objSince.elapsed() - nClickedAt;
        });
        objSince.start();
        const QStringList objSteps = steps.split(' ');
        for (const QString &strStep : objSteps) {
            const int nArg = strStep.mid(1).toInt();
            if (strStep[0] == 'w') {
                QTest::qWait(nArg);
                continue;
            }
            // visualItemRect() is in viewport coordinates, which is why the events go to
            // viewport() and not to the tree itself.
            const QPoint objPos = objTree.visualItemRect(objItems[nArg]).center();
            // Taken before the events are sent, so the measured delay can come out slightly too
            // long but not too short.
            nClickedAt = objSince.elapsed();
            if (strStep[0] == 'c')
                ClickAt(objTree.viewport(), objPos);
            else
                DoubleClickAt(objTree.viewport(), objPos);
        }
        QCOMPARE(objGot, expect);
        // The row's rectangle starts at column 0 and the click is expected to land there; the
        // signal has to carry that column along with the item.
        for (int nColumn : objColumns)
            QCOMPARE(nColumn, 0);
        if (!expect.isEmpty())
            // A coarse timer may fire up to 5 % early.
            QVERIFY2(nReportedAfter >= CTreeCommon::CLICK_DELAY_MS * 9 / 10,
                     qPrintable(QString::number(nReportedAfter)));
    }

    void treeDropsClickOfItemDeletedMeanwhile()
    {
        CTreeCommon objTree;
        auto *pItem = new QTreeWidgetItem(&objTree, QStringList{"gone"});
        QSignalSpy objClicked(&objTree, &CTreeCommon::siKvItemClicked);
        // Emitting itemClicked directly starts the delayed report without needing a shown window.
        // The pointer is dangling after the delete below, so the tree must have dropped it by the
        // time the delay ends.
        emit objTree.itemClicked(pItem, 0);
        delete pItem; // the tree was rebuilt before the click was reported
        QTest::qWait(300);
        QCOMPARE(objClicked.count(), 0);
    }

    void treeColumnsFromTable_data()
    {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("expectMax");
        QTest::addColumn<QList<bool>>("expectHidden");
        // The expected maximum width is the sum of the column widths plus 22: 80 + 230 + 100 = 410
        // gives 432, 180 + 0 + 100 = 280 gives 302, and no columns leave the bare 22.
        QTest::newRow("three columns") << QList<int>{80, 230, 100} << 432 << QList<bool>{false, false, false};
        QTest::newRow("width 0 hides") << QList<int>{180, 0, 100} << 302 << QList<bool>{false, true, false};
        QTest::newRow("no columns") << QList<int>{} << 22 << QList<bool>{};
    }
    void treeColumnsFromTable()
    {
        QFETCH(QList<int>, widths);
        QFETCH(int, expectMax);
        QFETCH(QList<bool>, expectHidden);
        // Set before the tree is filled, so that the header texts and the expected GetMsgText()
        // results are looked up in the same language.
        LanguageScope objLang(1);
        QVector<TREE_COLUMN_CFG_S> objCols;
        for (int i = 0; i < widths.size(); ++i)
            objCols.append({i, widths[i], 168 + i});
        CTreeCommon objTree;
        objTree.InitColumns(objCols.constData(), objCols.size());
        QCOMPARE(objTree.maximumWidth(), expectMax);
        QCOMPARE(objTree.columnCount(), widths.size());
        for (int i = 0; i < widths.size(); ++i) {
            QCOMPARE(objTree.isColumnHidden(i), expectHidden[i]);
            QCOMPARE(objTree.headerItem()->text(i), GetMsgText(168 + i));
            if (!expectHidden[i])
                QCOMPARE(objTree.columnWidth(i), widths[i]);
        }
        // A scroll bar only where there is something to scroll.
        QCOMPARE(objTree.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(objTree.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void contentsTreeReportsEntryNumbers_data()
    {
        QTest::addColumn<QString>("press"); // "g<i>" group i, "e<g>.<i>" entry i of group g
        QTest::addColumn<QList<int>>("expect");
        // Positions in "press" count rows of the tree, not configured numbers. "e0.1" is the
        // second child of the first group: group 1 owns the entries 3 and 17 in table order, so 17
        // is reported.
        QTest::newRow("entry number 17") << "e0.1" << QList<int>{17};
        QTest::newRow("entry of the second group") << "e1.0" << QList<int>{40};
        QTest::newRow("group row: nothing") << "g0" << QList<int>{};
        QTest::newRow("empty space: nothing") << "none" << QList<int>{};
    }
    void contentsTreeReportsEntryNumbers()
    {
        QFETCH(QString, press);
        QFETCH(QList<int>, expect);
        // The groups that get pressed into are configured as expanded, since an entry in a
        // collapsed group has no visible rectangle to press.
        static const TREE_GROUP_CFG_S arrGroups[] = {
            {1, 168, QString(), true}, {2, 174, QString(), true}, {3, 207, QString(), false}};
        static const TREE_ENTRY_CFG_S arrEntries[] = {
            {1, 3, 116, QString()}, {2, 40, 114, QString()}, {1, 17, 5, QString()}, {9, 99, 166, QString()}};
        CTreeContents objTree;
        objTree.BuildTree(arrGroups, 3, arrEntries, 4);
        objTree.resize(250, 300);
        objTree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objTree));
        QSignalSpy objPressed(&objTree, &CTreeContents::siItemPressed);
        // Starting value for "none": close to the bottom edge, well below the six rows this tree
        // shows. Neither branch below changes it, because "none" starts with neither 'g' nor 'e'.
        QPoint objPos(10, objTree.viewport()->height() - 3);
        if (press.startsWith('g'))
            objPos = objTree.visualItemRect(objTree.topLevelItem(press.mid(1).toInt())).center();
        else if (press.startsWith('e')) {
            const QStringList objParts = press.mid(1).split('.');
            QTreeWidgetItem *pEntry = objTree.topLevelItem(objParts[0].toInt())->child(objParts[1].toInt());
            objPos = objTree.visualItemRect(pEntry).center();
        }
        // A press without a release is enough: the entry is reported on the press, with no delay
        // to wait for.
        QTest::mousePress(objTree.viewport(), Qt::LeftButton, {}, objPos);
        QList<int> objGot;
        for (const QList<QVariant> &objArgs : objPressed)
            objGot.append(objArgs.at(0).toInt());
        QCOMPARE(objGot, expect);
    }

    void contentsTreeBuildsGroupsAndEntries()
    {
        LanguageScope objLang(1);
        static const TREE_GROUP_CFG_S arrGroups[] = {
            {1, 168, QString(), true}, {2, 174, QString(), false}, {3, 207, QString(), true}};
        static const TREE_ENTRY_CFG_S arrEntries[] = {
            {1, 3, 116, QString()}, {2, 40, 114, QString()}, {1, 17, 5, QString()}, {9, 99, 166, QString()}};
        CTreeContents objTree;
        // With a group count of 0 the entries have nowhere to go, so the tree stays empty even
        // though four are passed.
        objTree.BuildTree(arrGroups, 0, arrEntries, 4);
        QCOMPARE(objTree.topLevelItemCount(), 0);
        objTree.BuildTree(arrGroups, 3, arrEntries, 4);
        QCOMPARE(objTree.topLevelItemCount(), 3);
        QCOMPARE(objTree.topLevelItem(0)->text(0), GetMsgText(168));
        QCOMPARE(objTree.topLevelItem(0)->childCount(), 2);
        // Column 1 holds the entry number as text and is hidden from the user; group rows leave it
        // empty. Column 0 shows the name and repeats it as the tool tip.
        QCOMPARE(objTree.topLevelItem(0)->child(0)->text(1), QString("3"));
        QCOMPARE(objTree.topLevelItem(0)->child(1)->text(0), GetMsgText(5));
        QCOMPARE(objTree.topLevelItem(0)->child(1)->toolTip(0), GetMsgText(5));
        QCOMPARE(objTree.topLevelItem(0)->text(1), QString());
        QVERIFY(objTree.topLevelItem(0)->isExpanded());
        QVERIFY(!objTree.topLevelItem(1)->isExpanded());
        QCOMPARE(objTree.topLevelItem(2)->childCount(), 0); // entry of group 9 not shown
        QVERIFY(objTree.isColumnHidden(1));
        QVERIFY(objTree.isHeaderHidden());
        // BuildTree() appends and does not clear first, so a second call doubles the three groups
        // to six. A caller who wants a fresh tree has to clear it beforehand.
        objTree.BuildTree(arrGroups, 3, arrEntries, 4);
        QCOMPARE(objTree.topLevelItemCount(), 6);
    }

    void treeItemDepth()
    {
        QTreeWidget objTree;
        auto *pTop = new QTreeWidgetItem(&objTree);
        auto *pChild = new QTreeWidgetItem(pTop);
        auto *pGrandchild = new QTreeWidgetItem(pChild);
        QCOMPARE(GetTreeItemDepth(pTop), 0);
        QCOMPARE(GetTreeItemDepth(pChild), 1);
        QCOMPARE(GetTreeItemDepth(pGrandchild), 2);
        // No item gives the same 0 as a top-level item, so the depth alone cannot tell the two
        // apart.
        QCOMPARE(GetTreeItemDepth(nullptr), 0);
    }

    void labelTellsDoubleClickByItsOwnTimer_data()
    {
        // Presses: "L" left or "R" right, each after a pause in ms ("L300").
        QTest::addColumn<QString>("presses");
        QTest::addColumn<int>("expectDouble");
        QTest::addColumn<bool>("expectWaiting"); // a first press waits for its second
        // The limit lies between 300 and 600 ms. A press that completes a pair uses it up and
        // stops the timer; a left press that finds no pair open starts one. In "L0 L600" the first
        // press has expired, so the second one is waiting again as a first.
        QTest::newRow("300 ms apart: double click") << "L0 L300" << 1 << false;
        QTest::newRow("600 ms apart: nothing") << "L0 L600" << 0 << true;
        QTest::newRow("right press cancels the first") << "L0 R100 L100" << 0 << true;
        QTest::newRow("three quick presses: one double, third waits") << "L0 L100 L100" << 1 << true;
        QTest::newRow("right presses alone: nothing") << "R0 R100" << 0 << false;
    }
    void labelTellsDoubleClickByItsOwnTimer()
    {
        QFETCH(QString, presses);
        QFETCH(int, expectDouble);
        QFETCH(bool, expectWaiting);
        ScriptedPrompts objPrompts;
        CEditLabel objLabel;
        objLabel.setText("caption");
        QSignalSpy objDouble(&objLabel, &CEditLabel::siDbClicked);
        const QStringList objPresses = presses.split(' ');
        for (const QString &strPress : objPresses) {
            const int nPause = strPress.mid(1).toInt();
            if (nPause > 0)
                QTest::qWait(nPause);
            // Only presses are sent, never a platform double click event, so a reported double
            // click can come from the label's own timing alone.
            SendMouse(&objLabel, QEvent::MouseButtonPress, QPoint(3, 3),
                      strPress[0] == 'L' ? Qt::LeftButton : Qt::RightButton);
        }
        QCOMPARE(objDouble.count(), expectDouble);
        // The label keeps its timer as a child object, which is how the test reaches it. Active
        // means that a first press is still waiting for its second.
        const QTimer *pTimer = objLabel.findChild<QTimer *>();
        QVERIFY(pTimer != nullptr);
        QCOMPARE(pTimer->isActive(), expectWaiting);
        QVERIFY(objPrompts.seen().isEmpty()); // not editable: no dialog
    }

    void editableLabelEditsItsText_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("expect");
        QTest::newRow("accepted text taken") << true << "line one\nline two" << "line one\nline two";
        QTest::newRow("cancel keeps the text") << false << "ignored" << "old text";
        QTest::newRow("accepted empty text empties") << true << "" << "";
    }
    void editableLabelEditsItsText()
    {
        QFETCH(bool, accept);
        QFETCH(QString, entered);
        QFETCH(QString, expect);
        LanguageScope objLang(1);
        QWidget objParent;
        auto *pLabel = new CEditLabel(&objParent);
        pLabel->m_bEditable = true;
        pLabel->setText("old text");

        // Has to be in place before the presses: the second one opens the dialog inside
        // SendMouse(), and the handler below answers it there. Once SendMouse() returns, the label
        // already has its final text.
        ScriptedPrompts objPrompts;
        QString strDialogText;
        QString strTitle;
        QWidget *pDialogParent = nullptr;
        objPrompts.onDialog([&](QDialog *pDialog) {
            // An unexpected kind of dialog is turned away without filling strDialogText, and the
            // comparison with "old text" then fails.
            auto *pDlg = qobject_cast<CDlgInputTxt *>(pDialog);
            if (pDlg == nullptr)
                return int(QDialog::Rejected);
            strDialogText = pDlg->TextEdit()->toPlainText();
            strTitle = pDlg->windowTitle();
            pDialogParent = pDlg->parentWidget();
            // The text is replaced before Cancel as well, so the cancel row proves that an edited
            // text is discarded.
            pDlg->TextEdit()->setPlainText(entered);
            (accept ? pDlg->OkButton() : pDlg->CancelButton())->click();
            return pDlg->result();
        });
        // The signal comes before the dialog.
        int nSeenAtSignal = -1;
        connect(pLabel, &CEditLabel::siDbClicked, this, [&]() { nSeenAtSignal = objPrompts.seen().size(); });
        SendMouse(pLabel, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
        // No pause after the first press, so the pair is well within the label's limit.
        SendMouse(pLabel, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);

        // The value stays -1 if the signal never came and would be 1 if the dialog had been seen
        // first; only 0 proves the order.
        QCOMPARE(nSeenAtSignal, 0);
        QCOMPARE(objPrompts.seen().size(), 1);
        QCOMPARE(objPrompts.unexpected(), 0);
        QCOMPARE(strDialogText, QString("old text"));
        QCOMPARE(strTitle, GetMsgText(15));
        // The dialog hangs on the label's parent, not on the label.
        QCOMPARE(pDialogParent, &objParent);
        QCOMPARE(pLabel->text(), expect);
    }

    void textDialogShowsTopWithCursorAtEnd()
    {
        LanguageScope objLang(1);
        QStringList objLines;
        // 200 lines are far more than the dialog shows at once, so the scroll position at the top
        // and the cursor at the end can be told apart.
        for (int i = 0; i < 200; ++i)
            objLines.append(QString("line %1").arg(i));
        const QString strText = objLines.join('\n');
        CDlgInputTxt objDlg("Title", strText);
        objDlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
        QCOMPARE(objDlg.windowTitle(), QString("Title"));
        QCOMPARE(objDlg.TextEdit()->verticalScrollBar()->value(), 0);
        // Each line break counts as one cursor position, so the end of the document equals the
        // length of the string.
        QCOMPARE(objDlg.TextEdit()->textCursor().position(), strText.size());
        QCOMPARE(objDlg.GetInputText(), strText);
        QCOMPARE(objDlg.OkButton()->text(), GetMsgText(3));
        QCOMPARE(objDlg.CancelButton()->text(), GetMsgText(4));
        QCOMPARE(objDlg.OkButton()->size(), QSize(120, 30));
        QVERIFY(objDlg.width() >= 500 && objDlg.height() >= 200);
        QVERIFY(!objDlg.TextEdit()->isReadOnly());
    }
};

// Supplies main() with a QApplication, which widgets require. The .moc include below is needed
// because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TstWidgetsTableClicks)
#include "tst_widgetstableclicks.moc"
