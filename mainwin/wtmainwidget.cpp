#include "mainwin/wtmainwidget.h"

#include "mainwin/dlgwelcome.h"

#include "app/appfiles.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "app/threadstop.h"
#include "app/utility.h"
#include "app/platform/desktopopener.h"
#include "comm/runtimerecords.h"
#include "device/deviceagent.h"
#include "mainwin/dlgcommtools.h"
#include "mainwin/dlgfilesel.h"
#include "mainwin/dlglinkcount.h"
#include "mainwin/dlglinkframe.h"
#include "mainwin/dlglinkmgr.h"
#include "mainwin/dlgsyspara.h"
#include "mainwin/dlgusermgr.h"
#include "mainwin/standindialog.h"
#include "mainwin/pagetable.h"
#include "mainwin/stayontop.h"
#include "mainwin/wtitlewidget.h"
#include "model/configrecords.h"
#include "model/profilefile.h"
#include "widgets/windowplacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QSysInfo>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

constexpr int MSG_APP_TITLE = 2;
constexpr int MSG_NEW_PROFILE = 347;
constexpr int MSG_OPEN_PROFILE = 348;
constexpr int MSG_RECENT_PROFILES = 349;
constexpr int MSG_CHANNELS = 559;
constexpr int MSG_NEW_PROFILE_CAPTION = 614;
constexpr int MSG_PROFILE_IN_APP_DIR = 615;
constexpr int MSG_PROFILE_IN_APP_DIR_TIP = 616;
constexpr int MSG_SAVE_PROFILE = 617;
constexpr int MSG_SAVE_DONE = 618;
constexpr int MSG_SAVE_FAILED = 619;
constexpr int MSG_SAVE_AS_CAPTION = 620;
constexpr int MSG_SAVE_AS_DONE = 621;
constexpr int MSG_SAVE_AS_FAILED = 622;
constexpr int MSG_SYS_PARA = 693;
constexpr int MSG_USER_MGR = 707;
constexpr int MSG_SAVE_AS_PROFILE = 720;
constexpr int MSG_SAVE_PROFILE_ENTRY = 721;
constexpr int MSG_FRAME_TEST = 727;
constexpr int MSG_LINK_COUNT = 728;
constexpr int MSG_ASSIST_TOOLS = 729;
constexpr int MSG_MANUAL_FILE = 734;
constexpr int MSG_MQTT = 815;
constexpr int MSG_CUSTOM_MENU = 817;
constexpr int MSG_PIN_TO_TOP = 1061;
constexpr int MSG_QUIT = 1895;

constexpr int TITLE_BAND_HEIGHT = 70;
constexpr int MORE_BUTTON_SIZE = 32;
constexpr int MORE_BUTTON_RIGHT = 10;
constexpr int MORE_BUTTON_TOP = 5;
constexpr int SPLITTER_HANDLE = 5;
constexpr int FRAME_LOG_POP_WIDTH = 800;
constexpr int FRAME_LOG_POP_HEIGHT = 500;
constexpr int MAX_RECENT = 15;

constexpr int MSG_CFG_FILTER = 1270;
const char *const FLAT_BUTTON_STYLE =
    "QPushButton:menu-indicator{image:none;}QPushButton{border:none;background:transparent;}";

QString RecentFilePath()
{
    return GetAppFiles().strConfigDir + "/recent";
}

// A profile shipped with an installed program (a demo) cannot be written:
// saving it asks where the user's copy goes.
bool IsShippedProfile(const QString &strPath)
{
    return GetAppFiles().bInstalled && IsPathInAppDir(strPath);
}

// Where the file dialogs of New, Save and Save as start: the current
// profile, or for a shipped one its name in the user's folder.
QString ProposedProfilePath()
{
    const QString strPath = g_stSysPara.ConfigFile;
    if (!IsShippedProfile(strPath))
        return strPath;
    return GetUserFilesDir() + "/" + QFileInfo(strPath).fileName();
}

// A refused save names its reason (the key file) under the failure text.
QString SaveFailureText(int nMsg)
{
    const QString strReason = GetProfileSaveError();
    return strReason.isEmpty() ? GetMsgText(nMsg) : GetMsgText(nMsg) + "\n" + strReason;
}

// Editing the project is the administrator's: a normal user hears why not.
bool IsAdminOrSay()
{
    if (GetUserType() == USER_TYPE_ADMIN)
        return true;
    ShowToast(GetMsgText(MSG_ADMIN_ONLY));
    return false;
}

bool HasMethod(const QObject *pObject, const char *pSignature)
{
    return pObject != nullptr && pObject->metaObject()->indexOfMethod(pSignature) >= 0;
}

