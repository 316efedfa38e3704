#pragma once

// The editor of the simulation editor's value cells: a cell that holds a
// number takes only what can become a number while typed, and a text that
// is not a number when the editor closes leaves the cell as it was.

#include "devcfg/simulrules.h"
#include "widgets/tblitemdelegate.h"

#include <functional>

class CSimulCellDelegate : public CTblItemDelegate
{
    Q_OBJECT

public:
    // fnKind tells what the value cell of a row takes now (it follows the
    // strategy shown).
    explicit CSimulCellDelegate(std::function<SIMUL_CELL_EN(int nRow)> fnKind, QObject *pParent = nullptr);

    QWidget *createEditor(QWidget *pParent, const QStyleOptionViewItem &objOption,
                          const QModelIndex &objIndex) const override;
    void setModelData(QWidget *pEditor, QAbstractItemModel *pModel, const QModelIndex &objIndex) const override;

private:
    std::function<SIMUL_CELL_EN(int nRow)> m_fnKind;
};
