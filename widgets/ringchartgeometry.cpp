/*
 * Parses slices from text, divides the ring among them by their positive shares, builds and
 * hit-tests their pie areas, and places title and legend in the right half. The span and the
 * legend text both divide by a total and need the same one, from RingTotal, for arc and percentage
 * to agree. ApplyRingHover tests the path stored in each slice, so a slice whose path is still
 * empty is not hit. Nothing is kept between calls; the slice list is the caller's.
 */
#include "widgets/ringchartgeometry.h"

#include "widgets/textfit.h"

#include <QFontMetricsF>
#include <QStringList>
#include <cmath>

QColor RingSliceColor(const QList<QColor> &objColors, int nIndex)
{
    return nIndex >= 0 && nIndex < objColors.size() ? objColors.at(nIndex) : QColor(0, 176, 180);
}

QList<RingData> ParseRingSlices(const QString &strInfos, const QList<QColor> &objColors)
{
    QList<RingData> objSlices;
    const QStringList objParts = strInfos.split('|');
    for (int i = 0; i < objParts.size(); ++i) {
        const QStringList objFields = objParts.at(i).split(',');
        if (objFields.size() != 2)
            continue;
        RingData stSlice;
        stSlice.name = objFields.at(0);
        stSlice.value = objFields.at(1).toInt(nullptr, 10);
        // The colour goes by the part's place in the text, not by the slices kept: in
        // "a,1|bad|c,2" slice c takes colour 2.
        stSlice.color = RingSliceColor(objColors, i);
        objSlices.append(stSlice);
    }
    return objSlices;
}

double RingShare(double fValue)
{
    // NaN already fails the comparison; the finite test is for infinity, which would turn the
    // total infinite and the shares into NaN.
    return std::isfinite(fValue) && fValue > 0 ? fValue : 0;
}

double RingTotal(const QList<RingData> &objSlices)
{
    double fTotal = 0;
    for (const RingData &stSlice : objSlices)
        fTotal += RingShare(stSlice.value);
    // With 1 instead of a zero sum the divisions in RingSpan16 and RingLegendText give 0, not NaN.
    return fTotal < 1e-7 ? 1 : fTotal;
}

int RingSpan16(double fValue, double fTotal)
{
    // The full ring is 100 * 16 * 3.6 = 5760. Seven equal slices get 822 each (822.86 cut), 5754
    // together, so a sliver of the ring can stay open.
    return int(RingShare(fValue) * 100 / fTotal * 16 * 3.6);
}

QString RingLegendText(const QString &strName, double fValue, double fTotal, bool bAbsolute)
{
    if (bAbsolute)
        return QString("%1\uFF1A%2").arg(strName).arg(fValue);
    return QString("%1\uFF1A%2%").arg(strName).arg(RingShare(fValue) * 100 / fTotal, 0, 'f', 1);
}

QPainterPath RingSlicePath(const QPointF &objCentre, double fScale, int nStart16, int nSpan16)
{
    const int nRadius = int(90 * fScale);
    const QRectF objRect(objCentre.x() - nRadius, objCentre.y() - nRadius, 2 * nRadius, 2 * nRadius);
    QPainterPath objPath(objCentre);
    // arcTo first draws a line from the centre to the arc's start, and closing the path adds the
    // other edge of the pie.
    objPath.arcTo(objRect, nStart16 / 16.0, nSpan16 / 16.0);
    objPath.closeSubpath();
    return objPath;
}

bool ApplyRingHover(QList<RingData> &objSlices, const QPointF &objPos, int nHoverOffset)
{
    bool bRepaint = false;
    for (RingData &stSlice : objSlices) {
        if (stSlice.path.contains(objPos)) {
            stSlice.offset = nHoverOffset;
            bRepaint = true;
        } else {
            // Tested before the offset is cleared, so a slice that drops back asks for one repaint
            // and a resting one for none.
            if (stSlice.offset != 0)
                bRepaint = true;
            stSlice.offset = 0;
        }
    }
    return bRepaint;
}

