#pragma once

// The hue and brightness field of the colour dialog: hue runs from left to
// right, brightness from the top down. Pressing or dragging with the left
// button picks the colour under the pointer; a drag beyond the edges keeps
// picking along the edge.

#include <QColor>
#include <QImage>
#include <QWidget>

class ColorPickerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ColorPickerWidget(QWidget *pParent = nullptr);

    QColor color() const { return m_objColor; }
    // The field as drawn, exactly the widget's size.
    const QImage &image() const { return m_objImage; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Rebuilds the field for the current size.
    void createColorImage();

signals:
    void colorPicked(QColor color);

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;

private:
    QColor colorAt(const QPoint &objPos) const;
    void pickAt(const QPoint &objPos);
    void drawField(QPainter &objPainter) const;
    void drawFrame(QPainter &objPainter) const;

    QColor m_objColor = Qt::red;
    QImage m_objImage;
};
