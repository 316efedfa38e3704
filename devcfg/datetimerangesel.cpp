/*
 * Shows a start side and a stop side and keeps no separate copy of the range: the calendars and
 * time boxes are the state. A user action follows one path: Range reads the widgets into a struct,
 * a rule function corrects it, and ShowRange writes it back with the year and month captions.
 * BuildUI must create both sides before it connects their signals, because the slots read both
 * sides at once. The getters read the same widgets, so they return what is on show at the time of
 * the call.
 */
#include "devcfg/datetimerangesel.h"

#include "app/msgtable.h"
#include "widgets/shadowcalendar.h"
#include "widgets/wtimesel.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int MSG_START_TIME = 225;
constexpr int MSG_STOP_TIME = 226;
constexpr int MSG_RANGE_TITLE = 647;
constexpr int CALENDAR_WIDTH = 360;
constexpr int TIME_SEL_HEIGHT = 40;
constexpr int CAPTION_PIXEL_SIZE = 18;
const QSize TOOL_ICON_SIZE(30, 30);
const QSize BUTTON_SIZE(120, 30);

// A disabled action serves as a text label between the arrow buttons: it can't be triggered, and
// its place follows from when it is added. The tool bar owns it, and its text stays empty until
// ShowRange fills it in.
QAction *AddCaption(QToolBar *pToolBar)
{
    QAction *pAction = pToolBar->addAction(QString());
    QFont objFont = pToolBar->font();
    objFont.setPixelSize(CAPTION_PIXEL_SIZE);
    pAction->setFont(objFont);
    pAction->setEnabled(false);
    return pAction;
}

} // namespace

CDateTimeRangeSel::CDateTimeRangeSel(QWidget *pParent) : QDialog(pParent)
{
    BuildUI();
}

CDateTimeRangeSel::~CDateTimeRangeSel()
{
    // QDialog's destructor hides the dialog, which takes the focus from a
    // time box, and the box reports a finished edit: by then this object is
    // only a QDialog and its slots must no longer be called.
    disconnect(m_stBngr.pTimeSel, nullptr, this, nullptr);
    disconnect(m_stStop.pTimeSel, nullptr, this, nullptr);
}

// Fills stSide with pointers to widgets parented to the group box, which belongs to the dialog, so
// Qt deletes them and SIDE_S owns nothing. The two caption pointers are still null afterwards;
// ConnectSide sets them.
QGroupBox *CDateTimeRangeSel::BuildSide(SIDE_S &stSide, int nTitleMsgID, const QTime &objTime)
{
    auto *pGroup = new QGroupBox(GetMsgText(nTitleMsgID), this);

    stSide.pToolBar = new QToolBar(pGroup);
    stSide.pToolBar->setIconSize(TOOL_ICON_SIZE);
    stSide.pToolBar->setStyleSheet("QToolBar { spacing: 5px; }");
    stSide.pCalendar = new ShadowCalendar(pGroup);
    stSide.pCalendar->setFixedWidth(CALENDAR_WIDTH);
    stSide.pTimeSel = new CWTimeSel(pGroup);
    stSide.pTimeSel->setFixedHeight(TIME_SEL_HEIGHT);
    // The boxes carry their own font, so it is set on them as well.
    QFont objFont = stSide.pTimeSel->font();
    objFont.setPixelSize(CAPTION_PIXEL_SIZE);
    stSide.pTimeSel->setFont(objFont);
    for (QSpinBox *pBox : {stSide.pTimeSel->HourBox(), stSide.pTimeSel->MinuteBox(), stSide.pTimeSel->SecondBox()})
        pBox->setFont(objFont);
    // No slot is connected yet. That matters for the start side, which is built while the stop
    // side's pointers are still null and Range could not read them.
    stSide.pTimeSel->SetTime(objTime);

    auto *pLayout = new QVBoxLayout(pGroup);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(0, 20, 0, 0);
    pLayout->addWidget(stSide.pToolBar, 0, Qt::AlignHCenter);
    pLayout->addWidget(stSide.pCalendar, 0, Qt::AlignHCenter);
    pLayout->addWidget(stSide.pTimeSel);
    return pGroup;
}

// The order of the addAction calls is the order on screen: arrow, year, arrow, then arrow, month,
// arrow. The slots arrive as member pointers so that one function serves both sides; the year pair
// comes before the month pair, and swapping two arguments would still compile.
void CDateTimeRangeSel::ConnectSide(SIDE_S &stSide, void (CDateTimeRangeSel::*pLastYear)(),
                                    void (CDateTimeRangeSel::*pNextYear)(),
                                    void (CDateTimeRangeSel::*pLastMonth)(),
                                    void (CDateTimeRangeSel::*pNextMonth)())
{
    QAction *pAction = stSide.pToolBar->addAction(QIcon(":/img/left"), QString());
    connect(pAction, &QAction::triggered, this, pLastYear);
    stSide.pYearCaption = AddCaption(stSide.pToolBar);
    pAction = stSide.pToolBar->addAction(QIcon(":/img/right"), QString());
    connect(pAction, &QAction::triggered, this, pNextYear);
    pAction = stSide.pToolBar->addAction(QIcon(":/img/left"), QString());
    connect(pAction, &QAction::triggered, this, pLastMonth);
    stSide.pMonthCaption = AddCaption(stSide.pToolBar);
    pAction = stSide.pToolBar->addAction(QIcon(":/img/right"), QString());
    connect(pAction, &QAction::triggered, this, pNextMonth);
}

