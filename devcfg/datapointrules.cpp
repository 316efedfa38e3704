/*
 * Keeps the settings of a data point consistent while its table cells are edited. The Fix
 * functions form a chain in order of dependence: quantity, bit range, transfer type, show type,
 * then gain and decimals. Each adjusts its own fields in place and calls the next, so an edit
 * enters the chain at its own field and everything that depends on it follows. ApplyCellText is
 * the entry for typed text; the lists of allowed types at the end mirror what the chain accepts.
 */
#include "devcfg/datapointrules.h"

#include "app/syspara.h"
#include "comm/dataconvt.h"
#include "devcfg/showtyperules.h"
#include "model/datastore.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr int BITS_PER_REGISTER = 16;
// A partial point is read as one integer: it never spans more than 64 bits.
constexpr int MAX_PARTIAL_BITS = 64;
constexpr double MIN_GAIN = 0.000001;

// Text that is no number or does not fit 16 bits, such as "70000", reads as 0; the Fix functions
// then deal with the 0.
quint16 TextToUShort(const QString &strText)
{
    bool bOk = false;
    const quint16 nValue = strText.trimmed().toUShort(&bOk);
    return bOk ? nValue : 0;
}

quint32 TextToUInt(const QString &strText)
{
    bool bOk = false;
    const quint32 nValue = strText.trimmed().toUInt(&bOk);
    return bOk ? nValue : 0;
}

// Infinity and NaN are no number a user meant; they read as 0 like any
// other unreadable text.
double TextToDouble(const QString &strText)
{
    bool bOk = false;
    const double fValue = strText.trimmed().toDouble(&bOk);
    return bOk && std::isfinite(fValue) ? fValue : 0.0;
}

bool IsGainShown(const DEVICE_DATA_PARA_S &stData)
{
    return !IsBitBlock(stData.BLOCK) && (stData.ShowType == SHOW_TYPE_FLOAT || stData.ShowType == SHOW_TYPE_DEC);
}

QString NormalizeBinary(const DEVICE_DATA_PARA_S &stData, const QString &strText)
{
    if (stData.ShowType != SHOW_TYPE_BINARY)
        return strText;
    return data_convt::FormatBinaryString(strText, stData.BitNum);
}

} // namespace

// The offset need not be looked at: FixBitRange keeps offset plus count within the registers, so
// an offset above 0 already makes the count smaller than the whole. Size 2 with 12 bits is
// partial, with 32 bits it is not.
bool IsPartialPoint(const DEVICE_DATA_PARA_S &stData)
{
    return !IsBitBlock(stData.BLOCK) && int(stData.BitNum) < BITS_PER_REGISTER * int(stData.Size);
}

void FixQuantity(DEVICE_DATA_PARA_S &stData)
{
    // Kept from before the limits, for the bit count below. A one-register point of 16 bits typed
    // to 4 gets min(64, 64) = 64 bits and stays whole. A typed 0 makes the count 0, which
    // FixBitRange reads as all bits of the one register left.
    const quint32 nTyped = stData.Size;
    if (IsBitBlock(stData.BLOCK)) {
        stData.Size = 1;
    } else {
        if (stData.Size == 0)
            stData.Size = 1;
        if (stData.BLOCK == DATA_BLOCK_HOLDING_REGS && stData.Size > MAX_HOLDING_QUANTITY)
            stData.Size = MAX_HOLDING_QUANTITY;
        else if (stData.BLOCK == DATA_BLOCK_INPUT_REGS && stData.Size > MAX_INPUT_QUANTITY)
            stData.Size = MAX_INPUT_QUANTITY;
    }
    // A point of whole registers stays one of whole registers; the bit range
    // rule cuts the count to the new size, so it is cut here already (16 ×
    // 65535 would not fit the field).
    if (stData.BitOffset == 0 && stData.BitNum % BITS_PER_REGISTER == 0)
        stData.BitNum = quint16(std::min<quint32>(BITS_PER_REGISTER * nTyped, BITS_PER_REGISTER * stData.Size));
    FixBitRange(stData);
}

