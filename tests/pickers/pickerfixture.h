#pragma once

// A small project for the picker tests: network channels with optional
// remarks, devices of any type and name on any channels, data points with
// groups, and the history selection.

#include "model/projectstore.h"
#include "model/portparastore.h"

#include <QStringList>

namespace PickerFixture {

inline void AddChannel(const QString &strName, const QString &strRemarks = QString())
{
    NET_LINK_PARA_S stPara;
    stPara.Name = strName;
    stPara.LinkMode = 0;
    SetNetLinkCfg(stPara);
    SetNetLinkRemarks(strName, strRemarks);
}

// Devices get ascending IDs in the order they are added.
inline quint32 AddDevice(const QString &strName, const QStringList &lstPorts, quint32 nType = 1)
{
    quint32 nID = 0;
    AddHostDeviceCfg(strName, nID);
    DEVICE_PARA_S stCfg;
    GetDeviceCfg(nID, stCfg);
    stCfg.PORTS = lstPorts;
    stCfg.DeviceType = nType;
    SetDeviceCfg(stCfg);
    return nID;
}

inline quint32 AddData(quint32 nDeviceID, const QString &strName, const QStringList &lstGroups = QStringList())
{
    DEVICE_DATA_PARA_S stData;
    SetDataCfgDefaults(stData);
    stData.Name = strName;
    stData.GROUPS = lstGroups;
    InsertDeviceDataCfg(nDeviceID, stData, 1 << 30);
    return stData.ID;
}

} // namespace PickerFixture
