/*
 * Shows a coloured lamp with an optional caption beside, above or below it, and can make the lamp
 * blink. The lamp is a label whose paint event is caught here and drawn from the base colour's
 * current variant. Setters change one value and then refresh what depends on it: SetTextPosition()
 * rebuilds the grid, FitLamp() sizes the lamp, and ShowCaption() cuts the text to the room left.
 * That order matters, since the caption's room is measured from the lamp's width. The blink timer
 * changes only the shown colour, never the base colour.
 */
#include "widgets/ctlstatelight.h"

#include "app/outsidetext.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>

CCtlStateLight::CCtlStateLight(QWidget *pParent) : QWidget(pParent)
{
    m_objLampColor = QColor::fromRgba(0xFF808080u);
    m_objTextColor = QColor::fromRgba(0xFF000000u);
    m_pCaption = new QLabel(this);
    m_pCaption->setObjectName("stateLightCaption");
    m_pLamp = new QLabel(this);
    m_pLamp->setObjectName("stateLightLamp");
    m_pLamp->setFixedSize(16, 16);
    // The lamp paints itself; a filled background would show as a square behind it.
    m_pLamp->installEventFilter(this);
    m_pLayout = new QGridLayout(this);
    m_pLayout->setSpacing(5);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pBlinkTimer = new QTimer(this);
    m_pBlinkTimer->setInterval(500);
    connect(m_pBlinkTimer, &QTimer::timeout, this, &CCtlStateLight::slShrinkCtrl);
    ApplyLampStyle(m_objLampColor);
    // Comes last, as it needs the labels and the layout in place.
    SetTextPosition(0);
}

CCtlStateLight::LAMP_LOOK_S CCtlStateLight::LampLook(int nHeight, bool bSquare, const QColor &objColor)
{
    LAMP_LOOK_S stLook;
    // A radius of half the height makes a circle, a tenth only rounds the corners.
    stLook.nRadius = bSquare ? nHeight / 10 : nHeight / 2;
    const int nK = nHeight / 10;
    // A tenth of the height, held between 6 and 10 px: height 16 gives 6, height 80 gives 8,
    // height 200 gives 10.
    stLook.nBorder = nK <= 5 ? 6 : (nK <= 10 ? nK : 10);
    stLook.objBorder = objColor;
    stLook.objBorder.setAlpha(50);
    stLook.objFill = objColor;
    return stLook;
}

QString CCtlStateLight::LampStyle(int nHeight, bool bSquare, const QColor &objColor)
{
    // Describes the same look as PaintLamp(), from the same LampLook(), but as style text; the
    // painting does not read it.
    const LAMP_LOOK_S stLook = LampLook(nHeight, bSquare, objColor);
    return QString("border-radius: %1px; border:%2px solid; border-color: %3;background:%4;")
        .arg(stLook.nRadius)
        .arg(stLook.nBorder)
        .arg(stLook.objBorder.name(QColor::HexArgb), stLook.objFill.name(QColor::HexArgb));
}

void CCtlStateLight::ApplyLampStyle(const QColor &objColor)
{
    // Only the shown colour changes, so a dimmed blink phase leaves the base colour intact.
    m_objShownColor = objColor;
    m_pLamp->update();
}

