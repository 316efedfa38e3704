/*
 * Computes the colour, label and geometry of a value bar without painting or keeping state. Both
 * directions set aside fText pixels of the length for the label and scale the value over the rest,
 * so the label can travel at the end of the fill and still fit when the bar is full. Without label
 * space no label box is set.
 */
#include "widgets/colorbarlayout.h"

#include <QtGlobal>

QColor ColorBarFillColor(double fValue, double fAlarm, const QColor &objColor1, const QColor &objColor2)
{
    // A value equal to the alarm still gets the first colour.
    return fValue > fAlarm ? objColor2 : objColor1;
}

QString ColorBarLabel(double fValue, double fMin, double fMax, int nPrecision, bool bTrueValue)
{
    if (bTrueValue)
        return QString("%1").arg(fValue, 0, 'f', nPrecision);
    // The share of the range, not of the maximum: 30 in a range of 20 to 40 is 50%. The last
    // percent sign has no digit after it, so arg leaves it as text.
    return QString("%1%").arg((fValue - fMin) * 100 / (fMax - fMin), 0, 'f', nPrecision);
}

ColorBarLayout HorizontalColorBar(double fWidth, double fHeight, double fText, double fValue,
                                  double fMin, double fMax, int nStep)
{
    ColorBarLayout stLayout;
    const double fSpan = fWidth - fText;
    // With width 200, label 40 and 50 in a range of 0 to 100, the span is 160, the fill 80 long
    // and the label box x 80 to 120.
    const double fLength = (qBound(fMin, fValue, fMax) - fMin) * fSpan / (fMax - fMin);
    stLayout.objBackground = QRectF(0, 0, fSpan, fHeight);
    stLayout.objFill = QRectF(0, 0, fLength, fHeight);
    if (fText > 0)
        stLayout.objLabelBox = QRectF(fLength, 0, fText, fHeight);
    // A step of zero or less means no separators and avoids the division.
    const int nCount = nStep > 0 ? int(fSpan / nStep) : 0;
    if (nCount > 0) {
        const double fGap = fSpan / nCount;
        // The first line sits one gap after x = 5 and x is truncated at each
        // line, so the lines may run a little past the background's end.
        double fX = 5;
        for (int i = 0; i < nCount; ++i) {
            stLayout.objSeparators.append(QLineF(fX + fGap, 1, fX + fGap, fHeight - 1));
            fX = int(fX + fGap);
        }
    }
    return stLayout;
}

ColorBarLayout VerticalColorBar(double fWidth, double fHeight, double fText, double fValue,
                                double fMin, double fMax, int nStep)
{
    ColorBarLayout stLayout;
    const double fSpan = fHeight - fText;
    // y grows downwards, so the fill's top is measured up from the bottom edge. With height 200,
    // label 40 and 25 of 0 to 100, the fill covers y 160 to 200 and the label 120 to 160; at the
    // maximum the label starts at 0.
    const double fTop = fHeight - (qBound(fMin, fValue, fMax) - fMin) * fSpan / (fMax - fMin);
    stLayout.objBackground = QRectF(0, fText, fWidth, fSpan);
    stLayout.objFill = QRectF(0, fTop, fWidth, fHeight - fTop);
    if (fText > 0)
        stLayout.objLabelBox = QRectF(0, fTop - fText, fWidth, fText);
    if (nStep > 0) {
        const int nCount = int(fSpan / nStep - 1);
        if (nCount > 0) {
            const double fGap = fSpan / nCount;
            // Counted from the bottom edge, one gap below it first.
            double fY = fHeight;
            for (int i = 0; i < nCount; ++i) {
                stLayout.objSeparators.append(QLineF(0, fY + fGap, fWidth, fY + fGap));
                fY = int(fY - fGap);
            }
        }
    }
    return stLayout;
}
