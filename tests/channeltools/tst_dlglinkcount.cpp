// Link statistics: counting per channel and per device while Start is on,
// the loss rate, numbering of channel rows, reset, auto-refresh, the loss
// curve requests, and counts from a real channel on 127.0.0.1.

#include "app/msgtable.h"
#include "comm/portmgr.h"
#include "devcfgbasic/toastrecorder.h"
#include "mainwin/dlglinkcount.h"
#include "model/devicestore.h"
#include "net/netfixture.h"
#include "net/scriptedserver.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/kvtablewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QDateTime>
#include <QtTest>

namespace {

// Raises frame and connection signals on the shared port manager and reads the counts back from
// the window's table as text. Counting runs only while the Start button is on, so a test builds
// its own window, starts it, emits frames and compares cells or whole columns. Switching the view
// selector away and back is used to make the window rebuild its rows from the stored counts. One
// test replaces the made-up signals with a real channel and a scripted server on the same machine,
// and the last one checks column widths and takes pictures.
constexpr int COL_ID = 0;
constexpr int COL_NAME = 1;
constexpr int COL_SEND = 2;
constexpr int COL_RECV = 3;
constexpr int COL_RATE = 4;
constexpr int COL_ERROR_REPLY = 6;
constexpr int COL_TIMEOUT = 7;
constexpr int COL_ERROR_CHECK = 9;
constexpr int COL_CURVE = 10;
constexpr int COL_REFUSED = 11;
// This column and the one for denied requests stay hidden until there is something to count in
// them.
constexpr int COL_REPLACED = 12;
constexpr int COL_LINK_TIMEOUT = 13;
constexpr int COL_DENIED = 14;

// Frames stamped now, as a port stamps them.
void Emit(const QString &strPort, quint16 nUnit, int nKind, int nTimes = 1, const QString &strLink = QString())
{
    // The payload is empty, since the kind, unit, channel, time and link are enough for counting.
    // The tests read the table right after this returns, without waiting for events.
    for (int i = 0; i < nTimes; ++i)
        emit CPortMgr::GetInstance()->siRecvDataRaw(strPort, nUnit, LINK_PROC_ERR_EN(nKind),
                                                    QDateTime::currentMSecsSinceEpoch(), QByteArray(), strLink);
}

// A missing cell reads as an empty text, so a missing row fails the comparison instead of crashing
// the test.
QString Cell(const CDlgLinkCount &objDlg, int nRow, int nColumn)
{
    const QTableWidgetItem *pItem = objDlg.Table()->item(nRow, nColumn);
    return pItem != nullptr ? pItem->text() : QString();
}

// One text per row from top to bottom, so comparing the list also checks the number and order of
// rows.
QStringList Column(const CDlgLinkCount &objDlg, int nColumn)
{
    QStringList objTexts;
    for (int nRow = 0; nRow < objDlg.Table()->rowCount(); ++nRow)
        objTexts << Cell(objDlg, nRow, nColumn);
    return objTexts;
}

// Leaves the window counting from empty in either state: when Start is already on, the first click
// stops it and the second starts it afresh.
void Start(CDlgLinkCount &objDlg)
{
    if (objDlg.StartButton()->isChecked())
        objDlg.StartButton()->click();
    objDlg.StartButton()->click();
}

// Master devices on COM3 units 1 and 2, removed again afterwards.
class DeviceScope
{
public:
    DeviceScope()
    {
        // The ids of the new devices are collected in the list, unit 1 first and unit 2 second.
        AddDeviceCfgs({"COM3"}, m_objIDs, 1, 1, 2);
    }
    // Removes exactly the devices this object added, so later tests do not find units 1 and 2 on
    // COM3.
    ~DeviceScope()
    {
        for (quint32 nID : qAsConst(m_objIDs))
            DeleteDeviceCfg(nID);
    }
    // An index past the end gives 0 rather than an assertion.
    quint32 ID(int nIndex) const { return m_objIDs.value(nIndex); }

private:
    QList<quint32> m_objIDs;
};

} // namespace

