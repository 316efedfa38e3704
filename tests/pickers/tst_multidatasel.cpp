/*
 * Operates the dialog for choosing data points of several devices as a user would and compares its
 * selection, ticks, bold device names and messages with expected text. Each test works on a fresh
 * project of three devices, whose points are written as short codes such as "a1" or "b2". One
 * selection spans all devices, while the data table shows a single device, so the tests switch
 * devices and check both views. Further tests cover the filters, the search, dropped points and
 * the layout in both languages.
 */
#include "app/msgtable.h"
#include "devcfg/dlgmultidatasel.h"
#include "devcfgbasic/toastrecorder.h"
#include "model/datastore.h"
#include "model/selfdata.h"
#include "pickerfixture.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/kvtablewidget.h"
#include "widgets/searchbox.h"
#include "widgets/tblitemdelegate.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

using namespace PickerFixture;

namespace {

// Column of the tick cells in the data table; column 0 holds the ID and column 1 the name.
constexpr int SELECT_COLUMN = 2;
// The sum of the type bits 1, 2 and 4 that the fixture gives its three devices.
constexpr int MASK_ALL = 7;

// Clicks through the viewport, as a user does, so the table must be shown. A failed check returns
// only from this helper: the test is marked as failed, but its caller goes on.
void ClickCell(QTableWidget *pTable, int nRow, int nColumn)
{
    QTableWidgetItem *pItem = pTable->item(nRow, nColumn);
    QVERIFY(pItem != nullptr);
    // The click goes to a position in the visible area, so a row outside it must be scrolled in
    // first.
    pTable->scrollToItem(pItem);
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pTable->visualItemRect(pItem).center());
}

int IndexOfText(const QComboBox *pBox, const QString &strText)
{
    // Gives -1 for an unknown text, and a box set to index -1 has no current entry.
    return pBox->findText(strText);
}

} // namespace

class TestMultiDataSel : public QObject
{
    Q_OBJECT

private slots:
    // The look is set once for the whole run, while the project is rebuilt by init before each
    // test.
    void initTestCase();
    void init();
    void ticksFollowMaximumAcrossDevices_data();
    void ticksFollowMaximumAcrossDevices();
    void staleGivenPointsDroppedOnOpen();
    void firstShownDevice_data();
    void firstShownDevice();
    void historyOnlyOffersRecordedPoints();
    void channelFilterSwitchesDevice();
    void groupFilterKeepsSelfPoints();
    void searchFindsDataByName();
    void pointsShowWholeAndUnnamedOnesByAddress();
    void limitLabelKeepsClearOfItsNeighbours_data();
    void limitLabelKeepsClearOfItsNeighbours();
    void screenshots();

private:
    QString Code(quint32 nDeviceID, quint32 nDataID) const;
    QString SelectionText(const CDlgMultiDataSel &objDlg) const;
    QString BoldText(const CDlgMultiDataSel &objDlg) const;
    QString TickedText(const CDlgMultiDataSel &objDlg) const;

    // Boiler (master, NET001): a1 G1, a2 G2, a3 G1. Chiller (slave, NET002
    // "Line B"): b1, b2. Store (host): c1. History: a1 and c1.
    quint32 m_nA = 0, m_nB = 0, m_nC = 0;
    QList<quint32> m_lstA, m_lstB, m_lstC;
};

void TestMultiDataSel::initTestCase()
{
    InitGuiTestLook();
}

void TestMultiDataSel::init()
{
    // IDs are taken anew after each rebuild; those of an earlier test must not be used again.
    ClearProjectCfg();
    AddChannel("NET001");
    AddChannel("NET002", "Line B");
    AddChannel("NET003");
    m_nA = AddDevice("Boiler", {"NET001"}, 1);
    m_nB = AddDevice("Chiller", {"NET002"}, 2);
    m_nC = AddDevice("Store", {"HOST"}, 4);
    SetDeviceGroups(m_nA, {"G1", "G2"});
    // Stored in the order of creation, which is also the row order the tests expect. Row 0 of
    // Boiler is a1 as long as the device's own points are not shown.
    m_lstA = {AddData(m_nA, "a1", {"G1"}), AddData(m_nA, "a2", {"G2"}), AddData(m_nA, "a3", {"G1"})};
    m_lstB = {AddData(m_nB, "b1"), AddData(m_nB, "b2")};
    m_lstC = {AddData(m_nC, "c1")};
    // Only these two points are recorded, so Chiller has nothing to offer when the dialog is
    // limited to history.
    AddHisDataCfg(m_nA, m_lstA.at(0));
    AddHisDataCfg(m_nC, m_lstC.at(0));
}