// Connects a part by the signal and slot signatures of its design. A part
// that lacks one (a stand-in, or a mistake) stays unconnected, logged.
void ConnectPart(QObject *pSender, const char *pSignal, QObject *pReceiver, const char *pSlot)
{
    if (pSender == nullptr || pReceiver == nullptr)
        return;
    // SIGNAL() and SLOT() put a code digit in front of the signature.
    const QByteArray objSignal = QMetaObject::normalizedSignature(pSignal + 1);
    const QByteArray objSlot = QMetaObject::normalizedSignature(pSlot + 1);
    if (pSender->metaObject()->indexOfSignal(objSignal) < 0
        || pReceiver->metaObject()->indexOfMethod(objSlot) < 0) {
        qDebug() << "Part not connected:" << pSender->metaObject()->className() << objSignal
                 << pReceiver->metaObject()->className() << objSlot;
        return;
    }
    QObject::connect(pSender, pSignal, pReceiver, pSlot);
}

} // namespace

CWTMainWidget::CWTMainWidget(QWidget *pParent) : CWTMainWidget(CMainWinParts(), pParent) {}

CWTMainWidget::CWTMainWidget(CMainWinParts objParts, QWidget *pParent)
    : QMainWindow(pParent), m_objParts(std::move(objParts))
{
    qDebug() << "Launch APP!" << GetAppTitle() << GetBuildTime() << GetComputerName();
    qDebug() << QSysInfo::prettyProductName() << QSysInfo::productVersion() << QSysInfo::currentCpuArchitecture();

    setWindowIcon(QIcon(":/img/Korvant"));
    setWindowTitle(GetMsgText(MSG_APP_TITLE));
    m_objTitlePicture = QPixmap(":/img/18_big");

    auto *pCentral = new QWidget(this);
    setCentralWidget(pCentral);
    m_pPageStack = new QStackedWidget;
    m_pPageStack->setObjectName("pageStack");
    m_stDeviceList = m_objParts.Create(WIN_PART_DEVICE_LIST, this);
    if (m_stDeviceList.pWidget == nullptr)
        m_stDeviceList.pWidget = new QWidget(this);
    m_stDeviceList.pWidget->setObjectName("deviceList");
    // The page list is cleaned once and shared with the title bar, so tab
    // positions and page positions always agree.
    m_objPageList = CleanPageList(GetShowPageList());
    m_pTitleWidget = new CWTitleWidget(m_objPageList);
    m_pTitleWidget->setObjectName("titleWidget");

    BuildMainMenu();
    LoadRecentProfiles();
    if (!g_stSysPara.ConfigFile.isEmpty())
        AddRecentProfile(g_stSysPara.ConfigFile);

    BuildPages();

    auto *pHSplitter = new QSplitter(Qt::Horizontal);
    pHSplitter->setHandleWidth(SPLITTER_HANDLE);
    pHSplitter->addWidget(m_stDeviceList.pWidget);
    pHSplitter->addWidget(m_pPageStack);
    pHSplitter->setStretchFactor(0, 0);
    pHSplitter->setStretchFactor(1, 10);

    m_pPlaceholder = new QWidget;
    m_pPlaceholder->hide();
    m_pFrameLog = new CDlgLinkFrame;
    m_pFrameLog->setObjectName("frameLog");
    // Popped out it is a window of its own, yet part of this one: it must
    // not keep the program running once the main window has closed.
    m_pFrameLog->setAttribute(Qt::WA_QuitOnClose, false);
    m_pFrameLog->hide();
    connect(m_pFrameLog, &CDlgLinkFrame::siCtrlWindPopup, this, &CWTMainWidget::slCrtlFrameWind);
    connect(m_pFrameLog, &CDlgLinkFrame::siWindVisible, this, &CWTMainWidget::slFrameWindVisible);

    m_pVSplitter = new QSplitter(Qt::Vertical);
    m_pVSplitter->setObjectName("verticalSplitter");
    m_pVSplitter->setHandleWidth(SPLITTER_HANDLE);
    m_pVSplitter->addWidget(pHSplitter);
    m_pVSplitter->addWidget(m_pFrameLog);
    m_pVSplitter->setStretchFactor(0, 10);
    m_pVSplitter->setStretchFactor(1, 0);

    auto *pLayout = new QVBoxLayout(pCentral);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pTitleWidget);
    pLayout->addWidget(m_pVSplitter);

    ConnectPart(m_pTitleWidget, SIGNAL(siEditing(bool)), m_arrPages[MAIN_PAGE_BOARD].pWidget,
                SLOT(slOperModeChaned(bool)));
    connect(m_pTitleWidget, &CWTitleWidget::turnPage, this, &CWTMainWidget::slTurnPage);

    m_pTitleWidget->SetEditVisible(false);
    // The cleaned list is never empty: the first page shows, the device
    // list only when that is the data page.
    slTurnPage(0);

    if (m_stDeviceList.fnInit)
        m_stDeviceList.fnInit();
    slHideMainMenu();
    SetUserIcon();
    if (m_objParts.CurveWindows().fnLoadCurveCfg)
        m_objParts.CurveWindows().fnLoadCurveCfg();
    ConnectPart(m_objParts.MajorAlarmSource(), SIGNAL(siMajorAlarm(QString)), this, SLOT(slMajorAlarmTip(QString)));
}

