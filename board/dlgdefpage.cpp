/*
 * Lets the user put together an ordered list of main window pages and stores it. The lower grid
 * offers each row of the page table as a button, and the upper grid shows the pages chosen so far.
 * Choices go through AddSelectedPage, whether they come from the stored list, a single click or a
 * quick selection, so m_lstSelected and the upper grid stay in step. Nothing is stored until
 * slSavePages runs; cancelling drops the changes.
 */
#include "board/dlgdefpage.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "mainwin/pagetable.h"
#include "widgets/colorbutton.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVector>

namespace {

constexpr int MSG_TITLE = 817;
constexpr int MSG_DEBUGGER = 818;
constexpr int MSG_MAINTAINER = 819;
constexpr int MSG_FAST_SELECT = 820;
constexpr int MSG_SELECTED_MENU = 821;
constexpr int MSG_ALL_MENU = 822;
constexpr int MSG_CLEAR = 530;
constexpr int MSG_RESTART_NOTE = 467;
constexpr int GRID_COLUMNS = 3;

QFont BoldPixelFont(int nPixels)
{
    QFont objFont;
    objFont.setPixelSize(nPixels);
    objFont.setWeight(75);
    return objFont;
}

QGridLayout *NewMenuGrid(QGroupBox *pBox)
{
    auto *pGrid = new QGridLayout(pBox);
    pGrid->setSpacing(10);
    pGrid->setContentsMargins(0, 10, 0, 0);
    pGrid->setAlignment(Qt::AlignCenter);
    return pGrid;
}

// The button is created without a parent; the layout it is added to gives it one, and with that an
// owner.
QPushButton *NewGreenButton(int nMsgID, int nWidth, int nHeight)
{
    auto *pButton = new QPushButton(GetMsgText(nMsgID));
    pButton->setObjectName("greenButton");
    pButton->setFixedSize(nWidth, nHeight);
    return pButton;
}

} // namespace

const DEF_PAGE_ITEM_S *CDlgDefPage::GetPageTable(int &nCount)
{
    // The main window's own page table, in the form this dialog names.
    static const QVector<DEF_PAGE_ITEM_S> s_vecItems = [] {
        QVector<DEF_PAGE_ITEM_S> vecItems;
        int nRows = 0;
        const PAGE_TABLE_ROW_S *pRows = ::GetPageTable(nRows);
        for (int i = 0; i < nRows; ++i)
            vecItems.append({pRows[i].nPageID, pRows[i].nTitleMsg, pRows[i].nTipMsg, QString(pRows[i].pIcon),
                             QString(pRows[i].pColor)});
        return vecItems;
    }();
    nCount = s_vecItems.size();
    return s_vecItems.constData();
}

CDlgDefPage::CDlgDefPage(QWidget *pParent) : QDialog(pParent)
{
    // The grids must exist before the stored pages are added to them.
    BuildUI();
    const QList<int> lstStored = GetShowPageList();
    for (int nPageID : lstStored)
        AddSelectedPage(nPageID);
}

void CDlgDefPage::BuildUI()
{
    setWindowTitle(GetMsgText(MSG_TITLE));
    setMinimumSize(700, 600);

    auto *pFastBox = new QGroupBox(GetMsgText(MSG_FAST_SELECT));
    pFastBox->setFixedHeight(80);
    auto *pFastLayout = new QHBoxLayout(pFastBox);
    pFastLayout->setSpacing(10);
    pFastLayout->setContentsMargins(0, 0, 0, 0);
    QPushButton *pDebugger = NewGreenButton(MSG_DEBUGGER, 150, 40);
    QPushButton *pMaintainer = NewGreenButton(MSG_MAINTAINER, 150, 40);
    QPushButton *pClear = NewGreenButton(MSG_CLEAR, 100, 40);
    pFastLayout->addWidget(pDebugger);
    pFastLayout->addWidget(pMaintainer);
    pFastLayout->addWidget(pClear);
    connect(pDebugger, &QPushButton::clicked, this, &CDlgDefPage::slSelectedDebuger);
    connect(pMaintainer, &QPushButton::clicked, this, &CDlgDefPage::slSelectedUser);
    connect(pClear, &QPushButton::clicked, this, &CDlgDefPage::slClearSelected);

    auto *pSelectedBox = new QGroupBox(GetMsgText(MSG_SELECTED_MENU));
    pSelectedBox->setFixedHeight(200);
    m_pSelectedGrid = NewMenuGrid(pSelectedBox);

    auto *pAllBox = new QGroupBox(GetMsgText(MSG_ALL_MENU));
    m_pAllGrid = NewMenuGrid(pAllBox);
    int nRows = 0;
    const DEF_PAGE_ITEM_S *pItems = GetPageTable(nRows);
    // Buttons are added in table order, which lets slSelectOnePage use the grid index as the table
    // index. With three columns, i = 4 lands in row 1, column 1.
    for (int i = 0; i < nRows; ++i) {
        auto *pButton = new ColorButton;
        pButton->setText(GetMsgText(pItems[i].nNameMsgID));
        pButton->setShowSuperText(true);
        pButton->setSuperText(GetMsgText(pItems[i].nDescMsgID));
        pButton->setSuperTextAlign(ColorButton::TextAlign_Bottom_Center);
        pButton->setTextFont(BoldPixelFont(22));
        pButton->setCheckable(false);
        pButton->setFixedSize(200, 80);
        connect(pButton, &ColorButton::clicked, this, &CDlgDefPage::slSelectOnePage);
        m_pAllGrid->addWidget(pButton, i / GRID_COLUMNS, i % GRID_COLUMNS);
    }

    QPushButton *pOk = NewGreenButton(MSG_OK, 100, 30);
    QPushButton *pCancel = NewGreenButton(MSG_CANCEL, 100, 30);
    connect(pOk, &QPushButton::clicked, this, &CDlgDefPage::slSavePages);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(10);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(pOk);
    pButtons->addStretch();
    pButtons->addWidget(pCancel);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setSpacing(5);
    pLayout->addWidget(pFastBox);
    pLayout->addWidget(pSelectedBox);
    pLayout->addWidget(pAllBox);
    pLayout->addLayout(pButtons);
}

