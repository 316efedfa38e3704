#pragma once

// The device object of a host device: its data points are variables that
// live only in the current-value store. It has no channel, sends no frame and
// is always in state 1. Writes store the values and report them like the
// replies of a real device.
//
// Device-manager thread only.

#include "device/devicebase.h"

class CDeviceHost : public CDeviceBase
{
    Q_OBJECT

public:
    // Seeds the current value of every data point that has a command value.
    explicit CDeviceHost(quint32 nDeviceID);

    void Start() override;
    void Stop() override;
    // "WriteDataErr" for an empty list, else "OK"; every value is stored,
    // only configured data points are reported.
    QString WriteData(const DTL_DATA_VALUE &objValues) override;
    // Commands 4, 7 and 8 are ignored; the rest go to the base.
    void ProcCtrlCMD(int nCmdType) override;
    // A host device has no periodic work.
    bool NeedsCycle() override;
};
