#include "devcfg/regmapimport.h"

#include "app/csvrecordreader.h"
#include "app/csvtext.h"
#include "app/msgtable.h"
#include "comm/dataconvt.h"
#include "comm/modbuscodec.h"
#include "devcfg/datapointrules.h"
#include "devcfg/regmapnotation.h"
#include "devcfg/showtyperules.h"
#include "model/datastore.h"

#include <QHash>
#include <QSet>
#include <QTextCodec>
#include <QTextDecoder>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>

namespace {

// Whole-file refusals.
constexpr int MSG_NO_KNOWN_COLUMN = 1804;
constexpr int MSG_NO_ADDRESS_COLUMN = 1805;
constexpr int MSG_NO_NAME_COLUMN = 1806;
constexpr int MSG_TOO_MANY_POINTS = 1807;
constexpr int MSG_MAP_TOO_LARGE = 1808;
// Refusals of one line; the offending text follows.
constexpr int MSG_MAP_NO_AREA = 1810;
constexpr int MSG_UNKNOWN_AREA = 1811;
constexpr int MSG_NO_ADDRESS = 1812;
constexpr int MSG_BAD_ADDRESS = 1813;
constexpr int MSG_ADDRESS_RANGE_0 = 1814;
constexpr int MSG_ADDRESS_RANGE_1 = 1815;
constexpr int MSG_MAP_UNKNOWN_TYPE = 1816;
constexpr int MSG_TYPE_NOT_AREA = 1817;
constexpr int MSG_QUANTITY_NOT_TYPE = 1818;
constexpr int MSG_QUANTITY_RANGE = 1819;
constexpr int MSG_UNKNOWN_BYTE_ORDER = 1820;
constexpr int MSG_ORDER_NOT_SIZE = 1821;
constexpr int MSG_UNKNOWN_WORD_ORDER = 1822;
constexpr int MSG_NOT_A_NUMBER = 1823;
constexpr int MSG_DECIMALS_RANGE = 1824;
constexpr int MSG_BAD_ENUMS = 1825;
constexpr int MSG_UNKNOWN_ACCESS = 1826;
constexpr int MSG_READ_ONLY_AREA = 1827;
constexpr int MSG_UNKNOWN_STRATEGY = 1828;
constexpr int MSG_UNKNOWN_DISPLAY = 1829;
constexpr int MSG_DISPLAY_NOT_TYPE = 1830;
constexpr int MSG_BIT_OFFSET_RANGE = 1831;
constexpr int MSG_BIT_COUNT_RANGE = 1832;
constexpr int MSG_PAST_ADDRESS_SPACE = 1833;
constexpr int MSG_BAD_INITIAL = 1834;
constexpr int MSG_SAME_PLACE = 1835;
constexpr int MSG_NAME_ON_LINE = 1836;
constexpr int MSG_OVERLAPS_LINE = 1837;
constexpr int MSG_OVERLAPS_POINT = 1838;
constexpr int MSG_UNKNOWN_LEARNT = 1839;
constexpr int MSG_BITS_NEED_INTEGER = 1840;
constexpr int MSG_SCALE_NOT_SHOWN = 1850;
constexpr int MSG_DECIMALS_NOT_SHOWN = 1851;
constexpr int MSG_TOO_MANY_COLUMNS = 1930;
constexpr int MSG_LONG_CELL = 1931;
constexpr int MSG_CHARACTERS_IN_ALL = 1932;

constexpr int MAP_BITS_PER_REGISTER = 16;
constexpr int MAP_MAX_PARTIAL_BITS = 64;
constexpr quint16 MAP_MAX_BIT_FIELD = 0xFFFF;

QString MapReason(int nMsgID, const QString &strValue = QString())
{
    return CRegMapImport::Shortened(strValue.isEmpty() ? GetMsgText(nMsgID)
                                                       : GetMsgText(nMsgID) + QLatin1Char(' ') + strValue);
}

// The bit of an area in a set of areas; lines without an area have their own.
int MapAreaBit(int nBlock)
{
    return nBlock >= 0 && nBlock < 4 ? 1 << nBlock : 1 << 4;
}

// The cells of one line, by map column; mask: the columns used, or -1.
class CMapRow
{
public:
    CMapRow(const CRegMapImport::RECORD_S &stRecord, const QVector<int> &vecColumns)
        : m_stRecord(stRecord), m_vecColumns(vecColumns)
    {
    }
    QString Cell(int nColumn) const
    {
        return m_vecColumns.value(nColumn, -1) >= 0 ? m_stRecord.vecCells.value(nColumn).trimmed() : QString();
    }
    bool Has(int nColumn) const { return !Cell(nColumn).isEmpty(); }

private:
    const CRegMapImport::RECORD_S &m_stRecord;
    const QVector<int> &m_vecColumns;
};

// Where a line puts its point: area, address and first bit.
struct MAP_PLACE_S
{
    quint16 nBlock = 0;
    quint16 nAddr = 0;
    quint16 nBitOffset = 0;
};

quint64 MapPlaceKey(quint16 nBlock, quint16 nAddr, quint16 nBitOffset)
{
    return quint64(nBlock) << 40 | quint64(nAddr) << 16 | nBitOffset;
}

quint64 MapPlaceKey(const DEVICE_DATA_PARA_S &stData)
{
    return MapPlaceKey(stData.BLOCK, stData.Addr, IsBitBlock(stData.BLOCK) ? 0 : stData.BitOffset);
}

// The units a point covers in its area: addresses of a bit area, bits of a
// register area.
void MapPointSpan(const DEVICE_DATA_PARA_S &stData, quint64 &nStart, quint64 &nEnd)
{
    if (IsBitBlock(stData.BLOCK)) {
        nStart = stData.Addr;
        nEnd = nStart + 1;
        return;
    }
    nStart = quint64(stData.Addr) * MAP_BITS_PER_REGISTER + stData.BitOffset;
    nEnd = nStart + qMax<quint64>(stData.BitNum, 1);
}

// A point of that area as the table makes new ones, with the Modbus byte order.
DEVICE_DATA_PARA_S NewMapModbusPoint(quint16 nBlock)
{
    DEVICE_DATA_PARA_S stData;
    stData.BLOCK = nBlock;
    SetDataCfgDefaults(stData);
    stData.ByteOder = 0;
    stData.WordOder = 0;
    return stData;
}

// A host point as the host table makes new ones.
DEVICE_DATA_PARA_S NewMapHostPoint()
{
    DEVICE_DATA_PARA_S stData;
    stData.BLOCK = DATA_BLOCK_HOLDING_REGS;
    SetDataCfgDefaults(stData);
    stData.ShowType = SHOW_TYPE_STRING;
    stData.Size = 0;
    return stData;
}

int MapFractionDigits(double fValue)
{
    const QString strText = MapNumberText(fValue);
    const int nPoint = strText.indexOf('.');
    if (nPoint < 0 || strText.contains('e', Qt::CaseInsensitive))
        return 0;
    return qMin(int(strText.size() - nPoint - 1), int(MAX_DECIMALS));
}

bool IsMapWholeValue(double fValue)
{
    return fValue == double(qint64(fValue));
}

// Reads one line of a Modbus device's map into stData (the replaced point,
// or a new one). bNew: no point is replaced. False with the reason when the
// line is refused.
class CLineReader
{
public:
    // nModiconAreas: the areas read in the Modicon notation as found.
    CLineReader(const CMapRow &objRow, const REGMAP_OPTIONS_S &stOptions, int nModiconAreas)
        : m_objRow(objRow), m_stOptions(stOptions), m_nModiconAreas(nModiconAreas)
    {
    }

