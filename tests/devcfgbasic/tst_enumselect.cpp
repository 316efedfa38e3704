/*
 * Checks how CDlgEnumSelect offers named integer values as radio buttons, how a choice is
 * preselected, restricted, clicked or typed, and which text and value come back. The helpers build
 * the items and turn the dialog's buttons back into short strings, so that a table row can state
 * the whole expected dialog. The two OK tests run the dialog through ExecDialog and register a
 * handler beforehand that acts as the user. CKvRadioButton is also checked without the dialog, for
 * its exclusivity and its looks.
 */
#include "app/msgtable.h"
#include "devcfg/dlgenumselect.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "widgets/platform/kvradiobutton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Gives the items consecutive values from nFirstValue: {"A", "B", "C"} with 10 becomes A=10, B=11,
// C=12. A start other than 0 lets a test tell a value from a list index.
QList<DATA_ENUM_ITEM_S> Items(const QStringList &objNames, int nFirstValue = 0)
{
    QList<DATA_ENUM_ITEM_S> objItems;
    for (int i = 0; i < objNames.size(); ++i) {
        DATA_ENUM_ITEM_S stItem;
        stItem.Value = nFirstValue + i;
        stItem.Name = objNames.at(i);
        objItems << stItem;
    }
    return objItems;
}

QStringList Letters(int nCount)
{
    QStringList objNames;
    for (int i = 0; i < nCount; ++i)
        objNames << QString(QChar('A' + i));
    return objNames;
}

// The tests take position i in this list as item i, so they depend on the dialog creating its
// buttons in item order.
QList<CKvRadioButton *> Choices(const CDlgEnumSelect &objDialog)
{
    return objDialog.findChildren<CKvRadioButton *>();
}

// Finds the button by its message text, so it needs the language the dialog was built in. It gives
// nullptr when no button matches, which the row without choices expects.
QPushButton *OkButton(const CDlgEnumSelect &objDialog)
{
    for (QPushButton *pButton : objDialog.findChildren<QPushButton *>()) {
        if (pButton->text() == GetMsgText(MSG_OK))
            return pButton;
    }
    return nullptr;
}

// Texts of the choices as "A+" (checked), "B-" (disabled), "C".
QStringList States(const CDlgEnumSelect &objDialog)
{
    // The check mark comes before the disabled mark, so a button that is both reads "B+-".
    QStringList objStates;
    for (const CKvRadioButton *pButton : Choices(objDialog))
        objStates << pButton->text() + (pButton->isChecked() ? "+" : "") + (pButton->isEnabled() ? "" : "-");
    return objStates;
}

} // namespace

// QtTest runs a test slot once per row of the slot named alike with "_data". The dialogs are
// locals, so no row sees a choice left by another.
class TstEnumSelect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    void choicesArePlacedByCount_data();
    void choicesArePlacedByCount();
    void constructorsCheckTheCurrentChoice_data();
    void constructorsCheckTheCurrentChoice();
    void restrictionsDisableChoices_data();
    void restrictionsDisableChoices();
    void userClicksCheckOnlyEnabledChoices_data();
    void userClicksCheckOnlyEnabledChoices();
    void optionButtonsAreExclusivePerParent_data();
    void optionButtonsAreExclusivePerParent();
    void okWithoutChoiceNeverAccepts();
    void okAcceptsTheChosenValue();
    void anyNumberBesideTheLabels_data();
    void anyNumberBesideTheLabels();
    void theWholeTitleShows_data();
    void theWholeTitleShows();
    void screenshots();
};

void TstEnumSelect::choicesArePlacedByCount_data()
{
    // The rows pin the borders between the layouts: two choices share a row, three and eight stand
    // in one column, and nine switch to four columns. There choice i sits at row i / 4, column i %
    // 4, so the last one, i = 8, is at 2,0.
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("cells"); // "row,column" per choice

    QTest::newRow("one") << 1 << QStringList{"0,0"};
    QTest::newRow("two side by side") << 2 << QStringList{"0,0", "0,1"};
    QTest::newRow("three in one column") << 3 << QStringList{"0,0", "1,0", "2,0"};
    QTest::newRow("five in one column") << 5 << QStringList{"0,0", "1,0", "2,0", "3,0", "4,0"};
    QTest::newRow("eight in one column")
        << 8 << QStringList{"0,0", "1,0", "2,0", "3,0", "4,0", "5,0", "6,0", "7,0"};
    QTest::newRow("nine as four, four, one")
        << 9 << QStringList{"0,0", "0,1", "0,2", "0,3", "1,0", "1,1", "1,2", "1,3", "2,0"};
}

