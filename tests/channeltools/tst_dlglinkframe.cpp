// The frame log window: lines fed by a scripted signal source and by the
// real port manager over 127.0.0.1, batching per tick, the line cap, the
// channel filter, the receive switch, colours, and the saved log file.

#include "app/msgtable.h"
#include "app/syspara.h"
#include "comm/portmgr.h"
#include "devcfgbasic/toastrecorder.h"
#include "mainwin/dlglinkframe.h"
#include "mainwin/framelogformat.h"
#include "model/portparastore.h"
#include "net/netfixture.h"
#include "net/scriptedserver.h"
#include "support/buildtree.h"
#include "support/gui/guitestenv.h"
#include "support/gui/scriptedprompts.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "support/peerprocess.h"
#include "widgets/dlgitemsel.h"
#include "widgets/kvtablewidget.h"

#include <QAction>
#include <QClipboard>
#include <QScrollBar>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The moment carried by every event these helpers emit. It is built in local time, so a line that
// prints local time starts with "[2024-05-06 07:08:09-010]" in whatever time zone the test runs.
qint64 FixedTime()
{
    return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)).toMSecsSinceEpoch();
}

// The view's lines as it shows them. A hidden log keeps its lines out of the
// view until it shows: the window is shown first.
QStringList ViewLines(CDlgLinkFrame &objDlg)
{
    // Showing is a side effect callers rely on: a check of a log that must stay hidden reads
    // TextView()->RowCount() directly, since this helper would end the hidden state.
    objDlg.show();
    QStringList lstLines;
    for (int nRow = 0; nRow < objDlg.TextView()->RowCount(); ++nRow)
        lstLines << objDlg.TextView()->RowText(nRow);
    return lstLines;
}

// The colour of each line of the view (invalid for a plain one).
QList<QColor> ViewColours(CDlgLinkFrame &objDlg)
{
    objDlg.show();
    QList<QColor> lstColours;
    for (int nRow = 0; nRow < objDlg.TextView()->RowCount(); ++nRow)
        lstColours << objDlg.TextView()->RowColour(nRow);
    return lstColours;
}

// A row of the view whose data names it: its line ends in the number's hex text.
FRAME_LOG_ROW_S NumberedRow(int nNumber)
{
    // Even numbers get kind 1 (SEND) and odd ones kind 2 (RECV). The data is the number's decimal
    // text, so 12 is stored as the two characters "12" and RowNumber can read it back.
    FRAME_LOG_ROW_S stRow;
    stRow.nTime = FixedTime();
    stRow.strPortName = "COM3";
    stRow.nKind = 1 + nNumber % 2;
    stRow.nTransMode = 0;
    stRow.objData = QByteArray::number(nNumber);
    return stRow;
}

// Consecutive rows starting at nFirst: NumberedRows(8, 3) gives 8, 9 and 10, so a second batch can
// continue the numbering of the first.
QVector<FRAME_LOG_ROW_S> NumberedRows(int nFirst, int nCount)
{
    QVector<FRAME_LOG_ROW_S> lstRows;
    for (int i = nFirst; i < nFirst + nCount; ++i)
        lstRows << NumberedRow(i);
    return lstRows;
}

// The number a row of the view was made from; -1 for no row.
int RowNumber(const CFrameLogView &objView, int nRow)
{
    // A row index out of range is allowed on purpose: callers pass SelectionFirst() straight in
    // and expect -1 when no line is selected any more. It works for rows built by NumberedRow,
    // whose data is a plain number.
    if (nRow < 0 || nRow >= objView.RowCount())
        return -1;
    return objView.Row(nRow).objData.toInt();
}

// Emits the port manager's own signal, so a frame reaches the log without a channel or a socket
// behind it. strLink names one connection of a server channel and stays empty for a frame that
// belongs to the channel itself.
void EmitFrame(const QString &strPort, int nKind, const QByteArray &objBytes, quint16 nAddr = 1,
               const QString &strLink = QString())
{
    emit CPortMgr::GetInstance()->siRecvDataRaw(strPort, nAddr, LINK_PROC_ERR_EN(nKind), FixedTime(), objBytes,
                                                strLink);
}

// A channel's state, as its port relays it among its frames.
void EmitState(const QString &strPort, quint16 nState)
{
    // The state travels as a single byte of payload, where EmitFrame carries frame bytes: 1 reads
    // as "Connected" in the log and 3 as "Fault". A state above 255 would lose its high bits here.
    emit CPortMgr::GetInstance()->siRecvDataRaw(strPort, 0, LINK_PORT_STATE, FixedTime(), QByteArray(1, char(nState)));
}

// Channels whose framing the log reads from the settings store, removed again afterwards.
class FramingChannels
{
public:
    // The three names cover the framings the line tests need: 902 is read as ASCII pairs, while
    // 901 and 903 put the first six bytes in brackets. Tests create this object before the log
    // window, so the settings outlive the window that looks them up.
    FramingChannels()
    {
        Add("NET901", 2);
        Add("NET902", 1);
        Add("NET903", 3);
    }
    // Removes exactly the names Add noted, so a later test finds the settings store without them
    // and an unknown channel stays unknown.
    ~FramingChannels()
    {
        for (const QString &strName : qAsConst(m_objNames))
            DeleteNetLinkCfg(strName);
    }

private:
    // Only stores the settings and opens nothing. The two free ports just make the channel's
    // parameters complete.
    void Add(const QString &strName, quint16 nTransMode)
    {
        NET_LINK_PARA_S stPara = NetChannel(strName, 2, nTransMode, peers::FreeUdpPort(), peers::FreeUdpPort());
        SetNetLinkCfg(stPara);
        m_objNames << strName;
    }
    // The channels stored so far, in the order they were added; the destructor deletes by this
    // list.
    QStringList m_objNames;
};

} // namespace

// Each test builds its own log window and feeds it through EmitFrame, EmitState, the recording
// slot or a real channel. Most call slTimerSaveCheck() by hand instead of waiting for the window's
// timer, so what is recorded and what is shown can be checked at separate moments. The view tests
// at the end use a CFrameLogView alone, without the window around it.
class TestDlgLinkFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void linesReadByChannelFraming_data();
    void linesReadByChannelFraming();
    void linesWaitForTheTick();
    void quietTickSleepsUntilTheNextLine();
    void colouredLinesKeepPeerMarkupAsText();
    void plainViewWhenColourIsOff();
    void lineAfterTheCapEmptiesTheView();
    void floodTicksShowAtMostTheCapInOrderWithTheirColour();
    void clearRestartsTheCount();
    void hiddenLogShowsItsLinesOnceShown();
    void logWantsOnlyTheLatestFramesWhileHidden();
    void receiveOffRecordsNothingAndPersists();
    void filterHidesFramesAndStateLines();
    void savedFileHasOneCrLfLinePerEvent();
    void floodPastTheCapWithinATickIsSavedWhole();
    void cancelledFolderChoiceSavesOnDesktop();
    void savesInOneSecondShareTheFile();
    void windowReportsVisibilityAndDocking();
    void badSaveFoldersAreReported_data();
    void badSaveFoldersAreReported();
    void realTcpChannelLogsItsTraffic();
    void viewCopiesWholeSelectedLines_data();
    void viewCopiesWholeSelectedLines();
    void viewFollowsTheEndUnlessScrolledBack_data();
    void viewFollowsTheEndUnlessScrolledBack();
    void viewScrollsToTheEndOfTheWidestLine_data();
    void viewScrollsToTheEndOfTheWidestLine();
    void screenshots();

