/*
 * Links the header texts of a register map with the column numbers of REGMAP_COLUMN_EN, in both
 * directions. Import headers are looked up in a hash of known names; export titles come from
 * MapColumnTitleMsg by position. That array must keep the order of the enum, so a new column needs
 * an entry at the same place in both. Lookup accepts more columns than the export lists: word
 * order and description are recognised but never returned by RegMapDeviceColumns.
 */
#include "devcfg/regmapcolumns.h"

#include "app/msgtable.h"
#include "devcfg/regmapnotation.h"
#include "model/configrecords.h"

#include <QHash>

namespace {

// The title of each column (also a name it is found by, in both languages).
const int MapColumnTitleMsg[RMC_NUM] = {
    116,  // Name
    1841, // Area
    1842, // Address
    1843, // Data Type
    123,  // Quantity
    124,  // Bit Offset
    125,  // Bit Count
    134,  // Byte Order
    135,  // Word Order
    1844, // Scale
    127,  // Offset
    5,    // Unit
    133,  // Decimals
    132,  // UI Type
    1845, // Enum Labels
    1846, // Read/Write
    1847, // Initial Value
    657,  // Strategy
    117,  // Range
    1848, // Description
    1849, // Learnt
};

// One accepted spelling and the column it stands for; several rows may name the same column.
struct MAP_HEADER_WORD_S
{
    // UTF-8 text, as the Chinese names need; it goes through MapKeyText before it is stored, just
    // like the header it is compared with.
    const char *pszName;
    int nColumn;
};

// Other names spreadsheets give the columns; compared as MapKeyText leaves them.
const MAP_HEADER_WORD_S MapHeaderWords[] = {
    {"name", RMC_NAME},           {"tag", RMC_NAME},
    {"tagname", RMC_NAME},        {"pointname", RMC_NAME},
    {"point", RMC_NAME},          {"signal", RMC_NAME},
    {"variable", RMC_NAME},       {"名字", RMC_NAME},
    {"变量名", RMC_NAME},         {"点名", RMC_NAME},
    {"数据名称", RMC_NAME},       {"信号名称", RMC_NAME},
    {"area", RMC_AREA},           {"block", RMC_AREA},
    {"datablock", RMC_AREA},      {"registertype", RMC_AREA},
    {"regtype", RMC_AREA},        {"table", RMC_AREA},
    {"memoryarea", RMC_AREA},     {"数据区", RMC_AREA},
    {"寄存器类型", RMC_AREA},     {"存储区", RMC_AREA},
    {"address", RMC_ADDRESS},     {"addr", RMC_ADDRESS},
    {"register", RMC_ADDRESS},    {"registeraddress", RMC_ADDRESS},
    {"regaddr", RMC_ADDRESS},     {"startaddress", RMC_ADDRESS},
    {"寄存器地址", RMC_ADDRESS},  {"起始地址", RMC_ADDRESS},
    {"type", RMC_TYPE},           {"datatype", RMC_TYPE},
    {"format", RMC_TYPE},         {"dataformat", RMC_TYPE},
    {"transtype", RMC_TYPE},      {"类型", RMC_TYPE},
    {"传输类型", RMC_TYPE},       {"数据格式", RMC_TYPE},
    {"quantity", RMC_QUANTITY},   {"count", RMC_QUANTITY},
    {"length", RMC_QUANTITY},     {"size", RMC_QUANTITY},
    {"registers", RMC_QUANTITY},  {"regcount", RMC_QUANTITY},
    {"长度", RMC_QUANTITY},       {"寄存器数量", RMC_QUANTITY},
    {"bitoffset", RMC_BIT_OFFSET}, {"startbit", RMC_BIT_OFFSET},
    {"起始位", RMC_BIT_OFFSET},   {"bitcount", RMC_BIT_COUNT},
    {"bits", RMC_BIT_COUNT},      {"bitlength", RMC_BIT_COUNT},
    {"位长度", RMC_BIT_COUNT},    {"byteorder", RMC_BYTE_ORDER},
    {"endian", RMC_BYTE_ORDER},   {"endianness", RMC_BYTE_ORDER},
    {"字节顺序", RMC_BYTE_ORDER}, {"wordorder", RMC_WORD_ORDER},
    {"字顺序", RMC_WORD_ORDER},   {"scale", RMC_SCALE},
    {"gain", RMC_SCALE},          {"factor", RMC_SCALE},
    {"multiplier", RMC_SCALE},    {"scaling", RMC_SCALE},
    {"增益", RMC_SCALE},          {"系数", RMC_SCALE},
    {"倍率", RMC_SCALE},          {"缩放", RMC_SCALE},
    {"offset", RMC_OFFSET},       {"偏移量", RMC_OFFSET},
    {"unit", RMC_UNIT},           {"units", RMC_UNIT},
    {"engunit", RMC_UNIT},        {"decimals", RMC_DECIMALS},
    {"decimalplaces", RMC_DECIMALS}, {"precision", RMC_DECIMALS},
    {"digits", RMC_DECIMALS},     {"小数位数", RMC_DECIMALS},
    {"精度", RMC_DECIMALS},       {"display", RMC_DISPLAY},
    {"displaytype", RMC_DISPLAY}, {"uitype", RMC_DISPLAY},
    {"显示", RMC_DISPLAY},        {"enum", RMC_ENUMS},
    {"enums", RMC_ENUMS},         {"labels", RMC_ENUMS},
    {"valuelabels", RMC_ENUMS},   {"states", RMC_ENUMS},
    {"枚举", RMC_ENUMS},          {"枚举值", RMC_ENUMS},
    {"rw", RMC_ACCESS},           {"readwrite", RMC_ACCESS},
    {"access", RMC_ACCESS},       {"accessmode", RMC_ACCESS},
    {"permission", RMC_ACCESS},   {"读写属性", RMC_ACCESS},
    {"访问", RMC_ACCESS},         {"权限", RMC_ACCESS},
    {"initialvalue", RMC_INITIAL}, {"initial", RMC_INITIAL},
    {"value", RMC_INITIAL},       {"default", RMC_INITIAL},
    {"defaultvalue", RMC_INITIAL}, {"默认值", RMC_INITIAL},
    {"值", RMC_INITIAL},          {"数值", RMC_INITIAL},
    {"strategy", RMC_STRATEGY},   {"simulation", RMC_STRATEGY},
    {"模拟策略", RMC_STRATEGY},   {"range", RMC_RANGE},
    {"范围", RMC_RANGE},          {"description", RMC_DESCRIPTION},
    {"desc", RMC_DESCRIPTION},    {"remark", RMC_DESCRIPTION},
    {"remarks", RMC_DESCRIPTION}, {"comment", RMC_DESCRIPTION},
    {"comments", RMC_DESCRIPTION}, {"note", RMC_DESCRIPTION},
    {"notes", RMC_DESCRIPTION},   {"说明", RMC_DESCRIPTION},
    {"备注", RMC_DESCRIPTION},    {"注释", RMC_DESCRIPTION},
    {"learnt", RMC_LEARNT},       {"learned", RMC_LEARNT},
    {"学习", RMC_LEARNT},
};

// Built once; constant afterwards.
const QHash<QString, int> &MapHeaderIndex()
{
    // The titles are read on the first call and kept, so message texts that changed later would
    // not be found. The returned reference stays valid, as the hash lives until the program ends.
    static const QHash<QString, int> s_hashIndex = [] {
        QHash<QString, int> hashIndex;
        // insert replaces an existing key, so the later steps win: a message title that equals one
        // of these words takes over its column.
        for (const MAP_HEADER_WORD_S &stWord : MapHeaderWords)
            hashIndex.insert(MapKeyText(QString::fromUtf8(stWord.pszName)), stWord.nColumn);
        for (int nColumn = 0; nColumn < RMC_NUM; ++nColumn) {
            // Titles of every language are entered, so a map exported in one language can be read
            // back while the program runs in another.
            for (int nLanguage = 0; nLanguage < MSG_LANGUAGE_NUM; ++nLanguage)
                hashIndex.insert(MapKeyText(GetMsgTextIn(MapColumnTitleMsg[nColumn], nLanguage)), nColumn);
        }
        // The table's own titles of the fields it names otherwise: Block,
        // Addr., Trans. Type, Gain, Value.
        for (int nLanguage = 0; nLanguage < MSG_LANGUAGE_NUM; ++nLanguage) {
            // Inserted last, so these titles win over any equal key from the steps above. They let
            // a header copied from the data table find its column although the export titles it
            // differently.
            hashIndex.insert(MapKeyText(GetMsgTextIn(120, nLanguage)), RMC_AREA);
            hashIndex.insert(MapKeyText(GetMsgTextIn(121, nLanguage)), RMC_ADDRESS);
            hashIndex.insert(MapKeyText(GetMsgTextIn(131, nLanguage)), RMC_TYPE);
            hashIndex.insert(MapKeyText(GetMsgTextIn(126, nLanguage)), RMC_SCALE);
            hashIndex.insert(MapKeyText(GetMsgTextIn(114, nLanguage)), RMC_INITIAL);
        }
        // A title or word that normalises to nothing would leave an empty key, and then each blank
        // header cell would match that column. Without the key, a blank header gives -1.
        hashIndex.remove(QString());
        return hashIndex;
    }();
    return s_hashIndex;
}

} // namespace