class TestDlgLinkCount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void countsPerChannelWithLossRate();
    void countsPerDevice();
    void nothingCountedBeforeStartAndStartEmpties();
    void channelRowsNumberedByAppearanceThenByName();
    void serverConnectionsCountInRowsOfTheirOwn();
    void resetZeroesCheckedRowsOnly();
    void autoRefreshOffLeavesRows();
    void lossCurveRequestsCarryTheRowName();
    void realChannelCountsTimeouts();
    void framesMadeBeforeStartAreNotCounted();
    void connectionsRefusedReplacedAndTimedOutCountPerChannel();
    void screenshots();
};

void TestDlgLinkCount::initTestCase()
{
    InitGuiTestLook();
    // Qt can queue a signal between threads only when its argument types are registered, so this
    // comes before the test that opens a channel.
    RegisterRuntimeMetaTypes();
}

void TestDlgLinkCount::countsPerChannelWithLossRate()
{
    CDlgLinkCount objDlg;
    Start(objDlg);
    Emit("COM3", 1, 1, 8);
    Emit("COM3", 1, 2, 6);
    Emit("COM3", 1, 4, 1);
    Emit("COM3", 1, 0, 3);
    Emit("COM3", 1, 7);
    Emit("COM3", 1, 8);
    Emit("COM3", 1, 9);
    // These last four kinds change neither the sent, received and timeout counts nor the loss
    // rate.
    Emit("COM3", 1, 12);
    QCOMPARE(objDlg.Table()->rowCount(), 1);
    QCOMPARE(Cell(objDlg, 0, COL_NAME), QString("COM3"));
    QCOMPARE(Cell(objDlg, 0, COL_SEND), QString("8"));
    QCOMPARE(Cell(objDlg, 0, COL_RECV), QString("6"));
    QCOMPARE(Cell(objDlg, 0, COL_ERROR_REPLY), QString("1"));
    // Error replies count as answered: 8 sent - 6 received - 1 error reply leaves 1 lost, and 1 /
    // 8 is 12.50%.
    QCOMPARE(Cell(objDlg, 0, COL_RATE), QString("12.50%"));
    QCOMPARE(Cell(objDlg, 0, COL_ERROR_CHECK), QString("3"));
    QCOMPARE(Cell(objDlg, 0, COL_TIMEOUT), QString("0"));
    // An unknown unit counts on its channel, under device 0, which never gets a row.
    Emit("COM3", 77, 1);
    QCOMPARE(Cell(objDlg, 0, COL_SEND), QString("9"));
    QVERIFY(objDlg.DeviceCounts().contains(0));
}

void TestDlgLinkCount::countsPerDevice()
{
    DeviceScope objDevices;
    CDlgLinkCount objDlg;
    // The device view is chosen before counting starts, so the rows are added live in that view.
    objDlg.ViewSelector()->setCurrentIndex(1);
    Start(objDlg);
    Emit("COM3", 1, 1, 4);
    Emit("COM3", 2, 1, 2);
    Emit("COM3", 2, 2, 2);
    // No device has unit 9, so these five frames get no row in the device view.
    Emit("COM3", 9, 1, 5);
    QCOMPARE(Column(objDlg, COL_ID), (QStringList{QString::number(objDevices.ID(0)), QString::number(objDevices.ID(1))}));
    QCOMPARE(Column(objDlg, COL_NAME), (QStringList{GetDeviceName(objDevices.ID(0)), GetDeviceName(objDevices.ID(1))}));
    QCOMPARE(Column(objDlg, COL_SEND), (QStringList{"4", "2"}));
    // Unit 1 sent 4 and got nothing back, a loss of 100%; unit 2 had both of its 2 frames
    // answered.
    QCOMPARE(Column(objDlg, COL_RATE), (QStringList{"100.00%", "0.00%"}));
    objDlg.ViewSelector()->setCurrentIndex(0);
    // The channel counts were kept while the device view was shown: 4 + 2 + 5 = 11, including the
    // unit without a device.
    QCOMPARE(Column(objDlg, COL_SEND), QStringList{"11"});
}

