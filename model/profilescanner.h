#pragma once

// Finds the devices of a profile without parsing it: the byte ranges of the
// DEVICE elements that are direct children of the root's DEVICE_LIST, so
// each can be parsed on its own in a small document. The scanner knows the
// layout the program writes and the usual variations of it (comments and
// processing instructions outside the device list, either quote around
// attribute values, any white space). Whatever it does not know (a document
// type declaration, a byte-order mark, comments, CDATA or text inside the
// device list, a second device list, anything after the root, a truncated
// file) makes it give up, and the caller reads the whole document instead.

#include <QVector>

struct PROFILE_LAYOUT_S
{
    bool bChunked = false;          // false: read the whole document
    qint64 nListContentBegin = 0;   // the bytes between <DEVICE_LIST> and </DEVICE_LIST>
    qint64 nListContentEnd = 0;
    struct RANGE_S { qint64 nBegin; qint64 nEnd; };
    QVector<RANGE_S> vecDevices;    // each DEVICE element, start tag to end tag
};

PROFILE_LAYOUT_S ScanProfileLayout(const char *pData, qint64 nSize);
