#pragma once

// A compass on the board showing the first bound point.

#include "board/chipdata.h"
#include "widgets/gaugecompasspan.h"

class CChipCompassPan : public GaugeCompassPan, public CChipData
{
    Q_OBJECT

public:
    explicit CChipCompassPan(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;
};