int FindRegMapColumn(const QString &strHeader)
{
    // The header is normalised in the same way as the keys, so "Tag Name" meets the entry
    // "tagname". Two headers of one file may give the same column; that is for the caller to sort
    // out.
    return MapHeaderIndex().value(MapKeyText(strHeader), -1);
}

QString RegMapColumnTitle(int nColumn)
{
    // The range test comes first, so -1 from FindRegMapColumn or RMC_NUM gives an empty title
    // instead of a read outside the array. The text is fetched at each call and follows a change
    // of language.
    return nColumn >= 0 && nColumn < RMC_NUM ? GetMsgText(MapColumnTitleMsg[nColumn]) : QString();
}

QList<int> RegMapDeviceColumns(int nDeviceType, bool bWithLearnt)
{
    QList<int> lstColumns;
    // A host's points get no area, address, quantity, bit or byte-order columns, and no access or
    // range either: nine columns in all.
    if (nDeviceType == DEV_TYPE_HOST) {
        lstColumns = {RMC_NAME, RMC_TYPE,    RMC_UNIT,  RMC_SCALE,  RMC_OFFSET,
                      RMC_DECIMALS, RMC_DISPLAY, RMC_ENUMS, RMC_INITIAL};
    } else {
        // The order here is the order of the exported columns and is independent of the enum, so
        // columns can be moved without renumbering.
        lstColumns = {RMC_NAME,     RMC_AREA,   RMC_ADDRESS, RMC_TYPE,  RMC_QUANTITY, RMC_BIT_OFFSET,
                      RMC_BIT_COUNT, RMC_BYTE_ORDER, RMC_SCALE, RMC_OFFSET, RMC_UNIT,   RMC_DECIMALS,
                      RMC_DISPLAY,  RMC_ENUMS,  RMC_ACCESS,  RMC_RANGE};
        // Only a slave's map holds a strategy and an initial value, 18 columns against 16 for the
        // other types that reach this branch.
        if (nDeviceType == DEV_TYPE_MB_SLAVE)
            lstColumns << RMC_STRATEGY << RMC_INITIAL;
    }
    // Appended last, so the columns before it keep their places whether or not the mark is
    // written.
    if (bWithLearnt)
        lstColumns << RMC_LEARNT;
    return lstColumns;
}
