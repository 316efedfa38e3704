/*
 * Runs the role switch and the password changes on one set of widgets that is built once and then
 * shown or hidden by role. The current role is read from and written to application-wide
 * functions, not kept in the dialog, so the label and the view are refreshed after each change of
 * role. Both logins close the dialog with accept(). A password change goes from a toggle button,
 * which opens the entries, to the submit button, whose slot checks the entries, stores the new
 * password and leaves the dialog open.
 */
#include "mainwin/dlgusermgr.h"

#include "app/enumlabel.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/syspara.h"
#include "widgets/textfit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

constexpr int ENUM_KEY_USER_TYPE = 25;
constexpr int MSG_USER_MGR_TITLE = 707;
constexpr int MSG_CURR_USER = 708;
constexpr int MSG_ENTER_NEW_MASTER = 1131;
constexpr int MSG_ENTER_NEW_MASTER_AGAIN = 1132;

// Letters, digits, blank, "/", newline and tab.
const QString PASSWORD_PATTERN = QStringLiteral("[a-z A-Z 0-9 /\n\t]*");

} // namespace

// BuildUI has to run first, because ShowRole and both views use the widgets it creates.
CDlgUserMgr::CDlgUserMgr(QWidget *pParent) : QDialog(pParent)
{
    setWindowTitle(GetMsgText(MSG_USER_MGR_TITLE));
    setModal(true);
    BuildUI();
    ShowRole();
    if (GetUserType() == USER_TYPE_ADMIN)
        ShowAdminView();
    else
        ShowNormalView();
}

void CDlgUserMgr::BuildUI()
{
    setFixedWidth(350);
    m_pUserLabel = new QLabel(this);
    m_pUserLabel->setFixedHeight(40);

    // One validator, owned by the dialog, serves all three entries. The pattern has to match the
    // whole text, so a character outside the set cannot be typed, while the "*" still accepts an
    // empty entry.
    auto *pValidator = new QRegularExpressionValidator(QRegularExpression(PASSWORD_PATTERN), this);
    auto fnEntry = [this, pValidator](int nPlaceholder) {
        auto *pEdit = new QLineEdit(this);
        pEdit->setPlaceholderText(GetMsgText(nPlaceholder));
        pEdit->setFixedSize(300, 40);
        pEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
        pEdit->setValidator(pValidator);
        return pEdit;
    };
    m_pPwdEdit = fnEntry(MSG_ENTER_PWD);
    m_pNewPwdEdit = fnEntry(MSG_ENTER_NEW_PWD);
    m_pNewPwdAgainEdit = fnEntry(MSG_ENTER_NEW_PWD_AGAIN);
    // The longest prompt is wider than the entry at the default font.
    FitLineEditPlaceholders({m_pPwdEdit, m_pNewPwdEdit, m_pNewPwdAgainEdit});

    auto fnButton = [this](int nText, const char *pObjectName) {
        auto *pButton = new QPushButton(GetMsgText(nText), this);
        pButton->setFixedSize(300, 40);
        pButton->setObjectName(pObjectName);
        return pButton;
    };
    m_pAdminLoginBtn = fnButton(MSG_LOGIN_ADMIN, "greenButton");
    m_pNormlLoginBtn = fnButton(MSG_LOGIN_NORMAL, "greenButton");
    m_pModifyPwdBtn = fnButton(MSG_CHANGE_ADMIN_PWD, "checkedButton");
    // A click flips the checked state before clicked() is emitted, so the slots read the new
    // state: checked means open the entries, unchecked means close them.
    m_pModifyPwdBtn->setCheckable(true);
    m_pModifyMasterBtn = fnButton(MSG_CHANGE_MASTER_PWD, "checkedButton");
    m_pModifyMasterBtn->setCheckable(true);
    m_pCommitBtn = fnButton(MSG_SUBMIT, "greenButton");

    connect(m_pAdminLoginBtn, &QPushButton::clicked, this, &CDlgUserMgr::slLoginAdmin);
    connect(m_pNormlLoginBtn, &QPushButton::clicked, this, &CDlgUserMgr::slLoginNorml);
    connect(m_pModifyPwdBtn, &QPushButton::clicked, this, &CDlgUserMgr::slModifyAdminPwd);
    connect(m_pModifyMasterBtn, &QPushButton::clicked, this, &CDlgUserMgr::slModifyMasterPwd);
    connect(m_pCommitBtn, &QPushButton::clicked, this, &CDlgUserMgr::slCommitAdminNewPwd);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // The order of this list is the order on screen. Hidden widgets take no room in the layout, so
    // one layout serves both roles.
    for (QWidget *pWidget : std::initializer_list<QWidget *>{
             m_pUserLabel, m_pNormlLoginBtn, m_pAdminLoginBtn, m_pModifyPwdBtn, m_pModifyMasterBtn, m_pPwdEdit,
             m_pNewPwdEdit, m_pNewPwdAgainEdit, m_pCommitBtn})
        pLayout->addWidget(pWidget, 0, Qt::AlignHCenter);
}

// Nothing updates the label by itself: call this after each SetUserType.
void CDlgUserMgr::ShowRole()
{
    m_pUserLabel->setText(GetMsgText(MSG_CURR_USER) + GetEnumName(ENUM_KEY_USER_TYPE, GetUserType()));
}

