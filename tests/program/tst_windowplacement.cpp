// Where the real korvant's windows open, as a new user meets them: the first
// window on a small and a large screen, with and without a window manager,
// its dashboard at the top-left corner of its page (and its scroll bars
// saying so); the curve windows, the tool windows, the channel dialog's IP
// picker and the message boxes
// over the window they belong to and whole on the screen; a notice raised
// while a dialog covers the title band shown over that dialog. Geometry is
// read through the widget probe and compared as numbers; every page and
// window is also saved as a picture in both languages at both sizes.
// Skipped without the X tools.

#include "support/profileedit.h"
#include "support/programdir.h"
#include "support/windowdriver/windowdriver.h"

#include "app/msgids.h"
#include "app/syspara.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

using namespace match;

namespace {

constexpr int MSG_DELETE_DEVICE = 476;
constexpr int MSG_ASK_DELETE_DEVICE = 484;
constexpr int MSG_LOCAL_IP = 610;
constexpr int MSG_REAL_CURVE = 104;
constexpr int MSG_HISTORY_CURVE = 129;
constexpr int MSG_FILTER_COLUMNS = 435;
// The columns of the Filter Columns list: title and whether it is ticked.
constexpr int COL_FILTER_NAME = 1;
constexpr int COL_FILTER_TICK = 2;

const QSize SMALL_SCREEN(1366, 768);
const QSize LARGE_SCREEN(1920, 1080);

QString SizeName(const QSize &objScreen)
{
    return QString::number(objScreen.width());
}

// The top-level window of a widget row: the row whose class is its window's.
WidgetMatch TopWindow(const WidgetMatch &fnMatch)
{
    return Both(fnMatch, [](const QJsonObject &objW) {
        return objW.value("winCls").toString() == objW.value("cls").toString();
    });
}

// A window lies over its owner: on the screen, over the owner's centre, and
// centred on it unless the screen's edge moved it.
QString OverOwnerFault(const QRect &objWindow, const QRect &objOwner, const QRect &objScreen, int nSlack)
{
    if (!objScreen.contains(objWindow))
        return "not whole on the screen";
    if (!objWindow.contains(objOwner.center()))
        return "not over its window";
    QRect objCentred(QPoint(), objWindow.size());
    objCentred.moveCenter(objOwner.center());
    const QPoint objOff = objWindow.center() - objOwner.center();
    if (objScreen.contains(objCentred) && (qAbs(objOff.x()) > nSlack || qAbs(objOff.y()) > nSlack))
        return QString("off its window's centre by %1,%2").arg(objOff.x()).arg(objOff.y());
    return QString();
}

// The demo's page with a data tag and a text in its top-left corner, where
// a user looks first, and a slider (which takes the focus) in its far corner.
bool AddCornerChips(QByteArray &objXml)
{
    return profileedit::ReplaceElement(objXml, "SYS_DATA", R"(<SYS_DATA>
		<PAGE ID="1" Name="HOME" width="1920" hight="1080" BackColor="#FFFFFFFF" PicPath="">
			<CHIPV ID="1" Width="200" Height="50" PosX="20" PosY="20" />
			<CHIPV ID="2" Width="200" Height="50" PosX="300" PosY="20" />
			<CHIPV ID="3" Width="300" Height="50" PosX="1600" PosY="1010" />
		</PAGE>
		<CHIPV ID="1" lock="0" Type="15" Intvl="0" ExtroPara="">
			<DeviceData DeviceID="1" DataID="1" ExtroPara="" />
		</CHIPV>
		<CHIPV ID="2" lock="0" Type="18" Intvl="0" ExtroPara="text::Line 2;" />
		<CHIPV ID="3" lock="0" Type="19" Intvl="0" ExtroPara="">
			<DeviceData DeviceID="1" DataID="1" ExtroPara="" />
		</CHIPV>
	</SYS_DATA>)");
}

QString RectText(const QRect &objRect)
{
    return QString("%1,%2 %3x%4").arg(objRect.x()).arg(objRect.y()).arg(objRect.width()).arg(objRect.height());
}

} // namespace

