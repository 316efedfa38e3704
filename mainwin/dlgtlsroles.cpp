/*
 * Turns the text form of the roles into table rows, an editable name cell and an access combo box
 * each, and turns the rows back into text. The constructor parses the text once; after that the
 * table widget alone holds the edits, and the add and remove buttons work on it directly. Nothing
 * is written back on OK: the caller asks RolesText() for the result, so Cancel has nothing to
 * undo.
 */
#include "mainwin/dlgtlsroles.h"

#include "app/msgids.h"
#include "app/msgtable.h"
#include "widgets/kvtablewidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MSG_TLS_ROLES_TITLE = 1751;
constexpr int MSG_TLS_ROLE_READ_ONLY = 1748;
constexpr int MSG_TLS_ROLE_READ_WRITE = 1749;
constexpr int MSG_TLS_UNLISTED_TIP = 1763;
constexpr int TLS_ROLE_COLUMN_NAME = 0;
constexpr int TLS_ROLE_COLUMN_ACCESS = 1;

const TBL_COLUMN_CFG_S TlsRoleColumns[] = {
    {TLS_ROLE_COLUMN_NAME, 220, false, false, 1752},
    {TLS_ROLE_COLUMN_ACCESS, 160, false, false, 1753},
};

} // namespace

CDlgTlsRoles::CDlgTlsRoles(const QString &strRoles, QWidget *pParent) : QDialog(pParent)
{
    setModal(true);
    setWindowTitle(GetMsgText(MSG_TLS_ROLES_TITLE));
    // The table must exist before the first AddRow, which inserts into it.
    BuildUI();
    for (const TLS_ROLE_S &stRole : ParseTlsRoles(strRoles))
        AddRow(stRole);
}

void CDlgTlsRoles::BuildUI()
{
    m_pTable = new CKvTableWidget(this);
    // The 2 is the number of entries in TlsRoleColumns and has to change with it.
    m_pTable->InitColumns(TlsRoleColumns, 2);
    m_pTable->setFixedWidth(m_pTable->FullWidth());
    m_pTable->setMinimumHeight(200);

    auto *pTip = new QLabel(GetMsgText(MSG_TLS_UNLISTED_TIP), this);
    pTip->setWordWrap(true);
    pTip->setFixedWidth(m_pTable->FullWidth());

    m_pAddBtn = new QPushButton(GetMsgText(MSG_ADD), this);
    m_pRemoveBtn = new QPushButton(GetMsgText(MSG_REMOVE), this);
    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pAddBtn, m_pRemoveBtn, m_pOkBtn, m_pCancelBtn}) {
        pButton->setMinimumSize(80, 30);
        pButton->setObjectName("greenButton");
    }
    connect(m_pAddBtn, &QPushButton::clicked, this, &CDlgTlsRoles::slAddRole);
    connect(m_pRemoveBtn, &QPushButton::clicked, this, &CDlgTlsRoles::slRemoveRole);
    connect(m_pOkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *pButtons = new QHBoxLayout;
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(m_pAddBtn);
    pButtons->addWidget(m_pRemoveBtn);
    pButtons->addStretch();
    pButtons->addWidget(m_pOkBtn);
    pButtons->addWidget(m_pCancelBtn);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addWidget(m_pTable);
    pLayout->addWidget(pTip);
    pLayout->addLayout(pButtons);
}

void CDlgTlsRoles::AddRow(const TLS_ROLE_S &stRole)
{
    // The row count before the insertion is the index of the new last row: with 3 rows present,
    // the new one is row 3.
    const int nRow = m_pTable->rowCount();
    m_pTable->insertRow(nRow);
    auto *pName = new QTableWidgetItem(stRole.strRole);
    pName->setTextAlignment(Qt::AlignCenter);
    pName->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsSelectable);
    m_pTable->setItem(nRow, TLS_ROLE_COLUMN_NAME, pName);
    auto *pAccess = new QComboBox(m_pTable);
    pAccess->addItems({GetMsgText(MSG_TLS_ROLE_READ_ONLY), GetMsgText(MSG_TLS_ROLE_READ_WRITE)});
    // The index follows the order of the texts added above, 0 for read only and 1 for read and
    // write, and RolesText() relies on the same order. An access value other than read and write
    // shows as read only.
    pAccess->setCurrentIndex(stRole.enAccess == TLS_ACCESS_READ_WRITE ? 1 : 0);
    m_pTable->setCellWidget(nRow, TLS_ROLE_COLUMN_ACCESS, pAccess);
}

void CDlgTlsRoles::slAddRole()
{
    AddRow(TLS_ROLE_S{});
    const int nRow = m_pTable->rowCount() - 1;
    // The name cell is made current and opened for editing, so the user can type the role at once.
    // A row left without a name stays in the table but is dropped by RolesText().
    m_pTable->setCurrentCell(nRow, TLS_ROLE_COLUMN_NAME);
    m_pTable->editItem(m_pTable->item(nRow, TLS_ROLE_COLUMN_NAME));
}

void CDlgTlsRoles::slRemoveRole()
{
    const int nRow = m_pTable->currentRow();
    // With no current cell the row is -1, and the button does nothing.
    if (nRow >= 0)
        m_pTable->removeRow(nRow);
}

// Reads the rows from top to bottom, so the text keeps their order, and a name entered twice is
// passed on twice. For example, "Operator" with index 1, a blank name and "Viewer " with index 0
// give two roles: Operator with read and write, and "Viewer " with read only, its trailing space
// kept.
QString CDlgTlsRoles::RolesText() const
{
    QList<TLS_ROLE_S> lstRoles;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        const QTableWidgetItem *pName = m_pTable->item(nRow, TLS_ROLE_COLUMN_NAME);
        const auto *pAccess = qobject_cast<const QComboBox *>(m_pTable->cellWidget(nRow, TLS_ROLE_COLUMN_ACCESS));
        // A role is the certificate's text exactly, so nothing is trimmed but blank rows.
        if (!pName || pName->text().trimmed().isEmpty())
            continue;
        // Write access needs a combo box that is present and stands at index 1; otherwise the role
        // gets read only.
        lstRoles.append({pName->text(), pAccess && pAccess->currentIndex() == 1 ? TLS_ACCESS_READ_WRITE
                                                                                : TLS_ACCESS_READ});
    }
    return TlsRolesText(lstRoles);
}