CWTMainWidget::~CWTMainWidget()
{
    if (m_pFrameLog != nullptr && m_pFrameLog->parentWidget() == nullptr)
        delete m_pFrameLog;
    if (m_pPlaceholder != nullptr && m_pPlaceholder->parentWidget() == nullptr)
        delete m_pPlaceholder;
}

void CWTMainWidget::BuildPages()
{
    for (int nPageID : qAsConst(m_objPageList)) {
        WIN_PART_S stPage = m_objParts.Create(WIN_PART_EN(nPageID), nullptr);
        if (stPage.pWidget == nullptr)
            stPage.pWidget = new QWidget;
        auto *pArea = new QScrollArea(this);
        pArea->setFrameShape(QFrame::NoFrame);
        pArea->setWidgetResizable(true);
        pArea->setWidget(stPage.pWidget);
        m_pPageStack->addWidget(pArea);
        m_arrPages[nPageID] = stPage;
        m_arrPageAreas[nPageID] = pArea;
        ConnectPage(nPageID);
    }
}

void CWTMainWidget::ConnectPage(int nPageID)
{
    QWidget *pPage = m_arrPages[nPageID].pWidget;
    QWidget *pDeviceList = m_stDeviceList.pWidget;
    switch (nPageID) {
    case MAIN_PAGE_BOARD:
        ConnectPart(this, SIGNAL(siUserChanged()), pPage, SLOT(slUserChanged()));
        break;
    case MAIN_PAGE_DATA:
        ConnectPart(pDeviceList, SIGNAL(siCurrActvDeviceChanged(quint32)), pPage,
                    SLOT(slCurrActvDeviceChanged(quint32)));
        ConnectPart(this, SIGNAL(siUserChanged()), pPage, SLOT(slUserChanged()));
        break;
    case MAIN_PAGE_HISTORY:
        ConnectPart(pDeviceList, SIGNAL(siDevListUpdated()), pPage, SLOT(slDevListChanged()));
        break;
    case MAIN_PAGE_FLOW:
        ConnectPart(this, SIGNAL(siUserChanged()), pPage, SLOT(slUserChanged()));
        break;
    default:
        break;
    }
}

void CWTMainWidget::BuildMainMenu()
{
    m_pMoreBtn = new QPushButton(this);
    m_pMoreBtn->setObjectName("moreButton");
    m_pMoreBtn->setCheckable(true);
    m_pMoreBtn->setFixedSize(MORE_BUTTON_SIZE, MORE_BUTTON_SIZE);
    m_pMoreBtn->setToolTip(GetMsgText(MSG_SHOW_MORE));
    m_pMoreBtn->setIcon(QIcon(":/img/more"));
    m_pMoreBtn->setIconSize(QSize(MORE_BUTTON_SIZE, MORE_BUTTON_SIZE));
    m_pMoreBtn->setStyleSheet(FLAT_BUTTON_STYLE);

    m_pMainMenu = std::make_unique<QMenu>();
    m_pMainMenu->setObjectName("mainMenu");
    QMenu *pMenu = m_pMainMenu.get();
    const auto addEntry = [this, pMenu](const char *pIcon, int nMsg, void (CWTMainWidget::*pSlot)(),
                                        const char *pName) {
        QAction *pAction = pMenu->addAction(QIcon(pIcon), GetMsgText(nMsg));
        pAction->setObjectName(pName);
        connect(pAction, &QAction::triggered, this, pSlot);
        return pAction;
    };
    addEntry(":/img/bfnew", MSG_NEW_PROFILE, &CWTMainWidget::slNewCfgFile, "newAction");
    addEntry(":/img/bfopen", MSG_OPEN_PROFILE, &CWTMainWidget::slInputCfgFile, "openAction");
    addEntry(":/img/bfsaveo", MSG_SAVE_AS_PROFILE, &CWTMainWidget::slSaveOtherCfgFile, "saveAsAction");
    addEntry(":/img/bfsave", MSG_SAVE_PROFILE_ENTRY, &CWTMainWidget::slSaveCfgFile, "saveAction");
    m_pRecentMenu = pMenu->addMenu(QIcon(":/img/bfopen"), GetMsgText(MSG_RECENT_PROFILES));
    m_pRecentMenu->setObjectName("recentMenu");
    m_pRecentMenu->menuAction()->setObjectName("recentAction");
    connect(m_pRecentMenu, &QMenu::triggered, this, &CWTMainWidget::slOpenRecentCfgFile);
    pMenu->addSeparator();
    addEntry(":/img/link", MSG_CHANNELS, &CWTMainWidget::slShowLinkMgrDlg, "channelsAction");
    addEntry(":/img/selfpage", MSG_CUSTOM_MENU, &CWTMainWidget::slOpenCustomPageDlg, "customMenuAction");
    m_pUserAction = addEntry(":/img/login", MSG_USER_MGR, &CWTMainWidget::slShowUserMgr, "userAction");
    addEntry(":/img/syspara", MSG_SYS_PARA, &CWTMainWidget::slShowSysParaDlg, "sysParaAction");
    pMenu->addSeparator();
    addEntry(":/img/mqtt", MSG_MQTT, &CWTMainWidget::slOpenMqttDlg, "mqttAction");
    addEntry(":/img/count", MSG_LINK_COUNT, &CWTMainWidget::slOpenLinkCountDlg, "linkCountAction");
    addEntry(":/img/selfdef", MSG_FRAME_TEST, &CWTMainWidget::slOpenFrameTestDlg, "frameTestAction");
    addEntry(":/img/tool", MSG_ASSIST_TOOLS, &CWTMainWidget::slOpenToolsDlg, "toolsAction");
    pMenu->addSeparator();

    m_pMsgAction = pMenu->addAction(QIcon(":/img/send"), GetMsgText(MSG_DISPLAY_MESSAGE));
    m_pMsgAction->setObjectName("messageAction");
    m_pMsgAction->setCheckable(true);
    connect(m_pMsgAction, &QAction::triggered, this, &CWTMainWidget::slCtrlFrameWind);
    m_pTopAction = pMenu->addAction(QIcon(":/img/nail"), GetMsgText(MSG_PIN_TO_TOP));
    m_pTopAction->setObjectName("topAction");
    m_pTopAction->setCheckable(true);
    connect(m_pTopAction, &QAction::triggered, this, &CWTMainWidget::slCtrlWindTop);
    pMenu->addSeparator();
    // The same close as the window's own, with its questions; the shortcut
    // works with the menu closed, and without a window manager to close by.
    QAction *pQuit = addEntry(":/img/quit", MSG_QUIT, &CWTMainWidget::slQuit, "quitAction");
    pQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    addAction(pQuit);
    connect(pMenu, &QMenu::aboutToShow, this, &CWTMainWidget::slShowMainmenu);

    m_pMoreBtn->setMenu(m_pMainMenu.get());
    PlaceMoreButton();
}