// Moves the offset inside the registers first, then cuts the count to what is left behind it. Size
// 2 has 32 bits: offset 20 with count 20 becomes offset 20 with count 12. An offset past the end
// goes to the last bit, so at least one bit remains.
void FixBitRange(DEVICE_DATA_PARA_S &stData)
{
    if (IsBitBlock(stData.BLOCK)) {
        stData.BitOffset = 0;
        stData.BitNum = 1;
    } else {
        // A stored quantity of 0 (a hand-edited profile) would make the last
        // bit -1.
        if (stData.Size == 0)
            stData.Size = 1;
        const int nTotal = BITS_PER_REGISTER * int(stData.Size);
        const int nOffset = int(stData.BitOffset) < nTotal ? int(stData.BitOffset) : nTotal - 1;
        int nCount = stData.BitNum == 0 ? nTotal : int(stData.BitNum);
        // A count equal to nTotal means the whole point and is not capped: of 128 bits, 100
        // becomes 64 but 128 stays.
        if (nCount < nTotal && nCount > MAX_PARTIAL_BITS)
            nCount = MAX_PARTIAL_BITS;
        if (nOffset + nCount > nTotal)
            nCount = nTotal - nOffset;
        stData.BitOffset = quint16(nOffset);
        stData.BitNum = quint16(nCount);
    }
    FixTransType(stData);
}

// Keeps the type if it suits the block and size, otherwise takes the nearest fallback: a float of
// 2 registers resized to 3 becomes bytes, resized to 1 an unsigned integer. The bit type is
// replaced first, so the size rules below see only register types. Needs a corrected bit count,
// because partial points accept integers only.
void FixTransType(DEVICE_DATA_PARA_S &stData)
{
    if (IsBitBlock(stData.BLOCK)) {
        stData.PrtcTYPE = PRTC_TYPE_BIT;
    } else {
        if (stData.PrtcTYPE == PRTC_TYPE_BIT)
            stData.PrtcTYPE = PRTC_TYPE_UINT;
        if (IsPartialPoint(stData)) {
            if (stData.PrtcTYPE != PRTC_TYPE_INT && stData.PrtcTYPE != PRTC_TYPE_UINT)
                stData.PrtcTYPE = PRTC_TYPE_UINT;
        } else if (stData.Size == 1) {
            if (stData.PrtcTYPE == PRTC_TYPE_FLOAT)
                stData.PrtcTYPE = PRTC_TYPE_UINT;
        } else if (stData.Size != 2 && stData.Size != 4) {
            if (stData.PrtcTYPE == PRTC_TYPE_INT || stData.PrtcTYPE == PRTC_TYPE_UINT
                || stData.PrtcTYPE == PRTC_TYPE_FLOAT)
                stData.PrtcTYPE = PRTC_TYPE_BYTES;
        }
    }
    FixShowType(stData);
    if (stData.PrtcTYPE == PRTC_TYPE_BYTES)
        stData.WordOder = 0;
}

void FixShowType(DEVICE_DATA_PARA_S &stData)
{
    // Starts as the current type, so that stays if CheckShowType leaves nValid alone.
    int nValid = stData.ShowType;
    CheckShowType(stData.Size, stData.PrtcTYPE, stData.ShowType, nValid);
    stData.ShowType = quint16(nValid);
    if (IsPartialPoint(stData)) {
        switch (stData.ShowType) {
        case SHOW_TYPE_FLOAT:
        case SHOW_TYPE_BINARY:
        case SHOW_TYPE_DEC:
        case SHOW_TYPE_STRING:
        case SHOW_TYPE_ENUM:
            break;
        default:
            stData.ShowType = SHOW_TYPE_DEC;
        }
    }
    // Both depend on the show type and so come after it is settled.
    FixGain(stData);
    FixDecimals(stData);
}

// Where no gain applies, the neutral 1 and 0 replace old values. A gain near zero becomes 1, which
// also covers unreadable text: TextToDouble gives 0 and the point ends with gain 1. Negative gains
// such as -0.5 stay.
void FixGain(DEVICE_DATA_PARA_S &stData)
{
    if (!IsGainShown(stData)) {
        stData.Gain = 1.0;
        stData.Offset = 0.0;
    } else if (std::fabs(stData.Gain) < MIN_GAIN) {
        stData.Gain = 1.0;
    }
}

void FixDecimals(DEVICE_DATA_PARA_S &stData)
{
    if (IsBitBlock(stData.BLOCK) || stData.ShowType != SHOW_TYPE_FLOAT)
        stData.PointNum = 0;
    else if (stData.PointNum > MAX_DECIMALS)
        stData.PointNum = MAX_DECIMALS;
}

QString FormatDataAddress(quint16 nAddrUIMode, quint16 nAddr)
{
    return DataAddressText(nAddrUIMode, nAddr);
}

// A closing capital H selects hexadecimal: "1FH" gives 31, while "1F" fails as a decimal and gives
// 0, as does a value above 65535.
quint16 ParseAddressText(const QString &strText)
{
    bool bOk = false;
    quint16 nAddr = 0;
    if (strText.endsWith('H'))
        nAddr = strText.chopped(1).toUShort(&bOk, 16);
    else
        nAddr = strText.toUShort(&bOk, 10);
    return bOk ? nAddr : 0;
}

