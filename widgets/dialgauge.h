#pragma once

// What the round gauges share: a value in a range, a scale of major and
// minor ticks between a start and an end angle, a ring, a pointer, colours
// for the background and the texts, a unit and a caption. Each setter
// repaints on a real change; a new value is clamped to the range, emitted
// and handed to the gauge to show, at once or on its way there.

#include "widgets/assignifchanged.h"
#include "widgets/rangevaluewidget.h"

#include <QColor>

#include <functional>

class QPainter;
class QPen;
class QRectF;

class DialGauge : public RangeValueWidget
{
    Q_OBJECT
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(int precision READ precision WRITE setPrecision)
    Q_PROPERTY(int scaleMajor READ scaleMajor WRITE setScaleMajor)
    Q_PROPERTY(int scaleMinor READ scaleMinor WRITE setScaleMinor)
    Q_PROPERTY(int startAngle READ startAngle WRITE setStartAngle)
    Q_PROPERTY(int endAngle READ endAngle WRITE setEndAngle)
    Q_PROPERTY(bool animation READ animation WRITE setAnimation)
    Q_PROPERTY(int ringWidth READ ringWidth WRITE setRingWidth)
    Q_PROPERTY(QColor pointerColor READ pointerColor WRITE setPointerColor)
    Q_PROPERTY(QColor bgColor READ bgColor WRITE setBgColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QString unit READ unit WRITE setUnit)
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    // The getters carry the properties' own names.
    double minValue() const { return m_fMinValue; }
    double maxValue() const { return m_fMaxValue; }
    double value() const { return m_fValue; }
    int precision() const { return m_nPrecision; }
    int scaleMajor() const { return m_nScaleMajor; }
    int scaleMinor() const { return m_nScaleMinor; }
    int startAngle() const { return m_nStartAngle; }
    int endAngle() const { return m_nEndAngle; }
    bool animation() const { return m_bAnimation; }
    int ringWidth() const { return m_nRingWidth; }
    QColor pointerColor() const { return m_objPointerColor; }
    QColor bgColor() const { return m_objBgColor; }
    QColor textColor() const { return m_objTextColor; }
    QString unit() const { return m_strUnit; }
    QString text() const { return m_strText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setPrecision(int precision);
    void setScaleMajor(int scaleMajor);
    void setScaleMinor(int scaleMinor);
    void setStartAngle(int startAngle) { repaintIfChanged(m_nStartAngle, startAngle); }
    void setEndAngle(int endAngle) { repaintIfChanged(m_nEndAngle, endAngle); }
    void setAnimation(bool animation) { repaintIfChanged(m_bAnimation, animation); }
    void setRingWidth(int ringWidth) { repaintIfChanged(m_nRingWidth, ringWidth); }
    void setPointerColor(const QColor &pointerColor) { repaintIfChanged(m_objPointerColor, pointerColor); }
    void setBgColor(const QColor &bgColor) { repaintIfChanged(m_objBgColor, bgColor); }
    void setTextColor(const QColor &textColor);
    void setUnit(const QString &unit) { repaintIfChanged(m_strUnit, unit); }
    void setText(const QString &text) { repaintIfChanged(m_strText, text); }

signals:
    void valueChanged(int value);

protected:
    // The defaults that set the gauges apart.
    struct DIAL_DEFAULTS_S
    {
        int nPrecision;
        int nScaleMajor;
        int nScaleMinor;
        int nAngle;                         // the start and the end angle
        QColor objPointerColor;
        QString strUnit;
        QString strText;
    };
    DialGauge(const DIAL_DEFAULTS_S &stDefaults, QWidget *parent);

    void takeValue(double value) override;
    void rangeTaken() override { numberFormatChanged(); }
    // The value, clamped and emitted, is to be shown; fOld is the one before.
    virtual void showNewValue(double fOld) = 0;
    // The range or the precision changed; a gauge with a number display
    // shows it anew.
    virtual void numberFormatChanged() {}
    // The text colour changed, before the repaint.
    virtual void textColorChanged() {}

    // Stores a property and repaints, for a real change only.
    template <typename T>
    void repaintIfChanged(T &objMember, const T &objValue)
    {
        if (AssignIfChanged(objMember, objValue))
            update();
    }

    void drawBg(QPainter *pPainter);
    // The scale's ticks from the start angle on, each a line outward from
    // the origin at the given radii: major ticks 1.5 wide, minor ones 0.5,
    // in a round-capped pen of objColor. fnMajorPen may recolour the pen at
    // each major tick (nMajor counting them from 0, of nSteps ticks in all);
    // the minor ticks after it keep that colour.
    struct DIAL_TICKS_S
    {
        QColor objColor;
        int nMajorFrom;
        int nMajorTo;
        int nMinorFrom;
        int nMinorTo;
    };
    void drawTicks(QPainter *pPainter, const DIAL_TICKS_S &stTicks,
                   const std::function<void(int nSteps, int nMajor, QPen &objPen)> &fnMajorPen = nullptr);
    // One line of text in the text colour and a default font of the pixel
    // size, centred in objRect.
    void drawCaption(QPainter *pPainter, int nPixelSize, const QRectF &objRect, const QString &strText);

    int m_nPrecision;
    int m_nScaleMajor;
    int m_nScaleMinor;
    int m_nStartAngle;
    int m_nEndAngle;
    bool m_bAnimation = false;
    int m_nRingWidth = 10;
    QColor m_objPointerColor;
    QColor m_objBgColor{Qt::transparent};
    QColor m_objTextColor{50, 50, 50};
    QString m_strUnit;
    QString m_strText;
};
