// The real korvant driven through what a new user met after the first hour,
// in both languages on a small and a large screen: a major alarm that pops
// up over the channel dialog and over the data-point editor and is
// answered there; the CTRL of a channel that tries a held port again; the
// enum write dialog of a point that reads Run; the cloud template entries;
// the register-map dialogs starting where the last map was chosen; the
// history export offering every device with a recorded point; the curve
// chip keeping its points through an edit of the dashboard; the Lua
// editor's buttons; the curve viewer closed with Escape; and Quit, with
// its save question, ending the program. The demo profile gets two major
// alarms on the slave's coils, a host device, a recorded point on each
// device, a dashboard page with one curve on the slave's temperature, no
// flow, and a channel on a port the test holds. Each screen and language
// runs its rows in order on one program: Chinese on the small screen and
// English on the large one take every row, the other two the rows whose
// texts and sizes differ. Skipped without the X tools.

#include "support/profileedit.h"
#include "support/windowdriver/windowdriver.h"

#include "app/syspara.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace match;

namespace {

const char *const MASTER_DEVICE = "[M]NET002-001";
const char *const SLAVE_DEVICE = "[S]NET001-001";
const char *const HOST_DEVICE = "Tank";
const char *const HELD_CHANNEL = "NET003";
const char *const HELD_SLAVE = "[S]NET003-001";
const char *const SLAVE_CHANNEL = "NET001";
const char *const MODE_POINT = "Mode";
// The slave's coils the test writes as a master would, and their alarms.
constexpr quint16 VALVE_COIL = 1;
constexpr quint16 FAN_COIL = 2;
const char *const VALVE_ALARM = "Valve opened";
const char *const FAN_ALARM = "Fan started";
constexpr int COL_COMMAND = 3;
constexpr int COL_WRITE = 4;
constexpr int COL_LINK_NAME = 0;
constexpr int COL_LINK_STATUS = 2;
// The screenshots have a contact sheet of their own: with the program's
// other full-screen pictures they would be more than one sheet can hold.
const QString SHOT_AREA = QStringLiteral("nexthour");
// Beside a title, a window manager's title bar holds an icon and three buttons.
constexpr int TITLE_BAR_ROOM = 100;

enum MSG_ID_EN {
    MSG_REAL_CURVE = 104,
    MSG_ADD_DATA = 422,
    MSG_CLOUD_DOWNLOAD = 431,
    MSG_CLOUD_SHARE = 432,
    MSG_FAULT = 556,
    MSG_NET_VIEW = 562,
    MSG_CLOSE = 575,
    MSG_FILTER_TYPE = 650,
    MSG_COMMAND_TITLE = 834,
    MSG_LUA_NODE = 896,
    MSG_TEMPLATES = 1018,
    MSG_EDIT_SCRIPT = 1089,
    MSG_NO_TEMPLATE_SERVICE = 1896,
};

// A screen and a language, each run on a program of its own.
// A run with bEveryRow takes every row; the others only the rows whose
// texts and sizes differ by language and screen.
struct SETUP_S
{
    const char *pName;
    int nLanguage;
    QSize objScreen;
    bool bEveryRow;
};
const SETUP_S SETUPS[] = {
    {"zh-1366", 0, {1366, 768}, true},
    {"en-1366", 1, {1366, 768}, false},
    {"zh-1920", 0, {1920, 1080}, false},
    {"en-1920", 1, {1920, 1080}, true},
};

QByteArray MajorAlarm(int nID, const char *pName, int nDataID)
{
    // A coil that reads 1, on the slave (device 1); confirmed by hand.
    return QString(R"(<ALARM ID="%1" Name="%2" Type="" Level="0" GenTime="0" ClearTime="0" Ralation12="0" Ralation23="0" Confirm="1" Sound="0">
			<OUT />
			<Condition1 isValid="true" DeviceID="1" DataID="%3" Type="2" Th1="1" Th2="" Rd1="0" Rd2="" isDes="false" desDv1="0" desData1="0" desDv2="0" desData2="0" />
			<Condition2 isValid="false" DeviceID="0" DataID="0" Type="0" Th1="" Th2="" Rd1="" Rd2="" isDes="false" desDv1="0" desData1="0" desDv2="0" desData2="0" />
			<Condition3 isValid="false" DeviceID="0" DataID="0" Type="0" Th1="" Th2="" Rd1="" Rd2="" isDes="false" desDv1="0" desData1="0" desDv2="0" desData2="0" />
		</ALARM>)")
        .arg(nID)
        .arg(pName)
        .arg(nDataID)
        .toUtf8();
}

// The demo with the alarms, the host device, the recorded points, the
// curve page and the held channel; the slave's port is read back.
bool NextHourProfile(QByteArray &objXml, quint16 nHeldPort, quint16 &nSlavePort)
{
    const QRegularExpressionMatch objPort =
        QRegularExpression(QString(R"re(Name="%1"[^>]*LocalPortID="(\d+)")re").arg(SLAVE_CHANNEL)).match(QString::fromUtf8(objXml));
    nSlavePort = quint16(objPort.captured(1).toUInt());
    if (nSlavePort == 0 || !profileedit::SetFlowPath(objXml, QString()))
        return false;
    const QByteArray objAlarms = "<ALARM_LIST>\n\t\t" + MajorAlarm(1, VALVE_ALARM, 12) + "\n\t\t" + MajorAlarm(2, FAN_ALARM, 14)
                                 + "\n\t\t<TYPELIST />\n\t</ALARM_LIST>";
    const QByteArray objPage = R"(<SYS_DATA>
		<PAGE ID="1" Name="HOME" width="1920" hight="1080" BackColor="#FFFFFFFF" PicPath="">
			<CHIPV ID="1" Width="600" Height="300" PosX="40" PosY="40" />
		</PAGE>
		<CHIPV ID="1" lock="0" Type="1" Intvl="2" ExtroPara="period::1;showlegend::OFF;cvcolor1::#FFFF0000;">
			<DeviceData DeviceID="1" DataID="1" ExtroPara="" />
		</CHIPV>
	</SYS_DATA>)";
    const QByteArray objHistory = R"(<HISDATA>
		<DEVICE ID="1"><DATA ID="1" /></DEVICE>
		<DEVICE ID="2"><DATA ID="1" /></DEVICE>
		<DEVICE ID="4"><DATA ID="1" /></DEVICE>
	</HISDATA>)";
    return profileedit::ReplaceElement(objXml, "ALARM_LIST", objAlarms)
           && profileedit::ReplaceElement(objXml, "SYS_DATA", objPage)
           && profileedit::ReplaceElement(objXml, "HISDATA", objHistory)
           && profileedit::AddServerChannel(objXml, HELD_CHANNEL, nHeldPort)
           && profileedit::AddDevice(objXml, 3, 2, HELD_SLAVE, HELD_CHANNEL, "Held")
           && profileedit::AddDevice(objXml, 4, 4, HOST_DEVICE, QString(), "Level");
}