private:
    quint32 m_nSavedSwitch = 2;
};

void TestDlgLinkFrame::initTestCase()
{
    InitGuiTestLook();
    RegisterRuntimeMetaTypes();
    m_nSavedSwitch = g_stSysPara.SwitchRecvFrame;
}

// Runs before each test and each data row. A log window takes its Receive state from this switch
// when it is built, so a test that stopped halfway with Receive off would otherwise leave the next
// window deaf.
void TestDlgLinkFrame::init()
{
    g_stSysPara.SwitchRecvFrame = 2;
}

// Each row gives one event and the exact line it must become. The port name picks the framing
// through the stored settings, bRaw stands for the Raw action, and strLink is the connection named
// in round brackets after the channel.
void TestDlgLinkFrame::linesReadByChannelFraming_data()
{
    QTest::addColumn<QString>("strPort");
    QTest::addColumn<int>("nKind");
    QTest::addColumn<QByteArray>("objBytes");
    QTest::addColumn<bool>("bRaw");
    QTest::addColumn<QString>("strLine");
    QTest::addColumn<QString>("strLink");

    const QString strTime = "[2024-05-06 07:08:09-010]";
    QTest::newRow("RTU send") << "COM3" << 1 << QByteArray::fromHex("01030000000ac5cd") << false
                              << strTime + "COM3-SEND:01 03 00 00 00 0a c5 cd" << "";
    QTest::newRow("TCP bracket") << "NET901" << 2 << QByteArray::fromHex("000100000005010302") << false
                                 << strTime + "NET901-RECV:[00 01 00 00 00 05] 01 03 02" << "";
    // Three bytes take 8 characters and the bracket is padded to the 17 that six bytes would need
    // (6 * 3 - 1), which is where the 9 spaces come from.
    QTest::newRow("TCP short padded") << "NET903" << 6 << QByteArray::fromHex("000102") << false
                                      << strTime + "NET903-RECV[Frame Error]:[00 01 02         ]" << "";
    // After the colon the characters are grouped in twos, and CR and LF are written as /r/n so
    // that they cannot break the log line.
    QTest::newRow("ASCII pairs") << "NET902" << 1 << QByteArray(":01030000000AF2\r\n") << false
                                 << strTime + "NET902-SEND:: 01 03 00 00 00 0A F2 /r/n" << "";
    // With Raw on, the same channel's frame is shown as the hex of its bytes: the colon becomes 3a
    // and the digits 30 31.
    QTest::newRow("ASCII raw bytes") << "NET902" << 1 << QByteArray(":01\r\n") << true
                                     << strTime + "NET902-SEND:3a 30 31 0d 0a" << "";
    QTest::newRow("unknown channel reads as RTU") << "NOSUCH" << 2 << QByteArray::fromHex("0102") << false
                                                  << strTime + "NOSUCH-RECV:01 02" << "";
    QTest::newRow("denied request") << "NET901" << 10 << QByteArray::fromHex("000100000006010600010001") << false
                                     << strTime + "NET901-RECV[Denied]:[00 01 00 00 00 06] 01 06 00 01 00 01" << "";
    QTest::newRow("kind 13") << "COM3" << 13 << QByteArray::fromHex("ff") << false
                             << strTime + "COM3-Unknown Type:ff" << "";
    // Pairing goes by position, not by meaning: "<b>&x" falls into "<b", ">&" and a lone "x". The
    // characters must come out as they are, not as entities or as bold text.
    QTest::newRow("markup in ASCII frame") << "NET902" << 2 << QByteArray(":<b>&x") << false
                                           << strTime + "NET902-RECV:: <b >& x" << "";
    // The explicit length keeps the leading NUL; built from the literal alone, the array would end
    // before its first byte.
    QTest::newRow("NUL in hex frame") << "COM3" << 2 << QByteArray("\0\x01", 2) << false
                                      << strTime + "COM3-RECV:00 01" << "";
    // A server channel's frame names the master's connection it belongs to.
    QTest::newRow("frame of one of a server's masters")
        << "NET901" << 1 << QByteArray::fromHex("000100000005010302") << false
        << strTime + "NET901(127.0.0.1:50123)-SEND:[00 01 00 00 00 05] 01 03 02" << "127.0.0.1:50123";
    // Raw also drops the brackets of a TCP channel. The link text brings square brackets of its
    // own around the IPv6 address, and these must stay.
    QTest::newRow("IPv6 master") << "NET901" << 2 << QByteArray::fromHex("0001") << true
                                 << strTime + "NET901([::1]:40000)-RECV:00 01" << "[::1]:40000";
}

// Comparing with a one-element list checks the text and also that a single event adds no second
// line.
void TestDlgLinkFrame::linesReadByChannelFraming()
{
    QFETCH(QString, strPort);
    QFETCH(int, nKind);
    QFETCH(QByteArray, objBytes);
    QFETCH(bool, bRaw);
    QFETCH(QString, strLine);
    QFETCH(QString, strLink);
    LanguageScope objEnglish(1);
    FramingChannels objChannels;
    CDlgLinkFrame objDlg;
    // The Raw choice is set before the frame is emitted, so the result does not depend on whether
    // the log reads it while recording or at the tick.
    objDlg.RawAction()->setChecked(bRaw);
    EmitFrame(strPort, nKind, objBytes, 1, strLink);
    objDlg.slTimerSaveCheck();
    QCOMPARE(ViewLines(objDlg), QStringList{strLine});
}

// The window is shown first, so what holds the lines back is the wait for the tick and not the
// hidden state.
void TestDlgLinkFrame::linesWaitForTheTick()
{
    LanguageScope objEnglish(1);
    CDlgLinkFrame objDlg;
    objDlg.show();
    for (int i = 0; i < 5; ++i)
        EmitFrame("COM3", 1, QByteArray(1, char(i)));
    EmitState("COM3", 1);
    // Nothing since the first frame has run the event loop, so the window's own timer had no
    // chance to tick: the lines are recorded but not yet in the view.
    QVERIFY(ViewLines(objDlg).isEmpty());
    objDlg.slTimerSaveCheck();
    // A row per line, and no empty line before the first.
    QCOMPARE(ViewLines(objDlg).size(), 6);
    QCOMPARE(objDlg.TextView()->RowCount(), 6);
    QCOMPARE(ViewLines(objDlg).last(), QString("[2024-05-06 07:08:09-010]COM3-Connected"));
    // A tick with nothing new must leave the view alone: still the five frames and the state line.
    objDlg.slTimerSaveCheck();
    QCOMPARE(ViewLines(objDlg).size(), 6);
    EmitFrame("COM3", 2, QByteArray(1, char(9)));
    objDlg.slTimerSaveCheck();
    QCOMPARE(objDlg.TextView()->RowCount(), 7);
    QCOMPARE(ViewLines(objDlg).last(), QString("[2024-05-06 07:08:09-010]COM3-RECV:09"));
}

void TestDlgLinkFrame::quietTickSleepsUntilTheNextLine()
{
    // The window's own tick: it stops once it finds nothing, and a line
    // coming later still shows within a tick.
    LanguageScope objEnglish(1);
    CDlgLinkFrame objDlg;
    EmitFrame("COM3", 1, QByteArray(1, char(1)));
    // Unlike the tests that tick by hand, this one lets QTRY_COMPARE run the event loop, so the
    // window's timer does the work.
    QTRY_COMPARE(ViewLines(objDlg).size(), 1);
    // Three tick lengths give the timer time to find nothing and stop. The next frame must then
    // start it again, or the second wait runs into its timeout.
    QTest::qWait(3 * CDlgLinkFrame::TICK_MS);
    EmitFrame("COM3", 2, QByteArray(1, char(2)));
    QTRY_COMPARE(ViewLines(objDlg).size(), 2);
    QCOMPARE(ViewLines(objDlg).last(), QString("[2024-05-06 07:08:09-010]COM3-RECV:02"));
}