void TestDlgLinkCount::nothingCountedBeforeStartAndStartEmpties()
{
    CDlgLinkCount objDlg;
    // Frames before Start must leave neither a row nor a stored count.
    Emit("COM3", 1, 1, 5);
    QCOMPARE(objDlg.Table()->rowCount(), 0);
    QVERIFY(objDlg.ChannelCounts().isEmpty());
    Start(objDlg);
    Emit("COM3", 1, 1, 2);
    // Stopped: rows stay, nothing more is counted.
    objDlg.StartButton()->click();
    Emit("COM3", 1, 1, 2);
    QCOMPARE(Cell(objDlg, 0, COL_SEND), QString("2"));
    // Starting again empties the table, so the next frame counts as 1 and not as 3.
    objDlg.StartButton()->click();
    QCOMPARE(objDlg.Table()->rowCount(), 0);
    Emit("COM3", 1, 1);
    QCOMPARE(Cell(objDlg, 0, COL_SEND), QString("1"));
}

void TestDlgLinkCount::channelRowsNumberedByAppearanceThenByName()
{
    CDlgLinkCount objDlg;
    Start(objDlg);
    Emit("NET002", 1, 1);
    Emit("COM3", 1, 1);
    Emit("NET001", 1, 1);
    // Rows added while counting are numbered from 1 in the order in which the channels appear.
    QCOMPARE(Column(objDlg, COL_ID), (QStringList{"1", "2", "3"}));
    QCOMPARE(Column(objDlg, COL_NAME), (QStringList{"NET002", "COM3", "NET001"}));
    // Going to the device view and back rebuilds the rows, now sorted by name and numbered from 0.
    objDlg.ViewSelector()->setCurrentIndex(1);
    objDlg.ViewSelector()->setCurrentIndex(0);
    QCOMPARE(Column(objDlg, COL_ID), (QStringList{"0", "1", "2"}));
    QCOMPARE(Column(objDlg, COL_NAME), (QStringList{"COM3", "NET001", "NET002"}));
}

void TestDlgLinkCount::serverConnectionsCountInRowsOfTheirOwn()
{
    CDlgLinkCount objDlg;
    Start(objDlg);
    // With a link given, a frame counts twice: in its connection's row and in the channel's row.
    Emit("NET001", 1, 1, 3, "127.0.0.1:50001");
    Emit("NET001", 1, 2, 3, "127.0.0.1:50001");
    Emit("NET001", 1, 1, 2, "127.0.0.1:50002");
    Emit("NET001", 1, 2, 1, "127.0.0.1:50002");
    // Rebuilt by name, each connection's row follows its channel's.
    objDlg.ViewSelector()->setCurrentIndex(1);
    objDlg.ViewSelector()->setCurrentIndex(0);
    // Shown by its address under its channel, named in full in its tool tip.
    QCOMPARE(Column(objDlg, COL_NAME), (QStringList{"NET001", "127.0.0.1:50001", "127.0.0.1:50002"}));
    QCOMPARE(objDlg.Table()->item(1, COL_NAME)->toolTip(), QString("NET001(127.0.0.1:50001)"));
    // The channel's 5 is the sum of its connections, 3 + 2.
    QCOMPARE(Column(objDlg, COL_SEND), (QStringList{"5", "3", "2"}));
    QCOMPARE(Column(objDlg, COL_RECV), (QStringList{"4", "3", "1"}));
    // The channel lost 1 of 5 and the second connection 1 of 2, so the channel's rate is worked
    // out from its own totals and is not an average of the rates below it.
    QCOMPARE(Column(objDlg, COL_RATE), (QStringList{"20.00%", "0.00%", "50.00%"}));
}

