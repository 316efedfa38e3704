/*
 * Runs a copy of the program in a temporary folder on an X display and drives it from outside with
 * xdotool. Start prepares the folder, the settings and the process, and has to succeed before the
 * other calls have a program to talk to. To look at the program, Ask fetches one JSON reply over
 * the probe's socket, and the find and wait methods run matchers from the match namespace over the
 * widgets in it. To act, a method takes a rectangle from such a reply and sends mouse or key input
 * there; the effect shows in a later reply. Stop ends the program and the instances it restarted.
 */
#include "support/windowdriver/windowdriver.h"
#include "support/buildtree.h"

#include "support/programdir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTest>

#include <csignal>

namespace match {

// Missing fields read as 0, so an empty object gives an empty rectangle at 0,0 and its centre
// would be the screen's corner. Check that a widget or item was found before clicking it.
QRect RectOf(const QJsonObject &objWidget)
{
    const QJsonObject objRect = objWidget.value("rect").toObject();
    return QRect(objRect.value("x").toInt(), objRect.value("y").toInt(), objRect.value("w").toInt(),
                 objRect.value("h").toInt());
}

// The box is wrapped as a "rect" so that RectOf can read it. The probe sends "box" just for cells
// with a check state; for others the result is an empty rectangle.
QRect CheckBoxOf(const QJsonObject &objItem)
{
    return RectOf(QJsonObject{{"rect", objItem.value("box")}});
}

// The name is captured by value, so the matcher may outlive the argument it was made from.
WidgetMatch Named(const QString &strName)
{
    return [strName](const QJsonObject &objW) { return objW.value("name").toString() == strName; };
}

WidgetMatch OfClass(const QString &strClass)
{
    return [strClass](const QJsonObject &objW) { return objW.value("cls").toString() == strClass; };
}

// The window may be given by object name or by class, as the probe reports both.
WidgetMatch InWindow(const QString &strWindow, const WidgetMatch &fnMatch)
{
    return [strWindow, fnMatch](const QJsonObject &objW) {
        return (objW.value("winName").toString() == strWindow || objW.value("winCls").toString() == strWindow) &&
               fnMatch(objW);
    };
}

WidgetMatch WithText(const QString &strText)
{
    return [strText](const QJsonObject &objW) { return objW.value("text").toString() == strText; };
}

WidgetMatch WithTip(const QString &strTip)
{
    return [strTip](const QJsonObject &objW) { return objW.value("tip").toString() == strTip; };
}

// The second matcher sees just the objects the first one accepted.
WidgetMatch Both(const WidgetMatch &fnA, const WidgetMatch &fnB)
{
    return [fnA, fnB](const QJsonObject &objW) { return fnA(objW) && fnB(objW); };
}

WidgetMatch ToastOver(const QString &strWindow, int nMsgID)
{
    return InWindow(strWindow, Both(OfClass("CSnackbar"), WithText(GetMsgText(nMsgID))));
}

// Matched by the tool tip, not by the button's text.
WidgetMatch ToolButton(int nMsgID)
{
    return InWindow("CWTMainWidget", Both(OfClass("QToolButton"), WithTip(GetMsgText(nMsgID))));
}

WidgetMatch Button(const QString &strWindow, int nMsgID)
{
    return InWindow(strWindow, Both(OfClass("QPushButton"), WithText(GetMsgText(nMsgID))));
}

} // namespace match

using namespace match;

