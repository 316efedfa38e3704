#pragma once

#include "comm/runtimerecords.h"

#include <QHash>
#include <QMutex>
#include <QString>

// The latest value text of every data point of every device, self data points
// included. Devices write it as replies arrive; the device manager and the core
// services read it from their own threads, so every operation is one short
// critical section under a leaf mutex.
class CRealValueStore
{
public:
    static CRealValueStore *GetInstance();

    // Creates the device's entry when missing; replaces the data id's text or
    // appends the pair at the end.
    void SetValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue);
    // The stored text, or an empty (not null) text when nothing is stored.
    QString GetValue(quint32 nDeviceID, quint32 nDataID);
    // False and objValues untouched when the device has no entry.
    bool GetDeviceValues(quint32 nDeviceID, DTL_DATA_VALUE &objValues);
    // The values of an SQL INSERT for the data ids, in their order: one string
    // literal each, '' for a data id without value, joined by ",". Empty when
    // the device has no entry or no data id is given.
    QString GetSqlValueList(quint32 nDeviceID, const QList<quint32> &objDataIDs);
    // Empties the device's list; the entry itself stays until Clear.
    void RemoveDevice(quint32 nDeviceID);
    void Clear();

    CRealValueStore(const CRealValueStore &) = delete;
    CRealValueStore &operator=(const CRealValueStore &) = delete;

private:
    CRealValueStore() = default;

    static CRealValueStore s_objInstance;

    QMutex m_objMutex;
    QHash<quint32, DTL_DATA_VALUE> m_hashValues;
};
