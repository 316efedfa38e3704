#pragma once

// A round gauge for rates: an arc ring in three coloured segments, a scale
// whose major ticks take their segment's colour, a kite-shaped pointer, the
// caption with its unit and a seven-segment number display. Value changes
// may glide by a property animation.

#include <QColor>
#include <QEasingCurve>
#include <QWidget>

class QLCDNumber;
class QPropertyAnimation;

class GaugeSpeed : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(double animationValue READ animationValue WRITE setAnimationValue)
    Q_PROPERTY(int precision READ precision WRITE setPrecision)
    Q_PROPERTY(int digitCount READ digitCount WRITE setDigitCount)
    Q_PROPERTY(int scaleMajor READ scaleMajor WRITE setScaleMajor)
    Q_PROPERTY(int scaleMinor READ scaleMinor WRITE setScaleMinor)
    Q_PROPERTY(int startAngle READ startAngle WRITE setStartAngle)
    Q_PROPERTY(int endAngle READ endAngle WRITE setEndAngle)
    Q_PROPERTY(bool animation READ animation WRITE setAnimation)
    Q_PROPERTY(int animationDuration READ animationDuration WRITE setAnimationDuration)
    Q_PROPERTY(QEasingCurve animationType READ animationType WRITE setAnimationType)
    Q_PROPERTY(int ringWidth READ ringWidth WRITE setRingWidth)
    Q_PROPERTY(int ringPercentStart READ ringPercentStart WRITE setRingPercentStart)
    Q_PROPERTY(int ringPercentMid READ ringPercentMid WRITE setRingPercentMid)
    Q_PROPERTY(int ringPercentEnd READ ringPercentEnd WRITE setRingPercentEnd)
    Q_PROPERTY(QColor ringColorStart READ ringColorStart WRITE setRingColorStart)
    Q_PROPERTY(QColor ringColorMid READ ringColorMid WRITE setRingColorMid)
    Q_PROPERTY(QColor ringColorEnd READ ringColorEnd WRITE setRingColorEnd)
    Q_PROPERTY(QColor pointerColor READ pointerColor WRITE setPointerColor)
    Q_PROPERTY(QColor bgColor READ bgColor WRITE setBgColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QString unit READ unit WRITE setUnit)
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit GaugeSpeed(QWidget *parent = nullptr);

    double minValue() const { return m_fMinValue; }
    double maxValue() const { return m_fMaxValue; }
    double value() const { return m_fValue; }
    double animationValue() const { return m_fAnimationValue; }
    int precision() const { return m_nPrecision; }
    int digitCount() const { return m_nDigitCount; }
    int scaleMajor() const { return m_nScaleMajor; }
    int scaleMinor() const { return m_nScaleMinor; }
    int startAngle() const { return m_nStartAngle; }
    int endAngle() const { return m_nEndAngle; }
    bool animation() const { return m_bAnimation; }
    int animationDuration() const { return m_nAnimationDuration; }
    QEasingCurve animationType() const { return m_objAnimationType; }
    int ringWidth() const { return m_nRingWidth; }
    int ringPercentStart() const { return m_nRingPercentStart; }
    int ringPercentMid() const { return m_nRingPercentMid; }
    int ringPercentEnd() const { return m_nRingPercentEnd; }
    QColor ringColorStart() const { return m_objRingColorStart; }
    QColor ringColorMid() const { return m_objRingColorMid; }
    QColor ringColorEnd() const { return m_objRingColorEnd; }
    QColor pointerColor() const { return m_objPointerColor; }
    QColor bgColor() const { return m_objBgColor; }
    QColor textColor() const { return m_objTextColor; }
    QString unit() const { return m_strUnit; }
    QString text() const { return m_strText; }

    // The number display, as the dashboard and the tests see it.
    QLCDNumber *display() const { return m_pLcd; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setRange(double minValue, double maxValue);
    void setRange(int minValue, int maxValue);
    void setMinValue(double minValue);
    void setMaxValue(double maxValue);
    void setValue(double value);
    void setValue(int value);
    void setAnimationValue(double value);
    void setPrecision(int precision);
    void setDigitCount(int digitCount);
    void setScaleMajor(int scaleMajor);
    void setScaleMinor(int scaleMinor);
    void setStartAngle(int startAngle);
    void setEndAngle(int endAngle);
    void setAnimation(bool animation);
    void setAnimationDuration(int animationDuration);
    void setAnimationType(const QEasingCurve &animationType);
    void setRingWidth(int ringWidth);
    void setRingPercentStart(int ringPercentStart);
    void setRingPercentMid(int ringPercentMid);
    void setRingPercentEnd(int ringPercentEnd);
    void setRingColorStart(const QColor &ringColorStart);
    void setRingColorMid(const QColor &ringColorMid);
    void setRingColorEnd(const QColor &ringColorEnd);
    void setPointerColor(const QColor &pointerColor);
    void setBgColor(const QColor &bgColor);
    void setTextColor(const QColor &textColor);
    void setUnit(const QString &unit);
    void setText(const QString &text);

signals:
    void valueChanged(int value);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void checkPercent();

private:
    void pullValueIntoRange();
    // Shows animationValue on the number display, widened to the range's
    // widest text so no digit is cut off.
    void refreshDisplay();
    void drawBg(QPainter *pPainter);
    void drawRing(QPainter *pPainter);
    void drawScale(QPainter *pPainter);
    void drawScaleNum(QPainter *pPainter);
    void drawPointer(QPainter *pPainter);
    void drawText(QPainter *pPainter);

    double m_fMinValue = 0;
    double m_fMaxValue = 100;
    double m_fValue = 0;
    double m_fAnimationValue = 0;
    int m_nPrecision = 2;
    int m_nDigitCount = 5;
    int m_nScaleMajor = 8;
    int m_nScaleMinor = 1;
    int m_nStartAngle = 50;
    int m_nEndAngle = 50;
    bool m_bAnimation = false;
    int m_nAnimationDuration = 800;
    QEasingCurve m_objAnimationType{QEasingCurve::OutQuad};
    int m_nRingWidth = 10;
    int m_nRingPercentStart = 25;
    int m_nRingPercentMid = 50;
    int m_nRingPercentEnd = 25;
    QColor m_objRingColorStart;
    QColor m_objRingColorMid;
    QColor m_objRingColorEnd;
    QColor m_objPointerColor;
    QColor m_objBgColor;
    QColor m_objTextColor;
    QString m_strUnit;
    QString m_strText;

    QPropertyAnimation *m_pAnimation;
    QLCDNumber *m_pLcd;
};
