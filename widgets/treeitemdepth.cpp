/*
 * Counts the parent links above a tree item, so a top-level item's grandchild gives 2.
 */
#include "widgets/treeitemdepth.h"

#include <QTreeWidgetItem>

int GetTreeItemDepth(const QTreeWidgetItem *pItem)
{
    int nDepth = 0;
    for (const QTreeWidgetItem *pUp = pItem != nullptr ? pItem->parent() : nullptr; pUp != nullptr;
         pUp = pUp->parent())
        ++nDepth;
    return nDepth;
}
