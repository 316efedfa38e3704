#include "board/dlgsysdata.h"

#include "app/msgtable.h"
#include "mainwin/pagetable.h"

namespace {

constexpr int MSG_EDIT = 373;

} // namespace

CDlgSysData::CDlgSysData(QWidget *pParent) : CStandInPage(MAIN_PAGE_BOARD, pParent) {}

void CDlgSysData::ReloadProfile()
{
    slOperModeChaned(false);
}

void CDlgSysData::slOperModeChaned(bool bIsEditing)
{
    SetNote(bIsEditing ? GetMsgText(MSG_EDIT) : QString());
}
