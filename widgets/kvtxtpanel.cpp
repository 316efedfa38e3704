#include "widgets/kvtxtpanel.h"

#include "widgets/assignifchanged.h"
#include "widgets/txtpanellayout.h"

#include <QPainter>
#include <QPainterPath>

CKvTxtPanel::CKvTxtPanel(QWidget *pParent) : QWidget(pParent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

CKvTxtPanel::~CKvTxtPanel() = default;

void CKvTxtPanel::setTitle(const QString &strTitle)
{
    if (AssignIfChanged(m_strTitle, strTitle))
        update();
}

void CKvTxtPanel::setValue(const QString &strValue)
{
    if (AssignIfChanged(m_strValue, strValue))
        update();
}

void CKvTxtPanel::setUnit(const QString &strUnit)
{
    if (AssignIfChanged(m_strUnit, strUnit))
        update();
}

void CKvTxtPanel::setTopColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objTopColor, objColor))
        update();
}

void CKvTxtPanel::setBottomColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objBottomColor, objColor))
        update();
}

void CKvTxtPanel::setTitleColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objTitleColor, objColor))
        update();
}

void CKvTxtPanel::setValueColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objValueColor, objColor))
        update();
}

void CKvTxtPanel::setBorderColor(const QColor &objColor)
{
    if (AssignIfChanged(m_objBorderColor, objColor))
        update();
}

void CKvTxtPanel::setBorderRadius(int nRadius)
{
    if (AssignIfChanged(m_nBorderRadius, nRadius))
        update();
}

void CKvTxtPanel::setBorderWidth(int nWidth)
{
    // A negative width would grow the panel past its own edges.
    if (nWidth >= 0 && AssignIfChanged(m_nBorderWidth, nWidth))
        update();
}

void CKvTxtPanel::setTitleFontSize(int nPixels)
{
    if (nPixels > 0 && AssignIfChanged(m_nTitleFontSize, nPixels))
        update();
}

void CKvTxtPanel::setValueFontSize(int nPixels)
{
    if (nPixels > 0 && AssignIfChanged(m_nValueFontSize, nPixels))
        update();
}

void CKvTxtPanel::paintEvent(QPaintEvent *)
{
    if (width() < 1 || height() < 1)
        return;
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                              | QPainter::SmoothPixmapTransform);
    const TxtPanelLayout stLayout = ComputeTxtPanelLayout(size(), m_nBorderWidth);
    QPainterPath objOutline;
    objOutline.addRoundedRect(stLayout.objOutline, m_nBorderRadius, m_nBorderRadius);
    drawTitle(&objPainter, objOutline, stLayout.objTitle);
    drawValue(&objPainter, objOutline, stLayout.objValue);
    drawBorder(&objPainter, objOutline);
}

void CKvTxtPanel::drawTitle(QPainter *pPainter, const QPainterPath &objOutline, const QRectF &objTitle)
{
    pPainter->save();
    pPainter->setClipPath(objOutline);
    pPainter->fillRect(objOutline.boundingRect(), m_objTopColor);
    QFont objFont = font();
    objFont.setPixelSize(m_nTitleFontSize);
    objFont.setWeight(QFont::Normal);
    pPainter->setFont(objFont);
    pPainter->setPen(m_objTitleColor);
    pPainter->drawText(objTitle, Qt::AlignCenter, m_strTitle);
    pPainter->restore();
}

void CKvTxtPanel::drawValue(QPainter *pPainter, const QPainterPath &objOutline, const QRectF &objValue)
{
    QPainterPath objBand;
    objBand.addRect(objValue);
    pPainter->save();
    pPainter->setClipPath(objOutline.intersected(objBand));
    pPainter->fillRect(objValue, m_objBottomColor);
    QFont objFont = font();
    objFont.setPixelSize(m_nValueFontSize);
    objFont.setWeight(QFont::Bold);
    pPainter->setFont(objFont);
    pPainter->setPen(m_objValueColor);
    pPainter->drawText(objValue, Qt::AlignCenter, valueText());
    pPainter->restore();
}

void CKvTxtPanel::drawBorder(QPainter *pPainter, const QPainterPath &objOutline)
{
    if (m_nBorderWidth <= 0)
        return;
    pPainter->setPen(QPen(m_objBorderColor, m_nBorderWidth, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    pPainter->setBrush(Qt::NoBrush);
    pPainter->drawPath(objOutline);
}
