/*
 * Converts 2-, 4- and 8-byte values to and from arrays of register bytes, next to some hex and
 * text helpers. The integer readers and writers share one position mapping, StreamPos, so a value
 * written with a pair of flags reads back with the same pair. The float and double readers take
 * the integer result and reinterpret its bits. Nothing is kept between calls, so they need no
 * order.
 */
#include "app/byteorder.h"

#include <algorithm>

namespace {

// Stream position of the byte of significance s in an N-byte value: Modbus
// layout puts it at N-1-s; the byte order flag swaps the bytes of each
// register, the word order flag reverses the registers.
template <int N>
constexpr int StreamPos(int nSignificance, bool bSwap, bool bReverse)
{
    // For N = 4 the top byte (s = 3) has standard position 0, which is register 0, byte 0. With
    // both flags set it becomes register 1, byte 1, so position 3.
    const int nStdPos = N - 1 - nSignificance;
    int nReg = nStdPos / 2;
    int nByte = nStdPos % 2;
    if (bReverse)
        nReg = N / 2 - 1 - nReg;
    if (bSwap)
        nByte = 1 - nByte;
    return nReg * 2 + nByte;
}

// 0x11223344 as four bytes gives 11 22 33 44 with no flag, 22 11 44 33 with bSwap, 33 44 11 22
// with bReverse and 44 33 22 11 with both.
template <int N>
QByteArray ValueToBytes(quint64 nValue, bool bSwap, bool bReverse)
{
    QByteArray objBytes(N, '\0');
    for (int s = 0; s < N; ++s)
        objBytes[StreamPos<N>(s, bSwap, bReverse)] = char(nValue >> (8 * s));
    return objBytes;
}

template <int N>
quint64 BytesToValue(const QByteArray &objBytes, bool bSwap, bool bReverse)
{
    // The result 0 looks the same as a real zero; a caller that must tell them apart checks the
    // length first.
    if (objBytes.size() != N)
        return 0;
    quint64 nValue = 0;
    // The cast through quint8 keeps a byte of 0x80 or more from being sign-extended over the
    // higher bytes.
    for (int s = 0; s < N; ++s)
        nValue |= quint64(quint8(objBytes[StreamPos<N>(s, bSwap, bReverse)])) << (8 * s);
    return nValue;
}

QString ValueToCharText(quint64 nValue, int nBytes)
{
    // Filled from the top byte down: 0x4142 with two bytes gives "AB".
    QString strText(nBytes, QChar(0));
    for (int i = 0; i < nBytes; ++i)
        strText[i] = QChar(quint8(nValue >> (8 * (nBytes - 1 - i))));
    return strText;
}

} // namespace

quint16 BytesToUShort(const QByteArray &objBytes, quint16 nByteOrder)
{
    // A 16-bit value has one register, so there is no word order to apply.
    return quint16(BytesToValue<2>(objBytes, nByteOrder != 0, false));
}

QByteArray UShortToBytes(quint16 nValue, quint16 nByteOrder)
{
    return ValueToBytes<2>(nValue, nByteOrder != 0, false);
}

quint32 BytesToUInt32(const QByteArray &objBytes, quint16 nByteOrder, quint16 nWordOrder)
{
    return quint32(BytesToValue<4>(objBytes, nByteOrder != 0, nWordOrder != 0));
}

QByteArray UInt32ToBytes(quint32 nValue, quint16 nByteOrder, quint16 nWordOrder)
{
    return ValueToBytes<4>(nValue, nByteOrder != 0, nWordOrder != 0);
}

float BytesToFloat(const QByteArray &objBytes, quint16 nByteOrder, quint16 nWordOrder)
{
    // An array of the wrong length arrives here as the pattern 0 and so reads as 0.0.
    return BitCast<float>(BytesToUInt32(objBytes, nByteOrder, nWordOrder));
}

quint64 BytesToUInt64(const QByteArray &objBytes, quint16 nByteOrder, quint16 nWordOrder)
{
    return BytesToValue<8>(objBytes, nByteOrder != 0, nWordOrder != 0);
}

