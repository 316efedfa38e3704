#include "mainwin/dlglinkframe.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/sleepingtick.h"
#include "app/syspara.h"
#include "comm/portmgr.h"
#include "mainwin/framelogformat.h"
#include "widgets/dlgitemsel.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QToolBar>

namespace {

constexpr int MSG_LINK_FRAME_TITLE = 542;
constexpr int MSG_DOCK = 545;
constexpr int MSG_RECEIVE = 546;
constexpr int MSG_RAW_BYTES = 549;
constexpr int MSG_COLORED = 550;
constexpr int MSG_SELECT_CHS = 551;
constexpr int MSG_PICK_FOLDER = 552;
constexpr int MSG_CLEAR = 530;
constexpr int MSG_SAVE = 130;
constexpr int MSG_INVALID_STORAGE_PATH = 1280;
constexpr int MSG_STORAGE_FILE_FAILED = 1281;
constexpr quint32 RECV_ON = 2;
constexpr quint32 RECV_OFF = 0;
constexpr int FLUSH_TICKS = 100;
constexpr int TICK_WRAP = 3000;

} // namespace

CDlgLinkFrame::CDlgLinkFrame(QWidget *pParent) : QWidget(pParent)
{
    setWindowTitle(GetMsgText(MSG_LINK_FRAME_TITLE));
    BuildUI();
    setMinimumSize(700, 100);
}

CDlgLinkFrame::~CDlgLinkFrame()
{
    CloseLogFile();
}

void CDlgLinkFrame::BuildUI()
{
    auto *pToolBar = new QToolBar(this);
    pToolBar->setOrientation(Qt::Vertical);
    pToolBar->setIconSize(QSize(30, 30));
    pToolBar->setStyleSheet("QToolBar { spacing: 5px; }");

    m_pDockAct = pToolBar->addAction(QIcon(":/img/page_mgr"), GetMsgText(MSG_DOCK));
    m_pDockAct->setObjectName("dockAction");
    m_pDockAct->setCheckable(true);
    connect(m_pDockAct, &QAction::triggered, this, &CDlgLinkFrame::slCtrlWindPop);

    m_pRecvAct = pToolBar->addAction(QIcon(":/img/return"), GetMsgText(MSG_RECEIVE));
    m_pRecvAct->setCheckable(true);
    m_pRecvAct->setChecked(g_stSysPara.SwitchRecvFrame != RECV_OFF);
    connect(m_pRecvAct, &QAction::triggered, this, &CDlgLinkFrame::slRecvStateCtrl);
    SetRecvConnected(m_pRecvAct->isChecked());

    m_pColorAct = pToolBar->addAction(QIcon(":/img/color"), GetMsgText(MSG_COLORED));
    m_pColorAct->setCheckable(true);
    m_pColorAct->setChecked(true);

    m_pClearAct = pToolBar->addAction(QIcon(":/img/clear"), GetMsgText(MSG_CLEAR));
    connect(m_pClearAct, &QAction::triggered, this, &CDlgLinkFrame::slClearText);

    m_pSaveAct = pToolBar->addAction(QIcon(":/img/save"), GetMsgText(MSG_SAVE));
    m_pSaveAct->setCheckable(true);
    connect(m_pSaveAct, &QAction::triggered, this, &CDlgLinkFrame::slLogSave);

    m_pRawAct = pToolBar->addAction(QIcon(":/img/raw"), GetMsgText(MSG_RAW_BYTES));
    m_pRawAct->setCheckable(true);

    m_pFilterAct = pToolBar->addAction(QIcon(":/img/filterdata"), GetMsgText(MSG_FILTER_CHS));
    connect(m_pFilterAct, &QAction::triggered, this, &CDlgLinkFrame::slShowDlgFilterPort);

    m_pTextView = new CFrameLogView(MAX_VIEW_LINES, this);
    m_pTextView->setObjectName("frameLogView");
    m_pTextView->setPlaceholderText(GetDesktopPath());
    QFont objFont = m_pTextView->font();
    objFont.setFamily("Courier New");
    m_pTextView->setFont(objFont);

    auto *pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(2);
    pLayout->setContentsMargins(2, 2, 2, 2);
    pLayout->addWidget(m_pTextView);
    pLayout->addWidget(pToolBar);

    m_pTick = new CSleepingTick(TICK_MS, [this] { return slTimerSaveCheck(); }, this);
    m_pTick->Wake();
}

