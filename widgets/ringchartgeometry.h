#pragma once

// Slices, angles and legend texts of the ring chart, apart from the widget.

#include "widgets/ringdata.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringList>

// The colour of slice i: from the list, or the first palette colour past its end.
QColor RingSliceColor(const QList<QColor> &objColors, int nIndex);

// "name,value|name,value|..." as slices; a part without exactly two fields
// is skipped but still counts for the colour index; a value that is not a
// base-10 integer reads 0.
QList<RingData> ParseRingSlices(const QString &strInfos, const QList<QColor> &objColors);

// The share a slice takes of the ring: negative and non-finite values take none.
double RingShare(double fValue);
// The sum of the shares; 1 when there is nothing to share.
double RingTotal(const QList<RingData> &objSlices);
// The span of a slice in sixteenths of a degree, truncated.
int RingSpan16(double fValue, double fTotal);

// "A：25.0%" or, with absolute values, "A：3" (full-width colon).
QString RingLegendText(const QString &strName, double fValue, double fTotal, bool bAbsolute);

// The slice's pie of radius int(90 * scale) around the centre, in pixels.
QPainterPath RingSlicePath(const QPointF &objCentre, double fScale, int nStart16, int nSpan16);

// Pops out the slice under the point and drops the others; true when the
// chart must repaint (a slice under the point, or one dropped back).
bool ApplyRingHover(QList<RingData> &objSlices, const QPointF &objPos, int nHoverOffset);

// One legend line as drawn, in widget pixels.
struct RingLegendLine
{
    QRectF objSwatch;
    QRectF objText;
    QString strText; // elided when the whole text does not fit
    bool bElided = false;
};

// The right half of the chart: title bar and title, then one line per slice.
// Sizes follow the half's scale s = min(width, height) / 200 as in a 200 x
// 200 square, but no text is drawn below a readable size, lines never come
// closer than their text's height, and a text too long for the half is
// elided. Lines past the bottom edge are left out.
struct RingLegendLayout
{
    QRectF objFlag;
    QRectF objTitle;
    QFont objTitleFont;
    QString strTitle;
    bool bTitleElided = false;
    QFont objLegendFont;
    QList<RingLegendLine> objLines;
};

// objTexts: the legend texts in slice order; objBold: which of them are drawn
// bold (the slice under the mouse), since bold text needs more room.
RingLegendLayout LayoutRingLegend(const QSizeF &objSize, bool bShowTitle, int nTitleHeight, const QString &strTitle,
                                  const QFont &objTitleFont, bool bShowLegend, const QFont &objLegendFont,
                                  const QStringList &objTexts, const QList<bool> &objBold);
