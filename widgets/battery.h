/*
 * Keeps two values apart: the target, held in the range base class, and the shown value, which a
 * timer walks towards it. takeValue is the one place that starts the animation, and updateValue is
 * its tick. The other setters change limits or looks and request a repaint only when the stored
 * property differs. Alarm and step are in value units, while border width and radii are in pixels.
 */
#pragma once

// A painted battery: a rounded outline, a terminal on the right and a fill
// that follows the value in a normal gradient, or in an alarm gradient at or
// below the alarm value. The fill moves towards a new value in steps of
// `step` every 100 ms.

#include <QColor>
#include <QTimer>
#include "widgets/rangevaluewidget.h"

class Battery : public RangeValueWidget
{
    Q_OBJECT
    Q_PROPERTY(double alarmValue READ getAlarmValue WRITE setAlarmValue)
    Q_PROPERTY(double step READ getStep WRITE setStep)
    Q_PROPERTY(int borderWidth READ getBorderWidth WRITE setBorderWidth)
    Q_PROPERTY(int borderRadius READ getBorderRadius WRITE setBorderRadius)
    Q_PROPERTY(int bgRadius READ getBgRadius WRITE setBgRadius)
    Q_PROPERTY(int headRadius READ getHeadRadius WRITE setHeadRadius)
    Q_PROPERTY(QColor borderColorStart READ getBorderColorStart WRITE setBorderColorStart)
    Q_PROPERTY(QColor borderColorEnd READ getBorderColorEnd WRITE setBorderColorEnd)
    Q_PROPERTY(QColor alarmColorStart READ getAlarmColorStart WRITE setAlarmColorStart)
    Q_PROPERTY(QColor alarmColorEnd READ getAlarmColorEnd WRITE setAlarmColorEnd)
    Q_PROPERTY(QColor normalColorStart READ getNormalColorStart WRITE setNormalColorStart)
    Q_PROPERTY(QColor normalColorEnd READ getNormalColorEnd WRITE setNormalColorEnd)

public:
    explicit Battery(QWidget *pParent = nullptr);
    ~Battery() override;

    double getAlarmValue() const { return m_fAlarmValue; }
    double getStep() const { return m_fStep; }
    int getBorderWidth() const { return m_nBorderWidth; }
    int getBorderRadius() const { return m_nBorderRadius; }
    int getBgRadius() const { return m_nBgRadius; }
    int getHeadRadius() const { return m_nHeadRadius; }
    QColor getBorderColorStart() const { return m_objBorderColorStart; }
    QColor getBorderColorEnd() const { return m_objBorderColorEnd; }
    QColor getAlarmColorStart() const { return m_objAlarmColorStart; }
    QColor getAlarmColorEnd() const { return m_objAlarmColorEnd; }
    QColor getNormalColorStart() const { return m_objNormalColorStart; }
    QColor getNormalColorEnd() const { return m_objNormalColorEnd; }

    // The value the fill shows now, on its way to `value`.
    double getShownValue() const { return m_fShownValue; }
    // True from a new target until the tick that reaches it.
    bool isAnimating() const { return m_objTimer.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setAlarmValue(double fAlarmValue);
    void setAlarmValue(int nAlarmValue);
    void setStep(double fStep);
    void setStep(int nStep);
    void setBorderWidth(int nBorderWidth);
    void setBorderRadius(int nBorderRadius);
    void setBgRadius(int nBgRadius);
    void setHeadRadius(int nHeadRadius);
    void setBorderColorStart(const QColor &objColor);
    void setBorderColorEnd(const QColor &objColor);
    void setAlarmColorStart(const QColor &objColor);
    void setAlarmColorEnd(const QColor &objColor);
    void setNormalColorStart(const QColor &objColor);
    void setNormalColorEnd(const QColor &objColor);

signals:
    // Carries the new target after clamping, sent before the fill begins to move; the ticks do not
    // emit it.
    void valueChanged(double value);

protected:
    void takeValue(double fValue) override;
    void paintEvent(QPaintEvent *pEvent) override;

private slots:
    // Timer tick: one step of the shown value and a repaint.
    void updateValue();

private:
    // The three drawing methods are called in this order from paintEvent, and the last relies on
    // what the first stored.
    void drawBorder(QPainter *pPainter);
    void drawBg(QPainter *pPainter);
    void drawHead(QPainter *pPainter);

    // Compared with the shown value, and equality already counts as alarm.
    double m_fAlarmValue = 30;
    // Value units per tick, kept finite and above zero by setStep. At 0.5 every 100 ms the fill
    // moves 5 units a second, so a run from 0 to 100 takes 20 seconds.
    double m_fStep = 0.5;
    int m_nBorderWidth = 5;
    int m_nBorderRadius = 8;
    int m_nBgRadius = 5;
    int m_nHeadRadius = 3;
    // Colours the outline and the top of the terminal; the end colour is used only at the bottom
    // of the terminal.
    QColor m_objBorderColorStart{100, 100, 100};
    QColor m_objBorderColorEnd{80, 80, 80};
    QColor m_objAlarmColorStart{250, 118, 113};
    QColor m_objAlarmColorEnd{204, 38, 38};
    QColor m_objNormalColorStart{50, 205, 51};
    QColor m_objNormalColorEnd{60, 179, 133};

    // Where the fill stands now. It changes only in updateValue, never directly with the target.
    double m_fShownValue = 0;
    // Direction of the current run, fixed when the target is set; it tells the tick on which side
    // of the target it has arrived.
    bool m_bFalling = false;
    // Outline of the latest paint, written by drawBorder and read by drawHead.
    QRectF m_objBatteryRect;
    QTimer m_objTimer;
};
