#pragma once

// Geometry of a row of tabs that share the row's width equally: the first
// tabs take the odd pixels, so the tabs cover the row without gaps.

#include <QRect>
#include <QSize>

// Tab nIndex of nCount in a row of objRow; empty when the index is outside.
QRect TabRectInRow(const QSize &objRow, int nCount, int nIndex);
// The tab under the horizontal position, -1 outside the row or without tabs.
int TabIndexAt(const QSize &objRow, int nCount, int nX);
// The bar along the foot of a tab that marks the current one.
QRect TabIndicatorRect(const QRect &objTab, int nThickness);
