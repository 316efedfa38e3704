#pragma once

// Drives the real korvant on an X display of its own (Xvfb) as a user does:
// the widget probe loaded into it (QT_QPA_GENERIC_PLUGINS) reports where
// each control is and what it shows, and xdotool clicks, drags and types
// there. The program tests of every area share it; each runs its own program.

#include "app/msgtable.h"
#include "support/peerprocess.h"
#include "support/xvfbdisplay.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <functional>

using WidgetMatch = std::function<bool(const QJsonObject &)>;

// Widget rows of the probe's report, matched by what a user can see.
namespace match {
QRect RectOf(const QJsonObject &objWidget);
// The check box of an item-view cell where the style draws it; empty without one.
QRect CheckBoxOf(const QJsonObject &objItem);
WidgetMatch Named(const QString &strName);
WidgetMatch OfClass(const QString &strClass);
// In the window whose object name or class is given.
WidgetMatch InWindow(const QString &strWindow, const WidgetMatch &fnMatch);
WidgetMatch WithText(const QString &strText);
WidgetMatch WithTip(const QString &strTip);
WidgetMatch Both(const WidgetMatch &fnA, const WidgetMatch &fnB);
// A toast standing over the named window with the text of the message.
WidgetMatch ToastOver(const QString &strWindow, int nMsgID);
// A tool button of the main window whose tool tip is the message's text.
WidgetMatch ToolButton(int nMsgID);
// A push button of the window with the message's text.
WidgetMatch Button(const QString &strWindow, int nMsgID);
} // namespace match

class CWindowDriver
{
public:
    static constexpr int WAIT_MS = 15000;
    // How long a clicked page tab may take to turn current before it is clicked again.
    static constexpr int TAB_SWITCH_WAIT_MS = 3000;
    // The main window's width on the 1920 pixel screen; tool windows go to the right of it.
    static constexpr int MAIN_WIDTH = 1290;

    // Changes the demo profile's text before the program reads it; false
    // when the text is not as the test expects.
    using ProfileEdit = std::function<bool(QByteArray &objXml)>;
    // Readies the program's folder (databases, settings) before it starts.
    using FolderPrepare = std::function<void(const QString &strDir)>;

    // How the next Start sets up the display and the program: the screen's
    // size, a small window manager on it, the language (0 Chinese, 1
    // English), whether the main window keeps the geometry the program
    // gave it (else it is given the left part of the 1920 pixel screen),
    // and the demo profile it opens (cfg_demo.kel names its points in Chinese);
    // a main window built that much later, as on a slow machine, the
    // worker threads running on meanwhile.
    struct DISPLAY_SETUP_S
    {
        QSize objScreen{1920, 1080};
        bool bWindowManager = false;
        int nLanguage = 1;
        bool bKeepFirstGeometry = false;
        QString strDemo = QStringLiteral("cfg_demo_en.kel");
        int nSlowMainWindowMs = 0;
    };
    void SetUp(const DISPLAY_SETUP_S &stSetup) { m_stSetup = stSetup; }

    // Copies the program and the demo profile into a temporary
    // folder, lets the slave and master of the demo meet on a free port,
    // applies fnEdit to the profile and fnPrepare to the folder, starts the
    // program as an administrator with the probe and the arguments and waits
    // for its window, which it gives the screen's height.
    bool Start(const ProfileEdit &fnEdit = {}, const FolderPrepare &fnPrepare = {},
               const QStringList &lstArgs = {});
    QString Error() const { return m_strError; }
    QString FilePath(const QString &strName) const { return m_objDir.filePath(strName); }
    // A file a user saves, away from the program's folder (which the program warns about).
    QString UserFilePath(const QString &strName) const { return m_objUserDir.filePath(strName); }
    QString ProfilePath() const { return m_strProfile; }
    PeerProcess &Program() { return m_objProgram; }
    XvfbDisplay &Display() { return m_objDisplay; }

