#include "widgets/tblitemdelegate.h"

#include <QDoubleSpinBox>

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
        pSpin->setDecimals(EDITOR_DECIMALS);
        pSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
    QStyledItemDelegate::setEditorData(pEditor, objIndex);
}

void CTblItemDelegate::setModelData(QWidget *pEditor, QAbstractItemModel *pModel,
                                    const QModelIndex &objIndex) const
{
    QStyledItemDelegate::setModelData(pEditor, pModel, objIndex);
    emit cellEditingFinished(objIndex.row(), objIndex.column());
}
