#pragma once

// The main window's alarm parts as the program registers them: the alarm
// page, and the pop-up with its text hook, fed by the core services.

#include "mainwin/mainwinparts.h"
#include "services/corefunc.h"
#include "services/dlgalarmdata.h"
#include "services/dlgalarmpoptip.h"

inline CMainWinParts AlarmWindowParts()
{
    CMainWinParts objParts;
    objParts.SetFactory(WIN_PART_PAGE_ALARM, [](QWidget *) { return WIN_PART_S{new CDlgAlarmData}; });
    objParts.SetFactory(WIN_PART_ALARM_POPUP, [](QWidget *pParent) {
        auto *pPopup = new CDlgAlarmPopTip(pParent);
        WIN_PART_S stPart{pPopup};
        stPart.fnSetText = [pPopup](const QString &strText) { pPopup->SetTipText(strText); };
        return stPart;
    });
    objParts.SetMajorAlarmSource([] { return static_cast<QObject *>(CCoreFunc::GetInstance()); });
    return objParts;
}
