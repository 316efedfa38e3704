// Rules of the channel tools without their windows: rows of a network
// channel per link mode and framing, typed port numbers, address checks,
// new network channel names, and the link counters with their loss rate.

#include "mainwin/linkcount.h"
#include "mainwin/linkpararules.h"
#include "mainwin/netlinkname.h"

#include <QtTest>

// Checks the decision rules behind the channel dialogs and counters as plain function calls, with
// tables of inputs and expected results. The first groups cover what a user may see and type for a
// network channel: visible rows, port texts, addresses and the proposed name. The rest work on
// LINK_COUNT_S: CountLinkEvent adds events to it, the loss functions read it and ResetLinkCount
// clears it. Each test run creates its own counter object, so no counts pass from one row to the
// next.
class TestLinkRules : public QObject
{
    Q_OBJECT

private slots:
    void rowsFollowLinkMode_data();
    void rowsFollowLinkMode();
    void rowsFollowFraming_data();
    void rowsFollowFraming();
    void portTextsAreRefusedNotCut_data();
    void portTextsAreRefusedNotCut();
    void addressChecksInOrder_data();
    void addressChecksInOrder();
    void newNetChannelTakesFirstFreeNumber_data();
    void newNetChannelTakesFirstFreeNumber();
    void eventsCountInTheirCounter_data();
    void eventsCountInTheirCounter();
    void lossRateFromCounts_data();
    void lossRateFromCounts();
    void resetKeepsLossCurve();
};

void TestLinkRules::rowsFollowLinkMode_data()
{
    QTest::addColumn<int>("nRow");
    // The three columns stand for link modes 0, 1 and 2, in the order the test passes them.
    QTest::addColumn<bool>("bClient");
    QTest::addColumn<bool>("bServer");
    QTest::addColumn<bool>("bUdp");

    QTest::newRow("name") << int(NET_ROW_NAME) << true << true << true;
    QTest::newRow("local IP") << int(NET_ROW_LOCAL_IP) << true << true << true;
    // A server or UDP channel shows the receive port and a client shows the local port, so each
    // mode has exactly one of these two rows.
    QTest::newRow("receive port") << int(NET_ROW_RECV_PORT) << false << true << true;
    QTest::newRow("local port") << int(NET_ROW_LOCAL_PORT) << true << false << false;
    QTest::newRow("target") << int(NET_ROW_DES_IP) << true << false << true;
    QTest::newRow("target port") << int(NET_ROW_DES_PORT) << true << false << true;
    QTest::newRow("client IP") << int(NET_ROW_CLIENT_IP) << false << true << false;
    QTest::newRow("client port") << int(NET_ROW_CLIENT_PORT) << false << true << false;
    QTest::newRow("session key") << int(NET_ROW_SESSION_KEY) << true << false << false;
    QTest::newRow("relink") << int(NET_ROW_RELINK) << true << false << false;
    // Hold time is shown in the two connection modes and hidden for UDP.
    QTest::newRow("hold time") << int(NET_ROW_HOLD_TIME) << true << true << false;
    QTest::newRow("min interval") << int(NET_ROW_MIN_INTERVAL) << true << true << true;
}

void TestLinkRules::rowsFollowLinkMode()
{
    QFETCH(int, nRow);
    QFETCH(bool, bClient);
    QFETCH(bool, bServer);
    QFETCH(bool, bUdp);
    // Framing is held at 2 throughout, so only the link mode varies between these three calls.
    QCOMPARE(IsNetRowShown(nRow, 0, 2), bClient);
    QCOMPARE(IsNetRowShown(nRow, 1, 2), bServer);
    QCOMPARE(IsNetRowShown(nRow, 2, 2), bUdp);
}

void TestLinkRules::rowsFollowFraming_data()
{
    QTest::addColumn<int>("nTransMode");
    QTest::addColumn<bool>("bCharType");
    QTest::addColumn<bool>("bMaxAsync");

    QTest::newRow("RTU") << 0 << false << false;
    QTest::newRow("ASCII") << 1 << true << false;
    QTest::newRow("TCP sync") << 2 << false << false;
    // Synchronous and asynchronous TCP differ here: only framing 3 shows the row for the async
    // maximum.
    QTest::newRow("TCP async") << 3 << false << true;
}

