#pragma once

// The rules of one condition table of the alarm condition editor, apart
// from the widgets: which of its 13 rows show for a state of its switches
// and trigger mode, and whether OK may take what it holds.

#include <QString>
#include <QtGlobal>

enum ALARM_COND_ROW_EN {
    COND_ROW_ENABLE = 0,
    COND_ROW_DEVICE,
    COND_ROW_DATA,
    COND_ROW_MODE,
    COND_ROW_DYNAMIC,
    COND_ROW_TARGET_DEV1,
    COND_ROW_TARGET_DATA1,
    COND_ROW_TARGET_DEV2,
    COND_ROW_TARGET_DATA2,
    COND_ROW_TH1,
    COND_ROW_TH2,
    COND_ROW_RD1,
    COND_ROW_RD2,
    COND_ROW_COUNT
};

// Bit n set: row n shows. The Enable row always shows.
quint16 AlarmCondRowsShown(bool bEnable, int nMode, bool bDynamic);
inline bool IsAlarmCondRowShown(quint16 nShown, int nRow)
{
    return (nShown >> nRow) & 1u;
}

// What a condition table holds when OK is pressed: the switches, the mode
// and the value texts of its rows.
struct ALARM_COND_FORM_S
{
    bool bEnable = false;
    bool bDynamic = false;
    int nMode = 0;
    QString astrRows[COND_ROW_COUNT];
};

// 0 when the table passes; else the message of its toast: 343 a point to
// choose (the watched point of an enabled condition, or a shown target
// point), 344 threshold 1 missing, 345 threshold 2 missing.
int AlarmCondRefusal(const ALARM_COND_FORM_S &stForm);
