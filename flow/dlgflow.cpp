#include "flow/dlgflow.h"

#include "mainwin/pagetable.h"

CDlgFlow::CDlgFlow(QWidget *pParent) : CStandInPage(MAIN_PAGE_FLOW, pParent) {}

bool CDlgFlow::CheckClose(bool)
{
    return false;
}

void CDlgFlow::ReloadFlowFile() {}

void CDlgFlow::slUserChanged() {}
