#pragma once

// A progress gauge with a shadow ring; its range is whole numbers on the board showing the first bound point.

#include "board/chipdata.h"
#include "widgets/progressshadow.h"

class CChipProgressPrt2 : public ProgressShadow, public CChipData
{
    Q_OBJECT

public:
    explicit CChipProgressPrt2(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;
};
