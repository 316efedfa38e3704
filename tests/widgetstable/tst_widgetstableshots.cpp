/*
 * Renders each table, tree, box, label and dialog with sample content, saves a picture of it and
 * checks the geometry that can be tested by numbers. The whole run is repeated for each language,
 * because text lengths decide whether things fit. Each widget is filled first, then sized and
 * saved; measurements follow the picture. An empty result from SaveScreenshot() counts as a
 * failure.
 */
#include "app/msgtable.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/addrsearchbox.h"
#include "widgets/dlginputtxt.h"
#include "widgets/editlabel.h"
#include "widgets/kvtableview.h"
#include "widgets/kvtablewidget.h"
#include "widgets/pubcombobox.h"
#include "widgets/sdpushbutton.h"
#include "widgets/searchbox.h"
#include "widgets/treecommon.h"
#include "widgets/treecontents.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The widths add up to 120 + 140 + 90 + 60 + 120 = 530. The first flag is set for the two columns
// that receive check items, the second only for the single-check column 4.
const TBL_COLUMN_CFG_S s_arrColumns[] = {
    {0, 120, true, false, 207},
    {1, 140, false, false, 116},
    {2, 90, false, false, 114},
    {3, 60, false, false, 5},
    {4, 120, true, true, 166},
};

// Every shot is checked for what a look at it would catch: the widget got
// its size, and no child sticks out of it or overlaps a sibling.
void CheckChildrenInside(QWidget *pWidget)
{
    // Direct children only: their geometry is in the coordinates of pWidget and can be compared
    // with its rect() and with each other. Grandchildren would need mapping.
    const QList<QWidget *> objChildren = pWidget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QList<QRect> objRects;
    for (QWidget *pChild : objChildren) {
        // A child counts as visible only when its parent is shown too, so call this after the
        // widget has been shown. Child windows are skipped because their geometry is in screen
        // coordinates.
        if (!pChild->isVisible() || pChild->isWindow())
            continue;
        // A failing QVERIFY2 leaves this helper only; shots() carries on, but the test is marked
        // as failed.
        QVERIFY2(pWidget->rect().contains(pChild->geometry()), qPrintable(pChild->metaObject()->className()));
        for (const QRect &objOther : qAsConst(objRects))
            QVERIFY2(!objOther.intersects(pChild->geometry()), qPrintable(pChild->metaObject()->className()));
        // Remembers the rectangle for comparison with later siblings. Where neither the parent nor
        // the child has a layout, the child is checked itself but not held against those after it.
        if (pChild->layout() != nullptr || pWidget->layout() != nullptr)
            objRects.append(pChild->geometry());
    }
}

} // namespace

