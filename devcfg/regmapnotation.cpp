/*
 * Turns the text of register map cells into blocks, addresses, types, orders and flags, and turns
 * such values back into text. Word readers reduce a cell to a key with MapKeyText and look it up
 * in the enumeration tables, in the word lists here, or in both; addresses, numbers and label
 * lists are parsed from the raw text instead. A reader writes its outputs after the last check has
 * passed, so a caller's default survives a refused cell. The functions hold no state of their own
 * and can be called in any order.
 */
#include "devcfg/regmapnotation.h"

#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "comm/modbuscodec.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Keys passed to GetEnumTable and GetEnumName, so they must stay in step with the numbering used
// there.
constexpr qint32 MAP_ENUM_KEY_SHOW_TYPE = 0;
constexpr qint32 MAP_ENUM_KEY_STRATEGY = 3;
constexpr qint32 MAP_ENUM_KEY_BYTE_ORDER = 4;
// Counted from 0. In notations that count from 1 the last address is one more, 65536.
constexpr quint32 MAP_LAST_ADDRESS = 65535;

struct MAP_WORD_S
{
    const char *pszKey;     // as MapKeyText leaves it
    int nValue;
};

// Words of the areas besides the table's own.
const MAP_WORD_S MapAreaWords[] = {
    {"coil", DATA_BLOCK_COILS},
    {"coils", DATA_BLOCK_COILS},
    {"co", DATA_BLOCK_COILS},
    {"do", DATA_BLOCK_COILS},
    {"digitaloutput", DATA_BLOCK_COILS},
    {"digitaloutputs", DATA_BLOCK_COILS},
    {"0x", DATA_BLOCK_COILS},
    {"00001", DATA_BLOCK_COILS},
    {"000001", DATA_BLOCK_COILS},
    {"fc1", DATA_BLOCK_COILS},
    {"fc01", DATA_BLOCK_COILS},
    {"discreteinput", DATA_BLOCK_DISCRETE_INPUTS},
    {"discreteinputs", DATA_BLOCK_DISCRETE_INPUTS},
    {"inputstatus", DATA_BLOCK_DISCRETE_INPUTS},
    {"di", DATA_BLOCK_DISCRETE_INPUTS},
    {"digitalinput", DATA_BLOCK_DISCRETE_INPUTS},
    {"digitalinputs", DATA_BLOCK_DISCRETE_INPUTS},
    {"1x", DATA_BLOCK_DISCRETE_INPUTS},
    {"10001", DATA_BLOCK_DISCRETE_INPUTS},
    {"100001", DATA_BLOCK_DISCRETE_INPUTS},
    {"fc2", DATA_BLOCK_DISCRETE_INPUTS},
    {"fc02", DATA_BLOCK_DISCRETE_INPUTS},
    {"inputregister", DATA_BLOCK_INPUT_REGS},
    {"inputregisters", DATA_BLOCK_INPUT_REGS},
    {"inputreg", DATA_BLOCK_INPUT_REGS},
    {"ir", DATA_BLOCK_INPUT_REGS},
    {"3x", DATA_BLOCK_INPUT_REGS},
    {"30001", DATA_BLOCK_INPUT_REGS},
    {"300001", DATA_BLOCK_INPUT_REGS},
    {"fc4", DATA_BLOCK_INPUT_REGS},
    {"fc04", DATA_BLOCK_INPUT_REGS},
    {"holdingregister", DATA_BLOCK_HOLDING_REGS},
    {"holdingregisters", DATA_BLOCK_HOLDING_REGS},
    {"holdingreg", DATA_BLOCK_HOLDING_REGS},
    {"hr", DATA_BLOCK_HOLDING_REGS},
    {"4x", DATA_BLOCK_HOLDING_REGS},
    {"40001", DATA_BLOCK_HOLDING_REGS},
    {"400001", DATA_BLOCK_HOLDING_REGS},
    {"fc3", DATA_BLOCK_HOLDING_REGS},
    {"fc03", DATA_BLOCK_HOLDING_REGS},
};

