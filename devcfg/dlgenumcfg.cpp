/*
 * Shows an enumeration as an editable two-column table and turns the table back into items. The
 * table is the only store while the dialog is open: the constructor fills it from the caller's
 * list, Add and Remove change its rows, and ReadRows takes the cell texts out again. Both the
 * check behind OK and GetEnumItems work on those texts, through the shared rules for edited lists.
 * The caller's own list is not touched until it calls GetEnumItems.
 */
#include "devcfg/dlgenumcfg.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "devcfg/listeditrules.h"
#include "widgets/kvtablewidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const TBL_COLUMN_CFG_S EnumColumns[] = {
    {0, 100, false, false, 115},
    {1, 200, false, false, 116},
};

QPushButton *NewButton(int nMsgID, QWidget *pParent)
{
    auto *pButton = new QPushButton(GetMsgText(nMsgID), pParent);
    pButton->setFixedSize(110, 30);
    pButton->setObjectName(QStringLiteral("greenButton"));
    // Push buttons in a QDialog are auto-default, so Enter could click one of them; with this off,
    // Enter pressed while working in the table does not trigger Add or OK.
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

CDlgEnumCfg::CDlgEnumCfg(const QString &strTitle, const QList<DATA_ENUM_ITEM_S> &lstItems, QWidget *pParent)
    : QDialog(pParent)
{
    // Creates the table that SetEnumItems fills, so the order matters.
    BuildUI(strTitle);
    SetEnumItems(lstItems);
}

void CDlgEnumCfg::BuildUI(const QString &strTitle)
{
    setWindowTitle(strTitle);
    setFixedSize(350, 400);

    QPushButton *pAdd = NewButton(350, this);
    QPushButton *pRemove = NewButton(351, this);
    QPushButton *pOk = NewButton(3, this);
    QPushButton *pCancel = NewButton(4, this);
    connect(pAdd, &QPushButton::clicked, this, &CDlgEnumCfg::slNewName);
    connect(pRemove, &QPushButton::clicked, this, &CDlgEnumCfg::slDelName);
    connect(pOk, &QPushButton::clicked, this, &CDlgEnumCfg::slConfirm);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(EnumColumns, 2);
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addLayout(NewButtonRow(pAdd, pRemove));
    pLayout->addWidget(m_pTable);
    pLayout->addLayout(NewButtonRow(pOk, pCancel));
}

void CDlgEnumCfg::SetEnumItems(const QList<DATA_ENUM_ITEM_S> &lstItems)
{
    m_pTable->setRowCount(0);
    for (const DATA_ENUM_ITEM_S &stItem : lstItems)
        AddEnumRow(stItem.Value, stItem.Name);
}

void CDlgEnumCfg::AddEnumRow(qint32 nValue, const QString &strName)
{
    const int nRow = m_pTable->rowCount();
    m_pTable->insertRow(nRow);
    auto *pValue = new QTableWidgetItem;
    // Stored as a number rather than text, so Qt's default delegate edits it with a spin box
    // instead of a free text field.
    pValue->setData(Qt::DisplayRole, nValue);
    // Neither cell is selectable, so rows are marked for removal by the tick box in the value
    // cell, not by selection.
    pValue->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    pValue->setCheckState(Qt::Unchecked);
    auto *pName = new QTableWidgetItem(strName);
    pName->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
    for (QTableWidgetItem *pItem : {pValue, pName})
        pItem->setTextAlignment(Qt::AlignCenter);
    m_pTable->setItem(nRow, 0, pValue);
    m_pTable->setItem(nRow, 1, pName);
}

// A missing cell is read as an empty text, which keeps one entry per table row and leaves the
// judgement to the rules for edited lists.
QList<ENUM_ROW_S> CDlgEnumCfg::ReadRows() const
{
    QList<ENUM_ROW_S> lstRows;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        const QTableWidgetItem *pValue = m_pTable->item(nRow, 0);
        const QTableWidgetItem *pName = m_pTable->item(nRow, 1);
        lstRows.append({pValue != nullptr ? pValue->text() : QString(), pName != nullptr ? pName->text() : QString()});
    }
    return lstRows;
}

// Reads the table as it stands and does not check it; the check is made in slConfirm, so call this
// after the dialog was accepted.
void CDlgEnumCfg::GetEnumItems(QList<DATA_ENUM_ITEM_S> &lstItems) const
{
    lstItems = ReadEnumRows(ReadRows());
}

// Counts on from the last row, not from the highest value: after 0 and 7 comes 8, but after 5 and
// 4 comes 5 again, a repeat the user must change before OK. An empty table starts at 0. The name
// is left empty and has to be typed.
void CDlgEnumCfg::slNewName()
{
    const int nRows = m_pTable->rowCount();
    const QTableWidgetItem *pLast = nRows > 0 ? m_pTable->item(nRows - 1, 0) : nullptr;
    AddEnumRow(pLast != nullptr ? pLast->text().toInt() + 1 : 0, QString());
}

void CDlgEnumCfg::slDelName()
{
    // From the bottom, so the rows still to go keep their numbers.
    for (int nRow = m_pTable->rowCount() - 1; nRow >= 0; --nRow) {
        const QTableWidgetItem *pValue = m_pTable->item(nRow, 0);
        if (pValue != nullptr && pValue->checkState() == Qt::Checked)
            m_pTable->removeRow(nRow);
    }
}

void CDlgEnumCfg::slConfirm()
{
    // The result is the ID of the message that gives the reason, or 0 when the rows are fine. On a
    // refusal the dialog stays open with the rows as typed.
    const int nRefusal = EnumRowsRefusal(ReadRows());
    if (nRefusal != 0) {
        ShowToast(GetMsgText(nRefusal));
        return;
    }
    accept();
}
