#pragma once

// The item delegate of every editable table: numeric editors take nine
// decimals without step buttons, and the end of every committed edit is
// reported with the cell's row and column. Every cell is drawn in its
// table's font, as its neighbours are: a text too wide for its cell is cut
// with an ellipsis and shows whole in its tool tip (tables widen their
// columns to their texts where they can).

#include <QStyledItemDelegate>

class CTblItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CTblItemDelegate(QObject *pParent = nullptr);

    void setEditorData(QWidget *pEditor, const QModelIndex &objIndex) const override;
    void setModelData(QWidget *pEditor, QAbstractItemModel *pModel, const QModelIndex &objIndex) const override;
    bool helpEvent(QHelpEvent *pEvent, QAbstractItemView *pView, const QStyleOptionViewItem &objOption,
                   const QModelIndex &objIndex) override;

    // The font a cell's text is drawn with, and whether the text fits its
    // cell in that font.
    QFont CellFont(const QStyleOptionViewItem &objOption, const QModelIndex &objIndex) const;
    bool TextFits(const QStyleOptionViewItem &objOption, const QModelIndex &objIndex) const;

protected:
    // The room a cell's text has between the view's text margins.
    static int TextRoom(const QStyleOptionViewItem &objOption);

signals:
    // After every committed editor, whether or not the text changed.
    void cellEditingFinished(int nRow, int nColumn) const;
};
