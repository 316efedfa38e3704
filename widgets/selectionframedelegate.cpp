/*
 * Paints a selected item that has a background brush of its own in two passes: first as if it were
 * not selected, then with a frame on top. Other items go to the base class unchanged.
 */
#include "widgets/selectionframedelegate.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

CSelectionFrameDelegate::CSelectionFrameDelegate(QObject *pParent) : QStyledItemDelegate(pParent)
{
}

void CSelectionFrameDelegate::paint(QPainter *pPainter, const QStyleOptionViewItem &objOption,
                                    const QModelIndex &objIndex) const
{
    const QVariant objBackground = objIndex.data(Qt::BackgroundRole);
    const bool bMarked = objBackground.canConvert<QBrush>() && objBackground.value<QBrush>().style() != Qt::NoBrush;
    if (!bMarked || !(objOption.state & QStyle::State_Selected)) {
        QStyledItemDelegate::paint(pPainter, objOption, objIndex);
        return;
    }
    QStyleOptionViewItem objUnselected(objOption);
    objUnselected.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(pPainter, objUnselected, objIndex);

    const QPalette::ColorGroup enGroup = (objOption.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    pPainter->save();
    pPainter->setPen(QPen(objOption.palette.color(enGroup, QPalette::Highlight), FRAME_WIDTH));
    pPainter->setBrush(Qt::NoBrush);
    // The pen is centred on the path, so moving the path in by half its width keeps the frame
    // inside the item: a 100 x 20 item gives a 98 x 18 path.
    pPainter->drawRect(QRectF(objOption.rect).adjusted(FRAME_WIDTH / 2.0, FRAME_WIDTH / 2.0, -FRAME_WIDTH / 2.0,
                                                        -FRAME_WIDTH / 2.0));
    pPainter->restore();
}
