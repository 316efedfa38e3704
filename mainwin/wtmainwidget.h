#pragma once

// The application window: the title band with the page tabs, the channel and
// device tree at the left, the stack of pages, and the frame log docked under
// them or popped out into a window of its own. It wires the pages to each
// other and to the core services, turns pages when a tab is chosen, shows the
// major-alarm pop-up, keeps itself on top on request and runs the close
// sequence. Its "More..." menu holds the profile commands, the recently used
// profiles and the entries that open the dialogs and tool windows. The
// pages and windows of the libraries above this one come from the
// CMainWinParts that main hands it. GUI thread only.

#include "mainwin/mainwinparts.h"

#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

#include <memory>

class CDlgLinkFrame;
class CWTitleWidget;
class QAction;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;

class CWTMainWidget : public QMainWindow
{
    Q_OBJECT

public:
    // Stand-in pages and no other parts.
    explicit CWTMainWidget(QWidget *pParent = nullptr);
    explicit CWTMainWidget(CMainWinParts objParts, QWidget *pParent = nullptr);
    ~CWTMainWidget() override;

    QSize sizeHint() const override;

    // The save-if-modified question: YES saves, NO drops the changes; true
    // only when the user chose Cancel (offered with bWithCancel), or chose
    // YES there and the project could not be saved.
    bool AskSaveProfile(bool bWithCancel);

    // The recently used profiles, newest first, at most 15, kept in the
    // file "recent" of the configuration folder (app/appfiles.h).
    void LoadRecentProfiles();
    void SaveRecentProfiles();
    void AddRecentProfile(const QString &strPath);
    const QStringList &RecentProfiles() const { return m_objRecentList; }

    // Imports the profile and refreshes devices, pages and curves from it.
    // A profile that does not import leaves the project, ConfigFile and the
    // recent list as they were.
    void OpenProfile(const QString &strPath);

    QMenu *MainMenu() const { return m_pMainMenu.get(); }

signals:
    void siUserChanged();

public slots:
    void slFrameDataShow(bool bIsShow);
    void slNewCfgFile();
    void slInputCfgFile();
    void slShowMainmenu();
    void slOpenRecentCfgFile(QAction *pAction);
    void slSaveCfgFile();
    void slSaveOtherCfgFile();
    // current_page is a position in the page list, which is also the tab index.
    void slTurnPage(int current_page);
    // From the frame log's Dock switch: true pops it out, false docks it.
    void slCrtlFrameWind(bool bIsPop);
    void slRunModeChanged();
    // The "Display Message" entry.
    void slCtrlFrameWind(bool bShow);
    // The "Pin to Top" entry.
    void slCtrlWindTop(bool bOnTop);
    // Main menu, Quit: the window's close, questions and all.
    void slQuit();
    void slFrameWindVisible(bool bIsVisible);
    void slShowSysParaDlg();
    void slOpenHelpDoc();
    void slOpenAboutDlg();
    void slShowUserMgr();
    void slOpenMqttDlg();
    void slOpenLinkCountDlg();
    void slOpenFrameTestDlg();
    void slOpenToolsDlg();
    void slOpenCustomPageDlg();
    void slShowLinkMgrDlg();
    void slHideMainMenu();
    void slMajorAlarmTip(QString strInfo);
    void slMajorAlarmConfirm();

protected:
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void closeEvent(QCloseEvent *pEvent) override;

private:
    void BuildMainMenu();
    void BuildPages();
    void ConnectPage(int nPageID);
    void SetUserIcon();
    void ShowFrameWindState(bool bShown);
    void PlaceMoreButton();
    // A path in the installation folder is taken only when the user says
    // YES to the warning.
    bool AcceptProfilePath(const QString &strPath);
    // Runs a modal dialog part, or its stand-in when none is registered.
    void ExecDialogPart(WIN_PART_EN enPart, const char *pIcon, int nTitleMsg);
    // Shows a tool window made on first use and kept until the close.
    void ShowToolWindow(QPointer<QWidget> &pWindow);

    CMainWinParts m_objParts;
    QStackedWidget *m_pPageStack = nullptr;
    CWTitleWidget *m_pTitleWidget = nullptr;
    // Parentless while popped out (the placeholder while the log is docked):
    // the destructor deletes whichever of them no widget owns.
    QPointer<CDlgLinkFrame> m_pFrameLog;
    QPointer<QWidget> m_pPlaceholder;
    WIN_PART_S m_stDeviceList;
    QSplitter *m_pVSplitter = nullptr;
    QList<int> m_objPageList;
    WIN_PART_S m_arrPages[WIN_PART_PAGE_FLOW + 1];
    QScrollArea *m_arrPageAreas[WIN_PART_PAGE_FLOW + 1] = {};
    QPushButton *m_pMoreBtn = nullptr;
    std::unique_ptr<QMenu> m_pMainMenu;
    QAction *m_pUserAction = nullptr;
    QAction *m_pMsgAction = nullptr;
    QAction *m_pTopAction = nullptr;
    QMenu *m_pRecentMenu = nullptr;
    QPointer<QWidget> m_pLinkCountWnd;
    QPointer<QWidget> m_pToolsWnd;
    QPointer<QWidget> m_pFrameTestWnd;
    WIN_PART_S m_stAlarmPopup;
    QPointer<QWidget> m_pAlarmPopup;
    QStringList m_objRecentList;
    QPixmap m_objTitlePicture;
};