void CDlgLinkFrame::setVisible(bool bVisible)
{
    QWidget::setVisible(bVisible);
    UpdateFramesClaim();
    if (bVisible && !m_lstUnshown.isEmpty()) {
        // What was recorded while nobody looked reaches the view now, as it
        // would have tick by tick.
        SetFraming(m_lstUnshown);
        m_pTextView->AppendRows(m_lstUnshown);
        m_lstUnshown.clear();
    }
    emit siWindVisible(bVisible);
    if (bVisible)
        m_pTextView->ScrollToEnd();
}

QString CDlgLinkFrame::LogFilePath() const
{
    return m_pLogFile != nullptr ? m_pLogFile->fileName() : QString();
}

void CDlgLinkFrame::SetRecvConnected(bool bOn)
{
    // While Receive is off the window is not connected at all, so the port
    // threads' events cost it nothing.
    if (m_objRecvConn)
        disconnect(m_objRecvConn);
    m_objRecvConn = {};
    if (bOn)
        m_objRecvConn = connect(CPortMgr::GetInstance(), &CPortMgr::siRecvDataRaw, this,
                                &CDlgLinkFrame::slRecordLinkData);
    g_stSysPara.SwitchRecvFrame = bOn ? RECV_ON : RECV_OFF;
    UpdateFramesClaim();
}

void CDlgLinkFrame::slRecvStateCtrl()
{
    SetRecvConnected(m_pRecvAct->isChecked());
}

void CDlgLinkFrame::slCtrlWindPop()
{
    emit siCtrlWindPopup(m_pDockAct->isChecked());
}

bool CDlgLinkFrame::IsPortShown(const QString &strPortName) const
{
    return !m_objHiddenPorts.contains(strPortName);
}

void CDlgLinkFrame::slRecordLinkData(const QString &strPortName, quint16 nAddr, LINK_PROC_ERR_EN enType,
                                     qint64 nTime, const QByteArray &objLinkData, const QString &strLinkName)
{
    Q_UNUSED(nAddr)
    if (!m_pRecvAct->isChecked() || !IsPortShown(strPortName))
        return;
    // Only kept here: the line is written out for the file at the tick, and
    // for the view only while it is on screen.
    FRAME_LOG_ROW_S stLine;
    stLine.nKind = int(enType);
    stLine.nTime = nTime;
    stLine.strPortName = strPortName;
    stLine.strLinkName = strLinkName;
    stLine.objData = objLinkData;
    // A channel's state comes among its frames; its line is text in the
    // language of the log.
    if (enType == LINK_PORT_STATE) {
        stLine.nKind = FRAME_KIND_STATE;
        stLine.objData = FrameStateText(objLinkData.isEmpty() ? quint16(0xFFFF) : quint8(objLinkData.at(0))).toUtf8();
    }
    stLine.bRaw = m_pRawAct->isChecked();
    stLine.bColoured = m_pColorAct->isChecked();
    RecordLine(std::move(stLine));
}

void CDlgLinkFrame::RecordLine(FRAME_LOG_ROW_S &&stLine)
{
    // The line past the cap empties the view; it goes in after that.
    if (++m_nLineCount > MAX_VIEW_LINES) {
        m_nLineCount = 0;
        m_pTextView->Clear();
        m_lstUnshown.clear();
        // The lines of this tick so far would be emptied with the view:
        // under a flood they are never written out for it, only for the file.
        if (IsSaving())
            m_nViewFrom = m_lstPending.size();
        else
            m_lstPending.clear();
    }
    // A hidden view that writes no file has nothing to do at a tick: the
    // line waits for the view to show, and no tick runs for it.
    if (m_lstPending.isEmpty() && !m_pTextView->isVisible() && !IsSaving()) {
        m_lstUnshown.append(std::move(stLine));
        return;
    }
    m_lstPending.append(std::move(stLine));
    m_pTick->Wake();
}

void CDlgLinkFrame::SetFraming(QVector<FRAME_LOG_ROW_S> &lstLines, int nFrom) const
{
    for (int i = nFrom; i < lstLines.size(); ++i) {
        FRAME_LOG_ROW_S &stLine = lstLines[i];
        if (stLine.nTransMode != FRAME_LOG_ROW_S::FRAMING_UNSET)
            continue;
        auto it = m_mapTransModes.constFind(stLine.strPortName);
        if (it == m_mapTransModes.constEnd())
            it = m_mapTransModes.insert(stLine.strPortName, GetPortTransMode(stLine.strPortName));
        stLine.nTransMode = it.value();
    }
}

void CDlgLinkFrame::slClearText()
{
    m_pTextView->Clear();
    m_lstUnshown.clear();
    m_nLineCount = 0;
}