// Data types: the key, the transfer type, the registers it takes (0: as
// the quantity says, else the default below), and whether it is one bit or text.
struct MAP_TYPE_WORD_S
{
    // Compared as Latin-1 in ReadMapType, so keep these keys plain ASCII, unlike those of
    // MAP_WORD_S, which are read as UTF-8.
    const char *pszKey;
    quint16 nPrtcType;
    // 0 also makes ReadMapType clear bFixedSize.
    quint16 nSize;
    // Used when nSize is 0: "float" without a quantity takes 2 registers, "int" takes 1.
    quint16 nDefaultSize;
    bool bBit;
    bool bString;
};

// ReadMapType searches this list before the enumeration table, so a word found in both takes its
// size and flags from here.
const MAP_TYPE_WORD_S MapTypeWords[] = {
    {"bit", PRTC_TYPE_BIT, 1, 1, true, false},
    {"bool", PRTC_TYPE_BIT, 1, 1, true, false},
    {"boolean", PRTC_TYPE_BIT, 1, 1, true, false},
    {"int16", PRTC_TYPE_INT, 1, 1, false, false},
    {"i16", PRTC_TYPE_INT, 1, 1, false, false},
    {"s16", PRTC_TYPE_INT, 1, 1, false, false},
    {"short", PRTC_TYPE_INT, 1, 1, false, false},
    {"uint16", PRTC_TYPE_UINT, 1, 1, false, false},
    {"u16", PRTC_TYPE_UINT, 1, 1, false, false},
    {"ushort", PRTC_TYPE_UINT, 1, 1, false, false},
    {"word", PRTC_TYPE_UINT, 1, 1, false, false},
    {"int32", PRTC_TYPE_INT, 2, 2, false, false},
    {"i32", PRTC_TYPE_INT, 2, 2, false, false},
    {"s32", PRTC_TYPE_INT, 2, 2, false, false},
    {"dint", PRTC_TYPE_INT, 2, 2, false, false},
    {"long", PRTC_TYPE_INT, 2, 2, false, false},
    {"uint32", PRTC_TYPE_UINT, 2, 2, false, false},
    {"u32", PRTC_TYPE_UINT, 2, 2, false, false},
    {"udint", PRTC_TYPE_UINT, 2, 2, false, false},
    {"dword", PRTC_TYPE_UINT, 2, 2, false, false},
    {"ulong", PRTC_TYPE_UINT, 2, 2, false, false},
    {"int64", PRTC_TYPE_INT, 4, 4, false, false},
    {"i64", PRTC_TYPE_INT, 4, 4, false, false},
    {"s64", PRTC_TYPE_INT, 4, 4, false, false},
    {"lint", PRTC_TYPE_INT, 4, 4, false, false},
    {"uint64", PRTC_TYPE_UINT, 4, 4, false, false},
    {"u64", PRTC_TYPE_UINT, 4, 4, false, false},
    {"ulint", PRTC_TYPE_UINT, 4, 4, false, false},
    {"lword", PRTC_TYPE_UINT, 4, 4, false, false},
    {"float32", PRTC_TYPE_FLOAT, 2, 2, false, false},
    {"f32", PRTC_TYPE_FLOAT, 2, 2, false, false},
    {"real", PRTC_TYPE_FLOAT, 2, 2, false, false},
    {"single", PRTC_TYPE_FLOAT, 2, 2, false, false},
    {"float64", PRTC_TYPE_FLOAT, 4, 4, false, false},
    {"f64", PRTC_TYPE_FLOAT, 4, 4, false, false},
    {"double", PRTC_TYPE_FLOAT, 4, 4, false, false},
    {"lreal", PRTC_TYPE_FLOAT, 4, 4, false, false},
    {"int", PRTC_TYPE_INT, 0, 1, false, false},
    {"uint", PRTC_TYPE_UINT, 0, 1, false, false},
    {"float", PRTC_TYPE_FLOAT, 0, 2, false, false},
    {"bytes", PRTC_TYPE_BYTES, 0, 1, false, false},
    {"string", PRTC_TYPE_BYTES, 0, 1, false, true},
    {"str", PRTC_TYPE_BYTES, 0, 1, false, true},
    {"ascii", PRTC_TYPE_BYTES, 0, 1, false, true},
    {"text", PRTC_TYPE_BYTES, 0, 1, false, true},
};

