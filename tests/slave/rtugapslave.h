#pragma once

// The slave the RTU line harness (rtu_gap_harness.py) talks to: unit 1 on
// an RTU channel of the line, with holding register 10 to write, which its
// answers echo. Shared by the test and the benchmark of frame cutting.

#include "model/portparastore.h"
#include "store/storefixture.h"

namespace rtugapslave {

// Adds the channel and the slave to the project store; the slave's ID.
inline quint32 AddToProject(const QString &strLine, qint32 nBaud)
{
    COM_PORT_PARA_S stPara;
    stPara.Name = strLine;
    stPara.TransMode = 0;
    stPara.Baund = nBaud;
    {
        QMutexLocker objLock(&PortCfgMutex());
        GetComPortCfgs().append(stPara);
    }
    const quint32 nSlaveID = storefixture::SeedDevices("S " + strLine + " 1").at(0);
    DEVICE_DATA_PARA_S stPoint = storefixture::DataPoint(DATA_BLOCK_HOLDING_REGS, 10);
    stPoint.ShowType = SHOW_TYPE_DEC;
    stPoint.PointNum = 0;
    stPoint.VALUE.Coef_a = "0";
    storefixture::AppendDataPoints(nSlaveID, {stPoint});
    return nSlaveID;
}

} // namespace rtugapslave
