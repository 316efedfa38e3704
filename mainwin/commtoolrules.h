#pragma once

// The conversions of the tools window, apart from the window: epoch seconds,
// the bit pattern of a 32-bit float, text to hexadecimal bytes and back, and
// the size, CRC and hexadecimal dump of a file read in pieces, so files of
// any size keep memory flat.

#include <QDateTime>
#include <QString>

// Epoch seconds are unsigned 32-bit: a time before 1970 or after
// 2106-02-07 06:28:15 UTC has no value and reads as this one.
constexpr quint32 EPOCH_OUT_OF_RANGE = 0xFFFFFFFFu;

// Text-to-bytes refuses texts of this many characters and more, and warns
// above the second figure.
constexpr int TEXT_TO_BYTES_LIMIT = 16777216;
constexpr int TEXT_TO_BYTES_WARN = 100000;

quint32 EpochSecsOf(const QDateTime &objTime);
QDateTime DateTimeOfEpoch(quint32 nSecs);

// An unsigned 32-bit decimal; anything else reads as 0.
quint32 ReadEpochDec(const QString &strText);
// Hexadecimal, blanks anywhere and an optional "0X" / "0x" prefix, 0 to
// FFFFFFFF; false for anything else.
bool ReadHex32(const QString &strText, quint32 &nValue);
// 0 to 4294967295, or -2147483648 to -1 taken as its two's complement;
// false for anything else.
bool ReadDec32(const QString &strText, quint32 &nValue);
// A float; anything unreadable reads as 0.
float ReadFloat(const QString &strText);

quint32 FloatToBits(float fValue);
float BitsToFloat(quint32 nBits);

QString EpochHexText(quint32 nValue);   // "0X%.8X"
QString BitsHexText(quint32 nValue);    // "%#X"
QString UnsignedText(quint32 nValue);   // "%u"
QString FloatText(float fValue);        // "%f"

// Every character as two upper-case hexadecimal digits and a blank: its
// Latin-1 code, "00" for one outside Latin-1.
QString TextToHexBytes(const QString &strText);
// The hexadecimal digit pairs as bytes, the control bytes other than the
// line feed as blanks, read as UTF-8.
QString HexBytesToText(const QString &strHex);

struct FILE_CRC_S
{
    bool bRead = false;     // the file opened and was read to its end
    qint64 nSize = 0;       // 0 when it could not be read
    quint16 nCrc = 0;       // Modbus CRC-16; 0 when it could not be read
};
FILE_CRC_S ComputeFileCrc(const QString &strPath);

enum HEX_DUMP_EN {
    HEX_DUMP_OK = 0,
    HEX_DUMP_NO_SOURCE,     // the source cannot be opened or read
    HEX_DUMP_NO_TARGET,     // the dump cannot be written
};
// The dump sits beside the source: its path followed by "_Bytes.txt".
QString HexDumpPath(const QString &strSource);
// Writes the source as lines of 16 bytes, each byte as "%.2X ", a line
// break after every line; an earlier dump is replaced whole or left as it was.
HEX_DUMP_EN WriteHexDump(const QString &strSource, const QString &strTarget);