    // The probe of the program with this process id answers from now on
    // (Start picks the first instance's).
    void FollowInstance(qint64 nPid) { m_nProbePid = nPid; }
    QJsonObject Dump();
    // From now on the probe keeps what every item view shows at each paint
    // (its first 200 paints); Painted gives them, each as {cls, path, items}
    // with the items a dump gives, and starts the list again.
    void WatchPaints();
    QJsonArray Painted();
    QJsonArray Widgets() { return Dump().value("widgets").toArray(); }
    QList<QJsonObject> FindAll(const WidgetMatch &fnMatch);
    QJsonObject Find(const WidgetMatch &fnMatch);
    QJsonObject WaitFind(const WidgetMatch &fnMatch, int nWaitMs = WAIT_MS);
    bool WaitGone(const WidgetMatch &fnMatch, int nWaitMs = WAIT_MS);
    // The item of a menu, tab bar, item view or graphics view.
    static QJsonObject Item(const QJsonObject &objWidget, const WidgetMatch &fnMatch);
    static WidgetMatch ItemText(const QString &strText);
    static WidgetMatch Cell(int nRow, int nColumn);

    // The data page's point table in the main window; in it the cell of the
    // row of the point named strPoint (empty when no row shows it), the
    // text of its Value cell, and whether that text changes within nWithinMs.
    static constexpr int DATA_VALUE_COLUMN = 2;
    QJsonObject DataTable();
    QJsonObject PointCell(const QString &strPoint, int nColumn);
    QString PointValue(const QString &strPoint) { return PointCell(strPoint, DATA_VALUE_COLUMN).value("text").toString(); }
    // The device chosen in the data page's tree by its name; true once a
    // data table shows.
    bool ShowDevice(const QString &strDevice);
    bool PointMoves(const QString &strPoint, int nWithinMs = 3000);

    void Xdo(const QStringList &lstArgs);
    void ClickAt(const QPoint &objAt, int nCount = 1);
    bool Click(const WidgetMatch &fnMatch, int nCount = 1);
    void Type(const QString &strText);
    void Key(const QString &strKey);
    // Escape with the pointer over the window: a dialog answers it with reject.
    void EscapeOver(const QJsonObject &objWidget);
    // Closes the modal dialog or menu left open (a few nested at the most),
    // for the next step of a test after one that failed.
    void CloseWhatIsOpen();
    // Waits for a dialog of the class, then closes it with Escape.
    bool DialogOpensAndCloses(const QString &strClass);
    // Moves a window of its own to the right of the main window.
    void MoveAside(const WidgetMatch &fnWindow);
    bool PickMenuEntry(const QString &strAction);
    bool ClickTab(int nIndex);
    // Presses at objFrom, moves in steps to objTo and lets go there.
    void Drag(const QPoint &objFrom, const QPoint &objTo);
    // The palette entry of the page (a tree of node or chip types) by its text.
    QJsonObject PaletteEntry(const QString &strText);
    // In the open data-point selection: the device, then the check box of
    // each point, then OK.
    bool PickPoints(const QString &strDevice, const QStringList &lstPoints);
    bool PickPoint(const QString &strDevice, const QString &strPoint) { return PickPoints(strDevice, {strPoint}); }
    // Clicks the button of the message box whose label is strQuestion.
    bool Answer(const QString &strQuestion, const QString &strButton);
    // Types a path into the file dialog that shows and accepts it.
    bool ChooseFile(const QString &strPath);
    // The file's content once it differs from objOld; objOld after the wait.
    QByteArray WaitFileChanged(const QString &strPath, const QByteArray &objOld);
    // Saves the whole screen under the build folder, for a failure to show,
    // with the program's pictures or those of an area of its own.
    void Shot(const QString &strName, const QString &strArea = QStringLiteral("program"));
    // What the program and the instances it started printed.
    QByteArray ProgramLog() const;
    // The ids of the running processes of this test's copy of the program,
    // the detached one a restart starts included.
    QList<qint64> ProgramPids() const;
    // Ends the program and any instance it started; true when the program
    // was still running and ended cleanly (exit code 0) on the request.
    bool Stop();

private:
    bool StartWindowManager();
    // The probe's answer to one command.
    QJsonObject Ask(const QByteArray &objCommand);

    DISPLAY_SETUP_S m_stSetup;
    XvfbDisplay m_objDisplay;
    PeerProcess m_objWindowManager;
    QTemporaryDir m_objDir;
    QTemporaryDir m_objUserDir;
    QString m_strSocket;
    qint64 m_nProbePid = 0;
    QString m_strProfile;
    QString m_strError;
    PeerProcess m_objProgram;
};
