/*
 * Keeps a table cell's password in the user role and a mask in the display role. SetItemPassword
 * fills both from code and setModelData does so after an edit, so the two roles must change
 * together.
 */
#include "services/mqttpswdelegate.h"

#include <QLineEdit>
#include <QTableWidgetItem>

namespace {

// The same mask for every length, so the cell does not tell the length.
QString MaskOf(const QString &strPassword)
{
    // An empty password gives an empty cell, so it stays visible whether one is set.
    return strPassword.isEmpty() ? QString() : QString(8, QChar(0x25CF));
}

} // namespace

CMqttPswDelegate::CMqttPswDelegate(QObject *pParent) : CTblItemDelegate(pParent)
{
}

void CMqttPswDelegate::SetItemPassword(QTableWidgetItem *pItem, const QString &strPassword)
{
    if (pItem == nullptr)
        return;
    pItem->setData(Qt::UserRole, strPassword);
    pItem->setText(MaskOf(strPassword));
}

QString CMqttPswDelegate::ItemPassword(const QTableWidgetItem *pItem)
{
    return pItem != nullptr ? pItem->data(Qt::UserRole).toString() : QString();
}

QWidget *CMqttPswDelegate::createEditor(QWidget *pParent, const QStyleOptionViewItem &objOption,
                                        const QModelIndex &objIndex) const
{
    Q_UNUSED(objOption)
    Q_UNUSED(objIndex)
    auto *pEdit = new QLineEdit(pParent);
    pEdit->setEchoMode(QLineEdit::Password);
    pEdit->setFrame(false);
    return pEdit;
}

void CMqttPswDelegate::setEditorData(QWidget *pEditor, const QModelIndex &objIndex) const
{
    // Loads the user role and not the displayed text; otherwise closing the editor would store the
    // mask as the password.
    if (auto *pEdit = qobject_cast<QLineEdit *>(pEditor))
        pEdit->setText(objIndex.data(Qt::UserRole).toString());
}

void CMqttPswDelegate::setModelData(QWidget *pEditor, QAbstractItemModel *pModel, const QModelIndex &objIndex) const
{
    auto *pEdit = qobject_cast<QLineEdit *>(pEditor);
    if (pEdit == nullptr)
        return;
    const QString strPassword = pEdit->text();
    // The password is stored before the mask, and the signal follows both, so its receivers find
    // the item complete.
    pModel->setData(objIndex, strPassword, Qt::UserRole);
    pModel->setData(objIndex, MaskOf(strPassword), Qt::DisplayRole);
    emit cellEditingFinished(objIndex.row(), objIndex.column());
}
