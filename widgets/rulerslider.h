#pragma once

// A painted horizontal slider on a ruler: a gradient background, a baseline
// with long and short ticks and labels, and a handle the user drags along
// the baseline or moves with the wheel. While the handle is held a tip box
// shows the value; the value is reported when the handle is released.

#include <QColor>
#include "widgets/rulerwidget.h"

struct RulerSliderHandle;

class RulerSlider : public RulerWidget
{
    Q_OBJECT
    Q_PROPERTY(int longStep READ getLongStep WRITE setLongStep)
    Q_PROPERTY(int shortStep READ getShortStep WRITE setShortStep)
    Q_PROPERTY(QColor sliderColorTop READ getSliderColorTop WRITE setSliderColorTop)
    Q_PROPERTY(QColor sliderColorBottom READ getSliderColorBottom WRITE setSliderColorBottom)
    Q_PROPERTY(QColor tipBgColor READ getTipBgColor WRITE setTipBgColor)
    Q_PROPERTY(QColor tipTextColor READ getTipTextColor WRITE setTipTextColor)

public:
    explicit RulerSlider(QWidget *pParent = nullptr);

    int getLongStep() const { return m_nLongStep; }
    int getShortStep() const { return m_nShortStep; }
    QColor getSliderColorTop() const { return m_objSliderColorTop; }
    QColor getSliderColorBottom() const { return m_objSliderColorBottom; }
    QColor getTipBgColor() const { return m_objTipBgColor; }
    QColor getTipTextColor() const { return m_objTipTextColor; }

    // True while the user holds the handle; live values must wait then.
    bool getPressed() const { return m_bPressed; }
    double getHandleX() const { return m_fHandleX; }
    // The handle as the next paint draws it.
    RulerSliderHandle handleShape() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setLongStep(int nLongStep);
    void setShortStep(int nShortStep);
    void setSliderColorTop(const QColor &objColor);
    void setSliderColorBottom(const QColor &objColor);
    void setTipBgColor(const QColor &objColor);
    void setTipTextColor(const QColor &objColor);

signals:
    void valueChanged(double value);

protected:
    void takeValue(double fValue) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void wheelEvent(QWheelEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

private:
    QString tipText() const;
    void placeHandle();
    void drawRule(QPainter *pPainter);
    void drawSlider(QPainter *pPainter);
    void drawTip(QPainter *pPainter);

    int m_nLongStep = 3;
    int m_nShortStep = 3;
    QColor m_objSliderColorTop{100, 184, 255};
    QColor m_objSliderColorBottom{235, 235, 235};
    QColor m_objTipBgColor{255, 255, 255};
    QColor m_objTipTextColor{50, 50, 50};

    bool m_bPressed = false;
    double m_fHandleX = 20;
    int m_nWheelRemainder = 0;
};
