#pragma once

// An item delegate for views whose items carry a background of their own as
// a mark (the current device in the device list): such an item keeps its
// background and text colours while selected, and the selection shows as a
// frame in the highlight colour around it. Other items are drawn as usual.

#include <QStyledItemDelegate>

class CSelectionFrameDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CSelectionFrameDelegate(QObject *pParent = nullptr);

    void paint(QPainter *pPainter, const QStyleOptionViewItem &objOption, const QModelIndex &objIndex) const override;

    static constexpr int FRAME_WIDTH = 2;
};
