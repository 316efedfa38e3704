#include "board/chipmultictrl.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "board/chiplabelrules.h"
#include "board/chipwrites.h"

CChipMultiCtrl::CChipMultiCtrl(QWidget *pParent)
    : CChipDataLabel(pParent)
{
}

void CChipMultiCtrl::SetBindDatas(const QList<CHIP_DATA_BIND_S> &lstBindDatas)
{
    // The title comes from "tlname" only, never from a point's name.
    CChipData::SetBindDatas(lstBindDatas);
}

bool CChipMultiCtrl::IsRefreshDue(bool bVisible)
{
    Q_UNUSED(bVisible)
    return false;
}

void CChipMultiCtrl::slWirteData()
{
    if (m_lstBindDatas.isEmpty()) {
        ShowToast(GetMsgText(745));
        return;
    }
    QString strValue;
    if (!askValue(strValue))
        return;
    // A line that claimed the value after a refused write would tell the
    // user the points hold what some of them never took.
    if (WriteBindsUntilFailure(m_lstBindDatas, strValue) == "OK")
        setText(LabelValueLine(strValue, m_strUnit));
}