class TstWindowPlacement : public QObject
{
    Q_OBJECT

public:
    TstWindowPlacement() { g_stSysPara.Language = 1; }

private slots:
    void initTestCase() { KORVANT_SKIP_WITHOUT_X_TOOLS(); }
    void firstWindowUsesTheScreen_data();
    void firstWindowUsesTheScreen();
    void firstWindowUsesTheScreenWithAWindowManager_data();
    void firstWindowUsesTheScreenWithAWindowManager();
    void windowsOpenOverTheirOwner_data();
    void windowsOpenOverTheirOwner();

private:
    // The dashboard opens at its page's top-left corner: the corner chips
    // stand whole in the view, 20 px in from its edges, and its scroll bars
    // say so: at their start, their handle there, drawn darker than the
    // groove beside it (a handle lighter than its groove, on a white page,
    // reads as scrolled to the far end).
    static void VerifyBoardOpensAtTopLeft(CWindowDriver &objD)
    {
        const QRect objBoardView = RectOf(objD.WaitFind(OfClass("CDlgSysBoard")));
        int nBars = 0;
        QStringList lstSeen;
        for (const QJsonObject &objBar : objD.FindAll(Both(OfClass("QScrollBar"), [](const QJsonObject &objW) {
                 return objW.value("winCls").toString() == "CWTMainWidget" && objW.value("max").toInt() > 0;
             }))) {
            const QRect objRect = RectOf(objBar);
            const QRect objHandle = RectOf(QJsonObject{{"rect", objBar.value("handle")}});
            const bool bVertical = objRect.height() > objRect.width();
            lstSeen << RectText(objRect);
            // Only the board's own: beside its view.
            if (bVertical ? qAbs(objRect.left() - objBoardView.right() - 1) > 2
                          : qAbs(objRect.top() - objBoardView.bottom() - 1) > 2)
                continue;
            ++nBars;
            QCOMPARE(objBar.value("value").toInt(), objBar.value("min").toInt());
            // At the start, after an arrow button where the style draws one.
            QVERIFY2(bVertical ? objHandle.top() - objRect.top() <= objRect.width() + 3
                               : objHandle.left() - objRect.left() <= objRect.height() + 3,
                     qPrintable(RectText(objHandle) + " in " + RectText(objRect)));
            const QPoint objInGroove = bVertical ? QPoint(objRect.center().x(), (objHandle.bottom() + objRect.bottom()) / 2)
                                                 : QPoint((objHandle.right() + objRect.right()) / 2, objRect.center().y());
            if (!objRect.contains(objInGroove) || objHandle.contains(objInGroove))
                continue;
            const int nHandle = Lightness(ScreenColour(objD, objHandle.center()));
            const int nGroove = Lightness(ScreenColour(objD, objInGroove));
            QVERIFY2(nHandle + 30 <= nGroove,
                     qPrintable(QString("the handle (lightness %1 at %3,%4) is not darker than its groove (%2 at %5,%6)")
                                   .arg(nHandle).arg(nGroove).arg(objHandle.center().x()).arg(objHandle.center().y())
                                   .arg(objInGroove.x()).arg(objInGroove.y())));
        }
        QVERIFY2(nBars > 0, qPrintable("the board's page, larger than its view " + RectText(objBoardView)
                                       + ", shows no scroll bar beside it: " + lstSeen.join(" / ")));
        const QRect objView = RectOf(objD.WaitFind(OfClass("CDlgSysBoard")));
        for (const char *pChip : {"CChipDataLabel", "CChipText"}) {
            const QJsonObject objChip = objD.Find(OfClass(pChip));
            QVERIFY2(!objChip.isEmpty() && !objChip.value("clip").toBool(),
                     qPrintable(QString("%1 is not whole in the view").arg(pChip)));
            QVERIFY2(objView.contains(RectOf(objChip)), qPrintable(RectText(RectOf(objChip))));
            QCOMPARE(RectOf(objChip).top() - objView.top(), 20);
        }
        QCOMPARE(RectOf(objD.Find(OfClass("CChipDataLabel"))).left() - objView.left(), 20);
    }

