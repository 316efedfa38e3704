#pragma once

// A painted horizontal or vertical progress bar with rounded corners: a
// background bar, a fill following the value, optional separator lines and
// a value label in a translucent box that travels with the end of the fill.
// The fill takes a second colour above the alarm value; the limit flag
// decides whether a value set is clamped to the range.

#include <QColor>
#include "widgets/rangevaluewidget.h"

struct ColorBarLayout;

class ProgressColor : public RangeValueWidget
{
    Q_OBJECT
    Q_PROPERTY(int precision READ getPrecision WRITE setPrecision)
    Q_PROPERTY(int step READ getStep WRITE setStep)
    Q_PROPERTY(int radius READ getRadius WRITE setRadius)
    Q_PROPERTY(QColor lineColor READ getLineColor WRITE setLineColor)
    Q_PROPERTY(QColor textColor READ getTextColor WRITE setTextColor)
    Q_PROPERTY(QColor barBgColor READ getBarBgColor WRITE setBarBgColor)
    Q_PROPERTY(QColor barColor READ getBarColor WRITE setBarColor)

public:
    explicit ProgressColor(QWidget *pParent = nullptr);

    int getPrecision() const { return m_nPrecision; }
    int getStep() const { return m_nStep; }
    int getRadius() const { return m_nRadius; }
    QColor getLineColor() const { return m_objLineColor; }
    QColor getTextColor() const { return m_objTextColor; }
    QColor getBarBgColor() const { return m_objBarBgColor; }
    QColor getBarColor() const { return m_objBarColor; }
    double getAlarmValue() const { return m_fAlarmValue; }
    bool getLimitData() const { return m_bLimit; }
    bool getIsTextShow() const { return m_bTextShow; }
    bool getIsTrueValueShow() const { return m_bTrueValueShow; }
    bool getVirtical() const { return m_bVertical; }
    QColor getUsedColor1() const { return m_objUsedColor1; }
    QColor getUsedColor2() const { return m_objUsedColor2; }

    // The label as painted and the geometry of the current size.
    QString labelText() const;
    ColorBarLayout currentLayout() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setPrecision(int nPrecision);
    void setAlarmValue(double fAlmValue);
    void setLimitData(bool bLimit);
    void setIsTextShow(bool bIsShow);
    void setIsTrueValueShow(bool bIsShow);
    void setStep(int nStep);
    void setVirtical(bool bIsVirtical);
    void setRadius(int nRadius);
    void setLineColor(const QColor &objColor);
    void setTextColor(const QColor &objColor);
    void setBarBgColor(const QColor &objColor);
    void setBarColor(const QColor &objColor);
    void setUsedColor1(const QColor &objColor);
    void setUsedColor2(const QColor &objColor);

signals:
    void valueChanged(double value);

protected:
    void takeValue(double fValue) override;
    // Beyond the range only while the limit flag is off.
    bool keepsValueInRange() const override { return m_bLimit; }
    void paintEvent(QPaintEvent *pEvent) override;

private:
    QFont labelFont() const;
    double labelExtent() const;
    void drawBackground(QPainter *pPainter, const ColorBarLayout &stLayout);
    void drawFill(QPainter *pPainter, const ColorBarLayout &stLayout);
    void drawSeparators(QPainter *pPainter, const ColorBarLayout &stLayout);
    void drawLabel(QPainter *pPainter, const ColorBarLayout &stLayout);

    int m_nPrecision = 0;
    int m_nStep = 0;
    int m_nRadius = 5;
    QColor m_objLineColor{230, 230, 230};
    QColor m_objTextColor{0, 0, 0};
    QColor m_objBarBgColor{250, 250, 250};
    QColor m_objBarColor{30, 144, 255};
    double m_fAlarmValue = 100;
    bool m_bLimit = true;
    bool m_bTextShow = true;
    bool m_bTrueValueShow = false;
    bool m_bVertical = false;
    QColor m_objUsedColor1{"#1E90FF"};
    QColor m_objUsedColor2{"#1E90FF"};
};
