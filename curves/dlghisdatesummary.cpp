/*
 * Shows the records handed to the constructor as rows of a table, in the order given, with an OK
 * button that closes the dialog. The texts are copied into the cells once, so later changes to the
 * caller's list do not appear.
 */
#include "curves/dlghisdatesummary.h"

#include "app/msgtable.h"
#include "widgets/kvtablewidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The column order must match texts 1 to 4 of a record, which FillTable places by position.
const TBL_COLUMN_CFG_S s_arrSummaryColumns[] = {
    {0, 200, false, false, 173},
    {1, 150, false, false, 21},
    {2, 150, false, false, 22},
    {3, 250, false, false, 175},
};

} // namespace

CDlgHisDateSummary::CDlgHisDateSummary(const QList<QStringList> &lstColumns, QWidget *pParent) : QDialog(pParent)
{
    // BuildUI has to run first: it creates the table that FillTable writes to.
    BuildUI();
    FillTable(lstColumns);
}

void CDlgHisDateSummary::BuildUI()
{
    setWindowTitle(GetMsgText(499));
    setModal(true);
    setMinimumHeight(600);

    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(s_arrSummaryColumns, int(sizeof(s_arrSummaryColumns) / sizeof(s_arrSummaryColumns[0])));
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pTable->setFixedWidth(m_pTable->maximumWidth() + 20);

    auto *pOk = new QPushButton(GetMsgText(3), this);
    pOk->setObjectName(QStringLiteral("greenButton"));
    pOk->setFixedSize(120, 30);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(m_pTable);
    pLayout->addWidget(pOk, 0, Qt::AlignRight);
}

void CDlgHisDateSummary::FillTable(const QList<QStringList> &lstColumns)
{
    m_pTable->setRowCount(0);
    for (const QStringList &lstRecord : lstColumns) {
        const int nRow = m_pTable->rowCount();
        m_pTable->insertRow(nRow);
        // Text 0 is skipped: {"c1", "Temp", "30", "10", "20"} gives the cells Temp, 30, 10, 20.
        // For a record that is too short, value() yields an empty text instead of failing.
        for (int nColumn = 0; nColumn < 4; ++nColumn) {
            // Display name, maximum, minimum, average: the record's texts 1 to 4.
            auto *pItem = new QTableWidgetItem(lstRecord.value(nColumn + 1));
            pItem->setTextAlignment(Qt::AlignCenter);
            pItem->setFlags(Qt::ItemIsEnabled);
            m_pTable->setItem(nRow, nColumn, pItem);
        }
    }
}