// The row of a window itself (not of a widget in it).
WidgetMatch TopWindowOf(const QString &strClass)
{
    return Both(OfClass(strClass), [](const QJsonObject &objW) {
        return objW.value("winCls").toString() == objW.value("cls").toString();
    });
}

// Writes a coil of the slave as a master does (Modbus TCP, function 5);
// true once the slave answered the write.
bool WriteCoil(quint16 nPort, quint16 nAddr, bool bOn)
{
    QTcpSocket objSocket;
    objSocket.connectToHost(QHostAddress::LocalHost, nPort);
    if (!objSocket.waitForConnected(CWindowDriver::WAIT_MS))
        return false;
    QByteArray objFrame = QByteArray::fromHex("000700000006" "0105");
    objFrame.append(char(nAddr >> 8)).append(char(nAddr & 0xFF)).append(bOn ? '\xFF' : '\x00').append('\x00');
    objSocket.write(objFrame);
    QByteArray objReply;
    QDeadlineTimer objDeadline(CWindowDriver::WAIT_MS);
    while (objReply.size() < objFrame.size() && objSocket.waitForReadyRead(int(objDeadline.remainingTime())))
        objReply += objSocket.readAll();
    return objReply == objFrame;
}

} // namespace

class TstNextHour : public QObject
{
    Q_OBJECT

public:
    TstNextHour() { g_stSysPara.Language = 1; }

private:
    static constexpr int MAX_FAILED_ROWS = 2;
    std::unique_ptr<CWindowDriver> m_pDriver;
    QString m_strSetup;
    int m_nFailedRows = 0;
    QTcpServer m_objHeldPort;
    quint16 m_nSlavePort = 0;

