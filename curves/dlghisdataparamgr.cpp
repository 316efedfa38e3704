/*
 * Edits two history parameters as texts in a two-row table and copies them to g_stSysPara when the
 * user confirms. LoadParas fills the cells from the current settings, slParaChanged replaces an
 * unusable interval right after it is typed, and slConfirmParaChanged checks the user type and the
 * interval before it stores anything. Cancel just rejects, so edits made in the table are dropped.
 */
#include "curves/dlghisdataparamgr.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "curves/hisviewrules.h"
#include "widgets/kvtablewidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MSG_BAD_INTVL = 694;
constexpr int MSG_NORMAL_USER = 475;
// Row numbers of the table; s_arrRowLabels and arrValues in LoadParas must keep the same order.
constexpr int ROW_INTVL = 0;
constexpr int ROW_TITLE = 1;

const TBL_COLUMN_CFG_S s_arrColumns[] = {
    {0, 200, false, false, 139},
    {1, 200, false, false, 114},
};

// The labels of the two rows, in row order.
const int s_arrRowLabels[] = {279, 280};

} // namespace

CDlgHisDataParaMgr::CDlgHisDataParaMgr(QWidget *pParent) : QDialog(pParent)
{
    setMinimumHeight(300);
    InitUI();
}

void CDlgHisDataParaMgr::InitUI()
{
    m_pTable = new CKvTableWidget(this);
    m_pTable->InitColumns(s_arrColumns, int(sizeof(s_arrColumns) / sizeof(s_arrColumns[0])));
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pTable->setMinimumWidth(m_pTable->maximumWidth() + 20);
    LoadParas();
    connect(m_pTable, &CKvTableWidget::siCellEdited, this, &CDlgHisDataParaMgr::slParaChanged);

    auto *pOk = new QPushButton(GetMsgText(3), this);
    auto *pCancel = new QPushButton(GetMsgText(4), this);
    for (QPushButton *pButton : {pOk, pCancel}) {
        pButton->setObjectName(QStringLiteral("greenButton"));
        pButton->setFixedSize(100, 30);
    }
    connect(pOk, &QPushButton::clicked, this, &CDlgHisDataParaMgr::slConfirmParaChanged);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *pButtons = new QHBoxLayout;
    pButtons->setSpacing(10);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(m_pTable);
    pLayout->addLayout(pButtons);
}

void CDlgHisDataParaMgr::LoadParas()
{
    // Filling cells would otherwise be reported as edits by the table's signals.
    const QSignalBlocker objBlock(m_pTable);
    m_pTable->setRowCount(2);
    const QString arrValues[] = {QString::number(g_stSysPara.HisDataSaveIntvl.load()),
                                 g_stSysPara.HisDataTitle.Get()};
    for (int nRow = 0; nRow < 2; ++nRow) {
        auto *pLabel = new QTableWidgetItem(GetMsgText(s_arrRowLabels[nRow]));
        pLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Without the editable flag the label column stays fixed; column 1 gets it below.
        pLabel->setFlags(Qt::ItemIsEnabled);
        m_pTable->setItem(nRow, 0, pLabel);
        auto *pValue = new QTableWidgetItem(arrValues[nRow]);
        pValue->setTextAlignment(Qt::AlignCenter);
        pValue->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
        m_pTable->setItem(nRow, 1, pValue);
    }
}

void CDlgHisDataParaMgr::slParaChanged(int row, int column)
{
    if (row != ROW_INTVL || column != 1)
        return;
    QTableWidgetItem *pItem = m_pTable->item(row, column);
    // ParseHisIntvl answers 0 for a text it refuses, so 0 doubles as the error mark and can never
    // be a valid interval.
    if (pItem == nullptr || ParseHisIntvl(pItem->text()) != 0)
        return;
    // Zero, a letter, or so long that the timer's milliseconds would overflow.
    const QSignalBlocker objBlock(m_pTable);
    // "abc" becomes "1" here; with the signals blocked, this correction does not call the slot
    // again.
    pItem->setText(QStringLiteral("1"));
    ShowToast(GetMsgText(MSG_BAD_INTVL));
}

void CDlgHisDataParaMgr::slConfirmParaChanged()
{
    // The rights are checked on confirming, not on opening: another user can view and type, but
    // the dialog then closes with nothing stored.
    if (GetUserType() != USER_TYPE_ADMIN) {
        ShowToast(GetMsgText(MSG_NORMAL_USER));
        reject();
        return;
    }
    const quint32 nIntvl = ParseHisIntvl(m_pTable->item(ROW_INTVL, 1)->text());
    if (nIntvl == 0) {
        ShowToast(GetMsgText(MSG_BAD_INTVL));
        return;
    }
    // An unchanged interval raises no signal. The new value is stored before the signal, so a
    // directly connected receiver that reads g_stSysPara already finds it.
    if (nIntvl != g_stSysPara.HisDataSaveIntvl.load()) {
        g_stSysPara.HisDataSaveIntvl = nIntvl;
        emit siNewHisDataSaveIntvl(nIntvl);
    }
    const QString strTitle = m_pTable->item(ROW_TITLE, 1)->text();
    if (strTitle != g_stSysPara.HisDataTitle.Get())
        g_stSysPara.HisDataTitle.Set(strTitle);
    accept();
}
