/*
 * Decides whether an edited list may be kept, answering 0 or the message to show. Empty texts are
 * looked for before duplicates, so a list with both faults gets the message for the empty one.
 */
#include "devcfg/listeditrules.h"

#include "app/msgids.h"

#include <QSet>

namespace {

constexpr int MSG_EMPTY_CFG = 829;
constexpr int MSG_INVALID_CFG = 830;
constexpr int MSG_SAME_ENUM = 831;

} // namespace

int NameListRefusal(const QStringList &lstNames)
{
    for (const QString &strName : lstNames) {
        if (strName.isEmpty())
            return MSG_EMPTY_NAME;
    }
    // removeDuplicates works on a copy and returns how many entries it dropped; any at all means a
    // repeated name.
    QStringList lstUnique = lstNames;
    return lstUnique.removeDuplicates() != 0 ? MSG_SAME_NAME : 0;
}

QList<DATA_ENUM_ITEM_S> ReadEnumRows(const QList<ENUM_ROW_S> &lstRows)
{
    QList<DATA_ENUM_ITEM_S> lstItems;
    lstItems.reserve(lstRows.size());
    for (const ENUM_ROW_S &stRow : lstRows)
        lstItems.append({stRow.first.toInt(), stRow.second, 0});
    return lstItems;
}

int EnumRowsRefusal(const QList<ENUM_ROW_S> &lstRows)
{
    if (lstRows.isEmpty())
        return MSG_EMPTY_CFG;
    for (const ENUM_ROW_S &stRow : lstRows) {
        if (stRow.first.isEmpty() || stRow.second.isEmpty())
            return MSG_INVALID_CFG;
    }
    QSet<int> objValues;
    QSet<QString> objNames;
    // Values are compared as numbers: "1" and "01" clash, as do "0" and "x", which both read as 0.
    for (const DATA_ENUM_ITEM_S &stItem : ReadEnumRows(lstRows)) {
        if (objValues.contains(stItem.Value) || objNames.contains(stItem.Name))
            return MSG_SAME_ENUM;
        objValues.insert(stItem.Value);
        objNames.insert(stItem.Name);
    }
    return 0;
}