    bool StartSetup(const SETUP_S &stSetup);
    void EndSetup();
    // The CTRL button and the status cell of a channel's row in the open channel manager.
    QJsonObject ChannelRowButton(const QString &strChannel, int nMsgID);
    QString ChannelStatus(const QString &strChannel);
    // Opens the data table's template menu and picks the entry (by its
    // action's object name, or by its text).
    bool PickTemplateEntry(const QString &strName, const QString &strText = QString());
    // The pixels of the curve's colour the screen shows in the rectangle.
    int CurvePixels(const QRect &objRect);
    // A pop-up of the alarm comes over what is open; its OK takes it away
    // and leaves the dialog of the class open.
    bool AlarmAnsweredOver(const QString &strDialog, quint16 nCoil, const char *pAlarm);

private slots:
    void initTestCase();
    void userMeetsIt_data();
    void userMeetsIt();
    void cleanupTestCase();
};

bool TstNextHour::StartSetup(const SETUP_S &stSetup)
{
    EndSetup();
    g_stSysPara.Language = stSetup.nLanguage;
    m_strSetup = stSetup.pName;
    m_nFailedRows = 0;
    m_pDriver = std::make_unique<CWindowDriver>();
    CWindowDriver::DISPLAY_SETUP_S stDisplay;
    stDisplay.objScreen = stSetup.objScreen;
    stDisplay.nLanguage = stSetup.nLanguage;
    stDisplay.bKeepFirstGeometry = true;
    m_pDriver->SetUp(stDisplay);
    if (!m_objHeldPort.listen(QHostAddress::LocalHost, peers::FreeTcpPort()))
        return false;
    const quint16 nHeldPort = m_objHeldPort.serverPort();
    // Alarms pop up; history is recorded every second.
    const auto fnPrepare = [](const QString &strDir) {
        for (const QString &strFlow : QDir(strDir).entryList({"*.klcc"}, QDir::Files))
            QFile::remove(strDir + "/" + strFlow);
        QFile objIni(strDir + "/app_para.ini");
        if (objIni.open(QIODevice::Append))
            objIni.write("[AlarmData]\nAlarmDataPopUp=1\n[HisData]\nHisDataSaveIntvl=1\n");
    };
    const bool bStarted = m_pDriver->Start(
        [this, nHeldPort](QByteArray &objXml) { return NextHourProfile(objXml, nHeldPort, m_nSlavePort); }, fnPrepare);
    if (!bStarted)
        qWarning("%s", qPrintable(m_pDriver->Error()));
    return bStarted;
}

void TstNextHour::EndSetup()
{
    if (m_pDriver)
        m_pDriver->Stop();
    m_pDriver.reset();
    m_objHeldPort.close();
    m_strSetup.clear();
}

QJsonObject TstNextHour::ChannelRowButton(const QString &strChannel, int nMsgID)
{
    const QJsonObject objTable = m_pDriver->Find(InWindow("CDlgLinkMgr", OfClass("CKvTableWidget")));
    const QJsonObject objName = CWindowDriver::Item(objTable, CWindowDriver::ItemText(strChannel));
    if (objName.isEmpty() || objName.value("col").toInt(COL_LINK_NAME) != COL_LINK_NAME)
        return QJsonObject();
    const int nY = RectOf(objName).center().y();
    return m_pDriver->Find(InWindow("CDlgLinkMgr", Both(OfClass("CSDPushButton"), [&](const QJsonObject &objW) {
        return objW.value("text").toString() == GetMsgText(nMsgID) && qAbs(RectOf(objW).center().y() - nY) <= 3;
    })));
}

