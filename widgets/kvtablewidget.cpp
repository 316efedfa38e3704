/*
 * Runs an item table from a static column table: InitColumns stores the pointer, and clicks,
 * header double clicks and width fitting look their columns up in it later. A click on a check
 * cell flips it and is reported by siCellEdited; a header double click flips a whole check column
 * by emitting cellClicked row by row, so both take the same path. A drag collects its cells in
 * startDrag, shows the insertion gap in dragMoveEvent and ends in dropEvent, which only reports
 * source and target. Call InitColumns before SetFillWidth, since InitColumns sets a maximum width
 * that fill mode has to lift.
 */
#include "widgets/kvtablewidget.h"

#include "app/msgtable.h"
#include "widgets/checkcolumnrules.h"
#include "widgets/columnfit.h"
#include "widgets/tablecopytext.h"
#include "widgets/tblheaderstyle.h"
#include "widgets/tblitemdelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// The texts of these two messages are the check state itself: IsItemChecked compares the cell text
// with the first, so the two must differ.
constexpr int MSG_CHECKED = 312;
constexpr int MSG_UNCHECKED = 313;
constexpr int ROW_HEIGHT = 30;
constexpr int HEADER_HEIGHT = 30;
// The frame of the table beside its columns, and the room of an always-on
// vertical scroll bar.
constexpr int FRAME_WIDTH = 2;
constexpr int SCROLL_BAR_WIDTH = 20;
const QColor CHECKED_BACKGROUND(0, 255, 255);
constexpr int FIT_SAMPLE_ROWS = 60;

} // namespace

CKvTableWidget::CKvTableWidget(QWidget *pParent) : QTableWidget(pParent)
{
    // The table's own handling first, then the owner hears of the double click.
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &CKvTableWidget::slTblColumHeaderDoubleClicked);
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, &CKvTableWidget::siTitleDClicked);
    // Real clicks and the clicks emitted by ToggleCheckColumn both arrive here, so the check rules
    // stand in one place.
    connect(this, &QTableWidget::cellClicked, this, &CKvTableWidget::slInfoTblcellClicked);

    // The view does not take ownership of a delegate; the parent given here deletes it.
    auto *pDelegate = new CTblItemDelegate(this);
    setItemDelegate(pDelegate);
    connect(pDelegate, &CTblItemDelegate::cellEditingFinished, this, &CKvTableWidget::siCellEdited);
}

// A null table or a negative count gives a table without columns. The entries may stand in any
// order, as nColumn, not the position in the array, names the column an entry describes.
void CKvTableWidget::InitColumns(const TBL_COLUMN_CFG_S *pTable, int nCount)
{
    m_pColumns = pTable;
    m_nColumnCount = pTable != nullptr ? qMax(nCount, 0) : 0;

    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAlternatingRowColors(true);

    verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
    verticalHeader()->setHidden(true);
    horizontalHeader()->setFixedHeight(HEADER_HEIGHT);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStyleSheet(TBL_HEADER_STYLE_SHEET);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSortingEnabled(false);

    setColumnCount(m_nColumnCount);
    // One blank label per column first: the loop below writes by index, and a column without an
    // entry keeps its blank instead of Qt's default number.
    QStringList objLabels;
    for (int i = 0; i < m_nColumnCount; ++i)
        objLabels.append(QStringLiteral(" "));
    int nWidthSum = 0;
    for (int i = 0; i < m_nColumnCount; ++i) {
        const TBL_COLUMN_CFG_S &stCol = m_pColumns[i];
        // An entry outside the table is passed over and adds nothing to the width; FullWidth()
        // applies the same test, so both sums agree.
        if (stCol.nColumn < 0 || stCol.nColumn >= m_nColumnCount)
            continue;
        setColumnWidth(stCol.nColumn, stCol.nWidth);
        objLabels[stCol.nColumn] = GetMsgText(stCol.nTitleMsgID);
        nWidthSum += stCol.nWidth;
    }
    // Columns of 80 and 120 give a maximum of 202, so the table does not stretch past its last
    // column.
    setMaximumWidth(nWidthSum + FRAME_WIDTH);
    setHorizontalHeaderLabels(objLabels);
}

