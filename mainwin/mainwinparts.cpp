/*
 * Keeps one factory per part in an array indexed by WIN_PART_EN and runs it when that part is
 * asked for, so a part must be registered before it is created. Nothing built is kept here: each
 * Create call builds anew.
 */
#include "mainwin/mainwinparts.h"

#include "mainwin/standinpage.h"

#include <QPair>

void CMainWinParts::SetFactory(WIN_PART_EN enPart, PartFactory fnFactory)
{
    // Setting a part again replaces its factory.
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
    // Relies on the pages being the first values of the enum with the flow page last; a new page
    // must keep that order or move this bound.
    if (enPart <= WIN_PART_PAGE_FLOW)
        stPart.pWidget = new CStandInPage(enPart, pParent);
    return stPart;
}

QStringList CMainWinParts::MissingParts() const
{
    QStringList lstMissing;
    for (int i = 0; i < WIN_PART_COUNT; ++i) {
        if (!m_arrFactories[i])
            lstMissing << QString("factory %1").arg(i);
    }
    // A new hook needs an entry here, or MissingParts will not report it when empty.
    const QPair<const char *, bool> arrHooks[] = {
        {"fnLoadCurveCfg", bool(m_stCurveWindows.fnLoadCurveCfg)},
        {"fnSetWindTop", bool(m_stCurveWindows.fnSetWindTop)},
        {"fnDestroy", bool(m_stCurveWindows.fnDestroy)},
        {"fnConnectLinkCount", bool(m_stCurveWindows.fnConnectLinkCount)},
        {"MajorAlarmSource", bool(m_fnMajorAlarmSource)},
    };
    for (const auto &objHook : arrHooks) {
        if (!objHook.second)
            lstMissing << QString::fromLatin1(objHook.first);
    }
    return lstMissing;
}

QObject *CMainWinParts::MajorAlarmSource() const
{
    return m_fnMajorAlarmSource ? m_fnMajorAlarmSource() : nullptr;
}