// The table's transfer type words (either language) take their size from
// the quantity, like int, uint and float above.
const quint16 MapTableTypeSizes[] = {1, 1, 2, 1, 1};   // INT, UINT, Float, Bytes, BIT

// Searched after the enumeration table, so where a word stands in both, the table's value wins.
const MAP_WORD_S MapDisplayWords[] = {
    {"dec", SHOW_TYPE_DEC},         {"decimal", SHOW_TYPE_DEC},   {"integer", SHOW_TYPE_DEC},
    {"hex", SHOW_TYPE_HEX},         {"hexadecimal", SHOW_TYPE_HEX}, {"bin", SHOW_TYPE_BINARY},
    {"binary", SHOW_TYPE_BINARY},   {"float", SHOW_TYPE_FLOAT},   {"string", SHOW_TYPE_STRING},
    {"text", SHOW_TYPE_STRING},     {"ascii", SHOW_TYPE_STRING},  {"bytes", SHOW_TYPE_BYTES},
    {"epoch", SHOW_TYPE_EPOCH_SEC}, {"epochsec", SHOW_TYPE_EPOCH_SEC}, {"unixtime", SHOW_TYPE_EPOCH_SEC},
    {"enum", SHOW_TYPE_ENUM},
};

// The strategies besides the table's words.
const MAP_WORD_S MapStrategyWords[] = {
    {"fixed", SIMUL_FIXED}, {"sine", SIMUL_SINE}, {"square", SIMUL_SQUARE}, {"preset", SIMUL_PRESET},
};

// Serves byte order and word order alike: 0 puts the high part first, 1 the low part, as
// MapOrderLetters takes them.
const MAP_WORD_S MapEndianWords[] = {
    {"big", 0}, {"bigendian", 0}, {"be", 0}, {"msb", 0}, {"little", 1}, {"littleendian", 1}, {"le", 1}, {"lsb", 1},
};

// The answer is just writable or not, so write-only words share the 1 of the read/write words.
// "R/W" arrives here as "rw".
const MAP_WORD_S MapAccessWords[] = {
    {"r", 0},         {"ro", 0},        {"read", 0},      {"readonly", 0}, {"只读", 0},  {"读", 0},
    {"rw", 1},        {"wr", 1},        {"readwrite", 1}, {"w", 1},        {"wo", 1},    {"write", 1},
    {"writeonly", 1}, {"读写", 1},      {"可读写", 1},    {"只写", 1},     {"写", 1},
};

// An empty cell has no entry; ReadMapFlag deals with it before searching.
const MAP_WORD_S MapFlagWords[] = {
    {"yes", 1}, {"y", 1}, {"true", 1}, {"1", 1}, {"x", 1}, {"是", 1}, {"learnt", 1},
    {"no", 0},  {"n", 0}, {"false", 0}, {"0", 0}, {"否", 0},
};

// Exact comparison in list order, first match wins, and nValue is untouched on a miss. strKey must
// already have gone through MapKeyText. No list holds an empty key, so an empty one finds nothing.
template <size_t N>
bool FindMapWord(const MAP_WORD_S (&arrWords)[N], const QString &strKey, int &nValue)
{
    for (const MAP_WORD_S &stWord : arrWords) {
        if (strKey == QString::fromUtf8(stWord.pszKey)) {
            nValue = stWord.nValue;
            return true;
        }
    }
    return false;
}