// Adds up the configured widths, not the present ones, so columns the user has dragged do not
// change the result. Widths of 80 and 120 give 202, or 222 with an always-on vertical scroll bar.
int CKvTableWidget::FullWidth() const
{
    int nWidth = FRAME_WIDTH;
    for (int i = 0; i < m_nColumnCount; ++i) {
        if (m_pColumns[i].nColumn >= 0 && m_pColumns[i].nColumn < m_nColumnCount)
            nWidth += m_pColumns[i].nWidth;
    }
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        nWidth += SCROLL_BAR_WIDTH;
    return nWidth;
}

void CKvTableWidget::SetDragEnable(bool bEnable)
{
    setDragEnabled(bEnable);
    // InternalMove makes the view take drops, and lets in only drags that started in this same
    // view.
    if (bEnable)
        setDragDropMode(QAbstractItemView::InternalMove);
    else
        setSelectionBehavior(QAbstractItemView::SelectItems);
}

void CKvTableWidget::SetCopyColumnOnly(bool bOnly)
{
    m_bCopyColumnOnly = bOnly;
}

// A cell without an item is left as it is, because SetItemChecked ignores null. Nothing is
// emitted: siCellEdited is for changes made through the table.
void CKvTableWidget::SetCellChecked(int nRow, int nColumn, bool bChecked)
{
    SetItemChecked(item(nRow, nColumn), bChecked);
}

bool CKvTableWidget::IsCellChecked(int nRow, int nColumn) const
{
    return IsItemChecked(item(nRow, nColumn));
}

// The new item belongs to the caller until it is put into a table.
QTableWidgetItem *CKvTableWidget::NewCheckItem(bool bEnable, bool bChecked)
{
    auto *pItem = new QTableWidgetItem(QString());
    InitCheckItem(pItem, bEnable, bChecked);
    return pItem;
}

void CKvTableWidget::InitCheckItem(QTableWidgetItem *pItem, bool bEnable, bool bChecked)
{
    if (pItem == nullptr)
        return;
    // Replaces all default flags, so a check cell can be neither edited nor selected. A disabled
    // one has no flags at all, and slInfoTblcellClicked then refuses its clicks.
    pItem->setFlags(bEnable ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled : Qt::NoItemFlags);
    pItem->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    SetItemChecked(pItem, bChecked);
}

void CKvTableWidget::SetItemChecked(QTableWidgetItem *pItem, bool bChecked)
{
    if (pItem == nullptr)
        return;
    // Text, background and check state are set together. Code that changes only the check state
    // would leave IsItemChecked with its old answer, since that reads the text. The empty brush
    // gives the cell its normal row background back.
    pItem->setText(GetMsgText(bChecked ? MSG_CHECKED : MSG_UNCHECKED));
    pItem->setBackground(bChecked ? QBrush(CHECKED_BACKGROUND) : QBrush());
    pItem->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
}

bool CKvTableWidget::IsItemChecked(const QTableWidgetItem *pItem)
{
    return pItem != nullptr && pItem->text() == GetMsgText(MSG_CHECKED);
}

void CKvTableWidget::slInfoTblcellClicked(int nRow, int nColumn)
{
    const TBL_COLUMN_CFG_S *pCol = FindColumnCfg(m_pColumns, m_nColumnCount, nColumn);
    // Only columns marked as check columns react; a click elsewhere ends here without a signal.
    if (pCol == nullptr || !pCol->bCheckCol)
        return;
    QTableWidgetItem *pItem = item(nRow, nColumn);
    if (pItem == nullptr || !(pItem->flags() & Qt::ItemIsEnabled))
        return;

    if (IsItemChecked(pItem)) {
        SetItemChecked(pItem, false);
    } else {
        // Clears the whole column, hidden and disabled rows included, before the clicked cell is
        // set. With row 0 checked, a click on row 2 leaves only row 2 checked, and only row 2 is
        // reported. A second click on row 2 takes the branch above and leaves none checked.
        if (pCol->bSingleCheck) {
            for (int i = 0; i < rowCount(); ++i)
                SetItemChecked(item(i, nColumn), false);
        }
        SetItemChecked(pItem, true);
    }
    emit siCellEdited(nRow, nColumn);
}

