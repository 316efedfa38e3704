#pragma once

// A label that writes one entered value to up to 300 points in order; it
// shows the value entered once every point took it.

#include "board/chipdatalabel.h"

class CChipMultiCtrl : public CChipDataLabel
{
    Q_OBJECT

public:
    explicit CChipMultiCtrl(QWidget *pParent = nullptr);

    void SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas) override;
    bool IsRefreshDue(bool bVisible) override;

public slots:
    void slWirteData() override;
};
