#pragma once

// One column of a table's static set-up array. The owning dialog keeps the
// array as a constant; the table holds only a pointer to it, so the array
// must outlive the table.
struct TBL_COLUMN_CFG_S
{
    int nColumn;       // 0 .. count - 1, each number once
    int nWidth;        // pixels
    bool bCheckCol;    // cells show "Checked" / "Unchecked"
    bool bSingleCheck; // at most one row of the column checked
    int nTitleMsgID;   // header text
};