// A point as "a1", "b2": the device letter and the data point's name.
QString TestMultiDataSel::Code(quint32 nDeviceID, quint32 nDataID) const
{
    // The device is checked together with the data ID, so a point filed under the wrong device
    // does not get a valid code.
    if (nDeviceID == m_nA && m_lstA.contains(nDataID))
        return "a" + QString::number(m_lstA.indexOf(nDataID) + 1);
    if (nDeviceID == m_nB && m_lstB.contains(nDataID))
        return "b" + QString::number(m_lstB.indexOf(nDataID) + 1);
    if (nDeviceID == m_nC && m_lstC.contains(nDataID))
        return "c" + QString::number(m_lstC.indexOf(nDataID) + 1);
    // Any other point keeps its raw numbers, such as "?3:17", so a failed comparison shows what
    // was found.
    return QString("?%1:%2").arg(nDeviceID).arg(nDataID);
}

// Keeps the order the dialog returns, so the tests check the order of the points as well as the
// set.
QString TestMultiDataSel::SelectionText(const CDlgMultiDataSel &objDlg) const
{
    QList<KV_DEV_DATA_S> lstDatas;
    objDlg.GetSelDevDatas(lstDatas);
    QStringList lstCodes;
    for (const KV_DEV_DATA_S &stData : lstDatas)
        lstCodes << Code(stData.nDeviceID, stData.nDataID);
    return lstCodes.join(',');
}

QString TestMultiDataSel::BoldText(const CDlgMultiDataSel &objDlg) const
{
    QStringList lstBold;
    for (int nRow = 0; nRow < objDlg.DeviceTable()->rowCount(); ++nRow) {
        const QTableWidgetItem *pItem = objDlg.DeviceTable()->item(nRow, 1);
        // 75 is the value of QFont::Bold on the weight scale of 0 to 99. A bold name marks a
        // device with at least one selected point.
        if (pItem->font().weight() == 75)
            lstBold << pItem->text();
    }
    return lstBold.join(',');
}

// The ticked rows of the shown device, by point code.
QString TestMultiDataSel::TickedText(const CDlgMultiDataSel &objDlg) const
{
    QStringList lstTicked;
    for (int nRow = 0; nRow < objDlg.DataTable()->rowCount(); ++nRow) {
        // The table shows one device only, so the ID in column 0 is paired with the current
        // device. Selected points of other devices do not appear in this text.
        if (objDlg.DataTable()->IsCellChecked(nRow, SELECT_COLUMN))
            lstTicked << Code(objDlg.CurrentDeviceID(), objDlg.DataTable()->item(nRow, 0)->text().toUInt());
    }
    return lstTicked.join(',');
}

