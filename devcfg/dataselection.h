#pragma once

// The set of data points ticked in the multi-selection dialog, across
// devices, in the order they were chosen, with the maximum count rule of a
// new tick. Lookups by point and by device stay cheap for selections of tens
// of thousands of points.

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

// One selected data point; points ticked in the dialog have no name.
struct SEL_DEV_DATA_S
{
    quint32 nDeviceID = 0;
    quint32 nDataID = 0;
    QString strName;
};

enum SEL_TICK_RESULT_EN {
    SEL_TICK_ADDED,    // entered (or already there)
    SEL_TICK_REFUSED,  // the maximum is reached; nothing changed
    SEL_TICK_REPLACED, // maximum 1: the earlier points made room for it
};

class CDataSelection
{
public:
    explicit CDataSelection(int nMaxCount = 0) : m_nMaxCount(nMaxCount) {}

    int MaxCount() const { return m_nMaxCount; }

    // Enters a point as given, without the maximum rule (the caller's own
    // list when the dialog opens).
    void Append(const SEL_DEV_DATA_S &stItem);

    // A new tick: below the maximum the point is entered unless already
    // there; at the maximum it is refused, except with a maximum of 1, where
    // it replaces the selection. pReplaced receives the points it replaced.
    SEL_TICK_RESULT_EN Tick(quint32 nDeviceID, quint32 nDataID, QList<SEL_DEV_DATA_S> *pReplaced = nullptr);
    // Removes the first entry of that point; false when there is none.
    bool Untick(quint32 nDeviceID, quint32 nDataID);

    bool Contains(quint32 nDeviceID, quint32 nDataID) const;
    int Count() const { return m_nAlive; }
    bool IsEmpty() const { return m_nAlive == 0; }
    int DeviceCount(quint32 nDeviceID) const { return m_hashDeviceCount.value(nDeviceID); }

    // The points in selection order.
    QList<SEL_DEV_DATA_S> Items() const;
    // The data IDs selected on one device, in selection order.
    QList<quint32> DeviceDataIDs(quint32 nDeviceID) const;

private:
    static quint64 Key(quint32 nDeviceID, quint32 nDataID) { return (quint64(nDeviceID) << 32) | nDataID; }
    void Clear();
    // Drops the removed entries once they outnumber the live ones.
    void Compact();

    int m_nMaxCount = 0;
    // Entries in order; removed ones stay as holes until the next compaction.
    QVector<SEL_DEV_DATA_S> m_objItems;
    QVector<bool> m_objAlive;
    int m_nAlive = 0;
    // Positions of the live entries of each point, ascending.
    QHash<quint64, QVector<int>> m_hashPositions;
    QHash<quint32, int> m_hashDeviceCount;
};
