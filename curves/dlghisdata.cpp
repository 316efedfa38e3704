#include "curves/dlghisdata.h"

#include "mainwin/pagetable.h"

CDlgHisData::CDlgHisData(QWidget *pParent) : CStandInPage(MAIN_PAGE_HISTORY, pParent) {}

void CDlgHisData::slDevListChanged() {}