QString TstNextHour::ChannelStatus(const QString &strChannel)
{
    const QJsonObject objTable = m_pDriver->Find(InWindow("CDlgLinkMgr", OfClass("CKvTableWidget")));
    const int nRow = CWindowDriver::Item(objTable, CWindowDriver::ItemText(strChannel)).value("row").toInt(-1);
    return CWindowDriver::Item(objTable, CWindowDriver::Cell(nRow, COL_LINK_STATUS)).value("text").toString();
}

bool TstNextHour::PickTemplateEntry(const QString &strName, const QString &strText)
{
    if (!m_pDriver->Click(ToolButton(MSG_TEMPLATES)))
        return false;
    const QJsonObject objMenu = m_pDriver->WaitFind(Both(OfClass("QMenu"), [](const QJsonObject &objW) {
        return !objW.value("items").toArray().isEmpty();
    }));
    const QJsonObject objEntry = CWindowDriver::Item(objMenu, [&](const QJsonObject &objItem) {
        return strText.isEmpty() ? objItem.value("name").toString() == strName
                                 : objItem.value("text").toString() == strText;
    });
    if (objEntry.isEmpty())
        return false;
    m_pDriver->ClickAt(RectOf(objEntry).center());
    return m_pDriver->WaitGone(OfClass("QMenu"));
}

int TstNextHour::CurvePixels(const QRect &objRect)
{
    const QByteArray objPng = m_pDriver->Display().run(
        "import", {"-window", "root", "-crop",
                   QString("%1x%2+%3+%4").arg(objRect.width()).arg(objRect.height()).arg(objRect.x()).arg(objRect.y()),
                   "png:-"});
    const QImage objImage = QImage::fromData(objPng, "PNG");
    int nPixels = 0;
    for (int nY = 0; nY < objImage.height(); ++nY) {
        for (int nX = 0; nX < objImage.width(); ++nX) {
            const QColor objPixel = objImage.pixelColor(nX, nY);
            // The line and its antialiased edge, nothing grey or black.
            nPixels += objPixel.red() > 150 && objPixel.green() < 120 && objPixel.blue() < 120 ? 1 : 0;
        }
    }
    return nPixels;
}

bool TstNextHour::AlarmAnsweredOver(const QString &strDialog, quint16 nCoil, const char *pAlarm)
{
    CWindowDriver &objD = *m_pDriver;
    if (objD.WaitFind(OfClass(strDialog)).isEmpty() || !WriteCoil(m_nSlavePort, nCoil, true)) {
        qWarning("no %s on the screen, or the coil not written", qPrintable(strDialog));
        return false;
    }
    if (objD.WaitFind(InWindow("CDlgAlarmPopTip", Both(OfClass("QLabel"), WithText(pAlarm)))).isEmpty()) {
        qWarning("no pop-up of %s", pAlarm);
        return false;
    }
    objD.Shot(QString("alarm-over-%1-%2").arg(strDialog, m_strSetup), SHOT_AREA);
    if (!objD.Click(Button("CDlgAlarmPopTip", MSG_OK)) || !objD.WaitGone(OfClass("CDlgAlarmPopTip"))) {
        qWarning("the pop-up's OK did nothing");
        return false;
    }
    return !objD.Find(OfClass(strDialog)).isEmpty();
}

void TstNextHour::initTestCase()
{
    KORVANT_SKIP_WITHOUT_X_TOOLS();
}

