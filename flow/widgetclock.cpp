/*
 * Lets the user set an alarm and raises siTimerEvent when it is due. The date, time, cycle length
 * and mode are held by the controls themselves; only the computed target is stored apart, in
 * m_objTarget. Switching on leads to slCtrlClockState, which locks the controls, computes the
 * target and starts the tick timer; slTimer then compares the program clock with it on each tick.
 * Every way of switching off passes through slCtrlClockState as well, which stops the timer and
 * unlocks the controls.
 */
#include "flow/widgetclock.h"

#include "app/clock.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "devcfg/dlgdatetimesel.h"
#include "flow/flowtextlook.h"
#include "widgets/switchbutton.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// These formats both write the button texts and parse them again, and saved flows hold the same
// texts. Changing one would make dates or times already saved unreadable.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("hh:mm:ss");
constexpr int kMinCycleDays = 1;
constexpr int kMaxCycleDays = 400;

} // namespace

CWidgetClock::CWidgetClock(QWidget *pParent)
    : QWidget(pParent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(150, 128);
    BuildUI();
    m_pTickTimer = new QTimer(this);
    m_pTickTimer->setInterval(1000);
    connect(m_pTickTimer, &QTimer::timeout, this, &CWidgetClock::slTimer);
    // Runs after BuildUI because it needs the controls and their parent: showing a widget that has
    // no parent yet would open it as a window.
    slTypeChanged();
}

void CWidgetClock::BuildUI()
{
    m_pOnSwitch = new SwitchButton;
    m_pOnSwitch->setFixedSize(150, 30);
    m_pOnSwitch->setChecked(false);
    m_pOnSwitch->setButtonStyle(SwitchButton::ButtonStyle_Rect);
    m_pOnSwitch->setShowText(true);
    m_pOnSwitch->setTextOn("ON");
    m_pOnSwitch->setTextOff("OFF");
    m_pOnSwitch->setReadOnly(false);
    // Only clicks are connected, so code that calls setChecked also calls the slot itself, as
    // SetOn and SetCycle do.
    connect(m_pOnSwitch, &SwitchButton::siClicked, this, &CWidgetClock::slCtrlClockState);

    m_pModeSwitch = new SwitchButton;
    m_pModeSwitch->setFixedSize(150, 30);
    m_pModeSwitch->setChecked(false);
    m_pModeSwitch->setButtonStyle(SwitchButton::ButtonStyle_Rect);
    m_pModeSwitch->setShowText(true);
    m_pModeSwitch->setTextOff(GetMsgText(241));
    m_pModeSwitch->setTextOn(GetMsgText(242));
    m_pModeSwitch->setReadOnly(false);
    connect(m_pModeSwitch, &SwitchButton::siClicked, this, &CWidgetClock::slTypeChanged);

    const QDateTime objNow = CurrentDateTime();
    // The button text is the stored date, not just its display: GetDate returns it and FirstTarget
    // parses it. The time button works the same way.
    m_pDateButton = new QPushButton(objNow.date().toString(kDateFormat));
    m_pDateButton->setObjectName("greenButton");
    m_pDateButton->setFixedSize(150, 30);
    connect(m_pDateButton, &QPushButton::clicked, this, &CWidgetClock::slSelectDate);
    m_pTimeButton = new QPushButton(objNow.time().toString(kTimeFormat));
    m_pTimeButton->setObjectName("greenButton");
    m_pTimeButton->setFixedSize(150, 30);
    connect(m_pTimeButton, &QPushButton::clicked, this, &CWidgetClock::slSelectTime);

    m_pCycleLabel = new QLabel(GetMsgText(1063));
    m_pCycleLabel->setStyleSheet(QStringLiteral("QLabel{color:%1;}").arg(FlowTextColor()));
    m_pCycleLabel->setFixedHeight(30);
    m_pCycleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pCycleBox = new QSpinBox;
    m_pCycleBox->setFixedHeight(30);
    m_pCycleBox->setAlignment(Qt::AlignCenter);
    m_pCycleBox->setRange(kMinCycleDays, kMaxCycleDays);
    m_pCycleBox->setValue(1);

    auto *pRow = new QHBoxLayout;
    pRow->setSpacing(2);
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->addWidget(m_pCycleLabel);
    pRow->addWidget(m_pCycleBox);
    auto *pColumn = new QVBoxLayout(this);
    pColumn->setSpacing(2);
    pColumn->setContentsMargins(0, 0, 0, 0);
    pColumn->setAlignment(Qt::AlignCenter);
    pColumn->addWidget(m_pOnSwitch);
    pColumn->addWidget(m_pModeSwitch);
    pColumn->addWidget(m_pDateButton);
    pColumn->addLayout(pRow);
    pColumn->addWidget(m_pTimeButton);
}

QString CWidgetClock::GetDate() const
{
    return m_pDateButton->text();
}

QString CWidgetClock::GetTime() const
{
    return m_pTimeButton->text();
}

int CWidgetClock::GetCycleDays() const
{
    return m_pCycleBox->value();
}

bool CWidgetClock::IsOn() const
{
    return m_pOnSwitch->checked();
}

bool CWidgetClock::IsCycle() const
{
    return m_pModeSwitch->checked();
}

