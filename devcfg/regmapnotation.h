#pragma once

// How the cells of a register map read and how the export writes them:
// areas, addresses, data types, byte and word orders, enumeration labels,
// read/write marks, numbers and the table's own words in either language.
// Spreadsheets from other tools write these many ways; every reader takes
// case, blanks and punctuation loosely and answers false for a text it does
// not know, so the caller can refuse the line. No widget, no store.

#include "model/configrecords.h"

#include <QList>
#include <QString>

// No area named (yet).
constexpr int MAP_NO_BLOCK = -1;

// The text lowercased with everything but letters and digits dropped: how
// header names and words of cells are compared.
QString MapKeyText(const QString &strText);

// Coils, discrete inputs, input and holding registers, also as 0x/1x/3x/4x,
// 00001/10001/30001/40001, HR/IR/DI/CO, FC01..FC04 and the table's words.
bool ReadMapArea(const QString &strText, quint16 &nBlock);
// The table's name of the area in the current language.
QString MapAreaText(quint16 nBlock);

enum MAP_ADDR_RESULT_EN {
    MAP_ADDR_OK = 0,
    MAP_ADDR_UNREADABLE,
    MAP_ADDR_OUT_OF_RANGE,
};

// An address of the Modicon notation: five or six digits, the first
// naming the area (0 coils, 1 discrete inputs, 3 input registers, 4 holding
// registers), the rest counting from 1: 40001 and 400001 are holding
// register 0, 465536 is holding register 65535.
bool ReadModiconAddress(const QString &strText, int &nBlock, quint16 &nAddr);

// An address cell: decimal, 0x hex or the table's "...H" hex, counted from
// nBase (0 or 1). With bModicon, an address of the Modicon notation is read
// as one when no other area is given (nAreaBlock MAP_NO_BLOCK or the same
// area), and *pBlock takes its area; every other address counts from 1.
MAP_ADDR_RESULT_EN ReadMapAddress(const QString &strText, int nAreaBlock, bool bModicon, int nBase, quint16 &nAddr,
                                  int *pBlock = nullptr);
// The address as the export writes it: decimal, or "0x" and four hex digits
// for a device that shows hexadecimal addresses.
QString MapAddressText(quint16 nAddrUIMode, quint16 nAddr);

// A data type: bit, int16 ... float64, string, bytes, their usual other
// names, and the table's transfer types (INT, UINT, Float, Bytes, BIT).
struct MAP_TYPE_S
{
    quint16 nPrtcType = PRTC_TYPE_UINT;
    quint16 nSize = 1;          // registers it takes
    bool bFixedSize = true;     // false: a quantity column may say otherwise
    bool bBit = false;          // one bit: of a bit area, or of a register
    bool bString = false;       // shown as text unless a display is named
};
bool ReadMapType(const QString &strText, MAP_TYPE_S &stType);
// The type the export writes for a Modbus point: bit, int16 ... float64,
// int, uint, float or bytes (the last four with the quantity column).
QString MapTypeText(const DEVICE_DATA_PARA_S &stData);

// A byte order: the letters of the value's bytes as they lie on the wire,
// most significant first (AB, BA; ABCD, BADC, CDAB, DCBA; ABCDEFGH,
// BADCFEHG, GHEFCDAB, HGFEDCBA), which set both orders; or the table's
// words (Big-Endian, Little-Endian, in either language), which set the byte
// order alone.
struct MAP_ORDER_S
{
    int nByteOder = -1;
    int nWordOder = -1;         // -1: the cell does not say
    int nBytes = 0;             // letters: the size of value they describe
};
bool ReadMapByteOrder(const QString &strText, MAP_ORDER_S &stOrder);
// Big-Endian or Little-Endian, in either language.
bool ReadMapWordOrder(const QString &strText, quint16 &nWordOder);
// The letters for a whole INT, UINT or Float point of 1, 2 or 4 registers;
// AB or BA for a text point and for other sizes; empty where the table
// offers no byte order.
QString MapByteOrderText(const DEVICE_DATA_PARA_S &stData);

// "0=Off;1=On": value and name pairs, "=" or ":" between, ";" between pairs.
bool ReadMapEnums(const QString &strText, QList<DATA_ENUM_ITEM_S> &lstEnums);
QString MapEnumsText(const QList<DATA_ENUM_ITEM_S> &lstEnums);

// R, RO, read only ... (false); RW, R/W, W, write ... (true).
bool ReadMapAccess(const QString &strText, bool &bWritable);
// R/W for a point of coils or holding registers not marked read only, R
// for any other.
QString MapAccessText(const DEVICE_DATA_PARA_S &stData);

// A finite number; a decimal comma is taken where there is no point.
bool ReadMapNumber(const QString &strText, double &fValue);
// The shortest text that reads back as the same double.
QString MapNumberText(double fValue);
// A whole number from nMin to nMax.
bool ReadMapInteger(const QString &strText, int nMin, int nMax, int &nValue);

// The table's display types (in either language) and dec, hex, bin, text...
bool ReadMapDisplay(const QString &strText, quint16 &nShowType);
QString MapDisplayText(quint16 nShowType);
// The table's simulation strategies, in either language.
bool ReadMapStrategy(const QString &strText, quint16 &nStrategy);
QString MapStrategyText(quint16 nStrategy);
// yes, y, true, 1, x, 是 ... and no, n, false, 0, 否.
bool ReadMapFlag(const QString &strText, bool &bSet);
