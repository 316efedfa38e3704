// The real korvant driven through a new user's first hour, where results
// were wrong or a task was blocked: the channel manager looked at without a
// change, a master's polling started and kept for the next opening, a
// command written with one click on its Write cell, the master's last values
// from the first paint when the data page comes back and the master is
// chosen again in the tree, a dashboard switch on a
// point shown with decimals, a ring chart's slice under the pointer, an alarm
// that needs no confirmation, the chip panel of a small window, a new flow's
// first save, a profile and flow another program wrote opened untouched,
// and the profile reopened with its flow and its polling; then a channel on
// a port another program holds, a second korvant on the same folder, a
// write the slave refuses and one it takes, and points selected for
// history. The demo profile gets a dashboard page of its own (a switch, a
// ring and a curve on the demo master's points), a major alarm on the
// master's temperature that nobody confirms, no flow yet, a master that
// does not poll yet, and a third channel on a port the test holds.
// The rows run in order on one program. Skipped without the X tools.

#include "support/buildtree.h"
#include "support/profileedit.h"
#include "support/windowdriver/windowdriver.h"

#include "app/syspara.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTest>

using namespace match;

namespace {

const char *const MASTER_DEVICE = "[M]NET002-001";
// The demo's slave names its points as the master does.
const char *const SLAVE_DEVICE = "[S]NET001-001";
const char *const LIVE_POINT = "Temperature";
// A float point with three decimals the demo's slave holds until written.
const char *const FLOAT_POINT = "Flow";
constexpr int COL_COMMAND = 3;
constexpr int COL_WRITE = 4;
const char *const ALARM_NAME = "Temperature read";
// The slave on the channel whose port the test holds.
const char *const HELD_SLAVE = "[S]NET003-001";
const char *const HELD_CHANNEL = "NET003";
constexpr int COL_ALARM_CONFIRMED = 5;
constexpr int COL_ALARM_TRIGGER_TIME = 6;
constexpr int COL_ALARM_CONFIRMED_TIME = 7;
// The ring chip of 400 x 300 draws at scale 1 around the middle of its left
// half: slices reach 90 pixels out, the ring's border 95, a slice under the
// pointer 96.
constexpr int RING_SLICE_RADIUS = 85;
constexpr int RING_BORDER_RADIUS = 93;

enum MSG_ID_EN {
    MSG_ASK_SEND = 86,
    MSG_WRITE_FAILED = 322,
    MSG_ADD_HISTORY = 350,
    MSG_START_POLLING = 479,
    MSG_STOP_POLLING = 480,
    MSG_FAULT = 556,
    MSG_NET_VIEW = 562,
    MSG_CONNECTING = 573,
    MSG_FLOW_NEW = 865,
    MSG_FLOW_SAVE = 866,
    MSG_TIMER = 880,
    MSG_ILLEGAL_DATA_VALUE = 1382,
    MSG_RECORDING_FOLLOWS = 1384,
    MSG_LISTEN_RETRY = 1385,
};
const char *const MODE_POINT = "Mode";
// A channel that cannot listen tries again this often.
constexpr int LISTEN_RETRY_MS = 2000;

// In place of the demo's home page: a switch on the master's float point, a
// ring on its two coils (one on, so one slice is the whole ring) and a
// curve; in place of its alarms a major alarm without confirmation while
// the temperature reads above -1000; no flow file yet; the master does not
// poll on opening, as one just added in the window. A third channel, a TCP
// server with a slave of its own, on a port another program (the test)
// holds.
bool FirstHourProfile(QByteArray &objXml, quint16 nHeldPort)
{
    const QByteArray objPolling = R"(IsBCDevice="0" BathReadMode="2")";
    if (objXml.count(objPolling) != 1 || !profileedit::SetFlowPath(objXml, QString()))
        return false;
    objXml.replace(objPolling, R"(IsBCDevice="0" BathReadMode="0")");
    // The slave's pump stays on (the demo's flow, which works the valve, is
    // left out): one coil on, so the ring is one whole slice.
    const int nPump = objXml.indexOf(R"(<DATA ID="11")");
    const int nStrategy = objXml.indexOf(R"(<VALUE Stategy="4")", nPump);
    if (nPump < 0 || nStrategy < 0 || nStrategy > objXml.indexOf("</DATA>", nPump))
        return false;
    objXml.replace(nStrategy, int(qstrlen(R"(<VALUE Stategy="4")")), R"(<VALUE Stategy="0")");
    const QByteArray objAlarms = QByteArray(R"(<ALARM_LIST>
		<ALARM ID="1" Name=")") + ALARM_NAME + R"(" Type="" Level="0" GenTime="0" ClearTime="0" Ralation12="0" Ralation23="0" Confirm="0" Sound="0">
			<OUT />
			<Condition1 isValid="true" DeviceID="2" DataID="1" Type="0" Th1="-1000" Th2="" Rd1="0" Rd2="" isDes="false" desDv1="0" desData1="0" desDv2="0" desData2="0" />
			<Condition2 isValid="false" DeviceID="0" DataID="0" Type="0" Th1="" Th2="" Rd1="" Rd2="" isDes="false" desDv1="0" desData1="0" desDv2="0" desData2="0" />
			<Condition3 isValid="false" DeviceID="0" DataID="0" Type="0" Th1="" Th2="" Rd1="" Rd2="" isDes="false" desDv1="0" desData1="0" desDv2="0" desData2="0" />
		</ALARM>
		<TYPELIST />
	</ALARM_LIST>)";
    const QByteArray objPage = R"(<SYS_DATA>
		<PAGE ID="1" Name="HOME" width="1920" hight="1080" BackColor="#FFFFFFFF" PicPath="">
			<CHIPV ID="1" Width="120" Height="60" PosX="40" PosY="40" />
			<CHIPV ID="2" Width="400" Height="300" PosX="200" PosY="40" />
			<CHIPV ID="3" Width="500" Height="260" PosX="40" PosY="380" />
		</PAGE>
		<CHIPV ID="1" lock="0" Type="11" Intvl="5" ExtroPara="openV::1;closeV::0;ro::ON;">
			<DeviceData DeviceID="2" DataID="6" ExtroPara="" />
		</CHIPV>
		<CHIPV ID="2" lock="0" Type="27" Intvl="5" ExtroPara="">
			<DeviceData DeviceID="2" DataID="11" ExtroPara="" />
			<DeviceData DeviceID="2" DataID="12" ExtroPara="" />
		</CHIPV>
		<CHIPV ID="3" lock="0" Type="1" Intvl="5" ExtroPara="">
			<DeviceData DeviceID="2" DataID="2" ExtroPara="" />
		</CHIPV>
	</SYS_DATA>)";
    return profileedit::ReplaceElement(objXml, "ALARM_LIST", objAlarms)
           && profileedit::ReplaceElement(objXml, "SYS_DATA", objPage)
           && profileedit::AddServerChannel(objXml, HELD_CHANNEL, nHeldPort)
           && profileedit::AddDevice(objXml, 3, 2, HELD_SLAVE, HELD_CHANNEL, "Held");
}

} // namespace

