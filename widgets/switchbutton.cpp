/*
 * Paints a sliding on/off switch and turns presses into state changes. A press or a differing
 * setChecked ends in change(), which flips the state, announces it, and then either jumps the
 * slider to its new place or starts the timer whose ticks run updateValue(). The flip, the ticks
 * and a resize share the slider's offset and step, and take their numbers from the switchgeometry
 * functions. Painting only reads these members.
 */
#include "widgets/switchbutton.h"

#include "widgets/assignifchanged.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QToolTip>

namespace {

constexpr int TICK_MS = 100;
// Alpha out of 255 for a disabled switch's background; the slider and the text keep their colours.
constexpr int DISABLED_ALPHA = 60;

} // namespace

SwitchButton::SwitchButton(QWidget *pParent) : QWidget(pParent)
{
    // The timer stays idle until change() starts it. At 60 by 30 in the CircleIn style a flip
    // passes 8, 16, 24 and 32 px and settles at 30 on the fifth tick, after about half a second.
    m_objTimer.setInterval(TICK_MS);
    connect(&m_objTimer, &QTimer::timeout, this, &SwitchButton::updateValue);
    setStyleSheet("background-color: transparent;");
}

SwitchButton::~SwitchButton()
{
    if (m_objTimer.isActive())
        m_objTimer.stop();
}

QSize SwitchButton::sizeHint() const
{
    return QSize(60, 30);
}

QSize SwitchButton::minimumSizeHint() const
{
    return QSize(10, 5);
}

void SwitchButton::change()
{
    m_bChecked = !m_bChecked;
    // Emitted before the geometry is worked out: a slot that calls setChecked flips the state
    // again inside this call, and the lines below then read the final state.
    emit checkedChanged(m_bChecked);

    m_nStep = SwitchFlipStep(width());
    m_nTargetX = SwitchTargetX(style(), m_bChecked, width(), height());
    if (m_bAnimation) {
        // A flip during a running animation sets off from where the slider is now and heads for
        // the new target.
        m_objTimer.start();
    } else {
        // Ends a run begun while the animation was still switched on.
        m_objTimer.stop();
        m_nSliderX = m_nTargetX;
        update();
    }
}

void SwitchButton::updateValue()
{
    const SWITCH_TICK_S stTick = SwitchNextTick(m_bChecked, m_nSliderX, m_nTargetX, m_nStep);
    m_nSliderX = stTick.nSliderX;
    if (stTick.bDone)
        m_objTimer.stop();
    update();
}

// Any mouse button flips the switch, on the press and not on the release.
void SwitchButton::mousePressEvent(QMouseEvent *pEvent)
{
    QWidget::mousePressEvent(pEvent);
    if (m_bReadOnly) {
        emit siPressed();
        return;
    }
    change();
    emit siClicked();
}

void SwitchButton::resizeEvent(QResizeEvent *pEvent)
{
    QWidget::resizeEvent(pEvent);
    m_nStep = SwitchResizeStep(width());
    // The resting place depends on the width and height, so the slider is put there at once,
    // without animation. This also places the slider of a switch that was checked before it got
    // its size.
    m_nSliderX = SwitchTargetX(style(), m_bChecked, width(), height());
    update();
}

// Measures against the same box drawText() paints into, so the tooltip's test for a cut text
// agrees with what is on screen.
TEXT_FIT_S SwitchButton::fittedText() const
{
    return FitTextInBox(m_bChecked ? m_strTextOn : m_strTextOff, font(),
                        SwitchTextBox(style(), m_bChecked, width(), height(), m_nSpace).size());
}

bool SwitchButton::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::ToolTip && m_bShowText && m_enButtonStyle != ButtonStyle_CircleOut
        && fittedText().bElided) {
        // A state text the switch had to cut shows whole; else the owner's tooltip, if any.
        QToolTip::showText(static_cast<QHelpEvent *>(pEvent)->globalPos(),
                           m_bChecked ? m_strTextOn : m_strTextOff, this);
        return true;
    }
    return QWidget::event(pEvent);
}

