#include "device/realvaluestore.h"

#include "app/hotpath.h"
#include "model/selfdata.h"

#include <QMutexLocker>

CRealValueStore CRealValueStore::s_objInstance;

namespace {

// An SQL string literal of the text: single quotes doubled. SQLite ends a
// statement at a NUL character, so a literal holding U+0000 would cut the
// INSERT short; each NUL becomes char(0) joined to the pieces around it,
// which keeps the whole text in the stored value.
void AppendSqlLiteral(QString &strOut, const QString &strText)
{
    const QStringList objParts = strText.split(QChar(0));
    for (int i = 0; i < objParts.size(); ++i) {
        if (i > 0)
            strOut += QLatin1String("||char(0)||");
        strOut += QLatin1Char('\'');
        strOut += QString(objParts.at(i)).replace(QLatin1Char('\''), QLatin1String("''"));
        strOut += QLatin1Char('\'');
    }
}

// A device's own state, name, type and unit come from no data point: a
// slave's answers made from its points hold over a change of its state
// (every new connection to its channel makes one).
bool TellsChange(quint32 nDataID)
{
    return nDataID < SELF_DATA_ID_BASE;
}

} // namespace

KV_HOT_PATH
CRealValueStore *CRealValueStore::GetInstance()
{
    return &s_objInstance;
}

void CRealValueStore::SetValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue, const QString &strShown)
{
    QMutexLocker objLock(&m_objMutex);
    DEVICE_VALUES_S &stDevice = m_hashValues[nDeviceID];
    if (SetValueLocked(stDevice, nDataID, strValue, strShown))
        stDevice.nGeneration = ++m_nLastGeneration;
}

quint64 CRealValueStore::SetValues(quint32 nDeviceID, const QVector<TEXT_S> &vecTexts)
{
    QMutexLocker objLock(&m_objMutex);
    DEVICE_VALUES_S &stDevice = m_hashValues[nDeviceID];
    bool bChanged = false;
    for (const TEXT_S &stText : vecTexts)
        bChanged = SetValueLocked(stDevice, stText.nDataID, stText.strValue, stText.strShown) || bChanged;
    if (bChanged)
        stDevice.nGeneration = ++m_nLastGeneration;
    return m_nLastGeneration.load(std::memory_order_relaxed);
}

bool CRealValueStore::SetValueLocked(DEVICE_VALUES_S &stDevice, quint32 nDataID, const QString &strValue,
                                     const QString &strShown)
{
    // Almost every value is shown as stored: the hash stays empty then.
    bool bShownChanged = false;
    if (!strShown.isNull()) {
        QString &strOld = stDevice.hashShown[nDataID];
        bShownChanged = strOld != strShown || strOld.isNull();
        strOld = strShown;
    } else if (!stDevice.hashShown.isEmpty()) {
        bShownChanged = stDevice.hashShown.remove(nDataID) > 0;
    }
    const auto it = stDevice.hashIndex.constFind(nDataID);
    if (it != stDevice.hashIndex.constEnd()) {
        QString &strStored = stDevice.lstValues[it.value()].strValue;
        // The same text again changes nothing (a null and an empty text differ:
        // GetValue reads a null one as missing).
        if (strStored == strValue && strStored.isNull() == strValue.isNull() && !bShownChanged)
            return false;
        strStored = strValue;
        return TellsChange(nDataID);
    }
    stDevice.hashIndex.insert(nDataID, stDevice.lstValues.size());
    stDevice.lstValues.append(DATA_VALUE_S{nDataID, strValue});
    return TellsChange(nDataID);
}

const DATA_VALUE_S *CRealValueStore::FindValueLocked(quint32 nDeviceID, quint32 nDataID) const
{
    const auto it = m_hashValues.constFind(nDeviceID);
    if (it == m_hashValues.constEnd())
        return nullptr;
    const auto itIndex = it->hashIndex.constFind(nDataID);
    return itIndex == it->hashIndex.constEnd() ? nullptr : &it->lstValues.at(itIndex.value());
}

QString CRealValueStore::GetValue(quint32 nDeviceID, quint32 nDataID)
{
    QMutexLocker objLock(&m_objMutex);
    const DATA_VALUE_S *pValue = FindValueLocked(nDeviceID, nDataID);
    if (pValue && !pValue->strValue.isNull())
        return pValue->strValue;
    return QStringLiteral("");
}

QString CRealValueStore::GetShownValue(quint32 nDeviceID, quint32 nDataID)
{
    QMutexLocker objLock(&m_objMutex);
    const auto itDevice = m_hashValues.constFind(nDeviceID);
    if (itDevice != m_hashValues.constEnd() && !itDevice->hashShown.isEmpty()) {
        const auto itShown = itDevice->hashShown.constFind(nDataID);
        if (itShown != itDevice->hashShown.constEnd())
            return *itShown;
    }
    const DATA_VALUE_S *pValue = FindValueLocked(nDeviceID, nDataID);
    if (pValue && !pValue->strValue.isNull())
        return pValue->strValue;
    return QStringLiteral("");
}

quint64 CRealValueStore::GetGeneration(quint32 nDeviceID, quint64 *pStoreGeneration)
{
    QMutexLocker objLock(&m_objMutex);
    if (pStoreGeneration)
        *pStoreGeneration = m_nLastGeneration.load(std::memory_order_relaxed);
    const auto it = m_hashValues.constFind(nDeviceID);
    // No entry is one state of its own: nothing stored.
    return it == m_hashValues.constEnd() ? 0 : it->nGeneration;
}

bool CRealValueStore::GetDeviceValues(quint32 nDeviceID, DTL_DATA_VALUE &objValues, bool bShown)
{
    QMutexLocker objLock(&m_objMutex);
    const auto it = m_hashValues.constFind(nDeviceID);
    if (it == m_hashValues.constEnd())
        return false;
    objValues = it->lstValues;
    if (bShown) {
        for (auto itShown = it->hashShown.constBegin(); itShown != it->hashShown.constEnd(); ++itShown)
            objValues[it->hashIndex.value(itShown.key())].strValue = itShown.value();
    }
    return true;
}

QString CRealValueStore::GetSqlValueList(quint32 nDeviceID, const QList<quint32> &objDataIDs)
{
    QString strList;
    QMutexLocker objLock(&m_objMutex);
    const auto it = m_hashValues.constFind(nDeviceID);
    if (it == m_hashValues.constEnd())
        return strList;
    for (int i = 0; i < objDataIDs.size(); ++i) {
        if (i > 0)
            strList += QLatin1Char(',');
        const DATA_VALUE_S *pValue = FindValueLocked(nDeviceID, objDataIDs.at(i));
        AppendSqlLiteral(strList, pValue ? pValue->strValue : QString());
    }
    return strList;
}

void CRealValueStore::RemoveDevice(quint32 nDeviceID)
{
    QMutexLocker objLock(&m_objMutex);
    const auto it = m_hashValues.find(nDeviceID);
    if (it == m_hashValues.end())
        return;
    it->lstValues.clear();
    it->hashIndex.clear();
    it->hashShown.clear();
    it->nGeneration = ++m_nLastGeneration;
}

void CRealValueStore::Clear()
{
    QMutexLocker objLock(&m_objMutex);
    m_hashValues.clear();
    // Every device's generation is 0 now: told to those that read the store's.
    ++m_nLastGeneration;
}