void TestLinkRules::rowsFollowFraming()
{
    QFETCH(int, nTransMode);
    QFETCH(bool, bCharType);
    QFETCH(bool, bMaxAsync);
    // The expectation is the same for all three link modes, since these two rows follow the
    // framing alone.
    for (int nLinkMode = 0; nLinkMode < 3; ++nLinkMode) {
        QCOMPARE(IsNetRowShown(NET_ROW_CHAR_TYPE, nLinkMode, nTransMode), bCharType);
        QCOMPARE(IsNetRowShown(NET_ROW_MAX_ASYNC, nLinkMode, nTransMode), bMaxAsync);
    }
}

void TestLinkRules::portTextsAreRefusedNotCut_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<int>("enResult");
    QTest::addColumn<int>("nValue");

    // The value equals the default passed in by the test, so only the result code tells this row
    // from a refused text.
    QTest::newRow("502") << "502" << int(PORT_TEXT_OK) << 502;
    QTest::newRow("1") << "1" << int(PORT_TEXT_OK) << 1;
    // Together with 1 above, this marks the ends of the accepted range.
    QTest::newRow("65535") << "65535" << int(PORT_TEXT_OK) << 65535;
    QTest::newRow("blanks around") << " 1502 " << int(PORT_TEXT_OK) << 1502;
    // Zero, negative numbers and texts that are no number share one result and yield the default
    // port.
    QTest::newRow("0") << "0" << int(PORT_TEXT_DEFAULT) << 502;
    QTest::newRow("-1") << "-1" << int(PORT_TEXT_DEFAULT) << 502;
    QTest::newRow("abc") << "abc" << int(PORT_TEXT_DEFAULT) << 502;
    QTest::newRow("empty") << "" << int(PORT_TEXT_DEFAULT) << 502;
    // First value past the range. It has its own result code, but the port still falls back to the
    // default 502.
    QTest::newRow("65536") << "65536" << int(PORT_TEXT_TOO_BIG) << 502;
    // 70000 cut to 16 bits would be 4464.
    QTest::newRow("70000") << "70000" << int(PORT_TEXT_TOO_BIG) << 502;
    // This exceeds 32 bits as well. A parser that merely failed on overflow would report it like
    // "abc", yet it must count as too big.
    QTest::newRow("huge") << "99999999999999" << int(PORT_TEXT_TOO_BIG) << 502;
}

void TestLinkRules::portTextsAreRefusedNotCut()
{
    QFETCH(QString, strText);
    QFETCH(int, enResult);
    QFETCH(int, nValue);
    // No row expects 7, so a call that leaves the output untouched fails the second comparison.
    quint16 nRead = 7;
    QCOMPARE(int(ReadPortText(strText, 502, nRead)), enResult);
    QCOMPARE(int(nRead), nValue);
}

void TestLinkRules::addressChecksInOrder_data()
{
    QTest::addColumn<int>("nLinkMode");
    QTest::addColumn<QString>("strLocalIP");
    QTest::addColumn<QString>("strDesIP");
    QTest::addColumn<QString>("strCip");
    QTest::addColumn<int>("nMsgID");

    // Zero means the addresses passed. The local address may be left as "--" or, as in the next
    // row, empty.
    QTest::newRow("client defaults") << 0 << "--" << "127.0.0.1" << "--" << 0;
    QTest::newRow("local IP empty") << 0 << "" << "10.0.0.5" << "" << 0;
    // A target needs a dot rather than four numbers: plc.local passes, while localhost further
    // down gives 581.
    QTest::newRow("host name with dot") << 0 << "--" << "plc.local" << "--" << 0;
    // 579 reports a malformed address, whether it has too few parts or, as in the next row, a part
    // above 255.
    QTest::newRow("local 1.2.3") << 0 << "1.2.3" << "127.0.0.1" << "--" << 579;
    QTest::newRow("local 256.1.1.1") << 2 << "256.1.1.1" << "127.0.0.1" << "--" << 579;
    // Well formed but not among the host's own addresses, which has a separate message number.
    QTest::newRow("local not on host") << 0 << "10.99.99.99" << "127.0.0.1" << "--" << 580;
    QTest::newRow("local on host") << 2 << "127.0.0.1" << "127.0.0.1" << "--" << 0;
    QTest::newRow("target unset") << 0 << "--" << "--" << "--" << 581;
    QTest::newRow("client target empty") << 0 << "--" << "" << "--" << 581;
    // A UDP slave with no target answers every sender.
    QTest::newRow("UDP target empty") << 2 << "--" << "" << "--" << 0;
    QTest::newRow("UDP target unset") << 2 << "--" << "--" << "--" << 0;
    // UDP may go without a target, but one that is given must still pass the dot check.
    QTest::newRow("UDP target without dot") << 2 << "--" << "localhost" << "--" << 581;
    QTest::newRow("target localhost") << 0 << "--" << "localhost" << "--" << 581;
    // Both addresses are wrong here; the local one is reported because it is checked first.
    QTest::newRow("local checked before target") << 0 << "1.2.3" << "--" << "--" << 579;
    QTest::newRow("server ignores target") << 1 << "--" << "--" << "--" << 0;
    // For a server the client address is checked instead of the target, and a malformed one shares
    // message 579 with the local address.
    QTest::newRow("server client 1.2.3") << 1 << "--" << "--" << "1.2.3" << 579;
    QTest::newRow("server client 256.1.1.1") << 1 << "--" << "--" << "256.1.1.1" << 579;
    QTest::newRow("server client valid") << 1 << "--" << "--" << "192.168.1.7" << 0;
    // The reverse case: a client never looks at the client address, so even junk passes.
    QTest::newRow("client ignores client IP") << 0 << "--" << "10.0.0.5" << "junk" << 0;
}