// Steps: "A", "B", "C" click that device; "1".."3" click the Select cell of
// that data row; "all" double-clicks the Select header.
void TestMultiDataSel::ticksFollowMaximumAcrossDevices_data()
{
    QTest::addColumn<int>("nMax");
    QTest::addColumn<QString>("strSteps");
    QTest::addColumn<QString>("strSelection");
    QTest::addColumn<QString>("strTicked");
    QTest::addColumn<QString>("strBold");
    QTest::addColumn<int>("nRefusals");

    QTest::newRow("maximum 1 replaces across devices") << 1 << "A 1 B 1" << "b1" << "b1" << "Chiller" << 0;
    // Coming back to Boiler must show a1 without its tick, because b1 took its place while another
    // device was on display.
    QTest::newRow("maximum 1 replaced point unticked on return") << 1 << "A 1 B 1 A" << "b1" << "" << "Chiller" << 0;
    QTest::newRow("maximum 1 replaces on one device") << 1 << "A 1 2" << "a2" << "a2" << "Boiler" << 0;
    // The fourth tick is refused with one message. Chiller gets neither a tick nor a bold name.
    QTest::newRow("maximum 3 refuses the fourth") << 3 << "A 1 2 3 B 1" << "a1,a2,a3" << "" << "Boiler" << 1;
    // Unticking a2 makes room, and b1 goes to the end instead of filling the gap.
    QTest::newRow("maximum 3 after an untick") << 3 << "A 1 2 3 2 B 1" << "a1,a3,b1" << "b1" << "Boiler,Chiller"
                                               << 0;
    // Ticking all works down the rows: a1 and a2 fit, a3 is refused, and one message is shown.
    QTest::newRow("tick-all stops at the maximum") << 2 << "A all" << "a1,a2" << "a1,a2" << "Boiler" << 1;
    QTest::newRow("tick-all twice clears") << 10 << "A all all" << "" << "" << "" << 0;
    // With a2 gone Boiler has no selected point left and loses its bold name, while Chiller keeps
    // its own.
    QTest::newRow("untick last point unbolds") << 10 << "A 2 B 1 A 2" << "b1" << "" << "Chiller" << 0;
    QTest::newRow("kept across devices") << 10 << "A 1 B 2 A 3" << "a1,b2,a3" << "a1,a3" << "Boiler,Chiller"
                                         << 0;
}

void TestMultiDataSel::ticksFollowMaximumAcrossDevices()
{
    QFETCH(int, nMax);
    QFETCH(QString, strSteps);
    QFETCH(QString, strSelection);
    QFETCH(QString, strTicked);
    QFETCH(QString, strBold);
    QFETCH(int, nRefusals);

    // Exists before the dialog, so that no message is missed.
    ToastRecorder objToasts;
    CDlgMultiDataSel objDlg(MASK_ALL, nMax, QList<KV_DEV_DATA_S>(), false);
    // Clicks need a laid-out window: the cell rectangles are taken from the visible table.
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    const QList<quint32> lstDevices = {m_nA, m_nB, m_nC};
    for (const QString &strStep : strSteps.split(' ')) {
        // Tested before the letters, because "all" also begins with one and would be taken for a
        // device.
        if (strStep == "all") {
            // Calls the slot of the header directly instead of simulating a double-click on it.
            objDlg.DataTable()->slTblColumHeaderDoubleClicked(SELECT_COLUMN);
        } else if (strStep.at(0).isLetter()) {
            // The letter gives the row: "A" is 0, "B" is 1, "C" is 2. This fits because the table
            // lists the devices in the order of creation.
            ClickCell(objDlg.DeviceTable(), lstDevices.indexOf(lstDevices.at(strStep.at(0).unicode() - 'A')), 1);
        } else {
            // Steps count rows from 1, the table from 0, so "3" clicks row 2.
            ClickCell(objDlg.DataTable(), strStep.toInt() - 1, SELECT_COLUMN);
        }
    }
    // Lets queued work finish before the dialog's state is read.
    QApplication::processEvents();
    QCOMPARE(SelectionText(objDlg), strSelection);
    QCOMPARE(TickedText(objDlg), strTicked);
    QCOMPARE(BoldText(objDlg), strBold);
    QCOMPARE(objToasts.count(), nRefusals);
    // The count alone would also accept some other message, so each text is compared too.
    for (const QString &strShown : objToasts.shown())
        QCOMPARE(strShown, GetMsgText(MSG_MAX_REACHED));
}

