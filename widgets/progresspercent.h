/*
 * Declares the indicator's state in three groups: the value with its range and limit flag, the
 * look, and the wave phase with its timer. Callers change the first two through the slots,
 * directly or by way of the properties. Painting reads this state, moves the phase, and also
 * writes m_objUsedColor, so the result of getUsedColor can change with a paint.
 */
#pragma once

// A painted round progress indicator: an arc around a disc, a disc filled
// from the bottom (polo), a disc with two moving water waves, or the arc
// with either fill; the value or its percentage stands in the middle. The
// fill takes a second colour above the alarm value; the limit flag decides
// whether a value set is clamped. The wave styles repaint every 100 ms.

#include <QColor>
#include <QTimer>
#include <QWidget>

class ProgressPercent : public QWidget
{
    Q_OBJECT

public:
    // The two combined styles draw the arc first and then the fill one border width further in.
    // isWaveStyle must know each style that draws waves, or its timer would not be started.
    enum PercentStyle {
        PercentStyle_Arc = 0,
        PercentStyle_Polo = 1,
        PercentStyle_Wave = 2,
        PercentStyle_Arc_Polo = 3,
        PercentStyle_Arc_Wave = 4
    };
    // Registers the enumerators with the meta-object system, so that the percentStyle property can
    // be read and set by enumerator name.
    Q_ENUM(PercentStyle)

private:
    Q_PROPERTY(double minValue READ getMinValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ getMaxValue WRITE setMaxValue)
    Q_PROPERTY(double value READ getValue WRITE setValue)
    Q_PROPERTY(int nullPosition READ getNullPosition WRITE setNullPosition)
    Q_PROPERTY(int borderWidth READ getBorderWidth WRITE setBorderWidth)
    Q_PROPERTY(double waterHeight READ getWaterHeight WRITE setWaterHeight)
    Q_PROPERTY(double waterDensity READ getWaterDensity WRITE setWaterDensity)
    Q_PROPERTY(bool showPercent READ getShowPercent WRITE setShowPercent)
    Q_PROPERTY(bool showFree READ getShowFree WRITE setShowFree)
    Q_PROPERTY(bool showSmallCircle READ getShowSmallCircle WRITE setShowSmallCircle)
    Q_PROPERTY(bool clockWise READ getClockWise WRITE setClockWise)
    Q_PROPERTY(bool borderOut READ getBorderOut WRITE setBorderOut)
    Q_PROPERTY(QColor usedColor READ getUsedColor WRITE setUsedColor)
    Q_PROPERTY(QColor freeColor READ getFreeColor WRITE setFreeColor)
    Q_PROPERTY(QColor circleColor READ getCircleColor WRITE setCircleColor)
    Q_PROPERTY(QColor textColor READ getTextColor WRITE setTextColor)
    Q_PROPERTY(PercentStyle percentStyle READ getPercentStyle WRITE setPercentStyle)

public:
    explicit ProgressPercent(QWidget *pParent = nullptr);
    ~ProgressPercent() override;

    double getMinValue() const { return m_fMinValue; }
    double getMaxValue() const { return m_fMaxValue; }
    // Lies within the range after a limited setValue, but may be outside it when the value was set
    // with the limit flag off.
    double getValue() const { return m_fValue; }
    int getNullPosition() const { return m_nNullPosition; }
    int getBorderWidth() const { return m_nBorderWidth; }
    double getWaterHeight() const { return m_fWaterHeight; }
    double getWaterDensity() const { return m_fWaterDensity; }
    bool getShowPercent() const { return m_bShowPercent; }
    bool getShowFree() const { return m_bShowFree; }
    bool getShowSmallCircle() const { return m_bShowSmallCircle; }
    bool getClockWise() const { return m_bClockWise; }
    bool getBorderOut() const { return m_bBorderOut; }
    QColor getUsedColor() const { return m_objUsedColor; }
    QColor getFreeColor() const { return m_objFreeColor; }
    QColor getCircleColor() const { return m_objCircleColor; }
    QColor getTextColor() const { return m_objTextColor; }
    PercentStyle getPercentStyle() const { return m_enPercentStyle; }
    double getAlarmValue() const { return m_fAlarmValue; }
    int getPrecision() const { return m_nPrecision; }
    bool getLimitData() const { return m_bLimit; }
    QColor getUsedColor1() const { return m_objUsedColor1; }
    QColor getUsedColor2() const { return m_objUsedColor2; }

