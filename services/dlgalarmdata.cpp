#include "services/dlgalarmdata.h"

#include "mainwin/pagetable.h"

CDlgAlarmData::CDlgAlarmData(QWidget *pParent) : CStandInPage(MAIN_PAGE_ALARM, pParent) {}
