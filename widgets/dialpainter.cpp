/*
 * Paints the parts that dials have in common, taking positions and texts from the geometry and
 * text helpers. CentreDialSquare has to run before the labels and the pointer, because its
 * transform stays on the painter, whereas the other functions restore the state they change.
 */
#include "widgets/dialpainter.h"

#include "widgets/dialgeometry.h"
#include "widgets/dialtext.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

// The rect is read in the painter's current coordinates, so a rect in widget pixels must be filled
// before CentreDialSquare.
void DrawDialBackground(QPainter *pPainter, const QRect &objRect, const QColor &objBgColor)
{
    if (objBgColor == QColor(Qt::transparent))
        return;
    pPainter->save();
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(objBgColor);
    pPainter->drawRect(objRect);
    pPainter->restore();
}

void CentreDialSquare(QPainter *pPainter, const QWidget *pWidget)
{
    // Translating first keeps the offset in pixels; after the scale it would be multiplied too.
    pPainter->translate(pWidget->width() / 2, pWidget->height() / 2);
    const double fScale = DialScale(pWidget->width(), pWidget->height());
    pPainter->scale(fScale, fScale);
}

void DrawDialLabels(QPainter *pPainter, const QFont &objFont, const QColor &objColor, const DIAL_LABELS_S &stLabels)
{
    pPainter->save();
    pPainter->setPen(objColor);
    // The font passed in only measures; the text is drawn with the painter's current font, so the
    // caller sets the same one beforehand.
    const QFontMetricsF objMetrics(objFont);
    const int nLabels = qMin(stLabels.nMajor, DIAL_MAX_TICKS);
    // Both ends get a label, so 10 major steps draw 11 texts, and nMajor 0 draws just the minimum.
    for (int i = 0; i <= nLabels; ++i) {
        const double fLabel = DialLabelValue(stLabels.fMin, stLabels.fMax, stLabels.nMajor, i);
        const QString strLabel = DialFixedText(fLabel, stLabels.nPrecision);
        const QPointF objAt = DialLabelPoint(stLabels.nStartAngle, stLabels.nEndAngle, stLabels.nMajor, i,
                                             stLabels.fRadius, objMetrics.horizontalAdvance(strLabel),
                                             objMetrics.height());
        pPainter->drawText(objAt, strLabel);
    }
    pPainter->restore();
}

void DrawDialPointer(QPainter *pPainter, const QColor &objColor, double fAngle, double fLength)
{
    pPainter->save();
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(objColor);
    // The long tip lies on +y and a tail of 8 units on the other side, so an angle of 180 points
    // the tip up.
    const QPointF aKite[] = {{-5, 0}, {0, -8}, {5, 0}, {0, fLength}};
    pPainter->rotate(fAngle);
    pPainter->drawConvexPolygon(aKite, 4);
    pPainter->restore();
}
