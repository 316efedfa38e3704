#pragma once

// Value conversions of a data point between its raw Modbus data and its
// display text, under its transmission type (PrtcTYPE), display type
// (ShowType), bit field, gain and offset, byte and word order.
//
// Reading never fails loudly: data that cannot be shown give "ERROR", an
// unlabelled enumeration value "null". Writing gives the bytes to send or an
// empty array, and the caller refuses the write: a text that cannot be read or
// whose value does not fit the point is never turned into some other value.
// A bad configuration also writes one debug line:
//   <conversion> <reason> "<point name>" <number>
// Stateless; safe from any thread.

#include "model/configrecords.h"

#include <QByteArray>
#include <QString>

namespace data_convt {

// Display text of a register data point (PrtcTYPE INT, UINT, Float, Bytes).
QString ConvertDataFromNetBytes(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes);
// Where strText (ConvertDataFromNetBytes of the same bytes) is the "null" of
// an Enum value without a label, the value's number as the DEC display shows
// it, which tables and chips show in its place; a null text otherwise.
QString UnlabelledEnumNumber(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes, const QString &strText);
// Whether a display text is the "ERROR" of data that cannot be shown.
bool IsConversionError(const QString &strText);
// Display text of a coil or discrete input (PrtcTYPE BIT) given its bit as 0 or 1.
QString ConvertDataFromPrtcBIT(const DEVICE_DATA_PARA_S &stData, quint8 nBit);
// The number a display text stands for (curves, numeric uses); 0 when unreadable.
double ConvertShowStringToDouble(const DEVICE_DATA_PARA_S &stData, const QString &strValue);

// A whole number in decimal, as QString::number writes it, without its
// general formatting machinery: every value of every reply goes through it.
QString DecimalText(qint64 nValue);
QString DecimalText(quint64 nValue);

// Bit text of the bytes, nWidth digits (0 counts as 1) in groups of four from the right.
QString ConvertBytesToBinaryString(const QByteArray &objBytes, int nWidth);
// The same layout made from any text of 0 and 1 digits; other characters are dropped.
QString FormatBinaryString(const QString &strText, int nWidth);

// The bytes that write the display text to the point; empty when the text
// cannot be written.
QByteArray ConvertDataFromStringToNet(const DEVICE_DATA_PARA_S &stData, const QString &strValue);

} // namespace data_convt