class TstFirstHour : public QObject
{
    Q_OBJECT

public:
    TstFirstHour() { g_stSysPara.Language = 1; }

private:
    static constexpr int MAX_FAILED_ROWS = 2;
    CWindowDriver m_objDriver;
    int m_nFailedRows = 0;
    // The port of the third channel, held by the test until a row frees it.
    QTcpServer m_objHeldPort;

    // The channel's row in the device tree (its name column).
    QJsonObject HeldChannelItem()
    {
        return CWindowDriver::Item(m_objDriver.Find(OfClass("CTreeCommon")), [](const QJsonObject &objItem) {
            const QString strText = objItem.value("text").toString();
            return strText.startsWith("[TS]") && strText.contains(HELD_CHANNEL);
        });
    }
    // The state cell of the channel's row in the open channel manager.
    QString HeldChannelState()
    {
        const QJsonObject objTable = m_objDriver.Find(InWindow("CDlgLinkMgr", OfClass("CKvTableWidget")));
        const int nRow = CWindowDriver::Item(objTable, CWindowDriver::ItemText(HELD_CHANNEL)).value("row").toInt(-1);
        const QString strFault = GetMsgText(MSG_FAULT);
        for (const QJsonValue &objItem : objTable.value("items").toArray()) {
            const QString strText = objItem.toObject().value("text").toString();
            if (objItem.toObject().value("row").toInt() == nRow
                && (strText.startsWith(strFault) || strText == GetMsgText(MSG_CONNECTING)))
                return strText;
        }
        return QString();
    }
    // Types into the CMD cell of the point and waits until it shows the text.
    bool SetCommand(const QString &strPoint, const QString &strCommand)
    {
        m_objDriver.ClickAt(RectOf(m_objDriver.PointCell(strPoint, COL_COMMAND)).center(), 2);
        QTest::qWait(300);
        m_objDriver.Key("ctrl+a");
        m_objDriver.Type(strCommand);
        m_objDriver.Key("Return");
        QDeadlineTimer objDeadline(CWindowDriver::WAIT_MS);
        while (m_objDriver.PointCell(strPoint, COL_COMMAND).value("text").toString() != strCommand) {
            if (objDeadline.hasExpired())
                return false;
            QTest::qWait(100);
        }
        return true;
    }
    // The rows of a table of the day's history file: the values of its data
    // columns joined by "|".
    QStringList HistoryRows(quint32 nDeviceID)
    {
        const QString strFile =
            m_objDriver.FilePath("db_file/hisdata" + QDate::currentDate().toString("yyyyMMdd") + ".db");
        QStringList lstRows;
        if (!QFile::exists(strFile))
            return lstRows;
        {
            QSqlDatabase objDb = QSqlDatabase::addDatabase("QSQLITE", "history");
            objDb.setDatabaseName(strFile);
            objDb.setConnectOptions("QSQLITE_OPEN_READONLY");
            QSqlQuery objQuery(objDb);
            if (objDb.open() && objQuery.exec(QString("SELECT * FROM hisdata_%1").arg(nDeviceID))) {
                while (objQuery.next()) {
                    QStringList lstFields;
                    for (int i = 2; i < objQuery.record().count(); ++i)
                        lstFields << objQuery.value(i).toString();
                    lstRows << lstFields.join('|');
                }
            }
        }
        QSqlDatabase::removeDatabase("history");
        return lstRows;
    }

