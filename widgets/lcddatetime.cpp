/*
 * Drives a seven-segment display from a timer: each tick formats the current time, shows it and
 * then calls the onTimeShown hook. Format and blink settings are only stored, so they show at the
 * next tick.
 */
#include "widgets/lcddatetime.h"

#include "app/clock.h"
#include "widgets/lcdclocktext.h"

LcdDateTime::LcdDateTime(QWidget *pParent) : QLCDNumber(pParent)
{
    setLineWidth(0);
    setDigitCount(19);
    setSegmentStyle(QLCDNumber::Flat);
    connect(&m_objTimer, &QTimer::timeout, this, &LcdDateTime::slTimer);
    // Fills the display before the first timeout. A subclass's onTimeShown is not reached by this
    // call, because virtual calls in a constructor stay in this class.
    slTimer();
    m_objTimer.start(1000);
}

LcdDateTime::~LcdDateTime()
{
    if (m_objTimer.isActive())
        m_objTimer.stop();
}

QSize LcdDateTime::sizeHint() const
{
    return QSize(300, 50);
}

QSize LcdDateTime::minimumSizeHint() const
{
    return QSize(10, 10);
}

void LcdDateTime::startClock(int nInterval)
{
    slTimer();
    // A zero or negative interval would tick on every pass of the event loop.
    if (nInterval >= 1)
        m_objTimer.start(nInterval);
}

void LcdDateTime::slTimer()
{
    m_strShown = LcdClockText(CurrentDateTime(), m_strFormat, m_bDotHide, m_bColonPhase);
    display(m_strShown);
    onTimeShown();
}

void LcdDateTime::setDotHide(bool dotHide)
{
    m_bDotHide = dotHide;
}

void LcdDateTime::setFormat(const QString &format)
{
    if (format == m_strFormat)
        return;
    m_strFormat = format;
    // An unknown format keeps the present digit count.
    setDigitCount(LcdDigitCount(format, digitCount()));
}

void LcdDateTime::onTimeShown()
{
}

void LcdDateTime::mouseDoubleClickEvent(QMouseEvent *pEvent)
{
    QLCDNumber::mouseDoubleClickEvent(pEvent);
    emit siDoubleClick();
}
