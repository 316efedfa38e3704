/*
 * Adapts the standard item delegate at three points: preparing an editor, committing it, and
 * answering a tool tip request. The tool tip path asks TextFits, which compares the text as the
 * cell would draw it with the width from TextRoom. The measuring functions work on copies of the
 * view's option, so nothing is stored between calls.
 */
#include "widgets/tblitemdelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace {

// Scaled values (gain, offset) need more than the spin box's two decimals.
constexpr int EDITOR_DECIMALS = 9;

} // namespace

CTblItemDelegate::CTblItemDelegate(QObject *pParent) : QStyledItemDelegate(pParent)
{
}

void CTblItemDelegate::setEditorData(QWidget *pEditor, const QModelIndex &objIndex) const
{
    if (auto *pSpin = qobject_cast<QDoubleSpinBox *>(pEditor)) {
        // The decimals must be set before the base class loads the value, because the spin box
        // rounds what it is given: at two decimals 0.12345 would arrive as 0.12.
        pSpin->setDecimals(EDITOR_DECIMALS);
        pSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
    QStyledItemDelegate::setEditorData(pEditor, objIndex);
}

void CTblItemDelegate::setModelData(QWidget *pEditor, QAbstractItemModel *pModel,
                                    const QModelIndex &objIndex) const
{
    QStyledItemDelegate::setModelData(pEditor, pModel, objIndex);
    // Emitted after the base class has written to the model, so a slot that reads the cell finds
    // the new value.
    emit cellEditingFinished(objIndex.row(), objIndex.column());
}

int CTblItemDelegate::TextRoom(const QStyleOptionViewItem &objOption)
{
    const QWidget *pWidget = objOption.widget;
    const QStyle *pStyle = pWidget != nullptr ? pWidget->style() : QApplication::style();
    // The item views keep this margin on each side of a cell's text.
    const int nMargin = pStyle->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pWidget) + 1;
    // The margin counts on both sides: a text rectangle of 100 with a margin of 3 leaves 94.
    return pStyle->subElementRect(QStyle::SE_ItemViewItemText, &objOption, pWidget).width() - 2 * nMargin;
}

QFont CTblItemDelegate::CellFont(const QStyleOptionViewItem &objOption, const QModelIndex &objIndex) const
{
    QStyleOptionViewItem objCell(objOption);
    // Filling the option brings in a font the model sets for this cell; without one the view's
    // font stays.
    initStyleOption(&objCell, objIndex);
    return objCell.font;
}

bool CTblItemDelegate::TextFits(const QStyleOptionViewItem &objOption, const QModelIndex &objIndex) const
{
    QStyleOptionViewItem objCell(objOption);
    initStyleOption(&objCell, objIndex);
    // The filled option is passed on, since a check box or icon in the cell narrows the text
    // rectangle. A text exactly as wide as the room fits.
    return objCell.fontMetrics.horizontalAdvance(objCell.text) <= TextRoom(objCell);
}

bool CTblItemDelegate::helpEvent(QHelpEvent *pEvent, QAbstractItemView *pView, const QStyleOptionViewItem &objOption,
                                 const QModelIndex &objIndex)
{
    // A tool tip supplied by the model takes precedence, and a text that fits is left to the base
    // class too.
    if (pEvent->type() == QEvent::ToolTip && objIndex.isValid() && !objIndex.data(Qt::ToolTipRole).isValid()
        && !TextFits(objOption, objIndex)) {
        QToolTip::showText(pEvent->globalPos(), objIndex.data(Qt::DisplayRole).toString(), pView);
        return true;
    }
    return QStyledItemDelegate::helpEvent(pEvent, pView, objOption, objIndex);
}
