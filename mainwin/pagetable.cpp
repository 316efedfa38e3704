/*
 * Holds the fixed page table and finds rows in it by page id. CleanPageList accepts an id exactly
 * when FindPageRow has a row for it. The pointers handed out lead into static storage and must not
 * be freed.
 */
#include "mainwin/pagetable.h"

#include <QDebug>

namespace {

// The order is not that of the page ids, so an id must not be used as an index.
const PAGE_TABLE_ROW_S s_arrPageTable[] = {
    {MAIN_PAGE_BOARD, 724, 823, ":/img/board", "#FF27AE60"},
    {MAIN_PAGE_ALARM, 725, 824, ":/img/alarm", "#FF2ECC71"},
    {MAIN_PAGE_HISTORY, 726, 825, ":/img/repaly", "#FF3498DB"},
    {MAIN_PAGE_DATA, 173, 826, ":/img/register", "#FF9B59B6"},
    {MAIN_PAGE_FLOW, 862, 863, ":/img/flow", "#FFE89C3C"},
};

constexpr int PAGE_TABLE_ROWS = int(sizeof(s_arrPageTable) / sizeof(s_arrPageTable[0]));

// Returned without a check, so each id needs a row above.
const QList<int> s_objDefaultPages{MAIN_PAGE_DATA, MAIN_PAGE_BOARD, MAIN_PAGE_ALARM, MAIN_PAGE_HISTORY,
                                   MAIN_PAGE_FLOW};

} // namespace

const PAGE_TABLE_ROW_S *GetPageTable(int &nCount)
{
    nCount = PAGE_TABLE_ROWS;
    return s_arrPageTable;
}

const PAGE_TABLE_ROW_S *FindPageRow(int nPageID)
{
    for (const PAGE_TABLE_ROW_S &stRow : s_arrPageTable) {
        if (stRow.nPageID == nPageID)
            return &stRow;
    }
    return nullptr;
}

QList<int> CleanPageList(const QList<int> &objPageIDs)
{
    QList<int> objClean;
    // The list 1, 9, 1, 3 comes out as 1, 3.
    for (int nPageID : objPageIDs) {
        if (FindPageRow(nPageID) == nullptr)
            qDebug() << "Error: Invalid Page Id-" << nPageID;
        else if (!objClean.contains(nPageID))
            objClean.append(nPageID);
    }
    return objClean.isEmpty() ? s_objDefaultPages : objClean;
}
