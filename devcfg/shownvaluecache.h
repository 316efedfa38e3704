#pragma once

// What each data point's Value cell showed last: the value reports as the
// GUI thread received them, for every device, shown or not. A table built
// again (another device chosen in the tree, or the same one clicked again)
// starts its rows from these, so its first paint shows what the row showed
// before, neither "--" nor a value the device took after its last report
// reached the window (the value store runs ahead of the reports in flight).

#include "comm/runtimerecords.h"

#include <QHash>
#include <QString>

class CShownValueCache
{
public:
    void Keep(quint32 nDeviceID, const QList<KV_REAL_DATA_S> &lstValues);
    // The text last reported for the point, or a null text when none came
    // or the device holds no value for it any more (the device removed, the
    // profile opened again): its id may then be another point's.
    QString LastShown(quint32 nDeviceID, quint32 nDataID) const;

private:
    static quint64 Key(quint32 nDeviceID, quint32 nDataID) { return quint64(nDeviceID) << 32 | nDataID; }

    QHash<quint64, QString> m_hashShown;
};
