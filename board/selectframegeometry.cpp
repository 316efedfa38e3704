/*
 * Pure geometry for the selection frame around a chip: frame size, handle squares, hit test, and
 * the limits for moving and resizing on the board. In a resize, HandleDragTarget turns a mouse
 * offset into a wanted frame position and chip size, which ResizeFrameGeometry can then fit to the
 * board. Nothing here keeps state or touches a widget.
 */
#include "board/selectframegeometry.h"

#include <QtGlobal>

namespace {
int LabelMinHeight(int nLabelHeight)
{
    return qMax(SELECT_MIN_LABEL_FRAME_HEIGHT, nLabelHeight);
}
} // namespace

QSize SelectFrameSize(const QSize &objChip, int nLabelWidth, int nLabelHeight)
{
    int nHeight = objChip.height() + 2 * SELECT_FRAME_MARGIN;
    if (nLabelHeight > 0)
        nHeight = qMax(nHeight, LabelMinHeight(nLabelHeight));
    return QSize(objChip.width() + 2 * SELECT_FRAME_MARGIN + nLabelWidth, nHeight);
}

QList<QRectF> SelectHandleRects(const QSize &objChip)
{
    const int W = objChip.width() + 2 * SELECT_FRAME_MARGIN;
    const int H = objChip.height() + 2 * SELECT_FRAME_MARGIN;
    const int S = SELECT_HANDLE_SIZE;
    const int nHalf = S / 2;
    // The order is left, right, top, bottom, then the four corners. SelectHandleAt returns the
    // index in this list, so the order must agree with the SELECT_HANDLE constants used in
    // HandleDragTarget.
    const QPoint arrCorners[SELECT_HANDLE_NUM] = {
        {0, H / 2 - nHalf},     {W - S, H / 2 - nHalf}, {W / 2 - nHalf, 0}, {W / 2 - nHalf, H - S},
        {0, 0},                 {W - S, 0},             {0, H - S},         {W - S, H - S},
    };
    QList<QRectF> lstRects;
    for (const QPoint &objCorner : arrCorners)
        lstRects.append(QRectF(objCorner, QSizeF(S, S)));
    return lstRects;
}

int SelectHandleAt(const QList<QRectF> &lstHandles, const QPointF &objPoint)
{
    for (int i = 0; i < lstHandles.size(); ++i) {
        // On a small chip the squares can overlap; the first hit wins, so a side handle goes
        // before a corner.
        if (lstHandles.at(i).contains(objPoint))
            return i;
    }
    return -1;
}

QPoint ClampFramePos(const QPoint &objTarget, const QSize &objFrame, const QSize &objBoard)
{
    int nLeft = qMax(objTarget.x(), 0);
    int nTop = qMax(objTarget.y(), 0);
    // A frame 30 wide aimed at x 90 on a board 100 wide lands at 70.
    if (nLeft + objFrame.width() > objBoard.width())
        nLeft = objBoard.width() - objFrame.width();
    if (nTop + objFrame.height() > objBoard.height())
        nTop = objBoard.height() - objFrame.height();
    return QPoint(nLeft, nTop);
}

SELECT_FRAME_GEOMETRY_S ResizeFrameGeometry(int x, int y, const QSize &objChip, int nLabelWidth,
                                            int nLabelHeight, const QSize &objBoard)
{
    const int M2 = 2 * SELECT_FRAME_MARGIN;
    const int MIN = SELECT_MIN_CHIP_SIZE;
    const int L = nLabelWidth;
    const int PW = objBoard.width();
    const int PH = objBoard.height();
    int w = objChip.width();
    int h = objChip.height();

    int nx = qMax(x, 0);
    // The part beyond the left edge is taken off the width, so the right edge stays put: x -15
    // with width 80 becomes x 0 with width 65.
    if (x < 0)
        w += x;
    int ny = qMax(y, 0);
    if (y < 0)
        h += y;
    w = qMax(w, MIN);
    h = qMax(h, MIN);

    // With less than the minimum left before the board's edge the frame is
    // pulled back so a minimum-sized chip fits, and the chip takes that size.
    if (nx + w + L + M2 > PW) {
        // The chip width that still fits: board 200, margins and label 20, x 150 leaves 30.
        const int r = PW - M2 - L - nx;
        if (r >= MIN) {
            w = r;
        } else {
            nx = PW - MIN - M2 - L;
            w = MIN;
            if (nx < 0)
                nx = 0;
        }
    }
    if (ny + h + M2 > PH) {
        const int r = PH - M2 - ny;
        if (r >= MIN) {
            h = r;
        } else {
            ny = PH - MIN - M2;
            h = MIN;
            if (ny < 0)
                ny = 0;
        }
    }
    w = qMax(w, MIN);
    h = qMax(h, MIN);

    int nFrameHeight = h + M2;
    if (nLabelHeight > 0)
        nFrameHeight = qMax(nFrameHeight, LabelMinHeight(nLabelHeight) + M2);

    SELECT_FRAME_GEOMETRY_S stGeo;
    stGeo.objFrame = QRect(nx, ny, w + L + M2, nFrameHeight);
    stGeo.objChip = QRect(nx + SELECT_FRAME_MARGIN, ny + SELECT_FRAME_MARGIN, w, h);
    return stGeo;
}

// Returns a mixed rectangle: the position is the frame's, the size is the chip's. Dragging the
// left or top edge changes position and size together, so the opposite edge stays: frame x 100,
// chip width 50 and dx -10 give x 90 and width 60. Those edges start from objFramePos and objChip,
// while right and bottom add to the size in objPress.
QRect HandleDragTarget(int nHandle, int dx, int dy, const QRect &objPress, const QPoint &objFramePos,
                       const QSize &objChip)
{
    const int rx = objPress.x(), ry = objPress.y(), rw = objPress.width(), rh = objPress.height();
    const int fx = objFramePos.x(), fy = objFramePos.y();
    const int cw = objChip.width(), ch = objChip.height();
    switch (nHandle) {
    case SELECT_HANDLE_LEFT: return QRect(fx + dx, ry, cw - dx, rh);
    case SELECT_HANDLE_RIGHT: return QRect(rx, ry, rw + dx, rh);
    case SELECT_HANDLE_TOP: return QRect(rx, fy + dy, rw, ch - dy);
    case SELECT_HANDLE_BOTTOM: return QRect(rx, ry, rw, rh + dy);
    case SELECT_HANDLE_TOP_LEFT: return QRect(fx + dx, fy + dy, cw - dx, ch - dy);
    case SELECT_HANDLE_TOP_RIGHT: return QRect(fx, fy + dy, rw + dx, ch - dy);
    case SELECT_HANDLE_BOTTOM_LEFT: return QRect(fx + dx, fy, cw - dx, rh + dy);
    case SELECT_HANDLE_BOTTOM_RIGHT: return QRect(fx, fy, rw + dx, rh + dy);
    // An index that is no handle, such as -1 from SelectHandleAt, leaves place and size unchanged.
    default: return QRect(fx, fy, cw, ch);
    }
}
