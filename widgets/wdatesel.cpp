/*
 * Joins a calendar and a tool bar with four arrows into one date selector. The calendar holds the
 * date: GetDate reads it there, and SetDate writes it there and then renews the captions. An
 * arrow's slot hands its direction to Step, which gets the new date from StepCalendarDate and
 * passes it to SetDate, so that calendar and captions move together.
 */
#include "widgets/wdatesel.h"

#include "widgets/shadowcalendar.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QSize CALENDAR_SIZE(370, 355);
const QSize TOOL_ICON_SIZE(30, 30);
constexpr int CAPTION_PIXEL_SIZE = 18;

// Uses a disabled action as a label: it stands in line with the arrows but cannot be triggered.
// The caller keeps the returned action to change its text later.
QAction *AddCaption(QToolBar *pToolBar, const QString &strText)
{
    QAction *pAction = pToolBar->addAction(strText);
    QFont objFont = pAction->font();
    objFont.setPixelSize(CAPTION_PIXEL_SIZE);
    pAction->setFont(objFont);
    pAction->setEnabled(false);
    return pAction;
}

} // namespace

CWDateSel::CWDateSel(QWidget *pParent) : QWidget(pParent)
{
    BuildUI();
}

void CWDateSel::BuildUI()
{
    // Must exist before the tool bar is filled, since the first captions are read from the
    // calendar's date.
    m_pCalendar = new ShadowCalendar(this);
    m_pCalendar->setFixedSize(CALENDAR_SIZE);

    m_pToolBar = new QToolBar(this);
    m_pToolBar->setIconSize(TOOL_ICON_SIZE);
    m_pToolBar->setStyleSheet("QToolBar { spacing: 5px; }");
    const QDate objShown = m_pCalendar->getSelectedDate();
    QAction *pLastYear = m_pToolBar->addAction(QIcon(":/img/left"), QString());
    m_pYearCaption = AddCaption(m_pToolBar, QString::number(objShown.year()));
    QAction *pNextYear = m_pToolBar->addAction(QIcon(":/img/right"), QString());
    QAction *pLastMonth = m_pToolBar->addAction(QIcon(":/img/left"), QString());
    m_pMonthCaption = AddCaption(m_pToolBar, QString::number(objShown.month()));
    QAction *pNextMonth = m_pToolBar->addAction(QIcon(":/img/right"), QString());
    connect(pLastYear, &QAction::triggered, this, &CWDateSel::slBngrLastYear);
    connect(pNextYear, &QAction::triggered, this, &CWDateSel::slBngrNextYear);
    connect(pLastMonth, &QAction::triggered, this, &CWDateSel::slBngrLastMonth);
    connect(pNextMonth, &QAction::triggered, this, &CWDateSel::slBngrNextMonth);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pToolBar, 0, Qt::AlignHCenter);
    pLayout->addWidget(m_pCalendar);
}

QDate CWDateSel::GetDate() const
{
    return m_pCalendar->getSelectedDate();
}

void CWDateSel::SetDate(const QDate &objDate)
{
    if (!objDate.isValid())
        return;
    m_pCalendar->setSelectedDate(objDate);
    ShowCaptions(objDate);
}

void CWDateSel::ShowCaptions(const QDate &objDate)
{
    // Numbers are shown without padding: 5 March 2024 gives 2024 and 3.
    m_pYearCaption->setText(QString::number(objDate.year()));
    m_pMonthCaption->setText(QString::number(objDate.month()));
}

void CWDateSel::Step(CAL_STEP_EN enStep)
{
    // An invalid result means the step is not possible; calendar and captions then keep the
    // present date.
    const QDate objNew = StepCalendarDate(m_pCalendar->getSelectedDate(), enStep);
    if (objNew.isValid())
        SetDate(objNew);
}

void CWDateSel::slBngrLastYear()
{
    Step(CAL_STEP_LAST_YEAR);
}

void CWDateSel::slBngrNextYear()
{
    Step(CAL_STEP_NEXT_YEAR);
}

void CWDateSel::slBngrLastMonth()
{
    Step(CAL_STEP_LAST_MONTH);
}

void CWDateSel::slBngrNextMonth()
{
    Step(CAL_STEP_NEXT_MONTH);
}
