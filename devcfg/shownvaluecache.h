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
    // Forgets the device's texts when it holds no value any more (removed,
    // the profile opened again): its ids may then be other points'. Called
    // once before a table is built, so its rows ask nothing of the store.
    void ForgetIfGone(quint32 nDeviceID);
    // The text last reported for the point, or a null text when none came.
    QString LastShown(quint32 nDeviceID, quint32 nDataID) const;

private:
    QHash<quint32, QHash<quint32, QString>> m_hashShown;
};
