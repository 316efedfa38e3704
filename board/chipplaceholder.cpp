/*
 * Paints a dashed frame with the chip type's name in it, and takes its preferred size from the
 * registry row of that type. The row is looked up on each call, since the type is set only after
 * construction.
 */
#include "board/chipplaceholder.h"

#include "app/msgtable.h"
#include "board/chipregistry.h"

#include <QPainter>

CChipPlaceholder::CChipPlaceholder(QWidget *pParent) : QWidget(pParent)
{
}

QSize CChipPlaceholder::sizeHint() const
{
    const CHIP_TYPE_INFO_S *pInfo = FindChipTypeInfo(GetChipType());
    // A type without a registry row falls back to 200 x 200.
    return pInfo != nullptr ? QSize(pInfo->nDefWidth, pInfo->nDefHeight) : QSize(200, 200);
}

QSize CChipPlaceholder::minimumSizeHint() const
{
    return QSize(30, 30);
}

void CChipPlaceholder::paintEvent(QPaintEvent *pEvent)
{
    Q_UNUSED(pEvent)
    QPainter objPainter(this);
    objPainter.setRenderHint(QPainter::Antialiasing);
    drawFrame(&objPainter);
    drawName(&objPainter);
}

void CChipPlaceholder::drawFrame(QPainter *pPainter)
{
    pPainter->setPen(QPen(QColor(0x90, 0x9C, 0xA8), 1, Qt::DashLine));
    pPainter->setBrush(QColor(0xF4, 0xF6, 0xF8));
    // The half-pixel inset puts the one-pixel line on pixel centres: for a width of 100 the edges
    // lie at 0.5 and 99.5, inside the widget.
    pPainter->drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void CChipPlaceholder::drawName(QPainter *pPainter)
{
    const CHIP_TYPE_INFO_S *pInfo = FindChipTypeInfo(GetChipType());
    if (pInfo == nullptr)
        return;
    pPainter->setPen(QColor(0x50, 0x5A, 0x64));
    pPainter->drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap,
                       GetMsgText(pInfo->nNameMsgID));
}