QSize CWTMainWidget::sizeHint() const
{
    return QSize(1230, 760);
}

void CWTMainWidget::PlaceMoreButton()
{
    m_pMoreBtn->move(width() - m_pMoreBtn->width() - MORE_BUTTON_RIGHT, MORE_BUTTON_TOP);
    m_pMoreBtn->raise();
}

void CWTMainWidget::SetUserIcon()
{
    m_pUserAction->setIcon(QIcon(GetUserType() == USER_TYPE_ADMIN ? ":/img/login_admin" : ":/img/login"));
}

void CWTMainWidget::slFrameDataShow(bool bIsShow)
{
    m_pFrameLog->setVisible(bIsShow);
}

void CWTMainWidget::slTurnPage(int current_page)
{
    m_pTitleWidget->SetEditVisible(false);
    if (current_page < 0 || current_page >= m_objPageList.size())
        return;
    m_stDeviceList.pWidget->hide();
    const int nPageID = m_objPageList.at(current_page);
    QScrollArea *pArea = m_arrPageAreas[nPageID];
    m_pPageStack->setCurrentWidget(pArea);
    if (nPageID == MAIN_PAGE_DATA)
        m_stDeviceList.pWidget->show();
    else if (nPageID == MAIN_PAGE_BOARD)
        m_pTitleWidget->SetEditVisible(true);
}

void CWTMainWidget::slCrtlFrameWind(bool bIsPop)
{
    const int nSlot = 1;
    if (bIsPop) {
        if (m_pVSplitter->widget(nSlot) != m_pFrameLog)
            return;
        // The splitter lets go of the log: it becomes a window of its own.
        m_pVSplitter->replaceWidget(nSlot, m_pPlaceholder);
        m_pFrameLog->resize(FRAME_LOG_POP_WIDTH, FRAME_LOG_POP_HEIGHT);
        m_pFrameLog->showNormal();
        const QRect objFrame = m_pFrameLog->frameGeometry();
        m_pFrameLog->move(frameGeometry().center() - QPoint(objFrame.width() / 2, objFrame.height() / 2));
    } else {
        if (m_pVSplitter->widget(nSlot) != m_pPlaceholder)
            return;
        m_pVSplitter->replaceWidget(nSlot, m_pFrameLog);
        m_pFrameLog->show();
    }
    m_pPlaceholder->hide();
}

void CWTMainWidget::slRunModeChanged()
{
    if (g_stSysPara.RunMode == 1) {
        showFullScreen();
        return;
    }
    // Where no window manager acts on the maximised state, Qt would open the
    // first window at two thirds of the screen (910 x 512 on 1366 x 768):
    // it takes the screen's free area itself, as maximised would.
    const QScreen *pScreen = screen();
    if (!isVisible() && !testAttribute(Qt::WA_Resized) && pScreen != nullptr)
        setGeometry(pScreen->availableGeometry());
    showMaximized();
}

