#pragma once

// A round gauge for rates: an arc ring in three coloured segments, a scale
// whose major ticks take their segment's colour, a kite-shaped pointer, the
// caption with its unit and a seven-segment number display. Value changes
// may glide by a property animation.

#include "widgets/dialgauge.h"

#include <QEasingCurve>

class QLCDNumber;
class QPropertyAnimation;

class GaugeSpeed : public DialGauge
{
    Q_OBJECT
    Q_PROPERTY(double animationValue READ animationValue WRITE setAnimationValue)
    Q_PROPERTY(int digitCount READ digitCount WRITE setDigitCount)
    Q_PROPERTY(int animationDuration READ animationDuration WRITE setAnimationDuration)
    Q_PROPERTY(QEasingCurve animationType READ animationType WRITE setAnimationType)
    Q_PROPERTY(int ringPercentStart READ ringPercentStart WRITE setRingPercentStart)
    Q_PROPERTY(int ringPercentMid READ ringPercentMid WRITE setRingPercentMid)
    Q_PROPERTY(int ringPercentEnd READ ringPercentEnd WRITE setRingPercentEnd)
    Q_PROPERTY(QColor ringColorStart READ ringColorStart WRITE setRingColorStart)
    Q_PROPERTY(QColor ringColorMid READ ringColorMid WRITE setRingColorMid)
    Q_PROPERTY(QColor ringColorEnd READ ringColorEnd WRITE setRingColorEnd)

public:
    explicit GaugeSpeed(QWidget *parent = nullptr);

    double animationValue() const { return m_fAnimationValue; }
    int digitCount() const { return m_nDigitCount; }
    int animationDuration() const { return m_nAnimationDuration; }
    QEasingCurve animationType() const { return m_objAnimationType; }
    int ringPercentStart() const { return m_nRingPercentStart; }
    int ringPercentMid() const { return m_nRingPercentMid; }
    int ringPercentEnd() const { return m_nRingPercentEnd; }
    QColor ringColorStart() const { return m_objRingColorStart; }
    QColor ringColorMid() const { return m_objRingColorMid; }
    QColor ringColorEnd() const { return m_objRingColorEnd; }

    // The number display, as the dashboard and the tests see it.
    QLCDNumber *display() const { return m_pLcd; }

public slots:
    void setAnimationValue(double value);
    void setDigitCount(int digitCount);
    void setAnimationDuration(int animationDuration) { repaintIfChanged(m_nAnimationDuration, animationDuration); }
    void setAnimationType(const QEasingCurve &animationType) { repaintIfChanged(m_objAnimationType, animationType); }
    void setRingPercentStart(int ringPercentStart);
    void setRingPercentMid(int ringPercentMid);
    void setRingPercentEnd(int ringPercentEnd);
    void setRingColorStart(const QColor &ringColorStart) { repaintIfChanged(m_objRingColorStart, ringColorStart); }
    void setRingColorMid(const QColor &ringColorMid) { repaintIfChanged(m_objRingColorMid, ringColorMid); }
    void setRingColorEnd(const QColor &ringColorEnd) { repaintIfChanged(m_objRingColorEnd, ringColorEnd); }

protected:
    void showNewValue(double fOld) override;
    void numberFormatChanged() override;
    void textColorChanged() override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void checkPercent();

private:
    // Shows animationValue on the number display, widened to the range's
    // widest text so no digit is cut off.
    void refreshDisplay();
    void drawRing(QPainter *pPainter);
    void drawScale(QPainter *pPainter);
    void drawScaleNum(QPainter *pPainter);
    void drawPointer(QPainter *pPainter);
    void drawText(QPainter *pPainter);

    double m_fAnimationValue = 0;
    int m_nDigitCount = 5;
    int m_nAnimationDuration = 800;
    QEasingCurve m_objAnimationType{QEasingCurve::OutQuad};
    int m_nRingPercentStart = 25;
    int m_nRingPercentMid = 50;
    int m_nRingPercentEnd = 25;
    QColor m_objRingColorStart;
    QColor m_objRingColorMid;
    QColor m_objRingColorEnd;

    QPropertyAnimation *m_pAnimation;
    QLCDNumber *m_pLcd;
};