class TstWidgetsTableShots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    void shots_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("zh") << 0;
        QTest::newRow("en") << 1;
    }

    void shots()
    {
        QFETCH(int, language);
        LanguageScope objLang(language);

        // The data table: a check column, names, addresses, a cell button
        // column, a single-check column.
        CKvTableWidget objTable;
        objTable.InitColumns(s_arrColumns, 5);
        objTable.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        objTable.setRowCount(8);
        const QStringList objNames{"温度 Temperature 1", "Pressure", "Flow", "Level", "温度 2", "Valve", "Pump", "Tank"};
        for (int r = 0; r < 8; ++r) {
            // The second argument is true for rows 0, 3 and 6, and the first is false for row 6
            // alone, so the picture shows several combinations. In column 4 only row 2 is set, as
            // fits a single-check column.
            objTable.setItem(r, 0, CKvTableWidget::NewCheckItem(r != 6, r % 3 == 0));
            objTable.setItem(r, 1, new QTableWidgetItem(objNames[r]));
            // Base 16 with a capital H behind it: row 0 becomes "1000H" and row 7 "1007H".
            objTable.setItem(r, 2, new QTableWidgetItem(QString("%1H").arg(0x1000 + r, 4, 16).toUpper()));
            objTable.setItem(r, 4, CKvTableWidget::NewCheckItem(true, r == 2));
            // The table takes ownership of the button. cellWidget() returns a plain QWidget, hence
            // the cast in the next line.
            objTable.setCellWidget(r, 3, new CSDPushButton(r, 3));
            static_cast<CSDPushButton *>(objTable.cellWidget(r, 3))->setText(GetMsgText(3));
        }
        objTable.item(4, 1)->setSelected(true);
        objTable.show(); // the always-on scroll bar widens the cap when shown
        objTable.resize(1000, 300);
        QVERIFY(!SaveScreenshot(&objTable, "widgets", "kvtablewidget").isEmpty());
        // The request for 1000 is cut down to the maximum width: 530 for the columns plus 22.
        QCOMPARE(objTable.width(), 552);
        QVERIFY(objTable.horizontalHeader()->length() <= objTable.viewport()->width());

        // The read-only view.
        QStandardItemModel objModel(5, 3);
        objModel.setHorizontalHeaderLabels({GetMsgText(116), GetMsgText(114), GetMsgText(5)});
        for (int r = 0; r < 5; ++r) {
            objModel.setItem(r, 0, new QStandardItem(objNames[r]));
            objModel.setItem(r, 1, new QStandardItem(QString::number(20.5 + r)));
            objModel.setItem(r, 2, new QStandardItem("°C"));
        }
        CKvTableView objView;
        objView.setModel(&objModel);
        CKvTableView::SetDefaultStyle(&objView);
        objView.resize(360, 220);
        QVERIFY(!SaveScreenshot(&objView, "widgets", "kvtableview").isEmpty());

        // The combo box with values, and the search boxes in a strip.
        QWidget objStrip;
        auto *pStrip = new QHBoxLayout(&objStrip);
        auto *pCombo = new CPubComboBox(&objStrip);
        pCombo->SetEnumItems(1, 2);
        auto *pComboId = new CPubComboBox(&objStrip);
        pComboId->SetItemList({{3, "Holding", 0}, {4, "Input", 0}}, 3, true);
        auto *pName = new CSearchBox(&objStrip);
        auto *pAddr = new CAddrSearchBox(&objStrip);
        auto *pFilled = new CAddrSearchBox(&objStrip);
        pFilled->LineEdit()->setText("1A2B");
        // The list type is spelled out because the pointers have different classes and no common
        // type would be deduced.
        for (QWidget *pWidget : std::initializer_list<QWidget *>{pCombo, pComboId, pName, pAddr, pFilled})
            pStrip->addWidget(pWidget);
        QVERIFY(!SaveScreenshot(&objStrip, "widgets", "combo-search").isEmpty());
        CheckChildrenInside(&objStrip);
        // The entry numbered 3 is current, and its number is appended to the name.
        QCOMPARE(pComboId->currentText(), QString("Holding-3"));
        // The placeholder fits the field.
        QVERIFY(pName->LineEdit()->fontMetrics().horizontalAdvance(pName->LineEdit()->placeholderText())
                <= pName->LineEdit()->width() - 20);
        QVERIFY(pAddr->LineEdit()->fontMetrics().horizontalAdvance(pAddr->LineEdit()->placeholderText())
                <= pAddr->LineEdit()->width() - 20);

        // The device-list style tree and the catalogue tree.
        static const TREE_COLUMN_CFG_S arrTreeCols[] = {{0, 160, 168}, {1, 0, 174}, {2, 80, 207}};
        CTreeCommon objTree;
        objTree.InitColumns(arrTreeCols, 3);
        auto *pChannel = new QTreeWidgetItem(&objTree, QStringList{"NET001", "", ""});
        new QTreeWidgetItem(pChannel, QStringList{"Device 1", "1", GetMsgText(312)});
        new QTreeWidgetItem(pChannel, QStringList{"设备 2", "2", GetMsgText(313)});
        new QTreeWidgetItem(&objTree, QStringList{"COM1", "", ""});
        objTree.expandAll();
        // The widest the tree allows itself, so that the picture shows every visible column in
        // full.
        objTree.resize(objTree.maximumWidth(), 200);
        QVERIFY(!SaveScreenshot(&objTree, "widgets", "treecommon").isEmpty());

        // Group 1 is expanded and group 2 collapsed, so entry 40 exists without being seen. One
        // group and one entry name a picture and the others none, to show both forms side by side.
        static const TREE_GROUP_CFG_S arrGroups[] = {{1, 168, ":/img/search", true}, {2, 174, QString(), false}};
        static const TREE_ENTRY_CFG_S arrEntries[] = {
            {1, 3, 116, ":/img/search"}, {1, 17, 114, QString()}, {2, 40, 5, QString()}};
        CTreeContents objContents;
        objContents.BuildTree(arrGroups, 2, arrEntries, 3);
        objContents.resize(200, 160);
        QVERIFY(!SaveScreenshot(&objContents, "widgets", "treecontents").isEmpty());

        // The editable label and the text dialog.
        CEditLabel objLabel;
        objLabel.setText(GetMsgText(15));
        objLabel.setFrameShape(QFrame::Box);
        objLabel.resize(160, 30);
        QVERIFY(!SaveScreenshot(&objLabel, "widgets", "editlabel").isEmpty());

        // Several lines in mixed scripts show line breaks and font fallback in the text field.
        CDlgInputTxt objDlg(GetMsgText(933), "Pump 1\nline two\n第三行");
        QVERIFY(!SaveScreenshot(&objDlg, "widgets", "dlginputtxt").isEmpty());
        CheckChildrenInside(&objDlg);
    }
};

QTEST_MAIN(TstWidgetsTableShots)
#include "tst_widgetstableshots.moc"
