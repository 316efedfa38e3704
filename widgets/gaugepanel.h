#pragma once

// A round dial: a coloured arc ring, a scale of major and minor ticks with
// labels, a kite-shaped pointer, the value with its unit and a caption. The
// pointer jumps to a new value or walks to it in steps every 100 ms.

#include <QColor>
#include <QWidget>

class QTimer;

class GaugePanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(int precision READ precision WRITE setPrecision)
    Q_PROPERTY(int scalePrecision READ scalePrecision WRITE setScalePrecision)
    Q_PROPERTY(int scaleMajor READ scaleMajor WRITE setScaleMajor)
    Q_PROPERTY(int scaleMinor READ scaleMinor WRITE setScaleMinor)
    Q_PROPERTY(int startAngle READ startAngle WRITE setStartAngle)
    Q_PROPERTY(int endAngle READ endAngle WRITE setEndAngle)
    Q_PROPERTY(bool animation READ animation WRITE setAnimation)
    Q_PROPERTY(double animationStep READ animationStep WRITE setAnimationStep)
    Q_PROPERTY(int ringWidth READ ringWidth WRITE setRingWidth)
    Q_PROPERTY(QColor ringColor READ ringColor WRITE setRingColor)
    Q_PROPERTY(QColor scaleColor READ scaleColor WRITE setScaleColor)
    Q_PROPERTY(QColor pointerColor READ pointerColor WRITE setPointerColor)
    Q_PROPERTY(QColor bgColor READ bgColor WRITE setBgColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QString unit READ unit WRITE setUnit)
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit GaugePanel(QWidget *parent = nullptr);
    ~GaugePanel() override;

    double minValue() const { return m_fMinValue; }
    double maxValue() const { return m_fMaxValue; }
    double value() const { return m_fValue; }
    int precision() const { return m_nPrecision; }
    int scalePrecision() const { return m_nScalePrecision; }
    int scaleMajor() const { return m_nScaleMajor; }
    int scaleMinor() const { return m_nScaleMinor; }
    int startAngle() const { return m_nStartAngle; }
    int endAngle() const { return m_nEndAngle; }
    bool animation() const { return m_bAnimation; }
    double animationStep() const { return m_fAnimationStep; }
    int ringWidth() const { return m_nRingWidth; }
    QColor ringColor() const { return m_objRingColor; }
    QColor scaleColor() const { return m_objScaleColor; }
    QColor pointerColor() const { return m_objPointerColor; }
    QColor bgColor() const { return m_objBgColor; }
    QColor textColor() const { return m_objTextColor; }
    QString unit() const { return m_strUnit; }
    QString text() const { return m_strText; }

    // The value the pointer and the value text show now.
    double shownValue() const { return m_fShownValue; }
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setRange(double minValue, double maxValue);
    void setRange(int minValue, int maxValue);
    void setMinValue(double minValue);
    void setMaxValue(double maxValue);
    void setValue(double value);
    void setValue(int value);
    void setPrecision(int precision);
    void setScalePrecision(int scalePrecision);
    void setScaleMajor(int scaleMajor);
    void setScaleMinor(int scaleMinor);
    void setStartAngle(int startAngle);
    void setEndAngle(int endAngle);
    void setAnimation(bool animation);
    void setAnimationStep(double animationStep);
    void setRingWidth(int ringWidth);
    void setRingColor(const QColor &ringColor);
    void setScaleColor(const QColor &scaleColor);
    void setPointerColor(const QColor &pointerColor);
    void setBgColor(const QColor &bgColor);
    void setTextColor(const QColor &textColor);
    void setUnit(const QString &unit);
    void setText(const QString &text);

signals:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void updateValue();

private:
    void pullValueIntoRange();
    void drawBg(QPainter *pPainter);
    void drawRing(QPainter *pPainter);
    void drawScale(QPainter *pPainter);
    void drawScaleNum(QPainter *pPainter);
    void drawPointer(QPainter *pPainter);
    void drawValue(QPainter *pPainter);

    double m_fMinValue = 0;
    double m_fMaxValue = 100;
    double m_fValue = 0;
    int m_nPrecision = 0;
    int m_nScalePrecision = 0;
    int m_nScaleMajor = 10;
    int m_nScaleMinor = 5;
    int m_nStartAngle = 45;
    int m_nEndAngle = 45;
    bool m_bAnimation = false;
    double m_fAnimationStep = 0.5;
    int m_nRingWidth = 10;
    QColor m_objRingColor;
    QColor m_objScaleColor;
    QColor m_objPointerColor;
    QColor m_objBgColor;
    QColor m_objTextColor;
    QString m_strUnit;
    QString m_strText;

    double m_fShownValue = 0;
    bool m_bFalling = false;
    QTimer *m_pTimer;
};