// Appends one page to the list and to the upper grid. A page already chosen is ignored, and so is
// a number missing from the page table, so a stored number that no longer has a page is gone after
// the next save.
void CDlgDefPage::AddSelectedPage(int nPageID)
{
    if (m_lstSelected.contains(nPageID))
        return;
    int nRows = 0;
    const DEF_PAGE_ITEM_S *pItems = GetPageTable(nRows);
    const DEF_PAGE_ITEM_S *pItem = nullptr;
    for (int i = 0; i < nRows; ++i) {
        if (pItems[i].nPageID == nPageID)
            pItem = &pItems[i];
    }
    if (pItem == nullptr)
        return;
    auto *pButton = new ColorButton;
    pButton->setShowSuperText(false);
    pButton->setCheckable(true);
    pButton->setChecked(true);
    pButton->setCheckable(false);
    // The button just displays the choice; pages are taken out together by slClearSelected.
    pButton->setEnabled(false);
    pButton->setNormalColor(QColor(pItem->strColor));
    pButton->setBorderColor(QColor(pItem->strColor));
    pButton->setTextFont(BoldPixelFont(16));
    pButton->setFixedSize(200, 40);
    pButton->setText(GetMsgText(pItem->nNameMsgID));
    // The count before adding is the next free position: with 5 buttons present the new one goes
    // to row 1, column 2. This holds because single buttons are not removed.
    const int n = m_pSelectedGrid->count();
    m_pSelectedGrid->addWidget(pButton, n / GRID_COLUMNS, n % GRID_COLUMNS);
    m_lstSelected.append(nPageID);
}

void CDlgDefPage::slSelectOnePage()
{
    auto *pButton = qobject_cast<QWidget *>(sender());
    // indexOf gives -1 for a widget outside the grid, and a missing sender is mapped to the same
    // value, so one range check covers both.
    const int nIndex = pButton != nullptr ? m_pAllGrid->indexOf(pButton) : -1;
    int nRows = 0;
    const DEF_PAGE_ITEM_S *pItems = GetPageTable(nRows);
    if (nIndex < 0 || nIndex >= nRows)
        return;
    AddSelectedPage(pItems[nIndex].nPageID);
}

void CDlgDefPage::slSelectedDebuger()
{
    slClearSelected();
    AddSelectedPage(MAIN_PAGE_DATA);
}

void CDlgDefPage::slSelectedUser()
{
    slClearSelected();
    // The order written here is the order in which the pages are shown and stored.
    for (int nPageID : {MAIN_PAGE_BOARD, MAIN_PAGE_FLOW, MAIN_PAGE_ALARM, MAIN_PAGE_HISTORY, MAIN_PAGE_DATA})
        AddSelectedPage(nPageID);
}

void CDlgDefPage::slClearSelected()
{
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // The loop ends when the grid is empty and takeAt answers null.
    while (QLayoutItem *pItem = m_pSelectedGrid->takeAt(0)) {
        if (QWidget *pWidget = pItem->widget()) {
            // deleteLater waits for the event loop; without hiding, the old button would stay
            // visible until then, among those added right after.
            pWidget->hide();
            pWidget->deleteLater();
        }
        delete pItem;
    }
    m_lstSelected.clear();
}

void CDlgDefPage::slSavePages()
{
    SetShowPageList(m_lstSelected);
    // The answer is not used: the list is already stored, and the dialog closes as accepted either
    // way.
    AskYesNo(GetMsgText(MSG_RESTART_NOTE));
    accept();
}
