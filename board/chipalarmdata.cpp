/*
 * Puts the alarm window on the board as a chip that never asks for a timed refresh.
 */
#include "board/chipalarmdata.h"

CChipAlarmData::CChipAlarmData(QWidget *pParent) : CAlarmWin(pParent)
{
}

bool CChipAlarmData::IsRefreshDue(bool bVisible)
{
    Q_UNUSED(bVisible)
    return false;
}
