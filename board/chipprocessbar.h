#pragma once

// A progress bar on the board showing the first bound point.

#include "board/chipdata.h"
#include "widgets/progresscolor.h"

class CChipProcessBar : public ProgressColor, public CChipData
{
    Q_OBJECT

public:
    explicit CChipProcessBar(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;
};
