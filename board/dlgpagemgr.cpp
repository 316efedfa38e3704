/*
 * Lists the project's pages as table rows and carries each edit of a row back to its stored
 * record. A row is tied to its record by the page number in its ID cell, which the handlers read
 * back to fetch the record, change their own part of it and store it again. Name, width and height
 * are typed in place and arrive through the table's edit signal. Colour and image cells refuse
 * typing and change by double click, with a menu and the delete keys as further ways to clear an
 * image.
 */
#include "board/dlgpagemgr.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "app/prompt.h"
#include "board/boardeditrules.h"
#include "model/pagestore.h"
#include "widgets/customcolordialog.h"
#include "widgets/kvtablewidget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// BuildUI reads entry n of this array for column n, so the entries must stand in the enum's order.
const TBL_COLUMN_CFG_S s_arrPageColumns[CDlgPageMgr::COL_NUM] = {
    {CDlgPageMgr::COL_ID, 80, false, false, 115},
    {CDlgPageMgr::COL_NAME, 150, false, false, 116},
    {CDlgPageMgr::COL_WIDTH, 100, false, false, 274},
    {CDlgPageMgr::COL_HEIGHT, 100, false, false, 275},
    {CDlgPageMgr::COL_COLOR, 100, false, false, 79},
    {CDlgPageMgr::COL_IMAGE, 200, false, false, 276},
};

const QColor s_objDefaultBack(Qt::white);

// The flags replace the item's defaults, which would allow editing and a check box. The caller
// owns the cell until setItem hands it to the table.
QTableWidgetItem *NewCell(const QString &strText, bool bEditable)
{
    auto *pItem = new QTableWidgetItem(strText);
    pItem->setTextAlignment(Qt::AlignCenter);
    Qt::ItemFlags enFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (bEditable)
        enFlags |= Qt::ItemIsEditable;
    pItem->setFlags(enFlags);
    return pItem;
}

// The cell painted in the colour, its text readable on it.
void ShowColor(QTableWidgetItem *pItem, const QColor &objColor)
{
    pItem->setBackground(objColor);
    // White text needs a colour that is both dark and solid enough; a faint one mostly shows what
    // lies behind it. Opaque navy (0, 0, 128) has lightness 64 and alpha 255, so its text is
    // white; at alpha 50 the same navy gets black text.
    pItem->setForeground(objColor.alpha() > 96 && objColor.lightness() < 128 ? Qt::white : Qt::black);
}

} // namespace

// BuildUI must come first, because FillTable writes into the table it creates.
CDlgPageMgr::CDlgPageMgr(QWidget *pParent) : QDialog(pParent)
{
    BuildUI();
    FillTable();
}