bool CDlgLinkFrame::slTimerSaveCheck()
{
    ++m_nTickCount;
    if (m_pSaveAct->isChecked() && m_pLogFile != nullptr && m_nTickCount % FLUSH_TICKS == 0) {
        m_pLogFile->flush();
        m_bUnflushed = false;
    }
    if (m_nTickCount % TICK_WRAP == 0)
        m_nTickCount = 0;
    m_mapTransModes.clear();
    if (m_lstPending.isEmpty()) {
        // A quiet tick flushes what the file still holds, and the tick
        // sleeps until the next line.
        if (m_bUnflushed && m_pLogFile != nullptr)
            m_pLogFile->flush();
        m_bUnflushed = false;
        return false;
    }

    const bool bSaving = IsSaving();
    const bool bShown = m_pTextView->isVisible();
    // A hidden view keeps its lines (those since it was last emptied) as
    // they are, to be written out once it shows: a frame log that records
    // while hidden costs next to nothing.
    if (bSaving || bShown)
        SetFraming(m_lstPending, bSaving ? 0 : m_nViewFrom);
    if (bShown)
        m_pTextView->AppendRows(m_lstPending, m_nViewFrom);
    if (bSaving) {
        // Line ends are CR LF whatever the platform, as the log's readers expect.
        QString strOut;
        for (const FRAME_LOG_ROW_S &stLine : qAsConst(m_lstPending)) {
            strOut += FrameLogRowText(stLine);
            strOut += QLatin1String("\r\n");
        }
        m_pLogFile->write(strOut.toUtf8());
        m_bUnflushed = true;
    }
    if (!bShown) {
        m_lstUnshown.reserve(m_lstUnshown.size() + m_lstPending.size() - m_nViewFrom);
        for (int i = m_nViewFrom; i < m_lstPending.size(); ++i)
            m_lstUnshown.append(std::move(m_lstPending[i]));
    }
    m_lstPending.clear();
    m_nViewFrom = 0;
    return true;
}

bool CDlgLinkFrame::IsSaving() const
{
    return m_pSaveAct != nullptr && m_pSaveAct->isChecked() && m_pLogFile != nullptr && m_pLogFile->isOpen();
}

void CDlgLinkFrame::UpdateFramesClaim()
{
    // Hidden and writing no file, the log shows only the latest lines once
    // shown: the relay keeps them meanwhile, while this window listens.
    m_objLatest.Set(isHidden() && !IsSaving() && bool(m_objRecvConn));
}

void CDlgLinkFrame::CloseLogFile()
{
    if (m_pLogFile == nullptr)
        return;
    m_pLogFile->close();
    delete m_pLogFile;
    m_pLogFile = nullptr;
    m_bUnflushed = false;
    UpdateFramesClaim();
}

void CDlgLinkFrame::slLogSave()
{
    if (!m_pSaveAct->isChecked()) {
        CloseLogFile();
        return;
    }
    QString strStart = m_pTextView->placeholderText();
    if (strStart.isEmpty())
        strStart = GetDesktopPath();
    QString strFolder = PromptFolder(this, GetMsgText(MSG_PICK_FOLDER), strStart);
    if (strFolder.isEmpty())
        strFolder = GetDesktopPath();
    m_pTextView->setPlaceholderText(strFolder);
    if (strFolder.isEmpty() || !QDir(strFolder).exists()) {
        ShowToast(GetMsgText(MSG_INVALID_STORAGE_PATH));
        return;
    }
    CloseLogFile();
    m_pLogFile = new QFile(FrameLogFileName(strFolder, QDateTime::currentDateTime()));
    if (!m_pLogFile->open(QIODevice::ReadWrite | QIODevice::Append)) {
        ShowToast(GetMsgText(MSG_STORAGE_FILE_FAILED));
        delete m_pLogFile;
        m_pLogFile = nullptr;
    }
    UpdateFramesClaim();
}

void CDlgLinkFrame::slShowDlgFilterPort()
{
    const QStringList objPorts = CPortMgr::GetInstance()->GetPortNameList();
    QList<SEL_ITEM_S> objItems;
    for (int i = 0; i < objPorts.size(); ++i)
        objItems.append({QString::asprintf("%d", i + 1), objPorts.at(i), IsPortShown(objPorts.at(i))});
    CDlgItemSel objDlg(GetMsgText(MSG_SELECT_CHS), objItems, this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    objDlg.GetItems(objItems);
    m_objHiddenPorts.clear();
    for (const SEL_ITEM_S &stItem : qAsConst(objItems)) {
        if (!stItem.bChecked)
            m_objHiddenPorts.append(stItem.strName);
    }
}
