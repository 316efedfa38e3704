// The check-list dialogs: items in and out, single selection, the device
// picker's type and channel filters, excluded device and set of devices,
// the print column picker's width rule, and a list of ten thousand items.

#include "app/msgtable.h"
#include "comm/portmgr.h"
#include "devcfg/dlgdevicesel.h"
#include "devcfg/dlgprintfdatasel.h"
#include "model/devicestore.h"
#include "net/netfixture.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "support/peerprocess.h"
#include "widgets/dlgitemsel.h"
#include "widgets/kvtablewidget.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest>

namespace {

// Drives the check-list dialogs without a user: ticks are set through the table's own slots and
// methods, a filter dialog opened by another dialog is answered by a scripted handler, and results
// are read back through the getters. The device tests first build a fixture of channels and
// devices, because the device picker takes its rows from that shared configuration and not from a
// list passed to it. Tests build their own dialogs, so ticks and filters do not carry over between
// them. The column named here holds the tick in the item picker, the device picker and the filter
// dialogs.
constexpr int COL_SELECT = 2;

// IDs count from 1 and names from 0, so row 4 is ID "5" with the name "item 4". Rows 0, 3, 6 and
// so on start ticked: Items(5) gives ticked, not, not, ticked, not.
QList<SEL_ITEM_S> Items(int nCount)
{
    QList<SEL_ITEM_S> objItems;
    for (int i = 0; i < nCount; ++i)
        objItems.append({QString::number(i + 1), QString("item %1").arg(i), i % 3 == 0});
    return objItems;
}

// Takes the ID of each listed row, ticked or not, in row order, so comparing the result checks
// both which rows are there and their order. For the device picker these are device IDs as text.
QStringList Ids(const CDlgItemSel &objDlg)
{
    QList<SEL_ITEM_S> objItems;
    objDlg.GetItems(objItems);
    QStringList objIds;
    for (const SEL_ITEM_S &stItem : objItems)
        objIds << stItem.strID;
    return objIds;
}

// Devices of each type on two UDP channels that the port manager knows.
class DeviceFixture
{
public:
    // The channels are registered before the devices that name them. The tests count on two
    // masters on NET001, one slave on NET002 and one host device, which is given no channel here.
    DeviceFixture()
    {
        for (const char *pName : {"NET001", "NET002"}) {
            objScope.AddChannel(NetChannel(pName, 2, 2, peers::FreeUdpPort(), peers::FreeUdpPort()));
            objScope.Mgr()->RegDevice(pName, PORT_WORK_MASTER, &objSink);
        }
        AddDeviceCfgs({"NET001"}, objMasters, 1, 1, 2);
        AddDeviceCfgs({"NET002"}, objSlaves, 2, 1, 1);
        quint32 nHost = 0;
        AddHostDeviceCfg("host A", nHost);
        nHostID = nHost;
    }
    // The body runs before the members are destroyed, so the devices are deleted while objScope
    // still exists. Devices left behind would appear in the picker of the next test or data row,
    // as each builds a new fixture.
    ~DeviceFixture()
    {
        for (quint32 nID : objMasters + objSlaves + QList<quint32>{nHostID})
            DeleteDeviceCfg(nID);
    }
    PortMgrScope objScope;
    ResultSink objSink;
    QList<quint32> objMasters;
    QList<quint32> objSlaves;
    quint32 nHostID = 0;
};

// Gives IDs in the text form that Ids() returns, order kept, so the two lists can be compared
// directly.
QStringList Numbers(const QList<quint32> &objIDs)
{
    QStringList objTexts;
    for (quint32 nID : objIDs)
        objTexts << QString::number(nID);
    return objTexts;
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase() before the tests. A
// slot ending in _data supplies rows, and its partner runs once for each row.
class TestSelectionDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void itemsComeBackWithTheirTicks();
    void singleSelectKeepsOneTick();
    void emptyListGivesEmptyResult();
    void tenThousandItems();
    void deviceTypeMaskAndExclusion_data();
    void deviceTypeMaskAndExclusion();
    void channelFilterNarrowsDevices();
    void printWidthsOutsideRangeBecomeDefault_data();
    void printWidthsOutsideRangeBecomeDefault();
    void screenshots();
};

void TestSelectionDialogs::initTestCase()
{
    InitGuiTestLook();
    RegisterRuntimeMetaTypes();
}

void TestSelectionDialogs::itemsComeBackWithTheirTicks()
{
    CDlgItemSel objDlg("Pick", Items(5));
    QCOMPARE(objDlg.windowTitle(), QString("Pick"));
    // A click toggles the tick: row 1 starts clear and becomes ticked, row 0 starts ticked and
    // becomes clear. Row 3 is not touched and must keep its tick.
    objDlg.Table()->slInfoTblcellClicked(1, COL_SELECT);
    objDlg.Table()->slInfoTblcellClicked(0, COL_SELECT);
    QList<SEL_ITEM_S> objItems;
    objDlg.GetItems(objItems);
    QCOMPARE(objItems.size(), 5);
    QCOMPARE(objItems.at(4).strName, QString("item 4"));
    QList<bool> objTicks;
    for (const SEL_ITEM_S &stItem : qAsConst(objItems))
        objTicks << stItem.bChecked;
    QCOMPARE(objTicks, (QList<bool>{false, true, false, true, false}));
    // Names and IDs are not editable.
    QCOMPARE(objDlg.Table()->item(0, 1)->flags() & Qt::ItemIsEditable, Qt::ItemFlags());
}

void TestSelectionDialogs::singleSelectKeepsOneTick()
{
    // Four items start with two ticks, on rows 0 and 3. The final count of 1 therefore needs those
    // two gone as well as the tick just set on row 2.
    CDlgItemSel objDlg("Pick", Items(4));
    objDlg.SetSingleSelect(true);
    QCOMPARE(objDlg.Table()->rowCount(), 4);
    objDlg.Table()->slInfoTblcellClicked(2, COL_SELECT);
    objDlg.Table()->slInfoTblcellClicked(1, COL_SELECT);
    QList<SEL_ITEM_S> objItems;
    objDlg.GetItems(objItems);
    int nTicked = 0;
    for (const SEL_ITEM_S &stItem : qAsConst(objItems))
        nTicked += stItem.bChecked ? 1 : 0;
    QCOMPARE(nTicked, 1);
    QVERIFY(objItems.at(1).bChecked);
}

void TestSelectionDialogs::emptyListGivesEmptyResult()
{
    CDlgItemSel objDlg("Pick", {});
    QCOMPARE(objDlg.Table()->rowCount(), 0);
    // The list starts with two items so that the test fails if GetItems() appends to its argument
    // or leaves it alone instead of replacing its content.
    QList<SEL_ITEM_S> objItems = Items(2);
    objDlg.accept();
    objDlg.GetItems(objItems);
    QVERIFY(objItems.isEmpty());
}

void TestSelectionDialogs::tenThousandItems()
{
    QElapsedTimer objTimer;
    objTimer.start();
    CDlgItemSel objDlg("Pick", Items(10000));
    objDlg.show();
    QCoreApplication::processEvents();
    // The time is only logged. No limit is checked, so a slow machine cannot fail the test.
    qInfo("10,000 items listed in %lld ms", objTimer.elapsed());
    QCOMPARE(objDlg.Table()->rowCount(), 10000);
    // After the header's double click the rows must still be complete and in order: the last ID is
    // 9999 + 1 = 10000. The ticks themselves are not compared.
    objDlg.Table()->slTblColumHeaderDoubleClicked(COL_SELECT);
    QList<SEL_ITEM_S> objItems;
    objDlg.GetItems(objItems);
    QCOMPARE(objItems.size(), 10000);
    QCOMPARE(objItems.last().strID, QString("10000"));
}

void TestSelectionDialogs::deviceTypeMaskAndExclusion_data()
{
    // The mask adds up type bits: 1 for masters, 2 for slaves, 4 for hosts. So 6 lists slaves and
    // hosts, and -1, with every bit set, lists all types.
    QTest::addColumn<int>("nMask");
    QTest::addColumn<int>("nExclude"); // index into the masters, -1 none
    QTest::addColumn<QString>("strAdmitted"); // the only devices admitted, as below; "-" no such limit
    QTest::addColumn<QStringList>("objTypes");
    QTest::addColumn<QString>("strListed"); // m0 m1 s0 h

    QTest::newRow("all types") << -1 << -1 << "-" << QStringList{"1", "2", "4"} << "m0 m1 s0 h";
    QTest::newRow("masters only") << 1 << -1 << "-" << QStringList{"1"} << "m0 m1";
    QTest::newRow("masters, one excluded") << 1 << 0 << "-" << QStringList{"1"} << "m1";
    QTest::newRow("slaves and hosts") << 6 << -1 << "-" << QStringList{"2", "4"} << "s0 h";
    QTest::newRow("devices of a set, any type") << -1 << -1 << "m1 s0 h" << QStringList{"1", "2", "4"} << "m1 s0 h";
    QTest::newRow("devices of a set, masters only") << 1 << -1 << "m1 s0 h" << QStringList{"1"} << "m1";
    // An empty text is not the same as "-": AdmitOnly() is called with an empty set and nothing
    // may be listed, while "-" skips the call and leaves the devices unlimited.
    QTest::newRow("an empty set") << -1 << -1 << "" << QStringList{"1", "2", "4"} << "";
}

void TestSelectionDialogs::deviceTypeMaskAndExclusion()
{
    QFETCH(int, nMask);
    QFETCH(int, nExclude);
    QFETCH(QString, strAdmitted);
    QFETCH(QStringList, objTypes);
    QFETCH(QString, strListed);
    DeviceFixture objFixture;
    // ID 0 excludes nothing: the "all types" row passes it and still expects all four devices.
    const quint32 nExcludeID = nExclude >= 0 ? objFixture.objMasters.at(nExclude) : 0;
    // Turns keys into the IDs this run's fixture received, which are not known when the data rows
    // are written. "m1 s0 h" becomes the second master, the first slave and the host, in that
    // order. Skipping empty parts makes "" an empty list and not one blank key.
    const auto fnIds = [&objFixture](const QString &strKeys) {
        QStringList lstIds;
        for (const QString &strKey : strKeys.split(' ', Qt::SkipEmptyParts)) {
            if (strKey == "h") {
                lstIds << QString::number(objFixture.nHostID);
                continue;
            }
            const QList<quint32> &objIDs = strKey.startsWith('m') ? objFixture.objMasters : objFixture.objSlaves;
            lstIds << QString::number(objIDs.at(strKey.mid(1).toInt()));
        }
        return lstIds;
    };
    CDlgDeviceSel objDlg(nExcludeID, nMask);
    if (strAdmitted != "-") {
        QSet<quint32> setAdmitted;
        for (const QString &strID : fnIds(strAdmitted))
            setAdmitted.insert(strID.toUInt());
        objDlg.AdmitOnly(setAdmitted);
    }
    QCOMPARE(Ids(objDlg), fnIds(strListed));

    // The type filter offers only the types of the mask.
    QStringList objOffered;
    // The handler has to be in place before slFilterType() is called, because the filter dialog
    // opens and is answered inside that call. It notes the types offered and cancels, so the
    // device list must come out unchanged.
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([&](QDialog *pDialog) {
        objOffered = Ids(*qobject_cast<CDlgItemSel *>(pDialog));
        return int(QDialog::Rejected);
    });
    objDlg.slFilterType();
    QCOMPARE(objOffered, objTypes);
    QCOMPARE(Ids(objDlg), fnIds(strListed));
}

void TestSelectionDialogs::channelFilterNarrowsDevices()
{
    DeviceFixture objFixture;
    CDlgDeviceSel objDlg(0, -1);
    // Row 0 is the first master, so one click selects it. This tick is there to be lost when the
    // channel filter is applied below.
    objDlg.Table()->slInfoTblcellClicked(0, COL_SELECT);
    QList<quint32> objSel;
    objDlg.GetSelDeviceIDs(objSel);
    QCOMPARE(objSel, QList<quint32>{objFixture.objMasters.first()});

    ScriptedPrompts objPrompts;
    // Builds a handler that sets every row, so ticks from an earlier filter do not matter: true
    // leaves only row 1, NET002, ticked, and false leaves none. The flag is captured by value
    // because the handler runs after this outer call has returned.
    auto fnTickAll = [](bool bTick) {
        return [bTick](QDialog *pDialog) {
            auto *pSel = qobject_cast<CDlgItemSel *>(pDialog);
            for (int nRow = 0; nRow < pSel->Table()->rowCount(); ++nRow)
                pSel->Table()->SetCellChecked(nRow, COL_SELECT, bTick && nRow == 1);
            pSel->accept();
            return int(QDialog::Accepted);
        };
    };
    // Only NET002 ticked: only its slave is listed, and earlier ticks are gone.
    objPrompts.onDialog(fnTickAll(true));
    objDlg.slFilterPort();
    QCOMPARE(Ids(objDlg), Numbers(objFixture.objSlaves));
    // objSel still holds the master from the first read, so an empty result also shows that the
    // getter clears its argument.
    objDlg.GetSelDeviceIDs(objSel);
    QVERIFY(objSel.isEmpty());
    // No channel ticked: nothing listed.
    objPrompts.onDialog(fnTickAll(false));
    objDlg.slFilterPort();
    QCOMPARE(objDlg.Table()->rowCount(), 0);
    // Cancelled: the filter stays as it was.
    objPrompts.onDialog([](QDialog *) { return int(QDialog::Rejected); });
    objDlg.slFilterPort();
    // A cancel that reset the filter would bring all four devices back, so zero rows tells the two
    // apart.
    QCOMPARE(objDlg.Table()->rowCount(), 0);
    // Host devices are on the channel "HOST", the filter's last.
    objPrompts.onDialog([](QDialog *pDialog) {
        auto *pSel = qobject_cast<CDlgItemSel *>(pDialog);
        // The last row is found from the row count, so the test does not depend on how many
        // channels come before "HOST".
        const int nLast = pSel->Table()->rowCount() - 1;
        for (int nRow = 0; nRow <= nLast; ++nRow)
            pSel->Table()->SetCellChecked(nRow, COL_SELECT, nRow == nLast);
        pSel->accept();
        return int(QDialog::Accepted);
    });
    objDlg.slFilterPort();
    QCOMPARE(Ids(objDlg), QStringList{QString::number(objFixture.nHostID)});
}

void TestSelectionDialogs::printWidthsOutsideRangeBecomeDefault_data()
{
    // A QVariant column lets numbers and text share one table. Widths from 1 to 1000 are kept,
    // with both limits and their outer neighbours tested; anything else reads back as 100.
    QTest::addColumn<QVariant>("objWidth");
    QTest::addColumn<int>("nRead");
    QTest::newRow("0") << QVariant(0) << 100;
    QTest::newRow("1") << QVariant(1) << 1;
    QTest::newRow("1000") << QVariant(1000) << 1000;
    QTest::newRow("1001") << QVariant(1001) << 100;
    QTest::newRow("-5") << QVariant(-5) << 100;
    QTest::newRow("text") << QVariant("wide") << 100;
    QTest::newRow("250") << QVariant(250) << 250;
}

void TestSelectionDialogs::printWidthsOutsideRangeBecomeDefault()
{
    QFETCH(QVariant, objWidth);
    QFETCH(int, nRead);
    CDlgPrintfDataSel objDlg("Print", {{"t", "Time", 120, true}, {"v", "Value", 80, false}});
    // Column 2 is the width in this dialog, not the tick. Writing to the item directly bypasses
    // any cell editor, so the range rule has to hold when the columns are read.
    objDlg.Table()->item(1, 2)->setData(Qt::DisplayRole, objWidth);
    QList<PRINT_COLUMN_S> objColumns;
    objDlg.GetPrintColumns(objColumns);
    QCOMPARE(objColumns.size(), 2);
    // The first column's 120 must survive, which shows that a bad width changes its own row only.
    QCOMPARE(objColumns.at(0).nWidth, 120);
    QVERIFY(objColumns.at(0).bPrint);
    QCOMPARE(objColumns.at(1).strTitle, QString("Value"));
    QCOMPARE(objColumns.at(1).nWidth, nRead);
    QVERIFY(!objColumns.at(1).bPrint);
}

void TestSelectionDialogs::screenshots()
{
    DeviceFixture objFixture;
    // The dialogs are built anew for each language, after it is set, because GetMsgText() fetches
    // their titles at construction. Only a non-empty result from SaveScreenshot() is checked, not
    // the picture.
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgItemSel objItems(GetMsgText(551), {{"1", "COM3", true}, {"2", "NET001", false}, {"3", "NET002", true}});
        QVERIFY(!SaveScreenshot(&objItems, "channeltools", "itemsel").isEmpty());
        CDlgDeviceSel objDevices(0, -1);
        QVERIFY(!SaveScreenshot(&objDevices, "channeltools", "devicesel").isEmpty());
        CDlgPrintfDataSel objPrint(GetMsgText(504), {{"time", "Time", 160, true}, {"d1", "Boiler temperature", 100, true},
                                                     {"d2", "Pump state", 80, false}});
        QVERIFY(!SaveScreenshot(&objPrint, "channeltools", "printfdatasel").isEmpty());
    }
}

QTEST_MAIN(TestSelectionDialogs)
#include "tst_selectiondialogs.moc"
