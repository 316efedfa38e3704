#include "mainwin/mainwinparts.h"

#include "mainwin/standinpage.h"

void CMainWinParts::SetFactory(WIN_PART_EN enPart, PartFactory fnFactory)
{
    if (enPart >= 0 && enPart < WIN_PART_COUNT)
        m_arrFactories[enPart] = std::move(fnFactory);
}

WIN_PART_S CMainWinParts::Create(WIN_PART_EN enPart, QWidget *pParent) const
{
    if (enPart < 0 || enPart >= WIN_PART_COUNT)
        return WIN_PART_S();
    if (m_arrFactories[enPart])
        return m_arrFactories[enPart](pParent);
    WIN_PART_S stPart;
    if (enPart <= WIN_PART_PAGE_FLOW)
        stPart.pWidget = new CStandInPage(enPart, pParent);
    return stPart;
}

QObject *CMainWinParts::MajorAlarmSource() const
{
    return m_fnMajorAlarmSource ? m_fnMajorAlarmSource() : nullptr;
}