void TestMultiDataSel::staleGivenPointsDroppedOnOpen()
{
    // Added and deleted again, so the ID was valid once but no longer has a data point behind it.
    const quint32 nDeleted = AddData(m_nB, "gone");
    DeleteDeviceDataCfgs(m_nB, {nDeleted});
    QList<SEL_DEV_DATA_S> lstGiven;
    auto fnAdd = [&lstGiven](quint32 nDeviceID, quint32 nDataID, const QString &strName) {
        SEL_DEV_DATA_S stItem;
        stItem.nDeviceID = nDeviceID;
        stItem.nDataID = nDataID;
        stItem.strName = strName;
        lstGiven << stItem;
    };
    fnAdd(0, m_lstA.at(0), "no device");
    fnAdd(m_nB, 0, "no data");
    fnAdd(m_nB, nDeleted, "deleted");
    // A device's own point is dropped here as well, although it can be ticked by hand once such
    // points are shown, as groupFilterKeepsSelfPoints does.
    fnAdd(m_nB, SELF_DATA_ID_NAME, "self");
    fnAdd(m_nB, m_lstB.at(1), "kept b2");
    fnAdd(9999, 1, "unknown device");
    fnAdd(m_nA, m_lstA.at(2), "kept a3");

    CDlgMultiDataSel objDlg(MASK_ALL, 10, lstGiven, false);
    QList<SEL_DEV_DATA_S> lstItems;
    objDlg.GetSelItems(lstItems);
    // Five of the seven points go, and the two kept stay in the given order. Their names come back
    // as given, "kept b2" and not the stored "b2".
    QCOMPARE(lstItems.size(), 2);
    QCOMPARE(lstItems.at(0).strName, QString("kept b2"));
    QCOMPARE(lstItems.at(1).strName, QString("kept a3"));
    // The device of the first kept point is shown, with its tick.
    QCOMPARE(objDlg.CurrentDeviceID(), m_nB);
    QCOMPARE(TickedText(objDlg), QString("b2"));
    // Bold names are read in table order, so Boiler comes first although the first kept point
    // belongs to Chiller.
    QCOMPARE(BoldText(objDlg), QString("Boiler,Chiller"));
}

void TestMultiDataSel::firstShownDevice_data()
{
    QTest::addColumn<int>("nMask");
    QTest::addColumn<QString>("strDevices");
    QTest::addColumn<QString>("strShown");

    QTest::newRow("every type") << 7 << "Boiler,Chiller,Store" << "Boiler";
    // 5 is 1 plus 4, which leaves out Chiller with its type 2.
    QTest::newRow("masters and hosts") << 5 << "Boiler,Store" << "Boiler";
    QTest::newRow("slaves only") << 2 << "Chiller" << "Chiller";
    QTest::newRow("no type") << 0 << "" << "";
}

void TestMultiDataSel::firstShownDevice()
{
    QFETCH(int, nMask);
    QFETCH(QString, strDevices);
    QFETCH(QString, strShown);

    CDlgMultiDataSel objDlg(nMask, 10, QList<KV_DEV_DATA_S>(), false);
    QStringList lstNames;
    for (int nRow = 0; nRow < objDlg.DeviceTable()->rowCount(); ++nRow)
        lstNames << objDlg.DeviceTable()->item(nRow, 1)->text();
    QCOMPARE(lstNames.join(','), strDevices);
    QCOMPARE(GetDeviceName(objDlg.CurrentDeviceID()), strShown);
    // Boiler has the entry for all data plus G1 and G2, which makes 3. Chiller has no groups and
    // shows the first entry alone; with no device the box is empty.
    QCOMPARE(objDlg.GroupBox()->count(), strShown.isEmpty() ? 0 : (strShown == "Boiler" ? 3 : 1));
    QCOMPARE(objDlg.DataTable()->rowCount(), strShown == "Boiler" ? 3 : (strShown.isEmpty() ? 0 : 2));
}

void TestMultiDataSel::historyOnlyOffersRecordedPoints()
{
    // The last argument limits the dialog to recorded points. Chiller has none and is missing
    // altogether, and of Boiler's three points only a1 is left.
    CDlgMultiDataSel objDlg(MASK_ALL, 10, QList<KV_DEV_DATA_S>(), true);
    QCOMPARE(objDlg.DeviceTable()->rowCount(), 2);
    QCOMPARE(objDlg.DeviceTable()->item(0, 1)->text(), QString("Boiler"));
    QCOMPARE(objDlg.DeviceTable()->item(1, 1)->text(), QString("Store"));
    QCOMPARE(objDlg.DataTable()->rowCount(), 1);
    QCOMPARE(objDlg.DataTable()->item(0, 1)->text(), QString("a1"));
}

