#pragma once

// One value on a titled panel; the title is the bound point's name unless
// the chip has a title of its own.

#include "board/chipdata.h"
#include "widgets/kvtxtpanel.h"

class CChipDataPanel : public CKvTxtPanel, public CChipData
{
public:
    explicit CChipDataPanel(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;
};
