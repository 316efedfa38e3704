#pragma once

// The constant label tables of the system's small enumerations (display and
// transmission types, data areas, byte orders, simulation strategies, alarm
// and MQTT options, device and chip settings), each found by its key 0..30.
// Labels follow the language setting except the few fixed names.

#include "app/enumitem.h"

#include <QString>

// Keys of the tables several windows list.
constexpr qint32 ENUM_KEY_BLOCK = 1;
constexpr qint32 ENUM_KEY_ALARM_LEVEL = 6;
constexpr qint32 ENUM_KEY_LANGUAGE = 8;
constexpr qint32 ENUM_KEY_DEVICE_TYPE = 23;

// What GetEnumValue answers when no item has the text.
constexpr qint32 ENUM_VALUE_NOT_FOUND = 0x7FFFFFFF;

// The items of the table with that key, in the order choice widgets list
// them, and their count; nullptr and a count of 0 for an unknown key.
const DATA_ENUM_ITEM_S *GetEnumTable(qint32 nKey, qint32 &nCount);

// The display text of the first item with that value; the empty text when the
// key or the value is unknown.
const QString &GetEnumName(qint32 nKey, qint32 nValue);

// The value of the first item whose display text in the current language is
// exactly the text; ENUM_VALUE_NOT_FOUND when the key or the text is unknown.
qint32 GetEnumValue(qint32 nKey, const QString &strName);
