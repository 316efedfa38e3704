/*
 * Shows a colour field and reports the colour under the pointer. Each resize renders the field
 * once into an image, which painting then only copies. Picking does not read that image but asks
 * the same colour rule for the point, so both agree as long as they use the same size.
 */
#include "widgets/colorpickerwidget.h"

#include "widgets/colorrules.h"

#include <QMouseEvent>
#include <QPainter>

ColorPickerWidget::ColorPickerWidget(QWidget *pParent) : QWidget(pParent)
{
}

QSize ColorPickerWidget::sizeHint() const
{
    return {360, 200};
}

QSize ColorPickerWidget::minimumSizeHint() const
{
    return {200, 150};
}

void ColorPickerWidget::createColorImage()
{
    const QSize objSize = size();
    m_objImage = QImage(objSize, QImage::Format_RGB32);
    for (int y = 0; y < objSize.height(); ++y) {
        // RGB32 holds one QRgb per pixel, so a row can be written directly.
        auto *pLine = reinterpret_cast<QRgb *>(m_objImage.scanLine(y));
        for (int x = 0; x < objSize.width(); ++x)
            pLine[x] = HsvFieldColorAt(QPoint(x, y), objSize).rgb();
    }
    update();
}

QColor ColorPickerWidget::colorAt(const QPoint &objPos) const
{
    return HsvFieldColorAt(objPos, size());
}

void ColorPickerWidget::pickAt(const QPoint &objPos)
{
    // Stored before the signal, so a slot that asks color() gets the new one.
    m_objColor = colorAt(objPos);
    update();
    emit colorPicked(m_objColor);
}

void ColorPickerWidget::mousePressEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        pickAt(pEvent->pos());
}

void ColorPickerWidget::mouseMoveEvent(QMouseEvent *pEvent)
{
    // In a move event button() is empty; the held buttons are in buttons().
    if (pEvent->buttons() & Qt::LeftButton)
        pickAt(pEvent->pos());
}

void ColorPickerWidget::resizeEvent(QResizeEvent *)
{
    createColorImage();
}

void ColorPickerWidget::paintEvent(QPaintEvent *)
{
    QPainter objPainter(this);
    objPainter.setRenderHint(QPainter::Antialiasing);
    drawField(objPainter);
    drawFrame(objPainter);
}

void ColorPickerWidget::drawField(QPainter &objPainter) const
{
    objPainter.drawImage(rect(), m_objImage);
}

void ColorPickerWidget::drawFrame(QPainter &objPainter) const
{
    objPainter.setPen(QPen(Qt::black, 1));
    objPainter.setBrush(Qt::NoBrush);
    // The outline reaches one pixel past the given size, so a full-size rectangle would lose its
    // right and bottom edges.
    objPainter.drawRect(0, 0, width() - 1, height() - 1);
}