// The order matters: display and window manager first, then the files the program reads when it
// starts, then the process, and last the waits for its window and its probe.
bool CWindowDriver::Start(const ProfileEdit &fnEdit, const FolderPrepare &fnPrepare, const QStringList &lstArgs)
{
    m_objDisplay.setScreenSize(m_stSetup.objScreen);
    if (!m_objDir.isValid() || !m_objDisplay.start()) {
        m_strError = "no temporary folder or no X display";
        return false;
    }
    if (m_stSetup.bWindowManager && !StartWindowManager())
        return false;
    m_strProfile = m_objDir.filePath(m_stSetup.strDemo);
    // The copy has a path of its own, by which ProgramPids later tells this test's instances from
    // others. QFile::copy does not overwrite, so a second Start in the same folder fails here.
    if (!QFile::copy(buildtree::Program(), m_objDir.filePath("korvant"))
        || !CopyLuaHostBeside(buildtree::Program(), m_objDir.path()) ||
        !QFile::copy(QFileInfo(buildtree::Program()).absolutePath() + "/" + m_stSetup.strDemo, m_strProfile)) {
        m_strError = "the program or the demo profile could not be copied";
        return false;
    }
    // The demo's flow lies beside it, as it ships.
    const QString strFlow = QFileInfo(m_stSetup.strDemo).completeBaseName() + ".klcc";
    const QString strShippedFlow = QFileInfo(buildtree::Program()).absolutePath() + "/" + strFlow;
    // A demo without a flow is accepted; a flow that exists but cannot be copied is an error.
    if (QFile::exists(strShippedFlow)) {
        if (!QFile::copy(strShippedFlow, m_objDir.filePath(strFlow))) {
            m_strError = "the demo's flow could not be copied";
            return false;
        }
        // QFile::copy takes the permissions over too, so the copy of a read-only file would be
        // read-only.
        QFile(m_objDir.filePath(strFlow)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QFile objProfile(m_strProfile);
    // Without the write permission, the rewrite of the profile below could not open a copy of a
    // read-only file.
    objProfile.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!objProfile.open(QIODevice::ReadOnly))
        return false;
    QByteArray objXml = objProfile.readAll();
    objProfile.close();
    // The demo's slave and its master meet on a port free on this host now.
    const QByteArray objPort = QByteArray::number(peers::FreeTcpPort());
    // Both ends are checked before either is changed: with just one replaced, master and slave
    // would use different ports. With port 40213, for example, LocalPortID="5020" becomes
    // LocalPortID="40213", and DesPortID likewise.
    if (!objXml.contains(R"(LocalPortID="5020")") || !objXml.contains(R"(DesPortID="5020")")) {
        m_strError = "the demo profile has no slave on port 5020";
        return false;
    }
    objXml.replace(R"(LocalPortID="5020")", R"(LocalPortID=")" + objPort + '"');
    objXml.replace(R"(DesPortID="5020")", R"(DesPortID=")" + objPort + '"');
    // The edit runs after the port change, so it finds the new port in the XML and no longer 5020.
    // By returning false it stops the start.
    if (fnEdit && !fnEdit(objXml)) {
        m_strError = "the demo profile is not as the test expects";
        return false;
    }
    // The whole profile is written anew; a short write counts as a failure.
    if (!objProfile.open(QIODevice::WriteOnly | QIODevice::Truncate) || objProfile.write(objXml) != objXml.size())
        return false;
    objProfile.close();

    QFile objIni(m_objDir.filePath("app_para.ini"));
    if (!objIni.open(QIODevice::WriteOnly))
        return false;
    objIni.write(QString("[syspara]\nLanguage=%1\nswlog=1\nConfigFile=%2\n")
                     .arg(m_stSetup.nLanguage)
                     .arg(m_strProfile)
                     .toUtf8());
    objIni.close();
    // The profile and app_para.ini are already written and the program is not yet running, so the
    // callback can still change or add files.
    if (fnPrepare)
        fnPrepare(m_objDir.path());

    // Just the first part of the socket's name: the probe adds a dot and its process id, and Ask
    // does the same.
    m_strSocket = m_objDir.filePath("probe");
    m_objProgram.process().setWorkingDirectory(m_objDir.path());
    QProcessEnvironment objEnv = m_objDisplay.environment();
    objEnv.insert("QT_PLUGIN_PATH", buildtree::BuiltFile("tests/plugins"));
    // Qt splits this at the colon: the plugin's key comes before it, and the socket path after it
    // reaches the plugin's create as strSpec.
    objEnv.insert("QT_QPA_GENERIC_PLUGINS", "korvantprobe:" + m_strSocket);
    if (m_stSetup.nSlowMainWindowMs > 0)
        objEnv.insert("KORVANT_PROBE_SLOW_MAIN_WINDOW_MS", QString::number(m_stSetup.nSlowMainWindowMs));
    m_objProgram.process().setProcessEnvironment(objEnv);
    // To a file, not a pipe: the instance a restart starts inherits the
    // output, and a pipe the test closes when the first one ends would kill
    // it at its next line.
    m_objProgram.process().setStandardOutputFile(m_objDir.filePath("program.log"));
    if (!m_objProgram.start(m_objDir.filePath("korvant"), lstArgs)) {
        m_strError = m_objProgram.lastError();
        return false;
    }
    // Ask builds the socket name from this id, so questions go to this instance and not to one
    // that a restart starts.
    m_nProbePid = m_objProgram.process().processId();
    // The title is taken in the language written to app_para.ini, since the window is looked up by
    // its title.
    const QString strTitle = GetMsgTextIn(2, m_stSetup.nLanguage);
    const QByteArray objMainID = m_objDisplay.waitForWindow(strTitle, m_objProgram, PROGRAM_START_WAIT_MS);
    // The window's title alone does not show that the probe answers or that the window's controls
    // are there; a visible "moreButton" shows both. Each of the two waits has the full start time.
    if (objMainID.isEmpty() || WaitFind(Named("moreButton"), PROGRAM_START_WAIT_MS).isEmpty()) {
        m_strError = "no main window or no answer from the widget probe: " + QString::fromUtf8(ProgramLog());
        return false;
    }
    if (m_stSetup.bKeepFirstGeometry)
        return true;
    // The display has no window manager to maximise the window: it gets the
    // screen's height and the left part, the tool windows the right.
    Xdo({"windowsize", QString(objMainID), QString::number(MAIN_WIDTH), "1080"});
    // The program handles the new size some time after xdotool has sent it, so the probe is asked
    // until it reports the new height. The width is not checked.
    if (WaitFind(Both(OfClass("CWTMainWidget"), [](const QJsonObject &objW) {
            return RectOf(objW).height() == 1080;
        })).isEmpty()) {
        m_strError = "the main window could not be given the screen's height";
        return false;
    }
    return true;
}

// Called before the program starts, so that the main window is managed from the moment it appears.
bool CWindowDriver::StartWindowManager()
{
    if (XvfbDisplay::findTool("openbox").isEmpty()) {
        m_strError = "openbox is not installed (see scripts/packages.txt)";
        return false;
    }
    // Its own configuration only: nothing from the user running the test.
    QProcessEnvironment objEnv = m_objDisplay.environment();
    objEnv.insert("HOME", m_objDir.path());
    objEnv.insert("XDG_CONFIG_HOME", m_objDir.filePath("wmconfig"));
    m_objWindowManager.process().setProcessEnvironment(objEnv);
    // It announces itself on the root window once it manages the screen.
    const bool bUp = m_objWindowManager.start(XvfbDisplay::findTool("openbox"), {}, [this] {
        // xprop also prints a line when the property is not set, so the output is searched for the
        // window id and not just tested for being empty.
        return m_objDisplay.run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
    });
    if (!bUp)
        m_strError = "the window manager did not start: " + m_objWindowManager.lastError();
    return bUp;
}

// An empty object means that no complete answer came in time.
QJsonObject CWindowDriver::Dump()
{
    return Ask("dump");
}

// Ask waits for the reply, which the probe sends after it has begun to record, so what the caller
// does next is already watched. Watching again drops the paints kept so far.
void CWindowDriver::WatchPaints()
{
    Ask("watch");
}

// Taking the paints empties the probe's list, but the watch goes on. The list stops at 200 paints,
// so take them before a long step fills it.
QJsonArray CWindowDriver::Painted()
{
    return Ask("painted").value("paints").toArray();
}

// Each question uses a new connection and ends with a newline. It can block for up to about 7
// seconds, 2 to connect and 5 for the answer. With no connection, no answer or half an answer, the
// result is an empty object.
QJsonObject CWindowDriver::Ask(const QByteArray &objCommand)
{
    QLocalSocket objSocket;
    objSocket.connectToServer(m_strSocket + "." + QString::number(m_nProbePid));
    if (!objSocket.waitForConnected(2000))
        return QJsonObject();
    objSocket.write(objCommand + "\n");
    QByteArray objReply;
    QDeadlineTimer objDeadline(5000);
    // A large dump arrives in several pieces. Compact JSON escapes the line breaks inside its
    // texts, so a newline at the end marks the end of the answer.
    while (!objReply.endsWith('\n') && !objDeadline.hasExpired()) {
        if (objSocket.waitForReadyRead(200))
            objReply += objSocket.readAll();
    }
    return QJsonDocument::fromJson(objReply).object();
}

// The matches come in the order of the probe's list, which follows QApplication::allWidgets and
// says nothing about their place on the screen.
QList<QJsonObject> CWindowDriver::FindAll(const WidgetMatch &fnMatch)
{
    QList<QJsonObject> lstFound;
    for (const QJsonValue &objValue : Widgets()) {
        if (fnMatch(objValue.toObject()))
            lstFound << objValue.toObject();
    }
    return lstFound;
}

// On an empty list value(0) gives an empty object, the sign for "not found" throughout this class.
// If several widgets match, which one comes first is not fixed, so the matcher should be narrow.
QJsonObject CWindowDriver::Find(const WidgetMatch &fnMatch)
{
    return FindAll(fnMatch).value(0);
}

// It looks before it checks the time, so even a wait of 0 looks once. A slow answer from the probe
// can make it run longer than nWaitMs.
QJsonObject CWindowDriver::WaitFind(const WidgetMatch &fnMatch, int nWaitMs)
{
    QDeadlineTimer objDeadline(nWaitMs);
    for (;;) {
        const QJsonObject objFound = Find(fnMatch);
        if (!objFound.isEmpty() || objDeadline.hasExpired())
            return objFound;
        QTest::qWait(100);
    }
}

// Returns true at once if nothing matches yet. For something still to appear, wait for it with
// WaitFind first.
bool CWindowDriver::WaitGone(const WidgetMatch &fnMatch, int nWaitMs)
{
    QDeadlineTimer objDeadline(nWaitMs);
    while (!Find(fnMatch).isEmpty()) {
        if (objDeadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

// Takes the first match in the probe's order, which for an item view is row by row, with a row's
// children after it. Cells scrolled out of the viewport are not among the items, so they are not
// found.
QJsonObject CWindowDriver::Item(const QJsonObject &objWidget, const WidgetMatch &fnMatch)
{
    for (const QJsonValue &objValue : objWidget.value("items").toArray()) {
        if (fnMatch(objValue.toObject()))
            return objValue.toObject();
    }
    return QJsonObject();
}

WidgetMatch CWindowDriver::ItemText(const QString &strText)
{
    return [strText](const QJsonObject &objItem) { return objItem.value("text").toString() == strText; };
}

// Row -1 matches no cell, as the probe counts from 0; callers use that for "not found". A missing
// number reads as 0, so use this on items of views, not on menu entries or tabs. In a tree, rows
// count from 0 again under each parent.
WidgetMatch CWindowDriver::Cell(int nRow, int nColumn)
{
    return [nRow, nColumn](const QJsonObject &objItem) {
        return objItem.value("row").toInt() == nRow && objItem.value("col").toInt() == nColumn;
    };
}

QJsonObject CWindowDriver::DataTable()
{
    // The path holds the object names of the widget's parents, which tells this table from others
    // of its class in the main window.
    return WaitFind(match::InWindow("CWTMainWidget", match::Both(match::OfClass("CKvTableWidget"), [](const QJsonObject &objW) {
                                        return objW.value("path").toString().contains("pageStack");
                                    })));
}

QJsonObject CWindowDriver::PointCell(const QString &strPoint, int nColumn)
{
    const QJsonObject objTable = DataTable();
    // The default of -1 matters: a point in row 4 leads to Cell(4, nColumn), while an unknown
    // point leads to Cell(-1, nColumn) and an empty result. A default of 0 would return a cell of
    // the first row instead.
    const int nRow = Item(objTable, ItemText(strPoint)).value("row").toInt(-1);
    return Item(objTable, Cell(nRow, nColumn));
}

bool CWindowDriver::ShowDevice(const QString &strDevice)
{
    const QJsonObject objDevice = Item(WaitFind(OfClass("CTreeCommon")), ItemText(strDevice));
    if (objDevice.isEmpty())
        return false;
    ClickAt(RectOf(objDevice).center());
    return !WaitFind(InWindow("CWTMainWidget", OfClass("CKvTableWidget"))).isEmpty();
}

// Compares each later reading with the first one, about every 250 ms. A value that changes and
// returns between two readings goes unnoticed.
bool CWindowDriver::PointMoves(const QString &strPoint, int nWithinMs)
{
    const QString strFirst = PointValue(strPoint);
    QDeadlineTimer objDeadline(nWithinMs);
    while (!objDeadline.hasExpired()) {
        QTest::qWait(250);
        if (PointValue(strPoint) != strFirst)
            return true;
    }
    return false;
}

// The result of the command is dropped, so callers learn from the probe whether the input had an
// effect.
void CWindowDriver::Xdo(const QStringList &lstArgs)
{
    m_objDisplay.run("xdotool", lstArgs);
}

// Without --sync: xdotool waits for ever for a move to where the pointer already is.
void CWindowDriver::ClickAt(const QPoint &objAt, int nCount)
{
    Xdo({"mousemove", QString::number(objAt.x()), QString::number(objAt.y())});
    // With a count of 2, the 80 ms between the clicks are short enough for a double click.
    Xdo({"click", "--repeat", QString::number(nCount), "--delay", "80", "1"});
    QTest::qWait(150);
}

// True means that the click was sent, not that the control reacted. A widget at 100,200 of size 80
// by 30 is clicked at 139,214, the centre as QRect rounds it.
bool CWindowDriver::Click(const WidgetMatch &fnMatch, int nCount)
{
    // A control partly scrolled out of its area is not clicked where it is hidden.
    const QJsonObject objWidget =
        WaitFind(Both(fnMatch, [](const QJsonObject &objW) { return !objW.value("clip").toBool(); }));
    if (objWidget.isEmpty())
        return false;
    ClickAt(RectOf(objWidget).center(), nCount);
    return true;
}

// The text goes to whatever has the keyboard focus, so click the field first.
void CWindowDriver::Type(const QString &strText)
{
    Xdo({"type", "--delay", "5", strText});
}

void CWindowDriver::Key(const QString &strKey)
{
    Xdo({"key", strKey});
}

// Without a window manager to give a window the focus, X by default sends keys to the window under
// the pointer, so the pointer is moved there first.
void CWindowDriver::EscapeOver(const QJsonObject &objWidget)
{
    const QPoint objAt = RectOf(objWidget).center();
    Xdo({"mousemove", QString::number(objAt.x()), QString::number(objAt.y())});
    Key("Escape");
}

bool CWindowDriver::DialogOpensAndCloses(const QString &strClass)
{
    // The dialog has to be seen first, since WaitGone would succeed at once for one that never
    // opened.
    const QJsonObject objDialog = WaitFind(OfClass(strClass));
    if (objDialog.isEmpty()) {
        qWarning("no %s on the screen", qPrintable(strClass));
        return false;
    }
    EscapeOver(objDialog);
    return WaitGone(OfClass(strClass));
}

void CWindowDriver::MoveAside(const WidgetMatch &fnWindow)
{
    const QJsonObject objWidget = WaitFind(fnWindow);
    // "wid" is the X id of the window the widget lies in, so a match on a child moves its whole
    // window. It goes 10 pixels to the right of the main window's width, so as not to cover it.
    if (!objWidget.isEmpty())
        Xdo({"windowmove", objWidget.value("wid").toString(), QString::number(MAIN_WIDTH + 10), "0"});
    QTest::qWait(200);
}

bool CWindowDriver::PickMenuEntry(const QString &strAction)
{
    if (!Click(Named("moreButton")))
        return false;
    // Compared by the action's object name, which does not change with the language as its text
    // does.
    const QJsonObject objEntry = Item(WaitFind(Named("mainMenu")), [&](const QJsonObject &objItem) {
        return objItem.value("name").toString() == strAction;
    });
    if (objEntry.isEmpty())
        return false;
    ClickAt(RectOf(objEntry).center());
    return true;
}

bool CWindowDriver::ClickTab(int nIndex)
{
    const QJsonArray arrTabs = WaitFind(Named("pageTabs")).value("items").toArray();
    if (nIndex >= arrTabs.size())
        return false;
    // Low in the tab: a toast slides in over the middle of the tab row.
    const QRect objTab = RectOf(arrTabs.at(nIndex).toObject());
    // The probe sets "chk" on the current tab, so this shows that the switch happened and not just
    // that a click was sent.
    const auto isCurrent = [nIndex](const QJsonObject &objW) {
        return objW.value("items").toArray().at(nIndex).toObject().value("chk").toBool();
    };
    // A click the window took while it was still busy with the row before
    // (a toast coming in, a dialog going) is made once more; a tab that
    // never turns current fails the row.
    for (int nTry = 0; nTry < 2; ++nTry) {
        // For a tab at y 40 with a height of 30, bottom() is 69 and the click lands at y 63, while
        // the middle would be 54.
        ClickAt(QPoint(objTab.center().x(), objTab.bottom() - 6));
        if (!WaitFind(Both(Named("pageTabs"), isCurrent), TAB_SWITCH_WAIT_MS).isEmpty())
            return true;
    }
    return false;
}

void CWindowDriver::Drag(const QPoint &objFrom, const QPoint &objTo)
{
    Xdo({"mousemove", QString::number(objFrom.x()), QString::number(objFrom.y())});
    Xdo({"mousedown", "1"});
    // The pointer moves in ten steps with the button held, since Qt programs recognise a drag by
    // move events beyond a small distance. From 100,100 to 200,150 the third step is 130,115, and
    // the tenth is exactly objTo.
    for (int i = 1; i <= 10; ++i) {
        const QPoint objStep = objFrom + (objTo - objFrom) * i / 10;
        Xdo({"mousemove", QString::number(objStep.x()), QString::number(objStep.y())});
        QTest::qWait(40);
    }
    Xdo({"mouseup", "1"});
    QTest::qWait(300);
}

QJsonObject CWindowDriver::PaletteEntry(const QString &strText)
{
    return Item(WaitFind(OfClass("CTreeContents")), ItemText(strText));
}

bool CWindowDriver::PickPoints(const QString &strDevice, const QStringList &lstPoints)
{
    const QString strDialog = "CDlgMultiDataSel";
    if (WaitFind(OfClass(strDialog)).isEmpty()) {
        qWarning("no data-point selection on the screen");
        return false;
    }
    // Two tables side by side: the devices, then the points of the device picked.
    const auto fnTables = [&] {
        // Each call takes a new dump, because the points table changes once a device is clicked.
        QList<QJsonObject> lstTables = FindAll(InWindow(strDialog, OfClass("CKvTableWidget")));
        // The dump's order is not the order on the screen, so the left edges decide: with x 40 and
        // x 420, index 0 is the table at 40, the devices.
        std::sort(lstTables.begin(), lstTables.end(),
                  [](const QJsonObject &a, const QJsonObject &b) { return RectOf(a).x() < RectOf(b).x(); });
        return lstTables;
    };
    const QJsonObject objDevice = Item(fnTables().value(0), ItemText(strDevice));
    if (objDevice.isEmpty())
        return false;
    ClickAt(RectOf(objDevice).center());
    for (const QString &strPoint : lstPoints) {
        // Each point gets the full wait, as the table may still be filling after the click on the
        // device.
        QDeadlineTimer objDeadline(WAIT_MS);
        QJsonObject objPointCell;
        while (objPointCell.isEmpty() && !objDeadline.hasExpired()) {
            const QJsonObject objPoints = fnTables().value(1);
            const int nRow = Item(objPoints, ItemText(strPoint)).value("row").toInt(-1);
            // The third column holds the check box that selects the point.
            objPointCell = Item(objPoints, Cell(nRow, 2));
            if (objPointCell.isEmpty())
                QTest::qWait(100);
        }
        if (objPointCell.isEmpty()) {
            qWarning("no point \"%s\" to pick", qPrintable(strPoint));
            return false;
        }
        ClickAt(RectOf(objPointCell).center());
    }
    // The dialog has to close as well; a click that leaves it open counts as a failure.
    return Click(Button(strDialog, 3)) && WaitGone(OfClass(strDialog));
}

bool CWindowDriver::Answer(const QString &strQuestion, const QString &strButton)
{
    const QJsonObject objBox = WaitFind(Both(OfClass("QMessageBox"), WithText(strQuestion)));
    if (objBox.isEmpty()) {
        qWarning("no question \"%s\" on the screen", qPrintable(strQuestion));
        return false;
    }
    const QString strWid = objBox.value("wid").toString();
    // The window id keeps the click to this box's own buttons, as another window may have one with
    // the same text. The text must match exactly, including an ampersand that marks a shortcut.
    return Click([&](const QJsonObject &objW) {
        return objW.value("wid").toString() == strWid && objW.value("cls").toString() == "QPushButton" &&
               objW.value("text").toString() == strButton;
    });
}

bool CWindowDriver::ChooseFile(const QString &strPath)
{
    // "fileNameEdit" is the object name in Qt's own file dialog, so a native dialog of the desktop
    // would not be found.
    if (!Click(InWindow("QFileDialog", Named("fileNameEdit"))))
        return false;
    // Selects the name already in the field, so that the typed path replaces it instead of being
    // added to it.
    Key("ctrl+a");
    Type(strPath);
    Key("Return");
    return WaitGone(OfClass("QFileDialog"));
}

// Returns objOld when the time runs out, so the caller compares the result with it. A file that
// cannot be opened is tried again until then.
QByteArray CWindowDriver::WaitFileChanged(const QString &strPath, const QByteArray &objOld)
{
    QDeadlineTimer objDeadline(WAIT_MS);
    QByteArray objNew = objOld;
    while (objNew == objOld && !objDeadline.hasExpired()) {
        QTest::qWait(200);
        QFile objFile(strPath);
        if (objFile.open(QIODevice::ReadOnly))
            objNew = objFile.readAll();
    }
    return objNew;
}

void CWindowDriver::Shot(const QString &strName, const QString &strArea)
{
    const QString strFolder = ProgramScreenshotDir(strArea);
    // Without a folder for screenshots nothing is taken, and the test goes on.
    if (!strFolder.isEmpty())
        m_objDisplay.run("import", {"-window", "root", strFolder + "/clickthrough-" + strName + ".png"});
}

QByteArray CWindowDriver::ProgramLog() const
{
    QFile objLog(m_objDir.filePath("program.log"));
    return objLog.open(QIODevice::ReadOnly) ? objLog.readAll() : QByteArray();
}

QList<qint64> CWindowDriver::ProgramPids() const
{
    QList<qint64> lstPids;
    // The link in /proc names the resolved path, so the temporary path is resolved too before the
    // two are compared.
    const QString strProgram = QFileInfo(m_objDir.filePath("korvant")).canonicalFilePath();
    const QStringList lstEntries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &strEntry : lstEntries) {
        bool bNumber = false;
        // Entries such as "self" are no numbers and are skipped; "4711" is a process whose exe
        // link names its program.
        const qint64 nPid = strEntry.toLongLong(&bNumber);
        if (bNumber && QFileInfo(QString("/proc/%1/exe").arg(strEntry)).symLinkTarget() == strProgram)
            lstPids << nPid;
    }
    return lstPids;
}

// The result speaks for the process Start began: true if it was still running, ended after SIGTERM
// within the wait and returned 0. Instances from a restart are ended too but do not change the
// result.
bool CWindowDriver::Stop()
{
    bool bClean = false;
    if (m_objProgram.isRunning()) {
        bClean = ::kill(pid_t(m_objProgram.process().processId()), SIGTERM) == 0 && m_objProgram.waitForEnd(WAIT_MS) &&
                 m_objProgram.process().exitStatus() == QProcess::NormalExit &&
                 m_objProgram.process().exitCode() == 0;
    }
    // An instance started by a restart is not a child that m_objProgram knows, so it is found by
    // its path and ended by its id.
    for (qint64 nPid : ProgramPids()) {
        ::kill(pid_t(nPid), SIGTERM);
        QDeadlineTimer objGone(WAIT_MS);
        // Signal 0 sends nothing and just tells whether the process still exists.
        while (::kill(pid_t(nPid), 0) == 0 && !objGone.hasExpired())
            QTest::qWait(100);
        // SIGKILL cannot be caught or ignored, so it is kept for a process that outlasted the
        // wait.
        if (::kill(pid_t(nPid), 0) == 0)
            ::kill(pid_t(nPid), SIGKILL);
    }
    return bClean;
}

void CWindowDriver::CloseWhatIsOpen()
{
    // Each pass asks again what is on top. With a message box over a dialog, the first pass closes
    // the box, the second the dialog, and the third finds nothing and returns. The limit ends the
    // loop if something ignores Escape.
    for (int i = 0; i < 3; ++i) {
        const QString strModal = Dump().value("state").toObject().value("modal").toString();
        // A modal widget comes first, as it blocks input to the windows behind it; without one, an
        // open menu is looked for.
        const QJsonObject objOpen = Find(OfClass(strModal.isEmpty() ? QString("QMenu") : strModal));
        if (objOpen.isEmpty())
            return;
        EscapeOver(objOpen);
        QTest::qWait(300);
    }
}