// nEnd is the address just behind the last register, so 65536 is still allowed: offset 0, size 2
// and address 65534 pass, 65535 does not. The 64-bit sum keeps a negative offset from wrapping
// against the unsigned address.
bool IsAddressInRange(qint16 nAddrOffset, quint16 nSize, quint32 nAddr)
{
    const qint64 nEnd = qint64(nAddrOffset) + qint64(nSize) + qint64(nAddr);
    return nEnd >= 1 && nEnd <= 65536;
}

// Changes the address only when it returns true. An empty text keeps the current address but still
// checks it against the range. The candidate is held in 32 bits so that "70000" reaches the range
// check whole; in 16 bits it would arrive as 4464.
bool ApplyAddressText(const DEVICE_PARA_S &stDevice, DEVICE_DATA_PARA_S &stData, const QString &strText)
{
    static const QRegularExpression objHexAddr("\\A[a-fA-F0-9]{1,4}H?\\z");
    static const QRegularExpression objDecAddr("\\A[0-9]{1,5}\\z");
    quint32 nCandidate = stData.Addr;
    if (!strText.isEmpty()) {
        if (stDevice.AddrUIMode == 1) {
            if (!objHexAddr.match(strText).hasMatch())
                return false;
            QString strDigits = strText;
            if (strDigits.endsWith('H'))
                strDigits.chop(1);
            nCandidate = strDigits.toUInt(nullptr, 16);
        } else {
            if (!objDecAddr.match(strText).hasMatch())
                return false;
            nCandidate = strText.toUInt();
        }
    }
    if (!IsAddressInRange(stDevice.AddrOffset, stData.Size, nCandidate))
        return false;
    stData.Addr = quint16(nCandidate);
    return true;
}

// Stores the text in its field, then runs the Fix function of that field, so a new quantity
// rechecks the whole chain and new decimals only themselves. An unknown column leaves the point
// unchanged.
CELL_EDIT_RESULT_EN ApplyCellText(const DEVICE_PARA_S &stDevice, DEVICE_DATA_PARA_S &stData, int nColumn,
                                  const DATA_CELL_INPUT_S &stInput)
{
    const QString &strText = stInput.strText;
    switch (nColumn) {
    case MB_COL_NAME:
        stData.Color = stInput.strBackColor;
        stData.Name = strText;
        if (stData.Name.isEmpty())
            stData.Name = "--";
        else
            stData.Name.remove('\n');
        break;
    case MB_COL_VALUE:
        // Only here is a write asked for. For other devices or strategies the typed value is
        // dropped, yet CELL_EDIT_STORE is returned.
        if (stDevice.DeviceType == DEV_TYPE_MB_SLAVE && stData.VALUE.Stategy == 0) {
            stData.VALUE.Coef_a = NormalizeBinary(stData, strText);
            return CELL_EDIT_STORE_AND_WRITE;
        }
        break;
    case MB_COL_CMD:
        stData.CmdValue = NormalizeBinary(stData, strText);
        break;
    case MB_COL_UNIT:
        stData.Unit = strText;
        break;
    case MB_COL_RANGE:
        stData.Range = strText;
        break;
    case MB_COL_ADDR:
        // A refused text leaves the old address in place.
        ApplyAddressText(stDevice, stData, strText);
        break;
    case MB_COL_QUANTITY:
        stData.Size = TextToUShort(strText);
        FixQuantity(stData);
        break;
    case MB_COL_BIT_OFFSET:
        stData.BitOffset = TextToUShort(strText);
        FixBitRange(stData);
        break;
    case MB_COL_BIT_COUNT:
        stData.BitNum = TextToUShort(strText);
        FixBitRange(stData);
        break;
    case MB_COL_GAIN:
        stData.Gain = TextToDouble(strText);
        FixGain(stData);
        break;
    case MB_COL_OFFSET:
        stData.Offset = TextToDouble(strText);
        FixGain(stData);
        break;
    case MB_COL_DECIMALS:
        stData.PointNum = TextToUShort(strText);
        FixDecimals(stData);
        break;
    case MB_COL_POLLING:
        stData.IsBRead = stInput.bChecked ? 1 : 0;
        break;
    case MB_COL_INTERVAL:
        stData.IntervalTime = std::min(TextToUInt(strText), MAX_INTERVAL_MS);
        break;
    case MB_COL_TIMEOUT:
        // Unreadable text reads as 0 and is thus raised to the minimum.
        stData.Time = std::clamp(TextToUInt(strText), MIN_TIMEOUT_MS, MAX_TIMEOUT_MS);
        break;
    case MB_COL_RETRIES:
        stData.ResendCount = TextToUShort(strText);
        break;
    default:
        return CELL_EDIT_INVALID_COLUMN;
    }
    return CELL_EDIT_STORE;
}