void TestDlgLinkFrame::colouredLinesKeepPeerMarkupAsText()
{
    LanguageScope objEnglish(1);
    FramingChannels objChannels;
    CDlgLinkFrame objDlg;
    // Goes straight to the recording slot because EmitState can carry one state byte only, while
    // this line needs a text that tries to close and reopen a font tag.
    objDlg.slRecordLinkData("NET902", 0, LINK_PROC_ERR_EN(FRAME_KIND_STATE), FixedTime(),
                            QByteArray(":</font><font color=\"#FFFFFF\">x"));
    EmitFrame("COM<3>&", 1, QByteArray::fromHex("01"));
    EmitState("COM3", 3);
    objDlg.slTimerSaveCheck();
    const QStringList objLines = ViewLines(objDlg);
    QCOMPARE(objLines.size(), 3);
    QVERIFY(objLines.at(0).contains("</font><font color=\"#FFFFFF\">"));
    // A port name with markup characters must also survive as plain text.
    QCOMPARE(objLines.at(1), QString("[2024-05-06 07:08:09-010]COM<3>&-SEND:01"));

    // Each line keeps its kind's colour, the peer's markup restyles nothing.
    QCOMPARE(ViewColours(objDlg), (QList<QColor>{QColor("#FF0000"), QColor("#0000FF"), QColor("#FF0000")}));
}

void TestDlgLinkFrame::plainViewWhenColourIsOff()
{
    LanguageScope objEnglish(1);
    CDlgLinkFrame objDlg;
    // Colour is switched off before the frames arrive, so both lines must come out plain. QColor()
    // is the invalid colour the view gives for a line without one.
    objDlg.ColorAction()->setChecked(false);
    EmitFrame("COM3", 1, QByteArray::fromHex("0103"));
    EmitFrame("COM3", 2, QByteArray::fromHex("0104"));
    objDlg.slTimerSaveCheck();
    QCOMPARE(ViewLines(objDlg), (QStringList{"[2024-05-06 07:08:09-010]COM3-SEND:01 03",
                                             "[2024-05-06 07:08:09-010]COM3-RECV:01 04"}));
    QCOMPARE(ViewColours(objDlg), (QList<QColor>{QColor(), QColor()}));
}

// Fills the view to exactly its cap, then adds one line. It compares the count and the hex ending
// only, so it needs no fixed language.
void TestDlgLinkFrame::lineAfterTheCapEmptiesTheView()
{
    CDlgLinkFrame objDlg;
    for (int i = 0; i < CDlgLinkFrame::MAX_VIEW_LINES; ++i) {
        EmitFrame("COM3", 1, QByteArray::number(i));
        if (i % 500 == 499)
            objDlg.slTimerSaveCheck();
    }
    QCOMPARE(ViewLines(objDlg).size(), CDlgLinkFrame::MAX_VIEW_LINES);
    EmitFrame("COM3", 2, QByteArray("last"));
    // The view is emptied as soon as the extra line is recorded, not at the next tick; the line
    // itself follows with that tick.
    QVERIFY(ViewLines(objDlg).isEmpty());
    objDlg.slTimerSaveCheck();
    QCOMPARE(ViewLines(objDlg).size(), 1);
    QVERIFY(ViewLines(objDlg).first().endsWith(FrameHexText("last")));
}

void TestDlgLinkFrame::floodTicksShowAtMostTheCapInOrderWithTheirColour()
{
    // A tick of a flood holds more lines than the cap: the view is emptied at
    // the 2001st line, the tick's lines before it with it, so the view never
    // holds more than the cap; the lines from that one on follow at the tick
    // in order, each in its colour.
    LanguageScope objEnglish(1);
    CDlgLinkFrame objDlg;
    objDlg.show();
    // The number's parity chooses the kind, and the lambda below derives text and colour from the
    // same parity, so a line shown out of place or in its neighbour's colour fails the comparison.
    const auto flood = [](int nFirst, int nCount) {
        for (int i = nFirst; i < nFirst + nCount; ++i)
            EmitFrame("COM3", 1 + i % 2, QByteArray::number(i));
    };
    // The line texts and their colours for a run of numbers: even ones are SEND in blue, odd ones
    // RECV in green.
    const auto expected = [](int nFirst, int nCount) {
        QStringList lstLines;
        QList<QColor> lstColours;
        for (int i = nFirst; i < nFirst + nCount; ++i) {
            lstLines << QString("[2024-05-06 07:08:09-010]COM3-%1%2")
                            .arg(i % 2 ? "RECV:" : "SEND:", FrameHexText(QByteArray::number(i)));
            lstColours << QColor(i % 2 ? "#006400" : "#0000FF");
        }
        return qMakePair(lstLines, lstColours);
    };
    flood(0, 2500);
    objDlg.slTimerSaveCheck();
    QCOMPARE(ViewLines(objDlg), expected(2000, 500).first);
    QCOMPARE(ViewColours(objDlg), expected(2000, 500).second);
    QCOMPARE(objDlg.LineCount(), 499);

    // 1,502 more lines pass the cap again, with lines of the tick before
    // still shown: the view holds the lines from the one past the cap on.
    flood(2500, 1600);
    objDlg.slTimerSaveCheck();
    QCOMPARE(ViewLines(objDlg), expected(4001, 99).first);
    QCOMPARE(ViewColours(objDlg), expected(4001, 99).second);
    QCOMPARE(objDlg.LineCount(), 98);

    // Below the cap a tick's lines go after the ones shown.
    flood(4100, 10);
    objDlg.slTimerSaveCheck();
    // The 99 rows left by the second flood plus these 10 give 4001 to 4109.
    QCOMPARE(ViewLines(objDlg), expected(4001, 109).first);
}

void TestDlgLinkFrame::clearRestartsTheCount()
{
    CDlgLinkFrame objDlg;
    for (int i = 0; i < 1500; ++i)
        EmitFrame("COM3", 1, QByteArray(1, 'a'));
    objDlg.slTimerSaveCheck();
    objDlg.ClearAction()->trigger();
    QVERIFY(ViewLines(objDlg).isEmpty());
    QCOMPARE(objDlg.LineCount(), 0);
    for (int i = 0; i < 1500; ++i)
        EmitFrame("COM3", 1, QByteArray(1, 'a'));
    objDlg.slTimerSaveCheck();
    QCOMPARE(ViewLines(objDlg).size(), 1500);
}