// setChecked does not emit clicked(), so releasing the toggles does not run their slots; the
// entries and the submit button are therefore hidden here as well.
void CDlgUserMgr::ShowAdminView()
{
    m_pModifyPwdBtn->setChecked(false);
    m_pModifyMasterBtn->setChecked(false);
    m_pNormlLoginBtn->show();
    m_pModifyPwdBtn->show();
    m_pModifyMasterBtn->show();
    m_pPwdEdit->hide();
    m_pNewPwdEdit->hide();
    m_pNewPwdAgainEdit->hide();
    m_pAdminLoginBtn->hide();
    m_pCommitBtn->hide();
    adjustSize();
}

// The entry used here for the login is the same one that takes the current password during a
// change, so it is emptied before it is shown.
void CDlgUserMgr::ShowNormalView()
{
    m_pModifyPwdBtn->setChecked(false);
    m_pModifyMasterBtn->setChecked(false);
    m_pPwdEdit->clear();
    m_pPwdEdit->show();
    m_pAdminLoginBtn->show();
    m_pNewPwdEdit->hide();
    m_pNewPwdAgainEdit->hide();
    m_pCommitBtn->hide();
    m_pModifyPwdBtn->hide();
    m_pModifyMasterBtn->hide();
    m_pNormlLoginBtn->hide();
    adjustSize();
}

void CDlgUserMgr::ClearEntries()
{
    m_pPwdEdit->clear();
    m_pNewPwdEdit->clear();
    m_pNewPwdAgainEdit->clear();
}

// Keeps at most one toggle checked, which slCommitAdminNewPwd relies on to tell the two changes
// apart. For example, with the administrator change open, a click on the master toggle arrives as
// (true, true): the administrator toggle is released, the prompts are swapped and the entries are
// emptied, so nothing typed for one change is submitted for the other.
void CDlgUserMgr::ShowPasswordEntries(bool bShow, bool bMaster)
{
    (bMaster ? m_pModifyPwdBtn : m_pModifyMasterBtn)->setChecked(false);
    m_pNewPwdEdit->setPlaceholderText(GetMsgText(bMaster ? MSG_ENTER_NEW_MASTER : MSG_ENTER_NEW_PWD));
    m_pNewPwdAgainEdit->setPlaceholderText(GetMsgText(bMaster ? MSG_ENTER_NEW_MASTER_AGAIN : MSG_ENTER_NEW_PWD_AGAIN));
    if (bShow)
        ClearEntries();
    for (QWidget *pWidget : std::initializer_list<QWidget *>{m_pPwdEdit, m_pNewPwdEdit, m_pNewPwdAgainEdit})
        pWidget->setVisible(bShow);
    m_pAdminLoginBtn->hide();
    m_pCommitBtn->setVisible(bShow);
    adjustSize();
}

// A failed master check falls through to the administrator password, so setting a master password
// does not replace the other one. The login and both password changes use this test, so either
// password authorises either change.
bool CDlgUserMgr::CheckAdminPassword(const QString &strEntry)
{
    if (HasMasterPassword() && VerifyMasterPassword(strEntry))
        return true;
    return VerifyAdminPassword(strEntry);
}

// A wrong password leaves the role, the view and the typed text as they are, and the dialog stays
// open for another try.
void CDlgUserMgr::slLoginAdmin()
{
    if (!CheckAdminPassword(m_pPwdEdit->text())) {
        ShowToast(GetMsgText(MSG_WRONG_PWD));
        return;
    }
    SetUserType(USER_TYPE_ADMIN);
    ShowRole();
    ShowAdminView();
    accept();
}

void CDlgUserMgr::slLoginNorml()
{
    SetUserType(USER_TYPE_NORMAL);
    ShowRole();
    ShowNormalView();
    accept();
}

void CDlgUserMgr::slModifyAdminPwd()
{
    ShowPasswordEntries(m_pModifyPwdBtn->isChecked(), false);
}

void CDlgUserMgr::slModifyMasterPwd()
{
    ShowPasswordEntries(m_pModifyMasterBtn->isChecked(), true);
}

// The first failing check decides the message: current password, then the repeated entry, then
// equality with the stored password. As 0 means no refusal, a message id returned here must not be
// 0.
int CDlgUserMgr::CheckNewPassword(bool bMaster) const
{
    if (!CheckAdminPassword(m_pPwdEdit->text()))
        return MSG_WRONG_PWD;
    const QString strNew = m_pNewPwdEdit->text();
    if (strNew != m_pNewPwdAgainEdit->text())
        return MSG_PWD_MISMATCH;
    // With no master password set there is nothing to verify against, so an empty new entry counts
    // as unchanged and is refused.
    const bool bSame = bMaster ? (HasMasterPassword() ? VerifyMasterPassword(strNew) : strNew.isEmpty())
                               : VerifyAdminPassword(strNew);
    return bSame ? MSG_PWD_SAME : 0;
}

void CDlgUserMgr::slCommitAdminNewPwd()
{
    // The submit button is visible only while one of the toggles is checked, so an unchecked
    // master toggle means the administrator password is being changed.
    const bool bMaster = m_pModifyMasterBtn->isChecked();
    const int nRefusal = CheckNewPassword(bMaster);
    if (nRefusal != 0) {
        ShowToast(GetMsgText(nRefusal));
        return;
    }
    if (bMaster)
        SetMasterPassword(m_pNewPwdEdit->text());
    else
        SetAdminPassword(m_pNewPwdEdit->text());
    ShowToast(GetMsgText(MSG_PWD_CHANGED));
    // The entries are emptied only after the new password has been read from them. The toggle
    // stays checked and the form stays open.
    ClearEntries();
}
