/*
 * Works out the automatic value range of a curve axis. RescaleCurveValueAxis merges the ranges of
 * the visible plottables that use the axis for values, and CurveAutoRange pads the result.
 */
#include "widgets/curveautorange.h"

QCPRange CurveAutoRange(const QCPRange &objValues, double fCurrentSpan)
{
    if (objValues.lower == objValues.upper) {
        const double fCentre = objValues.lower;
        return QCPRange(fCentre - fCurrentSpan / 2.0, fCentre + fCurrentSpan / 2.0);
    }
    // Values from 0 to 100 give a margin of 5 and so the range -5 to 105.
    const double fMargin = objValues.size() * CURVE_AUTO_RANGE_MARGIN;
    return QCPRange(objValues.lower - fMargin, objValues.upper + fMargin);
}

void RescaleCurveValueAxis(QCPAxis *pAxis)
{
    if (pAxis == nullptr)
        return;
    bool bFound = false;
    QCPRange objValues;
    const QList<QCPAbstractPlottable *> lstPlottables = pAxis->plottables();
    for (const QCPAbstractPlottable *pPlottable : lstPlottables) {
        if (!pPlottable->realVisibility() || pPlottable->valueAxis() != pAxis)
            continue;
        bool bHas = false;
        const QCPRange objRange = pPlottable->getValueRange(bHas);
        if (!bHas)
            continue;
        if (bFound) {
            objValues.expand(objRange);
        } else {
            // The first range is taken whole: expanding the default 0 to 0 range would pull zero
            // into every axis.
            objValues = objRange;
            bFound = true;
        }
    }
    if (bFound)
        pAxis->setRange(CurveAutoRange(objValues, pAxis->range().size()));
}