bool CCtlStateLight::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched == m_pLamp && pEvent->type() == QEvent::Paint) {
        PaintLamp();
        // Stops the event here, so the label does not paint itself over the lamp.
        return true;
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

// The border as a ring of its own around the fill, so that the two never
// overlap and the ring's translucency is even all round.
void CCtlStateLight::PaintLamp()
{
    const LAMP_LOOK_S stLook = LampLook(m_pLamp->height(), m_bSquare, m_objShownColor);
    const QRectF objOuter(m_pLamp->rect());
    // At most half the height, so the inner rectangle cannot turn inside out: a lamp 10 px high
    // gets a ring of 5 px, not 6.
    const double fBorder = qMin<double>(stLook.nBorder, objOuter.height() / 2);
    const QRectF objInner = objOuter.adjusted(fBorder, fBorder, -fBorder, -fBorder);
    // Less by the ring's width, which keeps the two curves parallel. A round lamp of 16 px has
    // radius 8 and a ring of 6, leaving a dot 4 px wide with radius 2.
    const double fInnerRadius = qMax(0.0, stLook.nRadius - fBorder);
    QPainterPath objOuterPath;
    objOuterPath.addRoundedRect(objOuter, stLook.nRadius, stLook.nRadius);
    QPainterPath objFill;
    objFill.addRoundedRect(objInner, fInnerRadius, fInnerRadius);
    QPainter objPainter(m_pLamp);
    objPainter.setRenderHint(QPainter::Antialiasing);
    objPainter.setPen(Qt::NoPen);
    objPainter.fillPath(objOuterPath.subtracted(objFill), stLook.objBorder);
    objPainter.fillPath(objFill, stLook.objFill);
}

void CCtlStateLight::ApplyCaptionStyle(int nPixelSize)
{
    m_pCaption->setStyleSheet(
        QString("font-size: %1px; color: %2;").arg(nPixelSize).arg(m_objTextColor.name(QColor::HexArgb)));
}

void CCtlStateLight::SetStateColor(const QColor &objColor)
{
    m_objLampColor = objColor;
    // While blinking, the next tick takes up the new colour by itself.
    if (!m_pBlinkTimer->isActive())
        ApplyLampStyle(m_objLampColor);
}

void CCtlStateLight::SetTextPosition(int nPosition)
{
    m_nTextPosition = nPosition;
    // Both leave the grid first, as each position puts them into other cells.
    m_pLayout->removeWidget(m_pCaption);
    m_pLayout->removeWidget(m_pLamp);
    if (m_bTextVisible)
    {
        m_pCaption->show();
        switch (nPosition)
        {
        case 0:
            m_pCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_pLayout->addWidget(m_pCaption, 0, 0, Qt::AlignRight);
            m_pLayout->addWidget(m_pLamp, 0, 1, Qt::AlignCenter);
            m_pLayout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            break;
        case 1:
            m_pCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_pLayout->addWidget(m_pLamp, 0, 0, Qt::AlignCenter);
            m_pLayout->addWidget(m_pCaption, 0, 1, Qt::AlignLeft);
            m_pLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            break;
        case 2:
            m_pCaption->setAlignment(Qt::AlignCenter);
            m_pLayout->addWidget(m_pCaption, 0, 0, Qt::AlignCenter);
            m_pLayout->addWidget(m_pLamp, 1, 0, Qt::AlignCenter);
            m_pLayout->setAlignment(Qt::AlignCenter);
            break;
        case 3:
            m_pCaption->setAlignment(Qt::AlignCenter);
            m_pLayout->addWidget(m_pLamp, 0, 0, Qt::AlignCenter);
            m_pLayout->addWidget(m_pCaption, 1, 0, Qt::AlignCenter);
            m_pLayout->setAlignment(Qt::AlignCenter);
            break;
        default:
            break;
        }
    }
    else
    {
        m_pCaption->hide();
        m_pLayout->addWidget(m_pLamp, 0, 0, Qt::AlignCenter);
        m_pLayout->setAlignment(Qt::AlignCenter);
    }
    // Before the first resize the widget's size is a placeholder.
    if (testAttribute(Qt::WA_Resized) || isVisible())
        FitLamp(size());
}

void CCtlStateLight::SetShrink(bool bShrink)
{
    if (bShrink)
    {
        // Starting a running timer would begin its interval again, so repeated calls could hold
        // back the next change.
        if (!m_pBlinkTimer->isActive())
            m_pBlinkTimer->start();
        return;
    }
    m_pBlinkTimer->stop();
    // The timer may have stopped in the dimmed phase, so the full colour is put back.
    ApplyLampStyle(m_objLampColor);
}

void CCtlStateLight::SetShrinkFreq(int nFreq)
{
    // Other values are ignored, which also rules out a division by zero. The number counts colour
    // changes per second: 4 gives 250 ms, so one dim and one bright phase take 500 ms together.
    if (nFreq >= 1 && nFreq <= 10)
        m_pBlinkTimer->setInterval(1000 / nFreq);
}

void CCtlStateLight::SetSquareShape(bool bSquare)
{
    m_bSquare = bSquare;
    ApplyLampStyle(m_objLampColor);
}

void CCtlStateLight::SetTextColor(const QColor &objColor)
{
    m_objTextColor = objColor;
    ApplyCaptionStyle(m_pCaption->font().pixelSize());
    // The style can alter the font's size and with it how much of the text fits.
    ShowCaption();
}

void CCtlStateLight::SetTextFont(const QFont &objFont)
{
    ApplyCaptionStyle(objFont.pixelSize());
    ShowCaption();
}

void CCtlStateLight::SetTextVisible(bool bVisible)
{
    m_bTextVisible = bVisible;
    // The stored position is applied again, because showing or hiding the caption changes the
    // grid.
    SetTextPosition(m_nTextPosition);
}

void CCtlStateLight::SetText(const QString &strText)
{
    // The whole text is kept here; the label holds only the part that fits, so a wider widget can
    // show more again.
    m_strCaption = strText;
    ShowCaption();
}

QString CCtlStateLight::LampStyleSheet() const
{
    return LampStyle(m_pLamp->height(), m_bSquare, m_objShownColor);
}

int CCtlStateLight::BlinkInterval() const
{
    return m_pBlinkTimer->interval();
}

bool CCtlStateLight::IsBlinking() const
{
    return m_pBlinkTimer->isActive();
}

QSize CCtlStateLight::LampSize() const
{
    return m_pLamp->size();
}

void CCtlStateLight::resizeEvent(QResizeEvent *pEvent)
{
    QWidget::resizeEvent(pEvent);
    FitLamp(pEvent->size());
}

void CCtlStateLight::FitLamp(const QSize &objSize)
{
    const int nW = objSize.width();
    const int nH = objSize.height();
    // Never wider than the widget: a lamp beyond its edge would be cut.
    if (!m_bTextVisible)
    {
        const int nSide = qMin(nW, nH);
        m_pLamp->setFixedSize(nSide, nSide);
    }
    else if (m_nTextPosition == 0 || m_nTextPosition == 1)
    {
        const int nSide = qMin(nW, nH);
        m_pLamp->setFixedSize(nSide, nSide);
    }
    else if (m_nTextPosition == 2 || m_nTextPosition == 3)
    {
        // The caption's height and the 5 px layout spacing come off first. In 60 by 50 px with a
        // caption 15 px high, the lamp gets the smaller of 60 and 30, so 30. Neither side goes
        // below 6 px.
        const int nSide = qMin(qMax(6, nW), qMax(6, nH - m_pCaption->sizeHint().height() - 5));
        m_pLamp->setFixedSize(nSide, nSide);
    }
    ApplyLampStyle(m_objLampColor);
    // After the lamp has its new size, since CaptionRoom() subtracts its width.
    ShowCaption();
}

int CCtlStateLight::CaptionRoom() const
{
    // Beside the lamp the caption gets the rest of the row: 100 px less a lamp of 20 and a spacing
    // of 5 leave 75. Above or below it the full width is free.
    if (m_nTextPosition == 0 || m_nTextPosition == 1)
        return qMax(0, width() - m_pLamp->width() - m_pLayout->horizontalSpacing());
    return width();
}

// The caption shows only what fits beside the lamp, so that its width
// never pushes the lamp past the widget's edge.
void CCtlStateLight::ShowCaption()
{
    // Applies a pending style sheet, so the text is measured in the font it will be drawn with.
    m_pCaption->ensurePolished();
    const QFontMetricsF objMetrics(m_pCaption->font());
    const QString strShown = objMetrics.elidedText(m_strCaption, Qt::ElideRight, CaptionRoom());
    m_pCaption->setText(strShown);
    // With no room for even a letter the caption steps aside, spacing and all.
    if (m_bTextVisible)
        m_pCaption->setVisible(m_strCaption.isEmpty() || !strShown.isEmpty());
    // Only a caption cut short carries the text as its tooltip (as much of
    // it as a tip shows).
    m_pCaption->setToolTip(strShown == m_strCaption ? QString() : BoundedShownText(m_strCaption));
}

void CCtlStateLight::slShrinkCtrl()
{
    // Starts from the base colour each time, so a colour set during blinking is used and the
    // dimming does not add up. Alpha 100 of 255 gives the dimmed phase.
    QColor objColor = m_objLampColor;
    if (!m_bBlinkPhase)
        objColor.setAlpha(100);
    ApplyLampStyle(objColor);
    m_bBlinkPhase = !m_bBlinkPhase;
}

QString CCtlStateLight::GetText() const
{
    // The whole text as set, even when the label shows it cut.
    return m_strCaption;
}

QString CCtlStateLight::ShownText() const
{
    // What the label holds now, with the ellipsis if the text was cut.
    return m_pCaption->text();
}
