#pragma once

// The dashboard's refresh bookkeeping: the distinct data points a tick asks
// for, and the chips each reported data point goes to, so that a report
// costs one lookup per item instead of offering every item to every chip.

#include "comm/runtimerecords.h"
#include "model/configrecords.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QVector>

class CChipData;

inline quint64 ChipValueKey(quint32 nDeviceID, quint32 nDataID)
{
    return (quint64(nDeviceID) << 32) | nDataID;
}

// Appends each binding's {device, data} pair unless lstSeen already has it.
void AppendRefreshPairs(const QList<CHIP_DATA_BIND_S> &lstBinds, QList<KV_DEV_DATA_S> &lstRequest,
                        QSet<quint64> &setSeen);

class CChipValueIndex
{
public:
    // The chips in stacking order; each is entered once per data point it binds.
    void Rebuild(const QList<CChipData *> &lstChips);
    void Clear() { m_hashChips.clear(); }

    // Every item to every chip bound to its data point, items in report
    // order, chips in stacking order.
    void Dispatch(const QList<KV_DEV_DATA_MAP_S> &lstReport) const;

    int KeyCount() const { return m_hashChips.size(); }

private:
    QHash<quint64, QVector<CChipData *>> m_hashChips;
};
