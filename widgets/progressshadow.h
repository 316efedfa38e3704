/*
 * Adds the look, the limit flag and the signal to the value and range kept by RangeValueWidget.
 * The setters named by the first three properties are inherited; a value set through them comes
 * back through takeValue, and the base class asks keepsValueInRange whether a new range must pull
 * the value in.
 */
#pragma once

// A round progress indicator: a dark disc with a soft shadowed rim, a thin
// arc growing clockwise from a start angle, and the value or its percentage
// in the middle.

#include "widgets/rangevaluewidget.h"

#include <QColor>

class ProgressShadow : public RangeValueWidget
{
    Q_OBJECT
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(int precision READ precision WRITE setPrecision)
    Q_PROPERTY(int nullPosition READ nullPosition WRITE setNullPosition)
    Q_PROPERTY(bool percent READ percent WRITE setPercent)
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor)
    Q_PROPERTY(QColor progressColor READ progressColor WRITE setProgressColor)
    Q_PROPERTY(QColor bgColor READ bgColor WRITE setBgColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)

public:
    explicit ProgressShadow(QWidget *parent = nullptr);

    // Its getters carry the properties' own names.
    double minValue() const { return m_fMinValue; }
    double maxValue() const { return m_fMaxValue; }
    double value() const { return m_fValue; }
    int precision() const { return m_nPrecision; }
    int nullPosition() const { return m_nNullPosition; }
    bool percent() const { return m_bPercent; }
    QColor shadowColor() const { return m_objShadowColor; }
    QColor progressColor() const { return m_objProgressColor; }
    QColor bgColor() const { return m_objBgColor; }
    QColor textColor() const { return m_objTextColor; }
    bool showTxt() const { return m_bShowTxt; }
    bool limitData() const { return m_bLimitData; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setShowTxt(bool bIsShowTxt);
    void setLimitData(bool bLimit);
    // Accepts 0 to 15 decimals and ignores other counts.
    void setPrecision(int precision);
    void setNullPosition(int nullPosition);
    void setPercent(bool percent);
    void setShadowColor(const QColor &shadowColor);
    void setProgressColor(const QColor &progressColor);
    void setBgColor(const QColor &bgColor);
    void setTextColor(const QColor &textColor);

signals:
    // Sent for each value that takeValue accepts, an equal one included.
    void valueChanged(double value);

protected:
    // Called by the base class's setValue; it must store the value itself, repaint and emit
    // valueChanged, as the base does none of these.
    void takeValue(double value) override;
    // Beyond the range only while the limit flag is off.
    bool keepsValueInRange() const override { return m_bLimitData; }
    void paintEvent(QPaintEvent *event) override;

private:
    void drawDisc(QPainter *pPainter);
    void drawArc(QPainter *pPainter);
    void drawText(QPainter *pPainter);

    int m_nPrecision = 0;
    // Whole degrees; 90 is twelve o'clock when counted counterclockwise from three o'clock, as
    // QPainter does.
    int m_nNullPosition = 90;
    bool m_bPercent = true;
    QColor m_objShadowColor;
    QColor m_objProgressColor;
    QColor m_objBgColor;
    QColor m_objTextColor;
    bool m_bShowTxt = true;
    // Read by takeValue for new values and through keepsValueInRange for new ranges, so both
    // follow the same rule.
    bool m_bLimitData = true;
};
