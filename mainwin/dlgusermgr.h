#pragma once

// The user dialog: log in as administrator (with the administrator or the
// master password) or as a normal user, and, for an administrator, change
// the administrator password or the master password. The role is an
// in-program guard on editing, not an access control. Passwords are held
// only as salted hashes; no entry is ever logged.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class CDlgUserMgr : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgUserMgr(QWidget *pParent = nullptr);

    // True for the master password when one is set; else for the
    // administrator password, or for the empty entry when none is set.
    static bool CheckAdminPassword(const QString &strEntry);

public slots:
    void slLoginAdmin();
    void slLoginNorml();
    void slModifyAdminPwd();
    void slModifyMasterPwd();
    void slCommitAdminNewPwd();

private:
    void BuildUI();
    void ShowRole();
    void ShowAdminView();
    void ShowNormalView();
    // Shows or hides the three entries and Submit for one of the two
    // password changes; the other toggle is released.
    void ShowPasswordEntries(bool bShow, bool bMaster);
    void ClearEntries();
    // The message of the refusal, or 0 when the entries allow the change.
    int CheckNewPassword(bool bMaster) const;

    QLabel *m_pUserLabel = nullptr;
    QPushButton *m_pAdminLoginBtn = nullptr;
    QPushButton *m_pNormlLoginBtn = nullptr;
    QPushButton *m_pModifyPwdBtn = nullptr;
    QPushButton *m_pModifyMasterBtn = nullptr;
    QPushButton *m_pCommitBtn = nullptr;
    QLineEdit *m_pPwdEdit = nullptr;
    QLineEdit *m_pNewPwdEdit = nullptr;
    QLineEdit *m_pNewPwdAgainEdit = nullptr;
};