// A single-check column ignores the double click, since checking all its rows would break its
// rule. A column that has no entry in the column table is treated as a plain one.
void CKvTableWidget::slTblColumHeaderDoubleClicked(int nColum)
{
    const TBL_COLUMN_CFG_S *pCol = FindColumnCfg(m_pColumns, m_nColumnCount, nColum);
    if (pCol != nullptr && pCol->bCheckCol) {
        if (!pCol->bSingleCheck)
            ToggleCheckColumn(nColum);
    } else {
        TogglePlainColumn(nColum);
    }
}

void CKvTableWidget::ToggleCheckColumn(int nColumn)
{
    const int nRows = rowCount();
    // All rows are recorded before any is flipped, so the choice of rows does not depend on flips
    // already made.
    QVector<CHECK_ROW_S> objRows(nRows);
    for (int i = 0; i < nRows; ++i) {
        const QTableWidgetItem *pItem = item(i, nColumn);
        objRows[i].bVisible = !isRowHidden(i);
        objRows[i].bUsable = pItem != nullptr && (pItem->flags() & Qt::ItemIsEnabled);
        objRows[i].bChecked = IsItemChecked(pItem);
    }
    // Through cellClicked, so every listener of clicks sees each flip too.
    const QVector<int> objFlip = CheckColumnToggleRows(objRows);
    // Each emit runs slInfoTblcellClicked at once, which flips the cell and emits siCellEdited, so
    // the owner gets one report per row.
    for (int nRow : objFlip)
        emit cellClicked(nRow, nColumn);
}

void CKvTableWidget::TogglePlainColumn(int nColumn)
{
    const int nRows = rowCount();
    bool bHaveTarget = false;
    Qt::CheckState enTarget = Qt::Unchecked;
    for (int i = 0; i < nRows; ++i) {
        QTableWidgetItem *pItem = item(i, nColumn);
        if (isRowHidden(i) || pItem == nullptr || !(pItem->flags() & Qt::ItemIsUserCheckable))
            continue;
        // The first visible checkable row decides for all the others. Rows that are unchecked,
        // checked, unchecked all become checked, and the next double click unchecks them all. Only
        // the check state changes, and siCellEdited is not emitted here.
        if (!bHaveTarget) {
            enTarget = pItem->checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked;
            bHaveTarget = true;
        }
        pItem->setCheckState(enTarget);
    }
}

void CKvTableWidget::keyPressEvent(QKeyEvent *pEvent)
{
    if (pEvent->modifiers() == Qt::ControlModifier) {
        if (pEvent->key() == Qt::Key_C) {
            CopySelection();
            pEvent->accept();
            return;
        }
        if (pEvent->key() == Qt::Key_A) {
            selectAll();
            pEvent->accept();
            return;
        }
    }
    QTableWidget::keyPressEvent(pEvent);
}

bool CKvTableWidget::HasSelectedItem() const
{
    // Stops at the first item: selectedItems() would list a whole large table.
    const QList<QTableWidgetSelectionRange> objRanges = selectedRanges();
    for (const QTableWidgetSelectionRange &objRange : objRanges) {
        for (int nRow = objRange.topRow(); nRow <= objRange.bottomRow(); ++nRow) {
            for (int nCol = objRange.leftColumn(); nCol <= objRange.rightColumn(); ++nCol) {
                if (item(nRow, nCol) != nullptr)
                    return true;
            }
        }
    }
    return false;
}

