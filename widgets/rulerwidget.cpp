/*
 * Setters for the look the rulers share, and the gradient painted behind their scale. A setter
 * asks for a repaint only when AssignIfChanged returns true, so setting a property again costs no
 * paint.
 */
#include "widgets/rulerwidget.h"

#include "widgets/assignifchanged.h"

#include <QLinearGradient>
#include <QPainter>

RulerWidget::RulerWidget(int nSpace, QWidget *pParent) : RangeValueWidget(0, pParent), m_nSpace(nSpace)
{
}

void RulerWidget::setPrecision(int nPrecision)
{
    if (nPrecision >= 0 && nPrecision <= 3 && AssignIfChanged(m_nPrecision, nPrecision))
        update();
}

void RulerWidget::setSpace(int nSpace)
{
    if (AssignIfChanged(m_nSpace, nSpace))
        update();
}

void RulerWidget::setBgColorStart(const QColor &objColor)
{
    if (AssignIfChanged(m_objBgColorStart, objColor))
        update();
}

void RulerWidget::setBgColorEnd(const QColor &objColor)
{
    if (AssignIfChanged(m_objBgColorEnd, objColor))
        update();
}

void RulerWidget::setLineColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objLineColor, objColor))
        update();
}

void RulerWidget::drawBg(QPainter *pPainter)
{
    // The gradient ends at the present height, so it is built anew on each call and still spans
    // the widget after a resize.
    QLinearGradient objGradient(0, 0, 0, height());
    objGradient.setColorAt(0, m_objBgColorStart);
    objGradient.setColorAt(1, m_objBgColorEnd);
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(objGradient);
    pPainter->drawRect(rect());
}
