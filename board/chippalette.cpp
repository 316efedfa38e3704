/*
 * Supplies the chip palette as two constant tables, one of groups and one of entries, and hands
 * each out as a pointer plus a row count. An entry names its group by number, so the two tables
 * have to be read together. The tables stay owned here and live for the whole run, so callers must
 * not free them.
 */
#include "board/chippalette.h"

namespace {

// Both icon strings must stay above the tables: objects in one source file are initialised from
// top to bottom, and the rows take these values.
const QString s_strGroupIcon = QStringLiteral(":/img/ctrlt_io");
const QString s_strEntryIcon = QStringLiteral(":/img/send");

// The first number is the one the entries refer to. Entries are not sorted by it: those of group 3
// come before those of group 2.
const TREE_GROUP_CFG_S s_arrGroups[] = {
    {0, 301, s_strGroupIcon, true},     // Data View
    {1, 302, s_strGroupIcon, true},     // Input Control
    {2, 305, s_strGroupIcon, true},     // Gauges
    {3, 303, s_strGroupIcon, false},    // Trend Chart
    {4, 304, s_strGroupIcon, false},    // Alarm Events
    {5, 306, s_strGroupIcon, false},    // Page Layout
};

// {group, chip type, name message}
const TREE_ENTRY_CFG_S s_arrEntries[] = {
    {0, 15, 87, s_strEntryIcon},  {0, 36, 88, s_strEntryIcon},  {0, 0, 90, s_strEntryIcon},
    {0, 18, 89, s_strEntryIcon},  {0, 5, 108, s_strEntryIcon},  {0, 23, 111, s_strEntryIcon},
    {0, 24, 112, s_strEntryIcon}, {0, 34, 113, s_strEntryIcon}, {0, 21, 109, s_strEntryIcon},
    {1, 37, 742, s_strEntryIcon}, {1, 25, 741, s_strEntryIcon}, {1, 33, 743, s_strEntryIcon},
    {1, 26, 784, s_strEntryIcon}, {1, 38, 785, s_strEntryIcon}, {1, 32, 854, s_strEntryIcon},
    {1, 31, 848, s_strEntryIcon}, {1, 19, 91, s_strEntryIcon},  {1, 11, 92, s_strEntryIcon},
    {1, 16, 96, s_strEntryIcon},  {3, 1, 104, s_strEntryIcon},  {3, 14, 105, s_strEntryIcon},
    {3, 29, 842, s_strEntryIcon}, {3, 30, 846, s_strEntryIcon}, {2, 6, 97, s_strEntryIcon},
    {2, 7, 98, s_strEntryIcon},   {2, 8, 99, s_strEntryIcon},   {2, 9, 100, s_strEntryIcon},
    {2, 28, 838, s_strEntryIcon}, {2, 10, 101, s_strEntryIcon}, {2, 27, 836, s_strEntryIcon},
    {2, 12, 95, s_strEntryIcon},  {2, 13, 102, s_strEntryIcon}, {4, 2, 106, s_strEntryIcon},
    {4, 20, 107, s_strEntryIcon}, {5, 22, 110, s_strEntryIcon}, {5, 17, 94, s_strEntryIcon},
    {5, 35, 744, s_strEntryIcon}, {5, 3, 93, s_strEntryIcon},   {5, 4, 103, s_strEntryIcon},
};

} // namespace

const TREE_GROUP_CFG_S *GetChipPaletteGroups(int &nCount)
{
    nCount = int(sizeof(s_arrGroups) / sizeof(s_arrGroups[0]));
    return s_arrGroups;
}

const TREE_ENTRY_CFG_S *GetChipPaletteEntries(int &nCount)
{
    // Counted from the array itself, so a new row needs no other change here; the present rows
    // give 39.
    nCount = int(sizeof(s_arrEntries) / sizeof(s_arrEntries[0]));
    return s_arrEntries;
}