void TestDlgLinkFrame::hiddenLogShowsItsLinesOnceShown()
{
    // While hidden (and writing no file) the view is not built and no tick
    // runs; once shown it holds the lines since it was last emptied, in
    // order and in their colours, and Clear empties it too.
    LanguageScope objEnglish(1);
    // The text expected for line i, by the same parity rule as the frames emitted below.
    const auto line = [](int i) {
        return QString("[2024-05-06 07:08:09-010]COM3-%1%2")
            .arg(i % 2 ? "RECV:" : "SEND:", FrameHexText(QByteArray::number(i)));
    };
    CDlgLinkFrame objDlg;
    for (int i = 0; i < 2100; ++i)
        EmitFrame("COM3", 1 + i % 2, QByteArray::number(i));
    // Long enough for two ticks, had a timer been running. The row count is then read directly,
    // because ViewLines would show the window and build the view.
    QTest::qWait(2 * CDlgLinkFrame::TICK_MS);
    QCOMPARE(objDlg.TextView()->RowCount(), 0);
    QStringList lstExpected;
    QList<QColor> lstColours;
    // The 2001st line emptied the view and is its first.
    for (int i = CDlgLinkFrame::MAX_VIEW_LINES; i < 2100; ++i) {
        lstExpected << line(i);
        lstColours << QColor(i % 2 ? "#006400" : "#0000FF");
    }
    QCOMPARE(ViewLines(objDlg), lstExpected);
    QCOMPARE(ViewColours(objDlg), lstColours);

    // Shown, lines wait for the tick; hidden again, they wait for the next showing.
    EmitFrame("COM3", 1, QByteArray::number(2100));
    objDlg.hide();
    EmitFrame("COM3", 2, QByteArray::number(2101));
    objDlg.slTimerSaveCheck();
    QCOMPARE(objDlg.TextView()->RowCount(), 100);
    objDlg.show();
    // The << also appends to lstExpected itself; it is not compared again after this.
    QCOMPARE(ViewLines(objDlg), lstExpected << line(2100) << line(2101));

    objDlg.hide();
    EmitFrame("COM3", 1, QByteArray::number(2102));
    objDlg.ClearAction()->trigger();
    QVERIFY(ViewLines(objDlg).isEmpty());
}

void TestDlgLinkFrame::logWantsOnlyTheLatestFramesWhileHidden()
{
    // Hidden, writing no file and with Receive on, the log wants only the
    // latest frames once shown: the relay keeps them meanwhile. Shown or
    // writing a file, it wants every frame.
    CPortMgr *pMgr = CPortMgr::GetInstance();
    // The port manager is one object shared by the whole test program, so claims are counted from
    // where they stood before this window.
    const int nBefore = pMgr->LatestOnlyFrameListeners();
    const auto claimed = [&] { return pMgr->LatestOnlyFrameListeners() - nBefore; };
    QTemporaryDir objDir;
    ScriptedPrompts objPrompts;
    objPrompts.answerPath(PROMPT_OPEN_FOLDER, objDir.path());
    {
        CDlgLinkFrame objDlg;
        QVERIFY(objDlg.RecvAction()->isChecked());
        QCOMPARE(claimed(), 1);
        objDlg.show();
        QCOMPARE(claimed(), 0);
        // From here the window writes a file, and that alone must keep the claim away: hiding it
        // three lines on changes nothing until Save is switched off.
        objDlg.SaveAction()->trigger();
        QVERIFY(!objDlg.LogFilePath().isEmpty());
        QCOMPARE(claimed(), 0);
        objDlg.hide();
        QCOMPARE(claimed(), 0);
        objDlg.SaveAction()->trigger();
        QCOMPARE(claimed(), 1);
        // With Receive off the hidden log wants no frames at all, not even the latest, so the
        // claim goes; switching Receive on again brings it back.
        objDlg.RecvAction()->trigger();
        QCOMPARE(claimed(), 0);
        objDlg.RecvAction()->trigger();
        QCOMPARE(claimed(), 1);
        objDlg.show();
        QCOMPARE(claimed(), 0);
    }
    // The window was shown when it was destroyed and held no claim then, so its end must not take
    // the count below the start.
    QCOMPARE(claimed(), 0);
    {
        // Gone while hidden: its claim goes with it.
        CDlgLinkFrame objDlg;
        QCOMPARE(claimed(), 1);
    }
    QCOMPARE(claimed(), 0);
}

void TestDlgLinkFrame::receiveOffRecordsNothingAndPersists()
{
    QTemporaryDir objDir;
    ScriptedPrompts objPrompts;
    objPrompts.answerPath(PROMPT_OPEN_FOLDER, objDir.path());
    CDlgLinkFrame objDlg;
    QVERIFY(objDlg.RecvAction()->isChecked());
    // Saving is started first so that the test covers both places a line could end up, the view
    // and the file.
    objDlg.SaveAction()->trigger();
    QVERIFY(!objDlg.LogFilePath().isEmpty());

    objDlg.RecvAction()->trigger();
    QVERIFY(!objDlg.RecvAction()->isChecked());
    // The action writes the shared setting at once, which is how the window built further down
    // comes to start with Receive off.
    QCOMPARE(g_stSysPara.SwitchRecvFrame, 0u);
    EmitFrame("COM3", 1, QByteArray::fromHex("01"));
    EmitState("COM3", 1);
    objDlg.slTimerSaveCheck();
    QVERIFY(ViewLines(objDlg).isEmpty());
    // Ends the saving before the size is read, so that the size covers whatever the window had
    // written. An empty file shows that neither the frame nor the state line got there.
    objDlg.SaveAction()->trigger();
    QCOMPARE(QFileInfo(objDir.filePath(QDir(objDir.path()).entryList(QDir::Files).value(0))).size(), 0);

    // A window built later starts with Receive off, not connected at all.
    CDlgLinkFrame objLater;
    QVERIFY(!objLater.RecvAction()->isChecked());
    QCOMPARE(g_stSysPara.SwitchRecvFrame, 0u);
    // Switching Receive on puts the setting back to 2 and must connect a window that was built
    // unconnected; the single line below proves that it now listens.
    objLater.RecvAction()->trigger();
    QCOMPARE(g_stSysPara.SwitchRecvFrame, 2u);
    EmitFrame("COM3", 1, QByteArray::fromHex("01"));
    objLater.slTimerSaveCheck();
    QCOMPARE(ViewLines(objLater).size(), 1);
}

// Uses channels registered with the port manager, because the filter dialog offers the manager's
// channels and made-up port names would not be listed. Both the list offered and its effect on
// later lines are checked.
void TestDlgLinkFrame::filterHidesFramesAndStateLines()
{
    PortMgrScope objScope;
    ResultSink objSink;
    objScope.AddChannel(NetChannel("NET001", 2, 2, peers::FreeUdpPort(), peers::FreeUdpPort()));
    objScope.AddChannel(NetChannel("NET002", 2, 2, peers::FreeUdpPort(), peers::FreeUdpPort()));
    QVERIFY(objScope.Mgr()->RegDevice("NET001", PORT_WORK_MASTER, &objSink));
    QVERIFY(objScope.Mgr()->RegDevice("NET002", PORT_WORK_MASTER, &objSink));
    QTRY_COMPARE(objScope.Mgr()->GetPortState("NET002"), quint16(PORT_STATE_CONNECTED));

    LanguageScope objEnglish(1);
    CDlgLinkFrame objDlg;
    // Opening the two channels may leave state lines of their own. They are let in, shown by a
    // tick and cleared away, so that the counts below cover the emitted events alone.
    QCoreApplication::processEvents();
    objDlg.slTimerSaveCheck();
    objDlg.ClearAction()->trigger();

    QList<SEL_ITEM_S> objOffered;
    ScriptedPrompts objPrompts;
    // The handler runs inside FilterAction()->trigger(), while the dialog is open. It copies out
    // what is offered, unticks row 1 (NET002; the tick box is in column 2) and accepts.
    objPrompts.onDialog([&](QDialog *pDialog) {
        auto *pSel = qobject_cast<CDlgItemSel *>(pDialog);
        pSel->GetItems(objOffered);
        pSel->Table()->SetCellChecked(1, 2, false);
        pSel->accept();
        return int(QDialog::Accepted);
    });
    objDlg.FilterAction()->trigger();
    QCOMPARE(objOffered.size(), 2);
    QCOMPARE(objOffered.at(0).strID, QString("1"));
    QCOMPARE(objOffered.at(1).strName, QString("NET002"));
    QVERIFY(objOffered.at(1).bChecked);

    EmitFrame("NET001", 1, QByteArray::fromHex("01"));
    EmitFrame("NET002", 1, QByteArray::fromHex("02"));
    // A frame of one connection of NET002 is shown under a longer name, with the address in
    // brackets. The filter must go by the channel and hide it as well.
    EmitFrame("NET002", 1, QByteArray::fromHex("03"), 1, "127.0.0.1:50123");
    EmitState("NET002", 3);
    EmitState("NET001", 3);
    objDlg.slTimerSaveCheck();
    const QStringList objLines = ViewLines(objDlg);
    // Of five events, the three of NET002 are hidden. What remains is NET001's frame, then its
    // state line, in the order they came.
    QCOMPARE(objLines.size(), 2);
    QVERIFY(objLines.at(0).contains("NET001-SEND:"));
    QVERIFY(objLines.at(1).contains("NET001-Fault"));

    // Ticked again, the channel is shown again.
    bool bWasHidden = false;
    objPrompts.onDialog([&](QDialog *pDialog) {
        auto *pSel = qobject_cast<CDlgItemSel *>(pDialog);
        // Read before the box is ticked again: the reopened dialog must show the choice made the
        // first time, not a fresh list with everything ticked.
        bWasHidden = !pSel->Table()->IsCellChecked(1, 2);
        pSel->Table()->SetCellChecked(1, 2, true);
        pSel->accept();
        return int(QDialog::Accepted);
    });
    objDlg.FilterAction()->trigger();
    QVERIFY(bWasHidden);
    EmitState("NET002", 1);
    objDlg.slTimerSaveCheck();
    QVERIFY(ViewLines(objDlg).last().contains("NET002-Connected"));
    QCOMPARE(objPrompts.unexpected(), 0);
}

