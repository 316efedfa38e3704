/*
 * Turns a condition's switches and trigger mode into a bit mask of visible rows, then uses that
 * same mask to decide whether the form may be accepted. Because refusal looks only at visible
 * rows, a change to the visibility rules also changes what must be filled in. Both functions
 * depend on their arguments alone.
 */
#include "services/alarmconditionform.h"

namespace {

constexpr int MSG_SELECT_DATA = 343;
constexpr int MSG_NEED_TH1 = 344;
constexpr int MSG_NEED_TH2 = 345;

bool IsTwoThresholdMode(int nMode)
{
    return nMode == 6 || nMode == 7;
}

quint16 RowBit(int nRow)
{
    // A quint16 has room for rows 0 to 15; row 9 gives 512.
    return quint16(1u << nRow);
}

} // namespace

quint16 AlarmCondRowsShown(bool bEnable, int nMode, bool bDynamic)
{
    quint16 nShown = RowBit(COND_ROW_ENABLE);
    if (!bEnable)
        return nShown;
    const bool bTwo = IsTwoThresholdMode(nMode);
    for (int nRow : {COND_ROW_DEVICE, COND_ROW_DATA, COND_ROW_MODE, COND_ROW_DYNAMIC})
        nShown |= RowBit(nRow);
    if (bDynamic) {
        nShown |= RowBit(COND_ROW_TARGET_DEV1) | RowBit(COND_ROW_TARGET_DATA1);
        if (bTwo)
            nShown |= RowBit(COND_ROW_TARGET_DEV2) | RowBit(COND_ROW_TARGET_DATA2);
    } else {
        nShown |= RowBit(COND_ROW_TH1);
        if (bTwo)
            nShown |= RowBit(COND_ROW_TH2);
    }
    if (bTwo)
        nShown |= RowBit(COND_ROW_RD2);
    // Modes 2 and 3 test equality, where EvalIntCompare and EvalRealCompare use no hysteresis.
    if (nMode != 2 && nMode != 3)
        nShown |= RowBit(COND_ROW_RD1);
    return nShown;
}

int AlarmCondRefusal(const ALARM_COND_FORM_S &stForm)
{
    if (!stForm.bEnable)
        return 0;
    const quint16 nShown = AlarmCondRowsShown(true, stForm.nMode, stForm.bDynamic);
    // A hidden row never counts as missing, so the checks below can name second-threshold rows
    // without testing the mode.
    auto isMissing = [&](int nRow) {
        return IsAlarmCondRowShown(nShown, nRow) && stForm.astrRows[nRow].isEmpty();
    };
    // An enabled condition watching nothing could never hold.
    if (isMissing(COND_ROW_DEVICE) || isMissing(COND_ROW_DATA))
        return MSG_SELECT_DATA;
    if (stForm.bDynamic) {
        for (int nRow : {COND_ROW_TARGET_DEV1, COND_ROW_TARGET_DATA1, COND_ROW_TARGET_DEV2, COND_ROW_TARGET_DATA2}) {
            if (isMissing(nRow))
                return MSG_SELECT_DATA;
        }
        return 0;
    }
    if (isMissing(COND_ROW_TH1))
        return MSG_NEED_TH1;
    if (isMissing(COND_ROW_TH2))
        return MSG_NEED_TH2;
    return 0;
}
