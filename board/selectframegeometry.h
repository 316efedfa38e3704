#pragma once

// The geometry of a chip's selection frame on the board: where the frame
// sits around its chip, its eight resize handles, and how moves and resizes
// are kept on the board. Pure functions, no widget.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

constexpr int SELECT_FRAME_MARGIN = 5;       // chip inset on every side
constexpr int SELECT_HANDLE_SIZE = 6;
constexpr int SELECT_MOVE_LABEL_SIZE = 35;
constexpr int SELECT_MIN_CHIP_SIZE = 30;
constexpr int SELECT_MIN_LABEL_FRAME_HEIGHT = 70;

enum SELECT_HANDLE_EN {
    SELECT_HANDLE_LEFT = 0,
    SELECT_HANDLE_RIGHT,
    SELECT_HANDLE_TOP,
    SELECT_HANDLE_BOTTOM,
    SELECT_HANDLE_TOP_LEFT,
    SELECT_HANDLE_TOP_RIGHT,
    SELECT_HANDLE_BOTTOM_LEFT,
    SELECT_HANDLE_BOTTOM_RIGHT,
    SELECT_HANDLE_NUM
};

// Frame size around a chip of that size; nLabelHeight > 0 when the frame
// carries the move label (nLabelWidth wide), which sets a minimum height.
QSize SelectFrameSize(const QSize &objChip, int nLabelWidth, int nLabelHeight);

// The 8 handle rectangles in frame coordinates, in SELECT_HANDLE_EN order.
QList<QRectF> SelectHandleRects(const QSize &objChip);

// The first handle containing the point; -1 for none.
int SelectHandleAt(const QList<QRectF> &lstHandles, const QPointF &objPoint);

// Where a moved frame may stand: left and top not below 0, then right and
// bottom edges pulled inside the board (a frame larger than the board ends
// with a negative left or top).
QPoint ClampFramePos(const QPoint &objTarget, const QSize &objFrame, const QSize &objBoard);

struct SELECT_FRAME_GEOMETRY_S
{
    QRect objFrame;
    QRect objChip;
};

// The resize step: (x, y) the wanted frame position, objChip the wanted chip
// size; the result keeps the chip at least 30 x 30 and the frame on the board.
SELECT_FRAME_GEOMETRY_S ResizeFrameGeometry(int x, int y, const QSize &objChip, int nLabelWidth,
                                            int nLabelHeight, const QSize &objBoard);

// The wanted frame position and chip size while handle nHandle is dragged by
// (dx, dy) from the press rectangle (frame left/top, chip size at the press);
// left and top edges follow the current frame position and chip size.
QRect HandleDragTarget(int nHandle, int dx, int dy, const QRect &objPress, const QPoint &objFramePos,
                       const QSize &objChip);