void TestLinkRules::addressChecksInOrder()
{
    QFETCH(int, nLinkMode);
    QFETCH(QString, strLocalIP);
    QFETCH(QString, strDesIP);
    QFETCH(QString, strCip);
    QFETCH(int, nMsgID);
    // The host's addresses are passed in as a fixed list, so the result does not depend on the
    // machine running the test.
    QCOMPARE(CheckNetAddrs(nLinkMode, strLocalIP, strDesIP, strCip, {"127.0.0.1", "192.168.1.2"}), nMsgID);
}

void TestLinkRules::newNetChannelTakesFirstFreeNumber_data()
{
    QTest::addColumn<QStringList>("objNames");
    QTest::addColumn<QString>("strName");

    // The lowest free number wins, not the highest plus one, which would give NET005 here.
    QTest::newRow("gap at 3") << QStringList{"NET001", "NET002", "NET004"} << "NET003";
    QTest::newRow("gap at 1") << QStringList{"NET002", "NET003"} << "NET001";
    QTest::newRow("none") << QStringList{} << "NET001";
    QTest::newRow("no gap") << QStringList{"NET001", "NET002"} << "NET003";
    // Counting on from the highest name would need a fourth digit; the search starts at 1 instead.
    QTest::newRow("four digits") << QStringList{"NET999"} << "NET001";
    // Fills NET001 to NET998 with the same three-digit padding, leaving 999 as the only free
    // three-digit number.
    QStringList objFull;
    for (int i = 1; i <= 998; ++i)
        objFull << QString::asprintf("NET%03d", i);
    QTest::newRow("998 listed") << objFull << "NET999";
}

void TestLinkRules::newNetChannelTakesFirstFreeNumber()
{
    QFETCH(QStringList, objNames);
    QFETCH(QString, strName);
    QCOMPARE(ProposeNetLinkName(objNames), strName);
}

void TestLinkRules::eventsCountInTheirCounter_data()
{
    QTest::addColumn<int>("nKind");
    QTest::addColumn<int>("nColumn"); // field index in LINK_COUNT_S order, -1 none

    QTest::newRow("error not counted") << 0 << -1;
    QTest::newRow("sent") << 1 << 0;
    QTest::newRow("received") << 2 << 1;
    // Kind numbers and field positions differ: kind 5 goes to field 2, while kind 3 goes to field
    // 3. The mapping has to be explicit.
    QTest::newRow("time-out") << 5 << 2;
    QTest::newRow("send failed") << 3 << 3;
    QTest::newRow("error reply") << 4 << 4;
    QTest::newRow("frame error") << 6 << 5;
    // Kinds 7, 8 and 9 all add to the one check error counter.
    QTest::newRow("check error") << 7 << 6;
    QTest::newRow("SN error") << 8 << 6;
    QTest::newRow("protocol error") << 9 << 6;
    QTest::newRow("denied request") << 10 << 7;
    QTest::newRow("line of text") << 11 << -1;
    QTest::newRow("unknown") << 77 << -1;
}

