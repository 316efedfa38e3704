#pragma once

// A battery on the board showing the first bound point.

#include "board/chipdata.h"
#include "widgets/battery.h"

class CChipBattery : public Battery, public CChipData
{
    Q_OBJECT

public:
    explicit CChipBattery(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;
};