    // The centre text as painted; whether the waves are moving.
    QString centreText() const;
    // Pixel size of the centre text in the 200 x 200 square: 60, or less to keep off the rim.
    int centreTextPixels() const;
    bool isWaveRunning() const { return m_objWaveTimer.isActive(); }
    // Changes with each wave that is painted, so a repaint for another reason, such as a resize,
    // advances it too.
    double wavePhase() const { return m_fWavePhase; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Takes both bounds or neither. Prefer it when both move: going from 0..100 to 200..300 with
    // setMinValue first would test the pair 200 and 100.
    void setRange(double fMinValue, double fMaxValue);
    void setMinValue(double fMinValue);
    void setMaxValue(double fMaxValue);
    // Ignores NaN and infinities without a signal; the former value stays.
    void setValue(double fValue);
    void setAlarmValue(double almValue);
    // Accepts 0 to 3 decimals and ignores other counts.
    void setPrecision(int nPrecision);
    void setNullPosition(int nNullPosition);
    void setBorderWidth(int nBorderWidth);
    void setWaterHeight(double fWaterHeight);
    void setWaterDensity(double fWaterDensity);
    void setLimitData(bool bLimit);
    void setShowPercent(bool bShow);
    void setShowFree(bool bShow);
    void setShowSmallCircle(bool bShow);
    void setClockWise(bool bClockWise);
    void setBorderOut(bool bBorderOut);
    void setUsedColor(const QColor &objColor);
    void setFreeColor(const QColor &objColor);
    void setCircleColor(const QColor &objColor);
    void setTextColor(const QColor &objColor);
    void setUsedColor1(const QColor &objColor);
    void setUsedColor2(const QColor &objColor);
    void setPercentStyle(ProgressPercent::PercentStyle enStyle);

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent *pEvent) override;

private:
    bool isWaveStyle() const;
    // The value clamped to the range whatever the limit flag says; the shapes must use this one.
    double shownValue() const;
    void drawBackground(QPainter *pPainter);
    void drawArc(QPainter *pPainter, int nRadius);
    void drawPolo(QPainter *pPainter, int nRadius);
    void drawWave(QPainter *pPainter, int nRadius);
    void drawText(QPainter *pPainter);

    double m_fMinValue = 0;
    double m_fMaxValue = 100;
    double m_fValue = 0;
    // Start of the arc in whole degrees, counted counterclockwise from three o'clock as QPainter
    // does; 90 starts at the top.
    int m_nNullPosition = 0;
    // In units of the 200 x 200 square, so the ring grows with the widget: 10 is 20 pixels wide on
    // a 400 x 400 widget.
    int m_nBorderWidth = 10;
    double m_fWaterHeight = 0.08;
    double m_fWaterDensity = 2.0;
    bool m_bShowPercent = true;
    bool m_bShowFree = false;
    bool m_bShowSmallCircle = false;
    bool m_bClockWise = true;
    bool m_bBorderOut = false;
    // The colour in use: each paint sets it to m_objUsedColor1 or m_objUsedColor2 before the
    // shapes are drawn.
    QColor m_objUsedColor{"#1E90FF"};
    QColor m_objFreeColor{100, 100, 100};
    QColor m_objCircleColor{70, 70, 70};
    QColor m_objTextColor{250, 250, 250};
    PercentStyle m_enPercentStyle = PercentStyle_Arc;
    double m_fAlarmValue = 80;
    int m_nPrecision = 1;
    // Consulted when a value or a range is set; painting clamps the shapes regardless.
    bool m_bLimit = true;
    QColor m_objUsedColor1{"#1E90FF"};
    // Equal to m_objUsedColor1 by default, so passing the alarm value shows no change until one of
    // them is set.
    QColor m_objUsedColor2{"#1E90FF"};
    double m_fWavePhase = 0;
    // Its interval is set in the constructor. It runs only to trigger repaints and carries no
    // state of the animation.
    QTimer m_objWaveTimer;
};