void TestDlgLinkCount::resetZeroesCheckedRowsOnly()
{
    LanguageScope objEnglish(1);
    ToastRecorder objToasts;
    CDlgLinkCount objDlg;
    Start(objDlg);
    Emit("COM3", 1, 1, 3);
    Emit("COM4", 1, 1, 3);
    // No row is checked yet, so the reset only shows a message; the 3 left in the second row
    // further down shows that it zeroed nothing.
    objDlg.slResetCount();
    QTRY_COMPARE(objToasts.shown(), QStringList{GetMsgText(417)});

    // A mouse click does both steps: the table first flips the check in the cell, then the window
    // acts on the new state. Called by hand, they must keep that order.
    objDlg.Table()->slInfoTblcellClicked(0, COL_CURVE);
    objDlg.slTblCellCilicked(0, COL_CURVE);
    objDlg.Table()->item(0, COL_NAME)->setCheckState(Qt::Checked);
    objDlg.slResetCount();
    // Only the checked row goes to 0.
    QCOMPARE(Column(objDlg, COL_SEND), (QStringList{"0", "3"}));
    // The reset touches the counts alone: the curve stays switched on in the table and in the
    // stored counts, and the row stays checked.
    QVERIFY(objDlg.Table()->IsCellChecked(0, COL_CURVE));
    QVERIFY(objDlg.ChannelCounts().value("COM3").bLossCurve);
    QCOMPARE(objDlg.Table()->item(0, COL_NAME)->checkState(), Qt::Checked);
}

void TestDlgLinkCount::autoRefreshOffLeavesRows()
{
    CDlgLinkCount objDlg;
    Start(objDlg);
    Emit("COM3", 1, 1);
    objDlg.AutoRefreshBox()->setChecked(false);
    Emit("COM3", 1, 1, 4);
    // The table keeps the old value while counting goes on underneath.
    QCOMPARE(Cell(objDlg, 0, COL_SEND), QString("1"));
    objDlg.ViewSelector()->setCurrentIndex(1);
    objDlg.ViewSelector()->setCurrentIndex(0);
    // The rebuild shows all frames, 1 + 4 = 5, so none were lost while the refresh was off.
    QCOMPARE(Cell(objDlg, 0, COL_SEND), QString("5"));
}

void TestDlgLinkCount::lossCurveRequestsCarryTheRowName()
{
    // The curve name contains translated text, so the comparisons below need a fixed language.
    LanguageScope objEnglish(1);
    CDlgLinkCount objDlg;
    QSignalSpy objAdd(&objDlg, &CDlgLinkCount::siAddLegend);
    QSignalSpy objDel(&objDlg, &CDlgLinkCount::siDelLegend);
    QSignalSpy objData(&objDlg, &CDlgLinkCount::siAddCurveData);
    Start(objDlg);
    Emit("COM3", 1, 1, 8);
    Emit("COM3", 1, 2, 6);
    Emit("COM3", 1, 4, 1);
    // The click goes to the viewport because visualRect gives positions in viewport coordinates.
    QTest::mouseClick(objDlg.Table()->viewport(), Qt::LeftButton, {},
                      objDlg.Table()->visualRect(objDlg.Table()->model()->index(0, COL_CURVE)).center());
    QCOMPARE(objAdd.size(), 1);
    // The curve is named after the row plus the column's text, and the same name must come back
    // with the samples and the removal.
    QCOMPARE(objAdd.first().at(2).toString(), QString("COM3Packet Loss"));
    QCOMPARE(objAdd.first().at(0).toUInt(), 0u);
    QCOMPARE(objAdd.first().at(4).toInt(), 0);

    objDlg.slRefreshCurveData();
    QCOMPARE(objData.size(), 1);
    QCOMPARE(objData.first().at(1).toString(), QString("COM3Packet Loss"));
    // The sample is the number of lost frames, 8 - 6 - 1 = 1, not the rate of 12.5.
    QCOMPARE(objData.first().at(4).toDouble(), 1.0);

    // A second click on the same cell switches the curve off and asks for its removal.
    QTest::mouseClick(objDlg.Table()->viewport(), Qt::LeftButton, {},
                      objDlg.Table()->visualRect(objDlg.Table()->model()->index(0, COL_CURVE)).center());
    QCOMPARE(objDel.size(), 1);
    QCOMPARE(objDel.first().at(2).toString(), QString("COM3Packet Loss"));
    objDlg.slRefreshCurveData();
    // Still the one sample from before: a curve that is switched off gets no more.
    QCOMPARE(objData.size(), 1);

    // Stopped, the curve gets no samples.
    objDlg.Table()->slInfoTblcellClicked(0, COL_CURVE);
    objDlg.slTblCellCilicked(0, COL_CURVE);
    objDlg.StartButton()->click();
    objDlg.slRefreshCurveData();
    QCOMPARE(objData.size(), 1);
}

