#pragma once

// Rules of the check columns of a table, apart from the widget: which column
// entry applies and which rows a whole-column toggle flips.

#include "widgets/tblcolumncfg.h"

#include <QVector>

// The first entry of the column table with that column number; nullptr when
// there is none (or no table).
const TBL_COLUMN_CFG_S *FindColumnCfg(const TBL_COLUMN_CFG_S *pTable, int nCount, int nColumn);

// One cell of a check column as a whole-column toggle sees it.
struct CHECK_ROW_S
{
    bool bVisible = true;  // the row is not hidden
    bool bUsable = false;  // the cell has an item that may be changed
    bool bChecked = false; // its current state
};

// The rows a whole-column toggle flips, in row order: the target state is the
// opposite of the first visible usable row's state, and every visible usable
// row not already in the target state is flipped. Empty when no row qualifies.
QVector<int> CheckColumnToggleRows(const QVector<CHECK_ROW_S> &objRows);
