#pragma once

// A painted thermometer: a bar rising from a round bulb over a gradient
// background, a scale of long and short ticks beside it, the value written
// in the bulb, an optional marker for a user value and an optional animated
// approach of the bar to a new value.

#include "widgets/thermometergeometry.h"

#include <QColor>
#include <QTimer>
#include "widgets/rulerwidget.h"

#include <optional>

class RulerTemp : public RulerWidget
{
    Q_OBJECT

public:
    enum BarPosition { BarPosition_Left = 0, BarPosition_Right = 1, BarPosition_Center = 2 };
    Q_ENUM(BarPosition)
    enum TickPosition { TickPosition_Null = 0, TickPosition_Left = 1, TickPosition_Right = 2, TickPosition_Both = 3 };
    Q_ENUM(TickPosition)

private:
    Q_PROPERTY(int longStep READ getLongStep WRITE setLongStep)
    Q_PROPERTY(int shortStep READ getShortStep WRITE setShortStep)
    Q_PROPERTY(bool animation READ getAnimation WRITE setAnimation)
    Q_PROPERTY(double animationStep READ getAnimationStep WRITE setAnimationStep)
    Q_PROPERTY(bool showUserValue READ getShowUserValue WRITE setShowUserValue)
    Q_PROPERTY(double userValue READ getUserValue WRITE setUserValue)
    Q_PROPERTY(QColor userValueColor READ getUserValueColor WRITE setUserValueColor)
    Q_PROPERTY(QColor barBgColor READ getBarBgColor WRITE setBarBgColor)
    Q_PROPERTY(QColor barColor READ getBarColor WRITE setBarColor)
    Q_PROPERTY(BarPosition barPosition READ getBarPosition WRITE setBarPosition)
    Q_PROPERTY(TickPosition tickPosition READ getTickPosition WRITE setTickPosition)

public:
    explicit RulerTemp(QWidget *pParent = nullptr);
    ~RulerTemp() override;

    int getLongStep() const { return m_nLongStep; }
    int getShortStep() const { return m_nShortStep; }
    bool getAnimation() const { return m_bAnimation; }
    double getAnimationStep() const { return m_fAnimationStep; }
    bool getShowUserValue() const { return m_bShowUserValue; }
    double getUserValue() const { return m_fUserValue; }
    QColor getUserValueColor() const { return m_objUserValueColor; }
    QColor getBarBgColor() const { return m_objBarBgColor; }
    QColor getBarColor() const { return m_objBarColor; }
    BarPosition getBarPosition() const { return m_enBarPosition; }
    TickPosition getTickPosition() const { return m_enTickPosition; }

    // The geometry of the last resize, the value the bar shows now and the
    // text in the bulb.
    ThermometerGeometry geometryNow() const { return m_stGeometry; }
    // Where the scale labels and the bar go at the present size and settings.
    ThermometerLayout layoutNow() const;
    double getShownValue() const { return m_fShownValue; }
    bool isAnimating() const { return m_objTimer.isActive(); }
    QString bulbText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setLongStep(int nLongStep);
    void setShortStep(int nShortStep);
    void setAnimation(bool bAnimation);
    void setAnimationStep(double fAnimationStep);
    void setShowUserValue(bool bShowUserValue);
    void setUserValue(double fUserValue);
    void setUserValue(int nUserValue);
    void setUserValueColor(const QColor &objColor);
    void setBarBgColor(const QColor &objColor);
    void setBarColor(const QColor &objColor);
    void setBarPosition(RulerTemp::BarPosition enPosition);
    void setTickPosition(RulerTemp::TickPosition enPosition);

signals:
    void valueChanged(double value);

protected:
    void takeValue(double fValue) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;

private slots:
    void updateValue();

private:
    void workOutGeometry();
    void drawScale(QPainter *pPainter, const ThermometerLayout &stLayout, bool bRight);
    void drawBarBg(QPainter *pPainter, const ThermometerGeometry &stGeometry);
    void drawBar(QPainter *pPainter, const ThermometerGeometry &stGeometry);
    void drawUserValue(QPainter *pPainter, const ThermometerGeometry &stGeometry);
    void drawValue(QPainter *pPainter);

    int m_nLongStep = 10;
    int m_nShortStep = 2;
    bool m_bAnimation = false;
    double m_fAnimationStep = 1.0;
    bool m_bShowUserValue = false;
    double m_fUserValue = 80;
    QColor m_objUserValueColor{255, 107, 107};
    QColor m_objBarBgColor{230, 230, 230};
    QColor m_objBarColor{100, 184, 255};
    BarPosition m_enBarPosition = BarPosition_Center;
    TickPosition m_enTickPosition = TickPosition_Both;

    ThermometerGeometry m_stGeometry{};
    // What the last layout was made from, and that layout: measuring the
    // labels is the dearest part of a paint, and a new value alone (every
    // animation tick) leaves it as it was.
    struct LAYOUT_INPUT_S
    {
        QSize objSize;
        ThermometerGeometry stGeometry;
        int nSpace;
        double fMin;
        double fMax;
        int nLongStep;
        int nShortStep;
        int nPrecision;
        bool bLeft;
        bool bRight;
        bool bMarkers;
        QFont objFont;
        bool operator==(const LAYOUT_INPUT_S &stOther) const;
    };
    mutable std::optional<LAYOUT_INPUT_S> m_optLayoutInput;
    mutable ThermometerLayout m_stLayout;
    QRectF m_objBarRect;
    QRectF m_objCircleRect;
    bool m_bDown = false;
    double m_fShownValue = 0;
    QTimer m_objTimer;
};