void TestDlgLinkCount::realChannelCountsTimeouts()
{
    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    // The server answers the first two requests and lets the third time out.
    objServer.fnOnRequest = [&](const MbapRequest &stRequest) {
        // The list already includes the request being handled, so sizes 1 and 2 are answered and
        // the third is not.
        if (objServer.lstRequests.size() <= 2)
            objServer.Answer(stRequest, ScriptedServer::EchoAddressPdu(stRequest));
    };
    PortMgrScope objScope;
    CDlgLinkCount objDlg;
    // Counting starts before the channel connects, so its first frame is included.
    Start(objDlg);
    ResultSink objSink;
    QVERIFY(objScope.ConnectMaster(NetChannel("NET001", 0, 2, 0, objServer.Port()), &objSink));
    for (int i = 0; i < 3; ++i) {
        objScope.Mgr()->SendData("NET001", {ReadRequest(objScope.Mgr()->GetNextSN("NET001"), 3, 0, 2, 300)}, false);
        // Waits for each request to finish before sending the next. The request that times out
        // also delivers a result, which brings the total to 3.
        QTRY_COMPARE(objSink.lstResults.size(), i + 1);
    }
    // The count may reach the table after the result reaches the sink, so this waits; the cells
    // below are then compared directly.
    QTRY_COMPARE(Cell(objDlg, 0, COL_TIMEOUT), QString("1"));
    QCOMPARE(Cell(objDlg, 0, COL_NAME), QString("NET001"));
    QCOMPARE(Cell(objDlg, 0, COL_SEND), QString("3"));
    QCOMPARE(Cell(objDlg, 0, COL_RECV), QString("2"));
    // One of 3 requests went unanswered: 1 / 3 is 33.33%.
    QCOMPARE(Cell(objDlg, 0, COL_RATE), QString("33.33%"));
}

// Frames the relay kept from before Start (for a frame log that was
// hidden) reach the window after it: they are not counted.
void TestDlgLinkCount::framesMadeBeforeStartAreNotCounted()
{
    CDlgLinkCount objDlg;
    // A full second back, so the stamp is clearly older than Start however close together the
    // calls run.
    const qint64 nBefore = QDateTime::currentMSecsSinceEpoch() - 1000;
    Start(objDlg);
    for (int i = 0; i < 3; ++i)
        emit CPortMgr::GetInstance()->siRecvDataRaw("COM3", 1, LINK_SEND_OK, nBefore, QByteArray(), QString());
    // These are stamped just after Start, possibly within the same millisecond, and must count;
    // the three older ones must not.
    Emit("COM3", 1, 1, 2);
    QCOMPARE(objDlg.Table()->rowCount(), 1);
    QCOMPARE(Cell(objDlg, 0, COL_SEND), QString("2"));
}

void TestDlgLinkCount::connectionsRefusedReplacedAndTimedOutCountPerChannel()
{
    CDlgLinkCount objDlg;
    CPortMgr *pMgr = CPortMgr::GetInstance();
    // Connection events obey Start as frames do: this one leaves no row.
    emit pMgr->siLinkEvent("NET001", LINK_EVENT_REFUSED, "127.0.0.1:50000");
    QCOMPARE(objDlg.Table()->rowCount(), 0);
    Start(objDlg);
    emit pMgr->siLinkEvent("NET001", LINK_EVENT_REFUSED, "127.0.0.1:50001");
    for (int i = 0; i < 3; ++i)
        emit pMgr->siLinkEvent("NET001", LINK_EVENT_REPLACED, "127.0.0.1:50002");
    // The addresses differ, but events are summed in the channel's row; unlike frames with a link,
    // they open no row per connection.
    emit pMgr->siLinkEvent("NET001", LINK_EVENT_TIMED_OUT, "127.0.0.1:50003");
    emit pMgr->siLinkEvent("NET001", LINK_EVENT_TIMED_OUT, "127.0.0.1:50004");
    emit pMgr->siLinkEvent("NET002", LINK_EVENT_TIMED_OUT, "127.0.0.1:50005");
    QCOMPARE(Column(objDlg, COL_NAME), (QStringList{"NET001", "NET002"}));
    QCOMPARE(Column(objDlg, COL_REFUSED), (QStringList{"1", "0"}));
    QCOMPARE(Column(objDlg, COL_REPLACED), (QStringList{"3", "0"}));
    QCOMPARE(Column(objDlg, COL_LINK_TIMEOUT), (QStringList{"2", "1"}));
    // They are no frames: the frame counters stay, and no device gets them.
    QCOMPARE(Column(objDlg, COL_SEND), (QStringList{"0", "0"}));
    QVERIFY(objDlg.DeviceCounts().isEmpty());
    // Reset zeroes them with the rest.
    objDlg.Table()->item(0, COL_NAME)->setCheckState(Qt::Checked);
    objDlg.slResetCount();
    QCOMPARE(Cell(objDlg, 0, COL_REPLACED), QString("0"));
}

