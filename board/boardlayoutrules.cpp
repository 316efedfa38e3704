/*
 * Computes editor geometry from plain rectangles: one placement fitted to a board, or new corners
 * for a group of frames. The group functions return one corner per frame at the frame's own index
 * and leave sizes alone. Aligning first finds a reference line and then sets each frame against
 * it. Distributing works through a sorted list of indexes, so the frames themselves are never
 * reordered.
 */
#include "board/boardlayoutrules.h"

QRect FitPlaceToBoard(const QRect &objPlace, const QSize &objBoard)
{
    const int W = objBoard.width();
    const int H = objBoard.height();
    int nLeft = objPlace.x();
    int nTop = objPlace.y();
    // These edges are exclusive (x + width), unlike QRect::right(). They are taken before the left
    // and top move, so pulling a corner in changes the size and does not shift the far edge: x -20
    // with width 100 becomes x 0 with width 80.
    int nRight = objPlace.x() + objPlace.width();
    int nBottom = objPlace.y() + objPlace.height();
    if (nLeft < 0)
        nLeft = 0;
    else if (nLeft > W - BOARD_PLACE_EDGE)
        nLeft = W - BOARD_PLACE_EDGE;
    if (nTop < 0)
        nTop = 0;
    else if (nTop > H - BOARD_PLACE_EDGE)
        nTop = H - BOARD_PLACE_EDGE;
    int nWidth = nRight - nLeft;
    int nHeight = nBottom - nTop;
    // On a board 1000 wide, x 990 with width 100 was pulled to 960 and so grew to 130; the cut
    // here leaves 40.
    if (nLeft + nWidth > W)
        nWidth = W - nLeft;
    if (nTop + nHeight > H)
        nHeight = H - nTop;
    return QRect(nLeft, nTop, nWidth, nHeight);
}

QList<QPoint> AlignFramePositions(BOARD_ALIGN_EN enAlign, const QList<QRect> &lstFrames)
{
    QList<QPoint> lstPos;
    if (lstFrames.isEmpty())
        return lstPos;
    int nRef = 0;
    const QRect &objFirst = lstFrames.first();
    switch (enAlign) {
    case BOARD_ALIGN_TOP:
        nRef = objFirst.y();
        for (const QRect &objRect : lstFrames)
            nRef = qMin(nRef, objRect.y());
        break;
    case BOARD_ALIGN_BOTTOM:
        // The -1 makes this the last row inside the frame: y 10 with height 20 gives 29. A frame
        // of height 5 aligned to it gets y 29 - 5 + 1 = 25.
        nRef = objFirst.y() + objFirst.height() - 1;
        for (const QRect &objRect : lstFrames)
            nRef = qMax(nRef, objRect.y() + objRect.height() - 1);
        break;
    case BOARD_ALIGN_LEFT:
        nRef = objFirst.x();
        for (const QRect &objRect : lstFrames)
            nRef = qMin(nRef, objRect.x());
        break;
    case BOARD_ALIGN_RIGHT:
        nRef = objFirst.x() + objFirst.width() - 1;
        for (const QRect &objRect : lstFrames)
            nRef = qMax(nRef, objRect.x() + objRect.width() - 1);
        break;
    case BOARD_ALIGN_HRZMID:
        // The two middle modes follow the first frame alone, while the edge modes search for the
        // outermost edge of the whole group.
        nRef = objFirst.y() + objFirst.height() / 2;
        break;
    case BOARD_ALIGN_VERMID:
        nRef = objFirst.x() + objFirst.width() / 2;
        break;
    }
    for (int i = 0; i < lstFrames.size(); ++i) {
        const QRect &objRect = lstFrames.at(i);
        QPoint objPos = objRect.topLeft();
        switch (enAlign) {
        case BOARD_ALIGN_TOP: objPos.setY(nRef); break;
        case BOARD_ALIGN_BOTTOM: objPos.setY(nRef - objRect.height() + 1); break;
        case BOARD_ALIGN_LEFT: objPos.setX(nRef); break;
        case BOARD_ALIGN_RIGHT: objPos.setX(nRef - objRect.width() + 1); break;
        case BOARD_ALIGN_HRZMID:
            // The first frame defines the line and keeps its corner.
            if (i > 0)
                objPos.setY(nRef - objRect.height() / 2);
            break;
        case BOARD_ALIGN_VERMID:
            if (i > 0)
                objPos.setX(nRef - objRect.width() / 2);
            break;
        }
        lstPos.append(objPos);
    }
    return lstPos;
}

QList<QPoint> DistributeFramePositions(bool bHorizontal, const QList<QRect> &lstFrames)
{
    QList<QPoint> lstPos;
    for (const QRect &objRect : lstFrames)
        lstPos.append(objRect.topLeft());
    const int n = lstFrames.size();
    // Without a third frame nothing lies between the outermost two, and the return also keeps n -
    // 1 from being zero in the step below.
    if (n < 3)
        return lstPos;
    auto fnCentre = [bHorizontal](const QRect &objRect) {
        return bHorizontal ? objRect.x() + objRect.width() / 2 : objRect.y() + objRect.height() / 2;
    };
    // Stable insertion sort of the indexes by centre.
    QList<int> lstOrder;
    for (int i = 0; i < n; ++i) {
        int nAt = lstOrder.size();
        // The strict comparison stops at an equal centre, which is what keeps ties in list order.
        while (nAt > 0 && fnCentre(lstFrames.at(lstOrder.at(nAt - 1))) > fnCentre(lstFrames.at(i)))
            --nAt;
        lstOrder.insert(nAt, i);
    }
    const int c0 = fnCentre(lstFrames.at(lstOrder.first()));
    const int cn = fnCentre(lstFrames.at(lstOrder.last()));
    // Four frames with outer centres 0 and 100 get a step of 33, so the inner centres land on 33
    // and 66 and the last gap takes the remainder, 34.
    const int nStep = (cn - c0) / (n - 1);
    // Only the inner frames move; nIndex leads from the sorted position back to the frame's place
    // in the list.
    for (int i = 1; i < n - 1; ++i) {
        const int nIndex = lstOrder.at(i);
        const QRect &objRect = lstFrames.at(nIndex);
        if (bHorizontal)
            lstPos[nIndex].setX(c0 + i * nStep - objRect.width() / 2);
        else
            lstPos[nIndex].setY(c0 + i * nStep - objRect.height() / 2);
    }
    return lstPos;
}
