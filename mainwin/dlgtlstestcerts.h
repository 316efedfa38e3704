#pragma once

// "Make Test Certificates…": a CA, a server certificate and client
// certificates carrying the roles the user names, written into a folder
// the user picks, for a first try of a TLS channel without a PKI.

#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QPushButton;

class CDlgTlsTestCerts : public QDialog
{
    Q_OBJECT

public:
    CDlgTlsTestCerts(const QString &strServerName, const QStringList &lstRoles, QWidget *pParent = nullptr);

    // Of the certificates made, once the dialog was accepted.
    QString Folder() const;
    QStringList Roles() const;

    QLineEdit *FolderEdit() const { return m_pFolderEdit; }
    QLineEdit *ServerNameEdit() const { return m_pServerEdit; }
    QLineEdit *RolesEdit() const { return m_pRolesEdit; }
    QPushButton *BrowseButton() const { return m_pBrowseBtn; }
    QPushButton *OkButton() const { return m_pOkBtn; }

public slots:
    void slBrowse();
    // Makes the certificates; the dialog closes once they are written.
    void slMake();

private:
    void BuildUI(const QString &strServerName, const QStringList &lstRoles);

    QLineEdit *m_pFolderEdit = nullptr;
    QLineEdit *m_pServerEdit = nullptr;
    QLineEdit *m_pRolesEdit = nullptr;
    QPushButton *m_pBrowseBtn = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
};