void TestDlgLinkCount::screenshots()
{
    DeviceScope objDevices;
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgLinkCount objDlg;
        // At the size the window opens at: every column whole, and within
        // the two thirds of a 1920 x 1080 screen that a new window may take.
        objDlg.resize(objDlg.sizeHint());
        // Two thirds of 1920 is 1280.
        QVERIFY(objDlg.sizeHint().width() <= 1280);
        QCOMPARE(objDlg.sizeHint().height(), 500);
        Start(objDlg);
        Emit("COM3", 1, 1, 8);
        Emit("COM3", 1, 2, 6);
        Emit("COM3", 1, 4, 1);
        Emit("NET001", 1, 1, 120);
        Emit("NET001", 1, 2, 117);
        Emit("NET001", 1, 5, 3);
        Emit("NET002", 1, 3, 2);
        // A frame with a link on a new channel brings two rows, one for the channel and one for
        // the connection.
        Emit("NET003", 1, 1, 40, "192.168.100.200:65001");
        Emit("NET003", 1, 2, 39, "192.168.100.200:65001");
        // Row 1 is NET001, the second channel to appear, so the picture shows one curve switched
        // on.
        objDlg.Table()->slInfoTblcellClicked(1, COL_CURVE);
        objDlg.slTblCellCilicked(1, COL_CURVE);
        QVERIFY(!SaveScreenshot(&objDlg, "channeltools", "linkcount").isEmpty());
        // The total width of the columns shown so far; the viewport must hold it, which leaves
        // nothing to scroll.
        QCOMPARE(objDlg.Table()->horizontalHeader()->length(), 1220);
        QVERIFY(objDlg.Table()->viewport()->width() >= 1220);
        QCOMPARE(objDlg.Table()->horizontalScrollBar()->maximum(), 0);
        // A server channel's connection events bring their columns, which
        // scroll into view beside the others.
        QVERIFY(objDlg.Table()->isColumnHidden(COL_REPLACED));
        for (int i = 0; i < 12; ++i)
            emit CPortMgr::GetInstance()->siLinkEvent("NET003", LINK_EVENT_REPLACED, "192.168.100.201:65002");
        emit CPortMgr::GetInstance()->siLinkEvent("NET003", LINK_EVENT_TIMED_OUT, "192.168.100.201:65003");
        emit CPortMgr::GetInstance()->siLinkEvent("NET003", LINK_EVENT_REFUSED, "192.168.100.201:65004");
        QVERIFY(!objDlg.Table()->isColumnHidden(COL_REPLACED));
        // So do a TLS client's denied requests.
        QVERIFY(objDlg.Table()->isColumnHidden(COL_DENIED));
        Emit("NET003", 1, int(LINK_RECV_DENIED), 2, "192.168.100.200:65001");
        QVERIFY(!objDlg.Table()->isColumnHidden(COL_DENIED));
        // The extra columns need more width than the opening size gives, so the window is widened
        // to the new header length, with 40 to spare for what surrounds the columns.
        objDlg.resize(objDlg.Table()->horizontalHeader()->length() + 40, objDlg.height());
        QVERIFY(!SaveScreenshot(&objDlg, "channeltools", "linkcount-connections").isEmpty());
        QCOMPARE(objDlg.Table()->horizontalScrollBar()->maximum(), 0);
    }
}

QTEST_MAIN(TestDlgLinkCount)
#include "tst_dlglinkcount.moc"