void TstEnumSelect::choicesArePlacedByCount()
{
    QFETCH(int, count);
    QFETCH(QStringList, cells);
    CDlgEnumSelect objDialog(Items(Letters(count)), 0, "Pick");
    auto *pGrid = objDialog.findChild<QGridLayout *>();
    QVERIFY(pGrid != nullptr);
    QStringList objCells;
    for (CKvRadioButton *pButton : Choices(objDialog)) {
        // getItemPosition leaves these untouched for an index outside the layout, so a button
        // missing from the grid shows up as "-1,-1" and fails the comparison.
        int nRow = -1, nColumn = -1, nRowSpan = 0, nColumnSpan = 0;
        pGrid->getItemPosition(pGrid->indexOf(pButton), &nRow, &nColumn, &nRowSpan, &nColumnSpan);
        objCells << QString("%1,%2").arg(nRow).arg(nColumn);
    }
    QCOMPARE(objCells, cells);

    // Placed cells must not overlap once laid out.
    objDialog.show();
    // Has to follow show(), because the buttons get their real positions when the layout is
    // applied.
    const QList<CKvRadioButton *> objButtons = Choices(objDialog);
    for (int i = 0; i < objButtons.size(); ++i)
        for (int j = i + 1; j < objButtons.size(); ++j)
            QVERIFY(!objButtons.at(i)->geometry().intersects(objButtons.at(j)->geometry()));
}

void TstEnumSelect::constructorsCheckTheCurrentChoice_data()
{
    // "value" and "name" number the texts from firstValue, while "table" reads nothing but
    // current, as key and value. A selValue of -1 means that nothing is chosen.
    QTest::addColumn<QString>("constructor");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("firstValue");
    QTest::addColumn<QString>("current"); // a name, a text, a value or "key:value"
    QTest::addColumn<QString>("selText");
    QTest::addColumn<int>("selValue");
    QTest::addColumn<int>("choices");

    QTest::newRow("items by value")
        << "value" << QStringList{"A", "B", "C"} << 1 << "2" << "B" << 2 << 3;
    QTest::newRow("items by unknown value: none checked")
        << "value" << QStringList{"A", "B"} << 0 << "7" << "" << -1 << 2;
    QTest::newRow("items by name") << "name" << QStringList{"A", "B", "C"} << 0 << "C" << "C" << 2 << 3;
    // Z matches no name, so the choice falls back to the item with value 0, here A. The next row
    // numbers the items from 1, so the fallback finds nothing and no choice is checked.
    QTest::newRow("items by unknown name: value 0")
        << "name" << QStringList{"A", "B", "C"} << 0 << "Z" << "A" << 0 << 3;
    QTest::newRow("items by unknown name, no value 0: none")
        << "name" << QStringList{"A", "B"} << 1 << "Z" << "" << -1 << 2;
    QTest::newRow("strings: last equal text")
        << "strings" << QStringList{"x", "y", "x"} << 0 << "x" << "x" << 0 << 3;
    QTest::newRow("strings: unknown text checks the first")
        << "strings" << QStringList{"x", "y"} << 0 << "q" << "x" << 0 << 2;
    // The two entries are worth 5 and 6. The dialog is opened on 6, yet 5 is expected back: the
    // value read is that of the first item with the chosen text.
    QTest::newRow("same text twice reads the first value")
        << "value" << QStringList{"Same", "Same"} << 5 << "6" << "Same" << 5 << 2;
    QTest::newRow("enumeration table") << "table" << QStringList{} << 0 << "1:2" << "Holding Reg." << 2 << 4;
    QTest::newRow("unknown table builds nothing") << "table" << QStringList{} << 0 << "99:0" << "" << -1 << 0;
}

void TstEnumSelect::constructorsCheckTheCurrentChoice()
{
    QFETCH(QString, constructor);
    QFETCH(QStringList, texts);
    QFETCH(int, firstValue);
    QFETCH(QString, current);
    QFETCH(QString, selText);
    QFETCH(int, selValue);
    QFETCH(int, choices);

    LanguageScope objLang(1);
    std::unique_ptr<CDlgEnumSelect> pDialog;
    // The argument types pick the constructor: an int after the items selects by value, a QString
    // by name, a QStringList in front gives plain texts, and two ints open a table. "1:2" becomes
    // key 1 and value 2.
    if (constructor == "value")
        pDialog.reset(new CDlgEnumSelect(Items(texts, firstValue), current.toInt(), "Pick"));
    else if (constructor == "name")
        pDialog.reset(new CDlgEnumSelect(Items(texts, firstValue), current, "Pick"));
    else if (constructor == "strings")
        pDialog.reset(new CDlgEnumSelect(texts, current, "Pick"));
    else
        pDialog.reset(new CDlgEnumSelect(current.section(':', 0, 0).toInt(), current.section(':', 1).toInt(), "Pick"));

    QCOMPARE(pDialog->windowTitle(), QString("Pick"));
    QCOMPARE(Choices(*pDialog).size(), choices);
    QCOMPARE(pDialog->GetSelText(), selText);
    QCOMPARE(int(pDialog->GetSelValue()), selValue);
    // A dialog without choices has no OK button either, so its enabled state can be read only in
    // the other branch. There OK has to be on exactly when something is chosen.
    if (choices == 0)
        QVERIFY(OkButton(*pDialog) == nullptr);
    else
        QCOMPARE(OkButton(*pDialog)->isEnabled(), selValue != -1);
}