void SwitchButton::paintEvent(QPaintEvent *pEvent)
{
    Q_UNUSED(pEvent)
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Back to front: the slider goes last and covers what lies under it.
    drawBg(objPainter);
    drawText(objPainter);
    drawSlider(objPainter);
}

void SwitchButton::drawBg(QPainter &objPainter) const
{
    objPainter.save();
    objPainter.setPen(Qt::NoPen);
    QColor objColor = m_bChecked ? m_objBgColorOn : m_objBgColorOff;
    if (!isEnabled())
        objColor.setAlpha(DISABLED_ALPHA);
    objPainter.setBrush(objColor);

    const int nWidth = width();
    const int nHeight = height();
    switch (m_enButtonStyle) {
    case ButtonStyle_Rect:
        objPainter.drawRoundedRect(QRect(1, 1, nWidth - 2, nHeight - 2), m_nRectRadius, m_nRectRadius);
        break;
    case ButtonStyle_CircleIn: {
        const int nSide = qMin(nWidth, nHeight);
        // The two end circles and the middle rectangle are joined into one path. Filled one by
        // one, their overlaps would show denser in the translucent colour of a disabled switch. At
        // 60 by 30 the circles start at x 0 and 30 and the rectangle covers 15 to 45.
        QPainterPath objLeft;
        objLeft.addEllipse(0, 0, nSide, nSide);
        QPainterPath objRight;
        objRight.addEllipse(nWidth - nSide, 0, nSide, nSide);
        QPainterPath objMiddle;
        objMiddle.addRect(nSide / 2, 0, nWidth - nSide, nHeight);
        objPainter.drawPath(objLeft.united(objRight).united(objMiddle));
        break;
    }
    case ButtonStyle_CircleOut:
        // The track begins and ends under the centres of the slider's two resting places: at 60 by
        // 30 it runs from x 15 to 45.
        objPainter.drawRoundedRect(QRect(nHeight / 2, m_nSpace, nWidth - nHeight, nHeight - 2 * m_nSpace),
                                   m_nRectRadius, m_nRectRadius);
        break;
    }
    objPainter.restore();
}

void SwitchButton::drawText(QPainter &objPainter) const
{
    if (m_enButtonStyle == ButtonStyle_CircleOut)
        return;
    objPainter.save();
    if (m_bShowText) {
        const TEXT_FIT_S stFit = fittedText();
        objPainter.setPen(m_bChecked ? m_objTextColorOn : m_objTextColorOff);
        objPainter.setFont(stFit.objFont);
        objPainter.drawText(SwitchTextBox(style(), m_bChecked, width(), height(), m_nSpace), Qt::AlignCenter,
                            stFit.strText);
    } else if (m_bShowCircle) {
        // The ring stands in for the text on the side away from the slider. At 60 by 30 it is 15
        // px across and starts at x 7 when on, at 37.5 when off.
        const int nSide = qMin(width(), height());
        const int nDiameter = nSide / 2;
        const int nTop = (height() - nDiameter) / 2;
        objPainter.setBrush(Qt::NoBrush);
        if (m_bChecked) {
            objPainter.setPen(QPen(m_objTextColorOn, 2));
            objPainter.drawEllipse(QRect(nSide / 4, nTop, nDiameter, nDiameter));
        } else {
            objPainter.setPen(QPen(m_objTextColorOff, 2));
            objPainter.drawEllipse(QRectF(width() - 1.5 * nDiameter, nTop, nDiameter, nDiameter));
        }
    }
    objPainter.restore();
}