void TstNextHour::userMeetsIt_data()
{
    QTest::addColumn<QString>("strSetup");
    QTest::addColumn<QString>("strControl");
    QTest::addColumn<QString>("strEffect");
    struct ROW_S
    {
        const char *pControl;
        const char *pEffect;
        bool bTextsOrSizes; // taken by every run
    };
    const ROW_S arrRows[] = {
        {"channel dialog: a major alarm comes", "its pop-up's OK takes it away, the dialog stays; the held channel's CTRL reads Close, whole", true},
        {"data-point editor: a major alarm comes", "its pop-up's OK takes it away, the editor stays", false},
        {"data: the Write dialog of a point that reads Run", "Run checked, the whole title, any number written and read back", true},
        {"data: the cloud template entries", "each says there is no template service", true},
        {"data: a register map exported, then one imported", "the import starts in the folder of the export", false},
        {"history: export", "the recorded master, slave and host offered; every type in the type filter", false},
        {"dashboard: edited while its curve runs", "the curve keeps its points", false},
        {"flow: the Lua editor", "every button shows its whole text", true},
        {"curve viewer: Escape", "the viewer closes", false},
        {"Quit with a change", "the save questions; Cancel keeps the program, No ends it cleanly, the folders kept", true},
    };
    for (const SETUP_S &stSetup : SETUPS) {
        for (const ROW_S &stRow : arrRows) {
            if (stSetup.bEveryRow || stRow.bTextsOrSizes)
                QTest::newRow(qPrintable(QString("%1, %2").arg(stSetup.pName, stRow.pControl)))
                    << QString::fromLatin1(stSetup.pName) << QString::fromLatin1(stRow.pControl)
                    << QString::fromLatin1(stRow.pEffect);
        }
    }
}

