#pragma once

// The pages of the main window: their table (title, tip, icon and colour per
// page id, in the custom menu's order) and the cleaned page list the window
// and its title bar both build from.

#include <QList>
#include <QString>

// Page ids of the main window.
enum MAIN_PAGE_EN {
    MAIN_PAGE_DATA = 0,     // device data tables
    MAIN_PAGE_BOARD = 1,    // dashboard
    MAIN_PAGE_ALARM = 2,
    MAIN_PAGE_HISTORY = 3,
    MAIN_PAGE_FLOW = 4,
};

struct PAGE_TABLE_ROW_S
{
    int nPageID;
    int nTitleMsg;
    int nTipMsg;
    const char *pIcon;
    const char *pColor;
};

// The five rows; nCount receives 5.
const PAGE_TABLE_ROW_S *GetPageTable(int &nCount);
// The row of a page id, null for an id without one.
const PAGE_TABLE_ROW_S *FindPageRow(int nPageID);

// The page list as written, cleaned: ids without a page (logged) and repeats
// of an id are dropped (the first stays), and a list left empty becomes the
// default 0-1-2-3-4. Tabs and pages built from it stay in step.
QList<int> CleanPageList(const QList<int> &objPageIDs);
