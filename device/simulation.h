#pragma once

// Simulated values of data points: a fixed value, a line, a parabola, a sine
// wave, a square wave, a preset list or the value of another data point,
// computed as text for a moment on the data point's time axis. The simulated
// slave serves them; the strategy editor previews them.
//
// Stateless apart from the preset-list cursors, which one leaf mutex guards,
// so the functions may be called from any thread.

#include "model/configrecords.h"

#include <QString>

// The step of one device's preset list of one data point (XInvl 0).
struct SIMUL_CURSOR_S
{
    quint32 nSourceID = 0;  // the asking device; 0 for callers that are no device
    quint32 nDataID = 0;
    quint32 nStep = 0;
};

// The value of the data point at moment nTime (ms on its time axis), asked by
// device nSourceID.
QString CalcSimulValue(quint32 nSourceID, const DEVICE_DATA_PARA_S &stDataCfg, qint64 nTime);
// The same without a request: a preset list stepped per request (XInvl 0)
// gives the entry it gave nSourceID last, the first before any, and steps
// nothing. What a slave shows between a master's reads.
QString PeekSimulValue(quint32 nSourceID, const DEVICE_DATA_PARA_S &stDataCfg, qint64 nTime);
// The length of one cycle of the strategy in ms.
qint64 CalcSimulPeriod(const DATA_SIMUL_PARA_S &stSimul);
// Forgets the first cursor of the pair, so its preset list starts again.
void RemoveSimulCursor(quint32 nSourceID, quint32 nDataID);