    // The colour the screen shows at a point.
    static QColor ScreenColour(CWindowDriver &objD, const QPoint &objAt)
    {
        const QString strText = QString::fromLatin1(objD.Display().run(
            "import", {"-window", "root", "-crop", QString("1x1+%1+%2").arg(objAt.x()).arg(objAt.y()), "txt:-"}));
        // "# ImageMagick pixel enumeration: 1,1,<max>,srgb" then "0,0: (r,g,b)  ...".
        const QRegularExpressionMatch objMax = QRegularExpression("enumeration: 1,1,(\\d+),").match(strText);
        const QRegularExpressionMatch objRgb = QRegularExpression("0,0: \\((\\d+),(\\d+),(\\d+)").match(strText);
        const double fMax = objMax.hasMatch() ? objMax.captured(1).toDouble() : 0;
        if (!objRgb.hasMatch() || fMax <= 0)
            return QColor();
        return QColor::fromRgbF(objRgb.captured(1).toDouble() / fMax, objRgb.captured(2).toDouble() / fMax,
                                objRgb.captured(3).toDouble() / fMax);
    }
    static int Lightness(const QColor &objColour) { return objColour.isValid() ? objColour.lightness() : -1; }

    // A window of its own, opened from the main window, lies over it, whole
    // on the screen; saved as a picture and moved off the screen.
    static void VerifyOpensOverMain(CWindowDriver &objD, const QString &strClass, const QRect &objMain,
                                    const QRect &objScreen, const QString &strShot, int nLanguage)
    {
        const QJsonObject objWindow = objD.WaitFind(TopWindow(OfClass(strClass)));
        QVERIFY2(!objWindow.isEmpty(), qPrintable(strClass + " does not show"));
        QTest::qWait(500);
        SaveShot(objD, strShot, nLanguage);
        const QRect objRect = RectOf(objD.Find(TopWindow(OfClass(strClass))));
        // A window manager's title bar stands above the window.
        const QString strFault = OverOwnerFault(objRect, objMain, objScreen, 45);
        QVERIFY2(strFault.isEmpty(), qPrintable(strClass + ": " + strFault + " " + RectText(objRect)));
        // Out of the way of what comes next, off the screen.
        objD.Xdo({"windowmove", objWindow.value("wid").toString(), "5000", "5000"});
        QTest::qWait(300);
    }

