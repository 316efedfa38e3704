#pragma once

// A GaugeSpeed on the board showing the first bound point; its text is the
// point's name.

#include "board/chipdata.h"
#include "widgets/gaugespeed.h"

class CChipGaugeSpeed : public GaugeSpeed, public CChipData
{
    Q_OBJECT

public:
    explicit CChipGaugeSpeed(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;
};
