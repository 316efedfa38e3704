#include "devcfg/simulcelldelegate.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <utility>

CSimulCellDelegate::CSimulCellDelegate(std::function<SIMUL_CELL_EN(int nRow)> fnKind, QObject *pParent)
    : CTblItemDelegate(pParent), m_fnKind(std::move(fnKind))
{
}

QWidget *CSimulCellDelegate::createEditor(QWidget *pParent, const QStyleOptionViewItem &objOption,
                                          const QModelIndex &objIndex) const
{
    QWidget *pEditor = CTblItemDelegate::createEditor(pParent, objOption, objIndex);
    const SIMUL_CELL_EN enKind = m_fnKind(objIndex.row());
    if (auto *pLine = qobject_cast<QLineEdit *>(pEditor); pLine != nullptr && enKind != SIMUL_CELL_TEXT) {
        const QRegularExpression objPattern(GetSimulCellPattern(enKind));
        pLine->setValidator(new QRegularExpressionValidator(objPattern, pLine));
    }
    return pEditor;
}

void CSimulCellDelegate::setModelData(QWidget *pEditor, QAbstractItemModel *pModel,
                                      const QModelIndex &objIndex) const
{
    // A number cut short (a lone sign, an exponent without digits) or one
    // beyond a double is no value: the cell keeps the one it had.
    const auto *pLine = qobject_cast<const QLineEdit *>(pEditor);
    if (pLine != nullptr && !IsSimulCellText(m_fnKind(objIndex.row()), pLine->text()))
        return;
    CTblItemDelegate::setModelData(pEditor, pModel, objIndex);
}