// Writes awkward frames to a file, closes it and lets a separate script check the file against the
// number of events, so the check does not lean on the code that wrote it.
void TestDlgLinkFrame::savedFileHasOneCrLfLinePerEvent()
{
    QTemporaryDir objDir;
    LanguageScope objEnglish(1);
    FramingChannels objChannels;
    ScriptedPrompts objPrompts;
    objPrompts.answerPath(PROMPT_OPEN_FOLDER, objDir.path());
    CDlgLinkFrame objDlg;
    objDlg.SaveAction()->trigger();
    const QString strPath = objDlg.LogFilePath();
    QVERIFY(!strPath.isEmpty());
    // The view's placeholder text holds the chosen folder while it is empty; the next folder
    // prompt starts from it.
    QCOMPARE(objDlg.TextView()->placeholderText(), objDir.path());

    int nEvents = 0;
    // The frames are a plain RTU one, an ASCII one whose own CR LF must not split its line, one
    // with a NUL, bytes that are not UTF-8 and markup characters, and an empty one that still has
    // to make a line.
    const QList<QByteArray> objFrames = {QByteArray::fromHex("01030000000ac5cd"), QByteArray(":0103\r\n"),
                                         QByteArray("\0\xff\xfe<&>", 6), QByteArray()};
    for (int nRound = 0; nRound < 3; ++nRound) {
        for (const QByteArray &objFrame : objFrames) {
            // The rounds use kinds 1, 2 and 3, and the middle one goes through the ASCII channel.
            // That is where the NET902-RECV line looked for at the end comes from.
            EmitFrame(nRound == 1 ? "NET902" : "COM3", 1 + nRound, objFrame);
            ++nEvents;
        }
        EmitState("NET901", 0);
        ++nEvents;
        objDlg.slTimerSaveCheck();
    }
    // A state text that is not UTF-8 still writes a UTF-8 file.
    objDlg.slRecordLinkData("COM3", 0, LINK_PROC_ERR_EN(FRAME_KIND_STATE), FixedTime(), QByteArray("\xff\xfe"));
    ++nEvents;
    objDlg.slTimerSaveCheck();
    // Save is switched off before the script runs, so it reads a finished file. By now nEvents is
    // 16: three rounds of four frames and a state, plus the odd text.
    objDlg.SaveAction()->trigger();
    QVERIFY(objDlg.LogFilePath().isEmpty());

    QProcess objCheck;
    objCheck.start("python3",
                   {buildtree::SourceFile("tests/channeltools/checkframelog.py"), strPath, QString::number(nEvents)});
    QVERIFY(objCheck.waitForFinished(10000));
    QVERIFY2(objCheck.exitCode() == 0, objCheck.readAllStandardError().constData());

    // The file keeps the raw characters of the ASCII frame, not its escaped form.
    QFile objFile(strPath);
    QVERIFY(objFile.open(QIODevice::ReadOnly));
    const QByteArray objSaved = objFile.readAll();
    const QString strText = QString::fromUtf8(objSaved.constData(), objSaved.size());
    // Searching with the trailing CR LF shows that the frame's own line end was written as /r/n
    // and that the real one comes right after it.
    QVERIFY2(strText.contains("NET902-RECV:: 01 03 /r/n\r\n"), qPrintable(strText));
    QVERIFY(!strText.contains("&lt;"));
}