void CWidgetClock::SetDate(const QString &strDate)
{
    m_pDateButton->setText(strDate);
}

void CWidgetClock::SetTime(const QString &strTime)
{
    m_pTimeButton->setText(strTime);
}

void CWidgetClock::SetCycleDays(int nDays)
{
    // Values out of range become 1 instead of the nearest limit, which the spin box would choose:
    // 401 gives 1, not 400.
    m_pCycleBox->setValue(nDays < kMinCycleDays || nDays > kMaxCycleDays ? 1 : nDays);
}

void CWidgetClock::SetCycle(bool bCycle)
{
    m_pModeSwitch->setChecked(bCycle);
    slTypeChanged();
}

void CWidgetClock::SetOn(bool bOn)
{
    // Switching on a running clock must not compute its target anew. Switching off always goes
    // through, since slCtrlClockState relies on it to undo a failed start.
    if (bOn && IsOn())
        return;
    m_pOnSwitch->setChecked(bOn);
    slCtrlClockState();
}

void CWidgetClock::slTypeChanged()
{
    // Single mode shows the date button, Cycle mode the number of days; the time button serves
    // both.
    const bool bCycle = IsCycle();
    m_pCycleLabel->setVisible(bCycle);
    m_pCycleBox->setVisible(bCycle);
    m_pDateButton->setVisible(!bCycle);
}

void CWidgetClock::LockControls(bool bLocked)
{
    // The on switch is left out so that the user can still stop a running clock. Locking the rest
    // keeps the shown settings in line with the target.
    m_pModeSwitch->setEnabled(!bLocked);
    m_pDateButton->setEnabled(!bLocked);
    m_pTimeButton->setEnabled(!bLocked);
    m_pCycleBox->setEnabled(!bLocked);
}

QDateTime CWidgetClock::FirstTarget(bool bCycle, const QString &strDate, const QString &strTime, int nCycleDays,
                                    const QDateTime &objNow)
{
    const QTime objTime = QTime::fromString(strTime, kTimeFormat);
    if (!objTime.isValid())
        return QDateTime();
    if (!bCycle) {
        const QDate objDate = QDate::fromString(strDate, kDateFormat);
        return objDate.isValid() ? QDateTime(objDate, objTime) : QDateTime();
    }
    // Cycle mode ignores the date. With 08:00:00 and 3 days, switching on at 07:00 on the 1st
    // gives the 1st at 08:00; at 08:00 sharp or later it gives the 4th at 08:00.
    QDateTime objTarget(objNow.date(), objTime);
    if (objTarget <= objNow)
        objTarget = objTarget.addDays(nCycleDays);
    return objTarget;
}

void CWidgetClock::slCtrlClockState()
{
    if (!IsOn()) {
        LockControls(false);
        m_pTickTimer->stop();
        return;
    }
    LockControls(true);
    const QDateTime objNow = CurrentDateTime();
    m_objTarget = FirstTarget(IsCycle(), GetDate(), GetTime(), GetCycleDays(), objNow);
    // A damaged date or time text (only a damaged flow file holds one)
    // never arms the clock.
    if (!m_objTarget.isValid()) {
        qWarning().noquote() << "Clock not switched on: its date or time text is not valid:" << GetDate()
                             << GetTime();
        // This calls the present slot again with the switch off, which stops the timer and unlocks
        // the controls, and then returns here.
        SetOn(false);
        return;
    }
    // A Cycle target already lies ahead, as FirstTarget moved it on by at least one day. A Single
    // target equal to or before now is refused with a message.
    if (IsCycle() || m_objTarget > objNow) {
        m_pTickTimer->start();
        return;
    }
    SetOn(false);
    ShowToastNear(this, GetMsgText(1065));
}

void CWidgetClock::slTimer()
{
    if (!IsOn()) {
        m_pTickTimer->stop();
        return;
    }
    // The target is met by the first tick at or after it, so no tick has to hit the exact second.
    if (CurrentDateTime() < m_objTarget)
        return;
    // Sent before the target moves on, so a directly connected slot that calls Target() still gets
    // the one that fired.
    emit siTimerEvent();
    if (IsCycle()) {
        // Counts from the old target and not from now, so late ticks do not add up: 08:00:00 on
        // the 1st with 3 days gives 08:00:00 on the 4th.
        m_objTarget = m_objTarget.addDays(GetCycleDays());
    } else {
        // A Single clock switches itself off after firing, which also makes its settings editable
        // again.
        m_pOnSwitch->setChecked(false);
        slCtrlClockState();
    }
}

void CWidgetClock::slSelectDate()
{
    CDlgDateTimeSel objDlg(true, false);
    objDlg.SetDate(QDate::fromString(GetDate(), kDateFormat));
    // The chosen date goes back as text in the format FirstTarget expects; cancelling leaves the
    // old text.
    if (ExecDialog(&objDlg) == QDialog::Accepted)
        SetDate(objDlg.GetDate().toString(kDateFormat));
}

void CWidgetClock::slSelectTime()
{
    CDlgDateTimeSel objDlg(false, true);
    objDlg.SetTime(QTime::fromString(GetTime(), kTimeFormat));
    if (ExecDialog(&objDlg) == QDialog::Accepted)
        SetTime(objDlg.GetTime().toString(kTimeFormat));
}
