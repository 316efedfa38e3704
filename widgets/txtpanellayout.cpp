#include "widgets/txtpanellayout.h"

TxtPanelLayout ComputeTxtPanelLayout(const QSizeF &objSize, int nBorderWidth)
{
    TxtPanelLayout stLayout;
    const double fHalf = nBorderWidth / 2.0;
    stLayout.objOutline = QRectF(QPointF(0, 0), objSize).adjusted(fHalf, fHalf, -fHalf, -fHalf);
    const QRectF &objR = stLayout.objOutline;
    const double fBand = objR.height() / 2.3;
    stLayout.objTitle = QRectF(objR.x(), objR.y(), objR.width(), fBand);
    stLayout.objValue = QRectF(objR.x(), objR.y() + fBand, objR.width(), objR.height() - fBand);
    return stLayout;
}
