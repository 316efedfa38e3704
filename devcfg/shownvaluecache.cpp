#include "devcfg/shownvaluecache.h"

#include "device/realvaluestore.h"

void CShownValueCache::Keep(quint32 nDeviceID, const QList<KV_REAL_DATA_S> &lstValues)
{
    for (const KV_REAL_DATA_S &stValue : lstValues)
        m_hashShown.insert(Key(nDeviceID, stValue.nDataID), stValue.strValue);
}

QString CShownValueCache::LastShown(quint32 nDeviceID, quint32 nDataID) const
{
    const auto it = m_hashShown.constFind(Key(nDeviceID, nDataID));
    if (it == m_hashShown.constEnd())
        return QString();
    // Only whether the device still holds a value is asked, never which one.
    if (CRealValueStore::GetInstance()->GetValue(nDeviceID, nDataID).isEmpty())
        return QString();
    return *it;
}