    // stPlace.nBlock is set, and bArea, as soon as the area is known.
    bool ReadPlace(MAP_PLACE_S &stPlace, bool &bArea, QString &strReason) const;
    bool ReadModbusPoint(const MAP_PLACE_S &stPlace, bool bNew, DEVICE_DATA_PARA_S &stData, QString &strReason) const;
    bool ReadHostPoint(bool bNew, DEVICE_DATA_PARA_S &stData, QString &strReason) const;

private:
    bool ReadShape(const MAP_PLACE_S &stPlace, bool bNew, DEVICE_DATA_PARA_S &stData, bool &bTypeGiven,
                   MAP_TYPE_S &stType, QString &strReason) const;
    bool ReadValueFields(bool bNew, const MAP_TYPE_S &stType, DEVICE_DATA_PARA_S &stData, QString &strReason) const;
    bool ReadOrders(DEVICE_DATA_PARA_S &stData, QString &strReason) const;
    bool ReadSimulation(bool bNew, DEVICE_DATA_PARA_S &stData, QString &strReason) const;
    bool ReadNumberCell(int nColumn, double &fValue, bool &bGiven, QString &strReason) const;
    // Applies the table's rules; false when they would drop a scale,
    // offset or number of decimals the line gives.
    bool KeepsWhatLineSaid(DEVICE_DATA_PARA_S &stData, const std::function<void(DEVICE_DATA_PARA_S &)> &fnFix,
                           QString &strReason) const;

