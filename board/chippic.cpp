/*
 * Shows an image file in a label, driven by two parameters, "path" and "resize". Either one, and
 * also a resize of the widget while scaling is on, ends in ShowImage, which loads the file anew
 * through LoadImageChecked and sets the result. No decoded picture is kept between calls, only the
 * path and the scaling switch.
 */
#include "board/chippic.h"

#include "board/chipkeyreaders.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

// Bounds for a page image: larger files are taken as broken or hostile.
constexpr qint64 MAX_IMAGE_FILE_BYTES = 64LL * 1024 * 1024;
constexpr int MAX_IMAGE_SIDE = 16384;
// Tighter than the side limit alone: 16384 x 4096 is exactly 67108864 pixels and passes, while
// 16384 x 16384 passes the side test but fails here.
constexpr qint64 MAX_IMAGE_PIXELS = 64LL * 1024 * 1024;

} // namespace

CChipPic::CChipPic(QWidget *pParent) : QLabel(pParent)
{
}

void CChipPic::setExtroParaValue(const QString &strKey, const QString &strValue)
{
    CChipData::setExtroParaValue(strKey, strValue);
    if (strKey == QLatin1String("path")) {
        m_strImagePath = strValue;
        ShowImage();
    } else if (strKey == QLatin1String("resize")) {
        m_bScaleWithWindow = ReadParaSwitch(strValue);
        ShowImage();
    } else {
        WarnInvalidExtroPara("CChipPic::setExtroParaValue", strKey, strValue);
    }
}

QPixmap CChipPic::LoadImageChecked(const QString &strPath)
{
    const QFileInfo objInfo(strPath);
    if (!objInfo.isFile() || objInfo.size() > MAX_IMAGE_FILE_BYTES)
        return QPixmap();
    QImageReader objReader(strPath);
    // Asked before read(), so an oversized picture is refused without being decoded. A format that
    // cannot tell its size gives an invalid one and is refused as well.
    const QSize objSize = objReader.size();
    if (!objSize.isValid() || objSize.width() > MAX_IMAGE_SIDE || objSize.height() > MAX_IMAGE_SIDE
        || qint64(objSize.width()) * objSize.height() > MAX_IMAGE_PIXELS)
        return QPixmap();
    const QImage objImage = objReader.read();
    if (objImage.isNull())
        return QPixmap();
    return QPixmap::fromImage(objImage);
}

void CChipPic::resizeEvent(QResizeEvent *pEvent)
{
    // Scaling starts again from the file's full picture, so repeated resizing does not add up
    // losses.
    QLabel::resizeEvent(pEvent);
    if (m_bScaleWithWindow)
        ShowImage();
}

void CChipPic::ShowImage()
{
    // Lets "resize" arrive before "path": there is nothing to load yet.
    if (m_strImagePath.isEmpty())
        return;
    const QPixmap objPixmap = LoadImageChecked(m_strImagePath);
    if (m_bScaleWithWindow && !objPixmap.isNull())
        setPixmap(objPixmap.scaled(size(), Qt::KeepAspectRatio, Qt::FastTransformation));
    else
        setPixmap(objPixmap);
}