    // The data table of the data page and its column header.
    static QJsonObject DataTable(CWindowDriver &objD)
    {
        return objD.WaitFind(InWindow("CWTMainWidget", Both(OfClass("CKvTableWidget"), [](const QJsonObject &objW) {
                                          return objW.value("path").toString().contains("pageStack");
                                      })));
    }
    static QJsonObject DataHeader(CWindowDriver &objD)
    {
        const QRect objTable = RectOf(DataTable(objD));
        return objD.Find(InWindow("CWTMainWidget", Both(OfClass("QHeaderView"), [&objTable](const QJsonObject &objW) {
                                      return objW.value("orient").toString() == "h" && objTable.contains(RectOf(objW));
                                  })));
    }
    // The titles of the columns the header shows whole on the screen now.
    static QStringList ShownColumns(CWindowDriver &objD)
    {
        const QJsonObject objHeader = DataHeader(objD);
        const QRect objShown = RectOf(objHeader);
        QStringList lstShown;
        for (const QJsonValue &objItem : objHeader.value("items").toArray()) {
            const QRect objSection = RectOf(objItem.toObject());
            if (objShown.contains(QRect(objSection.left(), objShown.top(), objSection.width(), 1)))
                lstShown << objItem.toObject().value("text").toString();
        }
        return lstShown;
    }
    // The titles ticked in Filter Columns, as its list shows them.
    static QStringList TickedColumns(CWindowDriver &objD)
    {
        if (!objD.Click(InWindow("CWTMainWidget", Both(OfClass("QToolButton"), WithTip(GetMsgText(MSG_FILTER_COLUMNS))))))
            return {};
        const QJsonObject objList = objD.WaitFind(InWindow("CDlgItemSel", OfClass("CKvTableWidget")));
        QStringList lstTicked;
        for (int nRow = 0;; ++nRow) {
            const QJsonObject objName = CWindowDriver::Item(objList, CWindowDriver::Cell(nRow, COL_FILTER_NAME));
            if (objName.isEmpty())
                break;
            if (CWindowDriver::Item(objList, CWindowDriver::Cell(nRow, COL_FILTER_TICK)).value("chk").toBool())
                lstTicked << objName.value("text").toString();
        }
        objD.DialogOpensAndCloses("CDlgItemSel");
        return lstTicked;
    }
    // Every column ticked in Filter Columns can be brought into view: the
    // cursor walks from the first cell to the last with the Right key while
    // the header shows the columns it passes; the wheel with Shift moves
    // the columns as well.
    static void VerifyEveryColumnReachable(CWindowDriver &objD, const QString &strDevice)
    {
        const QJsonObject objDevice =
            CWindowDriver::Item(objD.WaitFind(OfClass("CTreeCommon")), CWindowDriver::ItemText(strDevice));
        QVERIFY(!objDevice.isEmpty());
        objD.ClickAt(RectOf(objDevice).center());
        QTest::qWait(500);
        const QStringList lstTicked = TickedColumns(objD);
        QVERIFY2(lstTicked.size() > 10, qPrintable(lstTicked.join(", ")));
        // The view may still stand where the last device's was: a cell in
        // view takes the focus, and Ctrl+Home brings the first column back.
        const QJsonObject objTable = DataTable(objD);
        const QRect objInView = RectOf(objTable).adjusted(0, 30, -20, -20);
        QJsonObject objCell;
        for (const QJsonValue &objItem : objTable.value("items").toArray()) {
            if (objInView.contains(RectOf(objItem.toObject()).center())) {
                objCell = objItem.toObject();
                break;
            }
        }
        QVERIFY(!objCell.isEmpty());
        objD.ClickAt(RectOf(objCell).center());
        objD.Key("ctrl+Home");
        QTest::qWait(200);
        const QStringList lstAtFirst = ShownColumns(objD);
        QSet<QString> setSeen(lstAtFirst.cbegin(), lstAtFirst.cend());
        for (int nStep = 0; nStep < lstTicked.size(); nStep += 3) {
            objD.Xdo({"key", "--delay", "20", "Right", "Right", "Right"});
            QTest::qWait(150);
            for (const QString &strTitle : ShownColumns(objD))
                setSeen.insert(strTitle);
        }
        QStringList lstMissing;
        for (const QString &strTitle : lstTicked) {
            if (!setSeen.contains(strTitle))
                lstMissing << strTitle;
        }
        QVERIFY2(lstMissing.isEmpty(), qPrintable(strDevice + ": never shown: " + lstMissing.join(", ")));
        if (lstAtFirst.size() == lstTicked.size())
            return;
        // Back at the first column, the wheel with Shift scrolls to the others.
        objD.Key("Home");
        QTest::qWait(200);
        const QPoint objAt = RectOf(DataTable(objD)).center();
        objD.Xdo({"mousemove", QString::number(objAt.x()), QString::number(objAt.y())});
        objD.Xdo({"keydown", "shift", "click", "5", "click", "5", "keyup", "shift"});
        QTRY_VERIFY_WITH_TIMEOUT(ShownColumns(objD).value(0) != lstAtFirst.value(0), CWindowDriver::WAIT_MS);
    }

