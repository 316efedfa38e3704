/*
 * Collects a folder, a server name and a list of roles, and has the certificates made from them
 * when OK is pressed. A declined replacement or a failure leaves the dialog open with its fields
 * as typed, so the user can change them and try again; only success remembers the folder and
 * accepts. Folder() and Roles() parse the edit fields at each call, so after the dialog closes the
 * caller gets the same values the certificates were made with.
 */
#include "mainwin/dlgtlstestcerts.h"

#include "app/msgbox.h"
#include "app/msgids.h"
#include "app/msgtable.h"
#include "app/lastfolder.h"
#include "app/prompt.h"
#include "comm/tlstestcerts.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MSG_TLS_CERTS_TITLE = 1750;
constexpr int MSG_TLS_CERTS_ROLES = 1754;
constexpr int MSG_TLS_CERTS_SERVER = 1755;
constexpr int MSG_TLS_CERTS_FOLDER = 1756;
constexpr int MSG_TLS_CERTS_FAILED = 1758;
constexpr int MSG_TLS_CERTS_REPLACE = 1759;
constexpr int MSG_TLS_CERTS_PICK_FOLDER = 1760;
constexpr int MSG_TLS_CERTS_BROWSE = 1762;
constexpr int TLS_CERTS_EDIT_WIDTH = 320;

} // namespace

CDlgTlsTestCerts::CDlgTlsTestCerts(const QString &strServerName, const QStringList &lstRoles, QWidget *pParent)
    : QDialog(pParent)
{
    setModal(true);
    // The title without the ellipsis of the button that opens it.
    setWindowTitle(QString(GetMsgText(MSG_TLS_CERTS_TITLE)).remove(QChar(0x2026)));
    BuildUI(strServerName, lstRoles);
}

void CDlgTlsTestCerts::BuildUI(const QString &strServerName, const QStringList &lstRoles)
{
    const QString strLast = LastFolder(FILE_KIND_PEM);
    // Without a remembered folder the field starts at the user's home folder.
    m_pFolderEdit = new QLineEdit(strLast.isEmpty() ? QDir::homePath() : QDir::toNativeSeparators(strLast), this);
    m_pFolderEdit->setMinimumWidth(TLS_CERTS_EDIT_WIDTH);
    m_pBrowseBtn = new QPushButton(GetMsgText(MSG_TLS_CERTS_BROWSE), this);
    connect(m_pBrowseBtn, &QPushButton::clicked, this, &CDlgTlsTestCerts::slBrowse);
    auto *pFolderRow = new QHBoxLayout;
    pFolderRow->setContentsMargins(0, 0, 0, 0);
    pFolderRow->addWidget(m_pFolderEdit);
    pFolderRow->addWidget(m_pBrowseBtn);

    m_pServerEdit = new QLineEdit(strServerName, this);
    // The comma that joins the roles here is the one Roles() splits at, so a role whose own text
    // is "A,B" would come back as the two roles A and B.
    m_pRolesEdit = new QLineEdit(lstRoles.join(QStringLiteral(", ")), this);

    auto *pForm = new QFormLayout;
    pForm->setContentsMargins(0, 0, 0, 0);
    pForm->addRow(GetMsgText(MSG_TLS_CERTS_FOLDER), pFolderRow);
    pForm->addRow(GetMsgText(MSG_TLS_CERTS_SERVER), m_pServerEdit);
    pForm->addRow(GetMsgText(MSG_TLS_CERTS_ROLES), m_pRolesEdit);

    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn}) {
        pButton->setMinimumSize(80, 30);
        pButton->setObjectName("greenButton");
    }
    // OK leads to slMake rather than to accept(), because the dialog may close only after the
    // files are written.
    connect(m_pOkBtn, &QPushButton::clicked, this, &CDlgTlsTestCerts::slMake);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *pButtons = new QHBoxLayout;
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addStretch();
    pButtons->addWidget(m_pOkBtn);
    pButtons->addWidget(m_pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(8);
    pLayout->setContentsMargins(10, 10, 10, 10);
    pLayout->addLayout(pForm);
    pLayout->addLayout(pButtons);
}

QString CDlgTlsTestCerts::Folder() const
{
    return m_pFolderEdit->text().trimmed();
}

// Splits at commas, trims each part and drops empty and repeated ones, keeping the order of first
// appearance: "Operator, , Viewer,Operator" gives Operator and Viewer. The comparison is
// case-sensitive, so "viewer" would count as another role.
QStringList CDlgTlsTestCerts::Roles() const
{
    QStringList lstRoles;
    for (const QString &strPart : m_pRolesEdit->text().split(QLatin1Char(','))) {
        const QString strRole = strPart.trimmed();
        if (!strRole.isEmpty() && !lstRoles.contains(strRole))
            lstRoles << strRole;
    }
    return lstRoles;
}

void CDlgTlsTestCerts::slBrowse()
{
    const QString strFolder = PromptFolder(this, GetMsgText(MSG_TLS_CERTS_PICK_FOLDER), Folder());
    // A cancelled folder choice comes back empty and keeps the path already in the field.
    if (!strFolder.isEmpty())
        m_pFolderEdit->setText(QDir::toNativeSeparators(strFolder));
}

void CDlgTlsTestCerts::slMake()
{
    const QDir objDir(Folder());
    // One list serves both the check for existing files and the making, so the user is asked about
    // the files of exactly these roles.
    const QStringList lstRoles = Roles();
    QStringList lstExisting;
    for (const QString &strFile : TestCertificateFiles(lstRoles)) {
        if (QFileInfo::exists(objDir.filePath(strFile)))
            lstExisting << strFile;
    }
    // The question comes up only when at least one file exists, and lists the names one per line.
    // It has to come before the making, while a No can still keep the old files.
    if (!lstExisting.isEmpty() && !AskYesNo(GetMsgText(MSG_TLS_CERTS_REPLACE) + lstExisting.join(QLatin1Char('\n'))))
        return;
    QString strError;
    if (!MakeTestCertificates(Folder(), m_pServerEdit->text().trimmed(), lstRoles, strError)) {
        ShowToastNear(this, GetMsgText(MSG_TLS_CERTS_FAILED) + strError);
        return;
    }
    // The certificate pickers of the channel dialog start where these were made.
    SetLastFolder(FILE_KIND_PEM, Folder());
    accept();
}
