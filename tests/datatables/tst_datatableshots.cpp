// Pictures of the data-point tables in both languages: a master's table
// with live values, a simulated slave's table, the same slave learning from
// requests with points it learnt, and the context menu over the data ID
// column.

#include "app/syspara.h"
#include "datatablefixture.h"
#include "devcfg/datapointrules.h"
#include "devcfg/dlgdevicedatamb.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/kvtablewidget.h"
#include "widgets/tblitemdelegate.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolBar>
#include <QtTest>

namespace {

// The captions are indexed by the loop in SeedPlant, whose bound of 8 is written out there, so the
// array and the loop have to change together.
const char *const PointNames[] = {"Inlet pressure", "Outlet pressure", "Pump speed", "Motor current",
                                  "Tank level",     "Valve state",     "Flow rate",  "Alarm word"};

// Builds the same eight points for whichever device it is given and returns the data IDs of the
// appended points in row order. The master's IDs are needed later to push values into its table;
// the slave's are dropped, as its table shows what the strategies give.
QList<quint32> SeedPlant(quint32 nDeviceID)
{
    QList<DEVICE_DATA_PARA_S> lstPoints;
    for (int i = 0; i < 8; ++i) {
        // Row 5 is the one coil, a single bit. The others take two registers each, which is why
        // the address is i * 2: row 2 holds registers 4 and 5, row 3 starts at 6.
        const bool bCoil = i == 5;
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(bCoil ? DATA_BLOCK_COILS : DATA_BLOCK_HOLDING_REGS,
                                                             quint16(i * 2), bCoil ? 1 : 2, 0, bCoil ? 1 : 32,
                                                             PointNames[i]);
        // The coil keeps the types DataPoint gave it. Row 7 becomes an unsigned integer shown in
        // hex without decimals, and the remaining rows become floats with two decimals.
        if (!bCoil) {
            stPoint.PrtcTYPE = i == 7 ? PRTC_TYPE_UINT : PRTC_TYPE_FLOAT;
            stPoint.ShowType = i == 7 ? SHOW_TYPE_HEX : SHOW_TYPE_FLOAT;
            stPoint.PointNum = i == 7 ? 0 : 2;
        }
        stPoint.Unit = i < 2 ? "kPa" : i == 2 ? "rpm" : i == 3 ? "A" : i == 4 ? "m" : "--";
        stPoint.IsBRead = 1;
        stPoint.CmdValue = i == 2 ? "1450" : "--";
        stPoint.Color = i == 7 ? "#ffe0a0" : QString();
        // Every strategy once, the widest names among them.
        stPoint.VALUE.Stategy = quint16(i % 7);
        stPoint.VALUE.Coef_a = QString::number(10 * (i + 1));
        lstPoints << stPoint;
    }
    return storefixture::AppendDataPoints(nDeviceID, lstPoints);
}

} // namespace

class TestDataTableShots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tablesInBothLanguages_data();
    void tablesInBothLanguages();
};

void TestDataTableShots::initTestCase()
{
    InitGuiTestLook();
    SetUserType(USER_TYPE_ADMIN);
}

void TestDataTableShots::tablesInBothLanguages_data()
{
    QTest::addColumn<int>("nLanguage");
    QTest::newRow("zh") << 0;
    QTest::newRow("en") << 1;
}