QByteArray UInt64ToBytes(quint64 nValue, quint16 nByteOrder, quint16 nWordOrder)
{
    return ValueToBytes<8>(nValue, nByteOrder != 0, nWordOrder != 0);
}

double BytesToDouble(const QByteArray &objBytes, quint16 nByteOrder, quint16 nWordOrder)
{
    return BitCast<double>(BytesToUInt64(objBytes, nByteOrder, nWordOrder));
}

QByteArray ReorderWordBytes(const QByteArray &objBytes, quint16 nSwap, quint16 nReverse)
{
    const int nSize = objBytes.size();
    // Empty, odd and longer arrays are not split into registers, so nReverse has no effect on
    // them.
    if (nSize == 0 || nSize > 8 || nSize % 2 != 0)
        return nSwap == 1 ? ReverseBytes(objBytes) : objBytes;

    QByteArray objOut(nSize, '\0');
    const int nRegs = nSize / 2;
    // With 01 02 03 04 05 06, nReverse alone gives 05 06 03 04 01 02; both flags give 06 05 04 03
    // 02 01.
    for (int nReg = 0; nReg < nRegs; ++nReg) {
        const int nOutReg = nReverse == 1 ? nRegs - 1 - nReg : nReg;
        for (int nByte = 0; nByte < 2; ++nByte) {
            const int nOutByte = nSwap == 1 ? 1 - nByte : nByte;
            objOut[nOutReg * 2 + nOutByte] = objBytes[nReg * 2 + nByte];
        }
    }
    return objOut;
}

QByteArray ReverseBytes(const QByteArray &objBytes)
{
    QByteArray objOut(objBytes.size(), '\0');
    std::reverse_copy(objBytes.cbegin(), objBytes.cend(), objOut.begin());
    return objOut;
}

QByteArray RemoveZeroBytes(const QByteArray &objBytes)
{
    QByteArray objOut;
    objOut.reserve(objBytes.size());
    for (char c : objBytes) {
        if (c != '\0')
            objOut.append(c);
    }
    return objOut;
}

void ZeroFillByteArray(QByteArray &objBytes)
{
    objBytes.fill('\0');
}

QString ByteArrayToHexStr(const QByteArray &objBytes)
{
    static const char s_szDigits[] = "0123456789ABCDEF";
    // Filled with blanks first, so the loop writes two digits per byte and the third place stays
    // as the separator, also after the last byte.
    QString strHex(objBytes.size() * 3, QLatin1Char(' '));
    for (int i = 0; i < objBytes.size(); ++i) {
        const quint8 nByte = quint8(objBytes[i]);
        strHex[3 * i] = QLatin1Char(s_szDigits[nByte >> 4]);
        strHex[3 * i + 1] = QLatin1Char(s_szDigits[nByte & 0x0F]);
    }
    return strHex;
}

QByteArray HexStrToByteArray(const QString &strHex)
{
    QString strText = strHex.trimmed();
    // Must come before the digit filter, which would keep the 0 of the prefix: "0x1F" would turn
    // into 01F and then into two bytes.
    strText.remove(QLatin1String("0X"), Qt::CaseInsensitive);

    QByteArray objDigits;
    objDigits.reserve(strText.size() + 1);
    for (QChar c : qAsConst(strText)) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))
            objDigits.append(char(u));
    }
    // "ABC" becomes 0ABC, so the bytes 0A BC.
    if (objDigits.size() % 2 != 0)
        objDigits.prepend('0');
    return QByteArray::fromHex(objDigits);
}

int HexDigitValue(ushort nChar)
{
    if (nChar >= '0' && nChar <= '9')
        return nChar - '0';
    if (nChar >= 'a' && nChar <= 'f')
        return nChar - 'a' + 10;
    if (nChar >= 'A' && nChar <= 'F')
        return nChar - 'A' + 10;
    return -1;
}

QString UShortToCharText(quint16 nValue)
{
    return ValueToCharText(nValue, 2);
}

QString UInt32ToCharText(quint32 nValue)
{
    return ValueToCharText(nValue, 4);
}

QString UInt64ToCharText(quint64 nValue)
{
    return ValueToCharText(nValue, 8);
}