// The numbering of the frames runs on across both ticks, so a frame line's position in the file is
// also the number it must carry.
void TestDlgLinkFrame::floodPastTheCapWithinATickIsSavedWhole()
{
    // The view keeps at most its cap of lines, but the saved file keeps every
    // event: ticks of a flood with more frames than the cap, state lines among
    // them, all reach the file, in order.
    QTemporaryDir objDir;
    LanguageScope objEnglish(1);
    ScriptedPrompts objPrompts;
    objPrompts.answerPath(PROMPT_OPEN_FOLDER, objDir.path());
    CDlgLinkFrame objDlg;
    objDlg.SaveAction()->trigger();
    const QString strPath = objDlg.LogFilePath();
    QVERIFY(!strPath.isEmpty());

    int nFrames = 0;
    int nStates = 0;
    for (const int nTickFrames : {CDlgLinkFrame::MAX_VIEW_LINES + 1, 5000}) {
        // One tick: nothing returns to the event loop until the flood is recorded.
        for (int i = 0; i < nTickFrames; ++i, ++nFrames) {
            EmitFrame("COM3", 1 + nFrames % 2, QByteArray::number(nFrames));
            // Puts a state line after frames 500, 1500 and so on: two in the first tick and five
            // in the second, so 7 state lines among 7001 frame lines.
            if (i % 1000 == 500) {
                EmitState("NET901", 0);
                ++nStates;
            }
        }
        // The tick comes from the window's own timer; the view is emptied for the next one.
        QTRY_VERIFY(!ViewLines(objDlg).isEmpty());
        // Without this the view would still hold lines of the first tick, and the wait in the
        // second round would end before its own tick had run.
        objDlg.ClearAction()->trigger();
    }
    objDlg.SaveAction()->trigger();
    QVERIFY(objDlg.LogFilePath().isEmpty());

    QFile objFile(strPath);
    QVERIFY(objFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> lstLines = objFile.readAll().split('\n');
    int nFrameLines = 0;
    int nStateLines = 0;
    // Keeps the number of the first frame line that does not end in its expected hex, so that a
    // failure names the place where lost or swapped lines begin.
    int nFirstMisplaced = -1;
    for (const QByteArray &objLine : lstLines) {
        if (objLine.contains("COM3-SEND:") || objLine.contains("COM3-RECV:")) {
            const QByteArray objExpected = FrameHexText(QByteArray::number(nFrameLines)).toUtf8();
            // Splitting at LF leaves the CR at the end of each line; trimming takes it off so that
            // the ending can be compared.
            if (nFirstMisplaced < 0 && !objLine.trimmed().endsWith(objExpected))
                nFirstMisplaced = nFrameLines;
            ++nFrameLines;
        } else if (objLine.contains("NET901-")) {
            ++nStateLines;
        }
    }
    QCOMPARE(nFrameLines, nFrames);
    QCOMPARE(nStateLines, nStates);
    QCOMPARE(nFirstMisplaced, -1);
}

void TestDlgLinkFrame::cancelledFolderChoiceSavesOnDesktop()
{
    QTemporaryDir objHome;
    const QByteArray objOldHome = qgetenv("HOME");
    // The desktop folder is looked up through HOME, so pointing it at a temporary folder keeps the
    // test's log files off the real desktop. The old value is put back once the window is gone.
    qputenv("HOME", objHome.path().toUtf8());
    // Without a desktop folder the home folder would stand in for it.
    QVERIFY(QDir(objHome.path()).mkpath("Desktop"));
    QCOMPARE(GetDesktopPath(), QDir(objHome.path()).filePath("Desktop"));
    {
        ScriptedPrompts objPrompts;
        // An empty path is what a cancelled folder prompt returns.
        objPrompts.answerPath(PROMPT_OPEN_FOLDER, QString());
        CDlgLinkFrame objDlg;
        // Stands for a folder chosen earlier: the prompt must offer it as its starting folder, as
        // the first strInfo below shows.
        objDlg.TextView()->setPlaceholderText(objHome.path());
        objDlg.SaveAction()->trigger();
        QCOMPARE(QFileInfo(objDlg.LogFilePath()).absolutePath(), GetDesktopPath());
        objDlg.SaveAction()->trigger();
        objDlg.SaveAction()->trigger();
        // Three triggers start, stop and start the saving, and only the starts ask for a folder.
        // The second prompt begins at the desktop because that is where the first saving really
        // went.
        QCOMPARE(objPrompts.seen().size(), 2);
        QCOMPARE(objPrompts.seen().at(0).strInfo, objHome.path());
        QCOMPARE(objPrompts.seen().at(1).strInfo, GetDesktopPath());
    }
    qputenv("HOME", objOldHome);
}

// A log file's name is made from its folder and the time to the second, so saving again at once
// gives the same path. The second saving must add to that file: if it started the file afresh, the
// first frame's line would be lost and one CR LF would be left instead of two.
void TestDlgLinkFrame::savesInOneSecondShareTheFile()
{
    QTemporaryDir objDir;
    ScriptedPrompts objPrompts;
    CDlgLinkFrame objDlg;
    // Retried until both openings fall in one second.
    for (int nTry = 0; nTry < 5; ++nTry) {
        for (int i = 0; i < 2; ++i)
            objPrompts.answerPath(PROMPT_OPEN_FOLDER, objDir.path());
        objDlg.SaveAction()->trigger();
        const QString strFirst = objDlg.LogFilePath();
        EmitFrame("COM3", 1, QByteArray::fromHex("01"));
        objDlg.slTimerSaveCheck();
        objDlg.SaveAction()->trigger();
        objDlg.SaveAction()->trigger();
        EmitFrame("COM3", 2, QByteArray::fromHex("02"));
        objDlg.slTimerSaveCheck();
        const QString strSecond = objDlg.LogFilePath();
        objDlg.SaveAction()->trigger();
        // The second changed between the two openings, so there are two files and nothing to learn
        // about sharing; try again.
        if (strFirst != strSecond)
            continue;
        QFile objFile(strFirst);
        QVERIFY(objFile.open(QIODevice::ReadOnly));
        QCOMPARE(objFile.readAll().count("\r\n"), 2);
        return;
    }
    QFAIL("two saves never fell in one second");
}

// Showing and hiding report true, then false. The dock action toggles: its first trigger reports
// true for the window popped out, its second false for it docked again.
void TestDlgLinkFrame::windowReportsVisibilityAndDocking()
{
    CDlgLinkFrame objDlg;
    QSignalSpy objVisible(&objDlg, &CDlgLinkFrame::siWindVisible);
    QSignalSpy objPopup(&objDlg, &CDlgLinkFrame::siCtrlWindPopup);
    objDlg.show();
    objDlg.hide();
    QCOMPARE(objVisible.size(), 2);
    QCOMPARE(objVisible.at(0).first().toBool(), true);
    QCOMPARE(objVisible.at(1).first().toBool(), false);
    objDlg.DockAction()->trigger();
    objDlg.DockAction()->trigger();
    QCOMPARE(objPopup.size(), 2);
    QCOMPARE(objPopup.at(0).first().toBool(), true);
    QCOMPARE(objPopup.at(1).first().toBool(), false);
}

// Two ways for a save to fail, each in English (language 1) and Chinese (language 0), as the toast
// follows the current language.
void TestDlgLinkFrame::badSaveFoldersAreReported_data()
{
    QTest::addColumn<QString>("strCase");
    QTest::addColumn<int>("nLanguage");
    QTest::addColumn<QString>("strToast");
    QTest::newRow("missing folder") << "missing" << 1 << "Invalid storage path.";
    QTest::newRow("file cannot be created") << "blocked" << 1 << "Storage file create failed.";
    QTest::newRow("missing folder, Chinese") << "missing" << 0 << "存储路径无效。";
    QTest::newRow("file cannot be created, Chinese") << "blocked" << 0 << "存储文件创建失败。";
}

void TestDlgLinkFrame::badSaveFoldersAreReported()
{
    QFETCH(QString, strCase);
    QFETCH(int, nLanguage);
    QFETCH(QString, strToast);
    LanguageScope objLang(nLanguage);
    QTemporaryDir objDir;
    // This folder is never created inside the temporary one, which makes it the missing case.
    QString strFolder = objDir.filePath("gone");
    if (strCase == "blocked") {
        // A folder stands where the file would go, whatever the second.
        strFolder = objDir.path();
        // Folders are made under the file names of this second and the next four, so opening the
        // log file fails even when the clock moves on before Save is triggered.
        const QDateTime objNow = QDateTime::currentDateTime();
        for (int i = 0; i < 5; ++i)
            QVERIFY(QDir().mkpath(FrameLogFileName(strFolder, objNow.addSecs(i))));
    }
    ToastRecorder objToasts;
    ScriptedPrompts objPrompts;
    objPrompts.answerPath(PROMPT_OPEN_FOLDER, strFolder);
    CDlgLinkFrame objDlg;
    objDlg.SaveAction()->trigger();
    // Comparing the whole list checks the text and also that the failure is reported once.
    QTRY_COMPARE(objToasts.shown(), QStringList{strToast});
    // The Save button stays down after a failure, so it does not tell whether a file is being
    // written; an empty LogFilePath() does.
    QVERIFY(objDlg.SaveAction()->isChecked());
    QVERIFY(objDlg.LogFilePath().isEmpty());
    // Nothing is written and nothing fails while Save stays on without a file.
    EmitFrame("COM3", 1, QByteArray::fromHex("01"));
    objDlg.slTimerSaveCheck();
    QCOMPARE(ViewLines(objDlg).size(), 1);
}

// The one test here in which frames cross a real TCP connection: the scripted server answers a
// read request, and the log must show the connection, the request and the answer once each.
void TestDlgLinkFrame::realTcpChannelLogsItsTraffic()
{
    ScriptedServer objServer;
    QVERIFY(objServer.Listen());
    objServer.fnOnRequest = [&](const MbapRequest &stRequest) {
        objServer.Answer(stRequest, ScriptedServer::EchoAddressPdu(stRequest));
    };
    PortMgrScope objScope;
    LanguageScope objEnglish(1);
    // Built before the channel connects, or the "Connected" line would have been missed.
    CDlgLinkFrame objDlg;
    ResultSink objSink;
    QVERIFY(objScope.ConnectMaster(NetChannel("NET001", 0, 2, 0, objServer.Port()), &objSink));
    objScope.Mgr()->SendData("NET001", {ReadRequest(objScope.Mgr()->GetNextSN("NET001"), 3, 0, 2)}, false);
    QTRY_COMPARE(objSink.lstResults.size(), 1);
    // Frames reach the view on the relay's and the window's ticks: wait for the answer's line.
    QTRY_VERIFY(!ViewLines(objDlg).filter("NET001-RECV:[").isEmpty() || (objDlg.slTimerSaveCheck(), false));
    const QStringList objLines = ViewLines(objDlg);
    QVERIFY2(objLines.filter("NET001-Connected").size() == 1, qPrintable(objLines.join('\n')));
    const QStringList objSent = objLines.filter("NET001-SEND:[");
    QCOMPARE(objSent.size(), 1);
    // The first two bytes of the header are left out of the comparison because they carry the
    // running number from GetNextSN. Length 6 then covers unit 1, function 3, address 0 and count
    // 2.
    QVERIFY(objSent.first().endsWith("00 00 00 06] 01 03 00 00 00 02"));
    const QStringList objRecv = objLines.filter("NET001-RECV:[");
    QCOMPARE(objRecv.size(), 1);
    // Length 7 covers unit, function, the byte count 4 and two registers. The server answers each
    // register with its own address, hence 0 and 1.
    QVERIFY(objRecv.first().endsWith("00 00 00 07] 01 03 04 00 00 00 01"));
}

void TestDlgLinkFrame::viewCopiesWholeSelectedLines_data()
{
    // Each step: "press N", "shift N" (shift-press), "drag N" (move with the
    // button down), "right N" (right press), "all" (Ctrl+A), "menu" (the
    // menu's Select All); then Ctrl+C or the menu's Copy.
    QTest::addColumn<QStringList>("lstSteps");
    QTest::addColumn<bool>("bMenuCopy");
    QTest::addColumn<int>("nFirst");
    QTest::addColumn<int>("nLast");
    QTest::newRow("one line clicked") << QStringList{"press 2"} << false << 2 << 2;
    QTest::newRow("shift-click upwards") << QStringList{"press 4", "shift 1"} << false << 1 << 4;
    QTest::newRow("dragged downwards") << QStringList{"press 1", "drag 3"} << false << 1 << 3;
    QTest::newRow("select all") << QStringList{"press 3", "all"} << false << 0 << 7;
    QTest::newRow("select all from the menu") << QStringList{"press 3", "menu"} << true << 0 << 7;
    // A right press inside the selection must leave it alone, or the menu's Copy would take one
    // line instead of the three selected. The next row is the opposite case, where the press falls
    // outside.
    QTest::newRow("right click on the selection keeps it") << QStringList{"press 1", "shift 3", "right 2"} << true
                                                            << 1 << 3;
    QTest::newRow("right click beside it picks its line") << QStringList{"press 1", "shift 3", "right 6"} << true
                                                           << 6 << 6;
    QTest::newRow("clicked below the last line") << QStringList{"press 30"} << false << 7 << 7;
}

void TestDlgLinkFrame::viewCopiesWholeSelectedLines()
{
    QFETCH(QStringList, lstSteps);
    QFETCH(bool, bMenuCopy);
    QFETCH(int, nFirst);
    QFETCH(int, nLast);
    LanguageScope objEnglish(1);
    CFrameLogView objView(100);
    objView.resize(500, 400);
    objView.show();
    objView.AppendRows(NumberedRows(0, 8));
    // All eight lines fit from the top, so the points worked out from RowTop need no scrolling.
    QCOMPARE(objView.FirstShownRow(), 0);
    QWidget *pPort = objView.viewport();
    // The middle of a row's height, in viewport coordinates. For a row past the last one, RowTop
    // still gives the place where it would be.
    const auto rowPoint = [&](int nRow) {
        return QPoint(30, objView.RowTop(nRow) + objView.fontMetrics().lineSpacing() / 2);
    };
    for (const QString &strStep : qAsConst(lstSteps)) {
        const QString strWhat = strStep.section(' ', 0, 0);
        const int nRow = strStep.section(' ', 1).toInt();
        if (strWhat == "press") {
            QTest::mousePress(pPort, Qt::LeftButton, {}, rowPoint(nRow));
        } else if (strWhat == "shift") {
            QTest::mousePress(pPort, Qt::LeftButton, Qt::ShiftModifier, rowPoint(nRow));
        } else if (strWhat == "right") {
            QTest::mousePress(pPort, Qt::RightButton, {}, rowPoint(nRow));
        } else if (strWhat == "drag") {
            // A drag starts with its own press on row 1, the same row the data's "press 1" names.
            QTest::mousePress(pPort, Qt::LeftButton, {}, rowPoint(1));
            // A move event has no button of its own; the held left button goes in the buttons
            // argument, and that is what makes this a drag and not a hover.
            QMouseEvent objMove(QEvent::MouseMove, rowPoint(nRow), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pPort, &objMove);
        } else if (strWhat == "all") {
            QTest::keyClick(&objView, Qt::Key_A, Qt::ControlModifier);
        } else if (strWhat == "menu") {
            objView.SelectAllAction()->trigger();
        }
    }
    // Emptied first, so that text left by an earlier row of the data cannot pass for this copy.
    QApplication::clipboard()->clear();
    if (bMenuCopy)
        objView.CopyAction()->trigger();
    else
        QTest::keyClick(&objView, Qt::Key_C, Qt::ControlModifier);
    QStringList lstExpected;
    for (int nRow = nFirst; nRow <= nLast; ++nRow)
        lstExpected << objView.RowText(nRow);
    QCOMPARE(QApplication::clipboard()->text(), lstExpected.join('\n'));
    // The expected lines are read from the view itself, so this ties the first of them to the
    // numbered row it must come from.
    QVERIFY(lstExpected.first().endsWith(FrameHexText(QByteArray::number(nFirst))));

    // Emptied, the view has nothing to copy and the clipboard keeps what it had.
    objView.Clear();
    QTest::keyClick(&objView, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), lstExpected.join('\n'));
}

