/*
 * Builds the dashboard editor around the board: a toolbar with the page list on top, and below it
 * a splitter with the chip palette, the scrolled board and the scrolled parameter panel. The board
 * carries out the arrange commands itself; this widget connects toolbar, palette and panel to it.
 * slOperModeChaned is the one switch between run and edit mode, and profile and user changes go
 * through it too. The page list holds only text, so a chosen entry is turned back into a page by
 * comparing that text with the pages in the store.
 */
#include "board/dlgsysdata.h"

#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "board/chippalette.h"
#include "board/dlgchipspara.h"
#include "board/dlgpagemgr.h"
#include "board/dlgsysboard.h"
#include "model/pagestore.h"
#include "widgets/treecontents.h"

#include <QAction>
#include <QComboBox>
#include <QDrag>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int PALETTE_MIN_WIDTH = 180;
constexpr int SPLITTER_HANDLE = 5;
constexpr int TOOL_ICON_SIZE = 30;

// The arrange commands of the toolbar after the page manager; each ends a
// group when bSeparator is set.
struct BOARD_TOOL_S
{
    const char *pIcon;
    int nMsgID;
    // A member pointer, so that one loop can connect every row; a slot must return void and take
    // no arguments to fit.
    void (CDlgSysBoard::*pfnSlot)();
    bool bSeparator;
};

// The row order is the toolbar order. A new command needs only a row here, because BuildToolBar
// creates and connects one action per row.
const BOARD_TOOL_S s_arrBoardTools[] = {
    {":/img/alig_top", 676, &CDlgSysBoard::slAlignTop, false},
    {":/img/alig_bottom", 677, &CDlgSysBoard::slAlignBottom, false},
    {":/img/alig_left", 678, &CDlgSysBoard::slAlignLeft, false},
    {":/img/alig_right", 679, &CDlgSysBoard::slAlignRight, false},
    {":/img/alig_hrzmid", 680, &CDlgSysBoard::slAlignHrzmid, false},
    {":/img/alig_vermid", 681, &CDlgSysBoard::slAlignVermid, false},
    {":/img/alig_dist_h", 684, &CDlgSysBoard::slAlignHrzmiDist, false},
    {":/img/alig_dist_v", 685, &CDlgSysBoard::slAlignVermiDist, true},
    {":/img/sm_width", 686, &CDlgSysBoard::slSameWidth, false},
    {":/img/sm_height", 687, &CDlgSysBoard::slSameHeight, false},
    {":/img/sm_hw", 688, &CDlgSysBoard::slSameHW, true},
    {":/img/level_up", 689, &CDlgSysBoard::slPlaceTopLayer, false},
    {":/img/level_down", 690, &CDlgSysBoard::slPlaceBottomLayer, true},
    {":/img/copy", 691, &CDlgSysBoard::slCopyChip, false},
    {":/img/clear", 692, &CDlgSysBoard::slDelChip, false},
};

constexpr int MSG_PAGE_MGR = 860;

// The ID is added so that two pages with the same name still differ: name "Main" with ID 3 gives
// "Main-3". slPageListChanged compares entries with this same text, so both sides must be built
// here.
QString PageListText(const PAGE_PARA_S &stPage)
{
    return QString("%1-%2").arg(stPage.Name).arg(stPage.ID);
}

} // namespace