void TstNextHour::userMeetsIt()
{
    QFETCH(QString, strSetup);
    QFETCH(QString, strControl);
    QFETCH(QString, strEffect);
    if (strSetup != m_strSetup) {
        for (const SETUP_S &stSetup : SETUPS) {
            if (strSetup == stSetup.pName)
                QVERIFY2(StartSetup(stSetup), "the program did not start");
        }
    }
    if (!m_pDriver->Program().isRunning())
        QSKIP("the program is not running");
    if (m_nFailedRows >= MAX_FAILED_ROWS)
        QSKIP("too many rows failed before: the window is no longer where the rows expect it");
    CWindowDriver &objD = *m_pDriver;
    const QString strShot = QString("%1-%2").arg(strSetup, strControl).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
    const auto fnFailed = qScopeGuard([&] {
        if (!QTest::currentTestFailed())
            return;
        ++m_nFailedRows;
        qWarning("expected: %s", qPrintable(strEffect));
        objD.Shot(strShot + "-failed", SHOT_AREA);
        objD.CloseWhatIsOpen();
    });

    if (strControl == "channel dialog: a major alarm comes") {
        QVERIFY(objD.PickMenuEntry("channelsAction"));
        QVERIFY(objD.Click(InWindow("CDlgLinkMgr", Both(OfClass("QToolButton"), WithText(GetMsgText(MSG_NET_VIEW))))));
        // The channel on the held port tries again: it runs, CTRL stops it.
        QTRY_VERIFY_WITH_TIMEOUT(ChannelStatus(HELD_CHANNEL).startsWith(GetMsgText(MSG_FAULT)), CWindowDriver::WAIT_MS);
        const QJsonObject objCtrl = ChannelRowButton(HELD_CHANNEL, MSG_CLOSE);
        QVERIFY2(!objCtrl.isEmpty(), "the held channel's CTRL does not read Close");
        QVERIFY2(!objCtrl.value("cut").toBool(), "the CTRL's text is cut");
        objD.Shot(strShot + "-channels", SHOT_AREA);
        const QJsonObject objEdit = ChannelRowButton(SLAVE_CHANNEL, MSG_EDIT);
        QVERIFY(!objEdit.isEmpty());
        objD.ClickAt(RectOf(objEdit).center());
        QVERIFY(AlarmAnsweredOver("CDlgLinkParaSet", FAN_COIL, FAN_ALARM));
        QVERIFY(objD.DialogOpensAndCloses("CDlgLinkParaSet"));
        QVERIFY(objD.DialogOpensAndCloses("CDlgLinkMgr"));
    } else if (strControl == "data-point editor: a major alarm comes") {
        QVERIFY(objD.ClickTab(0));
        QVERIFY(objD.ShowDevice(SLAVE_DEVICE));
        QVERIFY(objD.Click(ToolButton(MSG_ADD_DATA)));
        QVERIFY(AlarmAnsweredOver("CDlgAddDevData", VALVE_COIL, VALVE_ALARM));
        QVERIFY(objD.DialogOpensAndCloses("CDlgAddDevData"));
    } else if (strControl == "data: the Write dialog of a point that reads Run") {
        QVERIFY(objD.ShowDevice(MASTER_DEVICE));
        QTRY_COMPARE_WITH_TIMEOUT(objD.PointValue(MODE_POINT), QString("Run"), CWindowDriver::WAIT_MS);
        objD.ClickAt(RectOf(objD.PointCell(MODE_POINT, COL_COMMAND)).center(), 2);
        const QJsonObject objDialog = objD.WaitFind(OfClass("CDlgEnumSelect"));
        QVERIFY(!objDialog.isEmpty());
        QVERIFY2(objD.Find(InWindow("CDlgEnumSelect", Both(OfClass("CKvRadioButton"), WithText("Run")))).value("chk").toBool(),
                 "Run is not checked");
        const QString strTitle = QString("%1 (ID:8%2)").arg(GetMsgText(MSG_COMMAND_TITLE), MODE_POINT);
        QCOMPARE(objDialog.value("win").toString(), strTitle);
        const QJsonObject objWindow = objD.Find(TopWindowOf("CDlgEnumSelect"));
        QVERIFY2(RectOf(objWindow).width() >= objWindow.value("titleWidth").toInt() + TITLE_BAR_ROOM,
                 qPrintable(QString("%1 wide for a title of %2").arg(RectOf(objWindow).width()).arg(objWindow.value("titleWidth").toInt())));
        QVERIFY(objD.Click(InWindow("CDlgEnumSelect", Named("anyNumberEdit"))));
        objD.Type("7");
        objD.Shot(strShot, SHOT_AREA);
        QVERIFY(objD.Click(Button("CDlgEnumSelect", MSG_OK)));
        QVERIFY(objD.WaitGone(OfClass("CDlgEnumSelect")));
        QTRY_COMPARE_WITH_TIMEOUT(objD.PointCell(MODE_POINT, COL_COMMAND).value("text").toString(), QString("7"),
                                  CWindowDriver::WAIT_MS);
        objD.ClickAt(RectOf(objD.PointCell(MODE_POINT, COL_WRITE)).center());
        QTRY_COMPARE_WITH_TIMEOUT(objD.PointValue(MODE_POINT), QString("7"), CWindowDriver::WAIT_MS);
    } else if (strControl == "data: the cloud template entries") {
        for (int nEntry : {MSG_CLOUD_DOWNLOAD, MSG_CLOUD_SHARE}) {
            QVERIFY(objD.WaitGone(ToastOver("CWTMainWidget", MSG_NO_TEMPLATE_SERVICE)));
            QVERIFY(PickTemplateEntry(QString(), GetMsgText(nEntry)));
            QVERIFY(!objD.WaitFind(ToastOver("CWTMainWidget", MSG_NO_TEMPLATE_SERVICE)).isEmpty());
            // Nothing else opens.
            QVERIFY(objD.Dump().value("state").toObject().value("modal").toString().isEmpty());
        }
        objD.Shot(strShot, SHOT_AREA);
    } else if (strControl == "data: a register map exported, then one imported") {
        const QString strFolder = objD.UserFilePath("maps");
        QVERIFY(QDir().mkpath(strFolder));
        const QString strMap = strFolder + "/" + strSetup + ".csv";
        QVERIFY(PickTemplateEntry("exportRegMapAction"));
        QVERIFY(!objD.WaitFind(OfClass("QFileDialog")).isEmpty());
        QVERIFY(objD.ChooseFile(strMap));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(strMap), CWindowDriver::WAIT_MS);
        QVERIFY(PickTemplateEntry("importRegMapAction"));
        QVERIFY(!objD.WaitFind(OfClass("QFileDialog")).isEmpty());
        QCOMPARE(QDir(objD.Find(InWindow("QFileDialog", Named("lookInCombo"))).value("text").toString()).canonicalPath(),
                 QDir(strFolder).canonicalPath());
        objD.Shot(strShot, SHOT_AREA);
        objD.EscapeOver(objD.Find(OfClass("QFileDialog")));
        QVERIFY(objD.WaitGone(OfClass("QFileDialog")));
    } else if (strControl == "history: export") {
        QVERIFY(objD.ClickTab(3));
        QVERIFY(objD.Click(ToolButton(MSG_EXPORT)));
        QVERIFY(objD.Click(Button("CDateTimeRangeSel", MSG_OK)));
        const QJsonObject objPicker = objD.WaitFind(InWindow("CDlgDeviceSel", OfClass("CKvTableWidget")));
        QStringList lstOffered;
        for (const QJsonValue &objItem : objPicker.value("items").toArray()) {
            if (objItem.toObject().value("col").toInt() == 1)
                lstOffered << objItem.toObject().value("text").toString();
        }
        QCOMPARE(lstOffered, (QStringList{SLAVE_DEVICE, MASTER_DEVICE, HOST_DEVICE}));
        objD.Shot(strShot, SHOT_AREA);
        QVERIFY(objD.Click(Button("CDlgDeviceSel", MSG_FILTER_TYPE)));
        const QJsonObject objTypes = objD.WaitFind(InWindow("CDlgItemSel", OfClass("CKvTableWidget")));
        QStringList lstTypes;
        for (const QJsonValue &objItem : objTypes.value("items").toArray()) {
            if (objItem.toObject().value("col").toInt() == 0)
                lstTypes << objItem.toObject().value("text").toString();
        }
        QCOMPARE(lstTypes, (QStringList{"1", "2", "4"}));
        QVERIFY(objD.DialogOpensAndCloses("CDlgItemSel"));
        QVERIFY(objD.DialogOpensAndCloses("CDlgDeviceSel"));
    } else if (strControl == "dashboard: edited while its curve runs") {
        QVERIFY(objD.ClickTab(1));
        const QRect objCurve = RectOf(objD.WaitFind(OfClass("CChipRCurve")));
        QVERIFY(!objCurve.isEmpty());
        // A few seconds of the slave's temperature: a line of some length.
        QTRY_VERIFY_WITH_TIMEOUT(CurvePixels(objCurve) >= 40, CWindowDriver::WAIT_MS);
        const int nBefore = CurvePixels(objCurve);
        QVERIFY(objD.Click(Named("editButton")));
        QVERIFY(!objD.WaitFind(InWindow("CWTMainWidget", OfClass("CTreeContents"))).isEmpty());
        QVERIFY(objD.Click(OfClass("CChipRCurve")));
        QVERIFY(!objD.WaitFind(OfClass("CDlgChipsPara")).isEmpty());
        QVERIFY(objD.Click(Named("editButton")));
        QVERIFY(objD.WaitGone(InWindow("CWTMainWidget", OfClass("CTreeContents"))));
        const int nAfter = CurvePixels(objCurve);
        objD.Shot(strShot, SHOT_AREA);
        QVERIFY2(nAfter >= nBefore / 2, qPrintable(QString("%1 pixels of the line before the edit, %2 after").arg(nBefore).arg(nAfter)));
    } else if (strControl == "flow: the Lua editor") {
        QVERIFY(objD.ClickTab(4));
        const QRect objView = RectOf(objD.WaitFind(OfClass("QtNodes::GraphicsView")));
        const QJsonObject objEntry = CWindowDriver::Item(objD.WaitFind(OfClass("CTreeContents")), [](const QJsonObject &objItem) {
            return objItem.value("text").toString().trimmed() == GetMsgText(MSG_LUA_NODE).trimmed();
        });
        QVERIFY(!objEntry.isEmpty());
        objD.Drag(RectOf(objEntry).center(), objView.center());
        const WidgetMatch fnEdit = Both(OfClass("QPushButton"), [](const QJsonObject &objW) {
            return objW.value("winCls").toString() == "QPushButton" && objW.value("text").toString() == GetMsgText(MSG_EDIT_SCRIPT);
        });
        QVERIFY(!objD.WaitFind(fnEdit).isEmpty());
        QVERIFY(objD.Click(fnEdit));
        QVERIFY(!objD.WaitFind(OfClass("CDlgLuaScriptInput")).isEmpty());
        const QList<QJsonObject> lstButtons = objD.FindAll(InWindow("CDlgLuaScriptInput", OfClass("QPushButton")));
        QVERIFY(lstButtons.size() >= 4);
        for (const QJsonObject &objButton : lstButtons)
            QVERIFY2(!objButton.value("cut").toBool(), qPrintable(objButton.value("text").toString() + " is cut"));
        objD.Shot(strShot, SHOT_AREA);
        QVERIFY(objD.DialogOpensAndCloses("CDlgLuaScriptInput"));
    } else if (strControl == "curve viewer: Escape") {
        QVERIFY(objD.ClickTab(0));
        QVERIFY(objD.ShowDevice(MASTER_DEVICE));
        QVERIFY(objD.Click(ToolButton(MSG_REAL_CURVE)));
        const QJsonObject objViewer = objD.WaitFind(OfClass("CDlgRealCurveMgr"));
        QVERIFY(!objViewer.isEmpty());
        objD.Shot(strShot, SHOT_AREA);
        objD.EscapeOver(objViewer);
        QVERIFY(objD.WaitGone(OfClass("CDlgRealCurveMgr")));
        QVERIFY(objD.Program().isRunning());
    } else if (strControl == "Quit with a change") {
        // The Write above changed the profile, the Lua node the flow.
        // Chinese by the shortcut, English from the menu.
        const auto fnQuit = [&] {
            if (strSetup.startsWith("zh")) {
                if (!objD.ClickTab(0))
                    return false;
                objD.Key("ctrl+q");
                return true;
            }
            return objD.PickMenuEntry("quitAction");
        };
        const auto fnQuestion = [&] {
            return objD.Find(InWindow("QMessageBox", Named("qt_msgbox_label"))).value("text").toString();
        };
        QVERIFY(fnQuit());
        QVERIFY(!objD.WaitFind(OfClass("QMessageBox")).isEmpty());
        QVERIFY(objD.Answer(fnQuestion(), GetMsgText(MSG_CANCEL)));
        QVERIFY(objD.WaitGone(OfClass("QMessageBox")));
        QTest::qWait(300);
        QVERIFY2(objD.Program().isRunning(), "Cancel ended the program");
        // Then No to each question: the flow's, the profile's.
        QVERIFY(fnQuit());
        // One question follows the other at once: each is told by its text.
        QStringList lstAsked;
        const QDeadlineTimer objDeadline(2 * CWindowDriver::WAIT_MS);
        while (!objD.Program().waitForEnd(200)) {
            QVERIFY2(!objDeadline.hasExpired(), qPrintable("the program does not end: " + lstAsked.join(" / ")));
            const QString strQuestion = fnQuestion();
            if (strQuestion.isEmpty() || strQuestion == lstAsked.value(lstAsked.size() - 1))
                continue;
            lstAsked << strQuestion;
            QVERIFY(objD.Answer(strQuestion, GetMsgText(MSG_NO)));
        }
        QVERIFY2(lstAsked.contains(GetMsgText(MSG_ASK_SAVE)), qPrintable(lstAsked.join(" / ")));
        QCOMPARE(objD.Program().process().exitCode(), 0);
        // The folder the register map was last chosen in outlives the run.
        if (QDir(objD.UserFilePath("maps")).exists()) {
            QSettings objIni(objD.FilePath("app_para.ini"), QSettings::IniFormat);
            QCOMPARE(QDir(objIni.value("FileFolders/RegMap").toString()).canonicalPath(),
                     QDir(objD.UserFilePath("maps")).canonicalPath());
        }
    }
}

void TstNextHour::cleanupTestCase()
{
    EndSetup();
}

QTEST_MAIN(TstNextHour)
#include "tst_nexthour.moc"
