/*
 * Colours a lamp by comparing a value text with the configured tags. Parameters are only stored,
 * apart from the shape and the default, and ShowTag looks them up again for each value.
 */
#include "board/chipmultitag.h"

CChipMultiTag::CChipMultiTag(QWidget *pParent)
    : CCtlStateLight(pParent)
{
    SetTextVisible(false);
}

void CChipMultiTag::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    // The default is shown at once, using the tags stored so far.
    if (strKey == "default")
        ShowTag(strValue);
    else if (strKey == "shpsq")
        SetSquareShape(strValue == "ON");
    // The tags and their colours are read when a value arrives.
}

void CChipMultiTag::UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue)
{
    if (m_lstBindDatas.isEmpty())
        return;
    const CHIP_DATA_BIND_S &stFirst = m_lstBindDatas.first();
    if (stFirst.DeviceID == nDeviceID && stFirst.DataID == nDataID)
        ShowTag(strValue);
}

void CChipMultiTag::ShowTag(const QString &strValue)
{
    // The number is padded to two digits, so 3 reads "tag03" and "tagc03". The comparison is exact
    // text, and the lowest matching number wins.
    for (int i = 1; i <= 6; ++i) {
        const QString strNum = QString("%1").arg(i, 2, 10, QChar('0'));
        if (strValue == GetExtroParaValue("tag" + strNum)) {
            SetStateColor(QColor(GetExtroParaValue("tagc" + strNum)));
            return;
        }
    }
    SetStateColor(QColor(GetExtroParaValue("tagcinvd")));
}
