#include "widgets/ctlstatelight.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>

CCtlStateLight::CCtlStateLight(QWidget *pParent) : QWidget(pParent)
{
    m_objLampColor = QColor::fromRgba(0xFF808080u);
    m_objTextColor = QColor::fromRgba(0xFF000000u);
    m_pCaption = new QLabel(this);
    m_pLamp = new QLabel(this);
    m_pLamp->setFixedSize(16, 16);
    m_pLamp->setAutoFillBackground(true);
    m_pLayout = new QGridLayout(this);
    m_pLayout->setSpacing(5);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pBlinkTimer = new QTimer(this);
    m_pBlinkTimer->setInterval(500);
    connect(m_pBlinkTimer, &QTimer::timeout, this, &CCtlStateLight::slShrinkCtrl);
    ApplyLampStyle(m_objLampColor);
    SetTextPosition(0);
}

QString CCtlStateLight::LampStyle(int nHeight, bool bSquare, const QColor &objColor)
{
    const int nRadius = bSquare ? nHeight / 10 : nHeight / 2;
    const int nK = nHeight / 10;
    const int nBorder = nK <= 5 ? 6 : (nK <= 10 ? nK : 10);
    QColor objBorder = objColor;
    objBorder.setAlpha(50);
    return QString("border-radius: %1px; border:%2px solid; border-color: %3;background:%4;")
        .arg(nRadius)
        .arg(nBorder)
        .arg(objBorder.name(QColor::HexArgb), objColor.name(QColor::HexArgb));
}

void CCtlStateLight::ApplyLampStyle(const QColor &objColor)
{
    m_pLamp->setStyleSheet(LampStyle(m_pLamp->height(), m_bSquare, objColor));
}

void CCtlStateLight::ApplyCaptionStyle(int nPixelSize)
{
    m_pCaption->setStyleSheet(
        QString("font-size: %1px; color: %2;").arg(nPixelSize).arg(m_objTextColor.name(QColor::HexArgb)));
}

void CCtlStateLight::SetStateColor(const QColor &objColor)
{
    m_objLampColor = objColor;
    if (!m_pBlinkTimer->isActive())
        ApplyLampStyle(m_objLampColor);
}

void CCtlStateLight::SetTextPosition(int nPosition)
{
    m_nTextPosition = nPosition;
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
        if (!m_pBlinkTimer->isActive())
            m_pBlinkTimer->start();
        return;
    }
    m_pBlinkTimer->stop();
    ApplyLampStyle(m_objLampColor);
}

void CCtlStateLight::SetShrinkFreq(int nFreq)
{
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
}

void CCtlStateLight::SetTextFont(const QFont &objFont)
{
    ApplyCaptionStyle(objFont.pixelSize());
}

void CCtlStateLight::SetTextVisible(bool bVisible)
{
    m_bTextVisible = bVisible;
    SetTextPosition(m_nTextPosition);
}

void CCtlStateLight::SetText(const QString &strText)
{
    m_pCaption->setText(strText);
}

QString CCtlStateLight::LampStyleSheet() const
{
    return m_pLamp->styleSheet();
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
    if (!m_bTextVisible)
    {
        const int nSide = qMin(nW, nH);
        m_pLamp->setFixedSize(nSide, nSide);
    }
    else if (m_nTextPosition == 0 || m_nTextPosition == 1)
    {
        m_pLamp->setFixedSize(nH, nH);
    }
    else if (m_nTextPosition == 2 || m_nTextPosition == 3)
    {
        const int nSide = qMax(6, nH - m_pCaption->sizeHint().height() - 5);
        m_pLamp->setFixedSize(nSide, nSide);
    }
    ApplyLampStyle(m_objLampColor);
}

void CCtlStateLight::slShrinkCtrl()
{
    QColor objColor = m_objLampColor;
    if (!m_bBlinkPhase)
        objColor.setAlpha(100);
    ApplyLampStyle(objColor);
    m_bBlinkPhase = !m_bBlinkPhase;
}

QString CCtlStateLight::GetText() const
{
    return m_pCaption != nullptr ? m_pCaption->text() : QString();
}
