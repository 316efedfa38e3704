#include "mainwin/wtmainwidget.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "app/utility.h"
#include "mainwin/dlglinkframe.h"
#include "mainwin/pagetable.h"
#include "mainwin/stayontop.h"
#include "mainwin/wtitlewidget.h"
#include "model/profilefile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QSysInfo>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

constexpr int MSG_APP_TITLE = 2;
constexpr int MSG_SAVE_PROFILE = 617;
constexpr int MSG_SAVE_DONE = 618;
constexpr int MSG_SAVE_FAILED = 619;
constexpr int MSG_PROFILE_IN_APP_DIR = 615;
constexpr int MSG_ASK_SAVE = 623;
constexpr int MSG_USER_MGR = 707;
constexpr int MSG_DISPLAY_MESSAGE = 732;
constexpr int MSG_HIDE_MESSAGE = 733;
constexpr int MSG_MORE = 816;
constexpr int MSG_PIN_TO_TOP = 1061;

constexpr int TITLE_BAND_HEIGHT = 70;
constexpr int MORE_BUTTON_SIZE = 32;
constexpr int MORE_BUTTON_RIGHT = 10;
constexpr int MORE_BUTTON_TOP = 5;
constexpr int SPLITTER_HANDLE = 5;
constexpr int FRAME_LOG_POP_WIDTH = 800;
constexpr int FRAME_LOG_POP_HEIGHT = 500;
constexpr int MAX_RECENT = 15;

const char *const CFG_FILTER = "Cfg Files(*.kel)";
const char *const FLAT_BUTTON_STYLE =
    "QPushButton:menu-indicator{image:none;}QPushButton{border:none;background:transparent;}";

QString RecentFilePath()
{
    return QCoreApplication::applicationDirPath() + "/recent";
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
    m_pMoreBtn->setToolTip(GetMsgText(MSG_MORE));
    m_pMoreBtn->setIcon(QIcon(":/img/more"));
    m_pMoreBtn->setIconSize(QSize(MORE_BUTTON_SIZE, MORE_BUTTON_SIZE));
    m_pMoreBtn->setStyleSheet(FLAT_BUTTON_STYLE);

    m_pMainMenu = std::make_unique<QMenu>();
    m_pMainMenu->setObjectName("mainMenu");
    m_pUserAction = new QAction(GetMsgText(MSG_USER_MGR), m_pMainMenu.get());
    m_pUserAction->setObjectName("userAction");

    m_pMsgAction = m_pMainMenu->addAction(QIcon(":/img/send"), GetMsgText(MSG_DISPLAY_MESSAGE));
    m_pMsgAction->setObjectName("messageAction");
    m_pMsgAction->setCheckable(true);
    connect(m_pMsgAction, &QAction::triggered, this, &CWTMainWidget::slCtrlFrameWind);
    m_pTopAction = m_pMainMenu->addAction(QIcon(":/img/nail"), GetMsgText(MSG_PIN_TO_TOP));
    m_pTopAction->setObjectName("topAction");
    m_pTopAction->setCheckable(true);
    connect(m_pTopAction, &QAction::triggered, this, &CWTMainWidget::slCtrlWindTop);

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
    if (g_stSysPara.RunMode == 1)
        showFullScreen();
    else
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
    m_pAlarmPopup->showNormal();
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
    if (AskSaveProfile(true)) {
        pEvent->ignore();
        return;
    }
    const WIN_PART_S &stFlow = m_arrPages[MAIN_PAGE_FLOW];
    if (stFlow.pWidget != nullptr && stFlow.fnCheckClose && stFlow.fnCheckClose(true)) {
        pEvent->ignore();
        return;
    }
    SaveRecentProfiles();
    if (m_objParts.CurveWindows().fnDestroy)
        m_objParts.CurveWindows().fnDestroy();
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
    QString strPath = g_stSysPara.ConfigFile;
    while (strPath.isEmpty()) {
        const QString strChosen = PromptSaveFile(this, GetMsgText(MSG_SAVE_PROFILE), QString(), CFG_FILTER);
        if (strChosen.isEmpty())
            return;
        if (!IsPathInAppDir(strChosen) || AskYesNo(GetMsgText(MSG_PROFILE_IN_APP_DIR)))
            strPath = strChosen;
    }
    if (SaveProfileToFile(strPath)) {
        g_stSysPara.ConfigFile = strPath;
        AddRecentProfile(strPath);
        ShowToast(GetMsgText(MSG_SAVE_DONE) + strPath);
        qDebug() << "Save Profile:" << strPath;
    } else {
        ShowToast(GetMsgText(MSG_SAVE_FAILED));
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
    while (!objStream.atEnd() && m_objRecentList.size() < MAX_RECENT) {
        const QString strLine = objStream.readLine().trimmed();
        if (!strLine.isEmpty() && QFileInfo(strLine).isFile() && !m_objRecentList.contains(strLine))
            m_objRecentList.append(strLine);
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
    const QString strTrimmed = strPath.trimmed();
    if (!QFileInfo(strTrimmed).isFile())
        return;
    m_objRecentList.removeAll(strTrimmed);
    m_objRecentList.prepend(strTrimmed);
    while (m_objRecentList.size() > MAX_RECENT)
        m_objRecentList.removeLast();
}
