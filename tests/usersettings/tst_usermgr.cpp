/*
 * Drives CDlgUserMgr through its own widgets: the tests type into its entries, click its buttons,
 * and read the outcome from the user type, the password fields of g_stSysPara and the toasts
 * gathered by a ToastRecorder. g_stSysPara is shared by all tests, so init() resets it, and a test
 * puts passwords and role in place before it builds a dialog, whose view follows the role. Buttons
 * are found by their message text and entries by child order, which ties the helpers to the
 * current language and to the order in which the dialog creates its entries.
 */
#include "app/msgtable.h"
#include "app/syspara.h"
#include "devcfgbasic/toastrecorder.h"
#include "mainwin/dlgusermgr.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"
#include "widgets/textfit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QValidator>

namespace {

// A stored form that parses as nothing.
const QString MALFORMED_HASH = QStringLiteral("$pbkdf2-sha256$600000$not-base64$");

// Compares with the message text in the current language, so the language must still be the one
// the dialog was built in. The first match wins, and callers use the result unchecked: a message
// ID passed here has to belong to a button of that dialog.
QPushButton *Button(const QDialog &objDialog, int nMsgID)
{
    for (QPushButton *pButton : objDialog.findChildren<QPushButton *>()) {
        if (pButton->text() == GetMsgText(nMsgID))
            return pButton;
    }
    return nullptr;
}

// The three entries in the order they were made: current, new, new again.
QList<QLineEdit *> Entries(const QDialog &objDialog)
{
    // Direct children come back in child order, which the tests rely on when they use index 0, 1
    // and 2. Searching deeper would also pick up line edits that live inside other widgets.
    return objDialog.findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

// Stores a password the way the settings hold it: "" none, "!" malformed.
void StorePassword(QString &strField, const QString &strPassword, void (*fnSet)(const QString &))
{
    // The malformed form is written straight into the field, because the setter takes a plain
    // password and would store a valid form of it. The tables therefore cannot use "!" as a real
    // password.
    if (strPassword == "!")
        strField = MALFORMED_HASH;
    else
        fnSet(strPassword);
}

// What a widget shows by its text or placeholder; hidden widgets are left out.
QStringList Shown(const QDialog &objDialog)
{
    QStringList objShown;
    for (QPushButton *pButton : objDialog.findChildren<QPushButton *>()) {
        // isHidden() reports an explicit hide and works on a dialog that was never shown, as in
        // viewsFollowTheRoleAndToggles(). isVisible() would be false there for every child.
        if (!pButton->isHidden())
            objShown << pButton->text();
    }
    for (QLineEdit *pEdit : Entries(objDialog)) {
        if (!pEdit->isHidden())
            objShown << pEdit->placeholderText();
    }
    // Sorted here and in Texts(), so the comparison ignores the position of widgets but still
    // notices a missing, additional or doubled text.
    objShown.sort();
    return objShown;
}

// Turns message IDs into the expected counterpart of Shown(): the same language, the same sorting,
// one text per ID.
QStringList Texts(std::initializer_list<int> objIDs)
{
    QStringList objTexts;
    for (int nID : objIDs)
        objTexts << GetMsgText(nID);
    objTexts.sort();
    return objTexts;
}

} // namespace

// QtTest pairs each slot with the one of the same name ending in _data and runs it once per row.
// Every run builds its own dialog.
class TstUserMgr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }
    void init();

    void adminLoginChecksThePasswords_data();
    void adminLoginChecksThePasswords();
    void normalLoginNeedsNoPassword();
    void viewsFollowTheRoleAndToggles();
    void passwordChangeIsCheckedThenStored_data();
    void passwordChangeIsCheckedThenStored();
    void entriesRefuseCharactersOutsideThePattern();
    void veryLongPasswordWorks();
    void screenshots();
};

// Runs before each test and also before each data row, so a password stored by one row cannot let
// the next one in.
void TstUserMgr::init()
{
    g_stSysPara.AdminPwd.clear();
    g_stSysPara.MasterPwd.clear();
    g_stSysPara.UserType = 0;
}

