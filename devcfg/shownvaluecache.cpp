/*
 * Holds value texts in a hash of devices, each with a hash by data ID. A report overwrites only
 * the IDs it names, so texts from earlier reports stay until the value store has nothing left for
 * the device.
 */
#include "devcfg/shownvaluecache.h"

#include "device/realvaluestore.h"

void CShownValueCache::Keep(quint32 nDeviceID, const QList<KV_REAL_DATA_S> &lstValues)
{
    QHash<quint32, QString> &hashDevice = m_hashShown[nDeviceID];
    for (const KV_REAL_DATA_S &stValue : lstValues)
        hashDevice.insert(stValue.nDataID, stValue.strValue);
}

void CShownValueCache::ForgetIfGone(quint32 nDeviceID)
{
    // Only whether the device still holds values is asked, never which ones.
    DTL_DATA_VALUE lstValues;
    if (!CRealValueStore::GetInstance()->GetDeviceValues(nDeviceID, lstValues) || lstValues.isEmpty())
        m_hashShown.remove(nDeviceID);
}

QString CShownValueCache::LastShown(quint32 nDeviceID, quint32 nDataID) const
{
    // Looking up with constFind adds no empty entry for a device that never reported.
    const auto itDevice = m_hashShown.constFind(nDeviceID);
    return itDevice == m_hashShown.constEnd() ? QString() : itDevice->value(nDataID);
}