void CWTMainWidget::ShowFrameWindState(bool bShown)
{
    m_pMsgAction->setText(GetMsgText(bShown ? MSG_HIDE_MESSAGE : MSG_DISPLAY_MESSAGE));
    m_pMsgAction->setChecked(bShown);
}

void CWTMainWidget::slCtrlFrameWind(bool bShow)
{
    ShowFrameWindState(bShow);
    m_pFrameLog->setVisible(bShow);
}

void CWTMainWidget::slFrameWindVisible(bool bIsVisible)
{
    ShowFrameWindState(bIsVisible);
}

void CWTMainWidget::slCtrlWindTop(bool bOnTop)
{
    m_pTopAction->setChecked(bOnTop);
    m_pTopAction->setIcon(QIcon(bOnTop ? ":/img/nail_act" : ":/img/nail"));
    hide();
    setWindowFlag(Qt::WindowStaysOnTopHint, bOnTop);
    show();
    if (m_objParts.CurveWindows().fnSetWindTop)
        m_objParts.CurveWindows().fnSetWindTop(bOnTop);
    SetWidgetStayOnTop(m_pFrameLog, bOnTop);
}

void CWTMainWidget::slHideMainMenu()
{
    const bool bHide = g_stSysPara.HideMainMenu != 0;
    m_pTitleWidget->setVisible(!bHide);
    // The button may have been hidden by a click while the band was away;
    // with the band back nothing else would bring the menu back.
    if (!bHide) {
        m_pMoreBtn->show();
        m_pMoreBtn->raise();
    }
}

void CWTMainWidget::slMajorAlarmTip(QString strInfo)
{
    if (g_stSysPara.AlarmDataPopUp == 0)
        return;
    if (m_pAlarmPopup.isNull()) {
        m_stAlarmPopup = m_objParts.Create(WIN_PART_ALARM_POPUP, this);
        m_pAlarmPopup = m_stAlarmPopup.pWidget;
        if (m_pAlarmPopup.isNull()) {
            qDebug() << "Major alarm without pop-up:" << strInfo;
            return;
        }
        ConnectPart(m_pAlarmPopup, SIGNAL(siConfirmed()), this, SLOT(slMajorAlarmConfirm()));
    }
    if (m_stAlarmPopup.fnSetText)
        m_stAlarmPopup.fnSetText(strInfo);
    // A new window would open at the screen's corner, over the tabs.
    if (!m_pAlarmPopup->isVisible()) {
        // A pop-up that sized itself keeps that size: adjustSize would cap
        // it to two thirds of the screen and squeeze its bands.
        if (!m_pAlarmPopup->testAttribute(Qt::WA_Resized))
            m_pAlarmPopup->adjustSize();
        const QScreen *pScreen = screen();
        const QRect objScreen = pScreen != nullptr ? pScreen->availableGeometry() : QRect();
        m_pAlarmPopup->move(WindowPosOver(frameGeometry(), m_pAlarmPopup->size(), objScreen));
    }
    m_pAlarmPopup->showNormal();
}

void CWTMainWidget::slQuit()
{
    close();
}

void CWTMainWidget::slMajorAlarmConfirm()
{
    if (!m_pAlarmPopup.isNull())
        m_pAlarmPopup->deleteLater();
    m_pAlarmPopup = nullptr;
    m_stAlarmPopup = WIN_PART_S();
}

void CWTMainWidget::mouseReleaseEvent(QMouseEvent *pEvent)
{
    if (!m_pTitleWidget->isVisible()) {
        // While the band is hidden the menu button shows only near its corner.
        const QRect objZone = m_pMoreBtn->geometry().adjusted(-20, 0, 10, 50);
        m_pMoreBtn->setVisible(objZone.contains(pEvent->pos()));
        m_pMoreBtn->raise();
    }
    QMainWindow::mouseReleaseEvent(pEvent);
}

void CWTMainWidget::paintEvent(QPaintEvent *pEvent)
{
    {
        QPainter objPainter(this);
        objPainter.setPen(Qt::NoPen);
        objPainter.setBrush(Qt::white);
        objPainter.drawPixmap(QRect(0, 0, width(), TITLE_BAND_HEIGHT), m_objTitlePicture);
    }
    QMainWindow::paintEvent(pEvent);
}

void CWTMainWidget::resizeEvent(QResizeEvent *pEvent)
{
    QMainWindow::resizeEvent(pEvent);
    PlaceMoreButton();
}

