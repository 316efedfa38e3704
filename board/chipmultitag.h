#pragma once

// A lamp whose colour is picked by which of six configured texts the bound
// point's value equals, with a colour of its own for any other value.

#include "board/chipdata.h"
#include "widgets/ctlstatelight.h"

class CChipMultiTag : public CCtlStateLight, public CChipData
{
    Q_OBJECT

public:
    explicit CChipMultiTag(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;
    void ShowTag(const QString &strValue);
};
