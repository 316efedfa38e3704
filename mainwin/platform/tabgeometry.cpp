/*
 * Splits a row's width into tab rectangles with integer arithmetic. Hit testing asks TabRectInRow
 * too, so it agrees with what is drawn from the same rectangles.
 */
#include "mainwin/platform/tabgeometry.h"

QRect TabRectInRow(const QSize &objRow, int nCount, int nIndex)
{
    if (nCount <= 0 || nIndex < 0 || nIndex >= nCount || objRow.width() <= 0)
        return QRect();
    const int nWidth = objRow.width();
    const int nBase = nWidth / nCount;
    const int nExtra = nWidth % nCount;
    // Each wider tab before this one shifts it by a pixel: 100 pixels for 3 tabs give lefts 0, 34,
    // 67 and widths 34, 33, 33.
    const int nLeft = nIndex * nBase + qMin(nIndex, nExtra);
    const int nTabWidth = nBase + (nIndex < nExtra ? 1 : 0);
    return QRect(nLeft, 0, nTabWidth, objRow.height());
}

int TabIndexAt(const QSize &objRow, int nCount, int nX)
{
    for (int i = 0; i < nCount; ++i) {
        const QRect objTab = TabRectInRow(objRow, nCount, i);
        // right() is the last pixel inside, so neighbours do not overlap.
        if (nX >= objTab.left() && nX <= objTab.right())
            return i;
    }
    return -1;
}

QRect TabIndicatorRect(const QRect &objTab, int nThickness)
{
    if (objTab.isEmpty() || nThickness <= 0)
        return QRect();
    const int nHeight = qMin(nThickness, objTab.height());
    return QRect(objTab.left(), objTab.bottom() + 1 - nHeight, objTab.width(), nHeight);
}
