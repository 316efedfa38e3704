/*
 * Lists table columns, one per row, so that the user can tick which to print and edit their
 * widths. SetPrintColumns turns the records into cells and GetPrintColumns builds new records from
 * the cells, in the same order; between the two calls the table is where the values live. Widths
 * are shown as given and are brought into range when they are read back. OK and Cancel just close
 * the dialog with a result, so the caller decides whether to read the columns.
 */
#include "devcfg/dlgprintfdatasel.h"

#include "app/msgtable.h"
#include "widgets/kvtablewidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int COL_KEY = 0;
constexpr int COL_TITLE = 1;
constexpr int COL_WIDTH = 2;
constexpr int COL_PRINT = 3;
constexpr int SCROLL_ROOM = 20;

// The entries stand in the order of the COL_ constants, which are also the column numbers used to
// set and read the cells. A new column needs a constant, an entry here and a cell in
// SetPrintColumns.
const TBL_COLUMN_CFG_S PrintColumns[] = {
    {COL_KEY, 50, false, false, 115},
    {COL_TITLE, 200, false, false, 116},
    {COL_WIDTH, 80, false, false, 167},
    {COL_PRINT, 125, true, false, 166},
};

} // namespace

CDlgPrintfDataSel::CDlgPrintfDataSel(const QString &strTitle, const QList<PRINT_COLUMN_S> &objColumns,
                                     QWidget *pParent)
    : QDialog(pParent)
{
    setWindowTitle(strTitle);
    // Creates the table that SetPrintColumns fills, so the order matters.
    BuildUI();
    SetPrintColumns(objColumns);
}

void CDlgPrintfDataSel::BuildUI()
{
    setModal(true);
    setMinimumHeight(500);

    m_pTable = new CKvTableWidget(this);
    // The count is worked out from the array, 4 at present, and follows when an entry is added.
    m_pTable->InitColumns(PrintColumns, int(sizeof(PrintColumns) / sizeof(PrintColumns[0])));
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pTable->setFixedWidth(m_pTable->maximumWidth() + SCROLL_ROOM);

    auto *pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    auto *pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {pOkBtn, pCancelBtn}) {
        pButton->setFixedSize(120, 30);
        pButton->setObjectName("greenButton");
    }
    connect(pOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(5);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(pOkBtn);
    pButtons->addWidget(pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(m_pTable, 0, Qt::AlignHCenter);
    pLayout->addLayout(pButtons);
}

void CDlgPrintfDataSel::SetPrintColumns(const QList<PRINT_COLUMN_S> &objColumns)
{
    m_pTable->clearContents();
    m_pTable->setRowCount(objColumns.size());
    for (int nRow = 0; nRow < objColumns.size(); ++nRow) {
        const PRINT_COLUMN_S &stCol = objColumns.at(nRow);
        auto *pKey = new QTableWidgetItem(stCol.strKey);
        pKey->setTextAlignment(Qt::AlignCenter);
        // Without ItemIsEditable the key and the title can be read but not changed;
        // GetPrintColumns relies on them to name the column.
        pKey->setFlags(Qt::ItemIsEnabled);
        m_pTable->setItem(nRow, COL_KEY, pKey);
        auto *pTitle = new QTableWidgetItem(stCol.strTitle);
        pTitle->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pTitle->setFlags(Qt::ItemIsEnabled);
        m_pTable->setItem(nRow, COL_TITLE, pTitle);
        auto *pWidth = new QTableWidgetItem;
        // Stored as a number rather than as text, so Qt's standard delegate opens a number editor
        // for the cell.
        pWidth->setData(Qt::DisplayRole, stCol.nWidth);
        pWidth->setTextAlignment(Qt::AlignCenter);
        pWidth->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
        m_pTable->setItem(nRow, COL_WIDTH, pWidth);
        m_pTable->setItem(nRow, COL_PRINT, CKvTableWidget::NewCheckItem(true, stCol.bPrint));
    }
}

void CDlgPrintfDataSel::GetPrintColumns(QList<PRINT_COLUMN_S> &objColumns) const
{
    objColumns.clear();
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        PRINT_COLUMN_S stCol;
        const QTableWidgetItem *pKey = m_pTable->item(nRow, COL_KEY);
        const QTableWidgetItem *pTitle = m_pTable->item(nRow, COL_TITLE);
        const QTableWidgetItem *pWidth = m_pTable->item(nRow, COL_WIDTH);
        stCol.strKey = pKey != nullptr ? pKey->text() : QString();
        stCol.strTitle = pTitle != nullptr ? pTitle->text() : QString();
        bool bOk = false;
        // Going through the text handles a cell holding a number and one holding typed text alike.
        // bOk stays false when the cell is missing or holds no integer.
        const int nWidth = pWidth != nullptr ? pWidth->data(Qt::DisplayRole).toString().toInt(&bOk) : 0;
        // For example 1 and 1000 are kept, while 0, 1001 and an empty cell become 100.
        stCol.nWidth = (bOk && nWidth >= 1 && nWidth <= MAX_PRINT_WIDTH) ? nWidth : DEFAULT_PRINT_WIDTH;
        stCol.bPrint = m_pTable->IsCellChecked(nRow, COL_PRINT);
        objColumns.append(stCol);
    }
}