void TestDlgLinkFrame::viewFollowsTheEndUnlessScrolledBack_data()
{
    // A view of 12 lines at most showing about 5: lines 0.. appended, the
    // view scrolled to a row (-1: left at its end), then more lines.
    QTest::addColumn<int>("nFirstBatch");
    QTest::addColumn<int>("nScrollTo");
    QTest::addColumn<int>("nSecondBatch");
    QTest::addColumn<int>("nTopLine");    // the line on top afterwards; -1: the view is at its end
    QTest::newRow("at the end, follows") << 8 << -1 << 3 << -1;
    QTest::newRow("scrolled back, stays") << 8 << 2 << 3 << 2;
    QTest::newRow("scrolled back, older lines go past the cap") << 10 << 3 << 4 << 3;
    QTest::newRow("scrolled back to lines that went") << 10 << 1 << 6 << 4;
    // A single batch of 40 is longer than the cap: of 43 lines, 31 to 42 are kept.
    QTest::newRow("more than the cap at once") << 3 << -1 << 40 << -1;
}

void TestDlgLinkFrame::viewFollowsTheEndUnlessScrolledBack()
{
    QFETCH(int, nFirstBatch);
    QFETCH(int, nScrollTo);
    QFETCH(int, nSecondBatch);
    QFETCH(int, nTopLine);
    constexpr int CAP = 12;
    CFrameLogView objView(CAP);
    // Room for five lines and a little more, with the horizontal scroll bar and the frame added on
    // top, so that the height left for lines does not depend on the style.
    objView.resize(400, objView.fontMetrics().lineSpacing() * 5 + 8 + objView.horizontalScrollBar()->sizeHint().height()
                            + 2 * objView.frameWidth());
    objView.show();
    objView.AppendRows(NumberedRows(0, nFirstBatch));
    // The number of lines there is room for, not the number held: one data row starts with 3
    // lines, and this value is still used once the view holds 12.
    const int nShown = objView.ShownRowCount();
    QVERIFY(nShown < nFirstBatch || nScrollTo < 0);
    if (nScrollTo >= 0) {
        // The vertical scroll bar counts in rows, so its value is the index of the top row.
        // Nothing has been dropped yet, so index and line number are the same.
        objView.verticalScrollBar()->setValue(nScrollTo);
        // The line on top is the one selected: the selection goes with its line.
        objView.SelectRows(nScrollTo, nScrollTo);
    }
    objView.AppendRows(NumberedRows(nFirstBatch, nSecondBatch));

    const int nTotal = nFirstBatch + nSecondBatch;
    QCOMPARE(objView.RowCount(), std::min(CAP, nTotal));
    // The newest lines, in order.
    for (int nRow = 0; nRow < objView.RowCount(); ++nRow)
        QCOMPARE(RowNumber(objView, nRow), nTotal - objView.RowCount() + nRow);
    if (nTopLine < 0) {
        QCOMPARE(objView.FirstShownRow(), objView.RowCount() - nShown);
        QCOMPARE(RowNumber(objView, objView.FirstShownRow() + nShown - 1), nTotal - 1);
    } else {
        QCOMPARE(RowNumber(objView, objView.FirstShownRow()), nTopLine);
        const int nOldest = nTotal - objView.RowCount();
        // The selection follows its line to the new row. Once that line has been dropped, no row
        // is selected and RowNumber gives -1.
        QCOMPARE(RowNumber(objView, objView.SelectionFirst()), nScrollTo >= nOldest ? nScrollTo : -1);
    }
}

