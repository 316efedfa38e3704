/*
 * Finds a column's entry and decides which rows a column toggle flips. It works on row snapshots
 * and changes none of them; applying the result is left to the caller.
 */
#include "widgets/checkcolumnrules.h"

const TBL_COLUMN_CFG_S *FindColumnCfg(const TBL_COLUMN_CFG_S *pTable, int nCount, int nColumn)
{
    if (pTable == nullptr)
        return nullptr;
    for (int i = 0; i < nCount; ++i) {
        if (pTable[i].nColumn == nColumn)
            return &pTable[i];
    }
    return nullptr;
}

QVector<int> CheckColumnToggleRows(const QVector<CHECK_ROW_S> &objRows)
{
    QVector<int> objFlip;
    int nFirst = -1;
    for (int i = 0; i < objRows.size(); ++i) {
        if (objRows[i].bVisible && objRows[i].bUsable) {
            nFirst = i;
            break;
        }
    }
    if (nFirst < 0)
        return objFlip;
    const bool bTarget = !objRows[nFirst].bChecked;
    // Rows before nFirst are hidden or unusable, so none are missed. Usable rows checked,
    // unchecked, checked give the target unchecked and flip rows 0 and 2.
    for (int i = nFirst; i < objRows.size(); ++i) {
        const CHECK_ROW_S &stRow = objRows[i];
        if (stRow.bVisible && stRow.bUsable && stRow.bChecked != bTarget)
            objFlip.append(i);
    }
    return objFlip;
}
