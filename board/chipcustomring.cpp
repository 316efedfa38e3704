#include "board/chipcustomring.h"

#include "board/chipkeyreaders.h"
#include "board/chipregistry.h"
#include "model/datastore.h"

CChipCustomRing::CChipCustomRing(QWidget *pParent) : CustomRing(pParent)
{
    setBgColor(QColor("#00000000"));
    // The widget's own look is light text on a dark ring. On the board a
    // ring saved without some of its parameters looks as a new ring chip
    // does, not white on the white page.
    CHIP_EXTRO_PARA_LIST lstDefaults;
    GetChipDefaultParas(CHIP_TYPE_RING, lstDefaults);
    for (const CHIP_EXTRO_PARA_S &stPara : qAsConst(lstDefaults))
        ApplyPara(stPara.strKey, stPara.strValue);
}

void CChipCustomRing::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    ApplyPara(strKey, strValue);
}

void CChipCustomRing::ApplyPara(const QString &strKey, const QString &strValue)
{
    if (strKey == QLatin1String("sldpie")) {
        setShowSolidPie(ReadParaSwitch(strValue));
    } else if (strKey == QLatin1String("midcolor")) {
        setMidCircleColor(ReadParaColor(strValue));
    } else if (strKey == QLatin1String("bodercolor")) {
        setOutCircleColor(ReadParaColor(strValue));
    } else if (strKey == QLatin1String("txtclr")) {
        setTextColor(ReadParaColor(strValue));
        setFlagColor(ReadParaColor(strValue));
    } else if (strKey == QLatin1String("shtl")) {
        setShowTitle(ReadParaSwitch(strValue));
    } else if (strKey == QLatin1String("tlname")) {
        setTitle(strValue);
    } else if (strKey == QLatin1String("shabl")) {
        setShowAblValue(ReadParaSwitch(strValue));
    }
    // Other keys belong to no part of the ring and are passed over quietly.
}

void CChipCustomRing::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    CChipData::SetBindDatas(lstBindDatas);
    m_lstEntries.clear();
    for (const CHIP_DATA_BIND_S &stBind : lstBindDatas) {
        RING_ENTRY_S stEntry;
        stEntry.nDeviceID = stBind.DeviceID;
        stEntry.nDataID = stBind.DataID;
        m_lstEntries.append(stEntry);
    }
    UpdatePieData();
}

void CChipCustomRing::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    for (RING_ENTRY_S &stEntry : m_lstEntries) {
        if (stEntry.nDeviceID == nDeviceID && stEntry.nDataID == nDataID) {
            stEntry.fValue = ReadParaNumber(strValue);
            UpdatePieData();
            return;
        }
    }
}

void CChipCustomRing::UpdatePieData()
{
    // New values come ten times a second: the slice under the pointer
    // stays out, and its legend line bold, while the slices stay the same.
    const QList<RingData> &lstShown = getOutPieData();
    const bool bSameSlices = lstShown.size() == m_lstEntries.size();
    QList<RingData> lstPie;
    for (const RING_ENTRY_S &stEntry : qAsConst(m_lstEntries)) {
        RingData stData;
        stData.offset = bSameSlices ? lstShown.at(lstPie.size()).offset : 0;
        stData.value = stEntry.fValue;
        stData.color = QColor(0, 192, 133);
        stData.name = GetDataLabel(stEntry.nDeviceID, stEntry.nDataID);
        lstPie.append(stData);
    }
    setOutPieData(lstPie);
}
