/*
 * Turns a count, a unit and a switch into a series of siTimerEvent signals. The switch holds the
 * run state; a click or SetRunning leads to slCtrlTimerState, which locks the inputs, picks the
 * tick interval and starts the tick timer, and slTimer then decides on each tick whether a period
 * is over. Set the unit before the value, because the unit's range clamps the count.
 */
#include "flow/widgettimer.h"

#include "widgets/switchbutton.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct UNIT_S
{
    const char *pText;
    qint64 nFactorMs;
    int nMin;
    int nMax;
};

// A row's position doubles as its index in the unit box, and row 0 is the fallback for unknown
// units, so "ms" must stay first.
const UNIT_S g_astUnits[] = {
    {"ms", 1, 10, 60000},
    {"S", 1000, 1, 3600},
    {"M", 60000, 1, 3600},
    {"H", 3600000, 1, 360},
    {"D", 86400000, 1, 360},
};

constexpr int kCheckIntervalMs = 1000;

int UnitIndex(const QString &strUnit)
{
    for (int i = 0; i < int(std::size(g_astUnits)); ++i)
        if (strUnit == QLatin1String(g_astUnits[i].pText))
            return i;
    return -1;
}

} // namespace

CWidgetTimer::CWidgetTimer(QWidget *pParent)
    : QWidget(pParent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(130, 64);
    BuildUI();
    m_pTickTimer = new QTimer(this);
    m_pTickTimer->setTimerType(Qt::PreciseTimer);
    m_pTickTimer->setInterval(100);
    connect(m_pTickTimer, &QTimer::timeout, this, &CWidgetTimer::slTimer);
    // The range has to come before the value: a new QSpinBox stops at 99 and would cut 100 down.
    SetUnit("ms");
    m_pCountBox->setValue(100);
}

void CWidgetTimer::BuildUI()
{
    m_pCountBox = new QSpinBox;
    m_pCountBox->setFixedSize(80, 30);
    m_pUnitBox = new QComboBox;
    m_pUnitBox->setFixedHeight(30);
    for (const UNIT_S &stUnit : g_astUnits)
        m_pUnitBox->addItem(QLatin1String(stUnit.pText));
    m_pUnitBox->setCurrentIndex(0);
    connect(m_pUnitBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CWidgetTimer::slUnitChanged);

    m_pRunSwitch = new SwitchButton;
    m_pRunSwitch->setFixedSize(130, 30);
    m_pRunSwitch->setChecked(false);
    m_pRunSwitch->setButtonStyle(SwitchButton::ButtonStyle_Rect);
    m_pRunSwitch->setShowText(false);
    m_pRunSwitch->setReadOnly(false);
    connect(m_pRunSwitch, &SwitchButton::siClicked, this, &CWidgetTimer::slCtrlTimerState);

    auto *pRow = new QHBoxLayout;
    pRow->setSpacing(2);
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->addWidget(m_pCountBox);
    pRow->addWidget(m_pUnitBox);
    auto *pColumn = new QVBoxLayout(this);
    pColumn->setSpacing(2);
    pColumn->setContentsMargins(0, 0, 0, 0);
    pColumn->setAlignment(Qt::AlignCenter);
    pColumn->addLayout(pRow);
    pColumn->addWidget(m_pRunSwitch);
}

qint64 CWidgetTimer::PeriodMs(int nCount, const QString &strUnit)
{
    const int nIndex = UnitIndex(strUnit);
    // The product is 64-bit: 360 "D" is 31,104,000,000 ms, beyond a 32-bit int.
    return nIndex < 0 ? 0 : qint64(nCount) * g_astUnits[nIndex].nFactorMs;
}

void CWidgetTimer::UnitRange(const QString &strUnit, int &nMin, int &nMax)
{
    const int nIndex = qMax(0, UnitIndex(strUnit));
    nMin = g_astUnits[nIndex].nMin;
    nMax = g_astUnits[nIndex].nMax;
}

int CWidgetTimer::GetValue() const
{
    return m_pCountBox->value();
}

QString CWidgetTimer::GetUnit() const
{
    return m_pUnitBox->currentText();
}

bool CWidgetTimer::IsRunning() const
{
    return m_pRunSwitch->checked();
}

void CWidgetTimer::SetValue(int nValue)
{
    m_pCountBox->setValue(nValue);
}

void CWidgetTimer::SetUnit(const QString &strUnit)
{
    const int nIndex = UnitIndex(strUnit);
    if (nIndex < 0) {
        // Selecting "ms" applies its range through the change signal; when
        // "ms" is already selected no signal comes, so apply it here.
        if (m_pUnitBox->currentIndex() == 0)
            SetUnit(QStringLiteral("ms"));
        else
            m_pUnitBox->setCurrentIndex(0);
        return;
    }
    // On a change this re-enters SetUnit once through slUnitChanged; the nested call finds the
    // index already set, so no further signal follows.
    m_pUnitBox->setCurrentIndex(nIndex);
    m_pCountBox->setRange(g_astUnits[nIndex].nMin, g_astUnits[nIndex].nMax);
}

void CWidgetTimer::SetRunning(bool bRunning)
{
    // Leaving early when already running keeps the current period going and avoids an extra event.
    if (bRunning && IsRunning())
        return;
    m_pRunSwitch->setChecked(bRunning);
    slCtrlTimerState();
}

void CWidgetTimer::slUnitChanged()
{
    SetUnit(m_pUnitBox->currentText());
}

void CWidgetTimer::slCtrlTimerState()
{
    const bool bOn = IsRunning();
    m_pCountBox->setEnabled(!bOn);
    m_pUnitBox->setEnabled(!bOn);
    if (!bOn) {
        m_pTickTimer->stop();
        return;
    }
    if (GetUnit() == QLatin1String("ms")) {
        m_pTickTimer->setInterval(GetValue());
    } else {
        m_pTickTimer->setInterval(kCheckIntervalMs);
        m_objElapsed.start();
    }
    m_pTickTimer->start();
    // Sent after the start, so that a receiver which switches the timer off again has the last
    // word.
    emit siTimerEvent();
}

void CWidgetTimer::slTimer()
{
    if (!IsRunning()) {
        m_pTickTimer->stop();
        return;
    }
    if (GetUnit() == QLatin1String("ms")) {
        emit siTimerEvent();
        return;
    }
    // At 2 "S" a tick at exactly 2000 ms still waits; the next later one fires.
    if (m_objElapsed.elapsed() <= PeriodMs(GetValue(), GetUnit()))
        return;
    // Restarted before the signal, so time spent in receivers counts towards the next period.
    m_objElapsed.start();
    emit siTimerEvent();
}
