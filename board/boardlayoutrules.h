#pragma once

// Geometry rules of the board editor: how a stored placement is fitted to
// the board, and where align and distribute commands put the frames. Pure
// functions over rectangles, no widget.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// A placement never starts closer than this to the board's right or bottom
// edge, so a chip stays reachable.
constexpr int BOARD_PLACE_EDGE = 40;

enum BOARD_ALIGN_EN {
    BOARD_ALIGN_TOP = 0,
    BOARD_ALIGN_BOTTOM,
    BOARD_ALIGN_LEFT,
    BOARD_ALIGN_RIGHT,
    BOARD_ALIGN_HRZMID,     // centre lines level with the first frame's
    BOARD_ALIGN_VERMID,     // centre lines under the first frame's
};

// The chip rectangle for a placement on a board of that size: left and top
// pulled into 0 .. size - 40 keeping the right and bottom edges, then the
// right and bottom edges cut at the board edge.
QRect FitPlaceToBoard(const QRect &objPlace, const QSize &objBoard);

// New top-left corners of the frames, in their order, for an align command.
// Bottom and right edges are inclusive; halves are integer divisions.
QList<QPoint> AlignFramePositions(BOARD_ALIGN_EN enAlign, const QList<QRect> &lstFrames);

// New top-left corners, in the frames' order, that space the centres
// evenly between the outermost two (ordered by centre, ties kept in list
// order); the step is an integer division. Fewer than three frames stay.
QList<QPoint> DistributeFramePositions(bool bHorizontal, const QList<QRect> &lstFrames);
