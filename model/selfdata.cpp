/*
 * Answers questions about the built-in data points and the device types from two constant tables,
 * searched row by row. Data point names are kept as message numbers and turned into text on each
 * call, so they follow the language in use.
 */
#include "model/selfdata.h"

#include "app/msgtable.h"

namespace {

struct SELF_DATA_ROW_S
{
    quint32 nDataID;
    int nMsgID;
    quint16 nShowType;
};

// Show types are data-format codes: 2 DEC Integer, 5 String.
constexpr SELF_DATA_ROW_S s_arrSelfData[] = {
    {SELF_DATA_ID_NAME, 980, 5},
    {SELF_DATA_ID_TYPE, 169, 2},
    {SELF_DATA_ID_STATUS, 109, 2},
    {SELF_DATA_ID_UNIT, 981, 2},
    {SELF_DATA_ID_CTRL, 982, 2},
};

// Port work modes: 0 master, 1 slave.
const DEV_TYPE_DEF_S s_arrDevTypes[] = {
    {1, 0, QStringLiteral("MB_MASTER")},
    {2, 1, QStringLiteral("MB_SLAVE")},
    {4, 0, QStringLiteral("HOST")},
};

SELF_DATA_INFO_S ToInfo(const SELF_DATA_ROW_S &stRow)
{
    return SELF_DATA_INFO_S{stRow.nDataID, GetMsgText(stRow.nMsgID), stRow.nShowType};
}

// The result points into the static table and stays valid; it is null for an unknown type. Type 4
// finds HOST with work mode 0, while type 3 finds nothing.
const DEV_TYPE_DEF_S *FindDevType(int nDevType)
{
    for (const DEV_TYPE_DEF_S &stDef : s_arrDevTypes) {
        if (stDef.nDevType == nDevType)
            return &stDef;
    }
    return nullptr;
}

} // namespace

bool GetSelfDataList(QList<SELF_DATA_INFO_S> &objList)
{
    objList.clear();
    for (const SELF_DATA_ROW_S &stRow : s_arrSelfData)
        objList.append(ToInfo(stRow));
    return !objList.isEmpty();
}

// On false stInfo is left as the caller passed it.
bool GetSelfDataInfo(quint32 nDataID, SELF_DATA_INFO_S &stInfo)
{
    for (const SELF_DATA_ROW_S &stRow : s_arrSelfData) {
        if (stRow.nDataID == nDataID) {
            stInfo = ToInfo(stRow);
            return true;
        }
    }
    return false;
}

QString GetDeviceTypeName(int nDevType)
{
    const DEV_TYPE_DEF_S *pDef = FindDevType(nDevType);
    return pDef ? pDef->strName : QString();
}

// An unknown type cannot answer 0, since that is the master mode, so it gets
// INVALID_PORT_WORK_MODE.
quint16 GetDeviceTypeWorkMode(int nDevType)
{
    const DEV_TYPE_DEF_S *pDef = FindDevType(nDevType);
    return pDef ? pDef->nPortWorkMode : INVALID_PORT_WORK_MODE;
}
