#pragma once

// Byte and word order of values laid out in 16-bit Modbus registers, and the
// small byte-array tools around them (hex dump and parser, zero handling).
//
// Byte order flag: 0 puts the high byte of each register first, any other
// value the low byte. Word order flag: 0 puts the most significant register
// first, any other value the least significant one. Both 0 is the Modbus
// layout. The readers return 0 for an array of the wrong length instead of a
// partial value.

#include <QByteArray>
#include <QString>

#include <cstring>

// The bits of a value taken as another type of the same size (a float and
// its 32-bit pattern, a double and its 64-bit one).
template <typename To, typename From>
To BitCast(const From &value)
{
    static_assert(sizeof(To) == sizeof(From), "BitCast needs types of one size");
    To result;
    std::memcpy(&result, &value, sizeof result);
    return result;
}

quint16 BytesToUShort(const QByteArray &objBytes, quint16 nByteOrder);
// The big-endian 16-bit field at nPos, as Modbus sends its fields; the
// caller has seen that both bytes are there.
inline quint16 BigEndian16(const QByteArray &objBytes, int nPos)
{
    return quint16(quint8(objBytes.at(nPos)) << 8 | quint8(objBytes.at(nPos + 1)));
}
QByteArray UShortToBytes(quint16 nValue, quint16 nByteOrder);

quint32 BytesToUInt32(const QByteArray &objBytes, quint16 nByteOrder, quint16 nWordOrder);
QByteArray UInt32ToBytes(quint32 nValue, quint16 nByteOrder, quint16 nWordOrder);
float BytesToFloat(const QByteArray &objBytes, quint16 nByteOrder, quint16 nWordOrder);

quint64 BytesToUInt64(const QByteArray &objBytes, quint16 nByteOrder, quint16 nWordOrder);
QByteArray UInt64ToBytes(quint64 nValue, quint16 nByteOrder, quint16 nWordOrder);
double BytesToDouble(const QByteArray &objBytes, quint16 nByteOrder, quint16 nWordOrder);

// Rearranges bytes in Modbus layout into the layout of the flags; each flag acts
// only when it is exactly 1. Lengths 2 to 8 work per register; for any other
// length the swap flag reverses the whole array.
QByteArray ReorderWordBytes(const QByteArray &objBytes, quint16 nSwap, quint16 nReverse);

QByteArray ReverseBytes(const QByteArray &objBytes);
QByteArray RemoveZeroBytes(const QByteArray &objBytes);
void ZeroFillByteArray(QByteArray &objBytes);

// "01 AB 00 ": two upper-case digits and a space per byte.
QString ByteArrayToHexStr(const QByteArray &objBytes);
// Tolerant parser of typed hex: drops "0x" prefixes and every non-hex character,
// and pads an odd digit count with a leading 0.
QByteArray HexStrToByteArray(const QString &strHex);
// 0 to 15 for a hex digit of either case, -1 for any other character.
int HexDigitValue(ushort nChar);

// The bytes of a value as Latin-1 characters, most significant first; zero
// bytes stay in the text as U+0000.
QString UShortToCharText(quint16 nValue);
QString UInt32ToCharText(quint32 nValue);
QString UInt64ToCharText(quint64 nValue);
