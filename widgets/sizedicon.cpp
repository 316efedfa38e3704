#include "widgets/sizedicon.h"

#include <QPixmap>

QIcon SizedIcon(const QString &strPath, const QSize &objSize, qreal fPixelRatio)
{
    const qreal fRatio = fPixelRatio > 0 ? fPixelRatio : 1.0;
    QPixmap objPixmap = QIcon(strPath).pixmap(objSize * fRatio);
    if (objPixmap.isNull())
        return QIcon(strPath);
    objPixmap.setDevicePixelRatio(fRatio);
    QIcon objIcon;
    objIcon.addPixmap(objPixmap);
    return objIcon;
}
