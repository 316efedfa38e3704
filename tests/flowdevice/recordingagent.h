#pragma once

// A device agent that answers from the test instead of a device manager:
// reads give the texts set per point, single writes answer from a script
// (default "OK"), and every write and multi-device batch is recorded in order.

#include "device/deviceagent.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class RecordingAgent : public QObject
{
public:
    RecordingAgent()
    {
        CDeviceAgent *pAgent = CDeviceAgent::GetInstance();
        disconnect(pAgent, &CDeviceAgent::siWriteData, nullptr, nullptr);
        disconnect(pAgent, &CDeviceAgent::siWriteMultiDevData, nullptr, nullptr);
        disconnect(pAgent, &CDeviceAgent::siGetDeviceData, nullptr, nullptr);
        connect(pAgent, &CDeviceAgent::siWriteData, this,
                [this](quint32 nDeviceID, quint32 nDataID, const QString &strValue) {
                    lstWrites << Key(nDeviceID, nDataID) + "=" + strValue;
                    return lstAnswers.isEmpty() ? QStringLiteral("OK") : lstAnswers.takeFirst();
                },
                Qt::DirectConnection);
        connect(pAgent, &CDeviceAgent::siWriteMultiDevData, this,
                [this](const DT_LIST_DEV_DATA_MAP &lstItems) {
                    QStringList lstBatch;
                    for (const KV_DEV_DATA_MAP_S &stItem : lstItems)
                        lstBatch << Key(stItem.nDeviceID, stItem.nDataID) + "=" + stItem.strValue;
                    lstBatches << lstBatch.join(' ');
                    return QStringLiteral("OK");
                },
                Qt::DirectConnection);
        connect(pAgent, &CDeviceAgent::siGetDeviceData, this,
                [this](quint32 nDeviceID, quint32 nDataID, QString &strValue) {
                    ++nReads;
                    strValue = hashValues.value(Key(nDeviceID, nDataID));
                },
                Qt::DirectConnection);
    }
    ~RecordingAgent() override
    {
        CDeviceAgent *pAgent = CDeviceAgent::GetInstance();
        disconnect(pAgent, nullptr, this, nullptr);
    }

    static QString Key(quint32 nDeviceID, quint32 nDataID) { return QString("%1/%2").arg(nDeviceID).arg(nDataID); }

    QHash<QString, QString> hashValues; // "device/data" -> current value text
    QStringList lstAnswers;             // answers of the next single writes
    QStringList lstWrites;              // "device/data=value"
    QStringList lstBatches;             // one "d/p=v d/p=v" per multi-device write
    int nReads = 0;
};
