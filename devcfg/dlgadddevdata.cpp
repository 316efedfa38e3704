/*
 * Shows a three-row table for a count, a block and a start address, and stays open until count and
 * address both read as valid. Address edits are normalised as they land in the cell, in the
 * notation of the address given at construction. OK only checks: the getters read the widgets
 * afresh, so the answers can be fetched after the dialog has closed, as long as the object lives.
 */
#include "devcfg/dlgadddevdata.h"

#include "app/msgbox.h"
#include "app/enumlabel.h"
#include "app/msgtable.h"
#include "devcfg/newpointrules.h"
#include "widgets/kvtablewidget.h"
#include "widgets/pubcombobox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order also decides which entry of arrLabels a row gets. ROW_NUM must stay last, since it
// serves as the row count.
enum ADD_DATA_ROW_EN { ROW_COUNT = 0, ROW_BLOCK, ROW_START_ADDR, ROW_NUM };

const TBL_COLUMN_CFG_S AddDataColumns[] = {
    {0, 120, false, false, 139},
    {1, 180, false, false, 114},
};

constexpr int TABLE_WIDTH = 302;
constexpr int MSG_ADD_DATA_TITLE = 510;
constexpr int MSG_COUNT_RANGE = 513;
constexpr int MSG_START_ADDR_RANGE = 1135;

} // namespace

CDlgAddDevData::CDlgAddDevData(quint16 nBlock, const QString &strStartAddr, QWidget *pParent)
    : QDialog(pParent), m_strStartAddr(strStartAddr)
{
    BuildUI(nBlock);
}

void CDlgAddDevData::BuildUI(quint16 nBlock)
{
    setWindowTitle(GetMsgText(MSG_ADD_DATA_TITLE));

    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(AddDataColumns, 2);
    m_pTable->setFixedWidth(TABLE_WIDTH);
    m_pTable->setRowCount(ROW_NUM);

    const int arrLabels[ROW_NUM] = {511, 120, 512};
    for (int nRow = 0; nRow < ROW_NUM; ++nRow) {
        auto *pLabel = new QTableWidgetItem(GetMsgText(arrLabels[nRow]));
        pLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pLabel->setFlags(Qt::ItemIsEnabled);
        m_pTable->setItem(nRow, 0, pLabel);
    }
    auto *pCount = new QTableWidgetItem;
    // Stored as an int, not as text; text() still reads it as "1", which is what GetCount and
    // slCheckValue parse.
    pCount->setData(Qt::DisplayRole, 1);
    auto *pAddr = new QTableWidgetItem(m_strStartAddr);
    for (QTableWidgetItem *pItem : {pCount, pAddr}) {
        pItem->setTextAlignment(Qt::AlignCenter);
        pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    }
    m_pTable->setItem(ROW_COUNT, 1, pCount);
    m_pTable->setItem(ROW_START_ADDR, 1, pAddr);
    m_pTable->setCurrentCell(ROW_COUNT, 1);
    // Three rows, no empty space under them.
    m_pTable->setFixedHeight(m_pTable->horizontalHeader()->height()
                             + ROW_NUM * m_pTable->verticalHeader()->defaultSectionSize()
                             + 2 * m_pTable->frameWidth());
    m_pBlockBox = new CPubComboBox(m_pTable);
    m_pBlockBox->SetEnumItems(ENUM_KEY_BLOCK, nBlock);
    // The table takes ownership of the box. This cell gets no item, so item(ROW_BLOCK, 1) is null
    // and the block has to be read through m_pBlockBox.
    m_pTable->setCellWidget(ROW_BLOCK, 1, m_pBlockBox);
    // Connected once the cells hold their first texts.
    connect(m_pTable, &QTableWidget::cellChanged, this, &CDlgAddDevData::slInputTblcellChanged);

    auto *pOk = new QPushButton(GetMsgText(3), this);
    auto *pCancel = new QPushButton(GetMsgText(4), this);
    for (QPushButton *pButton : {pOk, pCancel}) {
        pButton->setFixedSize(80, 30);
        pButton->setObjectName(QStringLiteral("greenButton"));
        // Buttons in a QDialog are auto default unless told otherwise, and Enter could then press
        // one of them while the user is still filling in cells.
        pButton->setAutoDefault(false);
    }
    connect(pOk, &QPushButton::clicked, this, &CDlgAddDevData::slCheckValue);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(80);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addWidget(m_pTable, 0, Qt::AlignHCenter);
    pLayout->addLayout(pButtons);
}

quint16 CDlgAddDevData::GetCount() const
{
    bool bOk = false;
    // toUShort fails on text that is no number and on values above 65535, so both "12a" and
    // "70000" come back as 0.
    const quint16 nCount = m_pTable->item(ROW_COUNT, 1)->text().toUShort(&bOk, 10);
    return bOk ? nCount : 0;
}

quint16 CDlgAddDevData::GetBlock() const
{
    // A negative ID becomes 0 before the cast; -1 would otherwise turn into block 65535.
    return quint16(qMax(m_pBlockBox->GetCurrItemID(), 0));
}

QString CDlgAddDevData::GetStartAddrText() const
{
    return m_pTable->item(ROW_START_ADDR, 1)->text();
}

void CDlgAddDevData::slCheckValue()
{
    quint16 nCount = 0;
    // The count is checked first, so when both entries are wrong only the count message appears.
    // The parsed values serve the checks alone and are dropped afterwards.
    if (!ReadNewDataCount(m_pTable->item(ROW_COUNT, 1)->text(), nCount)) {
        ShowToast(GetMsgText(MSG_COUNT_RANGE));
        return;
    }
    // An address that reads as nothing would otherwise start the points at 0.
    quint16 nAddr = 0;
    if (!ReadStartAddrText(GetStartAddrText(), nAddr)) {
        ShowToast(GetMsgText(MSG_START_ADDR_RANGE));
        return;
    }
    accept();
}

void CDlgAddDevData::slInputTblcellChanged(int nRow, int nColumn)
{
    if (nRow != ROW_START_ADDR || nColumn != 1)
        return;
    QTableWidgetItem *pItem = m_pTable->item(nRow, nColumn);
    // The notation comes from the address handed in, not from the text just typed, so leaving out
    // the "H" does not switch a hexadecimal device to decimal.
    const QString strFixed = FixStartAddrText(pItem->text(), IsHexAddrText(m_strStartAddr));
    // Setting the text calls this slot once more; the text then stays.
    if (strFixed != pItem->text())
        pItem->setText(strFixed);
}
