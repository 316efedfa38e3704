/*
 * Shows a switch as one of two pictures. It holds the paths for off and on plus the current one,
 * which TakeStateImage chooses again after each change of state, style or picture; painting loads
 * just the current path. A fixed table gives each style its default pictures and size.
 */
#include "widgets/imageswitch.h"

#include <QImage>
#include <QPainter>

namespace {

struct IMAGE_STYLE_S
{
    const char *pImageOff;
    const char *pImageOn;
    QSize objSize;
};

// The pictures and widget size of each style, by style value.
const IMAGE_STYLE_S IMAGE_STYLES[] = {
    {":/img/switchoff", ":/img/switchon", QSize(64, 64)},
    {":/img/switchoff1", ":/img/switchon1", QSize(128, 50)},
    {":/img/switchoff2", ":/img/switchon2", QSize(92, 50)},
};

// The style value is the table index, so the rows must keep the order of the ButtonStyle
// enumerators. A value outside 0 to 2 gives null, which callers must check.
const IMAGE_STYLE_S *StyleOf(int nStyle)
{
    if (nStyle < 0 || nStyle >= int(sizeof(IMAGE_STYLES) / sizeof(IMAGE_STYLES[0])))
        return nullptr;
    return &IMAGE_STYLES[nStyle];
}

QString DefaultImage(int nStyle, bool bOn)
{
    const IMAGE_STYLE_S *pStyle = StyleOf(nStyle);
    if (pStyle == nullptr)
        return QString();
    return QString::fromLatin1(bOn ? pStyle->pImageOn : pStyle->pImageOff);
}

} // namespace

CImageSwitch::CImageSwitch(QWidget *pParent) : QWidget(pParent)
{
    m_strImageOff = DefaultImage(ButtonStyle_1, false);
    m_strImageOn = DefaultImage(ButtonStyle_1, true);
    m_strImageCurr = m_strImageOff;
}

QSize CImageSwitch::sizeHint() const
{
    // The hint is the same for every style, so a layout goes by this and not by the size
    // setButtonStyle applies.
    return QSize(65, 30);
}

QSize CImageSwitch::minimumSizeHint() const
{
    return QSize(65, 30);
}

void CImageSwitch::TakeStateImage()
{
    m_strImageCurr = m_bIsChecked ? m_strImageOn : m_strImageOff;
}

void CImageSwitch::mousePressEvent(QMouseEvent *pEvent)
{
    Q_UNUSED(pEvent)
    if (!m_bCheckable)
        return;
    m_bIsChecked = !m_bIsChecked;
    TakeStateImage();
    update();
    // Emitted last, so a slot that asks for the state or the current picture gets the new one.
    emit checkedChanged(m_bIsChecked);
}

void CImageSwitch::setCheckable(bool bIsCheckable)
{
    // Blocks presses only; setChecked still changes the state.
    m_bCheckable = bIsCheckable;
}

void CImageSwitch::setChecked(bool isChecked)
{
    if (m_bIsChecked == isChecked)
        return;
    m_bIsChecked = isChecked;
    TakeStateImage();
    update();
}

void CImageSwitch::setButtonStyle(CImageSwitch::ButtonStyle buttonStyle)
{
    if (m_enButtonStyle == buttonStyle)
        return;
    m_enButtonStyle = buttonStyle;
    // A real change of style replaces pictures the owner has set, while setting the same style
    // again returns above and keeps them.
    m_strImageOff = DefaultImage(buttonStyle, false);
    m_strImageOn = DefaultImage(buttonStyle, true);
    if (const IMAGE_STYLE_S *pStyle = StyleOf(buttonStyle))
        resize(pStyle->objSize);
    TakeStateImage();
    update();
    updateGeometry();
}

void CImageSwitch::setImageOff(const QString &strImage)
{
    m_strImageOff = strImage.isEmpty() ? DefaultImage(m_enButtonStyle, false) : strImage;
    TakeStateImage();
    update();
    updateGeometry();
}

void CImageSwitch::setImageOn(const QString &strImage)
{
    m_strImageOn = strImage.isEmpty() ? DefaultImage(m_enButtonStyle, true) : strImage;
    TakeStateImage();
    update();
    updateGeometry();
}

void CImageSwitch::paintEvent(QPaintEvent *pEvent)
{
    Q_UNUSED(pEvent)
    QPainter objPainter(this);
    objPainter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawImage(objPainter);
}

void CImageSwitch::drawImage(QPainter &objPainter) const
{
    QImage objImage(m_strImageCurr);
    // An empty path or a picture that fails to load draws nothing.
    if (objImage.isNull())
        return;
    // The picture keeps its proportions: one of 128 by 50 in a widget of 64 by 64 becomes 64 by
    // 25.
    objImage = objImage.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QPoint objCentre = rect().center();
    objPainter.drawImage(QPoint(objCentre.x() - objImage.width() / 2, objCentre.y() - objImage.height() / 2),
                         objImage);
}
