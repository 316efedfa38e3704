#include "widgets/windowplacement.h"

#include <algorithm>

namespace {

// nStart moved into [nLow, nHigh - nLength], the low end winning when the
// length does not fit.
int KeepInside(int nStart, int nLength, int nLow, int nHigh)
{
    return std::max(nLow, std::min(nStart, nHigh - nLength));
}

} // namespace

QPoint WindowPosOver(const QRect &objOwner, const QSize &objWindow, const QRect &objScreen)
{
    const QPoint objCentre = objOwner.center();
    const int nX = objCentre.x() - (objWindow.width() - 1) / 2;
    const int nY = objCentre.y() - (objWindow.height() - 1) / 2;
    if (!objScreen.isValid())
        return QPoint(nX, nY);
    return QPoint(KeepInside(nX, objWindow.width(), objScreen.left(), objScreen.right() + 1),
                  KeepInside(nY, objWindow.height(), objScreen.top(), objScreen.bottom() + 1));
}
