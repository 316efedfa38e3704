/*
 * Keeps what the chips have in common: bindings, a parameter list and a refresh countdown, with
 * neutral defaults for the hooks a chip may override. InitExtroParas decides which keys the list
 * has and must run before SetExtroParas, as setting a value never adds a key. SetExtroParas goes
 * through the virtual setter, so each pair also reaches the chip's own handling.
 */
#include "board/chipdata.h"

#include "model/pagestore.h"

#include <algorithm>

void CChipData::SetEditMode(bool bIsEdit)
{
    Q_UNUSED(bIsEdit)
}

void CChipData::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    m_lstBindDatas = lstBindDatas;
}

bool CChipData::BindsSamePoints(const QList<CHIP_DATA_BIND_S> &lstBindDatas) const
{
    // Giving both end iterators makes lists of different length unequal. The order of the points
    // counts, but their parameter texts do not.
    return std::equal(lstBindDatas.cbegin(), lstBindDatas.cend(), m_lstBindDatas.cbegin(), m_lstBindDatas.cend(),
                      [](const CHIP_DATA_BIND_S &stA, const CHIP_DATA_BIND_S &stB) {
                          return stA.DeviceID == stB.DeviceID && stA.DataID == stB.DataID;
                      });
}

void CChipData::SetLock(bool bLock)
{
    Q_UNUSED(bLock)
}

bool CChipData::IsRefreshDue(bool bVisible)
{
    // The countdown stands still while the chip is hidden.
    if (!bVisible)
        return false;
    // With a period of 3, two visible calls return false and the third returns true and starts
    // over. A period of 0 or less is due at every visible call.
    --m_nCountdown;
    if (m_nCountdown > 0)
        return false;
    m_nCountdown = m_nRefreshPeriod;
    return true;
}

bool CChipData::NeedMoveLabel()
{
    return false;
}

void CChipData::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    for (CHIP_EXTRO_PARA_S &stPara : m_lstExtroParas) {
        // A key that is not in the list is passed over without a trace.
        if (stPara.strKey == strKey)
            stPara.strValue = strValue;
    }
}

void CChipData::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    Q_UNUSED(nDeviceID)
    Q_UNUSED(nDataID)
    Q_UNUSED(strValue)
}

QString CChipData::GetExtroParas() const
{
    return FormatExtroParas(m_lstExtroParas);
}

void CChipData::SetExtroParas(const QString &strParas)
{
    const auto lstPairs = SplitExtroParas(strParas);
    for (const auto &objPair : lstPairs)
        setExtroParaValue(objPair.first, objPair.second);
}

QString CChipData::GetExtroParaValue(const QString &strKey) const
{
    for (const CHIP_EXTRO_PARA_S &stPara : m_lstExtroParas) {
        if (stPara.strKey == strKey)
            return stPara.strValue;
    }
    return QString();
}

void CChipData::InitExtroParas(const CHIP_EXTRO_PARA_S *pTable, int nCount)
{
    // Without a table the present list stays as it is; with one it is replaced, values included.
    if (pTable == nullptr)
        return;
    m_lstExtroParas.clear();
    for (int i = 0; i < nCount; ++i)
        m_lstExtroParas.append(pTable[i]);
}

bool CChipData::IsFirstBinding(quint32 nDeviceID, quint32 nDataID) const
{
    return !m_lstBindDatas.isEmpty() && m_lstBindDatas.first().DeviceID == nDeviceID
        && m_lstBindDatas.first().DataID == nDataID;
}

void CChipData::SetRefreshPeriod(int nPeriod)
{
    m_nRefreshPeriod = nPeriod;
    m_nCountdown = nPeriod;
}

QString SetExtroParaInText(const QString &strParas, const QString &strKey, const QString &strValue)
{
    CHIP_EXTRO_PARA_LIST lstParas;
    ParseExtroParas(strParas, lstParas);
    bool bFound = false;
    // Only the first entry with the key is changed; a key not found is appended, so the returned
    // text can gain an entry.
    for (CHIP_EXTRO_PARA_S &stPara : lstParas) {
        if (stPara.strKey == strKey) {
            stPara.strValue = strValue;
            bFound = true;
            break;
        }
    }
    if (!bFound) {
        CHIP_EXTRO_PARA_S stPara;
        stPara.strKey = strKey;
        stPara.strValue = strValue;
        AppendExtroPara(lstParas, stPara);
    }
    return FormatExtroParas(lstParas);
}

void CChipData::SetBindExtroParaValue(const CHIP_DATA_BIND_S &stBind, const QString &strKey,
                                      const QString &strValue)
{
    // The new text is built before anything is changed, since stBind may itself be an element of
    // m_lstBindDatas, as it is when CChipCMDTable calls this.
    const QString strText = SetExtroParaInText(stBind.ExtroPara, strKey, strValue);
    auto fnSameData = [&stBind](const CHIP_DATA_BIND_S &stOther) {
        return stOther.DeviceID == stBind.DeviceID && stOther.DataID == stBind.DataID;
    };

    CHIP_PARA_S stChip;
    // The stored chip is changed through a local copy, so it needs SetChipCfg to take effect. When
    // the chip is not found, only the binding held here gets the new text.
    if (GetChipCfg(m_nChipID, stChip)) {
        for (CHIP_DATA_BIND_S &stStored : stChip.DeviceData) {
            if (fnSameData(stStored)) {
                stStored.ExtroPara = strText;
                SetChipCfg(stChip);
                break;
            }
        }
    }
    // The chip's own list is updated too, so that later reads here agree with the stored page.
    for (CHIP_DATA_BIND_S &stOwn : m_lstBindDatas) {
        if (fnSameData(stOwn)) {
            stOwn.ExtroPara = strText;
            break;
        }
    }
}