// The entry is tried against both passwords, and either one opens the role. With no admin password
// stored, the empty entry is the one that passes, unless the row sets a master and types that.
void TstUserMgr::adminLoginChecksThePasswords_data()
{
    QTest::addColumn<QString>("strAdmin");  // "" none, "!" malformed
    QTest::addColumn<QString>("strMaster"); // "" none, "!" malformed
    QTest::addColumn<QString>("strEntry");
    QTest::addColumn<bool>("bLoggedIn");
    QTest::newRow("no password, empty entry") << "" << "" << "" << true;
    QTest::newRow("no password, any entry") << "" << "" << "pw" << false;
    // The master is unset here, and an unset master must not count as a match for the empty entry.
    QTest::newRow("password set, empty entry") << "pw" << "" << "" << false;
    QTest::newRow("password set, right entry") << "pw" << "" << "pw" << true;
    QTest::newRow("password set, one letter off") << "pw" << "" << "pW" << false;
    QTest::newRow("master opens the role") << "pw" << "mk" << "mk" << true;
    QTest::newRow("admin password with a master set") << "pw" << "mk" << "pw" << true;
    QTest::newRow("master set, empty entry") << "pw" << "mk" << "" << false;
    QTest::newRow("master without admin password") << "" << "mk" << "mk" << true;
    // A malformed field is not empty, so it must not be taken for "no password", which would admit
    // the empty entry.
    QTest::newRow("malformed admin entry verifies nothing") << "!" << "" << "" << false;
    QTest::newRow("malformed admin, the master still opens") << "!" << "mk" << "mk" << true;
    QTest::newRow("malformed master, admin password opens") << "pw" << "!" << "pw" << true;
}