    bool ShowMaster() { return m_objDriver.ShowDevice(MASTER_DEVICE); }
    // The point's value as the master's data table showed it at each paint
    // since the last call. The slave's table, painted before the master is
    // chosen, has a row of the same name: only a table that shows the
    // point's Write cell is the master's.
    QStringList MasterPaintedValues(const QString &strPoint)
    {
        QStringList lstShown;
        for (const QJsonValue &objValue : m_objDriver.Painted()) {
            const QJsonObject objPaint = objValue.toObject();
            if (objPaint.value("cls").toString() != "CKvTableWidget" || !objPaint.value("path").toString().contains("pageStack"))
                continue;
            const int nRow = CWindowDriver::Item(objPaint, CWindowDriver::ItemText(strPoint)).value("row").toInt(-1);
            if (nRow < 0 || CWindowDriver::Item(objPaint, CWindowDriver::Cell(nRow, COL_WRITE)).isEmpty())
                continue;
            lstShown << CWindowDriver::Item(objPaint, CWindowDriver::Cell(nRow, CWindowDriver::DATA_VALUE_COLUMN)).value("text").toString();
        }
        return lstShown;
    }
    // The switch chip's state as it shows it: on or off.
    bool WaitSwitch(bool bOn)
    {
        QDeadlineTimer objDeadline(CWindowDriver::WAIT_MS);
        while (m_objDriver.Find(OfClass("CChipSwitch")).value("chk").toBool() != bOn) {
            if (objDeadline.hasExpired())
                return false;
            QTest::qWait(100);
        }
        return true;
    }
    QByteArray ProfileText()
    {
        QFile objFile(m_objDriver.ProfilePath());
        return objFile.open(QIODevice::ReadOnly) ? objFile.readAll() : QByteArray();
    }
    QString FlowPath() const
    {
        return QFileInfo(m_objDriver.ProfilePath()).absoluteDir().filePath("cfg_demo_en.klcc");
    }
    bool SaveProfile()
    {
        const QByteArray objOld = ProfileText();
        return m_objDriver.PickMenuEntry("saveAction") && m_objDriver.WaitFileChanged(m_objDriver.ProfilePath(), objOld) != objOld;
    }
    // The main window's size, as the first window on a screen without a window manager.
    bool ResizeWindow(const QSize &objSize)
    {
        const QString strWid = m_objDriver.Find(OfClass("CWTMainWidget")).value("wid").toString();
        m_objDriver.Xdo({"windowsize", strWid, QString::number(objSize.width()), QString::number(objSize.height())});
        return !m_objDriver.WaitFind(Both(OfClass("CWTMainWidget"), [&](const QJsonObject &objW) {
                       return RectOf(objW).size() == objSize;
                   })).isEmpty();
    }
    // Main menu, Open Profile: whether a question to save the changes comes
    // before the profile chooser (answered No); the chooser is closed again.
    bool OpenProfileAsksToSave()
    {
        if (!m_objDriver.PickMenuEntry("openAction"))
            return true;
        const QJsonObject objFirst = m_objDriver.WaitFind([](const QJsonObject &objW) {
            return objW.value("cls").toString() == "CDlgFileSel" || objW.value("cls").toString() == "QMessageBox";
        });
        const bool bAsked = objFirst.value("cls").toString() == "QMessageBox";
        if (bAsked)
            m_objDriver.Click(InWindow("QMessageBox", Both(OfClass("QPushButton"), WithText(GetMsgText(MSG_NO)))));
        m_objDriver.DialogOpensAndCloses("CDlgFileSel");
        return bAsked;
    }
    // The colour the screen shows at a point, as "r,g,b".
    QString ScreenPixel(const QPoint &objAt)
    {
        const QString strText = QString::fromLatin1(m_objDriver.Display().run(
            "import", {"-window", "root", "-crop", QString("1x1+%1+%2").arg(objAt.x()).arg(objAt.y()), "txt:-"}));
        return QRegularExpression("srgba?\\(([0-9,]+)").match(strText).captured(1);
    }
    // Whether the screen shows (bSame) or stops showing the colour strColour
    // at a point within the wait; timed by the clock, a screen shot being slow.
    bool WaitPixel(const QPoint &objAt, const QString &strColour, bool bSame)
    {
        QDeadlineTimer objDeadline(CWindowDriver::WAIT_MS);
        while ((ScreenPixel(objAt) == strColour) != bSame) {
            if (objDeadline.hasExpired())
                return false;
            QTest::qWait(100);
        }
        return true;
    }
    void PointerTo(const QPoint &objAt)
    {
        m_objDriver.Xdo({"mousemove", QString::number(objAt.x()), QString::number(objAt.y())});
    }
    // The row of the alarm in the alarm page's table; empty until it shows.
    QJsonObject AlarmCell(int nColumn)
    {
        const QJsonObject objTable = m_objDriver.Find(InWindow("CWTMainWidget", OfClass("CKvTableView")));
        const int nRow = CWindowDriver::Item(objTable, CWindowDriver::ItemText(ALARM_NAME)).value("row").toInt(-1);
        return nRow < 0 ? QJsonObject() : CWindowDriver::Item(objTable, CWindowDriver::Cell(nRow, nColumn));
    }
    int FlowNodes()
    {
        int nNodes = 0;
        for (const QJsonValue &objItem : m_objDriver.Find(OfClass("QtNodes::GraphicsView")).value("items").toArray())
            nNodes += objItem.toObject().value("cls").toString() == "QtNodes::NodeGraphicsObject" ? 1 : 0;
        return nNodes;
    }

private slots:
    void initTestCase();
    void controlHasItsEffect_data();
    void controlHasItsEffect();
    void cleanupTestCase();
};

