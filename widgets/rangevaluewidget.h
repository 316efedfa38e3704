#pragma once

// What the gauges, rulers, progress bars and the battery share: a value in
// a range. A range is taken only when valid (valuerange.h); a value left
// outside a new range is pulled into it through setValue. Taking a value
// (refusing one that is no reading, clamping, emitting its valueChanged,
// showing) is the widget's own.

#include <QWidget>

class RangeValueWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double minValue READ getMinValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ getMaxValue WRITE setMaxValue)
    Q_PROPERTY(double value READ getValue WRITE setValue)

public:
    double getMinValue() const { return m_fMinValue; }
    double getMaxValue() const { return m_fMaxValue; }
    double getValue() const { return m_fValue; }

public slots:
    void setRange(double fMinValue, double fMaxValue);
    void setRange(int nMinValue, int nMaxValue);
    void setMinValue(double fMinValue);
    void setMaxValue(double fMaxValue);
    void setValue(double fValue);
    void setValue(int nValue);

protected:
    RangeValueWidget(double fValue, QWidget *pParent);

    // A value set by the user or the program.
    virtual void takeValue(double fValue) = 0;
    // Whether a value left outside a new range is pulled into it.
    virtual bool keepsValueInRange() const { return true; }
    // A new range was taken, before the repaint.
    virtual void rangeTaken() {}

    double m_fMinValue = 0;
    double m_fMaxValue = 100;
    double m_fValue;
};
