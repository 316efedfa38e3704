/*
 * Fills a two-level tree from a group table and an entry table and turns presses into entry
 * numbers. BuildTree stores each number as text in column 1 and leaves that column empty on
 * groups; slItemPressed relies on this difference to ignore group presses. WholeNamesWidth
 * measures the items present, so it belongs after BuildTree.
 */
#include "widgets/treecontents.h"

#include "app/msgtable.h"

#include <QHeaderView>
#include <QIcon>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>

CTreeContents::CTreeContents(QWidget *pParent) : QTreeWidget(pParent)
{
    setColumnCount(2);
    setColumnHidden(1, true);
    setHeaderHidden(true);
    connect(this, &QTreeWidget::itemPressed, this, &CTreeContents::slItemPressed);
}

void CTreeContents::BuildTree(const TREE_GROUP_CFG_S *pGroups, int nGroupCount, const TREE_ENTRY_CFG_S *pEntries,
                              int nEntryCount)
{
    if (pGroups == nullptr || nGroupCount <= 0)
        return;
    for (int g = 0; g < nGroupCount; ++g) {
        const TREE_GROUP_CFG_S &stGroup = pGroups[g];
        auto *pGroupItem = new QTreeWidgetItem(this);
        pGroupItem->setText(0, GetMsgText(stGroup.nNameMsgID));
        pGroupItem->setIcon(0, QIcon(stGroup.strIcon));
        // Scanning the whole entry table for each group keeps the table's order within a group,
        // and entries need not be sorted by group. A null entry table leaves the groups childless.
        for (int e = 0; pEntries != nullptr && e < nEntryCount; ++e) {
            const TREE_ENTRY_CFG_S &stEntry = pEntries[e];
            if (stEntry.nGroupID != stGroup.nGroupID)
                continue;
            auto *pEntryItem = new QTreeWidgetItem(pGroupItem);
            pEntryItem->setText(0, GetMsgText(stEntry.nNameMsgID));
            pEntryItem->setToolTip(0, GetMsgText(stEntry.nNameMsgID));
            pEntryItem->setIcon(0, QIcon(stEntry.strIcon));
            pEntryItem->setText(1, QString::number(stEntry.nEntryID));
        }
        pGroupItem->setExpanded(stGroup.bExpanded);
    }
}

void CTreeContents::slItemPressed(QTreeWidgetItem *pItem, int nColumn)
{
    Q_UNUSED(nColumn);
    if (pItem == nullptr || pItem->text(1).isEmpty())
        return;
    emit siItemPressed(pItem->text(1).toInt(nullptr, 10));
}

int CTreeContents::WholeNamesWidth() const
{
    int nWidest = 0;
    for (QTreeWidgetItemIterator it(const_cast<CTreeContents *>(this)); *it != nullptr; ++it) {
        int nDepth = 0;
        for (const QTreeWidgetItem *pParent = (*it)->parent(); pParent != nullptr; pParent = pParent->parent())
            ++nDepth;
        // A decorated root indents top-level items too, to make room for their expand arrow, so
        // every level moves right by one step.
        if (rootIsDecorated())
            ++nDepth;
        const int nItem = sizeHintForIndex(indexFromItem(*it, 0)).width();
        // With an indentation of 20, an entry under a decorated root has depth 2, so a 100 pixel
        // hint needs 140.
        nWidest = qMax(nWidest, nDepth * indentation() + nItem);
    }
    return nWidest + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}
