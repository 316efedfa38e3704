/*
 * Keeps the ticked points in a list that grows at the end, with a parallel flag per entry and two
 * hashes that let lookup and removal avoid scanning it. Tick applies the maximum rule and then
 * enters the point through Append, which updates the list, the flags, the counts and the positions
 * together. Untick leaves a hole and calls Compact, which may rebuild everything through Clear and
 * Append.
 */
#include "devcfg/dataselection.h"

namespace {

// Below this many holes a compaction is not worth its copy.
constexpr int MIN_HOLES_TO_COMPACT = 64;

} // namespace

void CDataSelection::Append(const SEL_DEV_DATA_S &stItem)
{
    // The size before the append is the new entry's index, so this must run before m_objItems
    // grows.
    m_hashPositions[Key(stItem.nDeviceID, stItem.nDataID)].append(m_objItems.size());
    m_objItems.append(stItem);
    m_objAlive.append(true);
    ++m_nAlive;
    ++m_hashDeviceCount[stItem.nDeviceID];
}

SEL_TICK_RESULT_EN CDataSelection::Tick(quint32 nDeviceID, quint32 nDataID, QList<SEL_DEV_DATA_S> *pReplaced)
{
    SEL_TICK_RESULT_EN enResult = SEL_TICK_ADDED;
    if (m_nAlive >= m_nMaxCount) {
        if (m_nMaxCount != 1)
            return SEL_TICK_REFUSED;
        // Copied before Clear, which would leave nothing to report.
        if (pReplaced != nullptr)
            *pReplaced = Items();
        Clear();
        enResult = SEL_TICK_REPLACED;
    }
    if (!Contains(nDeviceID, nDataID)) {
        SEL_DEV_DATA_S stItem;
        stItem.nDeviceID = nDeviceID;
        stItem.nDataID = nDataID;
        Append(stItem);
    }
    return enResult;
}

bool CDataSelection::Untick(quint32 nDeviceID, quint32 nDataID)
{
    auto it = m_hashPositions.find(Key(nDeviceID, nDataID));
    if (it == m_hashPositions.end() || it->isEmpty())
        return false;
    const int nPos = it->takeFirst();
    // Append accepts duplicates, so other positions may remain; an emptied key must go because
    // Contains tests for the key alone.
    if (it->isEmpty())
        m_hashPositions.erase(it);
    m_objAlive[nPos] = false;
    --m_nAlive;
    if (--m_hashDeviceCount[nDeviceID] <= 0)
        m_hashDeviceCount.remove(nDeviceID);
    Compact();
    return true;
}

bool CDataSelection::Contains(quint32 nDeviceID, quint32 nDataID) const
{
    return m_hashPositions.contains(Key(nDeviceID, nDataID));
}

QList<SEL_DEV_DATA_S> CDataSelection::Items() const
{
    QList<SEL_DEV_DATA_S> lstItems;
    lstItems.reserve(m_nAlive);
    for (int i = 0; i < m_objItems.size(); ++i) {
        if (m_objAlive.at(i))
            lstItems.append(m_objItems.at(i));
    }
    return lstItems;
}

QList<quint32> CDataSelection::DeviceDataIDs(quint32 nDeviceID) const
{
    QList<quint32> lstIDs;
    if (!m_hashDeviceCount.contains(nDeviceID))
        return lstIDs;
    for (int i = 0; i < m_objItems.size(); ++i) {
        if (m_objAlive.at(i) && m_objItems.at(i).nDeviceID == nDeviceID)
            lstIDs.append(m_objItems.at(i).nDataID);
    }
    return lstIDs;
}

void CDataSelection::Clear()
{
    m_objItems.clear();
    m_objAlive.clear();
    m_nAlive = 0;
    m_hashPositions.clear();
    m_hashDeviceCount.clear();
}

void CDataSelection::Compact()
{
    const int nHoles = m_objItems.size() - m_nAlive;
    // With 10 live entries this waits for 64 holes, with 1000 live ones for 1000.
    if (nHoles < MIN_HOLES_TO_COMPACT || nHoles < m_nAlive)
        return;
    // Appending the copy again renumbers the positions, which the closed holes made stale.
    const QList<SEL_DEV_DATA_S> lstItems = Items();
    Clear();
    for (const SEL_DEV_DATA_S &stItem : lstItems)
        Append(stItem);
}