void TstFirstHour::initTestCase()
{
    KORVANT_SKIP_WITHOUT_X_TOOLS();
    QVERIFY(m_objHeldPort.listen(QHostAddress::LocalHost, peers::FreeTcpPort()));
    const quint16 nHeldPort = m_objHeldPort.serverPort();
    // History rows every second, for the row that selects points.
    // No flow beside the profile either: the rows make the first one.
    const auto fnPrepare = [](const QString &strDir) {
        for (const QString &strFlow : QDir(strDir).entryList({"*.klcc"}, QDir::Files))
            QFile::remove(strDir + "/" + strFlow);
        QFile objIni(strDir + "/app_para.ini");
        if (objIni.open(QIODevice::Append))
            objIni.write("[HisData]\nHisDataSaveIntvl=1\n");
    };
    QVERIFY2(m_objDriver.Start([nHeldPort](QByteArray &objXml) { return FirstHourProfile(objXml, nHeldPort); },
                               fnPrepare),
             qPrintable(m_objDriver.Error()));
}

void TstFirstHour::controlHasItsEffect_data()
{
    QTest::addColumn<QString>("strControl");
    QTest::addColumn<QString>("strEffect");
    const QList<QPair<const char *, const char *>> lstRows = {
        {"channel manager: NET, then Esc", "nothing changed: Open Profile asks no question to save"},
        {"device list: Start Polling on a master that does not poll", "its values move"},
        {"data: one click on Write", "the command is written: the master reads it back"},
        {"data: the page left and shown again, the slave and the master chosen in the tree, not polling",
         "every paint of the master's row shows its last value, never \"--\""},
        {"dashboard: a switch on a point shown with decimals", "the 1.000 read back shows the switch on"},
        {"dashboard: the switch clicked and confirmed", "it writes its off value and shows off"},
        {"dashboard: the pointer over a ring slice", "the slice stands out over the ring's border, also through new values, and goes back when the pointer leaves"},
        {"alarm page: a major alarm that needs no confirmation", "Confirmed YES, at its trigger time"},
        {"dashboard editor at 1230x720", "every command in the toolbar; the bound points, Add and Remove in view without scrolling"},
        {"dashboard editor at 1366x768", "every command in the toolbar; the bound points, Add and Remove in view without scrolling"},
        {"flow: Save of a flow never saved", "the file chooser, whole over the window, offers the profile's folder"},
        {"main menu: Save Profile after the flow", "the profile names the flow file"},
        {"main menu: a profile and a flow another program wrote, opened", "no question to save it, nor its flow, untouched"},
        {"main menu: the profile reopened", "the master polls without a start, the flow is back"},
        {"device list: a channel on a port another program holds", "the tree and the channel manager say why; it listens once the port is free"},
        {"a second korvant on the same data folder", "a box with OK names the running one and the folder; it ends with code 3"},
        {"data: Write on a point the slave simulates", "the Value cell says the write failed and why"},
        {"data: Mode set to Fault from its Write cell", "the master reads Fault back"},
        {"history: a point selected for history", "recorded at once, without a restart"},
        {"main menu: Save as Profile into another folder", "its flow goes along, beside it and named after it"},
    };
    for (const auto &objRow : lstRows)
        QTest::newRow(objRow.first) << QString::fromLatin1(objRow.first) << QString::fromLatin1(objRow.second);
}