    const CMapRow &m_objRow;
    const REGMAP_OPTIONS_S &m_stOptions;
    const int m_nModiconAreas;
};

bool CLineReader::ReadPlace(MAP_PLACE_S &stPlace, bool &bArea, QString &strReason) const
{
    int nBlock = MAP_NO_BLOCK;
    const QString strArea = m_objRow.Cell(RMC_AREA);
    bArea = false;
    if (!strArea.isEmpty()) {
        if (!ReadMapArea(strArea, stPlace.nBlock)) {
            strReason = MapReason(MSG_UNKNOWN_AREA, strArea);
            return false;
        }
        nBlock = stPlace.nBlock;
        bArea = true;
    }
    const QString strAddr = m_objRow.Cell(RMC_ADDRESS);
    if (strAddr.isEmpty()) {
        strReason = MapReason(MSG_NO_ADDRESS);
        return false;
    }
    const bool bModicon = m_stOptions.nNotation == REGMAP_MODICON
                          || (m_stOptions.nNotation == REGMAP_AS_FOUND && (m_nModiconAreas & MapAreaBit(nBlock)));
    const int nBase = bModicon || m_stOptions.nNotation == REGMAP_FROM_1 ? 1 : 0;
    switch (ReadMapAddress(strAddr, nBlock, bModicon, nBase, stPlace.nAddr, &nBlock)) {
    case MAP_ADDR_UNREADABLE:
        strReason = MapReason(MSG_BAD_ADDRESS, strAddr);
        return false;
    case MAP_ADDR_OUT_OF_RANGE:
        strReason = MapReason(nBase == 1 ? MSG_ADDRESS_RANGE_1 : MSG_ADDRESS_RANGE_0, strAddr);
        return false;
    case MAP_ADDR_OK:
        break;
    }
    if (nBlock == MAP_NO_BLOCK) {
        MAP_TYPE_S stType;
        const bool bBit = ReadMapType(m_objRow.Cell(RMC_TYPE), stType) && stType.bBit;
        bool bWritable = true;
        // By the read/write mark, the area follows the notation of devices
        // that put read-only values in input registers.
        if (m_stOptions.nAreaRule == REGMAP_AREA_FROM_ACCESS && !ReadMapAccess(m_objRow.Cell(RMC_ACCESS), bWritable)) {
            strReason = MapReason(MSG_MAP_NO_AREA);
            return false;
        }
        if (bBit)
            nBlock = bWritable ? DATA_BLOCK_COILS : DATA_BLOCK_DISCRETE_INPUTS;
        else
            nBlock = bWritable ? DATA_BLOCK_HOLDING_REGS : DATA_BLOCK_INPUT_REGS;
    }
    stPlace.nBlock = quint16(nBlock);
    bArea = true;
    stPlace.nBitOffset = 0;
    const QString strBitOffset = m_objRow.Cell(RMC_BIT_OFFSET);
    if (!strBitOffset.isEmpty() && !IsBitBlock(stPlace.nBlock)) {
        int nBitOffset = 0;
        if (!ReadMapInteger(strBitOffset, 0, MAP_MAX_BIT_FIELD, nBitOffset)) {
            strReason = MapReason(MSG_BIT_OFFSET_RANGE, strBitOffset);
            return false;
        }
        stPlace.nBitOffset = quint16(nBitOffset);
    }
    return true;
}

bool CLineReader::ReadShape(const MAP_PLACE_S &stPlace, bool bNew, DEVICE_DATA_PARA_S &stData, bool &bTypeGiven,
                            MAP_TYPE_S &stType, QString &strReason) const
{
    const QString strType = m_objRow.Cell(RMC_TYPE);
    const QString strQuantity = m_objRow.Cell(RMC_QUANTITY);
    const QString strBitOffset = m_objRow.Cell(RMC_BIT_OFFSET);
    const QString strBitCount = m_objRow.Cell(RMC_BIT_COUNT);
    const bool bBitArea = IsBitBlock(stPlace.nBlock);
    bTypeGiven = !strType.isEmpty();
    if (bTypeGiven && !ReadMapType(strType, stType)) {
        strReason = MapReason(MSG_MAP_UNKNOWN_TYPE, strType);
        return false;
    }
    if (!bTypeGiven) {
        if (bBitArea) {
            ReadMapType(QStringLiteral("bit"), stType);
        } else if (bNew || IsBitBlock(stData.BLOCK)) {
            ReadMapType(QStringLiteral("uint16"), stType);
        } else {
            // The replaced point keeps its type.
            stType.nPrtcType = stData.PrtcTYPE;
            stType.nSize = qMax<quint16>(stData.Size, 1);
            stType.bFixedSize = false;
            stType.bBit = false;
        }
    }
    int nQuantity = 0;
    if (!strQuantity.isEmpty() && !ReadMapInteger(strQuantity, 1, 0xFFFF, nQuantity)) {
        strReason = MapReason(MSG_QUANTITY_RANGE, strQuantity);
        return false;
    }
    stData.BLOCK = stPlace.nBlock;
    stData.Addr = stPlace.nAddr;
    if (bBitArea) {
        if (!stType.bBit) {
            strReason = MapReason(MSG_TYPE_NOT_AREA, strType + " / " + MapAreaText(stPlace.nBlock));
            return false;
        }
        if (nQuantity > 1) {
            strReason = MapReason(MSG_QUANTITY_NOT_TYPE, strQuantity);
            return false;
        }
        int nValue = 0;
        if (!strBitOffset.isEmpty() && !ReadMapInteger(strBitOffset, 0, 0, nValue)) {
            strReason = MapReason(MSG_BIT_OFFSET_RANGE, strBitOffset);
            return false;
        }
        if (!strBitCount.isEmpty() && !ReadMapInteger(strBitCount, 1, 1, nValue)) {
            strReason = MapReason(MSG_BIT_COUNT_RANGE, strBitCount);
            return false;
        }
        stData.PrtcTYPE = PRTC_TYPE_BIT;
        stData.Size = 1;
        stData.BitOffset = 0;
        stData.BitNum = 1;
        return true;
    }

    quint16 nSize = stType.nSize;
    if (nQuantity > 0) {
        if (stType.bFixedSize && !stType.bBit && nQuantity != stType.nSize) {
            strReason = MapReason(MSG_QUANTITY_NOT_TYPE, strQuantity);
            return false;
        }
        nSize = quint16(nQuantity);
    }
    const quint16 nMaxSize = stPlace.nBlock == DATA_BLOCK_HOLDING_REGS ? MAX_HOLDING_QUANTITY : MAX_INPUT_QUANTITY;
    if (nSize < 1 || nSize > nMaxSize) {
        strReason = MapReason(MSG_QUANTITY_RANGE, strQuantity);
        return false;
    }
    const int nTotal = MAP_BITS_PER_REGISTER * nSize;
    const int nBitOffset = stPlace.nBitOffset;
    if (nBitOffset >= nTotal) {
        strReason = MapReason(MSG_BIT_OFFSET_RANGE, strBitOffset);
        return false;
    }
    int nBitCount = stType.bBit ? 1 : nTotal - nBitOffset;
    if (!bTypeGiven && !bNew && strQuantity.isEmpty() && strBitCount.isEmpty()
        && stData.BitOffset == nBitOffset && stData.BitNum >= 1 && nBitOffset + stData.BitNum <= nTotal)
        nBitCount = stData.BitNum;
    if (!strBitCount.isEmpty()) {
        const int nMaxCount = stType.bBit ? 1 : nTotal - nBitOffset;
        if (!ReadMapInteger(strBitCount, 1, nMaxCount, nBitCount)) {
            strReason = MapReason(MSG_BIT_COUNT_RANGE, strBitCount);
            return false;
        }
    }
    const bool bPartial = nBitCount < nTotal;
    const quint16 nPrtcType = stType.bBit ? quint16(PRTC_TYPE_UINT) : stType.nPrtcType;
    if (bPartial && nBitCount > MAP_MAX_PARTIAL_BITS) {
        strReason = MapReason(MSG_BIT_COUNT_RANGE, QString::number(nBitCount));
        return false;
    }
    if (bPartial && nPrtcType != PRTC_TYPE_INT && nPrtcType != PRTC_TYPE_UINT) {
        strReason = MapReason(MSG_BITS_NEED_INTEGER, strType);
        return false;
    }
    if (!bPartial) {
        const bool bInteger = nPrtcType == PRTC_TYPE_INT || nPrtcType == PRTC_TYPE_UINT;
        const bool bFits = nPrtcType == PRTC_TYPE_BYTES || (bInteger && (nSize == 1 || nSize == 2 || nSize == 4))
                           || (nPrtcType == PRTC_TYPE_FLOAT && (nSize == 2 || nSize == 4));
        if (!bFits) {
            strReason = MapReason(MSG_QUANTITY_NOT_TYPE, QString::number(nSize));
            return false;
        }
    }
    if (!IsAddressInRange(m_stOptions.nAddrOffset, nSize, stPlace.nAddr)) {
        strReason = MapReason(MSG_PAST_ADDRESS_SPACE, m_objRow.Cell(RMC_ADDRESS));
        return false;
    }
    stData.PrtcTYPE = nPrtcType;
    stData.Size = nSize;
    stData.BitOffset = quint16(nBitOffset);
    stData.BitNum = quint16(nBitCount);
    return true;
}

bool CLineReader::KeepsWhatLineSaid(DEVICE_DATA_PARA_S &stData, const std::function<void(DEVICE_DATA_PARA_S &)> &fnFix,
                                    QString &strReason) const
{
    // The rules the table keeps; what the line said must come through them.
    const DEVICE_DATA_PARA_S stRead = stData;
    fnFix(stData);
    if ((m_objRow.Has(RMC_SCALE) || m_objRow.Has(RMC_OFFSET))
        && (stData.Gain != stRead.Gain || stData.Offset != stRead.Offset)) {
        strReason = MapReason(MSG_SCALE_NOT_SHOWN, MapDisplayText(stData.ShowType));
        return false;
    }
    if (m_objRow.Has(RMC_DECIMALS) && stData.PointNum != stRead.PointNum) {
        strReason = MapReason(MSG_DECIMALS_NOT_SHOWN, MapDisplayText(stData.ShowType));
        return false;
    }
    return true;
}

bool CLineReader::ReadNumberCell(int nColumn, double &fValue, bool &bGiven, QString &strReason) const
{
    const QString strText = m_objRow.Cell(nColumn);
    bGiven = !strText.isEmpty();
    if (bGiven && !ReadMapNumber(strText, fValue)) {
        strReason = MapReason(MSG_NOT_A_NUMBER, RegMapColumnTitle(nColumn) + ": " + strText);
        return false;
    }
    return true;
}

// The display a point gets when the line names none.
quint16 MapDefaultShowType(const DEVICE_DATA_PARA_S &stData, const MAP_TYPE_S &stType, bool bEnums, bool bFraction)
{
    const bool bBit = IsBitBlock(stData.BLOCK) || stType.bBit;
    if (bEnums && stData.PrtcTYPE != PRTC_TYPE_FLOAT && stData.PrtcTYPE != PRTC_TYPE_BYTES)
        return SHOW_TYPE_ENUM;
    if (bBit)
        return SHOW_TYPE_BINARY;
    switch (stData.PrtcTYPE) {
    case PRTC_TYPE_FLOAT:
        return SHOW_TYPE_FLOAT;
    case PRTC_TYPE_BYTES:
        return stType.bString ? SHOW_TYPE_STRING : SHOW_TYPE_BYTES;
    default:
        return bFraction ? SHOW_TYPE_FLOAT : SHOW_TYPE_DEC;
    }
}

bool IsMapShowTypeAllowed(const DEVICE_DATA_PARA_S &stData, quint16 nShowType)
{
    if (!GetValidShowTypes(stData.Size, stData.PrtcTYPE).contains(nShowType))
        return false;
    if (!IsPartialPoint(stData))
        return true;
    return nShowType == SHOW_TYPE_FLOAT || nShowType == SHOW_TYPE_BINARY || nShowType == SHOW_TYPE_DEC
           || nShowType == SHOW_TYPE_STRING || nShowType == SHOW_TYPE_ENUM;
}

bool CLineReader::ReadValueFields(bool bNew, const MAP_TYPE_S &stType, DEVICE_DATA_PARA_S &stData,
                                  QString &strReason) const
{
    const QString strName = m_objRow.Cell(RMC_NAME);
    if (!strName.isEmpty()) {
        stData.Name = strName;
        stData.Name.remove('\n');
        stData.Name.remove('\r');
    }
    if (m_objRow.Has(RMC_UNIT))
        stData.Unit = m_objRow.Cell(RMC_UNIT);
    if (m_objRow.Has(RMC_RANGE))
        stData.Range = m_objRow.Cell(RMC_RANGE);

    double fScale = 1.0;
    double fOffset = 0.0;
    bool bScale = false;
    bool bOffset = false;
    if (!ReadNumberCell(RMC_SCALE, fScale, bScale, strReason) || !ReadNumberCell(RMC_OFFSET, fOffset, bOffset, strReason))
        return false;
    if (bScale)
        stData.Gain = fScale;
    if (bOffset)
        stData.Offset = fOffset;

    int nDecimals = 0;
    const QString strDecimals = m_objRow.Cell(RMC_DECIMALS);
    if (!strDecimals.isEmpty() && !ReadMapInteger(strDecimals, 0, MAX_DECIMALS, nDecimals)) {
        strReason = MapReason(MSG_DECIMALS_RANGE, strDecimals);
        return false;
    }
    const QString strEnums = m_objRow.Cell(RMC_ENUMS);
    if (!strEnums.isEmpty() && !ReadMapEnums(strEnums, stData.ENUMS)) {
        strReason = MapReason(MSG_BAD_ENUMS, strEnums);
        return false;
    }

    const QString strDisplay = m_objRow.Cell(RMC_DISPLAY);
    const bool bDecimals = !strDecimals.isEmpty() && nDecimals > 0;
    const bool bFraction = bDecimals || (bScale && !IsMapWholeValue(fScale)) || (bOffset && !IsMapWholeValue(fOffset));
    if (!strDisplay.isEmpty()) {
        quint16 nShowType = 0;
        if (!ReadMapDisplay(strDisplay, nShowType)) {
            strReason = MapReason(MSG_UNKNOWN_DISPLAY, strDisplay);
            return false;
        }
        stData.ShowType = nShowType;
    } else if (bNew || !strEnums.isEmpty() || !IsMapShowTypeAllowed(stData, stData.ShowType)
               || (bDecimals && stData.ShowType != SHOW_TYPE_FLOAT)
               || (bFraction && stData.ShowType != SHOW_TYPE_FLOAT && stData.ShowType != SHOW_TYPE_DEC)) {
        // A replaced point keeps its display while it still suits the line.
        stData.ShowType = MapDefaultShowType(stData, stType, !strEnums.isEmpty(), bFraction);
    }
    if (!IsMapShowTypeAllowed(stData, stData.ShowType)) {
        strReason = MapReason(MSG_DISPLAY_NOT_TYPE, strDisplay + " / " + MapTypeText(stData));
        return false;
    }
    if (!strDecimals.isEmpty())
        stData.PointNum = quint16(nDecimals);
    else if (bNew)
        stData.PointNum = stData.ShowType != SHOW_TYPE_FLOAT ? 0
                          : bScale && !IsMapWholeValue(fScale) ? quint16(MapFractionDigits(fScale))
                          : stData.PrtcTYPE == PRTC_TYPE_FLOAT ? 2 : 1;
    return true;
}

bool CLineReader::ReadOrders(DEVICE_DATA_PARA_S &stData, QString &strReason) const
{
    if (IsBitBlock(stData.BLOCK))
        return true;
    const QString strByteOrder = m_objRow.Cell(RMC_BYTE_ORDER);
    if (!strByteOrder.isEmpty()) {
        MAP_ORDER_S stOrder;
        if (!ReadMapByteOrder(strByteOrder, stOrder)) {
            strReason = MapReason(MSG_UNKNOWN_BYTE_ORDER, strByteOrder);
            return false;
        }
        const bool bWholeNumber = !IsPartialPoint(stData)
                                  && (stData.PrtcTYPE == PRTC_TYPE_INT || stData.PrtcTYPE == PRTC_TYPE_UINT
                                      || stData.PrtcTYPE == PRTC_TYPE_FLOAT);
        if (stOrder.nBytes > 2 && !(bWholeNumber && stOrder.nBytes == 2 * stData.Size)) {
            strReason = MapReason(MSG_ORDER_NOT_SIZE, strByteOrder + " / " + MapTypeText(stData));
            return false;
        }
        stData.ByteOder = quint16(stOrder.nByteOder);
        if (stOrder.nWordOder >= 0)
            stData.WordOder = quint16(stOrder.nWordOder);
    }
    const QString strWordOrder = m_objRow.Cell(RMC_WORD_ORDER);
    if (!strWordOrder.isEmpty() && !ReadMapWordOrder(strWordOrder, stData.WordOder)) {
        strReason = MapReason(MSG_UNKNOWN_WORD_ORDER, strWordOrder);
        return false;
    }
    return true;
}

bool CLineReader::ReadSimulation(bool bNew, DEVICE_DATA_PARA_S &stData, QString &strReason) const
{
    const QString strStrategy = m_objRow.Cell(RMC_STRATEGY);
    if (!strStrategy.isEmpty() && !ReadMapStrategy(strStrategy, stData.VALUE.Stategy)) {
        strReason = MapReason(MSG_UNKNOWN_STRATEGY, strStrategy);
        return false;
    }
    // A value without a strategy is one the point is to hold.
    if (strStrategy.isEmpty() && m_objRow.Has(RMC_INITIAL))
        stData.VALUE.Stategy = SIMUL_FIXED;
    if (stData.VALUE.Stategy != SIMUL_FIXED)
        return true;
    QString strValue = m_objRow.Cell(RMC_INITIAL);
    const bool bEnum = stData.ShowType == SHOW_TYPE_ENUM && !stData.ENUMS.isEmpty();
    if (strValue.isEmpty()) {
        // An enumerated point serves one of its labels, as the table makes it.
        if (bEnum && std::none_of(stData.ENUMS.begin(), stData.ENUMS.end(), [&stData](const DATA_ENUM_ITEM_S &stItem) {
                return GetEnumItemName(&stItem) == stData.VALUE.Coef_a;
            }))
            stData.VALUE.Coef_a = GetEnumItemName(&stData.ENUMS.first());
        else if (bNew)
            stData.VALUE.Coef_a = QStringLiteral("0");
        return true;
    }
    if (bEnum) {
        // A label's value stands for the label.
        bool bNumber = false;
        const int nValue = strValue.toInt(&bNumber);
        for (const DATA_ENUM_ITEM_S &stItem : qAsConst(stData.ENUMS)) {
            if (bNumber && stItem.Value == nValue)
                strValue = GetEnumItemName(&stItem);
        }
    }
    if (stData.ShowType == SHOW_TYPE_BINARY)
        strValue = data_convt::FormatBinaryString(strValue, stData.BitNum);
    // A decimal comma, as the scale takes it (a map with sep=; has them).
    double fNumber = 0.0;
    if (stData.ShowType != SHOW_TYPE_STRING && !bEnum && strValue.count(QLatin1Char(',')) == 1
        && ReadMapNumber(strValue, fNumber))
        strValue.replace(QLatin1Char(','), QLatin1Char('.'));
    // The table gives every new point the fixed value 0, which not every
    // display can serve (a time): such a value is kept as the table keeps it.
    if (strValue != QLatin1String("0") && data_convt::ConvertDataFromStringToNet(stData, strValue).isEmpty()) {
        strReason = MapReason(MSG_BAD_INITIAL, m_objRow.Cell(RMC_INITIAL));
        return false;
    }
    stData.VALUE.Coef_a = strValue;
    return true;
}

bool CLineReader::ReadModbusPoint(const MAP_PLACE_S &stPlace, bool bNew, DEVICE_DATA_PARA_S &stData,
                                  QString &strReason) const
{
    bool bTypeGiven = false;
    MAP_TYPE_S stType;
    if (!ReadShape(stPlace, bNew, stData, bTypeGiven, stType, strReason)
        || !ReadValueFields(bNew, stType, stData, strReason) || !ReadOrders(stData, strReason))
        return false;
    const QString strAccess = m_objRow.Cell(RMC_ACCESS);
    bool bWritable = false;
    if (!strAccess.isEmpty() && !ReadMapAccess(strAccess, bWritable)) {
        strReason = MapReason(MSG_UNKNOWN_ACCESS, strAccess);
        return false;
    }
    if (bWritable && !IsWritableBlock(stData.BLOCK)) {
        strReason = MapReason(MSG_READ_ONLY_AREA, strAccess + " / " + MapAreaText(stData.BLOCK));
        return false;
    }
    // The mark is the point's own: a read-only point of a writable area
    // takes no write from a master.
    if (!strAccess.isEmpty())
        stData.Access = !bWritable && IsWritableBlock(stData.BLOCK) ? DATA_ACCESS_READ_ONLY : DATA_ACCESS_AREA;
    if (!KeepsWhatLineSaid(stData, [](DEVICE_DATA_PARA_S &stFixed) { FixBitRange(stFixed); }, strReason))
        return false;
    if (m_stOptions.nDeviceType != DEV_TYPE_MB_SLAVE)
        return true;
    if (!ReadSimulation(bNew, stData, strReason))
        return false;
    const QString strLearnt = m_objRow.Cell(RMC_LEARNT);
    bool bLearnt = false;
    if (!strLearnt.isEmpty()) {
        if (!ReadMapFlag(strLearnt, bLearnt)) {
            strReason = MapReason(MSG_UNKNOWN_LEARNT, strLearnt);
            return false;
        }
        stData.Learnt = bLearnt ? 1 : 0;
    }
    return true;
}

bool CLineReader::ReadHostPoint(bool bNew, DEVICE_DATA_PARA_S &stData, QString &strReason) const
{
    const QString strType = m_objRow.Cell(RMC_TYPE);
    MAP_TYPE_S stType;
    if (!strType.isEmpty()) {
        if (!ReadMapType(strType, stType)) {
            strReason = MapReason(MSG_MAP_UNKNOWN_TYPE, strType);
            return false;
        }
        // A host point holds any text; a text type keeps the point as made.
        if (!stType.bString) {
            stData.PrtcTYPE = stType.bBit ? quint16(PRTC_TYPE_BIT) : stType.nPrtcType;
            stData.Size = stType.nSize;
            stData.BitOffset = 0;
            stData.BitNum = quint16(stType.bBit ? 1 : MAP_BITS_PER_REGISTER * stType.nSize);
        }
    }
    if (!ReadValueFields(bNew, stType, stData, strReason))
        return false;
    // Host points hold text unless the line asks for numbers.
    const bool bNumbers = m_objRow.Has(RMC_DISPLAY) || m_objRow.Has(RMC_ENUMS) || m_objRow.Has(RMC_SCALE)
                          || m_objRow.Has(RMC_OFFSET) || m_objRow.Has(RMC_DECIMALS);
    if (!bNumbers && (stType.bString || (strType.isEmpty() && bNew)))
        stData.ShowType = SHOW_TYPE_STRING;
    if (m_objRow.Has(RMC_INITIAL))
        stData.CmdValue = m_objRow.Cell(RMC_INITIAL);
    return KeepsWhatLineSaid(stData, [](DEVICE_DATA_PARA_S &stFixed) { FixShowType(stFixed); }, strReason);
}

void MarkMapOverlap(REGMAP_LINE_S &stLine, const QString &strWith)
{
    if (stLine.bOverlaps)
        return;
    stLine.bOverlaps = true;
    stLine.strReason = strWith;
}

// Each accepted line whose point shares a bit or address with another
// accepted line, or with a point of the device that stays, gets the first
// such partner named.
void FindMapOverlaps(QList<REGMAP_LINE_S> &lstLines, const QList<DEVICE_DATA_PARA_S> &lstExisting,
                  const QVector<bool> &vecReplaced, bool bReplaceAll)
{
    struct SPAN_S
    {
        quint16 nBlock;
        quint64 nStart;
        quint64 nEnd;
        int nLine;      // index into lstLines, or -1 - index into lstExisting
    };
    QVector<SPAN_S> vecSpans;
    for (int i = 0; i < lstLines.size(); ++i) {
        if (lstLines.at(i).enResult == REGMAP_REFUSED)
            continue;
        SPAN_S stSpan{lstLines.at(i).stData.BLOCK, 0, 0, i};
        MapPointSpan(lstLines.at(i).stData, stSpan.nStart, stSpan.nEnd);
        vecSpans.append(stSpan);
    }
    if (!bReplaceAll) {
        for (int i = 0; i < lstExisting.size(); ++i) {
            if (vecReplaced.at(i))
                continue;
            SPAN_S stSpan{lstExisting.at(i).BLOCK, 0, 0, -1 - i};
            MapPointSpan(lstExisting.at(i), stSpan.nStart, stSpan.nEnd);
            vecSpans.append(stSpan);
        }
    }
    std::sort(vecSpans.begin(), vecSpans.end(), [](const SPAN_S &a, const SPAN_S &b) {
        return std::tie(a.nBlock, a.nStart, a.nLine) < std::tie(b.nBlock, b.nStart, b.nLine);
    });
    const auto fnWith = [&](int nOwner) {
        if (nOwner >= 0)
            return MapReason(MSG_OVERLAPS_LINE, QString::number(lstLines.at(nOwner).nLine));
        const DEVICE_DATA_PARA_S &stPoint = lstExisting.at(-1 - nOwner);
        return MapReason(MSG_OVERLAPS_POINT,
                      QString("%1 (%2 %3)").arg(stPoint.Name, MapAreaText(stPoint.BLOCK)).arg(stPoint.Addr));
    };
    int nOwner = 0;
    quint64 nEnd = 0;
    for (int i = 0; i < vecSpans.size(); ++i) {
        const SPAN_S &stSpan = vecSpans.at(i);
        if (i > 0 && stSpan.nBlock == vecSpans.at(i - 1).nBlock && stSpan.nStart < nEnd) {
            if (stSpan.nLine >= 0)
                MarkMapOverlap(lstLines[stSpan.nLine], fnWith(nOwner));
            if (nOwner >= 0)
                MarkMapOverlap(lstLines[nOwner], fnWith(stSpan.nLine));
        }
        if (i == 0 || stSpan.nBlock != vecSpans.at(i - 1).nBlock || stSpan.nEnd > nEnd) {
            nEnd = stSpan.nEnd;
            nOwner = stSpan.nLine;
        }
    }
}

} // namespace

