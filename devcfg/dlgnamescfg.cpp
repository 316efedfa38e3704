/*
 * Shows a one-column table of names in which rows are added, ticked, removed and edited in place.
 * The table holds the dialog's working copy of the list: the constructor fills it row by row, the
 * Add and Remove slots change it, and GetNames reads it back. OK passes that list through
 * NameListRefusal and accepts the dialog when the result is 0; Cancel rejects without a check.
 * Changes reach the caller when it calls GetNames, as nothing is stored from here.
 */
#include "devcfg/dlgnamescfg.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "devcfg/listeditrules.h"
#include "widgets/kvtablewidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const TBL_COLUMN_CFG_S NameColumns[] = {
    {0, 220, false, false, 116},
};

constexpr int SCROLL_BAR_ROOM = 20;

QPushButton *NewButton(int nMsgID, QWidget *pParent)
{
    auto *pButton = new QPushButton(GetMsgText(nMsgID), pParent);
    pButton->setFixedSize(110, 30);
    pButton->setObjectName(QStringLiteral("greenButton"));
    // Enter can press an auto-default button of a QDialog; with this off, Enter used while typing
    // a name does not press one.
    pButton->setAutoDefault(false);
    return pButton;
}

QHBoxLayout *NewButtonRow(QPushButton *pLeft, QPushButton *pRight)
{
    auto *pRow = new QHBoxLayout;
    pRow->setSpacing(10);
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->addWidget(pLeft);
    pRow->addStretch(1);
    pRow->addWidget(pRight);
    return pRow;
}

} // namespace

CDlgNamesCfg::CDlgNamesCfg(const QString &strTitle, const QStringList &lstNames, QWidget *pParent)
    : QDialog(pParent)
{
    // Creates m_pTable, which AddNameRow needs, so it has to come before the loop.
    BuildUI(strTitle);
    for (const QString &strName : lstNames)
        AddNameRow(strName);
}

void CDlgNamesCfg::BuildUI(const QString &strTitle)
{
    setWindowTitle(strTitle);
    setMinimumHeight(400);

    QPushButton *pAdd = NewButton(350, this);
    QPushButton *pRemove = NewButton(351, this);
    QPushButton *pOk = NewButton(3, this);
    QPushButton *pCancel = NewButton(4, this);
    connect(pAdd, &QPushButton::clicked, this, &CDlgNamesCfg::slNewName);
    connect(pRemove, &QPushButton::clicked, this, &CDlgNamesCfg::slDelName);
    connect(pOk, &QPushButton::clicked, this, &CDlgNamesCfg::slConfirm);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(NameColumns, 1);
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The scroll bar is permanently shown, so its 20 pixels are added to the table's maximum width
    // as read after InitColumns.
    m_pTable->setFixedWidth(m_pTable->maximumWidth() + SCROLL_BAR_ROOM);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->addLayout(NewButtonRow(pAdd, pRemove));
    pLayout->addWidget(m_pTable, 1, Qt::AlignHCenter);
    pLayout->addLayout(NewButtonRow(pOk, pCancel));
}

void CDlgNamesCfg::AddNameRow(const QString &strName)
{
    const int nRow = m_pTable->rowCount();
    m_pTable->insertRow(nRow);
    auto *pItem = new QTableWidgetItem(strName);
    pItem->setTextAlignment(Qt::AlignCenter);
    // ItemIsSelectable is left out: rows are marked by tick, not by selection. The tick box itself
    // appears because a check state is set below.
    pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    pItem->setCheckState(Qt::Unchecked);
    m_pTable->setItem(nRow, 0, pItem);
}

void CDlgNamesCfg::GetNames(QStringList &lstNames) const
{
    lstNames.clear();
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        const QTableWidgetItem *pItem = m_pTable->item(nRow, 0);
        // A row without an item counts as an empty name, so list index and row number stay equal.
        lstNames.append(pItem != nullptr ? pItem->text() : QString());
    }
}

void CDlgNamesCfg::slNewName()
{
    AddNameRow(QString());
}

void CDlgNamesCfg::slDelName()
{
    // From the bottom, so the rows still to go keep their numbers.
    for (int nRow = m_pTable->rowCount() - 1; nRow >= 0; --nRow) {
        const QTableWidgetItem *pItem = m_pTable->item(nRow, 0);
        if (pItem != nullptr && pItem->checkState() == Qt::Checked)
            m_pTable->removeRow(nRow);
    }
}

void CDlgNamesCfg::slConfirm()
{
    QStringList lstNames;
    GetNames(lstNames);
    // 0 means the list is accepted; any other value is the ID of the message to show, and the
    // dialog stays open with its rows unchanged.
    const int nRefusal = NameListRefusal(lstNames);
    if (nRefusal != 0) {
        ShowToast(GetMsgText(nRefusal));
        return;
    }
    accept();
}