void CDateTimeRangeSel::BuildUI()
{
    setWindowTitle(GetMsgText(MSG_RANGE_TITLE));

    // With both calendars on the same date, these first times span that whole day, from 00:00:00
    // to 23:59:59.
    QGroupBox *pBngrGroup = BuildSide(m_stBngr, MSG_START_TIME, QTime(0, 0, 0));
    QGroupBox *pStopGroup = BuildSide(m_stStop, MSG_STOP_TIME, QTime(23, 59, 59));
    ConnectSide(m_stBngr, &CDateTimeRangeSel::slBngrLastYear, &CDateTimeRangeSel::slBngrNextYear,
                &CDateTimeRangeSel::slBngrLastMonth, &CDateTimeRangeSel::slBngrNextMonth);
    ConnectSide(m_stStop, &CDateTimeRangeSel::slStopLastYear, &CDateTimeRangeSel::slStopNextYear,
                &CDateTimeRangeSel::slStopLastMonth, &CDateTimeRangeSel::slStopNextMonth);
    // Connected after both BuildSide calls and both ConnectSide calls, so the slots find the
    // widgets and captions of both sides in place.
    connect(m_stBngr.pCalendar, &ShadowCalendar::siPressNewDay, this, &CDateTimeRangeSel::slBngrDayChanged);
    connect(m_stStop.pCalendar, &ShadowCalendar::siPressNewDay, this, &CDateTimeRangeSel::slStopDayChanged);
    connect(m_stBngr.pTimeSel, &CWTimeSel::siTimeChanged, this, &CDateTimeRangeSel::slBngrTimeChanged);
    connect(m_stStop.pTimeSel, &CWTimeSel::siTimeChanged, this, &CDateTimeRangeSel::slStopTimeChanged);

    auto *pGroups = new QHBoxLayout;
    pGroups->setSpacing(20);
    pGroups->setContentsMargins(0, 0, 0, 0);
    pGroups->addWidget(pBngrGroup);
    pGroups->addWidget(pStopGroup);

    auto *pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    auto *pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {pOkBtn, pCancelBtn}) {
        pButton->setFixedSize(BUTTON_SIZE);
        pButton->setObjectName("greenButton");
    }
    // Both buttons just close the dialog with a result code and leave the widgets alone, so the
    // getters still work afterwards, also after a cancel.
    connect(pOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(50);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(pOkBtn);
    pButtons->addWidget(pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(10);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addLayout(pGroups);
    pLayout->addLayout(pButtons);

    // Writes the widgets' own values back to them; the purpose is the captions, which have no text
    // until now.
    ShowRange(Range());
}

// A snapshot of the widgets as the user left them. Right after an edit it may have the start after
// the stop, until one of the rule functions has corrected it.
DATE_TIME_RANGE_S CDateTimeRangeSel::Range() const
{
    DATE_TIME_RANGE_S stRange;
    stRange.objBngrDate = m_stBngr.pCalendar->getSelectedDate();
    stRange.objBngrTime = m_stBngr.pTimeSel->GetTime();
    stRange.objStopDate = m_stStop.pCalendar->getSelectedDate();
    stRange.objStopTime = m_stStop.pTimeSel->GetTime();
    return stRange;
}

void CDateTimeRangeSel::ShowRange(const DATE_TIME_RANGE_S &stRange)
{
    const std::pair<SIDE_S *, QDate> objSides[] = {{&m_stBngr, stRange.objBngrDate},
                                                   {&m_stStop, stRange.objStopDate}};
    for (const auto &objSide : objSides) {
        objSide.first->pCalendar->setSelectedDate(objSide.second);
        // The captions come from the date passed in, without leading zeros: 9 March 2024 gives
        // "2024" and "3".
        objSide.first->pYearCaption->setText(QString::number(objSide.second.year()));
        objSide.first->pMonthCaption->setText(QString::number(objSide.second.month()));
    }
    // Only a time that differs is written, so a box whose value the rules left alone is not
    // touched while the user works in it.
    if (m_stBngr.pTimeSel->GetTime() != stRange.objBngrTime)
        m_stBngr.pTimeSel->SetTime(stRange.objBngrTime);
    if (m_stStop.pTimeSel->GetTime() != stRange.objStopTime)
        m_stStop.pTimeSel->SetTime(stRange.objStopTime);
}

void CDateTimeRangeSel::GetDateTimeRange(QDateTime &objBngr, QDateTime &objStop) const
{
    const DATE_TIME_RANGE_S stRange = Range();
    // This constructor takes date and time as local time.
    objBngr = QDateTime(stRange.objBngrDate, stRange.objBngrTime);
    objStop = QDateTime(stRange.objStopDate, stRange.objStopTime);
}

void CDateTimeRangeSel::GetTimeRange(QTime &objBngr, QTime &objStop) const
{
    objBngr = m_stBngr.pTimeSel->GetTime();
    objStop = m_stStop.pTimeSel->GetTime();
}

void CDateTimeRangeSel::SetTimeRange(const QTime &objBngr, const QTime &objStop)
{
    // The times are judged against the dates now in the calendars, even hidden ones. On equal
    // dates 10:00 to 09:00 is refused as a whole; on different dates with the stop later it is
    // accepted.
    if (!objBngr.isValid() || !objStop.isValid() || !CanSetTimeRange(Range(), objBngr, objStop))
        return;
    m_stBngr.pTimeSel->SetTime(objBngr);
    m_stStop.pTimeSel->SetTime(objStop);
}

// Hiding changes no date. The rules go on comparing the hidden dates, so the order of the two
// times is enforced just while those dates are equal.
void CDateTimeRangeSel::SetDateVisible(bool bVisible)
{
    for (SIDE_S *pSide : {&m_stBngr, &m_stStop}) {
        pSide->pToolBar->setVisible(bVisible);
        pSide->pCalendar->setVisible(bVisible);
    }
}

// The four start arrows end here. The step is taken from the selected date, and when the rule
// refuses it, nothing is written back.
void CDateTimeRangeSel::StepBngr(CAL_STEP_EN enStep)
{
    DATE_TIME_RANGE_S stRange = Range();
    if (StepBngrDate(stRange, enStep))
        ShowRange(stRange);
}

void CDateTimeRangeSel::StepStop(CAL_STEP_EN enStep)
{
    DATE_TIME_RANGE_S stRange = Range();
    // Stepping the stop back can change the start time too, so the full range is shown again. With
    // a start of 20 March 10:00 and a stop of 20 April 09:00, a step to 20 March moves the start
    // to 09:00.
    if (StepStopDate(stRange, enStep))
        ShowRange(stRange);
}

// The eight step slots take no arguments because ConnectSide expects such member functions; each
// supplies the step for its arrow.
void CDateTimeRangeSel::slBngrLastYear()
{
    StepBngr(CAL_STEP_LAST_YEAR);
}

void CDateTimeRangeSel::slBngrLastMonth()
{
    StepBngr(CAL_STEP_LAST_MONTH);
}

void CDateTimeRangeSel::slBngrNextYear()
{
    StepBngr(CAL_STEP_NEXT_YEAR);
}

void CDateTimeRangeSel::slBngrNextMonth()
{
    StepBngr(CAL_STEP_NEXT_MONTH);
}

void CDateTimeRangeSel::slStopLastYear()
{
    StepStop(CAL_STEP_LAST_YEAR);
}

void CDateTimeRangeSel::slStopLastMonth()
{
    StepStop(CAL_STEP_LAST_MONTH);
}

void CDateTimeRangeSel::slStopNextYear()
{
    StepStop(CAL_STEP_NEXT_YEAR);
}

void CDateTimeRangeSel::slStopNextMonth()
{
    StepStop(CAL_STEP_NEXT_MONTH);
}

// Relies on the calendar returning the new day from getSelectedDate by the time it signals,
// because Range reads the day from there.
void CDateTimeRangeSel::slBngrDayChanged()
{
    DATE_TIME_RANGE_S stRange = Range();
    KeepBngrDayPicked(stRange);
    ShowRange(stRange);
}

// A day picked before the start does not move the start date: with a start of 15 May, picking 10
// May puts the stop back on 15 May.
void CDateTimeRangeSel::slStopDayChanged()
{
    DATE_TIME_RANGE_S stRange = Range();
    KeepStopDayPicked(stRange);
    ShowRange(stRange);
}

// On one date with a stop of 10:00, a start edited to 12:00 jumps back to 10:00; on different
// dates the edit stands.
void CDateTimeRangeSel::slBngrTimeChanged()
{
    DATE_TIME_RANGE_S stRange = Range();
    KeepBngrTimeChanged(stRange);
    ShowRange(stRange);
}

// Here the edited stop time gives way, whereas after a new stop day the start time does.
void CDateTimeRangeSel::slStopTimeChanged()
{
    DATE_TIME_RANGE_S stRange = Range();
    KeepStopTimeChanged(stRange);
    ShowRange(stRange);
}