namespace {

constexpr int DECODE_PIECE_BYTES = 64 * 1024;
// The most text held back while the header line is looked for.
constexpr int MAX_HEAD_CHARS = 1024 * 1024;

const char *const EncodingCodecNames[REGMAP_ENCODING_NUM] = {"UTF-8", "UTF-16LE", "UTF-16BE", "GB18030",
                                                             "windows-1252"};
const char *const EncodingNames[REGMAP_ENCODING_NUM] = {"UTF-8", "UTF-16LE", "UTF-16BE", "GB18030",
                                                        "Windows-1252"};

const QByteArray Utf8Mark("\xEF\xBB\xBF");
const QByteArray Utf16LeMark("\xFF\xFE");
const QByteArray Utf16BeMark("\xFE\xFF");

// Valid UTF-8 (no overlong forms, surrogates or codes past U+10FFFF) that
// holds no NUL byte: a text file, not UTF-16 read byte by byte.
bool IsUtf8Text(const char *pData, qint64 nSize)
{
    const auto *p = reinterpret_cast<const quint8 *>(pData);
    constexpr quint64 ONES = 0x0101010101010101ull;
    constexpr quint64 HIGH_BITS = 0x8080808080808080ull;
    for (qint64 i = 0; i < nSize;) {
        // Eight ASCII bytes without a NUL at a time: a file of 32 MB is looked at whole.
        if (i + 8 <= nSize) {
            quint64 nWord = 0;
            std::memcpy(&nWord, p + i, sizeof(nWord));
            if ((nWord & HIGH_BITS) == 0 && ((nWord - ONES) & ~nWord & HIGH_BITS) == 0) {
                i += 8;
                continue;
            }
        }
        const quint8 c = p[i];
        if (c == 0)
            return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int nMore = 0;
        quint32 nMin = 0;
        if ((c & 0xE0) == 0xC0) {
            nMore = 1;
            nMin = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            nMore = 2;
            nMin = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            nMore = 3;
            nMin = 0x10000;
        } else {
            return false;
        }
        if (i + nMore >= nSize)
            return false;
        quint32 nCode = c & (0x3F >> nMore);
        for (int k = 1; k <= nMore; ++k) {
            const quint8 t = p[i + k];
            if ((t & 0xC0) != 0x80)
                return false;
            nCode = nCode << 6 | (t & 0x3F);
        }
        if (nCode < nMin || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF))
            return false;
        i += 1 + nMore;
    }
    return true;
}

