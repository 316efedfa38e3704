#pragma once

// The checks of the two list editors before they accept: a list of names
// (alarm types and the like) and the enumeration of a data point (value and
// name pairs). Texts are compared exactly, as typed: no trimming, case
// counts. No widget.

#include "app/enumitem.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// 0 when the names may be kept, else the message of the refusal: 645 an
// empty name, 646 two equal names. An empty list is kept.
int NameListRefusal(const QStringList &lstNames);

// One row of the enumeration editor: the value text and the name.
using ENUM_ROW_S = QPair<QString, QString>;

// The entries the rows stand for: the value text read as a decimal integer
// (0 when it is none), the name as typed.
QList<DATA_ENUM_ITEM_S> ReadEnumRows(const QList<ENUM_ROW_S> &lstRows);

// 0 when the rows make an enumeration, else the message of the refusal:
// 829 no rows, 830 a row with an empty value or name, 831 two entries of the
// same value or the same name.
int EnumRowsRefusal(const QList<ENUM_ROW_S> &lstRows);
