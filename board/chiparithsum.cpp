#include "board/chiparithsum.h"

#include "board/chiplabelrules.h"

CChipArithSum::CChipArithSum(QWidget *pParent)
    : CChipDataLabel(pParent)
{
}

void CChipArithSum::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipDataLabel::setExtroParaValue(strKey, strValue);
    // Shown with the next sum; the board applies bindings after parameters.
    if (strKey == "preci")
        m_nPrecision = qMax(0, strValue.toInt());
}

void CChipArithSum::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    // The title comes from "tlname" only, never from a point's name.
    CChipData::SetBindDatas(lstBindDatas);
    m_lstSumItems.clear();
    for (const CHIP_DATA_BIND_S &stBind : lstBindDatas)
        m_lstSumItems.append({stBind.DeviceID, stBind.DataID, 0.0});
    RefreshSum();
}

void CChipArithSum::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    for (CHIP_SUM_ITEM_S &stItem : m_lstSumItems) {
        if (stItem.nDeviceID == nDeviceID && stItem.nDataID == nDataID) {
            stItem.fValue = ChipValueNumber(strValue);
            RefreshSum();
            return;
        }
    }
}

void CChipArithSum::RefreshSum()
{
    QList<double> lstValues;
    lstValues.reserve(m_lstSumItems.size());
    for (const CHIP_SUM_ITEM_S &stItem : qAsConst(m_lstSumItems))
        lstValues.append(stItem.fValue);
    setText(LabelValueLine(FormatChipSum(lstValues, m_nPrecision), m_strUnit));
}

void CChipArithSum::slWirteData()
{
    // A sum is shown, never entered.
}