// UTF-16 without a mark, by where its NULs lie: ASCII characters put one
// in every second byte. -1 when it is not.
int FindUtf16(const char *pData, qint64 nSize)
{
    qint64 nEven = 0;
    qint64 nOdd = 0;
    for (qint64 i = 0; i + 1 < nSize; i += 2) {
        nEven += pData[i] == 0;
        nOdd += pData[i + 1] == 0;
    }
    const qint64 nUnits = nSize / 2;
    if (nUnits == 0)
        return -1;
    if (nOdd * 4 >= nUnits && nOdd > 4 * nEven)
        return REGMAP_UTF16LE;
    if (nEven * 4 >= nUnits && nEven > 4 * nOdd)
        return REGMAP_UTF16BE;
    return -1;
}

bool IsGb2312Byte(quint8 c)
{
    return c >= 0xA1 && c <= 0xFE;
}

// Bytes that read as GB18030 throughout, whose two-byte characters mostly
// lie in GB2312's rows (lead and trail byte A1 to FE): "°C" in Windows-1252
// (B0 43) is a GBK pair as well, but no GB2312 one.
bool IsGb2312Text(const char *pData, qint64 nSize)
{
    const auto *p = reinterpret_cast<const quint8 *>(pData);
    qint64 nGb2312 = 0;
    qint64 nOther = 0;
    for (qint64 i = 0; i < nSize;) {
        const quint8 c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c == 0x80 || c == 0xFF || i + 1 >= nSize)
            return false;
        const quint8 t = p[i + 1];
        if (t >= 0x30 && t <= 0x39) {
            // Four bytes: lead, digit, lead, digit.
            if (i + 3 >= nSize || p[i + 2] < 0x81 || p[i + 2] > 0xFE || p[i + 3] < 0x30 || p[i + 3] > 0x39)
                return false;
            ++nOther;
            i += 4;
            continue;
        }
        if (t < 0x40 || t == 0x7F || t == 0xFF)
            return false;
        if (IsGb2312Byte(c) && IsGb2312Byte(t))
            ++nGb2312;
        else
            ++nOther;
        i += 2;
    }
    return nGb2312 > nOther;
}

