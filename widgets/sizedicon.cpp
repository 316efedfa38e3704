#include "widgets/sizedicon.h"

#include <QPixmap>
#include <QVector>

QIcon SizedIcon(const QString &strPath, const QSize &objSize, qreal fPixelRatio)
{
    const QIcon objSource(strPath);
    // Drawn for a plain screen and for the screen's ratio, so a view on
    // either takes a pixmap of its own size and scales none.
    QVector<qreal> vecRatios{1.0};
    if (fPixelRatio > 1.0)
        vecRatios.append(fPixelRatio);
    QIcon objIcon;
    for (const qreal fRatio : qAsConst(vecRatios)) {
        const QPixmap objPixmap = objSource.pixmap(objSize * fRatio);
        if (objPixmap.isNull())
            return objSource;
        objIcon.addPixmap(objPixmap);
    }
    return objIcon;
}