// A value of the enumeration table whose text, in either language, has that key.
bool FindMapTableWord(qint32 nEnumKey, const QString &strKey, int &nValue)
{
    // Starts at 0 so that the loop does not run unless GetEnumTable reports entries.
    qint32 nCount = 0;
    const DATA_ENUM_ITEM_S *pItems = GetEnumTable(nEnumKey, nCount);
    for (qint32 i = 0; i < nCount; ++i) {
        // Trying every language lets a sheet written under one interface language be read under
        // another.
        for (int nLanguage = 0; nLanguage < MSG_LANGUAGE_NUM; ++nLanguage) {
            // An entry's own Name takes precedence over its message; the text is then the same for
            // each language.
            const QString strName =
                pItems[i].Name.isEmpty() ? GetMsgTextIn(pItems[i].nMsgID, nLanguage) : pItems[i].Name;
            // The entry's text is reduced the same way as the cell, so "Big-Endian" in the table
            // matches the key "bigendian". strKey has to be in that form already.
            if (!strName.isEmpty() && MapKeyText(strName) == strKey) {
                nValue = pItems[i].Value;
                return true;
            }
        }
    }
    return false;
}

// The value of a cell that names a word of the enumeration table (in either
// language) or one of the other words; false for an empty or unknown cell.
template <size_t N>
bool ReadMapWord(const QString &strText, qint32 nEnumKey, const MAP_WORD_S (&arrWords)[N], quint16 &nValue)
{
    const QString strKey = MapKeyText(strText);
    int nFound = 0;
    // The empty key is refused first: an entry made of punctuation alone would reduce to an empty
    // key too and match a blank cell. The table is asked before the extra words.
    if (strKey.isEmpty() || !(FindMapTableWord(nEnumKey, strKey, nFound) || FindMapWord(arrWords, strKey, nFound)))
        return false;
    nValue = quint16(nFound);
    return true;
}

// The letters of an n-byte value (1, 2 or 4 registers) under the orders.
QString MapOrderLetters(int nRegisters, quint16 nByteOder, quint16 nWordOder)
{
    // A is the most significant byte, and register 0 holds A and B. Two registers with byte order
    // 0 and word order 1 take register 1 first, giving CDAB; byte order 1 with word order 0 gives
    // BADC. ReadMapByteOrder compares against these texts, so reading and export stay in
    // agreement.
    QString strLetters;
    for (int i = 0; i < nRegisters; ++i) {
        const int nReg = nWordOder != 0 ? nRegisters - 1 - i : i;
        const QChar chHigh = QChar('A' + 2 * nReg);
        const QChar chLow = QChar('A' + 2 * nReg + 1);
        strLetters += nByteOder != 0 ? QString(chLow) + chHigh : QString(chHigh) + chLow;
    }
    return strLetters;
}

// ASCII digits and nothing else: signs, inner blanks, other scripts' digits and the empty text all
// fail. The \z anchor also refuses a trailing line break, which $ would let through.
bool IsMapDigits(const QString &strText)
{
    static const QRegularExpression s_objDigits("\\A[0-9]+\\z");
    return s_objDigits.match(strText).hasMatch();
}

// Other digits, 2 among them, name no area, so 20001 is not taken as Modicon notation and
// ReadMapAddress goes on to read it as a plain number.
int MapNotationBlock(QChar chDigit)
{
    switch (chDigit.unicode()) {
    case '0':
        return DATA_BLOCK_COILS;
    case '1':
        return DATA_BLOCK_DISCRETE_INPUTS;
    case '3':
        return DATA_BLOCK_INPUT_REGS;
    case '4':
        return DATA_BLOCK_HOLDING_REGS;
    default:
        return MAP_NO_BLOCK;
    }
}

} // namespace

// Letters of every script count, so the Chinese words survive. "FC 03" becomes "fc03"; a blank or
// punctuation-only text becomes empty, which callers have to expect. Signs and decimal points
// vanish as well, so cells holding numbers must not be passed through here.
QString MapKeyText(const QString &strText)
{
    QString strKey;
    strKey.reserve(strText.size());
    for (const QChar ch : strText) {
        if (ch.isLetterOrNumber())
            strKey += ch.toLower();
    }
    return strKey;
}

