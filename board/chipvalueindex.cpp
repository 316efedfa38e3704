/*
 * Joins a device number and a data number into one 64-bit key, which serves both to drop repeated
 * pairs from a request and to find the chips bound to a reported value. The index holds bare chip
 * pointers, so Rebuild or Clear has to run before a listed chip is deleted.
 */
#include "board/chipvalueindex.h"

#include "board/chipdata.h"

void AppendRefreshPairs(const QList<CHIP_DATA_BIND_S> &lstBinds, QList<KV_DEV_DATA_S> &lstRequest,
                        QSet<quint64> &setSeen)
{
    for (const CHIP_DATA_BIND_S &stBind : lstBinds) {
        const quint64 nKey = ChipValueKey(stBind.DeviceID, stBind.DataID);
        if (setSeen.contains(nKey))
            continue;
        setSeen.insert(nKey);
        lstRequest.append({stBind.DeviceID, stBind.DataID});
    }
}

void CChipValueIndex::Rebuild(const QList<CChipData *> &lstChips)
{
    m_hashChips.clear();
    for (CChipData *pChip : lstChips) {
        if (pChip == nullptr)
            continue;
        const QList<CHIP_DATA_BIND_S> lstBinds = pChip->GetBindDatas();
        for (const CHIP_DATA_BIND_S &stBind : lstBinds) {
            // Looking at the last entry is enough while each chip is listed once: its bindings are
            // handled together, so a repeat finds it at the end.
            QVector<CChipData *> &vecChips = m_hashChips[ChipValueKey(stBind.DeviceID, stBind.DataID)];
            // A chip bound twice to one point still hears each value once.
            if (vecChips.isEmpty() || vecChips.last() != pChip)
                vecChips.append(pChip);
        }
    }
}

void CChipValueIndex::Dispatch(const QList<KV_DEV_DATA_MAP_S> &lstReport) const
{
    for (const KV_DEV_DATA_MAP_S &stItem : lstReport) {
        const auto it = m_hashChips.constFind(ChipValueKey(stItem.nDeviceID, stItem.nDataID));
        if (it == m_hashChips.cend())
            continue;
        for (CChipData *pChip : it.value())
            pChip->UpdateValue(stItem.nDeviceID, stItem.nDataID, stItem.strValue);
    }
}
