#include "app/enumlabel.h"

#include "app/msgtable.h"

#include <vector>

namespace {

// One label: key of its table, value, fixed name (nullptr when the label is
// the message's text) and message id. Rows of one table stay together, in
// the order the table lists them.
struct ENUM_LABEL_ROW_S
{
    qint32 nKey;
    qint32 nValue;
    const char *szName;
    qint32 nMsgID;
};

constexpr ENUM_LABEL_ROW_S s_arrLabelRows[] = {
    // 0 display type of a data point
    {0, 0, nullptr, 146}, {0, 1, nullptr, 149}, {0, 2, nullptr, 151}, {0, 3, nullptr, 150},
    {0, 4, nullptr, 147}, {0, 5, nullptr, 152}, {0, 6, nullptr, 153}, {0, 7, nullptr, 833},
    // 1 Modbus data area
    {1, 0, nullptr, 141}, {1, 1, nullptr, 140}, {1, 2, nullptr, 143}, {1, 3, nullptr, 142},
    // 2 transmission type
    {2, 0, nullptr, 144}, {2, 1, nullptr, 145}, {2, 2, nullptr, 146}, {2, 3, nullptr, 147},
    {2, 4, nullptr, 148},
    // 3 simulation strategy
    {3, 0, nullptr, 245}, {3, 1, nullptr, 246}, {3, 2, nullptr, 247}, {3, 3, nullptr, 248},
    {3, 4, nullptr, 249}, {3, 5, nullptr, 250}, {3, 6, nullptr, 251},
    // 4 byte order, 5 word order
    {4, 0, nullptr, 154}, {4, 1, nullptr, 155},
    {5, 0, nullptr, 154}, {5, 1, nullptr, 155},
    // 6 alarm level
    {6, 0, nullptr, 156}, {6, 1, nullptr, 157}, {6, 2, nullptr, 158},
    // 7 relation between alarm conditions
    {7, 0, nullptr, 159}, {7, 1, nullptr, 160},
    // 8 user interface language
    {8, 0, "中文", 0}, {8, 1, "English", 0},
    // 9 MQTT protocol version
    {9, 0, "MQ_V3.1", 0}, {9, 1, "MQ_V3.1.1", 0}, {9, 2, "MQ_V5.0", 0},
    // 10 MQTT quality of service
    {10, 0, nullptr, 798}, {10, 1, nullptr, 799}, {10, 2, nullptr, 800},
    // 11 MQTT payload field type
    {11, 0, nullptr, 809}, {11, 1, nullptr, 810}, {11, 2, nullptr, 811},
    // 12 MQTT payload format
    {12, 0, nullptr, 802}, {12, 1, nullptr, 803},
    // 13 bind mode of a simulated slave
    {13, 0, nullptr, 163}, {13, 1, nullptr, 164}, {13, 2, nullptr, 165},
    // 14 refresh mode of a real-time curve window
    {14, 0, nullptr, 1006}, {14, 1, nullptr, 1007},
    // 15 address display
    {15, 0, nullptr, 233}, {15, 1, nullptr, 234},
    // 16 coil and discrete-input bit order
    {16, 0, nullptr, 235}, {16, 1, nullptr, 236},
    // 17 package way of a master device
    {17, 0, nullptr, 237}, {17, 1, nullptr, 238}, {17, 2, nullptr, 239},
    // 18 poll after start-up
    {18, 0, nullptr, 240}, {18, 1, nullptr, 241}, {18, 2, nullptr, 242},
    // 19 write function for a single register, 20 for a single coil
    {19, 0, "0X06", 0}, {19, 1, "0X10", 0},
    {20, 0, "0X05", 0}, {20, 1, "0X0F", 0},
    // 21 yes/no settings
    {21, 0, nullptr, 244}, {21, 1, nullptr, 243},
    // 22 comparison of an alarm condition (T threshold, T1..T2 range)
    {22, 0, "? > T", 207}, {22, 1, "? >= T", 207}, {22, 2, "? = T", 207},
    {22, 3, "? != T", 207}, {22, 4, "? <= T", 207}, {22, 5, "? < T", 207},
    {22, 6, "T1<?<T2", 207}, {22, 7, "?<T1 OR T2<?", 207},
    // 23 device type
    {23, 1, nullptr, 219}, {23, 2, nullptr, 220}, {23, 4, nullptr, 1050},
    // 24 start of a simulation's time axis
    {24, 0, nullptr, 252}, {24, 1, nullptr, 253}, {24, 2, nullptr, 254},
    // 25 user role
    {25, 1, nullptr, 177}, {25, 2, nullptr, 178},
    // 26 trigger mode of the flow-path chip
    {26, 0, nullptr, 34}, {26, 1, nullptr, 35},
    // 27 title layout of a chip
    {27, 0, nullptr, 1105}, {27, 1, nullptr, 1106}, {27, 2, nullptr, 1107}, {27, 3, nullptr, 1108},
    // 28 orientation of a chip
    {28, 0, nullptr, 682}, {28, 1, nullptr, 683},
    // 29 position of title and value inside a chip
    {29, 0, nullptr, 1109}, {29, 1, nullptr, 1110}, {29, 2, nullptr, 1111},
    {29, 3, nullptr, 1112}, {29, 4, nullptr, 1113}, {29, 5, nullptr, 1114},
    {29, 6, nullptr, 1115}, {29, 7, nullptr, 1116}, {29, 8, nullptr, 1117},
    // 30 date and time form written by the time-synchronising chip
    {30, 0, nullptr, 153}, {30, 1, nullptr, 1118}, {30, 2, nullptr, 1119},
};

struct ENUM_LABEL_TABLE_S
{
    qint32 nKey;
    std::vector<DATA_ENUM_ITEM_S> vecItems;
};

// Built on first use so a lookup from another file's static initialiser
// finds the tables; constant afterwards, so any thread may read them.
const std::vector<ENUM_LABEL_TABLE_S> &LabelTables()
{
    static const std::vector<ENUM_LABEL_TABLE_S> s_vecTables = [] {
        std::vector<ENUM_LABEL_TABLE_S> vecTables;
        for (const ENUM_LABEL_ROW_S &stRow : s_arrLabelRows) {
            if (vecTables.empty() || vecTables.back().nKey != stRow.nKey)
                vecTables.push_back({stRow.nKey, {}});
            vecTables.back().vecItems.push_back(
                {stRow.nValue, QString::fromUtf8(stRow.szName), stRow.nMsgID});
        }
        return vecTables;
    }();
    return s_vecTables;
}

const std::vector<DATA_ENUM_ITEM_S> *FindTable(qint32 nKey)
{
    for (const ENUM_LABEL_TABLE_S &stTable : LabelTables()) {
        if (stTable.nKey == nKey)
            return &stTable.vecItems;
    }
    return nullptr;
}

} // namespace

const DATA_ENUM_ITEM_S *GetEnumTable(qint32 nKey, qint32 &nCount)
{
    const std::vector<DATA_ENUM_ITEM_S> *pItems = FindTable(nKey);
    nCount = pItems == nullptr ? 0 : static_cast<qint32>(pItems->size());
    return pItems == nullptr ? nullptr : pItems->data();
}

const QString &GetEnumName(qint32 nKey, qint32 nValue)
{
    const DATA_ENUM_ITEM_S *pFound = nullptr;
    if (const std::vector<DATA_ENUM_ITEM_S> *pItems = FindTable(nKey)) {
        for (const DATA_ENUM_ITEM_S &stItem : *pItems) {
            if (stItem.Value == nValue) {
                pFound = &stItem;
                break;
            }
        }
    }
    return GetEnumItemName(pFound);
}

qint32 GetEnumValue(qint32 nKey, const QString &strName)
{
    if (const std::vector<DATA_ENUM_ITEM_S> *pItems = FindTable(nKey)) {
        for (const DATA_ENUM_ITEM_S &stItem : *pItems) {
            if (GetEnumItemName(&stItem) == strName)
                return stItem.Value;
        }
    }
    return ENUM_VALUE_NOT_FOUND;
}