CDlgSysData::CDlgSysData(QWidget *pParent) : QWidget(pParent)
{
    m_pBoard = new CDlgSysBoard;
    m_pScrollArea = new QScrollArea;
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setWidget(m_pBoard);

    m_pToolBar = new QToolBar;
    m_pToolBar->setIconSize(QSize(TOOL_ICON_SIZE, TOOL_ICON_SIZE));
    m_pToolBar->setStyleSheet("QToolBar { spacing: 5px; }");
    // Needs m_pBoard and m_pToolBar to exist already, since the actions are added to one and
    // connected to the other.
    BuildToolBar();

    m_pPalette = new CTreeContents;
    m_pPalette->setMinimumWidth(PALETTE_MIN_WIDTH);
    int nGroups = 0;
    int nEntries = 0;
    const TREE_GROUP_CFG_S *pGroups = GetChipPaletteGroups(nGroups);
    const TREE_ENTRY_CFG_S *pEntries = GetChipPaletteEntries(nEntries);
    m_pPalette->BuildTree(pGroups, nGroups, pEntries, nEntries);
    // Wide enough for every chip name in the language of this run.
    m_pPalette->setMinimumWidth(qMax(PALETTE_MIN_WIDTH, m_pPalette->WholeNamesWidth()));
    connect(m_pPalette, &CTreeContents::siItemPressed, this, &CDlgSysData::slSelectedChips);

    m_pChipsPara = new CDlgChipsPara;
    // On a window smaller than 1230 x 720 the panel scrolls on its own, and
    // the board and its toolbar stay where they are.
    m_pParaScroll = new QScrollArea;
    m_pParaScroll->setObjectName(QStringLiteral("chipParaScroll"));
    m_pParaScroll->setFrameShape(QFrame::NoFrame);
    m_pParaScroll->setWidgetResizable(true);
    m_pParaScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pParaScroll->setWidget(m_pChipsPara);
    // The horizontal bar is off, so the width must hold the panel and the vertical bar together;
    // otherwise the bar would take room from the panel, and its cut-off edge could not be scrolled
    // into view.
    m_pParaScroll->setMinimumWidth(m_pChipsPara->minimumSizeHint().width()
                                   + m_pParaScroll->verticalScrollBar()->sizeHint().width());

    auto *pSplitter = new QSplitter(Qt::Horizontal);
    pSplitter->setHandleWidth(SPLITTER_HANDLE);
    pSplitter->addWidget(m_pPalette);
    pSplitter->addWidget(m_pScrollArea);
    pSplitter->addWidget(m_pParaScroll);
    // With factors 1, 40 and 1, nearly all the width gained when the window grows goes to the
    // board.
    pSplitter->setStretchFactor(0, 1);
    pSplitter->setStretchFactor(1, 40);
    pSplitter->setStretchFactor(2, 1);

    // The toolbar spans the whole editor: above the board alone it would
    // not fit a small window beside the palette and the panel.
    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pToolBar);
    pLayout->addWidget(pSplitter);

    slOperModeChaned(false);

    // Board and panel are linked both ways: a selection on the board fills the panel, an edit in
    // the panel goes to the board, and a move on the board updates the panel.
    connect(m_pBoard, &CDlgSysBoard::siShowChipPara, this, &CDlgSysData::slShowChipPara);
    connect(m_pChipsPara, &CDlgChipsPara::siChipParaChanged, m_pBoard, &CDlgSysBoard::slChipParaChanged);
    connect(m_pBoard, &CDlgSysBoard::siChipPosChanged, m_pChipsPara, &CDlgChipsPara::slChipPosChanged);
}

void CDlgSysData::BuildToolBar()
{
    m_pPageList = new QComboBox;
    m_pPageList->setFixedSize(100, 30);
    // Filled before the connect below, so this first fill does not trigger slPageListChanged.
    FillPageList();
    connect(m_pPageList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDlgSysData::slPageListChanged);
    m_pToolBar->addWidget(m_pPageList);

    QAction *pMgr = m_pToolBar->addAction(QIcon(":/img/page_mgr"), GetMsgText(MSG_PAGE_MGR));
    connect(pMgr, &QAction::triggered, this, &CDlgSysData::slShowPageMgr);
    m_pToolBar->addSeparator();
    for (const BOARD_TOOL_S &stTool : s_arrBoardTools) {
        QAction *pAction = m_pToolBar->addAction(QIcon(stTool.pIcon), GetMsgText(stTool.nMsgID));
        connect(pAction, &QAction::triggered, m_pBoard, stTool.pfnSlot);
        if (stTool.bSeparator)
            m_pToolBar->addSeparator();
    }
}

// Once the list is connected, a refill also switches the board: clear() leaves an empty text that
// matches no page, then the first added item becomes current and slPageListChanged shows the first
// page. Callers that want to keep the current page must select it again afterwards.
void CDlgSysData::FillPageList()
{
    m_pPageList->clear();
    const QList<PAGE_PARA_S> lstPages = GetPageCfgList();
    for (const PAGE_PARA_S &stPage : lstPages)
        m_pPageList->addItem(PageListText(stPage));
}

