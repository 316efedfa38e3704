/*
 * Paints a rounded panel with a title above and a value in a band below. The setters store a value
 * and ask for a repaint when it has changed; nothing is laid out until it is needed. Painting and
 * tooltip both call fittedTexts(), which works from the present size, border width and font sizes,
 * so the tooltip judges the same cut texts that are on screen.
 */
#include "widgets/kvtxtpanel.h"

#include "widgets/assignifchanged.h"
#include "widgets/textfit.h"
#include "widgets/txtpanellayout.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>

CKvTxtPanel::CKvTxtPanel(QWidget *pParent) : QWidget(pParent)
{
    // Leaves the corners outside the rounded outline see-through, since the painting fills only
    // the inside.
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

// Zero and negative sizes are dropped and the old size stays, because a QFont pixel size must be
// above zero.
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

TxtPanelTexts CKvTxtPanel::fittedTexts() const
{
    return FitTxtPanelTexts(ComputeTxtPanelLayout(size(), m_nBorderWidth), m_strTitle, valueText(), font(),
                            m_nTitleFontSize, m_nValueFontSize);
}

bool CKvTxtPanel::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::ToolTip) {
        auto *pHelp = static_cast<QHelpEvent *>(pEvent);
        const TxtPanelTexts stTexts = fittedTexts();
        QString strWhole;
        // The top of the value box divides the panel: with the top at 40, a pointer at y 39 asks
        // for the title and one at 40 for the value. If that text is not cut, strWhole stays
        // empty.
        if (stTexts.stTitle.bElided && pHelp->pos().y() < stTexts.objValueBox.top())
            strWhole = m_strTitle;
        else if (stTexts.stValue.bElided && pHelp->pos().y() >= stTexts.objValueBox.top())
            strWhole = valueText();
        ShowWholeTextTip(this, pHelp->globalPos(), strWhole);
        // Tooltip events end here, cut text or not, so the base class does not show a tooltip of
        // its own.
        return true;
    }
    return QWidget::event(pEvent);
}

void CKvTxtPanel::paintEvent(QPaintEvent *)
{
    if (width() < 1 || height() < 1)
        return;
    QPainter objPainter(this);
    objPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                              | QPainter::SmoothPixmapTransform);
    const TxtPanelLayout stLayout = ComputeTxtPanelLayout(size(), m_nBorderWidth);
    const TxtPanelTexts stTexts = fittedTexts();
    QPainterPath objOutline;
    objOutline.addRoundedRect(stLayout.objOutline, m_nBorderRadius, m_nBorderRadius);
    // The order matters: the title step fills the whole outline, the value step paints its band
    // over that, and the border covers the edges of both.
    drawTitle(&objPainter, objOutline, stTexts);
    drawValue(&objPainter, objOutline, stLayout.objValue, stTexts);
    drawBorder(&objPainter, objOutline);
}

void CKvTxtPanel::drawTitle(QPainter *pPainter, const QPainterPath &objOutline, const TxtPanelTexts &stTexts)
{
    pPainter->save();
    // The clip gives the fill its rounded corners. The restore below must remove it, or drawBorder
    // would lose the outer half of its line, which runs along this same outline.
    pPainter->setClipPath(objOutline);
    pPainter->fillRect(objOutline.boundingRect(), m_objTopColor);
    pPainter->setFont(stTexts.stTitle.objFont);
    pPainter->setPen(m_objTitleColor);
    pPainter->drawText(stTexts.objTitleBox, Qt::AlignCenter, stTexts.stTitle.strText);
    pPainter->restore();
}

void CKvTxtPanel::drawValue(QPainter *pPainter, const QPainterPath &objOutline, const QRectF &objValue,
                            const TxtPanelTexts &stTexts)
{
    QPainterPath objBand;
    objBand.addRect(objValue);
    pPainter->save();
    // Clipping to the band alone would leave the lower corners square; the intersection keeps them
    // round and holds the value text inside its band.
    pPainter->setClipPath(objOutline.intersected(objBand));
    pPainter->fillRect(objValue, m_objBottomColor);
    pPainter->setFont(stTexts.stValue.objFont);
    pPainter->setPen(m_objValueColor);
    pPainter->drawText(stTexts.objValueBox, Qt::AlignCenter, stTexts.stValue.strText);
    pPainter->restore();
}

void CKvTxtPanel::drawBorder(QPainter *pPainter, const QPainterPath &objOutline)
{
    // Without this return, a width of 0 would still draw a one-pixel line.
    if (m_nBorderWidth <= 0)
        return;
    pPainter->setPen(QPen(m_objBorderColor, m_nBorderWidth, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    pPainter->setBrush(Qt::NoBrush);
    pPainter->drawPath(objOutline);
}
