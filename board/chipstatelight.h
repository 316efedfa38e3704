#pragma once

// A lamp showing one point's on/off value: the ON colour (optionally
// blinking) for the open value, the OFF colour for the close value.

#include "board/chipdata.h"
#include "widgets/ctlstatelight.h"

class CChipStateLight : public CCtlStateLight, public CChipData
{
    Q_OBJECT

public:
    explicit CChipStateLight(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;
    // Values equal to neither the open nor the close value change nothing.
    void ShowState(const QString &strValue);

private:
    bool m_bShrinkOnOpen = false;
};
