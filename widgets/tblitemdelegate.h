#pragma once

// The item delegate of every editable table: numeric editors take nine
// decimals without step buttons, and the end of every committed edit is
// reported with the cell's row and column.

#include <QStyledItemDelegate>

class CTblItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CTblItemDelegate(QObject *pParent = nullptr);

    void setEditorData(QWidget *pEditor, const QModelIndex &objIndex) const override;
    void setModelData(QWidget *pEditor, QAbstractItemModel *pModel, const QModelIndex &objIndex) const override;

signals:
    // After every committed editor, whether or not the text changed.
    void cellEditingFinished(int nRow, int nColumn) const;
};