bool ReadMapArea(const QString &strText, quint16 &nBlock)
{
    return ReadMapWord(strText, ENUM_KEY_BLOCK, MapAreaWords, nBlock);
}

QString MapAreaText(quint16 nBlock)
{
    return GetEnumName(ENUM_KEY_BLOCK, nBlock);
}

bool ReadModiconAddress(const QString &strText, int &nBlock, quint16 &nAddr)
{
    const QString strTrimmed = strText.trimmed();
    const int nDigits = strTrimmed.size();
    // The length is part of the notation: "4001" is refused here and left to be read as a plain
    // number.
    if ((nDigits != 5 && nDigits != 6) || !IsMapDigits(strTrimmed))
        return false;
    const int nArea = MapNotationBlock(strTrimmed.at(0));
    // At most five digits remain, so this cannot overflow: "40001" leaves 1, and "465536" leaves
    // 65536.
    const quint32 nRest = strTrimmed.mid(1).toUInt();
    // The notation counts from 1; 40000 is no address in it.
    if (nArea == MAP_NO_BLOCK || nRest < 1 || nRest > MAP_LAST_ADDRESS + 1)
        return false;
    nBlock = nArea;
    // The range check above keeps this within 0 to 65535, so the cast loses nothing.
    nAddr = quint16(nRest - 1);
    return true;
}

