/*
 * Lets the user pick N and M from two drop-down lists, the choices for M depending on N. The
 * constructor bounds N, fills both lists and only then listens for a change of N, which refills
 * the M list. The getters work the numbers out from the list positions, so no copy of them is
 * kept.
 */
#include "flow/dlgchannnelsel.h"

#include "app/msgtable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kMinTotal = 2;
constexpr int kMaxTotal = 6;
} // namespace

CDlgChannnelSel::CDlgChannnelSel(int nTotal, int nActive, QWidget *pParent)
    : QDialog(pParent)
{
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    // BuildUI turns nTotal into a list index, so it must be in range first: 9 becomes 6 (index 4),
    // 0 becomes 2 (index 0).
    BuildUI(qBound(kMinTotal, nTotal, kMaxTotal), nActive);
}

void CDlgChannnelSel::BuildUI(int nTotal, int nActive)
{
    setWindowTitle(GetMsgText(944));
    auto *pTotalLabel = new QLabel(GetMsgText(308) + QStringLiteral("(N)"));
    pTotalLabel->setFixedSize(100, 30);
    auto *pActiveLabel = new QLabel(GetMsgText(945) + QStringLiteral("(M)"));
    pActiveLabel->setFixedSize(100, 30);

    m_pTotalBox = new QComboBox;
    m_pTotalBox->setFixedSize(100, 30);
    for (int n = kMinTotal; n <= kMaxTotal; ++n)
        m_pTotalBox->addItem(QString::number(n));
    m_pTotalBox->setCurrentIndex(nTotal - kMinTotal);
    m_pActiveBox = new QComboBox;
    m_pActiveBox->setFixedSize(100, 30);
    FillActive(nTotal, nActive);
    // Connected after both lists are filled; earlier, setting N would run the slot while
    // m_pActiveBox is still null.
    connect(m_pTotalBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CDlgChannnelSel::slAllNumChanged);

    m_pOkButton = new QPushButton(GetMsgText(3));
    m_pOkButton->setObjectName("greenButton");
    m_pOkButton->setFixedSize(100, 30);
    connect(m_pOkButton, &QPushButton::clicked, this, &QDialog::accept);
    m_pCancelButton = new QPushButton(GetMsgText(4));
    m_pCancelButton->setObjectName("greenButton");
    m_pCancelButton->setFixedSize(100, 30);
    connect(m_pCancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *pGrid = new QGridLayout(this);
    pGrid->setSpacing(5);
    pGrid->setContentsMargins(10, 10, 10, 10);
    pGrid->addWidget(pTotalLabel, 0, 0);
    pGrid->addWidget(m_pTotalBox, 0, 1);
    pGrid->addWidget(pActiveLabel, 1, 0);
    pGrid->addWidget(m_pActiveBox, 1, 1);
    pGrid->addWidget(m_pOkButton, 2, 0);
    pGrid->addWidget(m_pCancelButton, 2, 1);
}

void CDlgChannnelSel::FillActive(int nTotal, int nActive)
{
    // This drops the selection, so the old M must be read before the call, as slAllNumChanged does
    // with its argument.
    m_pActiveBox->clear();
    for (int n = 1; n < nTotal; ++n)
        m_pActiveBox->addItem(QString::number(n));
    // With nTotal 4, an M of 5 becomes 3, at index 2. The range needs nTotal to be at least 2.
    m_pActiveBox->setCurrentIndex(qBound(1, nActive, nTotal - 1) - 1);
}

int CDlgChannnelSel::GetTotal() const
{
    return m_pTotalBox->currentIndex() + kMinTotal;
}

int CDlgChannnelSel::GetActive() const
{
    return m_pActiveBox->currentIndex() + 1;
}

void CDlgChannnelSel::slAllNumChanged()
{
    // The previous M stays while it is below the new N.
    FillActive(GetTotal(), GetActive());
}
