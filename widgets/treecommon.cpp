/*
 * Holds back the click report of a tree until a one-shot timer runs out, so that a double click
 * can cancel it. A click stores its item and column and starts the timer; the double click slot
 * stops it, and slCheckTimer emits the stored pair if the item still exists. InitColumns sets up
 * the view and its columns from a table, apart from the click handling.
 */
#include "widgets/treecommon.h"

#include "app/msgtable.h"

#include <QHeaderView>

namespace {

// The frame and the always-on vertical scroll bar beside the columns.
constexpr int FRAME_AND_SCROLL_WIDTH = 22;

} // namespace

CTreeCommon::CTreeCommon(QWidget *pParent) : QTreeWidget(pParent), m_objClickTimer(this)
{
    setColumnHidden(1, true);
    header()->setDefaultAlignment(Qt::AlignCenter);
    m_objClickTimer.setSingleShot(true);
    connect(&m_objClickTimer, &QTimer::timeout, this, &CTreeCommon::slCheckTimer, Qt::DirectConnection);
    connect(this, &QTreeWidget::itemClicked, this, &CTreeCommon::slItemClicked);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &CTreeCommon::slItemDBClicked);
}

void CTreeCommon::InitColumns(const TREE_COLUMN_CFG_S *pTable, int nCount)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAlternatingRowColors(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar only where there is something to scroll.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSortingEnabled(false);

    // A null table or a negative count gives zero columns, so the loops below never index the
    // table.
    const int nColumns = pTable != nullptr ? qMax(nCount, 0) : 0;
    setColumnCount(nColumns);
    QStringList objLabels;
    for (int j = 0; j < nColumns; ++j)
        objLabels.append(QStringLiteral(" "));
    int nWidthSum = 0;
    for (int j = 0; j < nColumns; ++j) {
        setColumnWidth(j, pTable[j].nWidth);
        objLabels[j] = GetMsgText(pTable[j].nTitleMsgID);
        nWidthSum += pTable[j].nWidth;
        setColumnHidden(j, pTable[j].nWidth == 0);
    }
    // Widths of 100, 0 and 60 sum to 160 and cap the tree at 182 pixels; the zero column is
    // hidden.
    setMaximumWidth(nWidthSum + FRAME_AND_SCROLL_WIDTH);
    setHeaderLabels(objLabels);
}

void CTreeCommon::PostponeLayoutWhileHidden()
{
    // A layout to come makes the view skip measuring each changed row; a
    // hidden view keeps it waiting until it is shown.
    if (!isVisible())
        scheduleDelayedItemsLayout();
}

void CTreeCommon::slItemClicked(QTreeWidgetItem *pItem, int nColumn)
{
    // Clicks at 0 ms and 150 ms give one report at about 350 ms, for the second: the restart drops
    // the first. A null item leaves an invalid index, which slCheckTimer ignores.
    m_objClickTimer.stop();
    m_objPendingItem = pItem != nullptr ? QPersistentModelIndex(indexFromItem(pItem)) : QPersistentModelIndex();
    m_nPendingColumn = nColumn;
    m_objClickTimer.start(CLICK_DELAY_MS);
}

void CTreeCommon::slItemDBClicked(QTreeWidgetItem *pItem, int nColumn)
{
    Q_UNUSED(pItem);
    Q_UNUSED(nColumn);
    m_objClickTimer.stop();
}

void CTreeCommon::slCheckTimer()
{
    if (!m_objPendingItem.isValid())
        return;
    emit siKvItemClicked(itemFromIndex(m_objPendingItem), m_nPendingColumn);
}
