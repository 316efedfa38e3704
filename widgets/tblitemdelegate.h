#pragma once

// The item delegate of every editable table: numeric editors take nine
// decimals without step buttons, and the end of every committed edit is
// reported with the cell's row and column. The columns' widths are fixed by
// their column tables: a cell text a little too wide for its cell is drawn
// up to two pixels smaller; one still too wide is cut with an ellipsis and
// shows whole in its tool tip.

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

    static constexpr int MAX_FONT_STEPS = 2;

protected:
    // The room a cell's text has between the view's text margins.
    static int TextRoom(const QStyleOptionViewItem &objOption);
    void initStyleOption(QStyleOptionViewItem *pOption, const QModelIndex &objIndex) const override;

signals:
    // After every committed editor, whether or not the text changed.
    void cellEditingFinished(int nRow, int nColumn) const;
};
