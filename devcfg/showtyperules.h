#pragma once

// Which display types suit a data point, from its transmission type and its
// size in registers, and which of them a curve can draw. The data tables
// offer and correct display types with these; the curve windows refuse
// points that cannot be plotted.

#include <QList>

// The display types a transmission type allows, in the order a picker lists
// them; empty for an unknown transmission type.
QList<int> GetValidShowTypes(quint16 nSize, int nPrtcType);

// True, with nValidType = nShowType, when the display type is allowed.
// Otherwise false, with nValidType the first allowed type, or nShowType
// itself when the transmission type allows none.
bool CheckShowType(int nSize, int nPrtcType, int nShowType, int &nValidType);

// False for the display types whose values are no number on a time axis.
bool IsCurveSupported(int nShowType);