void TstEnumSelect::restrictionsDisableChoices_data()
{
    QTest::addColumn<QString>("restriction");
    QTest::addColumn<QStringList>("states");

    // Four choices A..D valued 0..3, B (1) preselected.
    QTest::newRow("none") << "" << QStringList{"A", "B+", "C", "D"};
    QTest::newRow("disable one") << "disable:2" << QStringList{"A", "B+", "C-", "D"};
    QTest::newRow("disable the checked one keeps it checked") << "disable:1" << QStringList{"A", "B+-", "C", "D"};
    QTest::newRow("disable an unknown value") << "disable:9" << QStringList{"A", "B+", "C", "D"};
    // B has the value 1, which is not in the list 0, 3, so it is disabled. It stays checked all
    // the same: a restriction does not move the current choice.
    QTest::newRow("enable only some") << "only:0,3" << QStringList{"A", "B+-", "C-", "D"};
    QTest::newRow("enable only none") << "only:" << QStringList{"A-", "B+-", "C-", "D-"};
    QTest::newRow("all but one") << "allbut:2" << QStringList{"A-", "B+-", "C", "D-"};
}

void TstEnumSelect::restrictionsDisableChoices()
{
    QFETCH(QString, restriction);
    QFETCH(QStringList, states);
    CDlgEnumSelect objDialog(Items(Letters(4)), 1, "Pick");
    // Splits "only:0,3" into the kind "only" and the arguments "0,3". The empty string of the
    // first row matches no branch and leaves the dialog unrestricted.
    const QString strKind = restriction.section(':', 0, 0);
    const QString strArgs = restriction.section(':', 1);
    if (strKind == "disable") {
        objDialog.DisableValue(strArgs.toInt());
    } else if (strKind == "only") {
        // SkipEmptyParts turns the empty argument of "only:" into an empty list. Without it the
        // split would yield one empty text, which toInt() reads as 0, and A would stay enabled.
        QList<qint32> objValues;
        for (const QString &strValue : strArgs.split(',', Qt::SkipEmptyParts))
            objValues << strValue.toInt();
        objDialog.EnableOnlyValues(objValues);
    } else if (strKind == "allbut") {
        objDialog.DisableAllBut(strArgs.toInt());
    }
    QCOMPARE(States(objDialog), states);
}

void TstEnumSelect::userClicksCheckOnlyEnabledChoices_data()
{
    QTest::addColumn<int>("disabled"); // value of a disabled choice, -1 none
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("states");

    QTest::newRow("a click moves the check") << -1 << QList<int>{2} << QStringList{"A", "B", "C+"};
    QTest::newRow("clicking the checked choice keeps it") << -1 << QList<int>{0} << QStringList{"A+", "B", "C"};
    QTest::newRow("a disabled choice ignores the click") << 2 << QList<int>{2} << QStringList{"A+", "B", "C-"};
    QTest::newRow("several clicks leave one checked") << -1 << QList<int>{1, 2, 1} << QStringList{"A", "B+", "C"};
}

void TstEnumSelect::userClicksCheckOnlyEnabledChoices()
{
    QFETCH(int, disabled);
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, states);
    CDlgEnumSelect objDialog(Items(Letters(3)), 0, "Pick");
    if (disabled >= 0)
        objDialog.DisableValue(disabled);
    objDialog.show();
    const QList<CKvRadioButton *> objButtons = Choices(objDialog);
    for (int nIndex : clicks) {
        // On the text, not the round mark: the whole button takes the click.
        CKvRadioButton *pButton = objButtons.at(nIndex);
        QTest::mouseClick(pButton, Qt::LeftButton, {}, QPoint(pButton->width() - 3, pButton->height() / 2));
    }
    QCOMPARE(States(objDialog), states);
}

