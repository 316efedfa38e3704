#include "devcfg/dlgdevicedatamgr.h"

#include "mainwin/pagetable.h"
#include "model/devicestore.h"

CDlgDeviceDataMgr::CDlgDeviceDataMgr(QWidget *pParent) : CStandInPage(MAIN_PAGE_DATA, pParent) {}

void CDlgDeviceDataMgr::slCurrActvDeviceChanged(quint32 nDeviceID)
{
    SetNote(GetDeviceName(nDeviceID));
}

void CDlgDeviceDataMgr::slUserChanged() {}