void TestDataTableShots::tablesInBothLanguages()
{
    QFETCH(int, nLanguage);
    LanguageScope objLanguage(nLanguage);
    ClearProjectCfg();
    const QList<quint32> objDevices = storefixture::SeedDevices("M NET2 1; S NET3 1");
    const QList<quint32> objMasterIDs = SeedPlant(objDevices.at(0));
    SeedPlant(objDevices.at(1));
    SetDeviceGroups(objDevices.at(0), {"Pumps", "Tank"});

    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.UpdateUserRights();
    objTable.resize(1250, 420);
    objTable.SetCurrDevice(objDevices.at(0));
    const QStringList objValues{"101.25", "98.70", "1450.00", "12.31", "3.42", "1", "17.80", "0x0004"};
    // The loop index serves as row number and as position in the ID list. That holds because the
    // store was cleared first, so the master has just these eight points.
    for (int i = 0; i < objValues.size(); ++i) {
        // Every other value arrives twice: unchanged values are drawn black.
        objTable.UpdateValueCell(objDevices.at(0), objMasterIDs.at(i), i, objValues.at(i));
        // Rows 0, 2, 4 and 6 get the second, equal call; rows 1, 3, 5 and 7 stay in the colour of
        // a value that has just changed, so one picture shows both.
        if (i % 2 == 0)
            objTable.UpdateValueCell(objDevices.at(0), objMasterIDs.at(i), i, objValues.at(i));
    }
    QVERIFY(!SaveScreenshot(&objTable, "datatables", "master-live-values").isEmpty());

    // The context menu over the data ID cell of one selected row.
    CKvTableWidget *pTable = objTable.Table();
    pTable->clearSelection();
    pTable->selectRow(2);
    const QPoint objClick = pTable->visualItemRect(pTable->item(2, MB_COL_ID)).center();
    // The slot is called directly with a position in viewport coordinates, the ones visualItemRect
    // gives, so no mouse event is needed.
    objTable.slShowContextMenu(objClick);
    QMenu *pMenu = objTable.ContextMenu();
    QVERIFY(pMenu != nullptr && pMenu->isVisible());
    // A menu is a window of its own and does not appear in a grab of the table. Both are grabbed
    // while the menu is open and joined into one picture below.
    const QPixmap objTablePic = objTable.grab();
    const QPixmap objMenuPic = pMenu->grab();
    pMenu->hide();
    QPixmap objCombined(objTablePic.size());
    objCombined.fill(Qt::white);
    {
        // The block ends the painter before the pixmap is handed to the label.
        QPainter objPainter(&objCombined);
        objPainter.drawPixmap(0, 0, objTablePic);
        // The click is relative to the viewport, the picture to the whole widget, so the position
        // is mapped to clear the tool bar and headers.
        objPainter.drawPixmap(pTable->viewport()->mapTo(&objTable, objClick), objMenuPic);
    }
    QLabel objMenuShot;
    objMenuShot.setPixmap(objCombined);
    // A top-level window would otherwise open at two thirds of the screen.
    objMenuShot.setFixedSize(objCombined.size());
    QVERIFY(!SaveScreenshot(&objMenuShot, "datatables", "context-menu").isEmpty());

    objTable.SetCurrDevice(objDevices.at(1));
    QVERIFY(!SaveScreenshot(&objTable, "datatables", "slave-table").isEmpty());
    // The strategy names show whole in their column, at least its own width.
    const auto *pDelegate = qobject_cast<const CTblItemDelegate *>(pTable->itemDelegate());
    QVERIFY(pDelegate != nullptr);
    QVERIFY(pTable->columnWidth(MB_COL_STRATEGY) >= 100);
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        const QModelIndex objIndex = pTable->model()->index(nRow, MB_COL_STRATEGY);
        // The delegate is asked outside a paint event, so the option has to carry by hand what the
        // view would fill in: widget, font and cell rectangle.
        QStyleOptionViewItem objOption;
        objOption.initFrom(pTable->viewport());
        objOption.widget = pTable;
        objOption.font = pTable->font();
        objOption.rect = pTable->visualRect(objIndex);
        QVERIFY2(pDelegate->TextFits(objOption, objIndex), qPrintable(objIndex.data().toString()));
    }

    // Learning from requests: the tool bar's toggle checked, the learnt rows
    // marked in their column.
    DEVICE_PARA_S stSlave;
    // The record is read, changed in one field and written back, so the slave's other settings
    // stay.
    QVERIFY(GetDeviceCfg(objDevices.at(1), stSlave));
    stSlave.Learn = 1;
    SetDeviceCfg(stSlave);
    QList<DEVICE_DATA_PARA_S> lstLearnt;
    // The plant's registers end at 15 (row 7 at address 14, two registers), so 100 to 102 are
    // free.
    for (quint16 nAddr : {100, 101, 102}) {
        DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, nAddr, 1, 0, 16,
                                                             QString("HR %1").arg(nAddr));
        stPoint.Learnt = 1;
        lstLearnt << stPoint;
    }
    storefixture::AppendDataPoints(objDevices.at(1), lstLearnt);
    objTable.resize(1250, 500);
    objTable.SetCurrDevice(objDevices.at(1));
    QVERIFY(objTable.LearnAction()->isChecked());
    QVERIFY(!SaveScreenshot(&objTable, "datatables", "slave-learning").isEmpty());
    // The toggle shows in the tool bar, the learnt column beside the name's.
    QVERIFY(objTable.findChild<QToolBar *>()->widgetForAction(objTable.LearnAction())->isVisible());
    QVERIFY(!pTable->isColumnHidden(MB_COL_LEARNT));
    // The learnt points were appended, so the last row is one of them.
    const QModelIndex objLearnt = pTable->model()->index(pTable->rowCount() - 1, MB_COL_LEARNT);
    QStyleOptionViewItem objOption;
    objOption.initFrom(pTable->viewport());
    objOption.widget = pTable;
    objOption.font = pTable->font();
    objOption.rect = pTable->visualRect(objLearnt);
    QVERIFY2(pDelegate->TextFits(objOption, objLearnt), qPrintable(objLearnt.data().toString()));
    ClearProjectCfg();
}

QTEST_MAIN(TestDataTableShots)
#include "tst_datatableshots.moc"