    // Saves the screen as screenshots/program/<name>-<zh|en>.png.
    static void SaveShot(CWindowDriver &objD, const QString &strName, int nLanguage)
    {
        const QString strFolder = ProgramScreenshotDir("program");
        if (!strFolder.isEmpty())
            objD.Display().run("import", {"-window", "root",
                                          QString("%1/%2-%3.png").arg(strFolder, strName, nLanguage == 0 ? "zh" : "en")});
    }
};

void TstWindowPlacement::firstWindowUsesTheScreen_data()
{
    QTest::addColumn<QSize>("objScreen");
    QTest::addColumn<bool>("bWindowManager");
    QTest::addColumn<int>("nLanguage");
    QTest::newRow("1366x768, no window manager, English") << SMALL_SCREEN << false << 1;
    QTest::newRow("1366x768, no window manager, Chinese") << SMALL_SCREEN << false << 0;
    QTest::newRow("1920x1080, no window manager, English") << LARGE_SCREEN << false << 1;
    QTest::newRow("1920x1080, no window manager, Chinese") << LARGE_SCREEN << false << 0;
}

// The same with a window manager, in a function of its own: each test
// function has five minutes, and on a loaded machine six program starts
// with their windows took longer.
void TstWindowPlacement::firstWindowUsesTheScreenWithAWindowManager_data()
{
    QTest::addColumn<QSize>("objScreen");
    QTest::addColumn<bool>("bWindowManager");
    QTest::addColumn<int>("nLanguage");
    QTest::newRow("1366x768, window manager, English") << SMALL_SCREEN << true << 1;
    QTest::newRow("1920x1080, window manager, Chinese") << LARGE_SCREEN << true << 0;
}

void TstWindowPlacement::firstWindowUsesTheScreenWithAWindowManager()
{
    firstWindowUsesTheScreen();
}

// Without a window manager Qt would open the first window at two thirds of
// the screen (910 x 512 on 1366 x 768); maximised as it is meant to be, it
// takes the screen (less what a window manager keeps for itself).
void TstWindowPlacement::firstWindowUsesTheScreen()
{
    QFETCH(QSize, objScreen);
    QFETCH(bool, bWindowManager);
    QFETCH(int, nLanguage);
    if (bWindowManager && XvfbDisplay::findTool("openbox").isEmpty())
        QSKIP("openbox is not installed (see scripts/packages.txt)");
    CWindowDriver objD;
    objD.SetUp({objScreen, bWindowManager, nLanguage, true});
    QVERIFY2(objD.Start(AddCornerChips), qPrintable(objD.Error()));
    // The controls' texts in the language of the program.
    g_stSysPara.Language = nLanguage;
    const auto fnRestore = qScopeGuard([] { g_stSysPara.Language = 1; });
    const QRect objScreenRect(QPoint(0, 0), objScreen);
    QRect objMain;
    QTRY_VERIFY_WITH_TIMEOUT((objMain = RectOf(objD.Find(OfClass("CWTMainWidget")))).width() * objMain.height()
                                 >= objScreen.width() * objScreen.height() * 85 / 100,
                             CWindowDriver::WAIT_MS);
    QVERIFY2(objScreenRect.contains(objMain), qPrintable(RectText(objMain)));

    // Every page as it first shows, for a person to look at.
    const QString strSetup = QString("window-%1%2").arg(SizeName(objScreen), bWindowManager ? "-wm" : "");
    const QStringList lstPages{"data", "board", "alarm", "history", "flow"};
    for (int i = 0; i < lstPages.size(); ++i) {
        QVERIFY(objD.ClickTab(i));
        QTest::qWait(700);
        SaveShot(objD, strSetup + "-" + lstPages[i], nLanguage);
        if (lstPages[i] == "board")
            VerifyBoardOpensAtTopLeft(objD);
        if (QTest::currentTestFailed())
            return;
    }
    // The curve windows open over the main window, whole on the screen.
    QVERIFY(objD.ClickTab(0));
    QVERIFY(objD.Click(ToolButton(MSG_REAL_CURVE)));
    VerifyOpensOverMain(objD, "CDlgRealCurveMgr", objMain, objScreenRect, strSetup + "-realcurves", nLanguage);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(objD.ClickTab(3));
    QVERIFY(objD.Click(ToolButton(MSG_HISTORY_CURVE)));
    VerifyOpensOverMain(objD, "CDlgHisDataCurve", objMain, objScreenRect, strSetup + "-hiscurve", nLanguage);
    if (QTest::currentTestFailed())
        return;
    // Every column of the data table, of the master (which has the most).
    QVERIFY(objD.ClickTab(0));
    VerifyEveryColumnReachable(objD, QStringLiteral("[M]NET002-001"));
    if (QTest::currentTestFailed())
        return;
    if (bWindowManager)
        return;
    // The tool windows open over the main window, whole on the screen.
    QVERIFY(objD.ClickTab(0));
    const QList<QPair<QString, QString>> lstTools{
        {"linkCountAction", "linkCountWindow"}, {"frameTestAction", "frameTestWindow"}, {"toolsAction", "toolsWindow"}};
    for (const auto &objTool : lstTools) {
        QVERIFY(objD.PickMenuEntry(objTool.first));
        const QJsonObject objWindow = objD.WaitFind(TopWindow(Named(objTool.second)));
        QVERIFY2(!objWindow.isEmpty(), qPrintable(objTool.second));
        QTest::qWait(500);
        SaveShot(objD, strSetup + "-" + objTool.second, nLanguage);
        const QString strFault =
            OverOwnerFault(RectOf(objD.Find(TopWindow(Named(objTool.second)))), objMain, objScreenRect, 2);
        QVERIFY2(strFault.isEmpty(), qPrintable(objTool.second + ": " + strFault));
        // Out of the way of the menu button, off the screen.
        objD.Xdo({"windowmove", objWindow.value("wid").toString(), "5000", "5000"});
        QTest::qWait(300);
    }
    QVERIFY(objD.Stop());
}