void TestMultiDataSel::channelFilterSwitchesDevice()
{
    CDlgMultiDataSel objDlg(MASK_ALL, 10, QList<KV_DEV_DATA_S>(), false);
    QCOMPARE(objDlg.ChannelBox()->itemText(0), GetMsgText(MSG_ALL_CHANNEL));
    QCOMPARE(objDlg.CurrentDeviceID(), m_nA);

    // The shown device is filtered out, so the dialog moves on to the first device of the new
    // channel and refills data and groups.
    objDlg.ChannelBox()->setCurrentIndex(IndexOfText(objDlg.ChannelBox(), "Line B"));
    QCOMPARE(objDlg.CurrentDeviceID(), m_nB);
    // The filter hides rows but does not remove them, so row numbers stay fixed: 0 Boiler, 1
    // Chiller, 2 Store.
    QVERIFY(objDlg.DeviceTable()->isRowHidden(0));
    QVERIFY(!objDlg.DeviceTable()->isRowHidden(1));
    QVERIFY(objDlg.DeviceTable()->isRowHidden(2));
    QCOMPARE(objDlg.DataTable()->item(0, 1)->text(), QString("b1"));
    QCOMPARE(objDlg.GroupBox()->itemText(0), GetMsgText(MSG_ALL_DATA));

    // No device is on this channel. The current device becomes 0, and both the data table and the
    // group box are emptied.
    objDlg.ChannelBox()->setCurrentIndex(IndexOfText(objDlg.ChannelBox(), "NET003"));
    QCOMPARE(objDlg.CurrentDeviceID(), 0u);
    QCOMPARE(objDlg.DataTable()->rowCount(), 0);
    QCOMPARE(objDlg.GroupBox()->count(), 0);

    // Back to every channel: all rows again, the device choice stays empty.
    objDlg.ChannelBox()->setCurrentIndex(0);
    for (int nRow = 0; nRow < objDlg.DeviceTable()->rowCount(); ++nRow)
        QVERIFY(!objDlg.DeviceTable()->isRowHidden(nRow));
    QCOMPARE(objDlg.CurrentDeviceID(), 0u);

    // Choosing a channel with devices ends the empty state again and picks its first device.
    objDlg.ChannelBox()->setCurrentIndex(IndexOfText(objDlg.ChannelBox(), "NET001"));
    QCOMPARE(objDlg.CurrentDeviceID(), m_nA);
}

void TestMultiDataSel::groupFilterKeepsSelfPoints()
{
    CDlgMultiDataSel objDlg(MASK_ALL, 10, QList<KV_DEV_DATA_S>(), false);
    // Adds the device's own points above the three of Boiler, so the number of rows grows by the
    // length of that list.
    objDlg.SetShowSelfData(true);
    QList<SELF_DATA_INFO_S> lstSelf;
    GetSelfDataList(lstSelf);
    QCOMPARE(objDlg.DataTable()->rowCount(), lstSelf.size() + 3);

    objDlg.GroupBox()->setCurrentIndex(IndexOfText(objDlg.GroupBox(), "G1"));
    QStringList lstVisible;
    for (int nRow = 0; nRow < objDlg.DataTable()->rowCount(); ++nRow) {
        if (!objDlg.DataTable()->isRowHidden(nRow))
            lstVisible << objDlg.DataTable()->item(nRow, 1)->text();
    }
    // The device's own points belong to no group, yet they must pass the filter. They come first,
    // followed by a1 and a3; a2 of G2 is hidden.
    QStringList lstExpected;
    for (const SELF_DATA_INFO_S &stSelf : qAsConst(lstSelf))
        lstExpected << stSelf.strName;
    lstExpected << "a1" << "a3";
    QCOMPARE(lstVisible, lstExpected);

    // A self point may be ticked like any other.
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    // Row 0 is now the device's own name point and no longer a1. Code does not know it and returns
    // the form with raw numbers, which the comparison builds in the same way.
    ClickCell(objDlg.DataTable(), 0, SELECT_COLUMN);
    QCOMPARE(SelectionText(objDlg), Code(m_nA, SELF_DATA_ID_NAME));

    objDlg.GroupBox()->setCurrentIndex(0);
    for (int nRow = 0; nRow < objDlg.DataTable()->rowCount(); ++nRow)
        QVERIFY(!objDlg.DataTable()->isRowHidden(nRow));
}

