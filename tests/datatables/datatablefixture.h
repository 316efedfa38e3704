#pragma once

// A Modbus device in the project store with a few data points, and the
// table built as the data page builds it. The device runtime runs in its own
// thread so that the table's blocking agent calls are answered; the test
// watches the agent's signals to see what the table asked of the devices.

#include "device/deviceagent.h"
#include "device/devicemgrthread.h"
#include "model/projectstore.h"
#include "store/storefixture.h"

#include <QList>
#include <QTableWidgetItem>

namespace datatablefixture {

// Holding registers at 0, 1, 2, ... named P0, P1, ...; whole UINT points.
inline QList<quint32> SeedPoints(quint32 nDeviceID, int nCount, quint16 nBlock = DATA_BLOCK_HOLDING_REGS)
{
    QList<DEVICE_DATA_PARA_S> lstPoints;
    lstPoints.reserve(nCount);
    for (int i = 0; i < nCount; ++i) {
        DEVICE_DATA_PARA_S stPoint =
            storefixture::DataPoint(nBlock, quint16(i), 1, 0, nBlock >= DATA_BLOCK_HOLDING_REGS ? 16 : 1,
                                    QString("P%1").arg(i));
        stPoint.ShowType = nBlock >= DATA_BLOCK_HOLDING_REGS ? SHOW_TYPE_DEC : SHOW_TYPE_BINARY;
        lstPoints.append(stPoint);
    }
    return storefixture::AppendDataPoints(nDeviceID, lstPoints);
}

inline QStringList StoredNames(quint32 nDeviceID)
{
    QList<DEVICE_DATA_PARA_S> lstData;
    GetDeviceDataCfgs(nDeviceID, lstData);
    QStringList objNames;
    for (const DEVICE_DATA_PARA_S &stData : lstData)
        objNames << stData.Name;
    return objNames;
}

} // namespace datatablefixture