namespace {

constexpr double kRingEdgeMargin = 3; // texts keep off the widget's right edge

// The font at its size scaled by s, not below the readable floor.
QFont ScaledRingFont(const QFont &objFont, double fScale)
{
    QFont objScaled = objFont;
    objScaled.setPixelSize(qMax(TEXT_FIT_MIN_PIXELS, int(std::lround(FontPixelSize(objFont) * fScale))));
    return objScaled;
}

} // namespace

RingLegendLayout LayoutRingLegend(const QSizeF &objSize, bool bShowTitle, int nTitleHeight, const QString &strTitle,
                                  const QFont &objTitleFont, bool bShowLegend, const QFont &objLegendFont,
                                  const QStringList &objTexts, const QList<bool> &objBold)
{
    RingLegendLayout stLayout;
    const QRectF objHalf(objSize.width() / 2, 0, objSize.width() / 2, objSize.height());
    const double s = qMin(objHalf.width(), objHalf.height()) / 200.0;
    const double fRight = objHalf.right() - kRingEdgeMargin;
    double fTitleBottom = 0;
    if (bShowTitle) {
        stLayout.objFlag = QRectF(objHalf.x() + 5 * s, 5 * s, 3 * s, nTitleHeight * s);
        const QFont objFont = ScaledRingFont(objTitleFont, s);
        // Clear of the flag also where the half is small and the gap would close.
        const double fLeft = objHalf.x() + qMax(10 * s, 8 * s + 2);
        const double fHeight = qMax(nTitleHeight * s, QFontMetricsF(objFont).height());
        stLayout.objTitle = QRectF(fLeft, 5 * s, qMax(0.0, fRight - fLeft), fHeight);
        const TEXT_FIT_S stFit = FitTextInBox(strTitle, objFont, QSizeF(stLayout.objTitle.width(), fHeight));
        stLayout.objTitleFont = stFit.objFont;
        stLayout.strTitle = stFit.strText;
        stLayout.bTitleElided = stFit.bElided;
        fTitleBottom = stLayout.objTitle.bottom();
    }
    if (!bShowLegend)
        return stLayout;

    stLayout.objLegendFont = ScaledRingFont(objLegendFont, s);
    QFont objBoldFont = stLayout.objLegendFont;
    objBoldFont.setWeight(QFont::Bold);
    const double fTextHeight = QFontMetricsF(stLayout.objLegendFont).height();
    // The step a 200-unit square would give, but never less than a line of text.
    const double fSquareStep = int((QFontMetricsF(objLegendFont).height() + 5) * s) * s;
    // With s = 1 and a font 15 high the square step is 20 and wins over 17; with s = 0.5 it falls
    // to 5 and the text height decides.
    const double fStep = qMax(fSquareStep, std::ceil(fTextHeight) + 2);
    const double fLineHeight = qMax(18 * s, fTextHeight);
    const double fSwatch = 14 * s;
    const double fFirst = qMax((nTitleHeight + 25) * s, bShowTitle ? fTitleBottom + 2 : 0.0);
    const double fTextLeft = objHalf.x() + 21 * s;
    // The 190-unit cap only matters in a half wider than it is high; otherwise the right margin is
    // the tighter limit.
    const double fTextWidth = qMax(0.0, qMin(190 * s, fRight - fTextLeft));
    for (int i = 0; i < objTexts.size(); ++i) {
        const double fY = fFirst + i * fStep;
        // Later lines lie lower still, so stopping here loses none that would fit, and line i of
        // the layout stays text i.
        if (fY + fLineHeight > objSize.height())
            break;
        RingLegendLine stLine;
        // In a line taller than 18 units the swatch moves down by half the excess: 3 pixels for a
        // height of 24 at s = 1.
        stLine.objSwatch = QRectF(objHalf.x() + 5 * s, fY + (fLineHeight - 18 * s) / 2, fSwatch, fSwatch);
        stLine.objText = QRectF(fTextLeft, fY, fTextWidth, fLineHeight);
        // value(i) gives false past the end, so the bold list may be shorter than the texts.
        const QFont &objFont = objBold.value(i) ? objBoldFont : stLayout.objLegendFont;
        stLine.strText = QFontMetricsF(objFont).elidedText(objTexts.at(i), Qt::ElideRight, fTextWidth);
        stLine.bElided = stLine.strText != objTexts.at(i);
        stLayout.objLines.append(stLine);
    }
    return stLayout;
}
