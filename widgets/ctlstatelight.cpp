#include "widgets/ctlstatelight.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

CCtlStateLight::CCtlStateLight(QWidget *pParent)
    : QWidget(pParent)
{
    m_objBlinkTimer.setInterval(1000 / (2 * m_nShrinkHz));
    connect(&m_objBlinkTimer, &QTimer::timeout, this, [this] {
        m_bDark = !m_bDark;
        update();
    });
}

void CCtlStateLight::SetStateColor(const QColor &objColor)
{
    m_objStateColor = objColor;
    update();
}

void CCtlStateLight::SetText(const QString &strText)
{
    m_strText = strText;
    update();
}

void CCtlStateLight::SetTextColor(const QColor &objColor)
{
    m_objTextColor = objColor;
    update();
}

void CCtlStateLight::SetTextPosition(int nPosition)
{
    if (nPosition < 0 || nPosition > 3)
        return;
    m_nTextPosition = nPosition;
    update();
}

void CCtlStateLight::SetTextVisible(bool bVisible)
{
    m_bTextVisible = bVisible;
    update();
}

void CCtlStateLight::SetSquareShape(bool bSquare)
{
    m_bSquare = bSquare;
    update();
}

void CCtlStateLight::SetShrink(bool bShrink)
{
    if (bShrink) {
        if (!m_objBlinkTimer.isActive())
            m_objBlinkTimer.start();
    } else {
        m_objBlinkTimer.stop();
        m_bDark = false;
    }
    update();
}

void CCtlStateLight::SetShrinkFreq(int nHz)
{
    if (nHz < 1 || nHz > 10)
        return;
    m_nShrinkHz = nHz;
    // One blink is a light half and a dark half.
    m_objBlinkTimer.setInterval(1000 / (2 * nHz));
}

QRectF CCtlStateLight::captionRect() const
{
    if (!m_bTextVisible || m_strText.isEmpty())
        return QRectF();
    const QFontMetrics objMetrics(font());
    const QRectF objAll(rect());
    const qreal dWidth = qMin<qreal>(objMetrics.horizontalAdvance(m_strText) + 8, objAll.width() / 2);
    const qreal dHeight = qMin<qreal>(objMetrics.height() + 4, objAll.height() / 2);
    switch (m_nTextPosition) {
    case 0: return QRectF(0, 0, dWidth, objAll.height());
    case 1: return QRectF(objAll.width() - dWidth, 0, dWidth, objAll.height());
    case 2: return QRectF(0, 0, objAll.width(), dHeight);
    default: return QRectF(0, objAll.height() - dHeight, objAll.width(), dHeight);
    }
}

QRectF CCtlStateLight::LampRect() const
{
    QRectF objFree(rect());
    const QRectF objCaption = captionRect();
    if (!objCaption.isEmpty()) {
        switch (m_nTextPosition) {
        case 0: objFree.setLeft(objCaption.right()); break;
        case 1: objFree.setRight(objCaption.left()); break;
        case 2: objFree.setTop(objCaption.bottom()); break;
        default: objFree.setBottom(objCaption.top()); break;
        }
    }
    const qreal dSide = qMax<qreal>(0, qMin(objFree.width(), objFree.height()) - 4);
    QRectF objLamp(0, 0, dSide, dSide);
    objLamp.moveCenter(objFree.center());
    return objLamp;
}

QSize CCtlStateLight::sizeHint() const
{
    return QSize(50, 50);
}

QSize CCtlStateLight::minimumSizeHint() const
{
    return QSize(12, 12);
}

void CCtlStateLight::paintEvent(QPaintEvent *pEvent)
{
    Q_UNUSED(pEvent)
    QPainter objPainter(this);
    objPainter.setRenderHint(QPainter::Antialiasing);
    drawLamp(&objPainter, LampRect());
    const QRectF objCaption = captionRect();
    if (!objCaption.isEmpty())
        drawCaption(&objPainter, objCaption);
}

void CCtlStateLight::drawLamp(QPainter *pPainter, const QRectF &objLamp)
{
    if (objLamp.isEmpty())
        return;
    QColor objFill = m_bDark ? m_objStateColor.darker(300) : m_objStateColor;
    QRadialGradient objGlow(objLamp.center() - QPointF(objLamp.width() / 6, objLamp.height() / 6),
                            objLamp.width() * 0.7);
    objGlow.setColorAt(0, objFill.lighter(150));
    objGlow.setColorAt(1, objFill);
    pPainter->setPen(QPen(objFill.darker(140), 1.5));
    pPainter->setBrush(objGlow);
    if (m_bSquare)
        pPainter->drawRoundedRect(objLamp, objLamp.width() / 6, objLamp.height() / 6);
    else
        pPainter->drawEllipse(objLamp);
}

void CCtlStateLight::drawCaption(QPainter *pPainter, const QRectF &objCaption)
{
    pPainter->setPen(m_objTextColor);
    pPainter->setFont(font());
    pPainter->drawText(objCaption, Qt::AlignCenter | Qt::TextSingleLine, m_strText);
}