void SwitchButton::drawSlider(QPainter &objPainter) const
{
    objPainter.save();
    objPainter.setPen(Qt::NoPen);
    const QColor objColor = m_bChecked ? m_objSliderColorOn : m_objSliderColorOff;
    const QRect objRect = SwitchSliderRect(style(), width(), height(), m_nSpace, m_nSliderX);
    switch (m_enButtonStyle) {
    case ButtonStyle_Rect:
        objPainter.setBrush(objColor);
        objPainter.drawRoundedRect(objRect, m_nRectRadius, m_nRectRadius);
        break;
    case ButtonStyle_CircleIn:
        objPainter.setBrush(objColor);
        objPainter.drawEllipse(objRect);
        break;
    case ButtonStyle_CircleOut: {
        // The radius is half the height, as the slider's own: at a height of 30 the core reaches
        // 7.5 px and the ring starts at 9 px, with the two colours blending in between.
        QRadialGradient objGradient(QRectF(objRect).center(), height() / 2.0);
        if (m_bChecked) {
            objGradient.setColorAt(0, Qt::white);
            objGradient.setColorAt(0.5, Qt::white);
            objGradient.setColorAt(0.6, m_objSliderColorOn);
            objGradient.setColorAt(1, m_objSliderColorOn);
        } else {
            objGradient.setColorAt(0, m_objSliderColorOff);
            objGradient.setColorAt(0.5, m_objSliderColorOff);
            objGradient.setColorAt(0.6, m_objBgColorOff);
            objGradient.setColorAt(1, m_objBgColorOff);
        }
        objPainter.setBrush(objGradient);
        objPainter.drawEllipse(objRect);
        break;
    }
    }
    objPainter.restore();
}

// The slider's offset needs no change here, as the space is added only when the rectangles are
// built for painting.
void SwitchButton::setSpace(int space)
{
    if (AssignIfChanged(m_nSpace, space))
        update();
}

void SwitchButton::setRectRadius(int rectRadius)
{
    if (AssignIfChanged(m_nRectRadius, rectRadius))
        update();
}

// An equal state is dropped without a signal, which keeps two switches bound to each other from
// flipping for ever.
void SwitchButton::setChecked(bool checked)
{
    if (m_bChecked != checked)
        change();
}

void SwitchButton::setShowText(bool showText)
{
    if (AssignIfChanged(m_bShowText, showText))
        update();
}

void SwitchButton::setShowCircle(bool showCircle)
{
    if (AssignIfChanged(m_bShowCircle, showCircle))
        update();
}

void SwitchButton::setAnimation(bool animation)
{
    if (AssignIfChanged(m_bAnimation, animation))
        update();
}

void SwitchButton::setButtonStyle(ButtonStyle buttonStyle)
{
    if (AssignIfChanged(m_enButtonStyle, buttonStyle))
        update();
}

void SwitchButton::setBgColorOff(const QColor &bgColorOff)
{
    if (AssignIfChanged(m_objBgColorOff, bgColorOff))
        update();
}

void SwitchButton::setBgColorOn(const QColor &bgColorOn)
{
    if (AssignIfChanged(m_objBgColorOn, bgColorOn))
        update();
}

void SwitchButton::setSliderColorOff(const QColor &sliderColorOff)
{
    if (AssignIfChanged(m_objSliderColorOff, sliderColorOff))
        update();
}

void SwitchButton::setSliderColorOn(const QColor &sliderColorOn)
{
    if (AssignIfChanged(m_objSliderColorOn, sliderColorOn))
        update();
}

void SwitchButton::setTextColorOff(const QColor &textColorOff)
{
    if (AssignIfChanged(m_objTextColorOff, textColorOff))
        update();
}

void SwitchButton::setTextColorOn(const QColor &textColorOn)
{
    if (AssignIfChanged(m_objTextColorOn, textColorOn))
        update();
}

void SwitchButton::setTextOff(const QString &textOff)
{
    if (AssignIfChanged(m_strTextOff, textOff))
        update();
}

void SwitchButton::setTextOn(const QString &textOn)
{
    if (AssignIfChanged(m_strTextOn, textOn))
        update();
}

void SwitchButton::setReadOnly(bool bIsRO)
{
    // Nothing painted depends on this, so no repaint is asked for.
    m_bReadOnly = bIsRO;
}
