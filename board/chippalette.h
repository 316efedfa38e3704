#pragma once

// The chip palette of the data page: six groups and one entry per chip
// type, in the order the palette shows them. Each entry's number is its
// chip type; the drag text of an entry is CHIP_DRAG_PREFIX and that number.

#include "widgets/treecontents.h"

constexpr char CHIP_DRAG_PREFIX[] = "DRAG_CHIP";

const TREE_GROUP_CFG_S *GetChipPaletteGroups(int &nCount);
const TREE_ENTRY_CFG_S *GetChipPaletteEntries(int &nCount);