// The range test relies on the columns from MB_COL_ADDR to MB_COL_DECIMALS being consecutive; a
// column inserted between them counts as text too.
bool IsMbTextColumn(int nColumn)
{
    return nColumn == MB_COL_NAME || nColumn == MB_COL_UNIT || nColumn == MB_COL_RANGE
           || (nColumn >= MB_COL_ADDR && nColumn <= MB_COL_DECIMALS);
}

CELL_DCLICK_ACTION_EN GetCellDClickAction(int nUserType, int nColumn)
{
    // Tested before the switch, so users other than the administrator reach only the value column.
    if (nUserType != USER_TYPE_ADMIN && nColumn != MB_COL_VALUE)
        return CELL_DCLICK_REFUSE;
    switch (nColumn) {
    case MB_COL_VALUE:
        return CELL_DCLICK_EDIT_VALUE;
    case MB_COL_CMD:
        return CELL_DCLICK_EDIT_CMD;
    case MB_COL_WRITE:
        return CELL_DCLICK_WRITE_ROW;
    case MB_COL_STRATEGY:
        return CELL_DCLICK_SIMULATION;
    case MB_COL_BLOCK:
        return CELL_DCLICK_PICK_BLOCK;
    case MB_COL_TRANS_TYPE:
        return CELL_DCLICK_PICK_TRANS_TYPE;
    case MB_COL_UI_TYPE:
        return CELL_DCLICK_PICK_SHOW_TYPE;
    case MB_COL_BYTE_ORDER:
        return CELL_DCLICK_PICK_BYTE_ORDER;
    case MB_COL_WORD_ORDER:
        return CELL_DCLICK_PICK_WORD_ORDER;
    default:
        return CELL_DCLICK_NONE;
    }
}

QList<DEVICE_DATA_PARA_S> SortByBlockAndAddress(const QList<DEVICE_DATA_PARA_S> &lstDataCfgs)
{
    QList<DEVICE_DATA_PARA_S> lstSorted = lstDataCfgs;
    // Stable, so points with the same block and address keep their order.
    std::stable_sort(lstSorted.begin(), lstSorted.end(),
                     [](const DEVICE_DATA_PARA_S &stLeft, const DEVICE_DATA_PARA_S &stRight) {
                         if (stLeft.BLOCK != stRight.BLOCK)
                             return stLeft.BLOCK < stRight.BLOCK;
                         return stLeft.Addr < stRight.Addr;
                     });
    return lstSorted;
}

// Has to agree with FixTransType, which would change back a type it does not accept. Partial
// points are tested before the size, since 2 registers alone would also offer float and bytes.
QList<int> GetAllowedTransTypes(const DEVICE_DATA_PARA_S &stData)
{
    if (IsBitBlock(stData.BLOCK))
        return {PRTC_TYPE_BIT};
    if (IsPartialPoint(stData))
        return {PRTC_TYPE_INT, PRTC_TYPE_UINT};
    if (stData.Size == 1)
        return {PRTC_TYPE_INT, PRTC_TYPE_UINT, PRTC_TYPE_BYTES};
    if (stData.Size == 2 || stData.Size == 4)
        return {PRTC_TYPE_INT, PRTC_TYPE_UINT, PRTC_TYPE_FLOAT, PRTC_TYPE_BYTES};
    return {PRTC_TYPE_BYTES};
}

QList<int> GetAllowedShowTypes(const DEVICE_DATA_PARA_S &stData)
{
    // The same five types that FixShowType leaves to a partial point.
    if (IsPartialPoint(stData))
        return {SHOW_TYPE_DEC, SHOW_TYPE_FLOAT, SHOW_TYPE_ENUM, SHOW_TYPE_BINARY, SHOW_TYPE_STRING};
    return GetValidShowTypes(stData.Size, stData.PrtcTYPE);
}

quint16 ShiftValue16(quint16 nValue, int nOffset)
{
    const qint64 nSum = qint64(nValue) + nOffset;
    // Stops at 0 below but wraps above: 5 shifted by -10 gives 0, 65535 shifted by 1 also gives 0.
    return nSum < 0 ? 0 : quint16(nSum & 0xFFFF);
}