void CWTMainWidget::closeEvent(QCloseEvent *pEvent)
{
    // A close while a modal dialog runs would ask its questions over that
    // dialog and end the program under it: the dialog is finished first.
    QWidget *pModal = QApplication::activeModalWidget();
    if (pModal != nullptr && pModal != this) {
        pEvent->ignore();
        pModal->raise();
        pModal->activateWindow();
        return;
    }
    // The flow first: saving a new flow names its file in the profile,
    // which the profile's question then offers to keep.
    const WIN_PART_S &stFlow = m_arrPages[MAIN_PAGE_FLOW];
    if (stFlow.pWidget != nullptr && stFlow.fnCheckClose && stFlow.fnCheckClose(true)) {
        pEvent->ignore();
        return;
    }
    if (AskSaveProfile(true)) {
        pEvent->ignore();
        return;
    }
    SaveRecentProfiles();
    if (m_objParts.CurveWindows().fnDestroy)
        m_objParts.CurveWindows().fnDestroy();
    for (QPointer<QWidget> *pWindow : {&m_pLinkCountWnd, &m_pToolsWnd, &m_pFrameTestWnd}) {
        if (!pWindow->isNull())
            (*pWindow)->deleteLater();
    }
    QMainWindow::closeEvent(pEvent);
    pEvent->accept();
    qDebug() << "Exit Window!";
}

bool CWTMainWidget::AskSaveProfile(bool bWithCancel)
{
    if (!IsProfileModified())
        return false;
    bool bCancel = false;
    const QString strQuestion = GetMsgText(MSG_ASK_SAVE);
    const bool bYes = bWithCancel ? AskYesNoCancel(strQuestion, &bCancel) : AskYesNo(strQuestion);
    if (!bYes) {
        qDebug() << "Abandon Cfg Changed!" << bCancel;
        return bCancel;
    }
    slSaveCfgFile();
    // The user asked for the changes to be kept: when they were not saved
    // (no path chosen, write failed), going on would lose them.
    if (bWithCancel && IsProfileModified()) {
        qDebug() << "Profile not saved, close stopped";
        return true;
    }
    return false;
}

void CWTMainWidget::slSaveCfgFile()
{
    // A project that is not the content of ConfigFile (that file failed to
    // load) goes where the user says, never over the file unasked; so does
    // a shipped one.
    const bool bShipped = IsShippedProfile(g_stSysPara.ConfigFile);
    const bool bFromFile = IsProjectFromConfigFile() && !bShipped;
    QString strPath = bFromFile ? g_stSysPara.ConfigFile : QString();
    QString strStartDir;
    if (bShipped)
        strStartDir = ProposedProfilePath();
    else if (!bFromFile && !g_stSysPara.ConfigFile.isEmpty())
        strStartDir = QFileInfo(g_stSysPara.ConfigFile).absolutePath();
    while (strPath.isEmpty()) {
        const QString strChosen = PromptSaveFile(this, GetMsgText(MSG_SAVE_PROFILE), strStartDir, GetMsgText(MSG_CFG_FILTER));
        if (strChosen.isEmpty())
            return;
        if (AcceptProfilePath(strChosen))
            strPath = strChosen;
    }
    if (SaveProfileToFile(strPath)) {
        g_stSysPara.ConfigFile = strPath;
        SetProjectFromConfigFile(true);
        AddRecentProfile(strPath);
        ShowToast(GetMsgText(MSG_SAVE_DONE) + strPath);
        qDebug() << "Save Profile:" << strPath;
    } else {
        ShowToast(SaveFailureText(MSG_SAVE_FAILED));
        qDebug() << "Save Profile Failed:" << strPath;
    }
}

