#pragma once

#include <QString>

// One label of one enumeration value: the row of every label table and of a
// data point's own value labels. Its display text is Name when set, else the
// text of message nMsgID.
struct DATA_ENUM_ITEM_S
{
    qint32 Value = 0;
    QString Name;
    qint32 nMsgID = 0;
};