void TstEnumSelect::optionButtonsAreExclusivePerParent_data()
{
    QTest::addColumn<QList<int>>("checks"); // buttons 0, 1 under one parent, 2, 3 under another
    QTest::addColumn<QString>("checked");   // '+' checked, '.' not, per button

    QTest::newRow("one per parent") << QList<int>{0, 2} << "+.+.";
    QTest::newRow("the later check wins within a parent") << QList<int>{0, 1} << ".+..";
    // Button 1 is checked, then 3 under the other parent, then 0, which clears only its sibling 1.
    // Buttons 0 and 3 remain, hence "+..+".
    QTest::newRow("other parent untouched") << QList<int>{1, 3, 0} << "+..+";
}

void TstEnumSelect::optionButtonsAreExclusivePerParent()
{
    QFETCH(QList<int>, checks);
    QFETCH(QString, checked);
    QWidget objFirst;
    QWidget objSecond;
    const QList<CKvRadioButton *> objButtons{new CKvRadioButton("a", &objFirst), new CKvRadioButton("b", &objFirst),
                                             new CKvRadioButton("c", &objSecond), new CKvRadioButton("d", &objSecond)};
    for (int nIndex : checks)
        objButtons.at(nIndex)->setChecked(true);
    QString strChecked;
    for (const CKvRadioButton *pButton : objButtons)
        strChecked += pButton->isChecked() ? '+' : '.';
    QCOMPARE(strChecked, checked);
}

void TstEnumSelect::okWithoutChoiceNeverAccepts()
{
    // A preselected value no item has: nothing is checked and OK is off.
    CDlgEnumSelect objDialog(Items(Letters(3)), 42, "Pick");
    QPushButton *pOk = OkButton(objDialog);
    QVERIFY(!pOk->isEnabled());

    ScriptedPrompts objPrompts;
    // Calling accept() on the dialog passes by the disabled button. The dialog has to refuse by
    // itself and keep the result Rejected, or a caller would go on without a choice.
    objPrompts.onDialog([](QDialog *pDialog) {
        pDialog->show();
        pDialog->accept(); // the Enter key or any other way to OK
        return pDialog->result();
    });
    QCOMPARE(ExecDialog(&objDialog), int(QDialog::Rejected));
    QCOMPARE(objDialog.GetSelText(), QString());
    QCOMPARE(int(objDialog.GetSelValue()), -1);
}

void TstEnumSelect::okAcceptsTheChosenValue()
{
    // The items are worth 10, 11 and 12, so 42 checks nothing and OK starts disabled. The expected
    // 11 shows that the item's value comes back and not its index 1.
    CDlgEnumSelect objDialog(Items(Letters(3), 10), 42, "Pick");
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([](QDialog *pDialog) {
        pDialog->show();
        auto *pEnum = static_cast<CDlgEnumSelect *>(pDialog);
        QTest::mouseClick(Choices(*pEnum).at(1), Qt::LeftButton);
        QPushButton *pOk = OkButton(*pEnum);
        // -1 is neither Accepted nor Rejected, so a button that stayed off cannot be mistaken for
        // an ordinary close.
        if (!pOk->isEnabled())
            return -1;
        QTest::mouseClick(pOk, Qt::LeftButton);
        return pDialog->result();
    });
    QCOMPARE(ExecDialog(&objDialog), int(QDialog::Accepted));
    QCOMPARE(int(objDialog.GetSelValue()), 11);
    QCOMPARE(objDialog.GetSelText(), QString("B"));
}

void TstEnumSelect::anyNumberBesideTheLabels_data()
{
    // The text in current goes to the constructor by name and then to OfferAnyNumber. For "7" the
    // constructor alone would fall back to Stop, so the expected "7" shows the number taking over.
    // "--" is no number, so Stop stays.
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("typed"); // "<clear>" empties the field
    QTest::addColumn<QString>("selText");

    // Stop 0, Run 1, Fault 2.
    QTest::newRow("the current label") << "Run" << "" << "Run";
    QTest::newRow("a labelled number checks its label") << "2" << "" << "Fault";
    QTest::newRow("a number without label stands in the field") << "7" << "" << "7";
    QTest::newRow("a negative number without label") << " -12 " << "" << "-12";
    QTest::newRow("no value yet: the value 0") << "--" << "" << "Stop";
    QTest::newRow("a number typed is chosen") << "Run" << "42" << "42";
    QTest::newRow("letters are no number") << "Run" << "abc" << "Run";
    QTest::newRow("the field emptied: nothing chosen") << "7" << "<clear>" << "";
}

