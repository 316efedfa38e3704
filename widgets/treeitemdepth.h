#pragma once

class QTreeWidgetItem;

// The level of an item in its tree: its number of ancestors, 0 for a
// top-level item (and for a null item).
int GetTreeItemDepth(const QTreeWidgetItem *pItem);
