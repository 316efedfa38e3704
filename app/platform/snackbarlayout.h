#pragma once

// Where a toast's text sits in its box and the box in its parent, without a
// widget, so the look can be checked with numbers. The box is as wide as
// its longest line allows and never taller than the parent: a notice shown
// over a thin band (the main window's 70 px title band) keeps a gap to the
// band's top edge, narrowing its padding and then widening before it drops
// the lines that cannot fit, the last one kept ending in an ellipsis.

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

struct SNACKBAR_LAYOUT_S
{
    QSize objBox;          // the box when it stands fully in
    int nStandingTop = 0;  // its top edge in the parent when fully in
    int nPaddingX = 0;     // between the box's sides and the text
    int nPaddingY = 0;     // between the box's top or bottom and the text
    int nLineStep = 0;     // from one line's top to the next one's
    QStringList lstLines;  // the text as drawn, one entry per line
};

// The box and lines of strText drawn in objFont over a parent of size objParent.
SNACKBAR_LAYOUT_S LayOutSnackbar(const QFont &objFont, const QString &strText, const QSize &objParent);

// Where a box of objBox stands by an anchor (a rectangle of the parent the
// notice is about): centred under it, or over it when there is no room
// below, moved as little as needed to lie inside the parent.
QPoint AnchoredSnackbarPos(const QSize &objBox, const QRect &objAnchor, const QSize &objParent);