// Tries the Modicon notation first, then falls back to a plain number. *pBlock is written in the
// first case alone, so the caller should preset it to tell the two apart.
MAP_ADDR_RESULT_EN ReadMapAddress(const QString &strText, int nAreaBlock, bool bModicon, int nBase, quint16 &nAddr,
                                  int *pBlock)
{
    const QString strTrimmed = strText.trimmed();
    int nNotationBlock = MAP_NO_BLOCK;
    quint16 nNotationAddr = 0;
    // If the notation names a different area than the one given, the text is read as a plain
    // number: "40001" with the coil area becomes address 40000.
    if (bModicon && ReadModiconAddress(strTrimmed, nNotationBlock, nNotationAddr)
        && (nAreaBlock == MAP_NO_BLOCK || nAreaBlock == nNotationBlock)) {
        nAddr = nNotationAddr;
        if (pBlock != nullptr)
            *pBlock = nNotationBlock;
        return MAP_ADDR_OK;
    }
    // Overrides the caller's base, since plain numbers mixed with the notation count from 1 as
    // well.
    if (bModicon)
        nBase = 1;
    quint64 nValue = 0;
    bool bOk = false;
    // The prefix is tested before the suffix, and hex without either mark is not recognised: "10"
    // is ten, "10H" is sixteen. The digit check in the decimal branch keeps "-5" or "+5" from
    // being parsed; bOk then stays false and the cell is unreadable.
    if (strTrimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        nValue = strTrimmed.mid(2).toULongLong(&bOk, 16);
    else if (strTrimmed.endsWith('H', Qt::CaseInsensitive))
        nValue = strTrimmed.chopped(1).toULongLong(&bOk, 16);
    else if (IsMapDigits(strTrimmed))
        nValue = strTrimmed.toULongLong(&bOk, 10);
    if (!bOk)
        return MAP_ADDR_UNREADABLE;
    // The lower bound is tested first because the subtraction is unsigned: 0 with base 1 would
    // wrap to a huge value. With base 1, 65536 still passes and becomes 65535.
    if (nValue < quint64(nBase) || nValue - quint64(nBase) > MAP_LAST_ADDRESS)
        return MAP_ADDR_OUT_OF_RANGE;
    nAddr = quint16(nValue - quint64(nBase));
    return MAP_ADDR_OK;
}

QString MapAddressText(quint16 nAddrUIMode, quint16 nAddr)
{
    // The prefix is added after the upper-casing so that its x stays small: 26 gives "0x001A", a
    // form ReadMapAddress takes back. Both forms count from 0.
    if (nAddrUIMode == 1)
        return QLatin1String("0x") + QStringLiteral("%1").arg(nAddr, 4, 16, QLatin1Char('0')).toUpper();
    return QString::number(nAddr);
}

// Looks in MapTypeWords first and then among the table's transfer types. Every field is set on
// success, so nothing of an earlier use of stType remains.
bool ReadMapType(const QString &strText, MAP_TYPE_S &stType)
{
    const QString strKey = MapKeyText(strText);
    if (strKey.isEmpty())
        return false;
    for (const MAP_TYPE_WORD_S &stWord : MapTypeWords) {
        if (strKey == QLatin1String(stWord.pszKey)) {
            stType.nPrtcType = stWord.nPrtcType;
            stType.bFixedSize = stWord.nSize != 0;
            stType.nSize = stWord.nSize != 0 ? stWord.nSize : stWord.nDefaultSize;
            stType.bBit = stWord.bBit;
            stType.bString = stWord.bString;
            return true;
        }
    }
    int nValue = 0;
    // The value indexes MapTableTypeSizes below, so anything outside 0 to PRTC_TYPE_BIT must be
    // refused. A new transfer type needs an entry in that array and a wider bound here.
    if (!FindMapTableWord(2, strKey, nValue) || nValue < 0 || nValue > PRTC_TYPE_BIT)
        return false;
    stType.nPrtcType = quint16(nValue);
    stType.bBit = nValue == PRTC_TYPE_BIT;
    // A bit always takes one register; for the other table words the size is a default that a
    // quantity may replace.
    stType.bFixedSize = stType.bBit;
    stType.nSize = MapTableTypeSizes[nValue];
    stType.bString = false;
    return true;
}

QString MapTypeText(const DEVICE_DATA_PARA_S &stData)
{
    // In a bit area the stored type and size do not matter.
    if (IsBitBlock(stData.BLOCK))
        return QStringLiteral("bit");
    // A register has 16 bits, so a BitNum below 16 times Size means part of the registers. One
    // unsigned bit is written as "bit"; wider parts go on to the name of their whole type.
    const bool bPartial = int(stData.BitNum) < 16 * int(stData.Size);
    if (bPartial && stData.BitNum == 1 && stData.PrtcTYPE == PRTC_TYPE_UINT)
        return QStringLiteral("bit");
    const bool bSigned = stData.PrtcTYPE == PRTC_TYPE_INT;
    switch (stData.PrtcTYPE) {
    case PRTC_TYPE_INT:
    case PRTC_TYPE_UINT:
        switch (stData.Size) {
        case 1:
            return bSigned ? QStringLiteral("int16") : QStringLiteral("uint16");
        case 2:
            return bSigned ? QStringLiteral("int32") : QStringLiteral("uint32");
        case 4:
            return bSigned ? QStringLiteral("int64") : QStringLiteral("uint64");
        default:
            return bSigned ? QStringLiteral("int") : QStringLiteral("uint");
        }
    case PRTC_TYPE_FLOAT:
        return stData.Size == 2 ? QStringLiteral("float32")
                                : stData.Size == 4 ? QStringLiteral("float64") : QStringLiteral("float");
    case PRTC_TYPE_BYTES:
        return QStringLiteral("bytes");
    default:
        return QStringLiteral("bit");
    }
}

// Letters are tried first, then words. "BE" has the length of a letter order but matches neither
// AB nor BA, so it still reaches the word list and means big endian.
bool ReadMapByteOrder(const QString &strText, MAP_ORDER_S &stOrder)
{
    const QString strKey = MapKeyText(strText);
    if (strKey.isEmpty())
        return false;
    const int nLength = strKey.size();
    // One, two or four registers at two letters each; six letters match no size and are not tried.
    if (nLength == 2 || nLength == 4 || nLength == 8) {
        const QString strLetters = strKey.toUpper();
        for (quint16 nByte = 0; nByte < 2; ++nByte) {
            for (quint16 nWord = 0; nWord < 2; ++nWord) {
                // Trying all four combinations finds the orders without parsing: "CDAB" matches at
                // nByte 0, nWord 1.
                if (MapOrderLetters(nLength / 2, nByte, nWord) == strLetters) {
                    stOrder.nByteOder = nByte;
                    // One register has no word order, and AB matches at nWord 0 whatever the
                    // device uses, so the cell is reported as not saying.
                    stOrder.nWordOder = nLength == 2 ? -1 : nWord;
                    stOrder.nBytes = nLength;
                    return true;
                }
            }
        }
    }
    quint16 nValue = 0;
    if (ReadMapWord(strKey, MAP_ENUM_KEY_BYTE_ORDER, MapEndianWords, nValue)) {
        stOrder.nByteOder = nValue;
        stOrder.nWordOder = -1;
        // 0 tells the caller that a word was read, so there is no value size to check against the
        // type.
        stOrder.nBytes = 0;
        return true;
    }
    return false;
}

// Takes words alone; letters such as "CDAB" are refused here and belong to ReadMapByteOrder.
bool ReadMapWordOrder(const QString &strText, quint16 &nWordOder)
{
    return ReadMapWord(strText, MAP_ENUM_KEY_BYTE_ORDER, MapEndianWords, nWordOder);
}

QString MapByteOrderText(const DEVICE_DATA_PARA_S &stData)
{
    if (IsBitBlock(stData.BLOCK))
        return QString();
    if (stData.PrtcTYPE == PRTC_TYPE_INT || stData.PrtcTYPE == PRTC_TYPE_UINT || stData.PrtcTYPE == PRTC_TYPE_FLOAT) {
        // Other sizes are described by the byte order of a single register, AB or BA.
        const int nRegisters = stData.Size == 2 || stData.Size == 4 ? stData.Size : 1;
        return MapOrderLetters(nRegisters, stData.ByteOder, stData.WordOder);
    }
    if (stData.PrtcTYPE == PRTC_TYPE_BYTES && stData.ShowType == SHOW_TYPE_STRING)
        return MapOrderLetters(1, stData.ByteOder, 0);
    return QString();
}

// Collects into a local list and assigns it at the end, so one bad pair refuses the whole cell and
// leaves lstEnums as it was.
bool ReadMapEnums(const QString &strText, QList<DATA_ENUM_ITEM_S> &lstEnums)
{
    static const QRegularExpression s_objPairs("[;；\\n|]");
    // The separator right after the number splits the pair; later ones belong to the name, so
    // "1=A=B" names 1 "A=B". The lazy group leaves trailing blanks out of the name.
    static const QRegularExpression s_objPair("\\A\\s*(-?(?:0[xX][0-9a-fA-F]+|[0-9]+))\\s*[=:：＝]\\s*(.*?)\\s*\\z");
    QList<DATA_ENUM_ITEM_S> lstRead;
    for (const QString &strPart : strText.split(s_objPairs)) {
        // Lets a trailing ";" or an empty line pass.
        if (strPart.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch objMatch = s_objPair.match(strPart);
        if (!objMatch.hasMatch() || objMatch.captured(2).isEmpty())
            return false;
        QString strNumber = objMatch.captured(1);
        // The sign is taken off so that the hex prefix stands at the start: "-0x10" becomes 0x10
        // and then -16.
        const bool bNegative = strNumber.startsWith('-');
        if (bNegative)
            strNumber.remove(0, 1);
        bool bOk = false;
        // The base is given explicitly, so leading zeros do not mean octal: "010" is ten.
        const qint64 nMagnitude = strNumber.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                      ? strNumber.mid(2).toLongLong(&bOk, 16)
                                      : strNumber.toLongLong(&bOk, 10);
        const qint64 nValue = bNegative ? -nMagnitude : nMagnitude;
        // Checked in 64 bits before narrowing, so -2147483648 passes and 2147483648 is refused.
        // Digits too many for 64 bits clear bOk.
        if (!bOk || nValue < std::numeric_limits<qint32>::min() || nValue > std::numeric_limits<qint32>::max())
            return false;
        lstRead.append({qint32(nValue), objMatch.captured(2), 0});
    }
    if (lstRead.isEmpty())
        return false;
    lstEnums = lstRead;
    return true;
}

// Writes decimal values with the separators that ReadMapEnums splits on.
QString MapEnumsText(const QList<DATA_ENUM_ITEM_S> &lstEnums)
{
    QStringList lstParts;
    for (const DATA_ENUM_ITEM_S &stItem : lstEnums)
        lstParts << QString::number(stItem.Value) + '=' + GetEnumItemName(&stItem);
    return lstParts.join(';');
}

// An empty cell is refused, unlike in ReadMapFlag, so the caller decides what a missing mark
// means.
bool ReadMapAccess(const QString &strText, bool &bWritable)
{
    int nValue = 0;
    if (!FindMapWord(MapAccessWords, MapKeyText(strText), nValue))
        return false;
    bWritable = nValue != 0;
    return true;
}

QString MapAccessText(const DEVICE_DATA_PARA_S &stData)
{
    return IsWritablePoint(stData.BLOCK, stData.Access) ? QStringLiteral("R/W") : QStringLiteral("R");
}

bool ReadMapNumber(const QString &strText, double &fValue)
{
    QString strNumber = strText.trimmed();
    // A single comma without a point is the decimal sign, so "1,234" reads as 1.234, not as a
    // thousand. With a point or several commas the text is left as it is.
    if (!strNumber.contains('.') && strNumber.count(',') == 1)
        strNumber.replace(',', '.');
    bool bOk = false;
    // The C locale keeps the result independent of the computer's regional settings; the check
    // below turns away infinities and NaN.
    const double fRead = QLocale::c().toDouble(strNumber, &bOk);
    if (!bOk || !std::isfinite(fRead))
        return false;
    fValue = fRead;
    return true;
}

QString MapNumberText(double fValue)
{
    return QString::number(fValue, 'g', QLocale::FloatingPointShortest);
}

bool ReadMapInteger(const QString &strText, int nMin, int nMax, int &nValue)
{
    bool bOk = false;
    // Read in 64 bits so that a number too large for int is refused by the range check instead of
    // wrapping.
    const qint64 nRead = strText.trimmed().toLongLong(&bOk, 10);
    if (!bOk || nRead < nMin || nRead > nMax)
        return false;
    nValue = int(nRead);
    return true;
}

bool ReadMapDisplay(const QString &strText, quint16 &nShowType)
{
    return ReadMapWord(strText, MAP_ENUM_KEY_SHOW_TYPE, MapDisplayWords, nShowType);
}

QString MapDisplayText(quint16 nShowType)
{
    return GetEnumName(MAP_ENUM_KEY_SHOW_TYPE, nShowType);
}

bool ReadMapStrategy(const QString &strText, quint16 &nStrategy)
{
    return ReadMapWord(strText, MAP_ENUM_KEY_STRATEGY, MapStrategyWords, nStrategy);
}

QString MapStrategyText(quint16 nStrategy)
{
    return GetEnumName(MAP_ENUM_KEY_STRATEGY, nStrategy);
}

bool ReadMapFlag(const QString &strText, bool &bSet)
{
    int nValue = 0;
    const QString strKey = MapKeyText(strText);
    // A blank cell is a valid "no", not an unknown word. The same holds for a lone "-", whose key
    // is empty.
    if (strKey.isEmpty()) {
        bSet = false;
        return true;
    }
    if (!FindMapWord(MapFlagWords, strKey, nValue))
        return false;
    bSet = nValue != 0;
    return true;
}
