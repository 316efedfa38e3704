#pragma once

// Helpers of the chip tests: a device agent that records writes and answers
// from a script instead of a device manager, a chip made as the board makes
// it, and a record of the toasts shown.

#include "board/chipdata.h"
#include "board/chipregistry.h"
#include "device/deviceagent.h"
#include "support/gui/toastlog.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QWidget>

struct RECORDED_WRITE_S
{
    quint32 nDeviceID;
    quint32 nDataID;
    QString strValue;
};

// Takes the agent's write and state requests for the life of the scope.
class RecordingAgent : public QObject
{
public:
    RecordingAgent()
    {
        CDeviceAgent *pAgent = CDeviceAgent::GetInstance();
        disconnect(pAgent, &CDeviceAgent::siWriteData, nullptr, nullptr);
        disconnect(pAgent, &CDeviceAgent::siGetDeviceState, nullptr, nullptr);
        disconnect(pAgent, &CDeviceAgent::siWriteMultiDevData, nullptr, nullptr);
        connect(pAgent, &CDeviceAgent::siWriteData, this,
                [this](quint32 nDeviceID, quint32 nDataID, const QString &strValue) {
                    m_lstWrites.append({nDeviceID, nDataID, strValue});
                    return m_lstAnswers.isEmpty() ? m_strDefaultAnswer : m_lstAnswers.takeFirst();
                },
                Qt::DirectConnection);
        // A batch is recorded as its writes in order and answered once.
        connect(pAgent, &CDeviceAgent::siWriteMultiDevData, this,
                [this](const DT_LIST_DEV_DATA_MAP &lstItems) {
                    QStringList lstBatch;
                    for (const KV_DEV_DATA_MAP_S &stItem : lstItems) {
                        m_lstWrites.append({stItem.nDeviceID, stItem.nDataID, stItem.strValue});
                        lstBatch << QString("%1/%2=%3").arg(stItem.nDeviceID).arg(stItem.nDataID).arg(stItem.strValue);
                    }
                    m_lstBatches << lstBatch.join(' ');
                    return m_lstAnswers.isEmpty() ? m_strDefaultAnswer : m_lstAnswers.takeFirst();
                },
                Qt::DirectConnection);
        connect(pAgent, &CDeviceAgent::siGetDeviceState, this,
                [this](quint32 nDeviceID) { return m_hashStates.value(nDeviceID, 4); }, Qt::DirectConnection);
    }

    QList<RECORDED_WRITE_S> m_lstWrites;
    QStringList m_lstBatches;        // one "device/data=value ..." text per batch write
    QStringList m_lstAnswers;        // answers of the next writes, in order
    QString m_strDefaultAnswer = "OK";
    QHash<quint32, quint16> m_hashStates;
};

// A chip as the registry creates it and the board configures it.
template <class TChip>
TChip *MakeChip(int nType, const QString &strParas = QString(),
                const QList<CHIP_DATA_BIND_S> &lstBinds = {})
{
    QWidget *pWidget = CreateChipByType(nType, nullptr);
    auto *pChip = dynamic_cast<TChip *>(pWidget);
    if (pChip == nullptr) {
        delete pWidget;
        return nullptr;
    }
    pChip->SetExtroParas(pChip->GetExtroParas());
    pChip->SetExtroParas(strParas);
    pChip->SetBindDatas(lstBinds);
    return pChip;
}

inline CHIP_DATA_BIND_S Bind(quint32 nDeviceID, quint32 nDataID, const QString &strParas = QString())
{
    CHIP_DATA_BIND_S stBind;
    stBind.DeviceID = nDeviceID;
    stBind.DataID = nDataID;
    stBind.ExtroPara = strParas;
    return stBind;
}

