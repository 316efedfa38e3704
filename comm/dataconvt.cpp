/*
 * Converts the register bytes of a point to display text and display text back to register bytes,
 * as the point's configuration directs. Reading enters at ConvertDataFromNetBytes, which branches
 * on PrtcTYPE and then mostly on ShowType; integers are reduced to a raw bit pattern, then
 * sign-extended, scaled and formatted. Writing enters at ConvertDataFromStringToNet, which
 * branches on ShowType first, parses the text, undoes the scaling, checks the range and places the
 * bits. A read refused for its configuration gives the text "ERROR", a refused write an empty
 * array. Nothing is remembered between calls.
 */
#include "comm/dataconvt.h"

#include "app/byteorder.h"
#include "app/utility.h"
#include "comm/modbuscodec.h"

#include <QDateTime>
#include <QDebug>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

namespace data_convt {

namespace {

// The digits of the magnitude, a minus sign before them when bNegative.
QString MagnitudeText(quint64 nMagnitude, bool bNegative)
{
    // Filled from the back, as the division yields the last digit first. The longest text is 20
    // digits and a sign, so 24 characters suffice.
    QChar arrText[24];
    int nPos = 24;
    // The loop body runs once even for 0, which therefore gives "0" and not an empty text.
    do {
        arrText[--nPos] = QLatin1Char(char('0' + nMagnitude % 10));
        nMagnitude /= 10;
    } while (nMagnitude != 0);
    if (bNegative)
        arrText[--nPos] = QLatin1Char('-');
    return QString(arrText + nPos, 24 - nPos);
}

} // namespace

QString DecimalText(quint64 nValue)
{
    return MagnitudeText(nValue, false);
}

QString DecimalText(qint64 nValue)
{
    // The magnitude unsigned: the lowest value has no positive counterpart.
    return nValue < 0 ? MagnitudeText(quint64(0) - quint64(nValue), true) : MagnitudeText(quint64(nValue), false);
}

namespace {

// Exact integer arithmetic for the write path: a 64-bit value minus an offset
// and the range checks of every width fit without overflow.
__extension__ typedef __int128 Int128;

// Doubles as the failure mark: DecTextToLabel and IsConversionError recognise a failed read by
// comparing with this text.
const QString s_strError = QStringLiteral("ERROR");
// Shown for a value without a label; UnlabelledEnumNumber compares with it, so both must use this
// one constant.
const QString s_strNoLabel = QStringLiteral("null");
const QString s_strTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// Writes that scale refuse gains below 1e-6 taken in single precision.
constexpr double s_fMinWriteGain = 9.999999974752427e-7;

// nNumber is the configuration value that caused the refusal, such as the size or the last bit of
// a field. The write path calls this directly and returns an empty array; the read path goes
// through CfgError, which adds the error text.
void LogCfgError(const char *szConversion, const char *szReason, const DEVICE_DATA_PARA_S &stData, qint64 nNumber)
{
    qDebug().noquote() << QStringLiteral("%1 %2 \"%3\" %4")
                              .arg(QLatin1String(szConversion), QLatin1String(szReason), stData.Name,
                                   QString::number(nNumber));
}

QString CfgError(const char *szConversion, const char *szReason, const DEVICE_DATA_PARA_S &stData, qint64 nNumber)
{
    LogCfgError(szConversion, szReason, stData, nNumber);
    return s_strError;
}

// The tolerance only admits 1 and its closest neighbours, so 1.000001 takes the scaled path. A NaN
// gain gives false, since comparisons with NaN fail.
bool IsUnitGain(double fGain)
{
    return std::fabs(fGain - 1.0) < std::numeric_limits<double>::epsilon();
}

// Counted in registers of 16 bits: these sizes form one 16, 32 or 64-bit number with a byte and
// word order.
bool IsWholeSize(quint16 nSize)
{
    return nSize == 1 || nSize == 2 || nSize == 4;
}

// A point whose BitNum reaches its register bits is a whole value, and for Size 1, 2 and 4 its
// BitOffset is then not used. Size 1 with BitNum 4 is a field; with BitNum 16 it is not.
bool IsBitField(const DEVICE_DATA_PARA_S &stData)
{
    return stData.BitNum < 16 * stData.Size;
}

// The bits travel in a quint64, hence the limit of 64. With Size 2 and BitNum 4, a BitOffset of 28
// ends at bit 32 and passes, while 29 is refused. GatherBits and PlaceBits index bytes without
// checks of their own and need this to have passed.
bool IsFieldInsideRegisters(const DEVICE_DATA_PARA_S &stData)
{
    return stData.BitNum <= 64 && stData.BitOffset + stData.BitNum <= 16 * stData.Size;
}

// Width of the integer a text of the point is read as: Size 4 and the sizes
// without a fixed width take 64 bits.
int RegisterWidth(quint16 nSize)
{
    return nSize == 1 ? 16 : nSize == 2 ? 32 : 64;
}

// A shift by 64 is undefined in C++, so the full mask is a case of its own. LowBits(4) is 15 and
// LowBits(0) is 0.
quint64 LowBits(int nWidth)
{
    return nWidth >= 64 ? ~quint64(0) : (quint64(1) << nWidth) - 1;
}

// Shifting by the full width or more is undefined in C++; here and in ShiftRight it gives 0, as if
// all bits had moved out.
quint64 ShiftLeft(quint64 nValue, int nBits)
{
    return nBits >= 64 ? 0 : nValue << nBits;
}

quint64 ShiftRight(quint64 nValue, int nBits)
{
    return nBits >= 64 ? 0 : nValue >> nBits;
}

// Reads the low nWidth bits as two's complement. With nWidth 4 and the bits 1010: 10 xor 8 is 2,
// and 2 - 8 is -6. Positive patterns come back unchanged, as the xor adds the 8 that is then taken
// off. Width 0 is answered first because it has no sign bit to shift to.
qint64 SignExtend(quint64 nBits, int nWidth)
{
    if (nWidth <= 0)
        return 0;
    if (nWidth >= 64)
        return qint64(nBits);
    const quint64 nSign = quint64(1) << (nWidth - 1);
    return qint64(((nBits & LowBits(nWidth)) ^ nSign) - nSign);
}

// Converts toward zero and clamps to the limits of the type. Converting a double outside the
// target's range is undefined in C++, so the range checks must stay ahead of the final cast; NaN
// becomes 0.
template <typename T>
T SaturateTo(double fValue)
{
    if (std::isnan(fValue))
        return 0;
    // The limit is the maximum plus one, a power of two that a double holds exactly. The maximum
    // of a 64-bit type is not exact as a double and would let 2^63 or 2^64 through.
    const double fUpper = std::ldexp(1.0, std::numeric_limits<T>::digits);
    if (fValue >= fUpper)
        return std::numeric_limits<T>::max();
    if (fValue <= -fUpper || (!std::numeric_limits<T>::is_signed && fValue < 0))
        return std::numeric_limits<T>::min();
    return T(fValue);
}

// Shown value = raw × Gain + Offset in the integer width of the point. A gain
// of 1 adds the integer part of the offset with wrap-around; otherwise the
// product is truncated, saturating at the width (16-bit results through 32
// bits, so they wrap like the gain-1 path).
template <typename T>
T ApplyGainOffset(T nValue, double fGain, double fOffset)
{
    // The sum is formed in unsigned 64-bit arithmetic, where wrap-around is defined, and then cut
    // to the type. An unsigned 16-bit 65535 with offset 2 shows 1; an offset of -1.7 counts as -1.
    if (IsUnitGain(fGain))
        return T(quint64(nValue) + quint64(SaturateTo<qint64>(std::trunc(fOffset))));
    const double fScaled = double(nValue) * fGain + fOffset;
    // An unsigned 16-bit raw value of 40000 with gain 2 gives 80000, which fits 32 bits and is
    // then cut to 14464. A 32-bit point would stop at its largest value instead.
    if constexpr (sizeof(T) == 2)
        return T(SaturateTo<qint32>(fScaled));
    else
        return SaturateTo<T>(fScaled);
}

// ---- register data to text ------------------------------------------------

enum class RawError { None, Length, Size, Field };

// The bits a read shows: the bit field moved down to bit 0, or the whole value.
struct RawValue
{
    quint64 nBits = 0;
    // Number of meaningful bits in nBits, from which SignExtend finds the sign bit; the bits above
    // are 0.
    int nWidth = 0;
};

// Callers check both the size and the byte count first, so the default branch only meets Size 4
// with 8 bytes.
quint64 AssembleWhole(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes)
{
    switch (stData.Size) {
    case 1:
        return BytesToUShort(objBytes, stData.ByteOder);
    case 2:
        return BytesToUInt32(objBytes, stData.ByteOder, stData.WordOder);
    default:
        return BytesToUInt64(objBytes, stData.ByteOder, stData.WordOder);
    }
}

// Points of other sizes number their bits from the least significant bit of
// the last byte received, whatever the byte and word order.
quint64 GatherBits(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes)
{
    // Bit 0 is the lowest bit of the last byte. For Size 3, six bytes, and BitOffset 8, the first
    // bit read is the lowest bit of byte 5 - 1 = 4, and it becomes bit 0 of the result.
    const int nLast = objBytes.size() - 1;
    quint64 nValue = 0;
    for (int k = 0; k < stData.BitNum; ++k) {
        const int nBit = stData.BitOffset + k;
        if ((quint8(objBytes[nLast - nBit / 8]) >> (nBit % 8)) & 1)
            nValue |= quint64(1) << k;
    }
    return nValue;
}

// bAnySize lets a point of a size other than 1, 2 or 4 be read as its bits
// even when they are not a bit field (the Binary display).
RawError ReadRawValue(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes, bool bAnySize, RawValue &stValue)
{
    // Size counts registers of two bytes. This check comes first because the code below indexes
    // the bytes by the configured size and not by the length received.
    if (objBytes.size() != 2 * stData.Size)
        return RawError::Length;
    const bool bField = IsBitField(stData);
    if (IsWholeSize(stData.Size)) {
        const quint64 nWhole = AssembleWhole(stData, objBytes);
        if (!bField) {
            stValue = {nWhole, 16 * stData.Size};
            return RawError::None;
        }
        if (!IsFieldInsideRegisters(stData))
            return RawError::Field;
        // Whole 0xABCD with BitOffset 4 and BitNum 8: the shift gives 0xABC and the mask leaves
        // 0xBC. The width stored is that of the field, so a signed field takes its sign from its
        // own top bit.
        stValue = {ShiftRight(nWhole, stData.BitOffset) & LowBits(stData.BitNum), stData.BitNum};
        return RawError::None;
    }
    if (!bField && !bAnySize)
        return RawError::Size;
    // This also limits the Binary display of a point that is no field. With BitOffset 0, Size 3
    // passes at BitNum 48; Size 5 with 80 bits is refused, as the value would not fit 64 bits.
    if (!IsFieldInsideRegisters(stData))
        return RawError::Field;
    stValue = {GatherBits(stData, objBytes), stData.BitNum};
    return RawError::None;
}

// Wrong size and wrong field are configuration errors and are logged. A byte count that does not
// match takes the default branch and gives the error text without a log line.
QString RawErrorText(RawError enError, const char *szConversion, const DEVICE_DATA_PARA_S &stData)
{
    switch (enError) {
    case RawError::Size:
        return CfgError(szConversion, "Invalid Data Size Cfg:", stData, stData.Size);
    case RawError::Field:
        return CfgError(szConversion, "Invalid Bit Field Cfg:", stData, stData.BitOffset + stData.BitNum);
    default:
        return s_strError;
    }
}

// Brings a string of binary digits to exactly nWidth digits and groups them in fours from the
// right. Short texts get leading zeros; long ones lose their leading digits. A width below 1 is
// raised to 1, so the result is never empty.
QString FormatDigits(QString strDigits, int nWidth)
{
    nWidth = qMax(nWidth, 1);
    if (strDigits.size() < nWidth)
        strDigits.prepend(QString(nWidth - strDigits.size(), QLatin1Char('0')));
    else
        strDigits = strDigits.right(nWidth);

    QString strText;
    strText.reserve(nWidth + nWidth / 4);
    // The first group takes the remainder, so the later ones are full: "101101" at width 6 becomes
    // "10 1101". For a multiple of 4 it must be 4 and not 0, or the text would start with a blank.
    const int nHead = nWidth % 4 == 0 ? 4 : nWidth % 4;
    strText += strDigits.leftRef(nHead);
    for (int i = nHead; i < nWidth; i += 4) {
        strText += QLatin1Char(' ');
        strText += strDigits.midRef(i, 4);
    }
    return strText;
}

// Gives all 64 digits, highest bit first, and leaves the cut to the wanted width to FormatDigits.
QString ValueDigits(quint64 nValue)
{
    QString strDigits(64, QLatin1Char('0'));
    for (int i = 0; i < 64; ++i) {
        if ((nValue >> (63 - i)) & 1)
            strDigits[i] = QLatin1Char('1');
    }
    return strDigits;
}

QString ConvertDataFromPrtcToBinaryString(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes)
{
    // Bit blocks are formatted straight from the bytes. They must branch off before ReadRawValue,
    // which would demand exactly two bytes for each register of Size.
    if (IsBitBlock(stData.BLOCK))
        return ConvertBytesToBinaryString(objBytes, stData.BitNum);
    RawValue stValue;
    const RawError enError = ReadRawValue(stData, objBytes, true, stValue);
    if (enError != RawError::None)
        return RawErrorText(enError, "data_convt::ConvertDataFromPrtcToBinaryString", stData);
    // The digit count follows BitNum, not the width read: Size 1 with BitNum 20 shows four extra
    // leading zeros.
    return FormatDigits(ValueDigits(stValue.nBits), stData.BitNum);
}

// Scales in double without returning to the integer width, so the result neither wraps nor
// saturates as the DEC display does. A signed register 0xFFFF with gain 0.1, offset 0 and PointNum
// 1 reads "-0.1". Raw values beyond 2^53 may lose their lowest digits in the double.
QString IntegerToFloatString(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes, bool bSigned)
{
    RawValue stValue;
    const RawError enError = ReadRawValue(stData, objBytes, false, stValue);
    if (enError != RawError::None) {
        return RawErrorText(enError,
                            bSigned ? "data_convt::ConvertDataFromPrtcINTToFloatString"
                                    : "data_convt::ConvertDataFromPrtcUINTToFloatString",
                            stData);
    }
    const double fRaw = bSigned ? double(SignExtend(stValue.nBits, stValue.nWidth)) : double(stValue.nBits);
    return QString::number(fRaw * stData.Gain + stData.Offset, 'f', stData.PointNum);
}

// Scales in the integer width of the registers, even when the raw value is a narrower field. A
// signed 4-bit field in one register is extended to, say, -6 and then scaled as a 16-bit number,
// so a result outside 4 bits still shows in full.
QString IntegerToDecString(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes, bool bSigned)
{
    RawValue stValue;
    const RawError enError = ReadRawValue(stData, objBytes, false, stValue);
    if (enError != RawError::None) {
        return RawErrorText(enError,
                            bSigned ? "data_convt::ConvertDataFromPrtcINTToINTDECString"
                                    : "data_convt::ConvertDataFromPrtcUINTToINTDECString",
                            stData);
    }
    const double fGain = stData.Gain;
    const double fOffset = stData.Offset;
    if (bSigned) {
        const qint64 nValue = SignExtend(stValue.nBits, stValue.nWidth);
        switch (RegisterWidth(stData.Size)) {
        case 16:
            // The cast to 64 bits picks the signed DecimalText; a 16 or 32-bit argument would
            // match both overloads equally well and not compile.
            return DecimalText(qint64(ApplyGainOffset<qint16>(qint16(nValue), fGain, fOffset)));
        case 32:
            return DecimalText(qint64(ApplyGainOffset<qint32>(qint32(nValue), fGain, fOffset)));
        default:
            return DecimalText(ApplyGainOffset<qint64>(nValue, fGain, fOffset));
        }
    }
    // Unsigned values need no extension, as the bits above the field are already 0.
    switch (RegisterWidth(stData.Size)) {
    case 16:
        return DecimalText(quint64(ApplyGainOffset<quint16>(quint16(stValue.nBits), fGain, fOffset)));
    case 32:
        return DecimalText(quint64(ApplyGainOffset<quint32>(quint32(stValue.nBits), fGain, fOffset)));
    default:
        return DecimalText(ApplyGainOffset<quint64>(stValue.nBits, fGain, fOffset));
    }
}

// The register bits as they are: no bit field, no scaling.
QString IntegerToHexString(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes, bool bSigned)
{
    if (!IsWholeSize(stData.Size)) {
        return CfgError(bSigned ? "data_convt::ConvertDataFromPrtcINTToINTHEXString"
                                : "data_convt::ConvertDataFromPrtcUINTToINTHEXString",
                        "Invalid Data Size Cfg:", stData, stData.Size);
    }
    if (objBytes.size() != 2 * stData.Size)
        return s_strError;
    // Four digits for each register, with leading zeros: 0x1A in one register shows "0X001A".
    return QStringLiteral("0X%1").arg(AssembleWhole(stData, objBytes), 4 * stData.Size, 16, QLatin1Char('0')).toUpper();
}

QString ConvertDataFromPrtcUINTToRealString(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes)
{
    RawValue stValue;
    const RawError enError = ReadRawValue(stData, objBytes, false, stValue);
    if (enError != RawError::None)
        return RawErrorText(enError, "data_convt::ConvertDataFromPrtcUINTToRealString", stData);
    // The register size picks the character text, also for a bit field, which has already been
    // moved down to bit 0. A field in a size other than 1 or 2 goes through the 64-bit text.
    switch (stData.Size) {
    case 1:
        return UShortToCharText(quint16(stValue.nBits));
    case 2:
        return UInt32ToCharText(quint32(stValue.nBits));
    default:
        return UInt64ToCharText(stValue.nBits);
    }
}

// Needs a point of exactly two registers and gives the error text without a log line otherwise.
// The seconds are unsigned, so the range runs from 1970 into 2106; bit field, Gain and Offset are
// not applied. ConvertDataFromTimeText is the way back and also works in local time.
QString EpochToTimeText(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes)
{
    if (stData.Size != 2 || objBytes.size() != 4)
        return s_strError;
    const quint32 nSecs = BytesToUInt32(objBytes, stData.ByteOder, stData.WordOder);
    return SecsToTimeText(nSecs, Qt::LocalTime);
}

// The label of the value the DEC display shows.
QString DecTextToLabel(const DEVICE_DATA_PARA_S &stData, const QString &strDec)
{
    // A failed read must stay recognisable as one, so it is passed on before the lookup could turn
    // it into "null".
    if (strDec == s_strError)
        return strDec;
    bool bOk = false;
    // Labels are looked up by the scaled value, not the raw one. A number outside 32 bits does not
    // parse here and ends as "null"; of two items with the same value the first wins.
    const int nValue = strDec.toInt(&bOk);
    if (bOk) {
        for (const DATA_ENUM_ITEM_S &stItem : stData.ENUMS) {
            if (stItem.Value == nValue)
                return stItem.Name;
        }
    }
    return s_strNoLabel;
}

QString ConvertDataFromPrtcINT(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes)
{
    switch (stData.ShowType) {
    case SHOW_TYPE_FLOAT:
        return IntegerToFloatString(stData, objBytes, true);
    case SHOW_TYPE_BINARY:
        return ConvertDataFromPrtcToBinaryString(stData, objBytes);
    case SHOW_TYPE_DEC:
        return IntegerToDecString(stData, objBytes, true);
    case SHOW_TYPE_HEX:
        return IntegerToHexString(stData, objBytes, true);
    case SHOW_TYPE_ENUM:
        // The lookup works on the DEC text, so labels and the DEC display cannot disagree about
        // the number.
        return DecTextToLabel(stData, IntegerToDecString(stData, objBytes, true));
    default:
        return CfgError("data_convt::ConvertDataFromPrtcINT", "Invalid Show Type Cfg:", stData, stData.ShowType);
    }
}

QString ConvertDataFromPrtcUINT(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes)
{
    switch (stData.ShowType) {
    case SHOW_TYPE_FLOAT:
        return IntegerToFloatString(stData, objBytes, false);
    case SHOW_TYPE_BINARY:
        return ConvertDataFromPrtcToBinaryString(stData, objBytes);
    case SHOW_TYPE_DEC:
        return IntegerToDecString(stData, objBytes, false);
    case SHOW_TYPE_HEX:
        return IntegerToHexString(stData, objBytes, false);
    case SHOW_TYPE_STRING:
        return ConvertDataFromPrtcUINTToRealString(stData, objBytes);
    case SHOW_TYPE_EPOCH_SEC:
        return EpochToTimeText(stData, objBytes);
    case SHOW_TYPE_ENUM:
        return DecTextToLabel(stData, IntegerToDecString(stData, objBytes, false));
    default:
        return CfgError("data_convt::ConvertDataFromPrtcUINT", "Invalid Show Type Cfg:", stData, stData.ShowType);
    }
}

// Does not look at ShowType: a float point is shown as a decimal number with PointNum places. A
// byte count that differs from Size gives the error text silently, while a Size that is neither 2
// nor 4 registers is logged.
QString ConvertDataFromPrtcFLOAT(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes)
{
    if (objBytes.size() != 2 * stData.Size)
        return s_strError;
    double fValue;
    if (objBytes.size() == 4) {
        const float fRaw = BytesToFloat(objBytes, stData.ByteOder, stData.WordOder);
        // The scaling runs in double, then is rounded back to single precision, so the text shows
        // a value a float can hold.
        fValue = float(double(fRaw) * stData.Gain + stData.Offset);
    } else if (objBytes.size() == 8) {
        fValue = stData.Gain * BytesToDouble(objBytes, stData.ByteOder, stData.WordOder) + stData.Offset;
    } else {
        return CfgError("data_convt::ConvertDataFromPrtcFLOAT", "Invalid Bytes Size Cfg:", stData, objBytes.size());
    }
    return QString::number(fValue, 'f', stData.PointNum);
}

QString ConvertDataFromPrtcBYTE(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes)
{
    switch (stData.ShowType) {
    case SHOW_TYPE_BYTES:
        return ByteArrayToHexStr(objBytes);
    case SHOW_TYPE_STRING:
        // Registers supply bytes in pairs. An odd count gives an empty text, which
        // IsConversionError does not take for an error.
        if (objBytes.size() % 2 != 0)
            return QString();
        return QString::fromUtf8(RemoveZeroBytes(stData.ByteOder != 0 ? ReverseBytes(objBytes) : objBytes));
    default:
        return CfgError("data_convt::ConvertDataFromPrtcBYTE", "Invalid Show Type Cfg:", stData, stData.ShowType);
    }
}

// ---- text to register data ------------------------------------------------

bool IsWritableScale(const DEVICE_DATA_PARA_S &stData)
{
    // Every scaled write divides by Gain, so zero and very small gains are refused here, as are
    // NaN and infinite settings. Negative gains pass. Reads do not ask this, so a point may be
    // readable and still refuse writes.
    return std::isfinite(stData.Gain) && std::isfinite(stData.Offset) && std::fabs(stData.Gain) >= s_fMinWriteGain;
}

// Width of the integer a write places: the bit field, or the whole value of
// Size 1, 2 or 4. bAnySize accepts the bits of a point of another size that
// is not a bit field (the Binary display). False, with a log line, for a
// configuration that cannot be written.
bool GetWriteWidth(const DEVICE_DATA_PARA_S &stData, bool bAnySize, const char *szConversion, int &nWidth)
{
    // Size 1 with BitNum 4 gives width 4. Size 3 with BitNum 48 is no field: it gives 48 with
    // bAnySize and is refused below without it. nWidth is set only when the result is true.
    if (IsBitField(stData) || (bAnySize && !IsWholeSize(stData.Size))) {
        if (!IsFieldInsideRegisters(stData)) {
            LogCfgError(szConversion, "Error Bit Field Cfg:", stData, stData.BitOffset + stData.BitNum);
            return false;
        }
        nWidth = stData.BitNum;
        return true;
    }
    if (!IsWholeSize(stData.Size)) {
        LogCfgError(szConversion, "Error Data Conveter:", stData, stData.Size);
        return false;
    }
    nWidth = 16 * stData.Size;
    return true;
}

// The two's complement pattern of a raw value that fits nWidth bits.
std::optional<quint64> FitToWidth(Int128 nRaw, int nWidth, bool bSigned)
{
    // Values out of range are refused, not cut, so a write never sends a different number than the
    // one computed. Width 4 takes -8 to 7 signed and 0 to 15 unsigned; -6 becomes the pattern
    // 1010. A field of no bits accepts only 0.
    if (nWidth <= 0)
        return nRaw == 0 ? std::optional<quint64>(0) : std::nullopt;
    const Int128 nLow = bSigned ? -(Int128(1) << (nWidth - 1)) : Int128(0);
    // With 64 bits the unsigned limit needs 2^64 as an intermediate value, which is why the
    // arithmetic is 128 bits wide.
    const Int128 nHigh = bSigned ? (Int128(1) << (nWidth - 1)) - 1 : (Int128(1) << nWidth) - 1;
    if (nRaw < nLow || nRaw > nHigh)
        return std::nullopt;
    return quint64(nRaw) & LowBits(nWidth);
}

// An integral double as an exact integer; nothing for NaN or far beyond 64 bits.
std::optional<Int128> WholeNumber(double fValue)
{
    // Written as a negated comparison so that NaN, which fails it, is refused too. The limit of
    // 2^100 keeps the cast within 128 bits; the point's own range is checked later in FitToWidth.
    // The cast drops a fraction, so callers round or truncate first.
    if (!(std::fabs(fValue) < 0x1p100))
        return std::nullopt;
    return Int128(fValue);
}

// Undoes the gain-1 path of ApplyGainOffset, which also uses the truncated offset: text value 10
// with offset 2.9 gives 8, and with offset -2.9 gives 12.
std::optional<Int128> SubtractOffsetIntegerPart(Int128 nValue, double fOffset)
{
    const std::optional<Int128> nOffset = WholeNumber(std::trunc(fOffset));
    if (!nOffset)
        return std::nullopt;
    return nValue - *nOffset;
}

// Puts the pattern at BitOffset of a zeroed value for a bit field, or as the
// whole value, in the point's byte and word order. Points of other sizes get
// their bits placed in Size × 2 bytes numbered from the last byte, the mirror
// of GatherBits.
QByteArray PlaceBits(const DEVICE_DATA_PARA_S &stData, quint64 nBits)
{
    if (IsWholeSize(stData.Size)) {
        // The pattern 0xBC with BitOffset 4 in one register becomes 0x0BC0; the bits outside the
        // field are sent as 0.
        const quint64 nValue = IsBitField(stData) ? ShiftLeft(nBits, stData.BitOffset) : nBits;
        switch (stData.Size) {
        case 1:
            return UShortToBytes(quint16(nValue), stData.ByteOder);
        case 2:
            return UInt32ToBytes(quint32(nValue), stData.ByteOder, stData.WordOder);
        default:
            return UInt64ToBytes(nValue, stData.ByteOder, stData.WordOder);
        }
    }
    // Built with bit 0 in the first byte and reversed at the end. For Size 3 and BitOffset 8 the
    // lowest bit goes to byte 1, and the reversal moves it to byte 4, where GatherBits looks for
    // it. ByteOder and WordOder play no part for these sizes.
    QByteArray objBytes(2 * stData.Size, '\0');
    for (int k = 0; k < stData.BitNum; ++k) {
        if ((nBits >> k) & 1) {
            const int nBit = stData.BitOffset + k;
            objBytes[nBit / 8] = char(objBytes[nBit / 8] | (1 << (nBit % 8)));
        }
    }
    return ReverseBytes(objBytes);
}

// Last step of the integer and binary writes. An empty nRaw stands for a failed computation before
// it and, like a value out of range, turns into the empty array that tells the caller nothing can
// be written.
QByteArray PlaceRawValue(const DEVICE_DATA_PARA_S &stData, const std::optional<Int128> &nRaw, int nWidth, bool bSigned)
{
    if (!nRaw)
        return QByteArray();
    const std::optional<quint64> nBits = FitToWidth(*nRaw, nWidth, bSigned);
    return nBits ? PlaceBits(stData, *nBits) : QByteArray();
}

// A DEC or HEX text as an integer of the point's register width.
std::optional<Int128> ParseIntegerText(const QString &strValue, int nBase, bool bSigned, int nRegWidth)
{
    bool bOk = false;
    if (bSigned) {
        const qlonglong nValue = strValue.toLongLong(&bOk, nBase);
        // For 16 bits the limit is 32767, and the lower bound below becomes -32767 - 1 = -32768.
        // Forming it from the positive limit avoids an overflow at 64 bits. The text is held to
        // the register width here; a narrower field is checked after scaling, in FitToWidth.
        const qlonglong nLimit = nRegWidth >= 64 ? std::numeric_limits<qlonglong>::max() : qlonglong(LowBits(nRegWidth - 1));
        if (!bOk || nValue > nLimit || nValue < -nLimit - 1)
            return std::nullopt;
        return Int128(nValue);
    }
    const qulonglong nValue = strValue.toULongLong(&bOk, nBase);
    if (!bOk || nValue > LowBits(nRegWidth))
        return std::nullopt;
    return Int128(nValue);
}

// Float display of INT and UINT points: raw = (value - Offset) / Gain to the
// nearest integer, halves away from zero.
QByteArray FloatTextToInteger(const DEVICE_DATA_PARA_S &stData, const QString &strValue, bool bSigned)
{
    int nWidth = 0;
    if (!GetWriteWidth(stData, false,
                       bSigned ? "data_convt::ConvertDataFromFloatStringToIntData"
                               : "data_convt::ConvertDataFromFloatStringToUintData",
                       nWidth))
        return QByteArray();
    if (!IsWritableScale(stData))
        return QByteArray();
    bool bOk = false;
    const double fValue = strValue.toDouble(&bOk);
    if (!bOk || !std::isfinite(fValue))
        return QByteArray();
    // Rounding is needed because the division is rarely exact: "12.3" with gain 0.1 may come out
    // just beside 123, and truncation could then send 122.
    const double fRaw = (fValue - stData.Offset) / stData.Gain;
    return PlaceRawValue(stData, WholeNumber(std::round(fRaw)), nWidth, bSigned);
}

// Writes a float or a double according to Size, so a size of two or four registers is required.
// The inverse scaling runs in double for both. Texts that do not parse, NaN and infinity are
// refused, as is a result that is no longer finite.
QByteArray ConvertDataFromFloatStringToFloatData(const DEVICE_DATA_PARA_S &stData, const QString &strValue)
{
    if (stData.Size != 2 && stData.Size != 4) {
        LogCfgError("data_convt::ConvertDataFromFloatStringToFloatData", "Error Data Conveter:", stData,
                    2 * stData.Size);
        return QByteArray();
    }
    if (!IsWritableScale(stData))
        return QByteArray();
    bool bOk = false;
    if (stData.Size == 2) {
        const float fValue = strValue.toFloat(&bOk);
        if (!bOk || !std::isfinite(fValue))
            return QByteArray();
        const double fRaw = (double(fValue) - stData.Offset) / stData.Gain;
        // A gain below 1 can enlarge the raw value beyond what a float holds, for example 1e38
        // divided by 0.01. This is checked before the narrowing cast.
        if (!std::isfinite(fRaw) || std::fabs(fRaw) > FLT_MAX)
            return QByteArray();
        return UInt32ToBytes(BitCast<quint32>(float(fRaw)), stData.ByteOder, stData.WordOder);
    }
    const double fValue = strValue.toDouble(&bOk);
    if (!bOk || !std::isfinite(fValue))
        return QByteArray();
    const double fRaw = (fValue - stData.Offset) / stData.Gain;
    if (!std::isfinite(fRaw))
        return QByteArray();
    return UInt64ToBytes(BitCast<quint64>(fRaw), stData.ByteOder, stData.WordOder);
}

QByteArray ConvertDataFromFloatString(const DEVICE_DATA_PARA_S &stData, const QString &strValue)
{
    switch (stData.PrtcTYPE) {
    case PRTC_TYPE_INT:
        return FloatTextToInteger(stData, strValue, true);
    case PRTC_TYPE_UINT:
        return FloatTextToInteger(stData, strValue, false);
    case PRTC_TYPE_FLOAT:
        return ConvertDataFromFloatStringToFloatData(stData, strValue);
    default:
        LogCfgError("data_convt::ConvertDataFromFloatString", "Error Data PrtcType:", stData, stData.PrtcTYPE);
        return QByteArray();
    }
}

// Signed decimal text; the inverse scaling uses the exact offset.
QByteArray ConvertDataFromINTStringToIntData(const DEVICE_DATA_PARA_S &stData, const QString &strValue)
{
    int nWidth = 0;
    if (!GetWriteWidth(stData, false, "data_convt::ConvertDataFromINTStringToIntData", nWidth))
        return QByteArray();
    if (!IsWritableScale(stData))
        return QByteArray();
    const std::optional<Int128> nValue = ParseIntegerText(strValue, 10, true, RegisterWidth(stData.Size));
    if (!nValue)
        return QByteArray();
    // With gain 1 the subtraction stays in exact integers. Going through double would change
    // 64-bit values beyond 2^53.
    if (IsUnitGain(stData.Gain))
        return PlaceRawValue(stData, SubtractOffsetIntegerPart(*nValue, stData.Offset), nWidth, true);
    // Truncates, unlike the float display, which rounds. With gain 10 and offset 5, "47" gives 4.2
    // and sends 4, which reads back as 45. The range check on the raw value follows in
    // PlaceRawValue.
    const double fRaw = std::trunc((double(qint64(*nValue)) - stData.Offset) / stData.Gain);
    return PlaceRawValue(stData, WholeNumber(fRaw), nWidth, true);
}

// Unsigned decimal or hexadecimal text (a HEX text is the unsigned pattern
// also for INT points); only the integer part of the offset applies.
QByteArray ConvertDataFromINTStringToUintData(const DEVICE_DATA_PARA_S &stData, const QString &strValue, int nBase)
{
    int nWidth = 0;
    if (!GetWriteWidth(stData, false, "data_convt::ConvertDataFromINTStringToUintData", nWidth))
        return QByteArray();
    if (!IsWritableScale(stData))
        return QByteArray();
    const std::optional<Int128> nValue = ParseIntegerText(strValue, nBase, false, RegisterWidth(stData.Size));
    if (!nValue)
        return QByteArray();
    // The offset is cut to its integer part before the division: with gain 2 and offset 1.5, "11"
    // gives 10 and then 5. With gain 1 and offset 10, "5" gives -5, which an unsigned width
    // refuses.
    const std::optional<Int128> nDiff = SubtractOffsetIntegerPart(*nValue, stData.Offset);
    // An empty nDiff is handed on as it is; PlaceRawValue turns it into a refusal, so the division
    // below always has a value.
    if (!nDiff || IsUnitGain(stData.Gain))
        return PlaceRawValue(stData, nDiff, nWidth, false);
    return PlaceRawValue(stData, WholeNumber(std::trunc(double(*nDiff) / stData.Gain)), nWidth, false);
}

QByteArray ConvertDataFromINTString(const DEVICE_DATA_PARA_S &stData, const QString &strValue, int nBase)
{
    switch (stData.PrtcTYPE) {
    case PRTC_TYPE_INT:
        // A HEX text for an INT point must take the unsigned way: "FFFF" in one register exceeds
        // the signed limit of 32767 but is the valid pattern of -1.
        return nBase == 10 ? ConvertDataFromINTStringToIntData(stData, strValue)
                           : ConvertDataFromINTStringToUintData(stData, strValue, nBase);
    case PRTC_TYPE_UINT:
        return ConvertDataFromINTStringToUintData(stData, strValue, nBase);
    default:
        LogCfgError("data_convt::ConvertDataFromINTString", "Error Data Prtc Type:", stData, stData.PrtcTYPE);
        return QByteArray();
    }
}

// Packs the digits eight to a byte, first digit highest, and skips every other character, so the
// grouping blanks of the display may stay in. A text without digits gives an empty array.
QByteArray ConvertBinaryStringToBytes(const QString &strValue)
{
    QByteArray objDigits;
    for (QChar c : strValue) {
        if (c == QLatin1Char('0') || c == QLatin1Char('1'))
            objDigits.append(char(c.unicode()));
    }
    // Filling up on the left keeps the value: "1 0000 0001" has nine digits, gets seven zeros and
    // becomes the bytes 01 01.
    if (objDigits.size() % 8 != 0)
        objDigits.prepend(QByteArray(8 - objDigits.size() % 8, '0'));

    QByteArray objBytes(objDigits.size() / 8, '\0');
    for (int i = 0; i < objDigits.size(); ++i) {
        if (objDigits[i] == '1')
            objBytes[i / 8] = char(objBytes[i / 8] | (0x80 >> (i % 8)));
    }
    return objBytes;
}

QByteArray ConvertDataFromBinaryString(const DEVICE_DATA_PARA_S &stData, const QString &strValue)
{
    // Bit blocks take the digits as bytes and must leave before GetWriteWidth, since the register
    // size does not bound them. The text's own length decides how many bytes result.
    if (IsBitBlock(stData.BLOCK))
        return ConvertBinaryStringToBytes(strValue);
    int nWidth = 0;
    if (!GetWriteWidth(stData, true, "data_convt::ConvertDataFromBinaryString", nWidth))
        return QByteArray();

    bool bAnyDigit = false;
    int nSignificant = 0;
    quint64 nValue = 0;
    for (QChar c : strValue) {
        if (c != QLatin1Char('0') && c != QLatin1Char('1'))
            continue;
        bAnyDigit = true;
        if (nSignificant > 0 || c == QLatin1Char('1')) {
            // Counts from the first 1, so a long run of leading zeros is accepted. Refusing before
            // the shift keeps nValue from losing its top bits without notice.
            if (++nSignificant > RegisterWidth(stData.Size))
                return QByteArray();
            nValue = (nValue << 1) | (c == QLatin1Char('1') ? 1 : 0);
        }
    }
    // A text with no binary digit at all is refused; otherwise it would be written as 0.
    if (!bAnyDigit)
        return QByteArray();
    // The digits are the raw pattern, so Gain and Offset are not undone. A field narrower than its
    // registers is checked here: 10000 is refused for BitNum 4.
    return PlaceRawValue(stData, Int128(nValue), nWidth, false);
}

// Exactly two hex digits per byte of the point; spaces are ignored.
QByteArray ConvertDataFromHexBytesString(const DEVICE_DATA_PARA_S &stData, const QString &strValue)
{
    if (stData.PrtcTYPE != PRTC_TYPE_BYTES)
        return QByteArray();
    QString strDigits = strValue.trimmed();
    strDigits.remove(QLatin1Char(' '));
    // A register is two bytes or four digits, so Size 2 needs eight, as in "12 34 AB CD". Shorter
    // texts are not filled up, and the bytes go out in the order typed.
    if (strDigits.isEmpty() || strDigits.size() != 4 * stData.Size)
        return QByteArray();
    QByteArray objBytes(strDigits.size() / 2, '\0');
    for (int i = 0; i < objBytes.size(); ++i) {
        const int nHigh = HexDigitValue(strDigits.at(2 * i).unicode());
        const int nLow = HexDigitValue(strDigits.at(2 * i + 1).unicode());
        if (nHigh < 0 || nLow < 0)
            return QByteArray();
        objBytes[i] = char(nHigh * 16 + nLow);
    }
    return objBytes;
}

QByteArray ConvertDataFromShowString(const DEVICE_DATA_PARA_S &stData, const QString &strValue)
{
    if (stData.PrtcTYPE != PRTC_TYPE_UINT && stData.PrtcTYPE != PRTC_TYPE_BYTES)
        return QByteArray();
    const int nSize = 2 * stData.Size;
    // Starts zeroed, so the registers behind or before a short text are sent as 0 and old
    // characters do not remain.
    QByteArray objBytes(nSize, '\0');
    // Never more than the point's registers hold: more would overwrite the next ones.
    QByteArray objText = strValue.toUtf8().left(qMin(stData.BitNum / 8, nSize));
    if (stData.PrtcTYPE == PRTC_TYPE_UINT) {
        // For UINT points the text ends at the low end of the value, BitOffset / 8 bytes before
        // the last. Size 2 with BitOffset 0 puts "AB" at byte 2, giving 00 00 41 42 before
        // reordering. With BitOffset 8, four characters would start at -1 and are refused.
        const int nStart = nSize - stData.BitOffset / 8 - objText.size();
        if (nStart < 0)
            return QByteArray();
        objBytes.replace(nStart, objText.size(), objText);
        return ReorderWordBytes(objBytes, stData.ByteOder, stData.WordOder);
    }
    // BYTES points hold the text from the first byte on and do not use BitOffset. Only the text is
    // reversed, before it is placed: "AB" in Size 2 gives 42 41 00 00.
    if (stData.ByteOder == 1)
        objText = ReverseBytes(objText);
    objBytes.replace(0, objText.size(), objText);
    return objBytes;
}

QByteArray ConvertDataFromTimeText(const DEVICE_DATA_PARA_S &stData, const QString &strValue)
{
    if (stData.PrtcTYPE != PRTC_TYPE_UINT || stData.Size != 2)
        return QByteArray();
    // Only the fixed format is accepted, and the text is read as local time, matching what
    // EpochToTimeText shows.
    const QDateTime objTime = QDateTime::fromString(strValue, s_strTimeFormat);
    if (!objTime.isValid())
        return QByteArray();
    const qint64 nSecs = objTime.toSecsSinceEpoch();
    // The registers hold unsigned 32-bit seconds. Times before 1970 or past the 32-bit limit are
    // refused, as the cast below would wrap them.
    if (nSecs < 0 || nSecs > qint64(std::numeric_limits<quint32>::max()))
        return QByteArray();
    return UInt32ToBytes(quint32(nSecs), stData.ByteOder, stData.WordOder);
}

QByteArray ConvertDataFromShowEnum(const DEVICE_DATA_PARA_S &stData, const QString &strValue)
{
    // The first label that matches exactly is used, and labels come before numbers, so a label
    // such as "5" sends its own value and not 5. INT and UINT values go through the decimal
    // writers, which undo the scaling that the reading side applies before its lookup.
    for (const DATA_ENUM_ITEM_S &stItem : stData.ENUMS) {
        if (stItem.Name != strValue)
            continue;
        switch (stData.PrtcTYPE) {
        case PRTC_TYPE_INT:
            return ConvertDataFromINTStringToIntData(stData, QString::number(stItem.Value));
        case PRTC_TYPE_UINT:
            return ConvertDataFromINTStringToUintData(stData, QString::number(stItem.Value), 10);
        case PRTC_TYPE_BIT:
            return QByteArray(1, char(stItem.Value & 1));
        default:
            LogCfgError("data_convt::ConvertDataFromShowEnum", "Error Data Prtc Type:", stData, stData.PrtcTYPE);
            return QByteArray();
        }
    }
    // A whole number without a label goes as that number, as a slave keeps
    // and serves it.
    bool bNumber = false;
    // Called only to learn whether the text is a whole number. The conversion itself, with the
    // range check for the point's width, is done by the decimal writer below.
    strValue.trimmed().toLongLong(&bNumber);
    if (!bNumber || (stData.PrtcTYPE != PRTC_TYPE_INT && stData.PrtcTYPE != PRTC_TYPE_UINT))
        return QByteArray();
    return ConvertDataFromINTString(stData, strValue.trimmed(), 10);
}

} // namespace

// Gives the number behind a "null" label by repeating the read with the DEC display on a copy of
// the configuration. A labelled value, another display or a failed read gives an empty text.
QString UnlabelledEnumNumber(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes, const QString &strText)
{
    if (stData.ShowType != SHOW_TYPE_ENUM || strText != s_strNoLabel)
        return QString();
    DEVICE_DATA_PARA_S stDec = stData;
    stDec.ShowType = SHOW_TYPE_DEC;
    return ConvertDataFromNetBytes(stDec, objBytes);
}

// Entry for register data. Single bits are not handled here: a PRTC_TYPE_BIT point ends in the
// logged default branch and belongs to ConvertDataFromPrtcBIT.
QString ConvertDataFromNetBytes(const DEVICE_DATA_PARA_S &stData, const QByteArray &objBytes)
{
    switch (stData.PrtcTYPE) {
    case PRTC_TYPE_INT:
        return ConvertDataFromPrtcINT(stData, objBytes);
    case PRTC_TYPE_UINT:
        return ConvertDataFromPrtcUINT(stData, objBytes);
    case PRTC_TYPE_FLOAT:
        return ConvertDataFromPrtcFLOAT(stData, objBytes);
    case PRTC_TYPE_BYTES:
        return ConvertDataFromPrtcBYTE(stData, objBytes);
    default:
        return CfgError("data_convt::ConvertDataFromNetBytes", "Invalid Data Cfg:", stData, stData.PrtcTYPE);
    }
}

bool IsConversionError(const QString &strText)
{
    return strText == s_strError;
}

QString ConvertDataFromPrtcBIT(const DEVICE_DATA_PARA_S &stData, quint8 nBit)
{
    if (stData.ShowType == SHOW_TYPE_BINARY)
        return QString::number(nBit & 1);
    // Compares the whole of nBit, not just its lowest bit as the Binary display does. With no
    // matching item the code runs on to the error below, so a bit without a label gives the error
    // text and not "null".
    if (stData.ShowType == SHOW_TYPE_ENUM) {
        for (const DATA_ENUM_ITEM_S &stItem : stData.ENUMS) {
            if (stItem.Value == nBit)
                return stItem.Name;
        }
    }
    return CfgError("data_convt::ConvertDataFromPrtcBIT", "Invalid Show Type Cfg:", stData, stData.ShowType);
}

// Turns a shown text back into a number for its display type. A text that does not parse gives
// 0.0, which the caller cannot tell from a real zero; labels of an ENUM point usually end that
// way.
double ConvertShowStringToDouble(const DEVICE_DATA_PARA_S &stData, const QString &strValue)
{
    bool bOk = false;
    switch (stData.ShowType) {
    case SHOW_TYPE_BINARY: {
        // Accumulated as a double, so texts of more than 64 digits keep their magnitude.
        double fValue = 0.0;
        // Blanks between the groups are skipped: "1 0110" gives 22.
        for (QChar c : strValue) {
            if (c == QLatin1Char('0') || c == QLatin1Char('1'))
                fValue = fValue * 2.0 + (c == QLatin1Char('1') ? 1.0 : 0.0);
        }
        return fValue;
    }
    case SHOW_TYPE_DEC: {
        const qlonglong nValue = strValue.toLongLong(&bOk, 10);
        return bOk ? double(nValue) : 0.0;
    }
    case SHOW_TYPE_HEX: {
        // The pattern is taken as an unsigned number, so FFFF gives 65535 also for a signed point.
        // The signed parse fails from 2^63 on, and the unsigned one below takes over.
        const qlonglong nValue = strValue.toLongLong(&bOk, 16);
        if (bOk)
            return double(nValue);
        // A 64-bit pattern with the top bit set is still the number it shows.
        const qulonglong nUnsigned = strValue.toULongLong(&bOk, 16);
        return bOk ? double(nUnsigned) : 0.0;
    }
    default: {
        const double fValue = strValue.toDouble(&bOk);
        return bOk ? fValue : 0.0;
    }
    }
}

// Writes the bytes from the first one on, highest bit first, and lets FormatDigits keep the last
// nWidth digits. The bytes 01 01 at width 9 give "1 0000 0001", the text that
// ConvertBinaryStringToBytes packs back into the same bytes.
QString ConvertBytesToBinaryString(const QByteArray &objBytes, int nWidth)
{
    QString strDigits(objBytes.size() * 8, QLatin1Char('0'));
    for (int i = 0; i < objBytes.size(); ++i) {
        for (int nBit = 0; nBit < 8; ++nBit) {
            if ((quint8(objBytes[i]) >> (7 - nBit)) & 1)
                strDigits[8 * i + nBit] = QLatin1Char('1');
        }
    }
    return FormatDigits(strDigits, nWidth);
}

// Brings a typed binary text into the form the display uses: "10110" at width 8 becomes "0001
// 0110". At width 4 it becomes "0110", as digits beyond the width are dropped from the left.
QString FormatBinaryString(const QString &strText, int nWidth)
{
    QString strDigits;
    strDigits.reserve(strText.size());
    for (QChar c : strText) {
        if (c == QLatin1Char('0') || c == QLatin1Char('1'))
            strDigits += c;
    }
    return FormatDigits(strDigits, nWidth);
}

// Entry for writing. An empty result means that nothing can be sent, whether the text or the
// configuration was at fault; the log lines cover the configuration errors, while a text that does
// not parse is refused quietly.
QByteArray ConvertDataFromStringToNet(const DEVICE_DATA_PARA_S &stData, const QString &strValue)
{
    switch (stData.ShowType) {
    case SHOW_TYPE_FLOAT:
        return ConvertDataFromFloatString(stData, strValue);
    case SHOW_TYPE_BINARY:
        return ConvertDataFromBinaryString(stData, strValue);
    case SHOW_TYPE_DEC:
        return ConvertDataFromINTString(stData, strValue, 10);
    case SHOW_TYPE_HEX:
        return ConvertDataFromINTString(stData, strValue, 16);
    case SHOW_TYPE_BYTES:
        return ConvertDataFromHexBytesString(stData, strValue);
    case SHOW_TYPE_STRING:
        return ConvertDataFromShowString(stData, strValue);
    case SHOW_TYPE_EPOCH_SEC:
        return ConvertDataFromTimeText(stData, strValue);
    case SHOW_TYPE_ENUM:
        return ConvertDataFromShowEnum(stData, strValue);
    default:
        LogCfgError("data_convt::ConvertDataFromStringToNet", "Error Data Show Type:", stData, stData.ShowType);
        return QByteArray();
    }
}

} // namespace data_convt
