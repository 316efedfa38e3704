#pragma once

// How new data points of a Modbus table get their addresses, and how the
// add dialog reads what was typed into it. A point that uses whole
// registers, or any coil or discrete input, is Size addresses long; a
// partial register point takes no address of its own, so bit fields of one
// register follow each other at the same address. No widget, no store.

#include "model/configrecords.h"

#include <QList>
#include <QString>

// The add dialog makes at most this many points in one go.
constexpr quint16 MAX_NEW_DATA_COUNT = 10000;

// The number of addresses the point takes: its Size, or 0 for a partial
// register point.
quint16 GetAddressStep(const DEVICE_DATA_PARA_S &stData);

// The address of a copy inserted after (or before) its source: one step on
// (or back, not below 0). A copy that would reach past address 65535 stays
// at the source's address rather than wrap round to the start.
quint16 StepAddressAfter(const DEVICE_DATA_PARA_S &stData);
quint16 StepAddressBefore(const DEVICE_DATA_PARA_S &stData);

// nCount copies of the record, the first at nStartAddr, each one step past
// the one before. The run ends at address 65535: copies that would wrap
// round to address 0 are not made, so fewer than nCount may come back.
QList<DEVICE_DATA_PARA_S> BuildNewDataCfgs(const DEVICE_DATA_PARA_S &stData, quint16 nStartAddr, int nCount);

// The count typed into the add dialog: a decimal number from 1 to 10000.
bool ReadNewDataCount(const QString &strText, quint16 &nCount);

// The dialog works in hexadecimal when the address it is given holds "H".
bool IsHexAddrText(const QString &strText);
// The text the start-address cell keeps after typing: decimal mode takes
// one to five digits, else "0"; hexadecimal mode takes one to four hex
// digits with or without a trailing "H" (added when missing), else "0000H".
QString FixStartAddrText(const QString &strText, bool bHexMode);
// The start address a text stands for ("...H" hexadecimal, else decimal);
// false when it is no address from 0 to 65535.
bool ReadStartAddrText(const QString &strText, quint16 &nAddr);
