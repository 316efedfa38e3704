#pragma once

// A push button that toggles one point between its open and close values;
// it shows open exactly while the point holds the open value.

#include "board/chipdata.h"
#include "widgets/kvswitchbutton.h"

class CChipSwitchBtn : public CKvSwitchButton, public CChipData
{
    Q_OBJECT

public:
    explicit CChipSwitchBtn(QWidget *pParent = nullptr);

    void setExtroParaValue(const QString &strKey, const QString &strValue) override;
    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    void UpdateValue(quint32 nDeviceID, quint32 nDataID, const QString &strValue) override;

public slots:
    void slBtnPressed();
};
