#pragma once

// The alarm summary widget placed on the board: no bindings, no values.

#include "board/chipdata.h"
#include "services/alarmwin.h"

class CChipAlarmData : public CAlarmWin, public CChipData
{
    Q_OBJECT

public:
    explicit CChipAlarmData(QWidget *pParent = nullptr);

    bool IsRefreshDue(bool bVisible) override;
};