// Looked at for every record of a file: no copy of a field is made.
bool IsBlankRecord(const CSV_RECORD_S &stRecord)
{
    for (const QString &strField : stRecord.lstFields) {
        if (std::any_of(strField.cbegin(), strField.cend(), [](QChar ch) { return !ch.isSpace(); }))
            return false;
    }
    return true;
}

// Excel's separator line: sep=; (or the same in quotes) as the first line.
bool ReadSeparatorLine(const QString &strLine, QChar &chSep)
{
    QString strText = strLine.trimmed();
    if (strText.startsWith(QLatin1Char('"')))
        strText.remove(0, 1);
    if (!strText.startsWith(QLatin1String("sep="), Qt::CaseInsensitive) || strText.size() < 5)
        return false;
    const QChar chFound = strText.at(4);
    for (int i = 5; i < strText.size(); ++i) {
        const QChar ch = strText.at(i);
        if (ch != chFound && ch != QLatin1Char('"') && !ch.isSpace())
            return false;
    }
    chSep = chFound;
    return true;
}

// A line of nothing but blanks, quotes and separators names no column.
bool IsEmptyHeadLine(const QStringRef &strLine)
{
    for (const QChar ch : strLine) {
        if (!ch.isSpace() && ch != QLatin1Char(',') && ch != QLatin1Char(';') && ch != QLatin1Char('"'))
            return false;
    }
    return true;
}

} // namespace

// The reading of one text: the separator from Excel's separator line or
// from the header line, then record by record, the header the first that
// holds something; every bound checked as the records come.
class CRegMapImport::CReading
{
public:
    explicit CReading(CRegMapImport &objMap) : m_objMap(objMap) {}

    bool Feed(const QString &strPiece)
    {
        if (m_pReader)
            return m_pReader->Feed(strPiece);
        m_strHead += strPiece;
        if (!Start(m_strHead, m_strHead.size() > MAX_HEAD_CHARS))
            return true;
        const QString strHead = m_strHead;
        m_strHead.clear();
        return m_pReader->Feed(strHead);
    }
    // A whole text, without a copy.
    bool FeedAll(const QString &strText)
    {
        Start(strText, true);
        return m_pReader->Feed(strText);
    }
    void Finish()
    {
        if (!m_pReader) {
            Start(m_strHead, true);
            m_pReader->Feed(m_strHead);
        }
        m_pReader->Finish();
        if (!m_bHeader && m_objMap.m_strError.isEmpty())
            m_objMap.m_strError = GetMsgText(MSG_NO_KNOWN_COLUMN);
    }

private:
    // Finds the separator in the lines read so far; false while the header
    // line may still come (bAll: it cannot).
    bool Start(const QString &strText, bool bAll)
    {
        QChar chSep;
        bool bGiven = false;
        QStringRef strHeader;
        int nFrom = 0;
        for (int nLine = 1; nFrom <= strText.size(); ++nLine) {
            int nEnd = nFrom;
            while (nEnd < strText.size() && strText.at(nEnd) != QLatin1Char('\n') && strText.at(nEnd) != QLatin1Char('\r'))
                ++nEnd;
            if (nEnd == strText.size() && !bAll)
                return false;
            const QStringRef strLine = strText.midRef(nFrom, nEnd - nFrom);
            if (nLine == 1 && ReadSeparatorLine(strLine.toString(), chSep)) {
                bGiven = true;
                m_nSeparatorLine = 1;
            } else if (!IsEmptyHeadLine(strLine)) {
                strHeader = strLine;
                break;
            }
            if (nEnd == strText.size())
                break;
            nFrom = nEnd + 1;
        }
        m_objMap.m_chSeparator = bGiven ? chSep : CRegMapImport::FindSeparator(strHeader.toString());
        m_pReader = std::make_unique<CCsvRecordReader>(
            m_objMap.m_chSeparator, [this](const CSV_RECORD_S &stRecord) { return TakeRecord(stRecord); },
            MAX_REGMAP_CELL_CHARS + 1, MAX_REGMAP_COLUMNS + 1);
        return true;
    }

    bool TakeRecord(const CSV_RECORD_S &stRecord)
    {
        if (stRecord.nLine == m_nSeparatorLine || IsBlankRecord(stRecord))
            return true;
        if (!m_bHeader)
            return TakeHeader(stRecord);
        if (m_objMap.m_vecRecords.size() >= MAX_REGMAP_POINTS) {
            m_objMap.m_strError = MapReason(MSG_TOO_MANY_POINTS, QString::number(MAX_REGMAP_POINTS));
            return false;
        }
        RECORD_S stMapRecord;
        stMapRecord.nLine = stRecord.nLine;
        stMapRecord.vecCells.resize(RMC_NUM);
        for (int nColumn = 0; nColumn < RMC_NUM; ++nColumn) {
            const int nAt = m_objMap.m_vecFileColumn.at(nColumn);
            if (nAt >= 0)
                stMapRecord.vecCells[nColumn] = stRecord.lstFields.value(nAt);
        }
        for (int nLength : stRecord.vecLengths)
            stMapRecord.nLongCell = qMax(stMapRecord.nLongCell, nLength > MAX_REGMAP_CELL_CHARS ? nLength : -1);
        m_objMap.m_vecRecords.append(stMapRecord);
        return true;
    }

    bool TakeHeader(const CSV_RECORD_S &stRecord)
    {
        m_bHeader = true;
        if (stRecord.nFields > MAX_REGMAP_COLUMNS) {
            m_objMap.m_strError = MapReason(MSG_TOO_MANY_COLUMNS, QString::number(MAX_REGMAP_COLUMNS));
            return false;
        }
        m_objMap.m_lstHeaders = stRecord.lstFields;
        bool bKnown = false;
        for (int i = 0; i < stRecord.lstFields.size(); ++i) {
            const int nColumn = FindRegMapColumn(stRecord.lstFields.at(i));
            if (nColumn >= 0 && m_objMap.m_vecFileColumn.at(nColumn) < 0) {
                m_objMap.m_vecFileColumn[nColumn] = i;
                bKnown = true;
            }
        }
        if (!bKnown) {
            m_objMap.m_strError = GetMsgText(MSG_NO_KNOWN_COLUMN);
            return false;
        }
        return true;
    }

    CRegMapImport &m_objMap;
    std::unique_ptr<CCsvRecordReader> m_pReader;
    QString m_strHead;
    int m_nSeparatorLine = 0;
    bool m_bHeader = false;
};

