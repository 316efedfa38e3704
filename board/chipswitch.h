#pragma once

// A sliding switch showing one point's on/off value; a click asks first and
// writes the other value, and the look follows only the value read back.

#include "board/chipdata.h"
#include "widgets/switchbutton.h"

class CChipSwitch : public SwitchButton, public CChipData
{
    Q_OBJECT

public:
    explicit CChipSwitch(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;

public slots:
    void slOperClicked();

private:
    void showValue(const QString &strValue);
};
