/*
 * One integer state drives the widget: SetState stores it and schedules a repaint, and painting
 * derives the dot from that state and the current width.
 */
#include "flow/widgetdrct.h"

#include <QPainter>

CWidgetDrct::CWidgetDrct(QWidget *pParent)
    : QWidget(pParent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(30, 50);
}

void CWidgetDrct::SetState(int nState)
{
    if (nState == m_nState)
        return;
    m_nState = nState;
    update();
}

void CWidgetDrct::SetMode(int nMode)
{
    if (nMode == 0)
        setFixedSize(30, 50);
    else if (nMode == 1)
        setFixedSize(30, 75);
}

// At width 30 both dots span x 20 to 29; only the top edge, 8 or 33, tells the states apart.
QRect CWidgetDrct::DotRect(int nState, int nWidth)
{
    if (nState == 0)
        return QRect(nWidth / 2 + 5, 8, 10, 10);
    if (nState == 1)
        return QRect(nWidth / 2 + 5, 33, 10, 10);
    return QRect();
}

void CWidgetDrct::paintEvent(QPaintEvent *)
{
    QPainter objPainter(this);
    drawDot(objPainter);
}

void CWidgetDrct::drawDot(QPainter &objPainter)
{
    const QRect objDot = DotRect(m_nState, width());
    // State -1 ends here, leaving the widget blank.
    if (objDot.isEmpty())
        return;
    objPainter.setRenderHint(QPainter::Antialiasing);
    objPainter.setPen(Qt::black);
    objPainter.setBrush(QColor(0, 255, 255));
    objPainter.drawEllipse(objDot);
}