REGMAP_ENCODING_EN CRegMapImport::FindEncoding(const QByteArray &baFile)
{
    if (baFile.startsWith(Utf16LeMark))
        return REGMAP_UTF16LE;
    if (baFile.startsWith(Utf16BeMark))
        return REGMAP_UTF16BE;
    // A mark before bytes that are no UTF-8 decides nothing: the rest does.
    const int nFrom = baFile.startsWith(Utf8Mark) ? Utf8Mark.size() : 0;
    const char *pData = baFile.constData() + nFrom;
    const qint64 nSize = baFile.size() - nFrom;
    if (IsUtf8Text(pData, nSize))
        return REGMAP_UTF8;
    const int nUtf16 = FindUtf16(pData, nSize);
    if (nUtf16 >= 0)
        return REGMAP_ENCODING_EN(nUtf16);
    if (IsGb2312Text(pData, nSize))
        return REGMAP_GB18030;
    return REGMAP_WINDOWS1252;
}

QString CRegMapImport::EncodingName(int nEncoding)
{
    return nEncoding >= 0 && nEncoding < REGMAP_ENCODING_NUM ? QString::fromLatin1(EncodingNames[nEncoding])
                                                             : QString();
}

QString CRegMapImport::Shortened(const QString &strText, int nMaxChars)
{
    if (strText.size() <= nMaxChars)
        return strText;
    return strText.left(nMaxChars) + QStringLiteral("… (") + GetMsgText(MSG_CHARACTERS_IN_ALL) + QLatin1Char(' ')
           + QString::number(strText.size()) + QLatin1Char(')');
}

QString CRegMapImport::TooLargeError()
{
    return MapReason(MSG_MAP_TOO_LARGE, QString::number(MAX_REGMAP_BYTES / (1024 * 1024)));
}

QChar CRegMapImport::FindSeparator(const QString &strHeaderLine)
{
    int nTabs = 0;
    int nSemicolons = 0;
    int nCommas = 0;
    bool bInQuotes = false;
    for (const QChar ch : strHeaderLine) {
        if (ch == QLatin1Char('"'))
            bInQuotes = !bInQuotes;
        else if (bInQuotes)
            continue;
        else if (ch == QLatin1Char('\t'))
            ++nTabs;
        else if (ch == QLatin1Char(';'))
            ++nSemicolons;
        else if (ch == QLatin1Char(','))
            ++nCommas;
    }
    if (nTabs > 0 && nTabs >= nSemicolons && nTabs >= nCommas)
        return QLatin1Char('\t');
    if (nSemicolons > nCommas)
        return QLatin1Char(';');
    return QLatin1Char(',');
}

bool CRegMapImport::StartsWithMapHeader(const QString &strText)
{
    // Only the first line, and of it no more than a header can hold.
    int nEnd = strText.indexOf(QLatin1Char('\n'));
    if (nEnd < 0)
        nEnd = strText.size();
    const QString strFirst = strText.left(qMin(nEnd, MAX_REGMAP_COLUMNS * MAX_REGMAP_CELL_CHARS)).remove(QLatin1Char('\r'));
    QSet<int> setColumns;
    for (const QString &strField : SplitCsvText(strFirst, FindSeparator(strFirst)).value(0)) {
        const int nColumn = FindRegMapColumn(strField);
        if (nColumn >= 0)
            setColumns.insert(nColumn);
    }
    return setColumns.size() >= 2;
}

int CRegMapImport::FoundNotation() const
{
    if (m_nModiconAreas == 0)
        return REGMAP_FROM_0;
    return m_nModiconAreas == m_nAddressedAreas ? REGMAP_MODICON : REGMAP_AS_FOUND;
}

QList<int> CRegMapImport::ModiconAreas() const
{
    QList<int> lstAreas;
    for (int nArea : {int(DATA_BLOCK_HOLDING_REGS), int(DATA_BLOCK_INPUT_REGS), int(DATA_BLOCK_COILS),
                      int(DATA_BLOCK_DISCRETE_INPUTS), int(MAP_NO_BLOCK)}) {
        if (m_nModiconAreas & MapAreaBit(nArea))
            lstAreas << nArea;
    }
    return lstAreas;
}

void CRegMapImport::Clear()
{
    m_strError.clear();
    m_lstHeaders.clear();
    m_vecRecords.clear();
    m_vecFileColumn = QVector<int>(RMC_NUM, -1);
    m_chSeparator = QLatin1Char(',');
    m_nAddressedAreas = 0;
    m_nModiconAreas = 0;
    m_bLinesWithoutArea = false;
}

bool CRegMapImport::ReadBytes(const QByteArray &baFile, int nEncoding)
{
    const QByteArray baKept = baFile;
    Clear();
    m_baFile = baKept;
    m_nEncoding = nEncoding >= 0 && nEncoding < REGMAP_ENCODING_NUM ? nEncoding : FindEncoding(baKept);
    if (baKept.size() > MAX_REGMAP_BYTES) {
        m_strError = TooLargeError();
        return false;
    }
    // A UTF-8 mark is no text whatever the bytes after it are read as.
    int nFrom = 0;
    if (m_nEncoding != REGMAP_UTF16LE && m_nEncoding != REGMAP_UTF16BE && baKept.startsWith(Utf8Mark))
        nFrom = Utf8Mark.size();
    else if ((m_nEncoding == REGMAP_UTF16LE && baKept.startsWith(Utf16LeMark))
             || (m_nEncoding == REGMAP_UTF16BE && baKept.startsWith(Utf16BeMark)))
        nFrom = Utf16LeMark.size();
    QTextCodec *pCodec = QTextCodec::codecForName(EncodingCodecNames[m_nEncoding]);
    if (pCodec == nullptr)
        pCodec = QTextCodec::codecForName("UTF-8");
    // Piece by piece: a file refused at its first lines is never held as text whole.
    std::unique_ptr<QTextDecoder> pDecoder(pCodec->makeDecoder(QTextCodec::IgnoreHeader));
    CReading objReading(*this);
    for (int nAt = nFrom; nAt < baKept.size(); nAt += DECODE_PIECE_BYTES) {
        QString strPiece = pDecoder->toUnicode(baKept.constData() + nAt, qMin(DECODE_PIECE_BYTES, baKept.size() - nAt));
        if (nAt == nFrom && strPiece.startsWith(QChar(0xFEFF)))
            strPiece.remove(0, 1);
        if (!objReading.Feed(strPiece))
            break;
    }
    objReading.Finish();
    return Finish();
}

bool CRegMapImport::ReadText(const QString &strText)
{
    Clear();
    m_baFile = QByteArray();
    m_nEncoding = -1;
    if (strText.size() > MAX_REGMAP_BYTES) {
        m_strError = TooLargeError();
        return false;
    }
    CReading objReading(*this);
    if (strText.startsWith(QChar(0xFEFF)))
        objReading.FeedAll(strText.mid(1));
    else
        objReading.FeedAll(strText);
    objReading.Finish();
    return Finish();
}

bool CRegMapImport::Finish()
{
    if (!m_strError.isEmpty()) {
        m_vecRecords.clear();
        return false;
    }
    // The notation of the addresses, from all of them, area by area.
    const int nAreaAt = m_vecFileColumn.at(RMC_AREA);
    int nNotModicon = 0;
    for (const RECORD_S &stRecord : qAsConst(m_vecRecords)) {
        const QString strArea = nAreaAt >= 0 ? stRecord.vecCells.at(RMC_AREA).trimmed() : QString();
        quint16 nArea = 0;
        if (!strArea.isEmpty() && !ReadMapArea(strArea, nArea))
            continue;
        const int nAreaBlock = strArea.isEmpty() ? MAP_NO_BLOCK : int(nArea);
        const int nBit = MapAreaBit(nAreaBlock);
        if (nAreaBlock == MAP_NO_BLOCK)
            m_bLinesWithoutArea = true;
        // A line whose address reads in no notation (a typo) is refused, and decides nothing.
        const QString strAddr = stRecord.vecCells.at(RMC_ADDRESS).trimmed();
        quint16 nPlain = 0;
        if (strAddr.isEmpty() || ReadMapAddress(strAddr, nAreaBlock, false, 0, nPlain) == MAP_ADDR_UNREADABLE)
            continue;
        m_nAddressedAreas |= nBit;
        int nBlock = MAP_NO_BLOCK;
        quint16 nAddr = 0;
        if (!ReadModiconAddress(strAddr, nBlock, nAddr) || (nAreaBlock != MAP_NO_BLOCK && nAreaBlock != nBlock))
            nNotModicon |= nBit;
    }
    m_nModiconAreas = m_nAddressedAreas & ~nNotModicon;
    return true;
}