void CWTMainWidget::LoadRecentProfiles()
{
    m_objRecentList.clear();
    QFile objFile(RecentFilePath());
    if (!objFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream objStream(&objFile);
    objStream.setCodec("UTF-8");
    // UTF-8 only: bytes that look like another encoding's mark are no reason
    // to read the file as that encoding.
    objStream.setAutoDetectUnicode(false);
    while (!objStream.atEnd() && m_objRecentList.size() < MAX_RECENT) {
        const QString strLine = objStream.readLine().trimmed();
        const QFileInfo objInfo(strLine);
        if (!strLine.isEmpty() && objInfo.isFile() && !m_objRecentList.contains(objInfo.absoluteFilePath()))
            m_objRecentList.append(objInfo.absoluteFilePath());
    }
}

void CWTMainWidget::SaveRecentProfiles()
{
    QFile objFile(RecentFilePath());
    if (!objFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qDebug() << "RecentPrj Save Failed:" << objFile.errorString();
        return;
    }
    const QByteArray objText = m_objRecentList.join('\n').toUtf8();
    if (objFile.write(objText) < objText.size())
        qDebug() << "RecentPrj write Failed:" << objFile.errorString();
}

void CWTMainWidget::AddRecentProfile(const QString &strPath)
{
    // Whole paths: the list is the same wherever the program is started from.
    const QFileInfo objInfo(strPath.trimmed());
    if (!objInfo.isFile())
        return;
    const QString strWhole = objInfo.absoluteFilePath();
    m_objRecentList.removeAll(strWhole);
    m_objRecentList.prepend(strWhole);
    while (m_objRecentList.size() > MAX_RECENT)
        m_objRecentList.removeLast();
}

bool CWTMainWidget::AcceptProfilePath(const QString &strPath)
{
    return !IsPathInAppDir(strPath) || AskYesNo(GetMsgText(MSG_PROFILE_IN_APP_DIR));
}

void CWTMainWidget::OpenProfile(const QString &strPath)
{
    const QString strResult = ImportProfile(strPath);
    if (strResult != RESULT_OK) {
        // The import left the project as it was: the file that failed must
        // become neither the profile a Save writes over nor a recent entry.
        // One a quit request stopped is no fault to tell: the program ends.
        if (!IsStopOrQuitRequested())
            ShowMsgBox(strResult);
        qDebug() << "Import Profile Failed:" << strPath;
        return;
    }
    const WIN_PART_S &stBoard = m_arrPages[MAIN_PAGE_BOARD];
    if (stBoard.pWidget != nullptr) {
        if (stBoard.fnReload)
            stBoard.fnReload();
        m_pTitleWidget->slEditStateChanged(false);
    }
    ProcCtrlCMD(0, CTRL_CMD_RELOAD_ALL);
    if (HasMethod(m_stDeviceList.pWidget, "slRefreshDeviceList()"))
        QMetaObject::invokeMethod(m_stDeviceList.pWidget, "slRefreshDeviceList");
    const WIN_PART_S &stFlow = m_arrPages[MAIN_PAGE_FLOW];
    if (stFlow.pWidget != nullptr && stFlow.fnReload)
        stFlow.fnReload();
    if (m_objParts.CurveWindows().fnLoadCurveCfg)
        m_objParts.CurveWindows().fnLoadCurveCfg();
    g_stSysPara.ConfigFile = QFileInfo(strPath).absoluteFilePath();
    SetProjectFromConfigFile(true);
    AddRecentProfile(strPath);
    qDebug() << "Import Profile:" << strPath;
}

void CWTMainWidget::slShowMainmenu()
{
    m_pRecentMenu->clear();
    for (const QString &strPath : qAsConst(m_objRecentList)) {
        if (!QFileInfo(strPath).isFile())
            continue;
        // The path is the entry's text; an "&" in it is shown, not taken as a shortcut mark.
        QAction *pAction = m_pRecentMenu->addAction(QString(strPath).replace('&', "&&"));
        pAction->setData(strPath);
    }
}

void CWTMainWidget::slOpenRecentCfgFile(QAction *pAction)
{
    if (pAction == nullptr)
        return;
    AskSaveProfile(false);
    const QString strPath = pAction->data().toString();
    if (IsPathInAppDir(strPath))
        ShowToast(GetMsgText(MSG_PROFILE_IN_APP_DIR_TIP));
    OpenProfile(strPath);
}

void CWTMainWidget::slInputCfgFile()
{
    AskSaveProfile(false);
    CDlgFileSel objDlg(this, GetMsgText(MSG_SELECT_PROFILE), g_stSysPara.ConfigFile, GetMsgText(MSG_CFG_FILTER));
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    const QString strPath = objDlg.GetSrcPath();
    if (strPath.isEmpty())
        return;
    if (IsPathInAppDir(strPath))
        ShowToast(GetMsgText(MSG_PROFILE_IN_APP_DIR_TIP));
    OpenProfile(strPath);
}

void CWTMainWidget::slNewCfgFile()
{
    AskSaveProfile(false);
    const QString strPath =
        PromptSaveFile(this, GetMsgText(MSG_NEW_PROFILE_CAPTION), ProposedProfilePath(), GetMsgText(MSG_CFG_FILTER));
    if (strPath.isEmpty() || !AcceptProfilePath(strPath))
        return;
    const QString strResult = CreateNewProfile(strPath);
    if (strResult != RESULT_OK) {
        ShowToast(strResult);
        qDebug() << "New Profile Failed:" << strPath;
        return;
    }
    OpenProfile(strPath);
    qDebug() << "New Profile:" << strPath;
}

void CWTMainWidget::slSaveOtherCfgFile()
{
    const QString strPath =
        PromptSaveFile(this, GetMsgText(MSG_SAVE_AS_CAPTION), ProposedProfilePath(), GetMsgText(MSG_CFG_FILTER));
    if (strPath.isEmpty() || !AcceptProfilePath(strPath))
        return;
    if (SaveProfileToFile(strPath)) {
        g_stSysPara.ConfigFile = strPath;
        SetProjectFromConfigFile(true);
        AddRecentProfile(strPath);
        ShowToast(GetMsgText(MSG_SAVE_AS_DONE) + strPath);
        qDebug() << "Save Other Profile:" << strPath;
    } else {
        ShowToast(SaveFailureText(MSG_SAVE_AS_FAILED));
        qDebug() << "Save Other Profille Failed:" << strPath;
    }
}

void CWTMainWidget::ExecDialogPart(WIN_PART_EN enPart, const char *pIcon, int nTitleMsg)
{
    WIN_PART_S stPart = m_objParts.Create(enPart, this);
    QPointer<QDialog> pDialog = qobject_cast<QDialog *>(stPart.pWidget);
    if (pDialog.isNull()) {
        delete stPart.pWidget;
        pDialog = new CStandInDialog(pIcon, nTitleMsg, this);
    }
    ExecDialog(pDialog);
    // Created for this one run, like a dialog on the caller's stack.
    delete pDialog;
}

void CWTMainWidget::ShowToolWindow(QPointer<QWidget> &pWindow)
{
    // A tool window is part of this one: it must not keep the program
    // running once the main window has closed.
    pWindow->setAttribute(Qt::WA_QuitOnClose, false);
    // It may cover the title band and the toast drawn there: its own
    // notices show over itself.
    CreateWindowToast(pWindow);
    ShowWindowOver(pWindow, this);
}

void CWTMainWidget::slShowLinkMgrDlg()
{
    // The device list owns the channel manager action; a list without one
    // leaves it to the window, under the same administrator rule.
    if (HasMethod(m_stDeviceList.pWidget, "slShowChnnlMgrDlg()")) {
        QMetaObject::invokeMethod(m_stDeviceList.pWidget, "slShowChnnlMgrDlg");
        return;
    }
    if (!IsAdminOrSay())
        return;
    CDlgLinkMgr objDlg(this);
    ExecDialog(&objDlg);
}

void CWTMainWidget::slOpenCustomPageDlg()
{
    if (IsAdminOrSay())
        ExecDialogPart(WIN_PART_CUSTOM_PAGE_DLG, ":/img/selfpage", MSG_CUSTOM_MENU);
}

void CWTMainWidget::slShowUserMgr()
{
    CDlgUserMgr objDlg(this);
    ExecDialog(&objDlg);
    SetUserIcon();
    emit siUserChanged();
}

void CWTMainWidget::slShowSysParaDlg()
{
    if (!IsAdminOrSay())
        return;
    CDlgSysPara objDlg(this);
    connect(&objDlg, &CDlgSysPara::siNewRunMode, this, &CWTMainWidget::slRunModeChanged);
    connect(&objDlg, &CDlgSysPara::siNewHideMainMenu, this, &CWTMainWidget::slHideMainMenu);
    ExecDialog(&objDlg);
}

void CWTMainWidget::slOpenMqttDlg()
{
    if (IsAdminOrSay())
        ExecDialogPart(WIN_PART_MQTT_DLG, ":/img/mqtt", MSG_MQTT);
}

void CWTMainWidget::slOpenLinkCountDlg()
{
    if (m_pLinkCountWnd.isNull()) {
        m_pLinkCountWnd = new CDlgLinkCount;
        m_pLinkCountWnd->setObjectName("linkCountWindow");
        if (m_objParts.CurveWindows().fnConnectLinkCount)
            m_objParts.CurveWindows().fnConnectLinkCount(m_pLinkCountWnd);
    }
    ShowToolWindow(m_pLinkCountWnd);
}

void CWTMainWidget::slOpenFrameTestDlg()
{
    if (m_pFrameTestWnd.isNull()) {
        m_pFrameTestWnd = m_objParts.Create(WIN_PART_FRAME_TEST, nullptr).pWidget;
        if (m_pFrameTestWnd.isNull())
            m_pFrameTestWnd = new CStandInDialog(":/img/selfdef", MSG_FRAME_TEST);
        m_pFrameTestWnd->setObjectName("frameTestWindow");
        ConnectPart(m_stDeviceList.pWidget, SIGNAL(siDevListUpdated()), m_pFrameTestWnd, SLOT(slDevListChanged()));
    }
    ShowToolWindow(m_pFrameTestWnd);
}

void CWTMainWidget::slOpenToolsDlg()
{
    if (m_pToolsWnd.isNull()) {
        m_pToolsWnd = new CDlgCommTools;
        m_pToolsWnd->setObjectName("toolsWindow");
    }
    ShowToolWindow(m_pToolsWnd);
}

void CWTMainWidget::slOpenHelpDoc()
{
    OpenDesktopPath(GetAppFiles().strShareDir + GetMsgText(MSG_MANUAL_FILE));
}

void CWTMainWidget::slOpenAboutDlg()
{
    CDlgWelcome objDlg(this);
    ExecDialog(&objDlg);
}

void CWTMainWidget::keyPressEvent(QKeyEvent *pEvent)
{
    QMainWindow::keyPressEvent(pEvent);
    if (pEvent->key() == Qt::Key_F1)
        slOpenHelpDoc();
}
