/*
 * Shows items as table rows with a tick column and reads them back from the table, which is the
 * only place the dialog keeps them. The constructor builds the widgets and then fills the rows;
 * GetItems collects ticked and unticked rows alike. OK and Cancel only set the dialog result, so
 * the caller decides whether to use the rows.
 */
#include "widgets/dlgitemsel.h"

#include "app/msgtable.h"
#include "widgets/kvtablewidget.h"
#include "widgets/searchbox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int COL_ID = 0;
constexpr int COL_NAME = 1;
constexpr int COL_SELECT = 2;
// Width added beyond the columns for the vertical scroll bar, which is always shown.
constexpr int SCROLL_ROOM = 20;

const TBL_COLUMN_CFG_S ItemColumns[] = {
    {COL_ID, 50, false, false, 115},
    {COL_NAME, 200, false, false, 116},
    {COL_SELECT, 125, true, false, 166},
    {3, 0, false, false, 0},
};

// Differs from ItemColumns only in the fourth field of the tick column; SetSingleSelect switches
// between the two.
const TBL_COLUMN_CFG_S SingleItemColumns[] = {
    {COL_ID, 50, false, false, 115},
    {COL_NAME, 200, false, false, 116},
    {COL_SELECT, 125, true, true, 166},
    {3, 0, false, false, 0},
};

// Counts the closing entry as well, and serves both column tables, so they must keep the same
// number of entries.
constexpr int ITEM_COLUMN_NUM = int(sizeof(ItemColumns) / sizeof(ItemColumns[0]));

} // namespace

CDlgItemSel::CDlgItemSel(const QString &strTitle, const QList<SEL_ITEM_S> &objItems, QWidget *pParent)
    : QDialog(pParent)
{
    setWindowTitle(strTitle);
    // BuildUI creates the table that SetItems fills, so it has to come first.
    BuildUI();
    SetItems(objItems);
}

CDlgItemSel::~CDlgItemSel() = default;

void CDlgItemSel::BuildUI()
{
    setModal(true);
    setMinimumHeight(500);

    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(ItemColumns, ITEM_COLUMN_NUM);
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Relies on InitColumns having set the maximum width. setFixedWidth replaces that maximum, so
    // running this again without InitColumns in between would add another 20 pixels.
    m_pTable->setFixedWidth(m_pTable->maximumWidth() + SCROLL_ROOM);

    m_pSearchBox = new CSearchBox(this);
    // The search box is bound to the name column, so it needs the table to exist already.
    m_pSearchBox->SetSearchTable(m_pTable, COL_NAME);

    // Kept as a member because derived dialogs reach it through TopLayout() to add their buttons
    // after the search box.
    m_pTopLayout = new QHBoxLayout;
    m_pTopLayout->setSpacing(5);
    m_pTopLayout->setContentsMargins(0, 0, 0, 0);
    m_pTopLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pTopLayout->addWidget(m_pSearchBox);

    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn}) {
        pButton->setFixedSize(120, 30);
        pButton->setObjectName("greenButton");
    }
    connect(m_pOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *pBottom = new QHBoxLayout;
    pBottom->setSpacing(5);
    pBottom->setContentsMargins(0, 0, 0, 0);
    pBottom->addWidget(m_pOkBtn);
    pBottom->addWidget(m_pCancelBtn);

    m_pMainLayout = new QVBoxLayout(this);
    m_pMainLayout->setSpacing(5);
    m_pMainLayout->setContentsMargins(5, 5, 5, 5);
    m_pMainLayout->setAlignment(Qt::AlignCenter);
    m_pMainLayout->addLayout(m_pTopLayout);
    m_pMainLayout->addWidget(m_pTable, 0, Qt::AlignHCenter);
    m_pMainLayout->addLayout(pBottom);
}

// Replaces all rows. The table owns the cell items created here, and clearContents deletes those
// of the previous fill.
void CDlgItemSel::SetItems(const QList<SEL_ITEM_S> &objItems)
{
    // Ten thousand rows stay quick only without a repaint per cell.
    m_pTable->setUpdatesEnabled(false);
    m_pTable->clearContents();
    // The rows must exist before setItem is called, as an item for a row out of range is not
    // taken.
    m_pTable->setRowCount(objItems.size());
    for (int nRow = 0; nRow < objItems.size(); ++nRow) {
        const SEL_ITEM_S &stItem = objItems.at(nRow);
        auto *pID = new QTableWidgetItem(stItem.strID);
        pID->setTextAlignment(Qt::AlignCenter);
        // Enabled alone, without the selectable or editable flag, keeps the text readable but
        // fixed.
        pID->setFlags(Qt::ItemIsEnabled);
        m_pTable->setItem(nRow, COL_ID, pID);
        auto *pName = new QTableWidgetItem(stItem.strName);
        pName->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pName->setFlags(Qt::ItemIsEnabled);
        m_pTable->setItem(nRow, COL_NAME, pName);
        m_pTable->setItem(nRow, COL_SELECT, CKvTableWidget::NewCheckItem(true, stItem.bChecked));
    }
    // Must be reached after every fill, or the table would stay unpainted.
    m_pTable->setUpdatesEnabled(true);
}

// Overwrites the caller's list with the rows in table order; a missing cell item yields an empty
// text.
void CDlgItemSel::GetItems(QList<SEL_ITEM_S> &objItems) const
{
    objItems.clear();
    const int nRows = m_pTable->rowCount();
    objItems.reserve(nRows);
    for (int nRow = 0; nRow < nRows; ++nRow) {
        SEL_ITEM_S stItem;
        const QTableWidgetItem *pID = m_pTable->item(nRow, COL_ID);
        const QTableWidgetItem *pName = m_pTable->item(nRow, COL_NAME);
        stItem.strID = pID != nullptr ? pID->text() : QString();
        stItem.strName = pName != nullptr ? pName->text() : QString();
        stItem.bChecked = m_pTable->IsCellChecked(nRow, COL_SELECT);
        objItems.append(stItem);
    }
}

void CDlgItemSel::SetSingleSelect(bool bSingle)
{
    m_pTable->InitColumns(bSingle ? SingleItemColumns : ItemColumns, ITEM_COLUMN_NUM);
    // InitColumns comes first here too, so that the width starts again from the columns and does
    // not grow with each switch.
    m_pTable->setFixedWidth(m_pTable->maximumWidth() + SCROLL_ROOM);
}
