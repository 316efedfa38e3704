#pragma once

// The role table of a TLS server channel: one row per role a client's
// certificate may carry, with what that client may do (read only, or read
// and write). A client whose role is not listed gets the access the
// channel gives clients without a role.

#include "model/tlsroles.h"

#include <QDialog>
#include <QString>

class CKvTableWidget;
class QPushButton;

class CDlgTlsRoles : public QDialog
{
    Q_OBJECT

public:
    // strRoles: the table as the channel record keeps it (model/tlsroles.h).
    explicit CDlgTlsRoles(const QString &strRoles, QWidget *pParent = nullptr);

    // The table as edited: rows without a name are left out.
    QString RolesText() const;

    CKvTableWidget *Table() const { return m_pTable; }
    QPushButton *AddButton() const { return m_pAddBtn; }
    QPushButton *RemoveButton() const { return m_pRemoveBtn; }
    QPushButton *OkButton() const { return m_pOkBtn; }

public slots:
    void slAddRole();
    void slRemoveRole();

private:
    void BuildUI();
    void AddRow(const TLS_ROLE_S &stRole);

    CKvTableWidget *m_pTable = nullptr;
    QPushButton *m_pAddBtn = nullptr;
    QPushButton *m_pRemoveBtn = nullptr;
    QPushButton *m_pOkBtn = nullptr;
    QPushButton *m_pCancelBtn = nullptr;
};
