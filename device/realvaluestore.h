#pragma once

#include "comm/runtimerecords.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVector>

#include <atomic>

// The latest value text of every data point of every device, self data points
// included. Devices write it as replies arrive; the device manager and the core
// services read it from their own threads, so every operation is one short
// critical section under a leaf mutex.
class CRealValueStore
{
public:
    // One text of a device to store, as SetValue takes it.
    struct TEXT_S
    {
        quint32 nDataID = 0;
        QString strValue;
        QString strShown;
    };

    static CRealValueStore *GetInstance();

    // Creates the device's entry when missing; replaces the data id's text or
    // appends the pair at the end. strShown, when not null, is what tables
    // and chips show in place of the text (the number of an Enum point whose
    // value has no label, stored as "null" for the services).
    void SetValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue, const QString &strShown = QString());
    // Several texts of one device at once, each as SetValue stores it; gives
    // StoreGeneration right after them: while it keeps that value, the
    // store still holds these texts.
    quint64 SetValues(quint32 nDeviceID, const QVector<TEXT_S> &vecTexts);
    // The stored text, or an empty (not null) text when nothing is stored.
    QString GetValue(quint32 nDeviceID, quint32 nDataID);
    // What tables and chips show: the shown text given with the value, else
    // the stored text as GetValue gives it.
    QString GetShownValue(quint32 nDeviceID, quint32 nDataID);
    // A number that changes whenever a text of one of the device's data
    // points changes (a new data id, another text, the device emptied or the
    // store cleared) and stays while those texts stay: what was made from
    // them may be kept. Its self data points (model/selfdata.h) do not count.
    // pStoreGeneration: StoreGeneration at the same moment.
    quint64 GetGeneration(quint32 nDeviceID, quint64 *pStoreGeneration = nullptr);
    // Any thread, without the lock: a number that changes whenever any text
    // of any device's data points changes. While it keeps the value it had with a
    // device's generation, that generation holds too.
    quint64 StoreGeneration() const { return m_nLastGeneration.load(std::memory_order_acquire); }
    // False and objValues untouched when the device has no entry. bShown
    // gives the texts as tables show them (GetShownValue).
    bool GetDeviceValues(quint32 nDeviceID, DTL_DATA_VALUE &objValues, bool bShown = false);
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

    // A device's texts in the order they came, found by data id.
    struct DEVICE_VALUES_S
    {
        DTL_DATA_VALUE lstValues;
        QHash<quint32, int> hashIndex;
        // The few texts shown otherwise than stored, by data id.
        QHash<quint32, QString> hashShown;
        quint64 nGeneration = 0;
    };

    const DATA_VALUE_S *FindValueLocked(quint32 nDeviceID, quint32 nDataID) const;
    // Under m_objMutex: true when the text changed a data point's text
    // (what the generations count).
    static bool SetValueLocked(DEVICE_VALUES_S &stDevice, quint32 nDataID, const QString &strValue,
                               const QString &strShown);

    QMutex m_objMutex;
    QHash<quint32, DEVICE_VALUES_S> m_hashValues;
    // Gives each change a number never used before, so a device emptied and
    // written again, or cleared and made anew, never repeats an old one.
    // Written under m_objMutex.
    std::atomic<quint64> m_nLastGeneration{0};
};