void TestMultiDataSel::searchFindsDataByName()
{
    CDlgMultiDataSel objDlg(MASK_ALL, 10, QList<KV_DEV_DATA_S>(), false);
    objDlg.SearchBox()->LineEdit()->setText("a3");
    // Starts the search directly, without a key press or click. A hit selects the row: a3 is row 2
    // here, as the device's own points are not shown.
    objDlg.SearchBox()->slDoFind();
    QVERIFY(objDlg.DataTable()->item(2, 1)->isSelected());
    QVERIFY(!objDlg.DataTable()->item(0, 1)->isSelected());
}

void TestMultiDataSel::limitLabelKeepsClearOfItsNeighbours_data()
{
    QTest::addColumn<int>("nLanguage");
    QTest::addColumn<int>("nMax");
    for (int nLanguage : {0, 1}) {
        // One, three and five digits give labels of different widths, each tried in both
        // languages.
        for (int nMax : {1, 100, 60000})
            QTest::addRow("%s, %d", nLanguage == 0 ? "zh" : "en", nMax) << nLanguage << nMax;
    }
}

void TestMultiDataSel::limitLabelKeepsClearOfItsNeighbours()
{
    QFETCH(int, nLanguage);
    QFETCH(int, nMax);
    LanguageScope objLanguage(nLanguage);
    CDlgMultiDataSel objDlg(MASK_ALL, nMax, QList<KV_DEV_DATA_S>(), false);
    // Takes the size that the layout asks for. In a wider window the label would have room to
    // spare and the check would prove little.
    objDlg.adjustSize();
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    // Finds the first label in the dialog. The check that its text ends with the maximum makes
    // sure that it is the one meant.
    const QLabel *pLabel = objDlg.findChild<QLabel *>();
    QVERIFY(pLabel != nullptr);
    QVERIFY(pLabel->text().endsWith(QString::number(nMax)));
    // The text's box, centred in the label, and its distance to the search box and the dialog's edge.
    const int nText = pLabel->fontMetrics().horizontalAdvance(pLabel->text());
    // The free space is split evenly: a text of 120 pixels in a label of 200 at x 500 runs from
    // 540 to 660. Positions are relative to the parent, so label and search box must share the
    // dialog as theirs.
    const int nTextLeft = pLabel->x() + (pLabel->width() - nText) / 2;
    const int nTextRight = nTextLeft + nText;
    const int nSearchRight = objDlg.SearchBox()->geometry().right();
    QVERIFY2(nTextLeft - nSearchRight >= 10, qPrintable(QString("%1 px from the search box").arg(nTextLeft - nSearchRight)));
    QVERIFY2(objDlg.width() - nTextRight >= 10, qPrintable(QString("%1 px from the edge").arg(objDlg.width() - nTextRight)));
}

