#pragma once

// What the two rulers (the slider and the thermometer) share over their
// value and range: the label precision, the margin kept free around the
// scale, a vertical gradient background and the colour of the scale lines.

#include "widgets/rangevaluewidget.h"

#include <QColor>

class QPainter;

class RulerWidget : public RangeValueWidget
{
    Q_OBJECT
    Q_PROPERTY(int precision READ getPrecision WRITE setPrecision)
    Q_PROPERTY(int space READ getSpace WRITE setSpace)
    Q_PROPERTY(QColor bgColorStart READ getBgColorStart WRITE setBgColorStart)
    Q_PROPERTY(QColor bgColorEnd READ getBgColorEnd WRITE setBgColorEnd)
    Q_PROPERTY(QColor lineColor READ getLineColor WRITE setLineColor)

public:
    int getPrecision() const { return m_nPrecision; }
    int getSpace() const { return m_nSpace; }
    QColor getBgColorStart() const { return m_objBgColorStart; }
    QColor getBgColorEnd() const { return m_objBgColorEnd; }
    QColor getLineColor() const { return m_objLineColor; }

public slots:
    // 0 to 3 decimals; other counts are ignored.
    void setPrecision(int nPrecision);
    void setSpace(int nSpace);
    void setBgColorStart(const QColor &objColor);
    void setBgColorEnd(const QColor &objColor);
    void setLineColor(const QColor &objColor);

protected:
    RulerWidget(int nSpace, QWidget *pParent);

    // The background gradient from the top to the bottom of the widget.
    void drawBg(QPainter *pPainter);

    int m_nPrecision = 0;
    int m_nSpace;
    QColor m_objBgColorStart{100, 100, 100};
    QColor m_objBgColorEnd{60, 60, 60};
    QColor m_objLineColor{255, 255, 255};
};
