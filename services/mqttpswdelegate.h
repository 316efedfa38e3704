#pragma once

// The delegate of the password cell: the cell shows a fixed mask, the
// editor hides the typed characters, and the text itself lives only in the
// item's user role, so neither the view, a copy nor a screenshot shows it.

#include "widgets/tblitemdelegate.h"

class QTableWidgetItem;

class CMqttPswDelegate : public CTblItemDelegate
{
    Q_OBJECT

public:
    explicit CMqttPswDelegate(QObject *pParent = nullptr);

    // Puts a password into the item: masked text, the password in the user role.
    static void SetItemPassword(QTableWidgetItem *pItem, const QString &strPassword);
    static QString ItemPassword(const QTableWidgetItem *pItem);

    QWidget *createEditor(QWidget *pParent, const QStyleOptionViewItem &objOption,
                          const QModelIndex &objIndex) const override;
    void setEditorData(QWidget *pEditor, const QModelIndex &objIndex) const override;
    void setModelData(QWidget *pEditor, QAbstractItemModel *pModel, const QModelIndex &objIndex) const override;
};
