#pragma once

// Colours of the drop-down chip's list of entries. The list opens as a
// window of its own above the board, so it cannot show through to the
// board: it takes the chip's colours made opaque, keeps its text readable
// on them, and marks the entry under the mouse by swapping the two.

#include <QColor>

struct CHIP_POPUP_COLORS_S
{
    QColor objText;
    QColor objBack;
    QColor objSelectedText;
    QColor objSelectedBack;
};

// The contrast ratio of two opaque colours, 1 (same) to 21 (black on white).
double ColorContrast(const QColor &objA, const QColor &objB);

// objText and objBack as the chip uses them; a back colour that is not
// opaque is taken as laid over white, and a text colour that reads poorly
// on the result (contrast below 3) gives way to black or white.
CHIP_POPUP_COLORS_S ChipPopupColors(const QColor &objText, const QColor &objBack);