void TstUserMgr::adminLoginChecksThePasswords()
{
    QFETCH(QString, strAdmin);
    QFETCH(QString, strMaster);
    QFETCH(QString, strEntry);
    QFETCH(bool, bLoggedIn);
    StorePassword(g_stSysPara.AdminPwd, strAdmin, SetAdminPassword);
    StorePassword(g_stSysPara.MasterPwd, strMaster, SetMasterPassword);
    SetUserType(USER_TYPE_NORMAL);

    ToastRecorder objToasts;
    CDlgUserMgr objDialog;
    objDialog.show();
    QLineEdit *pEntry = Entries(objDialog).at(0);
    QVERIFY(!pEntry->isHidden());
    // An empty strEntry sends no key at all, so those rows submit an untouched entry.
    QTest::keyClicks(pEntry, strEntry);
    QTest::mouseClick(Button(objDialog, MSG_LOGIN_ADMIN), Qt::LeftButton);

    QCOMPARE(GetUserType(), bLoggedIn ? USER_TYPE_ADMIN : USER_TYPE_NORMAL);
    // QDialog::result() is Rejected from the start, so this alone cannot tell a refusal from a
    // dialog that closed. The visibility check that follows does.
    QCOMPARE(objDialog.result(), bLoggedIn ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(objDialog.isVisible(), !bLoggedIn);
    QCOMPARE(objToasts.shown(), bLoggedIn ? QStringList() : QStringList{GetMsgText(MSG_WRONG_PWD)});
    if (!bLoggedIn)
        QCOMPARE(pEntry->text(), strEntry); // a refusal keeps the entry
}

void TstUserMgr::normalLoginNeedsNoPassword()
{
    // With a password stored and nothing typed, the switch succeeds only if this direction asks
    // for none.
    SetAdminPassword("pw");
    SetUserType(USER_TYPE_ADMIN);
    CDlgUserMgr objDialog;
    objDialog.show();
    QTest::mouseClick(Button(objDialog, MSG_LOGIN_NORMAL), Qt::LeftButton);
    QCOMPARE(GetUserType(), USER_TYPE_NORMAL);
    QCOMPARE(objDialog.result(), int(QDialog::Accepted));
}

void TstUserMgr::viewsFollowTheRoleAndToggles()
{
    SetUserType(USER_TYPE_NORMAL);
    {
        CDlgUserMgr objDialog;
        QCOMPARE(Shown(objDialog), Texts({MSG_LOGIN_ADMIN, MSG_ENTER_PWD}));
    }
    SetUserType(USER_TYPE_ADMIN);
    CDlgUserMgr objDialog;
    // For an administrator the entries and the submit button stay hidden until one of the toggles
    // is pressed.
    QCOMPARE(Shown(objDialog), Texts({MSG_LOGIN_NORMAL, MSG_CHANGE_ADMIN_PWD, MSG_CHANGE_MASTER_PWD}));

    QPushButton *pAdminToggle = Button(objDialog, MSG_CHANGE_ADMIN_PWD);
    QPushButton *pMasterToggle = Button(objDialog, MSG_CHANGE_MASTER_PWD);
    QTest::mouseClick(pAdminToggle, Qt::LeftButton);
    QCOMPARE(Shown(objDialog), Texts({MSG_LOGIN_NORMAL, MSG_CHANGE_ADMIN_PWD, MSG_CHANGE_MASTER_PWD, MSG_SUBMIT,
                                      MSG_ENTER_PWD, MSG_ENTER_NEW_PWD, MSG_ENTER_NEW_PWD_AGAIN}));
    // The master toggle takes over the entries and releases the other toggle.
    QTest::mouseClick(pMasterToggle, Qt::LeftButton);
    QVERIFY(!pAdminToggle->isChecked());
    QCOMPARE(Shown(objDialog), Texts({MSG_LOGIN_NORMAL, MSG_CHANGE_ADMIN_PWD, MSG_CHANGE_MASTER_PWD, MSG_SUBMIT,
                                      MSG_ENTER_PWD, 1131, 1132}));
    // A second click on the pressed toggle closes the entries again. A plain exclusive
    // QButtonGroup would not allow this, as its checked button cannot be unchecked by a click.
    QTest::mouseClick(pMasterToggle, Qt::LeftButton);
    QCOMPARE(Shown(objDialog), Texts({MSG_LOGIN_NORMAL, MSG_CHANGE_ADMIN_PWD, MSG_CHANGE_MASTER_PWD}));
}

// nToast names the single message expected, and so which check answered. strVerifies refers to the
// password selected by bMaster, not to the one typed as current.
void TstUserMgr::passwordChangeIsCheckedThenStored_data()
{
    QTest::addColumn<bool>("bMaster"); // which toggle: the master or the admin password
    QTest::addColumn<QString>("strAdmin");
    QTest::addColumn<QString>("strMaster");
    QTest::addColumn<QString>("strCurrent");
    QTest::addColumn<QString>("strNew");
    QTest::addColumn<QString>("strAgain");
    QTest::addColumn<int>("nToast");
    QTest::addColumn<QString>("strVerifies"); // the password that verifies afterwards, "-" none set

    QTest::newRow("wrong current password") << false << "pw" << "" << "px" << "n1" << "n1" << MSG_WRONG_PWD << "pw";
    QTest::newRow("repeat differs in one letter")
        << false << "pw" << "" << "pw" << "n1" << "n2" << MSG_PWD_MISMATCH << "pw";
    QTest::newRow("new equals current") << false << "pw" << "" << "pw" << "pw" << "pw" << MSG_PWD_SAME << "pw";
    // The empty current entry is accepted because nothing is stored. The empty new password then
    // equals the unset one, so the answer is "same" and not "changed".
    QTest::newRow("empty while none set counts as same") << false << "" << "" << "" << "" << "" << MSG_PWD_SAME << "-";
    QTest::newRow("changed") << false << "pw" << "" << "pw" << "n1" << "n1" << MSG_PWD_CHANGED << "n1";
    QTest::newRow("first password") << false << "" << "" << "" << "n1" << "n1" << MSG_PWD_CHANGED << "n1";
    QTest::newRow("empty clears it") << false << "pw" << "" << "pw" << "" << "" << MSG_PWD_CHANGED << "-";
    QTest::newRow("master authorises a new admin password")
        << false << "pw" << "mk" << "mk" << "n1" << "n1" << MSG_PWD_CHANGED << "n1";
    QTest::newRow("malformed stored password, master replaces it")
        << false << "!" << "mk" << "mk" << "n1" << "n1" << MSG_PWD_CHANGED << "n1";
    QTest::newRow("master set by the administrator")
        << true << "pw" << "" << "pw" << "mk" << "mk" << MSG_PWD_CHANGED << "mk";
    // "Same" is judged against the password being replaced: "mk" equals the stored master,
    // although the current entry holds the admin password "pw".
    QTest::newRow("master same as before") << true << "pw" << "mk" << "pw" << "mk" << "mk" << MSG_PWD_SAME << "mk";
    // The admin password is what protects a first master. An unset master does not make the empty
    // current entry valid, so the master stays unset, "-".
    QTest::newRow("master needs the current password")
        << true << "pw" << "" << "" << "mk" << "mk" << MSG_WRONG_PWD << "-";
    QTest::newRow("master cleared") << true << "pw" << "mk" << "pw" << "" << "" << MSG_PWD_CHANGED << "-";
}

void TstUserMgr::passwordChangeIsCheckedThenStored()
{
    QFETCH(bool, bMaster);
    QFETCH(QString, strAdmin);
    QFETCH(QString, strMaster);
    QFETCH(QString, strCurrent);
    QFETCH(QString, strNew);
    QFETCH(QString, strAgain);
    QFETCH(int, nToast);
    QFETCH(QString, strVerifies);
    StorePassword(g_stSysPara.AdminPwd, strAdmin, SetAdminPassword);
    StorePassword(g_stSysPara.MasterPwd, strMaster, SetMasterPassword);
    // Copies of the stored forms, taken before the dialog exists. Comparing these catches any
    // rewrite of a field, which a password check afterwards might not.
    const QString strAdminBefore = g_stSysPara.AdminPwd;
    const QString strMasterBefore = g_stSysPara.MasterPwd;
    SetUserType(USER_TYPE_ADMIN);

    ToastRecorder objToasts;
    CDlgUserMgr objDialog;
    objDialog.show();
    // The toggle goes first, as it unhides the entries typed into below and decides which password
    // the submit changes.
    QTest::mouseClick(Button(objDialog, bMaster ? MSG_CHANGE_MASTER_PWD : MSG_CHANGE_ADMIN_PWD), Qt::LeftButton);
    const QList<QLineEdit *> objEntries = Entries(objDialog);
    QTest::keyClicks(objEntries.at(0), strCurrent);
    QTest::keyClicks(objEntries.at(1), strNew);
    QTest::keyClicks(objEntries.at(2), strAgain);
    QTest::mouseClick(Button(objDialog, MSG_SUBMIT), Qt::LeftButton);

    QCOMPARE(objToasts.shown(), QStringList{GetMsgText(nToast)});
    // Unlike a login, a password change leaves the dialog open and the role as it was, whether it
    // is accepted or refused.
    QVERIFY(objDialog.isVisible());
    QCOMPARE(GetUserType(), USER_TYPE_ADMIN);
    const QString &strStored = bMaster ? g_stSysPara.MasterPwd : g_stSysPara.AdminPwd;
    if (nToast == MSG_PWD_CHANGED) {
        for (QLineEdit *pEntry : objEntries)
            QVERIFY(pEntry->text().isEmpty());
    } else {
        // Refused: nothing stored, the entries keep their text.
        QCOMPARE(g_stSysPara.AdminPwd, strAdminBefore);
        QCOMPARE(g_stSysPara.MasterPwd, strMasterBefore);
        QCOMPARE(objEntries.at(1)->text(), strNew);
    }
    if (strVerifies == "-") {
        // Clearing must leave an empty field. A hash of the empty string would count as a password
        // that is set.
        QVERIFY(strStored.isEmpty());
    } else {
        QVERIFY(strStored.startsWith("$pbkdf2-sha256$"));
        QVERIFY(bMaster ? VerifyMasterPassword(strVerifies) : VerifyAdminPassword(strVerifies));
    }
    // The other password is never touched.
    QCOMPARE(bMaster ? g_stSysPara.AdminPwd : g_stSysPara.MasterPwd, bMaster ? strAdminBefore : strMasterBefore);
}

void TstUserMgr::entriesRefuseCharactersOutsideThePattern()
{
    SetUserType(USER_TYPE_ADMIN);
    CDlgUserMgr objDialog;
    objDialog.show();
    QTest::mouseClick(Button(objDialog, MSG_CHANGE_ADMIN_PWD), Qt::LeftButton);
    for (QLineEdit *pEntry : Entries(objDialog)) {
        QCOMPARE(pEntry->echoMode(), QLineEdit::PasswordEchoOnEdit);
        // keyClicks() sends one key per character, so each refused one is dropped by itself: of
        // "a#b$c/D 9;-" the characters #, $, ; and - vanish and "abc/D 9" remains. text() returns
        // the real text whatever the echo mode displays.
        QTest::keyClicks(pEntry, "a#b$c/D 9;-");
        QCOMPARE(pEntry->text(), QString("abc/D 9"));
        int nPos = 0;
        QString strAccented = QString::fromUtf8("pässwort");
        // The validator is asked directly, and both arguments are variables because validate()
        // takes them by non-const reference. Invalid, unlike Intermediate, means that no further
        // typing could make the text acceptable.
        QCOMPARE(pEntry->validator()->validate(strAccented, nPos), QValidator::Invalid);
    }
}

void TstUserMgr::veryLongPasswordWorks()
{
    // 11 characters repeated 200 times give 2200, well below the default limit of a QLineEdit.
    const QString strLong = QString("abc/XYZ 019").repeated(200);
    SetUserType(USER_TYPE_ADMIN);
    ToastRecorder objToasts;
    CDlgUserMgr objDialog;
    objDialog.show();
    QTest::mouseClick(Button(objDialog, MSG_CHANGE_ADMIN_PWD), Qt::LeftButton);
    const QList<QLineEdit *> objEntries = Entries(objDialog);
    // insert() enters the whole text in one step, as a paste does. Entry 0 stays empty because
    // init() left no password stored.
    objEntries.at(1)->insert(strLong);
    objEntries.at(2)->insert(strLong);
    QTest::mouseClick(Button(objDialog, MSG_SUBMIT), Qt::LeftButton);
    QCOMPARE(objToasts.shown(), QStringList{GetMsgText(MSG_PWD_CHANGED)});
    QVERIFY(!g_stSysPara.AdminPwd.contains("abc"));
    QVERIFY(CDlgUserMgr::CheckAdminPassword(strLong));
    // One character less, 2199, must fail. If the text were cut at some length on its way to the
    // check, both lengths would verify.
    QVERIFY(!CDlgUserMgr::CheckAdminPassword(strLong.chopped(1)));
}

void TstUserMgr::screenshots()
{
    for (int nLang : {0, 1}) {
        // Declared ahead of the dialogs so that they are built, and their texts compared, in this
        // language.
        LanguageScope objLang(nLang);
        SetUserType(USER_TYPE_NORMAL);
        {
            CDlgUserMgr objDialog;
            QVERIFY(!SaveScreenshot(&objDialog, "settings", "usermgr-normal").isEmpty());
        }
        SetUserType(USER_TYPE_ADMIN);
        CDlgUserMgr objDialog;
        objDialog.show();
        QTest::mouseClick(Button(objDialog, MSG_CHANGE_ADMIN_PWD), Qt::LeftButton);
        QVERIFY(!SaveScreenshot(&objDialog, "settings", "usermgr-admin").isEmpty());
        // Every entry keeps its size and shows its whole prompt.
        const QList<QLineEdit *> lstEdits = objDialog.findChildren<QLineEdit *>();
        // This search covers all levels, so it also shows that no line edit is nested deeper than
        // Entries() looks.
        QCOMPARE(lstEdits.size(), 3);
        for (const QLineEdit *pEdit : lstEdits) {
            QCOMPARE(pEdit->size(), QSize(300, 40));
            // Measured in the entry's own font, in both languages: the entries have a fixed size,
            // so a longer translation would be cut off rather than widen them.
            const int nNeeded = QFontMetrics(pEdit->font()).horizontalAdvance(pEdit->placeholderText());
            QVERIFY2(nNeeded <= LineEditTextWidth(pEdit),
                     qPrintable(QString("\"%1\" needs %2 of %3 px")
                                    .arg(pEdit->placeholderText()).arg(nNeeded).arg(LineEditTextWidth(pEdit))));
        }
    }
}

// Supplies main() with an application object. The .moc include after it is needed because a class
// with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TstUserMgr)
#include "tst_usermgr.moc"
