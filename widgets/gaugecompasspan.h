/*
 * Declares a widget whose state is a value, a precision, a border width and a set of colours, all
 * open to Qt's property system. The inline getters hand back the stored fields, while the setters
 * are slots, so signals can drive them directly. Painting is split into one step per part of the
 * picture, and each step takes the painter as an argument.
 */
#pragma once

// A painted compass: a round face with a border, dots and letters at the
// cardinal points, a ring pointer with an arrowhead turned to the heading,
// the heading in degrees and the nearest of eight direction names.

#include <QColor>
#include <QPainterPath>
#include <QWidget>

class GaugeCompassPan : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(int precision READ precision WRITE setPrecision)
    Q_PROPERTY(QColor bgColor READ bgColor WRITE setBgColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(int borderWidth READ borderWidth WRITE setBorderWidth)
    Q_PROPERTY(QColor northDotColor READ northDotColor WRITE setNorthDotColor)
    Q_PROPERTY(QColor otherDotColor READ otherDotColor WRITE setOtherDotColor)
    Q_PROPERTY(QColor pointerColor READ pointerColor WRITE setPointerColor)

public:
    explicit GaugeCompassPan(QWidget *parent = nullptr);

    double value() const { return m_fValue; }
    int precision() const { return m_nPrecision; }
    QColor bgColor() const { return m_objBgColor; }
    QColor textColor() const { return m_objTextColor; }
    QColor borderColor() const { return m_objBorderColor; }
    int borderWidth() const { return m_nBorderWidth; }
    QColor northDotColor() const { return m_objNorthDotColor; }
    QColor otherDotColor() const { return m_objOtherDotColor; }
    QColor pointerColor() const { return m_objPointerColor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setValue(double value);
    void setPrecision(int precision);
    void setBgColor(const QColor &bgColor);
    void setTextColor(const QColor &textColor);
    void setBorderColor(const QColor &borderColor);
    void setBorderWidth(int borderWidth);
    void setNorthDotColor(const QColor &northDotColor);
    void setOtherDotColor(const QColor &otherDotColor);
    void setPointerColor(const QColor &pointerColor);

signals:
    // The value property has no NOTIFY clause, so the property system knows nothing of this signal
    // and a listener has to connect to it by itself.
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF faceRect() const;
    // Qt lets a widget be painted only during its paint event, and one device takes one active
    // painter at a time, so a drawing step should use the painter it is given and not open
    // another.
    void drawFace(QPainter *pPainter);
    void drawDots(QPainter *pPainter);
    void drawLetters(QPainter *pPainter);
    void drawPointer(QPainter *pPainter);
    void drawHeading(QPainter *pPainter);

    double m_fValue = 0;
    int m_nPrecision = 0;
    // Unlike the numbers, the colours have no default here: a QColor stays invalid until it is
    // assigned.
    QColor m_objBgColor;
    QColor m_objTextColor;
    QColor m_objBorderColor;
    int m_nBorderWidth = 5;
    QColor m_objNorthDotColor;
    QColor m_objOtherDotColor;
    QColor m_objPointerColor;

    // The pointer's shapes never change, only its turn: built once.
    QPainterPath m_objPointerRing;
    QPainterPath m_objPointerArrow;
};