void TstEnumSelect::anyNumberBesideTheLabels()
{
    QFETCH(QString, current);
    QFETCH(QString, typed);
    QFETCH(QString, selText);
    CDlgEnumSelect objDialog(Items({"Stop", "Run", "Fault"}), current, "Pick");
    objDialog.OfferAnyNumber(current);
    objDialog.show();
    auto *pField = objDialog.findChild<QLineEdit *>("anyNumberEdit");
    QVERIFY(pField != nullptr);
    // Emptied by keystrokes, as a user would do it, because QLineEdit does not emit textEdited for
    // a text set by code. An empty typed cell checks the state right after opening.
    if (typed == "<clear>") {
        pField->selectAll();
        QTest::keyClick(pField, Qt::Key_Backspace);
    } else if (!typed.isEmpty()) {
        QTest::keyClicks(pField, typed);
    }
    QCOMPARE(objDialog.GetSelText(), selText);
    QCOMPARE(OkButton(objDialog)->isEnabled(), !selText.isEmpty());
    // One choice at most is checked.
    int nChecked = 0;
    // Zero passes as well, since a number without a label has no button to check.
    for (const CKvRadioButton *pButton : Choices(objDialog))
        nChecked += pButton->isChecked() ? 1 : 0;
    QVERIFY(nChecked <= 1);
}

void TstEnumSelect::theWholeTitleShows_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("choices");
    QTest::newRow("Chinese, three choices") << 0 << 3;
    QTest::newRow("English, three choices") << 1 << 3;
    QTest::newRow("English, one choice") << 1 << 1;
}

void TstEnumSelect::theWholeTitleShows()
{
    QFETCH(int, language);
    QFETCH(int, choices);
    LanguageScope objLang(language);
    // The data table's title for a command: message 834, the point's ID and name.
    const QString strTitle = QString("%1 (ID:%2%3)").arg(GetMsgText(834)).arg(8).arg("Operating mode");
    CDlgEnumSelect objDialog(Items(Letters(choices)), QString("A"), strTitle);
    objDialog.OfferAnyNumber(QString("A"));
    objDialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objDialog));
    // Room for a title bar's icon and three buttons beside the text.
    const int nNeeded = objDialog.fontMetrics().horizontalAdvance(strTitle) + 100;
    QVERIFY2(objDialog.width() >= nNeeded, qPrintable(QString("%1 < %2").arg(objDialog.width()).arg(nNeeded)));
}

void TstEnumSelect::screenshots()
{
    // Word orders (2), simulation strategies (7) and a nine-entry table.
    const struct {
        int nKey;
        int nValue;
        const char *szName;
    } arrShots[] = {{5, 1, "enumselect-two"}, {3, 2, "enumselect-column"}, {29, 4, "enumselect-grid"}};
    for (int nLang : {0, 1}) {
        LanguageScope objLang(nLang);
        for (const auto &stShot : arrShots) {
            CDlgEnumSelect objDialog(stShot.nKey, stShot.nValue, "Pick");
            if (stShot.nKey == 29)
                objDialog.DisableValue(7);
            const QString strPath = SaveScreenshot(&objDialog, "devcfg", stShot.szName);
            QVERIFY(!strPath.isEmpty());
            // A button narrower than its size hint would cut off its text. Checked after the
            // picture, when the layout has been applied.
            for (const CKvRadioButton *pButton : Choices(objDialog))
                QVERIFY2(pButton->width() >= pButton->sizeHint().width(), qPrintable(pButton->text()));
        }
        // A command's value with any number besides its labels.
        CDlgEnumSelect objWrite(Items({"Stop", "Run", "Fault"}), QString("Run"),
                                QString("%1 (ID:8Mode)").arg(GetMsgText(834)));
        objWrite.OfferAnyNumber(QString("Run"));
        QVERIFY(!SaveScreenshot(&objWrite, "devcfg", "enumselect-anynumber").isEmpty());
    }

    // The option button's four looks: off, on, disabled off, disabled on.
    QWidget objStates;
    auto *pLayout = new QHBoxLayout(&objStates);
    for (int i = 0; i < 4; ++i) {
        auto *pButton = new CKvRadioButton(QString("Option %1").arg(i + 1));
        // The four buttons become siblings in one widget, and auto-exclusive siblings allow one
        // checked button, while the picture needs two.
        pButton->setAutoExclusive(false);
        pButton->setChecked(i % 2 == 1);
        pButton->setEnabled(i < 2);
        pLayout->addWidget(pButton);
    }
    QVERIFY(!SaveScreenshot(&objStates, "devcfg", "radiobutton").isEmpty());
}

// Supplies main(). The moc file is included after it because the class with Q_OBJECT is defined in
// a .cpp file.
QTEST_MAIN(TstEnumSelect)
#include "tst_enumselect.moc"
