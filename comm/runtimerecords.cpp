/*
 * Appends value and curve records to a caller's list, and makes the record types known to Qt so
 * that queued signals can carry them between threads.
 */
#include "comm/runtimerecords.h"

void AppendRealData(QList<KV_REAL_DATA_S> &objList, quint32 nDataID, int nRowIndex,
                    const QString &strValue)
{
    // Filled by position, so the arguments must follow the struct's field order.
    objList.append(KV_REAL_DATA_S{nDataID, nRowIndex, strValue});
}

void AppendCrvData(QList<KV_CRV_DATA_S> &objList, const QString &strName, quint32 nDataID,
                   qint64 nTime, double fValue)
{
    objList.append(KV_CRV_DATA_S{strName, nDataID, nTime, fValue});
}

void RegisterRuntimeMetaTypes()
{
    // A queued connection may look an argument type up by its spelled name, so each string must
    // match the spelling in the signal's signature.
    qRegisterMetaType<QList<KV_DEV_DATA_S>>("QList<KV_DEV_DATA_S>");
    qRegisterMetaType<QList<KV_DEV_DATA_MAP_S>>("QList<KV_DEV_DATA_MAP_S>");
    qRegisterMetaType<KV_DEV_DATA_MAP_S>("KV_DEV_DATA_MAP_S");
    qRegisterMetaType<QList<KV_REAL_DATA_S>>("QList<KV_REAL_DATA_S>");
    qRegisterMetaType<KV_REAL_DATA_S>("KV_REAL_DATA_S");
    qRegisterMetaType<QList<KV_CRV_DATA_S>>("QList<KV_CRV_DATA_S>");
    qRegisterMetaType<KV_CRV_DATA_S>("KV_CRV_DATA_S");
    qRegisterMetaType<LINK_SEND_DATA_S>("LINK_SEND_DATA_S");
    qRegisterMetaType<LINK_RECV_DATA_S>("LINK_RECV_DATA_S");
    qRegisterMetaType<QList<LINK_RECV_DATA_S>>("QList<LINK_RECV_DATA_S>");
    qRegisterMetaType<LINK_PROC_ERR_EN>("LINK_PROC_ERR_EN");
    qRegisterMetaType<LINK_EVENT_EN>("LINK_EVENT_EN");
    qRegisterMetaType<QList<quint32>>("QList<quint32>");
}