void TstWindowPlacement::windowsOpenOverTheirOwner_data()
{
    QTest::addColumn<int>("nLanguage");
    QTest::newRow("English") << 1;
    QTest::newRow("Chinese") << 0;
}

// The main window on the left of a large screen, so a window centred on the
// screen is told apart from one centred on the window that opened it.
void TstWindowPlacement::windowsOpenOverTheirOwner()
{
    QFETCH(int, nLanguage);
    CWindowDriver objD;
    objD.SetUp({LARGE_SCREEN, false, nLanguage, false});
    QVERIFY2(objD.Start(), qPrintable(objD.Error()));
    g_stSysPara.Language = nLanguage;
    const auto fnRestore = qScopeGuard([] { g_stSysPara.Language = 1; });
    const QRect objScreen(QPoint(0, 0), LARGE_SCREEN);
    const QRect objMain = RectOf(objD.WaitFind(OfClass("CWTMainWidget")));

    // A question of the device list stands over the main window, not in the
    // middle of the screen.
    const QJsonObject objSlave =
        CWindowDriver::Item(objD.WaitFind(OfClass("CTreeCommon")), CWindowDriver::ItemText("[S]NET001-001"));
    QVERIFY(!objSlave.isEmpty());
    objD.ClickAt(RectOf(objSlave).center());
    QVERIFY(objD.Click(ToolButton(MSG_DELETE_DEVICE)));
    const QJsonObject objBox = objD.WaitFind(Both(OfClass("QMessageBox"), WithText(GetMsgText(MSG_ASK_DELETE_DEVICE))));
    QVERIFY2(!objBox.isEmpty(), "no question");
    SaveShot(objD, "placement-question", nLanguage);
    // Qt keeps room above a dialog for a title bar it cannot see here.
    QString strFault = OverOwnerFault(RectOf(objBox), objMain, objScreen, 45);
    QVERIFY2(strFault.isEmpty(), qPrintable("question: " + strFault + " " + RectText(RectOf(objBox))));
    QVERIFY(objD.Answer(GetMsgText(MSG_ASK_DELETE_DEVICE), GetMsgText(MSG_NO)));
    QVERIFY(objD.WaitGone(OfClass("QMessageBox")));

    // The channel manager, a network channel's dialog and its Local IP picker:
    // each over the dialog that opened it, its search box on the screen.
    QVERIFY(objD.PickMenuEntry("channelsAction"));
    const QJsonObject objMgr = objD.WaitFind(TopWindow(OfClass("CDlgLinkMgr")));
    QVERIFY(!objMgr.isEmpty());
    QVERIFY(objD.Click(InWindow("CDlgLinkMgr", Both(OfClass("QToolButton"), WithText(GetMsgText(MSG_NET))))));

    // A notice of the channel manager (Del NET with no channel ticked) stands
    // over it, at once, not in the main window's title band behind it.
    QVERIFY(objD.Click(InWindow("CDlgLinkMgr", Both(OfClass("QToolButton"), WithText(GetMsgText(MSG_DEL_NET))))));
    const QJsonObject objToast = objD.WaitFind(ToastOver("CDlgLinkMgr", MSG_SELECT_NET), 1500);
    SaveShot(objD, "placement-channel-notice", nLanguage);
    QVERIFY2(!objToast.isEmpty(), "no notice over the channel manager");
    QVERIFY(RectOf(objD.Find(TopWindow(OfClass("CDlgLinkMgr")))).contains(RectOf(objToast)));

    // The demo's slave channel, a TCP server, has a Local IP to pick.
    QVERIFY(objD.Click(InWindow("CDlgLinkMgr", Both(OfClass("CSDPushButton"), WithText(GetMsgText(MSG_EDIT))))));
    const QJsonObject objPara = objD.WaitFind(TopWindow(OfClass("CDlgLinkParaSet")));
    QVERIFY2(!objPara.isEmpty(), "no channel dialog");
    strFault = OverOwnerFault(RectOf(objPara), RectOf(objMgr), objScreen, 45);
    QVERIFY2(strFault.isEmpty(), qPrintable("channel dialog: " + strFault));

    const QJsonObject objTable = objD.WaitFind(InWindow("CDlgLinkParaSet", OfClass("CKvTableWidget")));
    const int nIpRow = CWindowDriver::Item(objTable, CWindowDriver::ItemText(GetMsgText(MSG_LOCAL_IP))).value("row").toInt(-1);
    const QJsonObject objIpCell = CWindowDriver::Item(objTable, CWindowDriver::Cell(nIpRow, 1));
    QVERIFY2(!objIpCell.isEmpty(), "no Local IP cell");
    objD.ClickAt(RectOf(objIpCell).center(), 2);
    const QJsonObject objPicker = objD.WaitFind(TopWindow(OfClass("CDlgItemSel")));
    QVERIFY2(!objPicker.isEmpty(), "no IP picker");
    SaveShot(objD, "placement-ip-picker", nLanguage);
    strFault = OverOwnerFault(RectOf(objPicker), RectOf(objPara), objScreen, 45);
    QVERIFY2(strFault.isEmpty(), qPrintable("IP picker: " + strFault + " " + RectText(RectOf(objPicker))));
    const QJsonObject objSearch = objD.Find(InWindow("CDlgItemSel", OfClass("CSearchBox")));
    QVERIFY(objScreen.contains(RectOf(objSearch)));
    QVERIFY(objD.DialogOpensAndCloses("CDlgItemSel"));
    QVERIFY(objD.DialogOpensAndCloses("CDlgLinkParaSet"));
    QVERIFY(objD.DialogOpensAndCloses("CDlgLinkMgr"));
    QVERIFY(objD.Stop());
}

QTEST_MAIN(TstWindowPlacement)
#include "tst_windowplacement.moc"