void TestLinkRules::eventsCountInTheirCounter()
{
    QFETCH(int, nKind);
    QFETCH(int, nColumn);
    // Declared without an initializer, so the zeros expected below rely on the struct setting its
    // own fields.
    LINK_COUNT_S stCount;
    // The return value tells whether the kind was counted at all, which matches a column other
    // than -1.
    QCOMPARE(CountLinkEvent(stCount, nKind), nColumn >= 0);
    // The order must match the column numbers in the table, and the loop bound below must match
    // the number of entries.
    const quint32 objFields[] = {stCount.nNormalSend, stCount.nNormalRecv, stCount.nTimeout, stCount.nFailedSend,
                                 stCount.nErrorReply, stCount.nErrorFrame, stCount.nErrorCheck, stCount.nDenied};
    // Looks at all eight counters, so an event that also lands in a second counter fails the test.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(objFields[i], quint32(i == nColumn ? 1 : 0));
}

void TestLinkRules::lossRateFromCounts_data()
{
    QTest::addColumn<quint32>("nSend");
    QTest::addColumn<quint32>("nRecv");
    QTest::addColumn<quint32>("nErrorReply");
    QTest::addColumn<quint32>("nLost");
    QTest::addColumn<QString>("strRate");

    // Lost is sent minus received minus error replies: 8 - 6 - 1 = 1, and 1 of 8 is 12.50%.
    QTest::newRow("8/6/1") << 8u << 6u << 1u << 1u << "12.50%";
    // With nothing sent the rate must be a plain zero, without a division by zero.
    QTest::newRow("nothing sent") << 0u << 0u << 0u << 0u << "0.00%";
    // An error reply is still an answer: 5 - 4 - 1 leaves nothing lost.
    QTest::newRow("answered all") << 5u << 4u << 1u << 0u << "0.00%";
    // 5 - 9 would wrap to a huge unsigned number, so the loss has to stop at zero.
    QTest::newRow("more answers than requests") << 5u << 9u << 0u << 0u << "0.00%";
    QTest::newRow("all lost") << 3u << 0u << 0u << 3u << "100.00%";
    QTest::newRow("one in three") << 3u << 2u << 0u << 1u << "33.33%";
    // Two counters whose sum wraps in 32 bits still count nothing lost.
    QTest::newRow("no wrap") << 10u << 0xFFFFFFF0u << 0x20u << 0u << "0.00%";
}

void TestLinkRules::lossRateFromCounts()
{
    QFETCH(quint32, nSend);
    QFETCH(quint32, nRecv);
    QFETCH(quint32, nErrorReply);
    QFETCH(quint32, nLost);
    QFETCH(QString, strRate);
    LINK_COUNT_S stCount;
    // Only these three fields are set. The time-out counter stays at zero even in rows that expect
    // losses, so the loss cannot be taken from it.
    stCount.nNormalSend = nSend;
    stCount.nNormalRecv = nRecv;
    stCount.nErrorReply = nErrorReply;
    QCOMPARE(LinkLossCount(stCount), nLost);
    QCOMPARE(LinkLossRateText(stCount), strRate);
}

void TestLinkRules::resetKeepsLossCurve()
{
    LINK_COUNT_S stCount;
    // Kinds 1 to 9 reach the seven counters summed below, check errors three times, so the sum is
    // 9 before the reset.
    for (int nKind = 1; nKind <= 9; ++nKind)
        CountLinkEvent(stCount, nKind);
    // The flag is a setting, not a count. It is set to true so that a reset which overwrites the
    // whole struct with defaults would be noticed if the default is false.
    stCount.bLossCurve = true;
    ResetLinkCount(stCount);
    QCOMPARE(stCount.nNormalSend + stCount.nNormalRecv + stCount.nTimeout + stCount.nFailedSend
                 + stCount.nErrorReply + stCount.nErrorFrame + stCount.nErrorCheck,
             0u);
    QVERIFY(stCount.bLossCurve);
}

QTEST_GUILESS_MAIN(TestLinkRules)
#include "tst_linkrules.moc"
