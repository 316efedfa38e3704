#pragma once

// A value gauge (percent circle) on the board showing the first bound point.

#include "board/chipdata.h"
#include "widgets/progresspercent.h"

class CChipProgressPrt1 : public ProgressPercent, public CChipData
{
    Q_OBJECT

public:
    explicit CChipProgressPrt1(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;
};
