#pragma once

// A round dial: a coloured arc ring, a scale of major and minor ticks with
// labels, a kite-shaped pointer, the value with its unit and a caption. The
// pointer jumps to a new value or walks to it in steps every 100 ms.

#include "widgets/dialgauge.h"

class QTimer;

class GaugePanel : public DialGauge
{
    Q_OBJECT
    Q_PROPERTY(int scalePrecision READ scalePrecision WRITE setScalePrecision)
    Q_PROPERTY(double animationStep READ animationStep WRITE setAnimationStep)
    Q_PROPERTY(QColor ringColor READ ringColor WRITE setRingColor)
    Q_PROPERTY(QColor scaleColor READ scaleColor WRITE setScaleColor)

public:
    explicit GaugePanel(QWidget *parent = nullptr);
    ~GaugePanel() override;

    int scalePrecision() const { return m_nScalePrecision; }
    double animationStep() const { return m_fAnimationStep; }
    QColor ringColor() const { return m_objRingColor; }
    QColor scaleColor() const { return m_objScaleColor; }

    // The value the pointer and the value text show now.
    double shownValue() const { return m_fShownValue; }
    bool isAnimating() const;

public slots:
    void setScalePrecision(int scalePrecision);
    void setAnimationStep(double animationStep) { repaintIfChanged(m_fAnimationStep, animationStep); }
    void setRingColor(const QColor &ringColor) { repaintIfChanged(m_objRingColor, ringColor); }
    void setScaleColor(const QColor &scaleColor) { repaintIfChanged(m_objScaleColor, scaleColor); }

protected:
    void showNewValue(double fOld) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void updateValue();

private:
    void drawRing(QPainter *pPainter);
    void drawScale(QPainter *pPainter);
    void drawScaleNum(QPainter *pPainter);
    void drawPointer(QPainter *pPainter);
    void drawValue(QPainter *pPainter);

    int m_nScalePrecision = 0;
    double m_fAnimationStep = 0.5;
    QColor m_objRingColor;
    QColor m_objScaleColor;

    double m_fShownValue = 0;
    bool m_bFalling = false;
    QTimer *m_pTimer;
};