REGMAP_PLAN_S CRegMapImport::Plan(const QList<DEVICE_DATA_PARA_S> &lstExisting,
                                  const REGMAP_OPTIONS_S &stGiven) const
{
    REGMAP_OPTIONS_S stOptions = stGiven;
    if (stOptions.nNotation < 0 || stOptions.nNotation > REGMAP_AS_FOUND)
        stOptions.nNotation = FoundNotation();
    REGMAP_PLAN_S stPlan;
    const bool bHost = stOptions.nDeviceType == DEV_TYPE_HOST;
    const QList<int> lstUsed = RegMapDeviceColumns(stOptions.nDeviceType, stOptions.nDeviceType == DEV_TYPE_MB_SLAVE);
    QVector<int> vecColumns = m_vecFileColumn;
    for (int i = 0; i < m_lstHeaders.size(); ++i) {
        const int nColumn = FindRegMapColumn(m_lstHeaders.at(i));
        if (nColumn == RMC_DESCRIPTION && vecColumns.value(nColumn) == i) {
            stPlan.bDescriptions = true;
            continue;
        }
        // A column the device's map has no use for, a repeated one, or an unknown one.
        const bool bUsable = nColumn >= 0 && (lstUsed.contains(nColumn) || (!bHost && nColumn == RMC_WORD_ORDER)
                                              || (bHost && nColumn == RMC_RANGE));
        if (!bUsable || vecColumns.value(nColumn) != i) {
            if (!m_lstHeaders.at(i).trimmed().isEmpty())
                stPlan.lstIgnored << m_lstHeaders.at(i).trimmed();
            if (nColumn >= 0 && vecColumns.value(nColumn) == i)
                vecColumns[nColumn] = -1;
        }
    }
    if (!bHost && vecColumns.at(RMC_ADDRESS) < 0) {
        stPlan.strError = GetMsgText(MSG_NO_ADDRESS_COLUMN);
        return stPlan;
    }
    if (bHost && vecColumns.at(RMC_NAME) < 0) {
        stPlan.strError = GetMsgText(MSG_NO_NAME_COLUMN);
        return stPlan;
    }

    // The device's points by place (Modbus) or by name (host).
    QHash<quint64, QList<int>> hashByPlace;
    QHash<QString, QList<int>> hashByName;
    for (int i = 0; i < lstExisting.size(); ++i) {
        if (bHost)
            hashByName[lstExisting.at(i).Name].append(i);
        else
            hashByPlace[MapPlaceKey(lstExisting.at(i))].append(i);
    }
    QVector<bool> vecReplaced(lstExisting.size(), false);
    const auto fnUnreplaced = [&vecReplaced](const QList<int> &lstIndexes) {
        for (int nIndex : lstIndexes) {
            if (!vecReplaced.at(nIndex))
                return nIndex;
        }
        return -1;
    };
    QHash<quint64, int> hashLineOfPlace;
    QHash<QString, int> hashLineOfName;

    for (const RECORD_S &stRecord : m_vecRecords) {
        const CMapRow objRow(stRecord, vecColumns);
        REGMAP_LINE_S stLine;
        stLine.nLine = stRecord.nLine;
        if (stRecord.nLongCell >= 0) {
            // A name that long is no name to show either.
            const QString strName = objRow.Cell(RMC_NAME);
            stLine.stData.Name = strName.size() <= MAX_REGMAP_CELL_CHARS ? strName : QString();
            stLine.strReason = MapReason(MSG_LONG_CELL, QString::number(stRecord.nLongCell));
            stPlan.lstLines.append(stLine);
            continue;
        }
        stLine.stData.Name = objRow.Cell(RMC_NAME);
        const CLineReader objReader(objRow, stOptions, m_nModiconAreas);
        int nExisting = -1;
        bool bRead = false;
        if (bHost) {
            const QString strName = objRow.Cell(RMC_NAME);
            const bool bNamed = !strName.isEmpty() && strName != QLatin1String("--");
            if (bNamed && hashLineOfName.contains(strName)) {
                stLine.strReason = MapReason(MSG_NAME_ON_LINE, QString::number(hashLineOfName.value(strName)));
            } else {
                nExisting = bNamed ? fnUnreplaced(hashByName.value(strName)) : -1;
                stLine.stData = nExisting >= 0 ? lstExisting.at(nExisting) : NewMapHostPoint();
                bRead = objReader.ReadHostPoint(nExisting < 0, stLine.stData, stLine.strReason);
                if (bRead && bNamed)
                    hashLineOfName.insert(strName, stLine.nLine);
            }
        } else {
            MAP_PLACE_S stPlace;
            const bool bPlaced = objReader.ReadPlace(stPlace, stLine.bHasArea, stLine.strReason);
            stLine.stData.BLOCK = stPlace.nBlock;
            if (bPlaced) {
                stLine.bPlaced = true;
                stLine.stData.BLOCK = stPlace.nBlock;
                stLine.stData.Addr = stPlace.nAddr;
                const quint64 nKey = MapPlaceKey(stPlace.nBlock, stPlace.nAddr, stPlace.nBitOffset);
                if (hashLineOfPlace.contains(nKey)) {
                    stLine.strReason = MapReason(MSG_SAME_PLACE, QString::number(hashLineOfPlace.value(nKey)));
                } else {
                    nExisting = fnUnreplaced(hashByPlace.value(nKey));
                    DEVICE_DATA_PARA_S stData =
                        nExisting >= 0 ? lstExisting.at(nExisting) : NewMapModbusPoint(stPlace.nBlock);
                    bRead = objReader.ReadModbusPoint(stPlace, nExisting < 0, stData, stLine.strReason);
                    if (bRead) {
                        stLine.stData = stData;
                        hashLineOfPlace.insert(nKey, stLine.nLine);
                    } else {
                        stLine.stData.Name = objRow.Cell(RMC_NAME);
                    }
                }
            }
        }
        if (bRead) {
            if (stLine.stData.Name.isEmpty())
                stLine.stData.Name = QStringLiteral("--");
            stLine.strReason.clear();
            if (nExisting >= 0) {
                vecReplaced[nExisting] = true;
                stLine.enResult = REGMAP_REPLACED;
            } else {
                stLine.stData.ID = 0;
                stLine.enResult = REGMAP_ADDED;
            }
        }
        stPlan.lstLines.append(stLine);
    }

    if (!bHost)
        FindMapOverlaps(stPlan.lstLines, lstExisting, vecReplaced, stOptions.bReplaceAll);
    for (const REGMAP_LINE_S &stLine : qAsConst(stPlan.lstLines)) {
        switch (stLine.enResult) {
        case REGMAP_ADDED:
            ++stPlan.nAdded;
            break;
        case REGMAP_REPLACED:
            ++stPlan.nReplaced;
            break;
        case REGMAP_REFUSED:
            ++stPlan.nRefused;
            continue;
        }
        if (stLine.bOverlaps)
            ++stPlan.nOverlaps;
        stPlan.lstPoints.append(stLine.stData);
    }
    if (stOptions.bReplaceAll)
        stPlan.nRemoved = lstExisting.size() - stPlan.nReplaced;
    return stPlan;
}