void TstFirstHour::controlHasItsEffect()
{
    QFETCH(QString, strControl);
    QFETCH(QString, strEffect);
    if (!m_objDriver.Program().isRunning())
        QSKIP("the program is not running");
    if (m_nFailedRows >= MAX_FAILED_ROWS)
        QSKIP("too many rows failed before: the window is no longer where the rows expect it");
    CWindowDriver &objD = m_objDriver;
    const auto fnFailed = qScopeGuard([&] {
        if (!QTest::currentTestFailed())
            return;
        ++m_nFailedRows;
        qWarning("expected: %s", qPrintable(strEffect));
        objD.Shot("firsthour-" + QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-"));
        objD.CloseWhatIsOpen();
    });

    if (strControl == "channel manager: NET, then Esc") {
        // The profile as opened is not changed: Open Profile asks nothing.
        QVERIFY(!OpenProfileAsksToSave());
        QVERIFY(objD.PickMenuEntry("channelsAction"));
        QVERIFY(objD.Click(InWindow("CDlgLinkMgr", Both(OfClass("QToolButton"), WithText(GetMsgText(MSG_NET_VIEW))))));
        QTest::qWait(300);
        QVERIFY(objD.DialogOpensAndCloses("CDlgLinkMgr"));
        QVERIFY2(!OpenProfileAsksToSave(), "the profile counted as changed");
    } else if (strControl == "device list: Start Polling on a master that does not poll") {
        QVERIFY(objD.ClickTab(0));
        QVERIFY(ShowMaster());
        QVERIFY(!objD.PointMoves(LIVE_POINT));
        QVERIFY(objD.Click(ToolButton(MSG_START_POLLING)));
        QVERIFY(objD.PointMoves(LIVE_POINT));
    } else if (strControl == "data: one click on Write") {
        objD.ClickAt(RectOf(objD.PointCell(FLOAT_POINT, COL_COMMAND)).center(), 2);
        QTest::qWait(300);
        objD.Key("ctrl+a");
        objD.Type("1");
        objD.Key("Return");
        QTRY_COMPARE_WITH_TIMEOUT(objD.PointCell(FLOAT_POINT, COL_COMMAND).value("text").toString(), QString("1"),
                                  CWindowDriver::WAIT_MS);
        objD.ClickAt(RectOf(objD.PointCell(FLOAT_POINT, COL_WRITE)).center());
        QTRY_COMPARE_WITH_TIMEOUT(objD.PointValue(FLOAT_POINT), QString("1.000"), CWindowDriver::WAIT_MS);
    } else if (strControl == "data: the page left and shown again, the slave and the master chosen in the tree, not polling") {
        // Nothing is read while the rows are watched: the last value shown
        // is the only one the master's row may show.
        QVERIFY(objD.Click(ToolButton(MSG_STOP_POLLING)));
        QTest::qWait(1500);
        const QString strLast = objD.PointValue(LIVE_POINT);
        QVERIFY2(!strLast.isEmpty() && strLast != "--", qPrintable(strLast));
        objD.WatchPaints();
        QVERIFY(objD.ClickTab(1));
        QVERIFY(!objD.WaitFind(OfClass("CChipSwitch")).isEmpty());
        QVERIFY(objD.ClickTab(0));
        QTest::qWait(300);
        QStringList lstShown = MasterPaintedValues(LIVE_POINT);
        QVERIFY2(!lstShown.isEmpty() && lstShown.count(strLast) == lstShown.size(),
                 qPrintable("page back: " + lstShown.join(", ")));
        // A table built again paints before the value report it asks for
        // comes back from the device thread; a few turns give it the chance.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(objD.ShowDevice(SLAVE_DEVICE));
            QTest::qWait(300);
            QVERIFY(ShowMaster());
            QTest::qWait(300);
            lstShown = MasterPaintedValues(LIVE_POINT);
            QVERIFY2(!lstShown.isEmpty() && lstShown.count(strLast) == lstShown.size(),
                     qPrintable(QString("master chosen again (%1): %2").arg(i).arg(lstShown.join(", "))));
        }
        QVERIFY(objD.Click(ToolButton(MSG_START_POLLING)));
    } else if (strControl == "dashboard: a switch on a point shown with decimals") {
        QVERIFY(objD.ClickTab(1));
        QVERIFY(!objD.WaitFind(OfClass("CChipSwitch")).isEmpty());
        QVERIFY(WaitSwitch(true));
    } else if (strControl == "dashboard: the switch clicked and confirmed") {
        QVERIFY(objD.Click(OfClass("CChipSwitch")));
        QVERIFY(objD.Answer(GetMsgText(MSG_ASK_SEND), GetMsgText(MSG_YES)));
        QVERIFY(WaitSwitch(false));
        QVERIFY(objD.ClickTab(0));
        QTRY_COMPARE_WITH_TIMEOUT(objD.PointValue(FLOAT_POINT), QString("0.000"), CWindowDriver::WAIT_MS);
    } else if (strControl == "dashboard: the pointer over a ring slice") {
        QVERIFY(objD.ClickTab(1));
        const QRect objRing = RectOf(objD.WaitFind(OfClass("CChipCustomRing")));
        QCOMPARE(objRing.size(), QSize(400, 300));
        const QPoint objCentre = objRing.topLeft() + QPoint(objRing.width() / 4, objRing.height() / 2);
        const QPoint objBorder = objCentre - QPoint(0, RING_BORDER_RADIUS);
        const QPoint objAway = objRing.bottomRight() + QPoint(100, 100);
        PointerTo(objAway);
        QTest::qWait(300);
        const QString strPlain = ScreenPixel(objBorder);
        QVERIFY(!strPlain.isEmpty());
        PointerTo(objCentre - QPoint(0, RING_SLICE_RADIUS + 2));
        PointerTo(objCentre - QPoint(0, RING_SLICE_RADIUS));
        QVERIFY2(WaitPixel(objBorder, strPlain, false), "the slice under the pointer does not stand out");
        // The board hands the ring its values again and again: the slice stays out.
        QTest::qWait(1500);
        QVERIFY2(ScreenPixel(objBorder) != strPlain, "new values took the slice back in");
        PointerTo(objAway);
        QVERIFY2(WaitPixel(objBorder, strPlain, true), "the slice stays out after the pointer left");
    } else if (strControl == "alarm page: a major alarm that needs no confirmation") {
        QVERIFY(objD.ClickTab(2));
        QTRY_VERIFY_WITH_TIMEOUT(!AlarmCell(COL_ALARM_CONFIRMED_TIME).isEmpty(), CWindowDriver::WAIT_MS);
        QCOMPARE(AlarmCell(COL_ALARM_CONFIRMED).value("text").toString(), QString("YES"));
        const QString strTriggered = AlarmCell(COL_ALARM_TRIGGER_TIME).value("text").toString();
        QVERIFY2(!strTriggered.isEmpty() && strTriggered != "--", qPrintable(strTriggered));
        QCOMPARE(AlarmCell(COL_ALARM_CONFIRMED_TIME).value("text").toString(), strTriggered);
    } else if (strControl.startsWith("dashboard editor at ")) {
        const QString strSize = strControl.section(' ', -1);
        QVERIFY(ResizeWindow(QSize(strSize.section('x', 0, 0).toInt(), strSize.section('x', 1).toInt())));
        QVERIFY(objD.ClickTab(1));
        if (objD.Find(InWindow("CWTMainWidget", OfClass("CTreeContents"))).isEmpty())
            QVERIFY(objD.Click(Named("editButton")));
        QVERIFY(objD.Click(OfClass("CChipCustomRing")));
        QVERIFY(!objD.WaitFind(Both(OfClass("CDlgChipsPara"), [](const QJsonObject &objW) {
                          return objW.value("en").toBool();
                      })).isEmpty());
        // Every command of the toolbar shows: nothing waits behind "››".
        QVERIFY(objD.Find(InWindow("CWTMainWidget", Named("qt_toolbar_ext_button"))).isEmpty());
        // As the panel opens, with no scrolling: the bound points' table,
        // Add and Remove whole in the panel's view and in the window.
        const QRect objPanel = RectOf(objD.WaitFind(Named("chipParaScroll")));
        const QRect objWindow = RectOf(objD.Find(OfClass("CWTMainWidget")));
        const auto fnWholeInView = [&](const QJsonObject &objControl) {
            return !objControl.isEmpty() && !objControl.value("clip").toBool() && objPanel.contains(RectOf(objControl))
                   && objWindow.contains(RectOf(objControl));
        };
        QVERIFY2(fnWholeInView(objD.Find(Button("CWTMainWidget", MSG_ADD))), "Add is not in view");
        QVERIFY2(fnWholeInView(objD.Find(Button("CWTMainWidget", MSG_REMOVE))), "Remove is not in view");
        // The bound points' table is the panel's lowest table.
        QJsonObject objBound;
        for (const QJsonObject &objTable : objD.FindAll(Both(OfClass("CKvTableWidget"), [](const QJsonObject &objW) {
                 return objW.value("path").toString().contains("chipParaScroll");
             }))) {
            if (objBound.isEmpty() || RectOf(objTable).top() > RectOf(objBound).top())
                objBound = objTable;
        }
        QVERIFY2(fnWholeInView(objBound), "the bound points are not in view");
        objD.Shot(QString("firsthour-dashboard-editor-%1").arg(strSize));
        // Add is there to use.
        QVERIFY(objD.Click(Button("CWTMainWidget", MSG_ADD)));
        QVERIFY(objD.DialogOpensAndCloses("CDlgMultiDataSel"));
        QVERIFY(objD.Click(Named("editButton")));
        QVERIFY(objD.WaitGone(InWindow("CWTMainWidget", OfClass("CTreeContents"))));
        QVERIFY(ResizeWindow(QSize(CWindowDriver::MAIN_WIDTH, 1080)));
    } else if (strControl == "flow: Save of a flow never saved") {
        QVERIFY(objD.ClickTab(4));
        const QRect objView = RectOf(objD.WaitFind(OfClass("QtNodes::GraphicsView")));
        objD.Drag(RectOf(objD.PaletteEntry(GetMsgText(MSG_TIMER))).center(), objView.center());
        QTRY_COMPARE_WITH_TIMEOUT(FlowNodes(), 1, CWindowDriver::WAIT_MS);
        QVERIFY(objD.Click(ToolButton(MSG_FLOW_SAVE)));
        const QJsonObject objDialog = objD.WaitFind(OfClass("QFileDialog"));
        QVERIFY(!objDialog.isEmpty());
        const QRect objShown = RectOf(objDialog);
        const QRect objWindow = RectOf(objD.Find(OfClass("CWTMainWidget")));
        // Over the middle of the window, as a dialog of the window is (a
        // chooser of no window stands in the middle of the screen).
        const QPoint objOff = objShown.center() - objWindow.center();
        QVERIFY2(QRect(0, 0, 1920, 1080).contains(objShown) && qAbs(objOff.x()) <= 100 && qAbs(objOff.y()) <= 100,
                 qPrintable(QString("the chooser at %1,%2 %3x%4").arg(objShown.x()).arg(objShown.y())
                                .arg(objShown.width()).arg(objShown.height())));
        QCOMPARE(objD.Find(InWindow("QFileDialog", Named("fileNameEdit"))).value("text").toString(),
                 QFileInfo(FlowPath()).fileName());
        QCOMPARE(QDir(objD.Find(InWindow("QFileDialog", Named("lookInCombo"))).value("text").toString()).canonicalPath(),
                 QFileInfo(FlowPath()).absoluteDir().canonicalPath());
        objD.Key("Return");
        QVERIFY(objD.WaitGone(OfClass("QFileDialog")));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(FlowPath()), CWindowDriver::WAIT_MS);
    } else if (strControl == "main menu: Save Profile after the flow") {
        // The flow's file counts as a change of the profile: saved, it names
        // it, by its name, as it lies beside the profile.
        QVERIFY(SaveProfile());
        QVERIFY2(ProfileText().contains(QString(R"(fwpath="%1")").arg(QFileInfo(FlowPath()).fileName()).toUtf8()),
                 ProfileText().left(200).constData());
        QVERIFY(ProfileText().contains(R"(BathReadMode="2")"));
    } else if (strControl == "main menu: a profile and a flow another program wrote, opened") {
        // The same project as another program writes it: other white space,
        // other line ends, a flow file in one line.
        QFile objFlow(FlowPath());
        QVERIFY(objFlow.open(QIODevice::ReadOnly));
        const QByteArray objCompact = QJsonDocument::fromJson(objFlow.readAll()).toJson(QJsonDocument::Compact);
        QVERIFY(!objCompact.isEmpty());
        const QString strForeignFlow = objD.UserFilePath("foreign.klcc");
        const QString strForeign = objD.UserFilePath("foreign.kel");
        QByteArray objProfile = ProfileText();
        QVERIFY(profileedit::SetFlowPath(objProfile, strForeignFlow));
        objProfile.replace("\t", "  ").replace("\n", "\r\n").replace("\" />", "\"/>");
        for (const auto &objFile : {qMakePair(strForeignFlow, objCompact), qMakePair(strForeign, objProfile)}) {
            QFile objOut(objFile.first);
            QVERIFY(objOut.open(QIODevice::WriteOnly) && objOut.write(objFile.second) == objFile.second.size());
        }
        QVERIFY(objD.PickMenuEntry("openAction"));
        const QJsonObject objPath = objD.WaitFind(InWindow("CDlgFileSel", OfClass("QLineEdit")));
        objD.ClickAt(RectOf(objPath).center());
        objD.Key("ctrl+a");
        objD.Type(strForeign);
        QVERIFY(objD.Click(Button("CDlgFileSel", MSG_OK)));
        QVERIFY(objD.WaitGone(OfClass("CDlgFileSel")));
        QVERIFY(objD.ClickTab(4));
        QTRY_COMPARE_WITH_TIMEOUT(FlowNodes(), 1, CWindowDriver::WAIT_MS);
        // Untouched: neither the profile nor its flow asks to be saved.
        QVERIFY2(!OpenProfileAsksToSave(), "the profile another program wrote counted as changed");
        QVERIFY(objD.Click(ToolButton(MSG_FLOW_NEW)));
        const QJsonObject objFirst = objD.WaitFind([](const QJsonObject &objW) {
            return objW.value("cls").toString() == "QFileDialog" || objW.value("cls").toString() == "QMessageBox";
        });
        QCOMPARE(objFirst.value("cls").toString(), QString("QFileDialog"));
        objD.EscapeOver(objFirst);
        QVERIFY(objD.WaitGone(OfClass("QFileDialog")));
    } else if (strControl == "device list: a channel on a port another program holds") {
        QVERIFY(objD.ClickTab(0));
        const QString strFault = GetMsgText(MSG_FAULT) + ": ";
        const QString strRetry = GetMsgText(MSG_LISTEN_RETRY).trimmed();
        QTRY_VERIFY_WITH_TIMEOUT(HeldChannelItem().value("tip").toString().contains(strFault), CWindowDriver::WAIT_MS);
        QVERIFY2(HeldChannelItem().value("tip").toString().contains(strRetry), qPrintable(HeldChannelItem().value("tip").toString()));
        QVERIFY(objD.PickMenuEntry("channelsAction"));
        QVERIFY(objD.Click(InWindow("CDlgLinkMgr", Both(OfClass("QToolButton"), WithText(GetMsgText(MSG_NET_VIEW))))));
        QTRY_VERIFY_WITH_TIMEOUT(HeldChannelState().startsWith(strFault), CWindowDriver::WAIT_MS);
        QVERIFY2(HeldChannelState().contains(strRetry), qPrintable(HeldChannelState()));
        // The port freed, the channel listens within a retry or two.
        m_objHeldPort.close();
        QTRY_COMPARE_WITH_TIMEOUT(HeldChannelState(), GetMsgText(MSG_CONNECTING), 3 * LISTEN_RETRY_MS + 2000);
        QVERIFY(objD.DialogOpensAndCloses("CDlgLinkMgr"));
        QTRY_VERIFY_WITH_TIMEOUT(!HeldChannelItem().value("tip").toString().contains(strFault), CWindowDriver::WAIT_MS);
    } else if (strControl == "a second korvant on the same data folder") {
        const qint64 nFirstPid = objD.Program().process().processId();
        PeerProcess objSecond;
        QProcessEnvironment objEnv = objD.Display().environment();
        objEnv.insert("QT_PLUGIN_PATH", buildtree::BuiltFile("tests/plugins"));
        objEnv.insert("QT_QPA_GENERIC_PLUGINS", "korvantprobe:" + objD.FilePath("probe"));
        objSecond.process().setProcessEnvironment(objEnv);
        const QString strFolder = QFileInfo(objD.FilePath("korvant")).absolutePath();
        objSecond.process().setWorkingDirectory(strFolder);
        QVERIFY(objSecond.start(objD.FilePath("korvant"), {}));
        objD.FollowInstance(objSecond.process().processId());
        const auto fnBack = qScopeGuard([&] { objD.FollowInstance(nFirstPid); });
        const QJsonObject objBox = objD.WaitFind(OfClass("QMessageBox"));
        QVERIFY(!objBox.isEmpty());
        const QString strText = objD.Find(InWindow("QMessageBox", Named("qt_msgbox_label"))).value("text").toString();
        QVERIFY2(strText.contains(QString::number(nFirstPid))
                     && strText.contains(QDir::toNativeSeparators(strFolder)),
                 qPrintable(strText));
        QCOMPARE(objD.FindAll(InWindow("QMessageBox", OfClass("QPushButton"))).size(), 1);
        QVERIFY(objD.Click(Button("QMessageBox", MSG_OK)));
        QVERIFY(objSecond.waitForEnd(CWindowDriver::WAIT_MS));
        QCOMPARE(objSecond.process().exitCode(), 3);
        QVERIFY(objD.Program().isRunning());
    } else if (strControl == "data: Write on a point the slave simulates") {
        // Polling stopped, so the Value cell keeps what the write says.
        QVERIFY(objD.ClickTab(0));
        QVERIFY(ShowMaster());
        QVERIFY(objD.Click(ToolButton(MSG_STOP_POLLING)));
        QVERIFY(SetCommand(LIVE_POINT, "5"));
        objD.ClickAt(RectOf(objD.PointCell(LIVE_POINT, COL_WRITE)).center());
        QTRY_COMPARE_WITH_TIMEOUT(objD.PointValue(LIVE_POINT),
                                  GetMsgText(MSG_WRITE_FAILED) + ":3 " + GetMsgText(MSG_ILLEGAL_DATA_VALUE),
                                  CWindowDriver::WAIT_MS);
    } else if (strControl == "data: Mode set to Fault from its Write cell") {
        objD.ClickAt(RectOf(objD.PointCell(MODE_POINT, COL_COMMAND)).center(), 2);
        QVERIFY(objD.Click(InWindow("CDlgEnumSelect", Both(OfClass("CKvRadioButton"), WithText("Fault")))));
        QVERIFY(objD.Click(Button("CDlgEnumSelect", MSG_OK)));
        QVERIFY(objD.WaitGone(OfClass("CDlgEnumSelect")));
        QTRY_COMPARE_WITH_TIMEOUT(objD.PointCell(MODE_POINT, COL_COMMAND).value("text").toString(), QString("Fault"),
                                  CWindowDriver::WAIT_MS);
        objD.ClickAt(RectOf(objD.PointCell(MODE_POINT, COL_WRITE)).center());
        QVERIFY(objD.Click(ToolButton(MSG_START_POLLING)));
        QTRY_COMPARE_WITH_TIMEOUT(objD.PointValue(MODE_POINT), QString("Fault"), CWindowDriver::WAIT_MS);
    } else if (strControl == "history: a point selected for history") {
        QVERIFY(objD.ClickTab(3));
        QVERIFY(objD.Click(ToolButton(MSG_ADD_HISTORY)));
        QVERIFY(objD.PickPoint(MASTER_DEVICE, LIVE_POINT));
        QVERIFY(!objD.WaitFind(ToastOver("CWTMainWidget", MSG_RECORDING_FOLLOWS)).isEmpty());
        // The master's rows come within seconds, its temperature in them.
        QTRY_VERIFY_WITH_TIMEOUT(HistoryRows(2).size() >= 2 && !HistoryRows(2).last().isEmpty(), CWindowDriver::WAIT_MS);
    } else if (strControl == "main menu: the profile reopened") {
        QVERIFY(objD.Click(Named("moreButton")));
        const QJsonObject objRecent =
            CWindowDriver::Item(objD.WaitFind(Named("mainMenu")), [](const QJsonObject &objItem) {
                return objItem.value("name").toString() == "recentAction";
            });
        QVERIFY(!objRecent.isEmpty());
        objD.ClickAt(RectOf(objRecent).center());
        const QJsonObject objListed = objD.WaitFind(Both(OfClass("QMenu"), [](const QJsonObject &objW) {
            return objW.value("name").toString() != "mainMenu" && !objW.value("items").toArray().isEmpty();
        }));
        const QJsonObject objEntry = CWindowDriver::Item(objListed, [&](const QJsonObject &objItem) {
            return objItem.value("text").toString().contains("cfg_demo_en.kel");
        });
        QVERIFY(!objEntry.isEmpty());
        objD.ClickAt(RectOf(objEntry).center());
        QVERIFY(objD.WaitGone(OfClass("QMenu")));
        // The flow page shows the saved flow again.
        QVERIFY(objD.ClickTab(4));
        QTRY_COMPARE_WITH_TIMEOUT(FlowNodes(), 1, CWindowDriver::WAIT_MS);
        // The master polls as it did when saved, with no Start Polling.
        QVERIFY(objD.ClickTab(0));
        QVERIFY(ShowMaster());
        QTRY_VERIFY_WITH_TIMEOUT(objD.PointValue(LIVE_POINT) != "--" && !objD.PointValue(LIVE_POINT).isEmpty(),
                                 CWindowDriver::WAIT_MS);
        QVERIFY(objD.PointMoves(LIVE_POINT));
    } else if (strControl == "main menu: Save as Profile into another folder") {
        const QString strProfile = objD.UserFilePath("line/line1.kel");
        QVERIFY(QDir().mkpath(QFileInfo(strProfile).path()));
        QVERIFY(objD.PickMenuEntry("saveAsAction"));
        QVERIFY(objD.ChooseFile(strProfile));
        QVERIFY(objD.WaitFileChanged(strProfile, QByteArray()).contains(R"(fwpath="line1.klcc")"));
        QFile objFlow(FlowPath());
        QVERIFY(objFlow.open(QIODevice::ReadOnly));
        QFile objCopy(QFileInfo(strProfile).dir().filePath("line1.klcc"));
        QVERIFY(objCopy.open(QIODevice::ReadOnly));
        QCOMPARE(objCopy.readAll(), objFlow.readAll());
    }
}

void TstFirstHour::cleanupTestCase()
{
    m_objDriver.Stop();
}

QTEST_MAIN(TstFirstHour)
#include "tst_firsthour.moc"
