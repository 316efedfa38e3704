#pragma once

// Small helpers that build a project in the store from a compact text, so a
// table row can say which devices exist before the case runs.

#include "model/projectstore.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace storefixture {

// "S COM1 2; M COM2+COM3 7; H Pump; S COM4 1 =Boiler": one device per part,
// added in order: type letter (M master, S slave, H host), channels joined by
// "+", unit, and an optional "=" name that replaces the default name. A host
// takes its name as the second word. Returns the new IDs in order.
inline QList<quint32> SeedDevices(const QString &strSpec)
{
    QList<quint32> lstIDs;
    const QStringList lstParts = strSpec.split(';', Qt::SkipEmptyParts);
    for (const QString &strPart : lstParts) {
        const QStringList lstWords = strPart.simplified().split(' ');
        if (lstWords.first() == "H") {
            quint32 nID = 0;
            AddHostDeviceCfg(lstWords.value(1), nID);
            lstIDs.append(nID);
            continue;
        }
        const quint32 nType = lstWords.first() == "M" ? DEV_TYPE_MB_MASTER : DEV_TYPE_MB_SLAVE;
        const quint16 nUnit = quint16(lstWords.at(2).toUInt());
        QList<quint32> lstNew;
        AddDeviceCfgs(lstWords.at(1).split('+'), lstNew, nType, nUnit, nUnit);
        const quint32 nID = lstNew.value(0);
        if (lstWords.size() > 3 && lstWords.at(3).startsWith('=')) {
            DEVICE_PARA_S stCfg;
            GetDeviceCfg(nID, stCfg);
            stCfg.Name = lstWords.at(3).mid(1);
            SetDeviceCfg(stCfg);
        }
        lstIDs.append(nID);
    }
    return lstIDs;
}

// The device IDs in the order GetDeviceCfgs gives them.
inline QList<quint32> DeviceOrder()
{
    QList<DEVICE_PARA_S> lstCfgs;
    GetDeviceCfgs(lstCfgs);
    QList<quint32> lstIDs;
    for (const DEVICE_PARA_S &stCfg : lstCfgs)
        lstIDs.append(stCfg.ID);
    return lstIDs;
}

// A data point of a register or bit block at an address.
inline DEVICE_DATA_PARA_S DataPoint(quint16 nBlock, quint16 nAddr, quint16 nSize = 1,
                                    quint16 nBitOffset = 0, quint16 nBitNum = 16,
                                    const QString &strName = QString())
{
    DEVICE_DATA_PARA_S stData;
    stData.BLOCK = nBlock;
    SetDataCfgDefaults(stData);
    stData.Addr = nAddr;
    stData.Size = nSize;
    stData.BitOffset = nBitOffset;
    stData.BitNum = nBitNum;
    if (!strName.isEmpty())
        stData.Name = strName;
    return stData;
}

// Appends the points to the device and returns their new IDs.
inline QList<quint32> AppendDataPoints(quint32 nDeviceID, QList<DEVICE_DATA_PARA_S> lstData)
{
    QList<DEVICE_DATA_PARA_S> lstStored;
    GetDeviceDataCfgs(nDeviceID, lstStored);
    InsertDeviceDataCfgs(nDeviceID, lstData, lstStored.size());
    QList<quint32> lstIDs;
    for (const DEVICE_DATA_PARA_S &stData : lstData)
        lstIDs.append(stData.ID);
    return lstIDs;
}

inline QList<quint32> DataIDs(quint32 nDeviceID)
{
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(nDeviceID, lstData);
    QList<quint32> lstIDs;
    for (const DEVICE_DATA_PARA_S &stData : lstData)
        lstIDs.append(stData.ID);
    return lstIDs;
}

} // namespace storefixture
