#pragma once

// An image switch showing one point's on/off value; a click asks first and
// writes the other value, and the picture follows only the value read back.

#include "board/chipdata.h"
#include "widgets/imageswitch.h"

class CChipPicSwitch : public CImageSwitch, public CChipData
{
    Q_OBJECT

public:
    explicit CChipPicSwitch(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;

public slots:
    void slOperClicked(bool bChecked);

private:
    void showValue(const QString &strValue);
};