void CDlgPageMgr::BuildUI()
{
    setWindowTitle(GetMsgText(669));
    setModal(true);
    setMinimumHeight(400);

    auto fnButton = [this](int nMsgID) {
        auto *pButton = new QPushButton(GetMsgText(nMsgID), this);
        pButton->setObjectName(QStringLiteral("greenButton"));
        pButton->setFixedSize(110, 30);
        return pButton;
    };
    m_pAddBtn = fnButton(350);
    m_pDelBtn = fnButton(351);
    m_pOkBtn = fnButton(3);
    connect(m_pAddBtn, &QPushButton::clicked, this, &CDlgPageMgr::slNewPage);
    connect(m_pDelBtn, &QPushButton::clicked, this, &CDlgPageMgr::slDelPage);
    connect(m_pOkBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto *pButtonRow = new QHBoxLayout;
    pButtonRow->setSpacing(10);
    pButtonRow->setContentsMargins(0, 0, 0, 0);
    pButtonRow->addWidget(m_pAddBtn);
    pButtonRow->addWidget(m_pDelBtn);
    pButtonRow->addStretch();
    pButtonRow->addWidget(m_pOkBtn);

    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(s_arrPageColumns, COL_NUM);
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A column whose title is longer than its width in this language grows
    // to show it whole; the table's width follows.
    int nWidthSum = 0;
    const QFontMetrics objHeaderFont(m_pTable->horizontalHeader()->font());
    for (int nColumn = 0; nColumn < COL_NUM; ++nColumn) {
        const int nTitle = objHeaderFont.horizontalAdvance(GetMsgText(s_arrPageColumns[nColumn].nTitleMsgID)) + 16;
        // With a configured width of 100, a title measuring 90 pixels needs 90 + 16 = 106 and
        // widens the column to 106, while one of 60 leaves it at 100.
        const int nWidth = qMax(s_arrPageColumns[nColumn].nWidth, nTitle);
        m_pTable->setColumnWidth(nColumn, nWidth);
        nWidthSum += nWidth;
    }
    m_pTable->setMaximumWidth(nWidthSum + 2);
    // The maximum set above merely carries the sum, since setFixedWidth replaces it. For a sum of
    // 730 it is 732 and the fixed width is 752; the extra 20 make room for the scroll bar that is
    // always on.
    m_pTable->setFixedWidth(m_pTable->maximumWidth() + 20);
    m_pTable->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pTable->installEventFilter(this);
    connect(m_pTable, &QTableWidget::cellDoubleClicked, this, &CDlgPageMgr::slTblCellDoubleClicked);
    // slTblCellChanged sets cell texts itself. QTableWidget's own cellChanged also fires for text
    // set in code, so connecting that signal instead would make the handler re-enter itself.
    connect(m_pTable, &CKvTableWidget::siCellEdited, this, &CDlgPageMgr::slTblCellChanged);
    connect(m_pTable, &QWidget::customContextMenuRequested, this, &CDlgPageMgr::ShowImageMenu);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setSpacing(5);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->addLayout(pButtonRow);
    pLayout->addWidget(m_pTable);
}

void CDlgPageMgr::FillTable()
{
    // Dropping the rows also deletes their items, so a repeated call starts from an empty table.
    m_pTable->setRowCount(0);
    const QList<PAGE_PARA_S> &lstPages = GetPageCfgList();
    for (const PAGE_PARA_S &stPage : lstPages)
        AppendPageRow(stPage.ID);
}

// Builds the row from a copy fetched by ID, which lets the first fill and a newly added page share
// this path. An ID the store doesn't know adds no row. Rows go in at the bottom, so the first page
// stays in row 0, the row slDelPage spares.
void CDlgPageMgr::AppendPageRow(quint32 nPageID)
{
    PAGE_PARA_S stPage;
    if (!GetPageCfg(nPageID, stPage))
        return;
    const int nRow = m_pTable->rowCount();
    m_pTable->insertRow(nRow);

    QTableWidgetItem *pID = NewCell(QString::number(stPage.ID), false);
    pID->setFlags(pID->flags() | Qt::ItemIsUserCheckable);
    // The tick marks the row for slDelPage; selecting a row does not.
    pID->setCheckState(Qt::Unchecked);
    m_pTable->setItem(nRow, COL_ID, pID);
    m_pTable->setItem(nRow, COL_NAME, NewCell(stPage.Name, true));
    m_pTable->setItem(nRow, COL_WIDTH, NewCell(QString::number(stPage.width), true));
    m_pTable->setItem(nRow, COL_HEIGHT, NewCell(QString::number(stPage.hight), true));
    QTableWidgetItem *pColor = NewCell(stPage.BackColor, false);
    ShowColor(pColor, ColorFromText(stPage.BackColor, s_objDefaultBack));
    m_pTable->setItem(nRow, COL_COLOR, pColor);
    QTableWidgetItem *pImage = NewCell(stPage.PicPath, false);
    pImage->setToolTip(BoundedShownText(stPage.PicPath));
    m_pTable->setItem(nRow, COL_IMAGE, pImage);
}

// Answers 0 both for a missing cell and for text that is no number. Row numbers shift when rows
// are removed, so the ID is read from the cell each time and not remembered.
quint32 CDlgPageMgr::RowPageID(int nRow) const
{
    const QTableWidgetItem *pItem = m_pTable->item(nRow, COL_ID);
    return pItem != nullptr ? pItem->text().toUInt() : 0;
}

void CDlgPageMgr::slNewPage()
{
    PAGE_PARA_S stPage;
    stPage.Name = QStringLiteral("Page");
    stPage.BackColor = QStringLiteral("#FFFFFFFF");
    stPage.width = 1920;
    stPage.hight = 1080;
    AddPageCfg(stPage);
    // The row is looked up by the ID that AddPageCfg leaves in stPage, so the record has to be
    // added before this call.
    AppendPageRow(stPage.ID);
}

void CDlgPageMgr::slDelPage()
{
    // The first page always stays: the dashboard needs one to show.
    QList<int> lstRows;
    // Runs from the last row up to row 1, so the list is in falling order. With rows 2 and 5
    // ticked, 5 is removed first and 2 still names the same page; in rising order, removing 2
    // would move page 5 to row 4. A tick in row 0 is not looked at.
    for (int nRow = m_pTable->rowCount() - 1; nRow >= 1; --nRow) {
        const QTableWidgetItem *pItem = m_pTable->item(nRow, COL_ID);
        if (pItem != nullptr && pItem->checkState() == Qt::Checked)
            lstRows.append(nRow);
    }
    // Their chips go with them, so ask once before anything is deleted.
    if (lstRows.isEmpty() || !AskYesNo(GetMsgText(453)))
        return;
    for (int nRow : qAsConst(lstRows)) {
        // The ID must be read before removeRow, after which nRow belongs to another page or to
        // none.
        DeletePageCfg(RowPageID(nRow));
        m_pTable->removeRow(nRow);
    }
}

void CDlgPageMgr::slTblCellChanged(int nRow, int nColumn)
{
    if (nColumn != COL_NAME && nColumn != COL_WIDTH && nColumn != COL_HEIGHT)
        return;
    QTableWidgetItem *pName = m_pTable->item(nRow, COL_NAME);
    QTableWidgetItem *pWidth = m_pTable->item(nRow, COL_WIDTH);
    QTableWidgetItem *pHeight = m_pTable->item(nRow, COL_HEIGHT);
    if (pName == nullptr || pWidth == nullptr || pHeight == nullptr)
        return;
    // All three typed cells are tidied whichever was edited, and the record is filled from the
    // tidied text, so table and store show the same values. Text that is no number reads as 0 and
    // is then clamped like a typed 0.
    pName->setText(PageNameOrDefault(pName->text()));
    pWidth->setText(QString::number(ClampPageWidth(pWidth->text().toInt())));
    pHeight->setText(QString::number(ClampPageHeight(pHeight->text().toInt())));

    // Starting from the stored record keeps the colour and image, which this handler doesn't
    // touch.
    PAGE_PARA_S stPage;
    if (!GetPageCfg(RowPageID(nRow), stPage))
        return;
    stPage.Name = pName->text();
    stPage.width = pWidth->text().toInt();
    stPage.hight = pHeight->text().toInt();
    SetPageCfg(stPage);
}

void CDlgPageMgr::slTblCellDoubleClicked(int nRow, int nColumn)
{
    QTableWidgetItem *pItem = m_pTable->item(nRow, nColumn);
    if (pItem == nullptr)
        return;
    PAGE_PARA_S stPage;
    if (nColumn == COL_COLOR) {
        // The picker starts from the colour painted in the cell, not from its text, so it opens on
        // what the user sees even when the text couldn't be read as a colour.
        const QColor objOld = pItem->background().color();
        const QColor objNew = CustomColorDialog::getColor(objOld, this);
        // A cancelled picker answers the old colour: nothing to store then.
        if (!objNew.isValid() || objNew == objOld)
            return;
        ShowColor(pItem, objNew);
        pItem->setText(ColorToText(objNew));
        if (GetPageCfg(RowPageID(nRow), stPage)) {
            stPage.BackColor = pItem->text();
            SetPageCfg(stPage);
        }
    } else if (nColumn == COL_IMAGE) {
        const QString strPath =
            PromptOpenFile(this, GetMsgText(670), pItem->text(), GetMsgText(1275));
        // Cancel keeps the underlay; removing it is its own action.
        if (strPath.isEmpty())
            return;
        pItem->setText(strPath);
        pItem->setToolTip(BoundedShownText(strPath));
        if (GetPageCfg(RowPageID(nRow), stPage)) {
            stPage.PicPath = strPath;
            SetPageCfg(stPage);
        }
    }
}

// Shared by the menu and the delete keys. A missing cell or one already empty returns before the
// store is touched.
void CDlgPageMgr::slClearImage(int nRow)
{
    QTableWidgetItem *pItem = m_pTable->item(nRow, COL_IMAGE);
    if (pItem == nullptr || pItem->text().isEmpty())
        return;
    pItem->setText(QString());
    pItem->setToolTip(QString());
    PAGE_PARA_S stPage;
    if (GetPageCfg(RowPageID(nRow), stPage)) {
        stPage.PicPath.clear();
        SetPageCfg(stPage);
    }
}

void CDlgPageMgr::ShowImageMenu(const QPoint &objPos)
{
    // For a scrolling view the requested position is in viewport coordinates, which indexAt
    // expects; mapping it to the screen must therefore go through the viewport too.
    const QModelIndex objIndex = m_pTable->indexAt(objPos);
    if (!objIndex.isValid() || objIndex.column() != COL_IMAGE)
        return;
    QMenu objMenu(this);
    QAction *pClear = objMenu.addAction(GetMsgText(530));
    pClear->setEnabled(!objIndex.data().toString().isEmpty());
    // A menu closed without a choice returns null, which can't equal pClear, so nothing is
    // cleared.
    if (objMenu.exec(m_pTable->viewport()->mapToGlobal(objPos)) == pClear)
        slClearImage(objIndex.row());
}

bool CDlgPageMgr::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched == m_pTable && pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent *>(pEvent)->key();
        // Keys typed into a cell editor go to the editor, not here.
        if ((nKey == Qt::Key_Delete || nKey == Qt::Key_Backspace) && m_pTable->currentColumn() == COL_IMAGE) {
            slClearImage(m_pTable->currentRow());
            // Answering true stops the key here; the table does not get to handle it as well.
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}
