/*
 * Keeps a value and its range for painted indicators: the bound setters all end in setRange, which
 * takes a pair whole or not at all, and the value setters end in takeValue, where a subclass
 * applies its own rules.
 */
#include "widgets/rangevaluewidget.h"

#include "widgets/valuerange.h"

RangeValueWidget::RangeValueWidget(double fValue, QWidget *pParent) : QWidget(pParent), m_fValue(fValue)
{
}

void RangeValueWidget::setRange(double fMinValue, double fMaxValue)
{
    if (!ValueRangeValid(fMinValue, fMaxValue))
        return;
    m_fMinValue = fMinValue;
    m_fMaxValue = fMaxValue;
    // The bounds are already stored here, so takeValue, reached through setValue, clamps against
    // the new ones.
    if (keepsValueInRange())
        PullValueIntoRange(m_fValue, m_fMinValue, m_fMaxValue, [this](double fValue) { setValue(fValue); });
    rangeTaken();
    update();
}

void RangeValueWidget::setRange(int nMinValue, int nMaxValue)
{
    setRange(double(nMinValue), double(nMaxValue));
}

void RangeValueWidget::setMinValue(double fMinValue)
{
    setRange(fMinValue, m_fMaxValue);
}

void RangeValueWidget::setMaxValue(double fMaxValue)
{
    setRange(m_fMinValue, fMaxValue);
}

void RangeValueWidget::setValue(double fValue)
{
    takeValue(fValue);
}

void RangeValueWidget::setValue(int nValue)
{
    setValue(double(nValue));
}