void CKvTableWidget::CopySelection()
{
    if (!HasSelectedItem())
        return;
    // Of several selected blocks only the last is copied. The check above ensures that there is at
    // least one range, which constLast() needs.
    const QTableWidgetSelectionRange objRange = selectedRanges().constLast();
    QVector<int> objColumns;
    if (m_bCopyColumnOnly) {
        if (currentColumn() < 0)
            return;
        // The range then gives only the rows; the column is the one with the current cell, even if
        // the block spans several.
        objColumns.append(currentColumn());
    } else {
        for (int nCol = objRange.leftColumn(); nCol <= objRange.rightColumn(); ++nCol)
            objColumns.append(nCol);
    }
    const QString strText = BlockCopyText(objRange.topRow(), objRange.bottomRow(), objColumns,
                                          [this](int nRow, int nCol) {
                                              // A cell without an item counts as empty text, so
                                              // the cells beside it keep their places.
                                              const QTableWidgetItem *pItem = item(nRow, nCol);
                                              return pItem != nullptr ? pItem->text() : QString();
                                          });
    QApplication::clipboard()->setText(strText);
}

void CKvTableWidget::SetFillWidth(bool bOn)
{
    m_bFillWidth = bOn;
    if (bOn) {
        // What the texts need is read from the shown rows and their nearest
        // neighbours only: a table of 50,000 rows is fitted as fast as a
        // short one.
        verticalHeader()->setResizeContentsPrecision(FIT_SAMPLE_ROWS);
        // Lifts the limit set by InitColumns, which would stop the table from growing with its
        // window.
        setMaximumWidth(QWIDGETSIZE_MAX);
        FitColumns();
    }
}

void CKvTableWidget::FitColumns()
{
    if (!m_bFillWidth || m_pColumns == nullptr)
        return;
    // Three parallel lists: entry i of each is about the same column, and the widths come back in
    // that order. Hidden columns are left out, so they take no share of the room.
    QVector<int> vecColumns;
    QVector<int> vecNeeded;
    QVector<int> vecNominal;
    for (int i = 0; i < m_nColumnCount; ++i) {
        const int nColumn = m_pColumns[i].nColumn;
        if (nColumn < 0 || nColumn >= columnCount() || isColumnHidden(nColumn))
            continue;
        vecColumns.append(nColumn);
        // QTableView hides the public hint of its base.
        const QAbstractItemView *pItemView = this;
        vecNeeded.append(std::max(pItemView->sizeHintForColumn(nColumn), horizontalHeader()->sectionSizeHint(nColumn)));
        vecNominal.append(m_pColumns[i].nWidth);
    }
    // The viewport is what remains inside the frame and beside a visible scroll bar, so the
    // columns are spread over the room they really have.
    const QVector<int> vecWidths = SpreadColumnWidths(vecNeeded, vecNominal, viewport()->width());
    for (int i = 0; i < vecColumns.size(); ++i)
        setColumnWidth(vecColumns[i], vecWidths[i]);
}

void CKvTableWidget::wheelEvent(QWheelEvent *pEvent)
{
    // Shift turns the wheel to the columns, as in most programs.
    if ((pEvent->modifiers() & Qt::ShiftModifier) && pEvent->angleDelta().x() == 0 && horizontalScrollBar()->isVisible()) {
        // Swaps the axes: a wheel step of (0, 120) becomes (120, 0). Shift is taken out because a
        // Qt scroll bar moves by whole pages while it is held.
        QWheelEvent objTurned(pEvent->posF(), pEvent->globalPosF(), pEvent->pixelDelta().transposed(),
                              pEvent->angleDelta().transposed(), pEvent->buttons(),
                              pEvent->modifiers() & ~Qt::ShiftModifier, pEvent->phase(), pEvent->inverted());
        QApplication::sendEvent(horizontalScrollBar(), &objTurned);
        // Hands the scroll bar's answer back, so a turn it did not use can go on to the parent.
        pEvent->setAccepted(objTurned.isAccepted());
        return;
    }
    QTableWidget::wheelEvent(pEvent);
}

void CKvTableWidget::resizeEvent(QResizeEvent *pEvent)
{
    QTableWidget::resizeEvent(pEvent);
    // A change of height alone leaves the room for the columns as it was, so they are not measured
    // again.
    if (pEvent->size().width() != pEvent->oldSize().width())
        FitColumns();
}