void CDlgSysData::slPageListChanged()
{
    const QString strText = m_pPageList->currentText();
    const QList<PAGE_PARA_S> lstPages = GetPageCfgList();
    for (const PAGE_PARA_S &stPage : lstPages) {
        if (PageListText(stPage) == strText) {
            m_pBoard->slPageChanged(qint32(stPage.ID));
            return;
        }
    }
}

void CDlgSysData::slShowPageMgr()
{
    CDlgPageMgr objDlg(this);
    ExecDialog(&objDlg);
    // Done before the list is refilled, because the refill already makes the board change pages.
    m_pBoard->DropOrphanChips();
    // Remembered before the refill clears it. If "Main-2" is still listed it is selected again; if
    // the page was deleted or renamed, the text is not found and the list stays on its first
    // entry.
    const QString strCurrent = m_pPageList->currentText();
    FillPageList();
    const int nIndex = m_pPageList->findText(strCurrent);
    if (nIndex >= 0)
        m_pPageList->setCurrentIndex(nIndex);
}

void CDlgSysData::slOperModeChaned(bool bIsEditing)
{
    m_pPalette->setVisible(bIsEditing);
    m_pToolBar->setVisible(bIsEditing);
    m_pParaScroll->setVisible(bIsEditing);
    if (bIsEditing) {
        const QList<PAGE_PARA_S> lstPages = GetPageCfgList();
        // The position in the store's list serves as the combo box index, which holds because
        // FillPageList adds the pages in that same order.
        for (int i = 0; i < lstPages.size(); ++i) {
            if (int(lstPages.at(i).ID) == m_pBoard->GetCurrPageID()) {
                m_pPageList->setCurrentIndex(i);
                break;
            }
        }
    }
    // Cleared in both directions, so an undo cannot reach back to changes from before the mode
    // switch.
    m_pBoard->ClearUndoHistory();
    if (bIsEditing) {
        // The editing flag is set last, so the page change and the panel update still run with
        // IsEditing() as it was before.
        m_pBoard->SetBoardEditMode(true);
        m_pBoard->slPageChanged(m_pBoard->GetCurrPageID());
        m_pBoard->ShowSelectedChipPara();
        m_pBoard->SetEditing(true);
    } else {
        // Only a real exit from edit mode deselects and shows the page again; a call while already
        // in run mode skips this. DeselectAll comes first, while the board still counts as
        // editing.
        if (m_pBoard->IsEditing()) {
            m_pBoard->DeselectAll();
            m_pBoard->SetEditing(false);
            m_pBoard->SetBoardEditMode(false);
            m_pBoard->slPageChanged(m_pBoard->GetCurrPageID());
        }
        m_pBoard->SetEditing(false);
    }
}

void CDlgSysData::slSelectedChips(int nNodeId)
{
    if (!m_pBoard->IsEditing())
        return;
    auto *pData = new QMimeData;
    // The drop target receives the chip kind as plain text: node 12 becomes the prefix followed by
    // "12". CHIP_DRAG_PREFIX is the shared mark, so it must stay the same on both sides.
    pData->setText(QString::fromLatin1(CHIP_DRAG_PREFIX) + QString::number(nNodeId));
    // Neither object is deleted here: the drag takes over the mime data, and Qt disposes of the
    // drag itself.
    auto *pDrag = new QDrag(m_pBoard);
    pDrag->setMimeData(pData);
    pDrag->setPixmap(QPixmap(":/img/dropchip"));
    // Returns only when the drag has ended, by a drop or a cancel.
    pDrag->exec(Qt::CopyAction);
}

void CDlgSysData::slShowChipPara(quint32 nPageID, quint32 nChipID)
{
    m_pChipsPara->ShowChipPara(nPageID, nChipID);
}

void CDlgSysData::ReloadProfile()
{
    FillPageList();
    // Leaving edit mode here also hides the editing panes.
    if (m_pBoard->IsEditing())
        slOperModeChaned(false);
    // Comes last, so the chips are reloaded with the board already out of edit mode, whichever
    // mode was active before.
    m_pBoard->ReloadChips();
}

void CDlgSysData::slUserChanged()
{
    // Works in one direction only: becoming administrator does not start edit mode.
    if (GetUserType() != USER_TYPE_ADMIN && m_pBoard->IsEditing())
        slOperModeChaned(false);
}
