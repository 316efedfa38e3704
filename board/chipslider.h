#pragma once

// A ruler slider following one point's value; released by the user, it asks
// and writes the value it was released at.

#include "board/chipdata.h"
#include "widgets/rulerslider.h"

class CChipSlider : public RulerSlider, public CChipData
{
    Q_OBJECT

public:
    explicit CChipSlider(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;

public slots:
    void slSetValue(double fValue);
};
