// The real korvant's window driven control by control, as a user drives it:
// every entry of the main menu, every tool button of the device list, the
// data page, the alarm and history pages, the real-time and history curve
// windows and the tool windows, each with the effect a user sees: a window
// or dialog on the screen, a changed switch or table, a toast over the window
// that raised it, a value that stops and starts again, a written file.
// The rows run in order on one program. Skipped without the X tools.

#include "support/profileedit.h"
#include "support/windowdriver/windowdriver.h"

#include "app/syspara.h"
#include "support/peerprocess.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <vector>

using namespace match;

namespace {

// Columns of the link statistics.
constexpr int COL_LINK_RECV = 3;
constexpr int COL_LINK_REFUSED = 11;
constexpr int COL_LINK_REPLACED = 12;
constexpr int COL_LINK_TIMED_OUT = 13;
constexpr int SLOW_MASTERS = 16;
constexpr int IDLE_MASTERS = 300;

int ConnectLocal(quint16 nPort)
{
    const int nFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(nPort);
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (nFd >= 0 && ::connect(nFd, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0) {
        ::close(nFd);
        return -1;
    }
    return nFd;
}

// 300 masters that connect and say nothing, then 16 that send a request a
// byte at a time, one byte every half second; the idle ones stay connected
// (those the channel still holds) until the crowd goes. The slow ones come
// once the channel has dealt with the idle ones (taken, replaced or refused
// them): on a loaded machine they would otherwise wait behind them and be
// refused, and never be on the channel to time out.
class CMasterCrowd
{
public:
    explicit CMasterCrowd(quint16 nPort) : nPort(nPort) {}
    ~CMasterCrowd()
    {
        for (int nFd : vecIdle) {
            if (nFd >= 0)
                ::close(nFd);
        }
    }

    // True once the channel has closed every slow one (the wait only fails a
    // hang). fnDealtWith counts the connections the channel has refused or
    // replaced so far; the idle ones are dealt with once it has stood still
    // for longer than a connection may wait for a channel.
    bool Run(const std::function<int()> &fnDealtWith)
    {
        for (int i = 0; i < IDLE_MASTERS; ++i)
            vecIdle.push_back(ConnectLocal(nPort));
        constexpr int SETTLED_MS = 2500;
        QDeadlineTimer objSettleDeadline(CWindowDriver::WAIT_MS);
        int nDealt = fnDealtWith();
        QElapsedTimer objStill;
        objStill.start();
        while (objStill.elapsed() < SETTLED_MS && !objSettleDeadline.hasExpired()) {
            QTest::qWait(250);
            const int nNow = fnDealtWith();
            if (nNow != nDealt) {
                nDealt = nNow;
                objStill.restart();
            }
        }
        std::vector<int> vecSlow;
        for (int i = 0; i < SLOW_MASTERS; ++i)
            vecSlow.push_back(ConnectLocal(nPort));
        const char arrRequest[] = {0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 1};
        bool bAllClosed = false;
        QDeadlineTimer objDeadline(CWindowDriver::WAIT_MS);
        for (int nByte = 0; !bAllClosed && !objDeadline.hasExpired(); ++nByte) {
            bAllClosed = true;
            for (int &nFd : vecSlow) {
                if (nFd < 0)
                    continue;
                char cByte = 0;
                const ssize_t nRead = ::recv(nFd, &cByte, 1, MSG_DONTWAIT);
                // Closed by the channel: its end, or a reset, is read.
                const bool bEnded = nRead == 0 || (nRead < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                if (bEnded || ::send(nFd, arrRequest + nByte % int(sizeof(arrRequest)), 1, MSG_NOSIGNAL) < 0) {
                    ::close(nFd);
                    nFd = -1;
                    continue;
                }
                bAllClosed = false;
            }
            QTest::qWait(500);
        }
        for (int nFd : vecSlow) {
            if (nFd >= 0)
                ::close(nFd);
        }
        return bAllClosed;
    }

private:
    quint16 nPort;
    std::vector<int> vecIdle;
};

const char *const SLAVE_DEVICE = "[S]NET001-001";
const char *const MASTER_DEVICE = "[M]NET002-001";
// The device tree's columns of a device's name and type.
constexpr int DEVICE_NAME_COLUMN = 1;
constexpr int DEVICE_TYPE_COLUMN = 2;
const char *const LIVE_POINT = "Temperature";
// The master's point the profile puts in the real-time curve window.
const char *const CURVE_POINT = "Counter";
// A point the demo's slave holds fixed until a master writes it.
const char *const FIXED_POINT = "Flow";
// The demo's dashboard and flow: chips on its page, nodes of the flow (a
// note among them), the point only the flow writes (the demo's slave holds
// it at 0), and how soon the flow opens it (its first set point lies above
// any temperature for 10 s).
constexpr int DEMO_CHIPS = 8;
constexpr int DEMO_FLOW_NODES = 7;
const char *const FLOW_DRIVEN_POINT = "Valve";
constexpr int FLOW_OPENS_MS = 15000;
// An alarm recorded, recovered and confirmed before the program starts: the
// history view lists it, the active view does not.
const char *const RECORDED_ALARM = "Tank high";
// Columns of the data page's table.
constexpr int COL_NAME = 1;
constexpr int COL_COMMAND = 3;
constexpr int COL_WRITE = 4;
// How long a live value is watched for a change.
constexpr int POINT_MOVES_MS = 2500;

// Message ids of the controls and of the texts they show.
enum MSG_ID_EN {
    MSG_REAL_CURVE = 104,
    MSG_HISTORY_CURVE = 129,
    MSG_ASK_CLEAR_ALARMS = 369,
    MSG_ASK_CONFIRM_ALARMS = 370,
    MSG_ACTIVE_ALARM = 371,
    MSG_HISTORY_ALARM = 372,
    MSG_EDIT_ALARMS = 373,
    MSG_CLEAR_ALARMS = 374,
    MSG_FAST_CONFIRM = 375,
    MSG_EXPORT_EMPTY = 1148,
    MSG_ADD_DATA = 422,
    MSG_DELETE_DATA = 423,
    MSG_PARSE_FRAME = 426,
    MSG_COPY_CONFIG = 428,
    MSG_IMPORT_TEMPLATE = 429,
    MSG_FILTER_BLOCKS = 433,
    MSG_FILTER_COLUMNS = 435,
    MSG_DATA_ADVANCED = 436,
    MSG_MORE_COLUMNS = 437,
    MSG_COL_ID = 115,
    MSG_COL_GAIN = 126,
    MSG_COL_OFFSET = 127,
    MSG_COL_POLLING = 128,
    MSG_COL_TRANS_TYPE = 131,
    MSG_COL_UI_TYPE = 132,
    MSG_COL_DECIMALS = 133,
    MSG_COL_BYTE_ORDER = 134,
    MSG_COL_WORD_ORDER = 135,
    MSG_COL_INTERVAL = 136,
    MSG_COL_TIMEOUT = 137,
    MSG_COL_RETRIES = 138,
    MSG_COL_ACCESS = 1846,
    MSG_ASK_DELETE_DATA = 453,
    MSG_RECORDING_SAVED = 1384,
    MSG_ADD_DEVICE = 469,
    MSG_DELETE_DEVICE = 476,
    MSG_START_POLLING = 479,
    MSG_STOP_POLLING = 480,
    MSG_DEVICE_DETAILS = 482,
    MSG_ASK_DELETE_DEVICE = 484,
    MSG_DATA_OVERVIEW = 499,
    MSG_TIME_RANGE = 500,
    MSG_PRINT = 502,
    MSG_CHANNELS = 559,
    MSG_HISTORY_ADVANCED = 1002,
    MSG_TEMPLATES = 1018,
    MSG_GROUP_VIEW = 1043,
};

} // namespace

class TstClickThrough : public QObject
{
    Q_OBJECT

public:
    TstClickThrough() { g_stSysPara.Language = 1; }

private:
    static constexpr int MAX_FAILED_ROWS = 3;
    CWindowDriver m_objDriver;
    QString m_strSavedAs;
    int m_nFailedRows = 0;
    QStringList m_lstAllPoints;

    // The main window's table on the data page.
    // The port the demo's slave channel listens on, as the test gave it.
    quint16 SlavePort()
    {
        QFile objProfile(m_objDriver.ProfilePath());
        if (!objProfile.open(QIODevice::ReadOnly))
            return 0;
        const QRegularExpressionMatch objMatch =
            QRegularExpression(R"re(Name="NET001"[^>]*?LocalPortID="(\d+)")re").match(QString::fromUtf8(objProfile.readAll()));
        return objMatch.hasMatch() ? quint16(objMatch.captured(1).toUInt()) : 0;
    }

    // A count of the channel's row in the link statistics window; -1 without the row.
    int LinkCount(const QString &strChannel, int nColumn)
    {
        const QJsonObject objTable = m_objDriver.Find(InWindow("linkCountWindow", OfClass("CKvTableWidget")));
        const QJsonObject objName = CWindowDriver::Item(objTable, [&](const QJsonObject &objItem) {
            return objItem.value("col").toInt() == 1 && objItem.value("text").toString() == strChannel;
        });
        if (objName.isEmpty())
            return -1;
        return CWindowDriver::Item(objTable, CWindowDriver::Cell(objName.value("row").toInt(), nColumn))
            .value("text")
            .toString()
            .toInt();
    }

    int DataRows()
    {
        int nRows = 0;
        for (const QJsonValue &objValue : m_objDriver.DataTable().value("items").toArray())
            nRows = qMax(nRows, objValue.toObject().value("row").toInt() + 1);
        return nRows;
    }
    // The names of the points the data page lists.
    QStringList ListedPoints()
    {
        QStringList lstNames;
        for (const QJsonValue &objValue : m_objDriver.DataTable().value("items").toArray()) {
            if (objValue.toObject().value("col").toInt() == 1)
                lstNames << objValue.toObject().value("text").toString();
        }
        return lstNames;
    }
    // The titles of the columns the data page's table shows, left to right.
    QStringList DataColumns()
    {
        const QRect objTable = RectOf(m_objDriver.DataTable());
        const QJsonObject objHeader = m_objDriver.Find(Both(OfClass("QHeaderView"), [&](const QJsonObject &objW) {
            return objW.value("orient").toString() == "h" && objTable.contains(RectOf(objW));
        }));
        QStringList lstTitles;
        for (const QJsonValue &objValue : objHeader.value("items").toArray())
            lstTitles << objValue.toObject().value("text").toString();
        return lstTitles;
    }
    // The names of the alarms the alarm page's table holds.
    QStringList ListedAlarms()
    {
        const QJsonObject objTable = m_objDriver.Find(InWindow("CWTMainWidget", OfClass("CKvTableView")));
        QStringList lstNames;
        for (const QJsonValue &objValue : objTable.value("items").toArray()) {
            if (objValue.toObject().value("col").toInt() == 1)
                lstNames << objValue.toObject().value("text").toString();
        }
        return lstNames;
    }
    // The classes of the windows, shown or not, that are to stay on top.
    QStringList WindowsOnTop()
    {
        QStringList lstClasses;
        for (const QJsonValue &objValue : m_objDriver.Dump().value("state").toObject().value("onTop").toArray())
            lstClasses << objValue.toObject().value("cls").toString();
        lstClasses.removeDuplicates();
        lstClasses.sort();
        return lstClasses;
    }
    int FlowNodes()
    {
        int nNodes = 0;
        for (const QJsonValue &objItem : m_objDriver.Find(OfClass("QtNodes::GraphicsView")).value("items").toArray())
            nNodes += objItem.toObject().value("cls").toString() == "QtNodes::NodeGraphicsObject" ? 1 : 0;
        return nNodes;
    }
    QJsonObject DeviceItem(const QString &strName)
    {
        return CWindowDriver::Item(m_objDriver.WaitFind(OfClass("CTreeCommon")), CWindowDriver::ItemText(strName));
    }
    bool ToolChecked(int nMsgID) { return m_objDriver.Find(ToolButton(nMsgID)).value("chk").toBool(); }
    bool WaitToolChecked(int nMsgID, bool bChecked)
    {
        QDeadlineTimer objDeadline(CWindowDriver::WAIT_MS);
        while (ToolChecked(nMsgID) != bChecked) {
            if (objDeadline.hasExpired())
                return false;
            QTest::qWait(100);
        }
        return true;
    }
    // The tool buttons of the history page without a text, left and right of the date.
    QJsonObject DayButton(bool bNext)
    {
        const QRect objDate = RectOf(m_objDriver.WaitFind(OfClass("QDateEdit")));
        return m_objDriver.Find([&](const QJsonObject &objW) {
            const QRect objButton = RectOf(objW);
            return objW.value("cls").toString() == "QToolButton" && objW.value("tip").toString().isEmpty() &&
                   qAbs(objButton.center().y() - objDate.center().y()) < 10 &&
                   (bNext ? objButton.left() > objDate.right() && objButton.left() - objDate.right() < 20
                          : objButton.right() < objDate.left() && objDate.left() - objButton.right() < 20);
        });
    }
    QString DateShown() { return m_objDriver.Find(OfClass("QDateEdit")).value("text").toString(); }
    // A dialog of the class opened by the tool button, then closed with Escape.
    bool ToolOpensDialog(int nMsgID, const QString &strClass)
    {
        return m_objDriver.Click(ToolButton(nMsgID)) && m_objDriver.DialogOpensAndCloses(strClass);
    }
    bool MenuOpensDialog(const QString &strAction, const QString &strClass)
    {
        return m_objDriver.PickMenuEntry(strAction) && m_objDriver.DialogOpensAndCloses(strClass);
    }
    // A window of its own shows; it is moved off the main window.
    bool WindowShows(const QString &strClass)
    {
        const WidgetMatch fnWindow = Both(OfClass(strClass), [](const QJsonObject &objW) {
            return objW.value("winCls").toString() == objW.value("cls").toString();
        });
        if (m_objDriver.WaitFind(fnWindow).isEmpty())
            return false;
        m_objDriver.MoveAside(fnWindow);
        return true;
    }
    // The legend line of the real-time curve window that names the point
    // (its text ends in ":" and the name); empty when none does.
    QJsonObject CurveLegend(const QString &strPoint)
    {
        for (const QJsonObject &objTable :
             m_objDriver.FindAll(InWindow("CDlgRealCurveMgr", OfClass("CKvTableWidget")))) {
            const QJsonObject objLine = CWindowDriver::Item(objTable, [&strPoint](const QJsonObject &objItem) {
                return objItem.value("text").toString().endsWith(":" + strPoint);
            });
            if (!objLine.isEmpty())
                return objLine;
        }
        return QJsonObject();
    }
    // Types a new name into the Name cell of the point's row of the data table.
    bool RenamePoint(const QString &strPoint, const QString &strName)
    {
        const QJsonObject objCell = m_objDriver.PointCell(strPoint, COL_NAME);
        if (objCell.isEmpty())
            return false;
        m_objDriver.ClickAt(RectOf(objCell).center(), 2);
        // The cell's editor opens under the pointer.
        QTest::qWait(300);
        m_objDriver.Key("ctrl+a");
        m_objDriver.Type(strName);
        m_objDriver.Key("Return");
        return true;
    }
    static QByteArray ReadFile(const QString &strPath)
    {
        QFile objFile(strPath);
        return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
    }

private slots:
    void initTestCase();
    void controlHasItsEffect_data();
    void controlHasItsEffect();
    void cleanupTestCase();
};

void TstClickThrough::initTestCase()
{
    KORVANT_SKIP_WITHOUT_X_TOOLS();
    bool bRecorded = false;
    const auto fnRecordAlarm = [&bRecorded](const QString &strDir) {
        QDir(strDir).mkpath("db_file");
        {
            QSqlDatabase objDb = QSqlDatabase::addDatabase("QSQLITE", "recordedAlarm");
            objDb.setDatabaseName(strDir + "/db_file/alarmdata.db");
            QSqlQuery objQuery(objDb);
            bRecorded = objDb.open()
                        && objQuery.exec("create table alarm_data(id integer, name string, type string, level string, "
                                         "state_t string, state_c string, time_t datetime, time_c datetime, "
                                         "time_r datetime, data_s string)")
                        && objQuery.exec(QString("insert into alarm_data values(3, '%1', 'Process', 'Major', 'NO', "
                                                 "'YES', '2026-03-04 05:06:07', '2026-03-04 05:06:08', "
                                                 "'2026-03-04 05:06:09', 'Level:12')")
                                             .arg(RECORDED_ALARM));
        }
        QSqlDatabase::removeDatabase("recordedAlarm");
    };
    // The demo as it ships, but for its alarms (the alarm page's rows need a
    // plant that raises none) and with the master's counter in the real-time
    // curve window.
    const auto fnNoAlarms = [](QByteArray &objXml) {
        return profileedit::ReplaceElement(objXml, "ALARM_LIST", "<ALARM_LIST>\n\t\t<TYPELIST />\n\t</ALARM_LIST>")
            && profileedit::ReplaceElement(objXml, "CURVE",
                                           "<CURVE>\n\t\t<DATA DeviceID=\"2\" DataID=\"4\" IsRightY=\"0\" "
                                           "Color=\"#0000ff\" spsn=\"0\" />\n\t</CURVE>");
    };
    QVERIFY2(m_objDriver.Start(fnNoAlarms, fnRecordAlarm), qPrintable(m_objDriver.Error()));
    QVERIFY(bRecorded);
    m_strSavedAs = m_objDriver.UserFilePath("saved_as.kel");
}

void TstClickThrough::controlHasItsEffect_data()
{
    QTest::addColumn<QString>("strControl");
    QTest::addColumn<QString>("strEffect");
    const QList<QPair<const char *, const char *>> lstRows = {
        {"main menu: Frame Test", "the frame test window shows"},
        {"frame test: Send with nothing", "a toast over the frame test window"},
        {"main menu: Link Count", "the link statistics window shows"},
        {"link count: Reset with no row", "a toast over the link statistics window"},
        {"link count: Start", "counting starts"},
        {"slave channel: 16 slow and 300 idle masters",
         "a real master gets in and is served, so is the demo's own master; the link statistics count the "
         "connections refused, replaced and timed out"},
        {"main menu: Assist Tools", "the assist tools window shows"},
        {"assist tools: Export without a source", "a toast over the assist tools window"},
        {"main menu: MQTT Forwarding", "the MQTT dialog opens"},
        {"main menu: Channels Management", "the channel dialog opens"},
        {"main menu: Custom Menu", "the custom menu dialog opens"},
        {"main menu: User Management", "the user dialog opens"},
        {"main menu: Display Message", "the frame log shows, with the traffic it recorded while hidden, then hides"},
        {"main menu: Pin to Top", "the main window, the frame log and the curve windows stay on top, then no longer"},
        {"tabs: every page", "each page shows"},
        {"device list: Channels Management", "the channel dialog opens"},
        {"device list: Add Device", "the add-device dialog opens"},
        {"device list: Device Details", "the list widens with more columns, then narrows"},
        {"device list: Delete Device", "the question, also for a device chosen by its Device Type cell and then its "
                                       "Name cell; No keeps the device"},
        {"device list: a device", "the data page shows its points"},
        {"dashboard and flow: the demo's own",
         "a page of chips on the demo's points and a flow of a timer, Lua, a PID and a comparator that opens the "
         "master's valve, without any set-up"},
        {"device list: Stop Polling", "the live value stops"},
        {"device list: Start Polling", "the live value moves again"},
        {"data: command value and Write", "the demo's slave holds the written value; the master reads it back"},
        {"data: Add Data", "its dialog; OK adds one more point to the table"},
        {"data: Delete Data", "the question; Yes removes the point"},
        {"data: Real-Time Curve",
         "the real-time curve window shows; a point renamed in the data table renames its legend there"},
        {"data: Parse Frame", "the frame input dialog opens"},
        {"data: Copy configuration", "the device selection opens"},
        {"data: Template Management", "its menu of four template entries and the register map import and export pops up"},
        {"data: Filter Data Blocks", "the block selection opens"},
        {"data: Filter Columns", "the column selection opens"},
        {"data: Edit Advanced Params", "the advanced parameter dialog opens"},
        {"data: More Columns", "the table shows every column, then none from Gain on, then every one again"},
        {"data: name search", "the point of that name is selected"},
        {"data: address search", "the point at that address is selected"},
        {"data: Group View Mode", "the group tabs take effect: the Bits tab lists only bit points"},
        {"data: Ungrouped Data", "only points without a group are listed, then the group again"},
        {"data: Group View Mode again", "every point is listed again"},
        {"alarm: History Alarm", "the table holds the recorded alarm instead of none"},
        {"alarm: Active Alarm", "the table holds no alarm again"},
        {"alarm: Fast Confirm", "the question shows"},
        {"alarm: Clear Records", "the question shows"},
        {"alarm: Edit", "the alarm condition editor opens"},
        {"alarm: Export", "the chosen CSV file is written and a toast says so"},
        {"history: Add", "a point picked for recording; a toast says so"},
        {"history: previous and next day", "the date goes back a day and forward again"},
        {"history: Time Range", "the time range dialog opens"},
        {"history: Data Overview", "the overview dialog opens"},
        {"history: Curve", "the history curve window shows"},
        {"history: Export", "the time range dialog opens"},
        {"history: Print", "the selection of the columns to print opens"},
        {"history: Advanced Parameters", "the recording parameter dialog opens"},
        {"main menu: Save as Profile", "the chosen file holds the profile"},
        {"main menu: Recently Used Profiles", "the saved file is listed"},
        {"main menu: Open Profile", "the profile chooser opens"},
        {"main menu: New Profile", "the chosen file is created and the device list is empty"},
        {"log: the crowd of masters", "one line for the first replaced connection, then one with the counts"},
    };
    for (const auto &objRow : lstRows)
        QTest::newRow(objRow.first) << QString::fromLatin1(objRow.first) << QString::fromLatin1(objRow.second);
}

void TstClickThrough::controlHasItsEffect()
{
    QFETCH(QString, strControl);
    QFETCH(QString, strEffect);
    if (!m_objDriver.Program().isRunning())
        QSKIP("the program is not running");
    if (m_nFailedRows >= MAX_FAILED_ROWS)
        QSKIP("too many rows failed before: the window is no longer where the rows expect it");
    CWindowDriver &objD = m_objDriver;
    // A failed row says what it expected, leaves a screenshot under the
    // build folder and closes what it left open, for the next row.
    const auto fnFailed = qScopeGuard([&] {
        if (!QTest::currentTestFailed())
            return;
        ++m_nFailedRows;
        qWarning("expected: %s", qPrintable(strEffect));
        objD.Shot(QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z]+"), "-"));
        objD.CloseWhatIsOpen();
    });

    if (strControl == "main menu: Frame Test") {
        QVERIFY(objD.PickMenuEntry("frameTestAction"));
        QVERIFY(!objD.WaitFind(Named("frameTestWindow")).isEmpty());
    } else if (strControl == "frame test: Send with nothing") {
        QVERIFY(objD.Click(InWindow("frameTestWindow", Both(OfClass("QToolButton"), WithText(GetMsgText(642))))));
        QVERIFY(!objD.WaitFind(ToastOver("frameTestWindow", 641)).isEmpty());
        objD.MoveAside(Named("frameTestWindow"));
    } else if (strControl == "main menu: Link Count") {
        QVERIFY(objD.PickMenuEntry("linkCountAction"));
        QVERIFY(!objD.WaitFind(Named("linkCountWindow")).isEmpty());
    } else if (strControl == "link count: Reset with no row") {
        QVERIFY(objD.Click(InWindow("linkCountWindow", Both(OfClass("QPushButton"), WithText(GetMsgText(190))))));
        QVERIFY(!objD.WaitFind(ToastOver("linkCountWindow", 417)).isEmpty());
        objD.MoveAside(Named("linkCountWindow"));
    } else if (strControl == "link count: Start") {
        QVERIFY(objD.Click(InWindow("linkCountWindow", Named("checkedButton"))));
        QTRY_VERIFY_WITH_TIMEOUT(objD.Find(InWindow("linkCountWindow", Named("checkedButton"))).value("chk").toBool(),
                                 CWindowDriver::WAIT_MS);
    } else if (strControl == "slave channel: 16 slow and 300 idle masters") {
        const quint16 nPort = SlavePort();
        QVERIFY(nPort != 0);
        CMasterCrowd objCrowd(nPort);
        QVERIFY2(objCrowd.Run([&] { return LinkCount("NET001", COL_LINK_REFUSED) + LinkCount("NET001", COL_LINK_REPLACED); }),
                 "the slow connections were never closed");
        // A real master connects after the crowd and is answered.
        PeerProcess objMaster;
        QVERIFY(objMaster.start(peers::Python(), {peers::Script("pymodbus_pdu_client.py"), "--tcp",
                                                  QString::number(nPort), "--unit", "1", "0300000001"}));
        QVERIFY(objMaster.waitForEnd(CWindowDriver::WAIT_MS));
        const QByteArray objAnswer = objMaster.output().trimmed();
        QVERIFY2(objAnswer.startsWith("03") || objAnswer.startsWith("83"), objAnswer.constData());
        // The channel's row counts what the crowd met, in the columns that
        // come with it, which the window is widened to show; the demo's
        // master goes on being answered.
        objD.Xdo({"search", "--name", GetMsgTextIn(728, 1), "windowsize", "%@", "1600", "500"});
        QTRY_VERIFY_WITH_TIMEOUT(RectOf(objD.Find(Named("linkCountWindow"))).width() >= 1600, CWindowDriver::WAIT_MS);
        QTRY_VERIFY2_WITH_TIMEOUT(LinkCount("NET001", COL_LINK_REPLACED) > 0 && LinkCount("NET001", COL_LINK_TIMED_OUT) > 0,
                                  qPrintable(QString("refused %1, replaced %2, timed out %3")
                                                 .arg(LinkCount("NET001", COL_LINK_REFUSED))
                                                 .arg(LinkCount("NET001", COL_LINK_REPLACED))
                                                 .arg(LinkCount("NET001", COL_LINK_TIMED_OUT))),
                                  CWindowDriver::WAIT_MS);
        QVERIFY(LinkCount("NET001", COL_LINK_REFUSED) + LinkCount("NET001", COL_LINK_REPLACED)
                    + LinkCount("NET001", COL_LINK_TIMED_OUT)
                >= IDLE_MASTERS);
        const int nAnswered = LinkCount("NET002", COL_LINK_RECV);
        QTRY_VERIFY_WITH_TIMEOUT(LinkCount("NET002", COL_LINK_RECV) > nAnswered, CWindowDriver::WAIT_MS);
    } else if (strControl == "log: the crowd of masters") {
        // The first replaced connection is written at once, the rest counted
        // in one line at the end of its 10 s; so are the connections taken
        // and closed.
        const auto logText = [&] {
            const QStringList lstLogs = QDir(objD.FilePath("log_file")).entryList({"Korvant_Log_*.txt"}, QDir::Files);
            QFile objLog(objD.FilePath("log_file/" + lstLogs.value(0)));
            return objLog.open(QIODevice::ReadOnly) ? QString::fromUtf8(objLog.readAll()) : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QRegularExpression("Channel NET001: .*\\d+ replaced connections")),
                                 CWindowDriver::WAIT_MS);
        QVERIFY(logText().count("Connection Replaced: NET001") <= 3);
        QVERIFY(logText().contains(QRegularExpression("Channel NET001: .*\\d+ connections")));
        QVERIFY2(logText().count("New Server Link: NET001") <= 3, qPrintable(logText().right(800)));
        QVERIFY(logText().count("Server Link Break: NET001") <= 3);
    } else if (strControl == "main menu: Assist Tools") {
        QVERIFY(objD.PickMenuEntry("toolsAction"));
        QVERIFY(!objD.WaitFind(Named("toolsWindow")).isEmpty());
    } else if (strControl == "assist tools: Export without a source") {
        QVERIFY(objD.Click(Button("toolsWindow", MSG_EXPORT)));
        QVERIFY(!objD.WaitFind(ToastOver("toolsWindow", 405)).isEmpty());
        objD.MoveAside(Named("toolsWindow"));
    } else if (strControl == "main menu: MQTT Forwarding") {
        QVERIFY(MenuOpensDialog("mqttAction", "CDlgMqttParaMgr"));
    } else if (strControl == "main menu: Channels Management") {
        QVERIFY(MenuOpensDialog("channelsAction", "CDlgLinkMgr"));
    } else if (strControl == "main menu: Custom Menu") {
        QVERIFY(MenuOpensDialog("customMenuAction", "CDlgDefPage"));
    } else if (strControl == "main menu: User Management") {
        QVERIFY(MenuOpensDialog("userAction", "CDlgUserMgr"));
    } else if (strControl == "main menu: Display Message") {
        // Either way round; it ends hidden, leaving the pages their room.
        const bool bShown = !objD.Find(Named("frameLog")).isEmpty();
        const QDateTime objShowing = QDateTime::currentDateTime();
        QVERIFY(objD.PickMenuEntry("messageAction"));
        QVERIFY(bShown ? objD.WaitGone(Named("frameLog")) : !objD.WaitFind(Named("frameLog")).isEmpty());
        if (!bShown) {
            // The demo's traffic, recorded while the log was hidden, is in it
            // once it shows: its first line is older than the showing.
            const auto fnLogged = [](const QJsonObject &objWidget) {
                return objWidget.value("text").toString().contains("-RECV:");
            };
            const QJsonObject objLog = objD.WaitFind(Both(Named("frameLogView"), fnLogged));
            const QString strFirst = objLog.value("text").toString().section(QLatin1Char('\n'), 0, 0);
            const QDateTime objFirst = QDateTime::fromString(strFirst.mid(1, 23), "yyyy-MM-dd hh:mm:ss-zzz");
            QVERIFY2(objFirst.isValid() && objFirst < objShowing, qPrintable(strFirst));
            // Every line selected and copied reaches the display's clipboard, for a paste elsewhere.
            objD.ClickAt(RectOf(objLog).topLeft() + QPoint(40, 8));
            objD.Key("ctrl+a");
            objD.Key("ctrl+c");
            const QString strCopied =
                QString::fromUtf8(objD.Display().run("xclip", {"-o", "-selection", "clipboard"}));
            QVERIFY2(strCopied.startsWith(strFirst + '\n') && strCopied.contains("-RECV:"), qPrintable(strCopied.left(400)));
            QVERIFY(objD.PickMenuEntry("messageAction"));
            QVERIFY(objD.WaitGone(Named("frameLog")));
        }
    } else if (strControl == "main menu: Pin to Top") {
        // Every window the entry pins, those not shown yet too.
        const QStringList lstPinned = {"CDlgHisDataCurve", "CDlgLinkFrame", "CDlgRealCurveMgr", "CWTMainWidget"};
        const auto fnPinned = [&] {
            QStringList lstFound;
            for (const QString &strClass : WindowsOnTop()) {
                if (lstPinned.contains(strClass))
                    lstFound << strClass;
            }
            return lstFound;
        };
        QCOMPARE(fnPinned(), QStringList());
        for (bool bPinned : {true, false}) {
            QVERIFY(objD.PickMenuEntry("topAction"));
            QVERIFY(objD.WaitGone(Named("mainMenu")));
            QTRY_COMPARE_WITH_TIMEOUT(fnPinned(), bPinned ? lstPinned : QStringList(), CWindowDriver::WAIT_MS);
            // Changing its flags hides a window: the main window shows again.
            QVERIFY(!objD.WaitFind(Both(OfClass("CWTMainWidget"), [](const QJsonObject &objW) {
                             return objW.value("winCls").toString() == "CWTMainWidget";
                         })).isEmpty());
            QVERIFY(objD.Click(Named("moreButton")));
            const QJsonObject objEntry =
                CWindowDriver::Item(objD.WaitFind(Named("mainMenu")), [](const QJsonObject &objItem) {
                    return objItem.value("name").toString() == "topAction";
                });
            QCOMPARE(objEntry.value("chk").toBool(), bPinned);
            objD.EscapeOver(objD.Find(Named("mainMenu")));
            QVERIFY(objD.WaitGone(Named("mainMenu")));
        }
    } else if (strControl == "tabs: every page") {
        const QStringList lstPages = {"CDlgDeviceDataMgr", "CDlgSysData", "CDlgAlarmData", "CDlgHisData", "CDlgFlow"};
        for (int i = lstPages.size() - 1; i >= 0; --i) {
            QVERIFY(objD.ClickTab(i));
            QVERIFY2(!objD.WaitFind(OfClass(lstPages.at(i))).isEmpty(), qPrintable(lstPages.at(i)));
        }
    } else if (strControl == "device list: Channels Management") {
        QVERIFY(ToolOpensDialog(MSG_CHANNELS, "CDlgLinkMgr"));
    } else if (strControl == "device list: Add Device") {
        QVERIFY(ToolOpensDialog(MSG_ADD_DEVICE, "CDlgAddDevice"));
    } else if (strControl == "device list: Device Details") {
        const int nNarrow = RectOf(objD.WaitFind(OfClass("CTreeCommon"))).width();
        QVERIFY(objD.Click(ToolButton(MSG_DEVICE_DETAILS)));
        QVERIFY(WaitToolChecked(MSG_DEVICE_DETAILS, true));
        QVERIFY(RectOf(objD.Find(OfClass("CTreeCommon"))).width() > nNarrow);
        QVERIFY(objD.Click(ToolButton(MSG_DEVICE_DETAILS)));
        QVERIFY(WaitToolChecked(MSG_DEVICE_DETAILS, false));
        QCOMPARE(RectOf(objD.Find(OfClass("CTreeCommon"))).width(), nNarrow);
    } else if (strControl == "device list: Delete Device") {
        const QJsonObject objSlave = DeviceItem(SLAVE_DEVICE);
        QVERIFY(!objSlave.isEmpty());
        // Delete asks about the slave; No keeps it.
        const auto fnNoKeepsTheSlave = [&] {
            return objD.Click(ToolButton(MSG_DELETE_DEVICE))
                && objD.Answer(GetMsgText(MSG_ASK_DELETE_DEVICE), GetMsgText(MSG_NO))
                && objD.WaitGone(OfClass("QMessageBox")) && !DeviceItem(SLAVE_DEVICE).isEmpty();
        };
        objD.ClickAt(RectOf(objSlave).center());
        QVERIFY(fnNoKeepsTheSlave());
        // The tree selects cells: the slave chosen by its Device Type cell,
        // then by its Name cell, is as selected as by one click.
        QVERIFY(objD.Click(ToolButton(MSG_DEVICE_DETAILS)));
        QVERIFY(WaitToolChecked(MSG_DEVICE_DETAILS, true));
        const auto fnSlaveCell = [&](int nColumn) {
            const int nY = RectOf(DeviceItem(SLAVE_DEVICE)).center().y();
            return CWindowDriver::Item(objD.Find(OfClass("CTreeCommon")), [nColumn, nY](const QJsonObject &objItem) {
                const QRect objRect = RectOf(objItem);
                return objItem.value("col").toInt() == nColumn && objRect.top() <= nY && objRect.bottom() >= nY;
            });
        };
        QVERIFY(!fnSlaveCell(DEVICE_TYPE_COLUMN).isEmpty());
        objD.ClickAt(RectOf(fnSlaveCell(DEVICE_TYPE_COLUMN)).center());
        QTRY_VERIFY_WITH_TIMEOUT(fnSlaveCell(DEVICE_TYPE_COLUMN).value("sel").toBool(), CWindowDriver::WAIT_MS);
        objD.ClickAt(RectOf(fnSlaveCell(DEVICE_NAME_COLUMN)).center());
        QTRY_VERIFY_WITH_TIMEOUT(fnSlaveCell(DEVICE_NAME_COLUMN).value("sel").toBool()
                                     && !fnSlaveCell(DEVICE_TYPE_COLUMN).value("sel").toBool(),
                                 CWindowDriver::WAIT_MS);
        QVERIFY(fnNoKeepsTheSlave());
        QVERIFY(objD.Click(ToolButton(MSG_DEVICE_DETAILS)));
        QVERIFY(WaitToolChecked(MSG_DEVICE_DETAILS, false));
    } else if (strControl == "device list: a device") {
        const QJsonObject objMaster = DeviceItem(MASTER_DEVICE);
        QVERIFY(!objMaster.isEmpty());
        objD.ClickAt(RectOf(objMaster).center());
        QTRY_VERIFY_WITH_TIMEOUT(!objD.PointValue(LIVE_POINT).isEmpty(), CWindowDriver::WAIT_MS);
        QVERIFY(objD.PointMoves(LIVE_POINT, POINT_MOVES_MS));
    } else if (strControl == "dashboard and flow: the demo's own") {
        QVERIFY(objD.ClickTab(1));
        QTRY_VERIFY_WITH_TIMEOUT(objD.FindAll(InWindow("CWTMainWidget", [](const QJsonObject &objW) {
                                     return objW.value("cls").toString().startsWith("CChip");
                                 })).size() >= DEMO_CHIPS,
                                 CWindowDriver::WAIT_MS);
        QVERIFY(objD.ClickTab(4));
        QTRY_COMPARE_WITH_TIMEOUT(FlowNodes(), DEMO_FLOW_NODES, CWindowDriver::WAIT_MS);
        // The valve is the flow's alone: it opens while the temperature is
        // below the set point the script gives.
        QVERIFY(objD.ClickTab(0));
        QTRY_COMPARE_WITH_TIMEOUT(objD.PointValue(FLOW_DRIVEN_POINT), QString("1"), FLOW_OPENS_MS);
    } else if (strControl == "device list: Stop Polling") {
        QVERIFY(objD.Click(ToolButton(MSG_STOP_POLLING)));
        // A reply already on its way may still land.
        QTest::qWait(500);
        QVERIFY(!objD.PointMoves(LIVE_POINT, POINT_MOVES_MS));
    } else if (strControl == "device list: Start Polling") {
        QVERIFY(objD.Click(ToolButton(MSG_START_POLLING)));
        QVERIFY(objD.PointMoves(LIVE_POINT, POINT_MOVES_MS));
    } else if (strControl == "data: command value and Write") {
        objD.ClickAt(RectOf(objD.PointCell(FIXED_POINT, COL_COMMAND)).center(), 2);
        // The cell's editor opens under the pointer.
        QTest::qWait(300);
        objD.Key("ctrl+a");
        objD.Type("33.25");
        objD.Key("Return");
        QTRY_COMPARE_WITH_TIMEOUT(objD.PointCell(FIXED_POINT, COL_COMMAND).value("text").toString(), QString("33.25"),
                                  CWindowDriver::WAIT_MS);
        objD.ClickAt(RectOf(objD.PointCell(FIXED_POINT, COL_WRITE)).center(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(objD.PointValue(FIXED_POINT), QString("33.250"), CWindowDriver::WAIT_MS);
        objD.ClickAt(RectOf(DeviceItem(SLAVE_DEVICE)).center());
        QTRY_COMPARE_WITH_TIMEOUT(objD.PointValue(FIXED_POINT), QString("33.250"), CWindowDriver::WAIT_MS);
        QVERIFY(objD.PointCell(FIXED_POINT, COL_COMMAND).isEmpty());
        objD.ClickAt(RectOf(DeviceItem(MASTER_DEVICE)).center());
        QTRY_VERIFY_WITH_TIMEOUT(!objD.PointCell(FIXED_POINT, COL_COMMAND).isEmpty(), CWindowDriver::WAIT_MS);
    } else if (strControl == "data: Add Data") {
        const int nRows = DataRows();
        QVERIFY(nRows > 0);
        QVERIFY(objD.Click(ToolButton(MSG_ADD_DATA)));
        // One point of the kind the dialog proposes.
        QVERIFY(objD.Click(Button("CDlgAddDevData", MSG_OK)));
        QTRY_COMPARE_WITH_TIMEOUT(DataRows(), nRows + 1, CWindowDriver::WAIT_MS);
    } else if (strControl == "data: Delete Data") {
        const int nRows = DataRows();
        const QJsonObject objLast = CWindowDriver::Item(objD.DataTable(), CWindowDriver::Cell(nRows - 1, 1));
        QVERIFY(!objLast.isEmpty());
        objD.ClickAt(RectOf(objLast).center());
        QVERIFY(objD.Click(ToolButton(MSG_DELETE_DATA)));
        QVERIFY(objD.Answer(GetMsgText(MSG_ASK_DELETE_DATA), GetMsgText(MSG_YES)));
        QTRY_COMPARE_WITH_TIMEOUT(DataRows(), nRows - 1, CWindowDriver::WAIT_MS);
    } else if (strControl == "data: Real-Time Curve") {
        QVERIFY(objD.Click(ToolButton(MSG_REAL_CURVE)));
        QVERIFY(WindowShows("CDlgRealCurveMgr"));
        // The legend follows a rename typed in the Name cell, and again
        // when the old name comes back.
        QTRY_VERIFY_WITH_TIMEOUT(!CurveLegend(CURVE_POINT).isEmpty(), CWindowDriver::WAIT_MS);
        const QString strRenamed = QString(CURVE_POINT) + " B";
        for (const auto &[strFrom, strTo] : {qMakePair(QString(CURVE_POINT), strRenamed),
                                              qMakePair(strRenamed, QString(CURVE_POINT))}) {
            QVERIFY(RenamePoint(strFrom, strTo));
            QTRY_VERIFY_WITH_TIMEOUT(!objD.PointCell(strTo, COL_NAME).isEmpty(), CWindowDriver::WAIT_MS);
            QTRY_VERIFY_WITH_TIMEOUT(!CurveLegend(strTo).isEmpty(), CWindowDriver::WAIT_MS);
            QVERIFY(CurveLegend(strFrom).isEmpty());
        }
    } else if (strControl == "data: Parse Frame") {
        QVERIFY(ToolOpensDialog(MSG_PARSE_FRAME, "CDlgTestFrameInput"));
    } else if (strControl == "data: Copy configuration") {
        QVERIFY(ToolOpensDialog(MSG_COPY_CONFIG, "CDlgDeviceSel"));
    } else if (strControl == "data: Template Management") {
        QVERIFY(objD.Click(ToolButton(MSG_TEMPLATES)));
        const QJsonObject objMenu = objD.WaitFind(OfClass("QMenu"));
        QVERIFY(!CWindowDriver::Item(objMenu, CWindowDriver::ItemText(GetMsgText(MSG_IMPORT_TEMPLATE))).isEmpty());
        for (const char *pszAction : {"importRegMapAction", "exportRegMapAction"})
            QVERIFY(!CWindowDriver::Item(objMenu, [pszAction](const QJsonObject &objItem) {
                         return objItem.value("name").toString() == QLatin1String(pszAction);
                     }).isEmpty());
        objD.EscapeOver(objMenu);
        QVERIFY(objD.WaitGone(OfClass("QMenu")));
    } else if (strControl == "data: Filter Data Blocks") {
        QVERIFY(ToolOpensDialog(MSG_FILTER_BLOCKS, "CDlgItemSel"));
    } else if (strControl == "data: Filter Columns") {
        QVERIFY(ToolOpensDialog(MSG_FILTER_COLUMNS, "CDlgItemSel"));
    } else if (strControl == "data: Edit Advanced Params") {
        QVERIFY(ToolOpensDialog(MSG_DATA_ADVANCED, "CDlgDevAdvPara"));
    } else if (strControl == "data: More Columns") {
        // A master's columns from the gain on, in their order: shown at
        // first, hidden by the button, then shown again.
        QStringList lstMore;
        for (int nMsgID : {MSG_COL_GAIN, MSG_COL_OFFSET, MSG_COL_DECIMALS, MSG_COL_TRANS_TYPE, MSG_COL_UI_TYPE,
                           MSG_COL_BYTE_ORDER, MSG_COL_WORD_ORDER, MSG_COL_POLLING, MSG_COL_INTERVAL, MSG_COL_TIMEOUT,
                           MSG_COL_RETRIES, MSG_COL_ACCESS})
            lstMore << GetMsgText(nMsgID);
        QVERIFY(WaitToolChecked(MSG_MORE_COLUMNS, true));
        const QStringList lstAll = DataColumns();
        QStringList lstFew = lstAll;
        for (const QString &strTitle : qAsConst(lstMore))
            lstFew.removeAll(strTitle);
        QVERIFY(lstFew.contains(GetMsgText(MSG_COL_ID)));
        QCOMPARE(lstAll, lstFew + lstMore);
        for (bool bChecked : {false, true}) {
            QVERIFY(objD.Click(ToolButton(MSG_MORE_COLUMNS)));
            QVERIFY(WaitToolChecked(MSG_MORE_COLUMNS, bChecked));
            QTRY_COMPARE_WITH_TIMEOUT(DataColumns(), bChecked ? lstAll : lstFew, CWindowDriver::WAIT_MS);
        }
    } else if (strControl == "data: name search" || strControl == "data: address search") {
        // The name search is the first field of the page, the address search the second.
        QList<QJsonObject> lstFields =
            objD.FindAll(InWindow("CWTMainWidget", Both(OfClass("QLineEdit"), [](const QJsonObject &objW) {
                                      return objW.value("path").toString().contains("pageStack");
                                  })));
        std::sort(lstFields.begin(), lstFields.end(),
                  [](const QJsonObject &a, const QJsonObject &b) { return RectOf(a).x() < RectOf(b).x(); });
        QCOMPARE(lstFields.size(), 2);
        const bool bByName = strControl == "data: name search";
        objD.ClickAt(RectOf(lstFields.at(bByName ? 0 : 1)).center());
        objD.Type(bByName ? "Pressure" : "13");
        objD.Key("Return");
        // The names of the rows with a selected cell (the name, or the address found).
        const auto fnSelected = [&] {
            const QJsonObject objTable = objD.DataTable();
            QStringList lstNames;
            for (const QJsonValue &objValue : objTable.value("items").toArray()) {
                if (objValue.toObject().value("sel").toBool())
                    lstNames << CWindowDriver::Item(objTable,
                                                    CWindowDriver::Cell(objValue.toObject().value("row").toInt(), 1))
                                    .value("text")
                                    .toString();
            }
            return lstNames;
        };
        // A find adds its row to the selection the rows had.
        QTRY_VERIFY_WITH_TIMEOUT(fnSelected().contains(bByName ? "Pressure" : "Mode"), CWindowDriver::WAIT_MS);
    } else if (strControl == "data: Group View Mode") {
        m_lstAllPoints = ListedPoints();
        QVERIFY(m_lstAllPoints.contains(LIVE_POINT) && m_lstAllPoints.contains("Pump"));
        QVERIFY(objD.Click(ToolButton(MSG_GROUP_VIEW)));
        QVERIFY(WaitToolChecked(MSG_GROUP_VIEW, true));
        const QJsonObject objBits = CWindowDriver::Item(
            objD.WaitFind(Both(OfClass("QTabBar"), [](const QJsonObject &objW) { return objW.value("en").toBool(); })),
            CWindowDriver::ItemText("Bits"));
        QVERIFY(!objBits.isEmpty());
        objD.ClickAt(RectOf(objBits).center());
        QTRY_VERIFY_WITH_TIMEOUT(ListedPoints().contains("Pump") && !ListedPoints().contains(LIVE_POINT),
                                 CWindowDriver::WAIT_MS);
    } else if (strControl == "data: Ungrouped Data") {
        // Every point of the demo is in a group.
        QVERIFY(objD.Click(ToolButton(MSG_UNGROUPED_DATA)));
        QVERIFY(WaitToolChecked(MSG_UNGROUPED_DATA, true));
        QTRY_COMPARE_WITH_TIMEOUT(ListedPoints(), QStringList(), CWindowDriver::WAIT_MS);
        QVERIFY(objD.Click(ToolButton(MSG_UNGROUPED_DATA)));
        QVERIFY(WaitToolChecked(MSG_UNGROUPED_DATA, false));
        QTRY_VERIFY_WITH_TIMEOUT(ListedPoints().contains("Pump"), CWindowDriver::WAIT_MS);
    } else if (strControl == "data: Group View Mode again") {
        QVERIFY(objD.Click(ToolButton(MSG_GROUP_VIEW)));
        QVERIFY(WaitToolChecked(MSG_GROUP_VIEW, false));
        QTRY_COMPARE_WITH_TIMEOUT(ListedPoints(), m_lstAllPoints, CWindowDriver::WAIT_MS);
    } else if (strControl == "alarm: History Alarm") {
        QVERIFY(objD.ClickTab(2));
        QVERIFY(WaitToolChecked(MSG_ACTIVE_ALARM, true));
        // The demo raises no alarm: the active view is empty.
        QVERIFY(!objD.WaitFind(InWindow("CWTMainWidget", OfClass("CKvTableView"))).isEmpty());
        QCOMPARE(ListedAlarms(), QStringList());
        QVERIFY(objD.Click(ToolButton(MSG_HISTORY_ALARM)));
        QVERIFY(WaitToolChecked(MSG_HISTORY_ALARM, true));
        QVERIFY(!ToolChecked(MSG_ACTIVE_ALARM));
        QTRY_COMPARE_WITH_TIMEOUT(ListedAlarms(), QStringList{RECORDED_ALARM}, CWindowDriver::WAIT_MS);
    } else if (strControl == "alarm: Active Alarm") {
        QVERIFY(objD.Click(ToolButton(MSG_ACTIVE_ALARM)));
        QVERIFY(WaitToolChecked(MSG_ACTIVE_ALARM, true));
        QVERIFY(!ToolChecked(MSG_HISTORY_ALARM));
        QTRY_COMPARE_WITH_TIMEOUT(ListedAlarms(), QStringList(), CWindowDriver::WAIT_MS);
    } else if (strControl == "alarm: Fast Confirm") {
        QVERIFY(objD.Click(ToolButton(MSG_FAST_CONFIRM)));
        QVERIFY(objD.Answer(GetMsgText(MSG_ASK_CONFIRM_ALARMS), GetMsgText(MSG_NO)));
        QVERIFY(objD.WaitGone(OfClass("QMessageBox")));
    } else if (strControl == "alarm: Clear Records") {
        QVERIFY(objD.Click(ToolButton(MSG_CLEAR_ALARMS)));
        QVERIFY(objD.Answer(GetMsgText(MSG_ASK_CLEAR_ALARMS), GetMsgText(MSG_NO)));
        QVERIFY(objD.WaitGone(OfClass("QMessageBox")));
    } else if (strControl == "alarm: Edit") {
        QVERIFY(ToolOpensDialog(MSG_EDIT_ALARMS, "CDlgAlarmCfg"));
    } else if (strControl == "alarm: Export") {
        // The demo raises no alarm, so the view is empty: nothing is
        // written, and the toast says why. (A view with rows is exported in
        // the exports' own program test.)
        const QString strFile = objD.UserFilePath("alarms.csv");
        QVERIFY(objD.Click(ToolButton(MSG_EXPORT)));
        QVERIFY(objD.ChooseFile(strFile));
        QVERIFY(!objD.WaitFind(ToastOver("CWTMainWidget", MSG_EXPORT_EMPTY)).isEmpty());
        QVERIFY(!QFile::exists(strFile));
    } else if (strControl == "history: Add") {
        QVERIFY(objD.ClickTab(3));
        QVERIFY(objD.Click(ToolButton(MSG_ADD)));
        QVERIFY(objD.PickPoint(MASTER_DEVICE, LIVE_POINT));
        QVERIFY(!objD.WaitFind(ToastOver("CWTMainWidget", MSG_RECORDING_SAVED)).isEmpty());
    } else if (strControl == "history: previous and next day") {
        const QString strToday = DateShown();
        QVERIFY(!strToday.isEmpty());
        const QJsonObject objPrevious = DayButton(false);
        const QJsonObject objNext = DayButton(true);
        QVERIFY(!objPrevious.isEmpty() && !objNext.isEmpty());
        objD.ClickAt(RectOf(objPrevious).center());
        QTRY_COMPARE_WITH_TIMEOUT(DateShown(),
                                  QDate::fromString(strToday, Qt::ISODate).addDays(-1).toString(Qt::ISODate),
                                  CWindowDriver::WAIT_MS);
        objD.ClickAt(RectOf(objNext).center());
        QTRY_COMPARE_WITH_TIMEOUT(DateShown(), strToday, CWindowDriver::WAIT_MS);
    } else if (strControl == "history: Time Range") {
        QVERIFY(ToolOpensDialog(MSG_TIME_RANGE, "CDateTimeRangeSel"));
    } else if (strControl == "history: Data Overview") {
        QVERIFY(ToolOpensDialog(MSG_DATA_OVERVIEW, "CDlgHisDateSummary"));
    } else if (strControl == "history: Curve") {
        QVERIFY(objD.Click(ToolButton(MSG_HISTORY_CURVE)));
        QVERIFY(WindowShows("CDlgHisDataCurve"));
    } else if (strControl == "history: Export") {
        QVERIFY(ToolOpensDialog(MSG_EXPORT, "CDateTimeRangeSel"));
    } else if (strControl == "history: Print") {
        QVERIFY(ToolOpensDialog(MSG_PRINT, "CDlgPrintfDataSel"));
    } else if (strControl == "history: Advanced Parameters") {
        QVERIFY(ToolOpensDialog(MSG_HISTORY_ADVANCED, "CDlgHisDataParaMgr"));
    } else if (strControl == "main menu: Save as Profile") {
        QVERIFY(objD.PickMenuEntry("saveAsAction"));
        QVERIFY(objD.ChooseFile(m_strSavedAs));
        const QByteArray objSaved = objD.WaitFileChanged(m_strSavedAs, QByteArray());
        QVERIFY(objSaved.contains(MASTER_DEVICE));
        QVERIFY(objSaved.contains(SLAVE_DEVICE));
        // What Qt's file dialog remembers stays with the program's own
        // files (beside it here), not in the user's config root.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(objD.FilePath("QtProject.conf")).isFile(), CWindowDriver::WAIT_MS);
    } else if (strControl == "main menu: Recently Used Profiles") {
        QVERIFY(objD.Click(Named("moreButton")));
        const QJsonObject objRecent =
            CWindowDriver::Item(objD.WaitFind(Named("mainMenu")), [](const QJsonObject &objItem) {
                return objItem.value("name").toString() == "recentAction";
            });
        QVERIFY(!objRecent.isEmpty());
        objD.ClickAt(RectOf(objRecent).center());
        const QJsonObject objListed = objD.WaitFind(Both(OfClass("QMenu"), [&](const QJsonObject &objW) {
            return objW.value("name").toString() != "mainMenu" &&
                   !CWindowDriver::Item(objW, [&](const QJsonObject &objItem) {
                        return objItem.value("text").toString().contains("saved_as.kel");
                    }).isEmpty();
        }));
        QVERIFY(!objListed.isEmpty());
        objD.Key("Escape");
        objD.Key("Escape");
        QVERIFY(objD.WaitGone(OfClass("QMenu")));
    } else if (strControl == "main menu: Open Profile") {
        QVERIFY(MenuOpensDialog("openAction", "CDlgFileSel"));
    } else if (strControl == "main menu: New Profile") {
        const QString strNew = objD.UserFilePath("new.kel");
        QVERIFY(objD.PickMenuEntry("newAction"));
        // A question to save the changes may come first.
        const QJsonObject objNo = objD.WaitFind([&](const QJsonObject &objW) {
            return (objW.value("winCls").toString() == "QMessageBox" && objW.value("cls").toString() == "QPushButton" &&
                    objW.value("text").toString() == GetMsgText(MSG_NO)) ||
                   objW.value("cls").toString() == "QFileDialog";
        });
        if (objNo.value("cls").toString() == "QPushButton")
            objD.ClickAt(RectOf(objNo).center());
        QVERIFY(objD.ChooseFile(strNew));
        QVERIFY(!objD.WaitFileChanged(strNew, QByteArray()).isEmpty());
        QVERIFY(objD.WaitGone([](const QJsonObject &objW) {
            return objW.value("cls").toString() == "CTreeCommon" &&
                   !CWindowDriver::Item(objW, CWindowDriver::ItemText(MASTER_DEVICE)).isEmpty();
        }));
    }
}

void TstClickThrough::cleanupTestCase()
{
    m_objDriver.Stop();
}

QTEST_MAIN(TstClickThrough)
#include "tst_clickthrough.moc"