// A point nobody named is told apart by its data area and address, and
// every ID shows whole, the ten digits of the device's own points too.
void TestMultiDataSel::pointsShowWholeAndUnnamedOnesByAddress()
{
    // The expected text "Holding Reg. 40" is the English one, so the language is set before the
    // dialog is built.
    LanguageScope objLanguage(1);
    // Names as engineers give them, far wider than the column's 200 pixels.
    AddData(m_nA, "Cooling water return temperature, circuit 2 (after heat exchanger)");
    AddData(m_nA, QString::fromUtf8("二号冷却水回路回水温度（换热器后）"));
    // The name "--" counts as no name, so the dialog has to describe the point by its data area
    // and address.
    const quint32 nUnnamed = AddData(m_nA, "--");
    DEVICE_DATA_PARA_S stData;
    // Reads the stored record first, so that only the area and the address change and the other
    // settings are written back as they were.
    QVERIFY(GetDeviceDataCfg(m_nA, nUnnamed, stData));
    stData.BLOCK = DATA_BLOCK_HOLDING_REGS;
    stData.Addr = 40;
    SetDeviceDataCfg(m_nA, stData);
    CDlgMultiDataSel objDlg(MASK_ALL, 10, QList<KV_DEV_DATA_S>(), false);
    objDlg.SetShowSelfData(true);
    objDlg.adjustSize();
    objDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
    CKvTableWidget *pTable = objDlg.DataTable();
    // The dialog grows for the names and stays on the screen: a name is cut
    // only where the dialog already takes the screen's width (the test's
    // screen is 800 pixels wide; the program's tests check a real one).
    const int nScreen = objDlg.screen()->availableGeometry().width();
    QVERIFY(nScreen >= objDlg.frameGeometry().width());
    // Within 60 pixels of the screen's width counts as full: on 800 pixels a dialog from 740 on
    // may cut names.
    const bool bScreenFull = objDlg.frameGeometry().width() >= nScreen - 60;
    QString strUnnamed;
    const auto *pDelegate = qobject_cast<const CTblItemDelegate *>(pTable->itemDelegate());
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        // Looks the row up by its ID, because the device's own points shift the rows.
        if (pTable->item(nRow, 0)->text() == QString::number(nUnnamed))
            strUnnamed = pTable->item(nRow, 1)->text();
        for (int nColumn : {0, 1}) {
            const QModelIndex objIndex = pTable->model()->index(nRow, nColumn);
            // Rebuilds the drawing options for the cell, with the table's font and the cell's real
            // rectangle, so the delegate judges the same space that it paints in.
            QStyleOptionViewItem objOption;
            objOption.initFrom(pTable->viewport());
            objOption.widget = pTable;
            objOption.font = pTable->font();
            objOption.rect = pTable->visualRect(objIndex);
            // IDs in column 0 must fit without exception; names in column 1 may be cut only when
            // the dialog can grow no further.
            QVERIFY2(pDelegate->TextFits(objOption, objIndex) || (nColumn == 1 && bScreenFull),
                     qPrintable(objIndex.data().toString()));
        }
    }
    QCOMPARE(strUnnamed, QString("Holding Reg. 40"));
    int nColumns = 0;
    for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn)
        nColumns += pTable->columnWidth(nColumn);
    // Columns wider than the viewport would bring up a horizontal scroll bar.
    QVERIFY2(nColumns <= pTable->viewport()->width(), qPrintable(QString("%1 > %2").arg(nColumns).arg(pTable->viewport()->width())));
}

void TestMultiDataSel::screenshots()
{
    // A long name, which the dialog widens for.
    AddData(m_nA, "Cooling water return temperature, circuit 2 (after heat exchanger)");
    // The long name is added once before the loop, so both languages show the same project.
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        // Two points on two devices are given, a2 and b1, so the picture shows a tick and two bold
        // names.
        QList<KV_DEV_DATA_S> lstGiven;
        KV_DEV_DATA_S stData;
        stData.nDeviceID = m_nA;
        stData.nDataID = m_lstA.at(1);
        lstGiven << stData;
        stData.nDeviceID = m_nB;
        stData.nDataID = m_lstB.at(0);
        lstGiven << stData;
        // The largest limit a caller asks for, at the size the dialog opens at.
        CDlgMultiDataSel objDlg(MASK_ALL, 60000, lstGiven, false);
        objDlg.adjustSize();
        QVERIFY(!SaveScreenshot(&objDlg, "pickers", "multi-data-select").isEmpty());
        // Nothing of the top row may be squeezed under its size.
        for (QWidget *pWidget : {static_cast<QWidget *>(objDlg.ChannelBox()), static_cast<QWidget *>(objDlg.GroupBox()),
                                 static_cast<QWidget *>(objDlg.SearchBox())})
            QVERIFY(pWidget->width() >= pWidget->minimumSizeHint().width());
    }
}

QTEST_MAIN(TestMultiDataSel)
#include "tst_multidatasel.moc"