// Each row is a frame or text likely to come out wider than a simple estimate: long frames in the
// three framings, the padded bracket, Chinese text and a long link name.
void TestDlgLinkFrame::viewScrollsToTheEndOfTheWidestLine_data()
{
    QTest::addColumn<int>("nKind");
    QTest::addColumn<QByteArray>("objData");
    QTest::addColumn<int>("nTransMode");
    QTest::addColumn<QString>("strLink");
    QTest::addColumn<int>("nLanguage");
    QTest::newRow("RTU frame of 256 bytes") << 2 << QByteArray(256, '\xab') << 0 << "" << 1;
    QTest::newRow("TCP frame of 260 bytes") << 1 << QByteArray(260, '\x01') << 2 << "" << 1;
    // 511 letters and the CR LF make 513 characters, shown in pairs with /r/n at the end.
    QTest::newRow("ASCII frame of 513 characters") << 1 << QByteArray(511, 'F') + "\r\n" << 1 << "" << 1;
    QTest::newRow("short TCP frame, padded") << 6 << QByteArray(2, '\0') << 2 << "" << 1;
    QTest::newRow("state line in Chinese") << int(FRAME_KIND_STATE) << GetMsgTextIn(554, 0).toUtf8() << 0 << "" << 0;
    QTest::newRow("kind text in Chinese") << 9 << QByteArray(8, '\x10') << 0 << "" << 0;
    QTest::newRow("a server's IPv6 master") << 2 << QByteArray(12, '\x10') << 3 << "[2001:db8::1234:5678]:65000" << 1;
}

void TestDlgLinkFrame::viewScrollsToTheEndOfTheWidestLine()
{
    // One row a line, not wrapped: the scroll bar reaches the end of the
    // widest one, in whichever language and framing.
    QFETCH(int, nKind);
    QFETCH(QByteArray, objData);
    QFETCH(int, nTransMode);
    QFETCH(QString, strLink);
    QFETCH(int, nLanguage);
    LanguageScope objLanguage(nLanguage);
    CFrameLogView objView(10);
    QFont objFont = objView.font();
    objFont.setFamily("Courier New");
    objView.setFont(objFont);
    objView.resize(300, 200);
    objView.show();
    FRAME_LOG_ROW_S stRow = NumberedRow(1);
    stRow.nKind = nKind;
    stRow.objData = objData;
    stRow.nTransMode = quint16(nTransMode);
    stRow.strLinkName = strLink;
    // The wide line stands between two short ones, so the scroll range has to come from the widest
    // line and not from the first or the last.
    objView.AppendRows({NumberedRow(1), stRow, NumberedRow(3)});
    const QFontMetrics objMetrics(objView.font());
    const int nNeeded = objMetrics.horizontalAdvance(objView.RowText(1)) + 4;
    QScrollBar *pBar = objView.horizontalScrollBar();
    // The bar's maximum plus the viewport's width is the rightmost pixel that can be reached. It
    // must cover the full text of the wide line and a margin of 4 pixels.
    QVERIFY2(pBar->maximum() + objView.viewport()->width() >= nNeeded,
             qPrintable(QString("%1 + %2 < %3").arg(pBar->maximum()).arg(objView.viewport()->width()).arg(nNeeded)));
    // Emptied, nothing is left to scroll to.
    objView.Clear();
    QCOMPARE(pBar->maximum(), 0);
}

// Takes a picture in each language with states, several kinds of frame, an empty frame and peer
// markup in one window, for a person to look at. The test itself checks only that a picture was
// saved.
void TestDlgLinkFrame::screenshots()
{
    FramingChannels objChannels;
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        CDlgLinkFrame objDlg;
        objDlg.resize(820, 300);
        EmitState("NET901", 0);
        EmitState("NET901", 1);
        EmitFrame("COM3", 1, QByteArray::fromHex("01030000000ac5cd"));
        EmitFrame("COM3", 2, QByteArray::fromHex("010304000a0014da3e"));
        EmitFrame("NET901", 1, QByteArray::fromHex("00010000000601030000000a"));
        EmitFrame("NET901", 5, QByteArray());
        EmitFrame("NET902", 1, QByteArray(":01030000000AF2\r\n"));
        EmitFrame("NET902", 7, QByteArray(":<b>peer</b>&\r\n"));
        EmitFrame("COM3", 0, QByteArray::fromHex("ff"));
        EmitFrame("COM3", 12, QByteArray::fromHex("00"));
        EmitState("COM3", 3);
        objDlg.slTimerSaveCheck();
        objDlg.show();
        // Done after the window is shown, because the rows do not exist before that. Rows 2 and 3
        // are the two COM3 frames after the two state lines, so the picture also shows a
        // selection.
        objDlg.TextView()->SelectRows(2, 3);
        QVERIFY(!SaveScreenshot(&objDlg, "channeltools", "framelog").isEmpty());
    }
}

// Supplies main() with an application object that can show widgets. The include after it brings in
// the meta-object code of the test class, which is needed because the class with Q_OBJECT is
// declared in a source file.
QTEST_MAIN(TestDlgLinkFrame)
#include "tst_dlglinkframe.moc"
