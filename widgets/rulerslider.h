#pragma once

// A painted horizontal slider on a ruler: a gradient background, a baseline
// with long and short ticks and labels, and a handle the user drags along
// the baseline or moves with the wheel. While the handle is held a tip box
// shows the value; the value is reported when the handle is released.

#include <QColor>
#include <QWidget>

struct RulerSliderHandle;

class RulerSlider : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double minValue READ getMinValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ getMaxValue WRITE setMaxValue)
    Q_PROPERTY(double value READ getValue WRITE setValue)
    Q_PROPERTY(int precision READ getPrecision WRITE setPrecision)
    Q_PROPERTY(int longStep READ getLongStep WRITE setLongStep)
    Q_PROPERTY(int shortStep READ getShortStep WRITE setShortStep)
    Q_PROPERTY(int space READ getSpace WRITE setSpace)
    Q_PROPERTY(QColor bgColorStart READ getBgColorStart WRITE setBgColorStart)
    Q_PROPERTY(QColor bgColorEnd READ getBgColorEnd WRITE setBgColorEnd)
    Q_PROPERTY(QColor lineColor READ getLineColor WRITE setLineColor)
    Q_PROPERTY(QColor sliderColorTop READ getSliderColorTop WRITE setSliderColorTop)
    Q_PROPERTY(QColor sliderColorBottom READ getSliderColorBottom WRITE setSliderColorBottom)
    Q_PROPERTY(QColor tipBgColor READ getTipBgColor WRITE setTipBgColor)
    Q_PROPERTY(QColor tipTextColor READ getTipTextColor WRITE setTipTextColor)

public:
    explicit RulerSlider(QWidget *pParent = nullptr);

    double getMinValue() const { return m_fMinValue; }
    double getMaxValue() const { return m_fMaxValue; }
    double getValue() const { return m_fValue; }
    int getPrecision() const { return m_nPrecision; }
    int getLongStep() const { return m_nLongStep; }
    int getShortStep() const { return m_nShortStep; }
    int getSpace() const { return m_nSpace; }
    QColor getBgColorStart() const { return m_objBgColorStart; }
    QColor getBgColorEnd() const { return m_objBgColorEnd; }
    QColor getLineColor() const { return m_objLineColor; }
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
    void setRange(double fMinValue, double fMaxValue);
    void setRange(int nMinValue, int nMaxValue);
    void setMinValue(double fMinValue);
    void setMaxValue(double fMaxValue);
    void setValue(double fValue);
    void setValue(int nValue);
    void setPrecision(int nPrecision);
    void setLongStep(int nLongStep);
    void setShortStep(int nShortStep);
    void setSpace(int nSpace);
    void setBgColorStart(const QColor &objColor);
    void setBgColorEnd(const QColor &objColor);
    void setLineColor(const QColor &objColor);
    void setSliderColorTop(const QColor &objColor);
    void setSliderColorBottom(const QColor &objColor);
    void setTipBgColor(const QColor &objColor);
    void setTipTextColor(const QColor &objColor);

signals:
    void valueChanged(double value);

protected:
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
    void drawBg(QPainter *pPainter);
    void drawRule(QPainter *pPainter);
    void drawSlider(QPainter *pPainter);
    void drawTip(QPainter *pPainter);

    double m_fMinValue = 0;
    double m_fMaxValue = 100;
    double m_fValue = 0;
    int m_nPrecision = 0;
    int m_nLongStep = 3;
    int m_nShortStep = 3;
    int m_nSpace = 20;
    QColor m_objBgColorStart{100, 100, 100};
    QColor m_objBgColorEnd{60, 60, 60};
    QColor m_objLineColor{255, 255, 255};
    QColor m_objSliderColorTop{100, 184, 255};
    QColor m_objSliderColorBottom{235, 235, 235};
    QColor m_objTipBgColor{255, 255, 255};
    QColor m_objTipTextColor{50, 50, 50};

    bool m_bPressed = false;
    double m_fHandleX = 20;
    int m_nWheelRemainder = 0;
};
