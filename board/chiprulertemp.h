#pragma once

// A thermometer on the board showing the first bound point.

#include "board/chipdata.h"
#include "widgets/rulertemp.h"

class CChipRulerTemp : public RulerTemp, public CChipData
{
    Q_OBJECT

public:
    explicit CChipRulerTemp(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;
};