void CKvTableWidget::showEvent(QShowEvent *pEvent)
{
    QTableWidget::showEvent(pEvent);
    // Runs once only: a maximum of 202 becomes 222 at the first show, and without the flag each
    // further show would add another 20. Fill mode has no maximum to widen.
    if (m_bWidthAdjusted || m_bFillWidth)
        return;
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) {
        setMaximumWidth(maximumWidth() + SCROLL_BAR_WIDTH);
        m_bWidthAdjusted = true;
    }
}

void CKvTableWidget::startDrag(Qt::DropActions supportedActions)
{
    // The cells must be taken up before the drag runs, because dragMoveEvent clears the selection
    // to show the gap. Only draggable cells of the current column count, and without one no drag
    // starts.
    m_objDragItems.clear();
    const int nColumn = currentColumn();
    if (nColumn < 0)
        return;
    const QList<QTableWidgetItem *> objSelected = selectedItems();
    for (const QTableWidgetItem *pItem : objSelected) {
        if (pItem->column() == nColumn && (pItem->flags() & Qt::ItemIsDragEnabled))
            m_objDragItems.append(QPersistentModelIndex(indexFromItem(pItem)));
    }
    if (m_objDragItems.isEmpty())
        return;
    ExecDrag(supportedActions);
}

void CKvTableWidget::ExecDrag(Qt::DropActions supportedActions)
{
    QTableWidget::startDrag(supportedActions);
}

void CKvTableWidget::dragMoveEvent(QDragMoveEvent *pEvent)
{
    // rowAt gives -1 below the last row, which here means the gap at the end. In a table of 5
    // rows, the pointer on row 2 highlights rows 1 and 2, and below the last row only row 4.
    int nRow = rowAt(pEvent->pos().y());
    if (nRow < 0)
        nRow = rowCount();
    // The two rows around the insertion gap are highlighted.
    clearSelection();
    if (nRow > 0)
        SelectWholeRow(nRow - 1);
    if (nRow < rowCount())
        SelectWholeRow(nRow);
    pEvent->acceptProposedAction();
}

void CKvTableWidget::SelectWholeRow(int nRow)
{
    if (columnCount() <= 0)
        return;
    const QItemSelection objRow(model()->index(nRow, 0), model()->index(nRow, columnCount() - 1));
    // Select adds to the selection, so the second row of the gap does not remove the first.
    selectionModel()->select(objRow, QItemSelectionModel::Select);
}

void CKvTableWidget::dragLeaveEvent(QDragLeaveEvent *pEvent)
{
    clearSelection();
    pEvent->accept();
}

void CKvTableWidget::dropEvent(QDropEvent *pEvent)
{
    // The owner moves the data and rebuilds its rows; the table moves nothing.
    pEvent->ignore();
    if (m_objDragItems.isEmpty())
        return;
    const int nColumn = currentColumn();
    // If the owner has deleted the first dragged cell meanwhile, its column reads -1, differs from
    // the current one, and the drop is given up.
    if (m_objDragItems.first().column() != nColumn) {
        m_objDragItems.clear();
        return;
    }
    const int nCurRow = currentRow();
    if (nCurRow < 0 || nCurRow >= rowCount())
        return;

    // The target when no item lies under the pointer: the source column and one row past the end,
    // so the owner must accept a row equal to rowCount().
    int nNewRow = rowCount();
    int nNewColumn = nColumn;
    if (const QTableWidgetItem *pTarget = itemAt(pEvent->pos())) {
        nNewRow = pTarget->row();
        nNewColumn = pTarget->column();
    }
    // Plain row numbers, copied out before the signal because the owner may rebuild the rows while
    // handling it. They follow the order of the selection and are not sorted here.
    QList<int> objSrcRows;
    objSrcRows.reserve(m_objDragItems.size());
    for (const QPersistentModelIndex &objIndex : qAsConst(m_objDragItems))
        objSrcRows.append(objIndex.row());
    m_objDragItems.clear();
    // A copy as far as the drag knows: a move would make the base view
    // blank the source cells, and the owner does the moving.
    pEvent->setDropAction(Qt::CopyAction);
    pEvent->accept();
    emit siDragCell(objSrcRows, nColumn, nNewRow, nNewColumn);
}
