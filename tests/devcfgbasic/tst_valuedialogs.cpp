/*
 * Drives three small input dialogs as a user would, with typed keys and a clicked button, and
 * checks what they show, accept and return. RunDialog is the common path: it installs a handler,
 * starts the dialog through ExecDialog, fills it and clicks the button found by ButtonOf. The
 * tests then read the dialog object, which still exists after it has run. The test frame dialog
 * also reports through a signal and toasts, so its test records both. A last test saves pictures
 * of the dialogs in two languages.
 */
#include "app/msgtable.h"
#include "devcfg/dlginputmultidata.h"
#include "devcfg/dlgoneedit.h"
#include "devcfg/dlgtestframeinput.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "toastrecorder.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

namespace {

// Finds a button by its displayed text, so the lookup follows the current language. It returns
// null if no button carries the message, and RunDialog clicks the result directly, so nButtonMsg
// must name a button of that dialog.
QPushButton *ButtonOf(QDialog *pDialog, int nMsgID)
{
    for (QPushButton *pButton : pDialog->findChildren<QPushButton *>()) {
        if (pButton->text() == GetMsgText(nMsgID))
            return pButton;
    }
    return nullptr;
}

// Works a dialog: shows it, lets fnFill do the typing, clicks the button.
int RunDialog(QDialog *pDialog, std::function<void(QDialog *)> fnFill, int nButtonMsg)
{
    // The handler has to be in place before ExecDialog, because filling and clicking happen while
    // that call runs.
    ScriptedPrompts objPrompts;
    objPrompts.onDialog([&](QDialog *pShown) {
        pShown->show();
        fnFill(pShown);
        QTest::mouseClick(ButtonOf(pShown, nButtonMsg), Qt::LeftButton);
        // A dialog that refuses the click has not been closed, so its result is still 0, which
        // equals QDialog::Rejected. Refusal and cancel therefore look alike to the caller.
        return pShown->result();
    });
    return ExecDialog(pDialog);
}

} // namespace

class TstValueDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }

    void oneEditTypesByValue_data();
    void oneEditTypesByValue();
    void oneEditCancelIsRejected();
    void multiDataTakesOneValuePerLine_data();
    void multiDataTakesOneValuePerLine();
    void testFrameInputChecksBeforeParsing_data();
    void testFrameInputChecksBeforeParsing();
    void screenshots();
};

void TstValueDialogs::oneEditTypesByValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed"); // typed over the selected text
    QTest::addColumn<QString>("text");  // the edit afterwards
    QTest::addColumn<QVariant>("result");

    QTest::newRow("int") << QVariant(1) << "1" << "42" << "42" << QVariant(42);
    // Refused keys are dropped one at a time while the rest is kept: 4, a, 2, b leaves 42.
    QTest::newRow("int refuses letters") << QVariant(1) << "1" << "4a2b" << "42" << QVariant(42);
    QTest::newRow("int takes a sign") << QVariant(1) << "1" << "-7" << "-7" << QVariant(-7);
    QTest::newRow("uint refuses a minus") << QVariant(3u) << "3" << "-5" << "5" << QVariant(5u);
    QTest::newRow("uint refuses letters") << QVariant(3u) << "3" << "x9" << "9" << QVariant(9u);
    QTest::newRow("qlonglong") << QVariant(qlonglong(5)) << "5" << "123" << "123" << QVariant(qlonglong(123));
    QTest::newRow("qulonglong refuses a minus")
        << QVariant(qulonglong(7)) << "7" << "-8" << "8" << QVariant(qulonglong(8));
    QTest::newRow("double") << QVariant(1.5) << "1.5" << "2.25" << "2.25" << QVariant(2.25);
    QTest::newRow("double refuses letters") << QVariant(1.5) << "1.5" << "2x.5" << "2.5" << QVariant(2.5);
    // Clearing the field is allowed for a double and yields 0.0, not the old 1.5.
    QTest::newRow("double empty text reads 0") << QVariant(1.5) << "1.5" << "" << "" << QVariant(0.0);
    // The comma is dropped like any refused key, so the text becomes 1000 and not 1 or 1.000.
    QTest::newRow("double refuses a group separator")
        << QVariant(1.5) << "1.5" << "1,000" << "1000" << QVariant(1000.0);
    QTest::newRow("text takes anything") << QVariant(QString("abc")) << "abc" << "x y!" << "x y!"
                                         << QVariant(QString("x y!"));
    // A type without its own handling is shown as text and comes back as a QString, so the caller
    // does not get a QDate again.
    QTest::newRow("other type gives text") << QVariant(QDate(2026, 1, 2)) << "2026-01-02" << "no date"
                                           << "no date" << QVariant(QString("no date"));
}

void TstValueDialogs::oneEditTypesByValue()
{
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QVariant, result);

    CDlgOneEdit objDialog("Value", value);
    auto *pEdit = objDialog.findChild<QLineEdit *>();
    QCOMPARE(pEdit->text(), shown);
    // The whole text must be selected at the start, since the single Backspace below relies on it
    // to empty the field.
    QCOMPARE(pEdit->selectedText(), shown);
    const int nCode = RunDialog(&objDialog, [&](QDialog *) {
        // Typing alone would replace the selection, but the row with nothing to type needs this
        // key to clear the field.
        QTest::keyClick(pEdit, Qt::Key_Backspace);
        QTest::keyClicks(pEdit, typed);
    }, MSG_OK);
    QCOMPARE(nCode, int(QDialog::Accepted));
    QCOMPARE(pEdit->text(), text);
    const QVariant objValue = objDialog.GetValue();
    // QVariant can compare numbers of different types as equal, such as int 42 and qlonglong 42,
    // so the type is checked separately.
    QCOMPARE(objValue.userType(), result.userType());
    QCOMPARE(objValue, result);
}

void TstValueDialogs::oneEditCancelIsRejected()
{
    CDlgOneEdit objDialog("Value", 5);
    QCOMPARE(RunDialog(&objDialog, [](QDialog *) {}, MSG_CANCEL), int(QDialog::Rejected));
}

void TstValueDialogs::multiDataTakesOneValuePerLine_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("typed"); // appended at the end
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("list");

    // Each blank turns into a line break, so the double blank before 3 leaves an empty line on
    // screen, which the list then skips.
    QTest::newRow("a blank per line") << "1 2  3" << "" << "1\n2\n\n3" << QStringList{"1", "2", "3"};
    QTest::newRow("blanks inside a line run together")
        << "" << "1.5, 2" << "1.5, 2" << QStringList{"1.5,2"};
    // Cleaning happens only in GetDataList; the edit keeps its tabs and empty lines as typed.
    QTest::newRow("tabs removed, empty lines dropped")
        << "7" << "\n\t8\t\n\n9 " << "7\n\t8\t\n\n9 " << QStringList{"7", "8", "9"};
    QTest::newRow("nothing") << "" << "" << "" << QStringList{};
}

void TstValueDialogs::multiDataTakesOneValuePerLine()
{
    QFETCH(QString, values);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, list);

    CDlgInputMultiData objDialog(values);
    auto *pEdit = objDialog.findChild<QTextEdit *>();
    // insertPlainText writes at the cursor, so the row starting with 7 also relies on the cursor
    // standing behind the given text.
    const int nCode = RunDialog(&objDialog, [&](QDialog *) { pEdit->insertPlainText(typed); }, MSG_OK);
    QCOMPARE(nCode, int(QDialog::Accepted));
    QCOMPARE(pEdit->toPlainText(), shown);
    QCOMPARE(objDialog.GetDataList(), list);
}

void TstValueDialogs::testFrameInputChecksBeforeParsing_data()
{
    QTest::addColumn<QString>("pdu");
    QTest::addColumn<int>("address"); // -1: the field is cleared
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("parsed"); // "address:bytes", empty when not parsed
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("accepted");

    const QString strOK("OK");
    // Two bytes are refused before anything is parsed; the shortest input that gets through in
    // this table has three.
    QTest::newRow("two bytes") << "03 04" << 0 << strOK << "" << GetMsgText(705) << false;
    QTest::newRow("nothing") << "" << 0 << strOK << "" << GetMsgText(705) << false;
    QTest::newRow("read without start address") << "03 04 06" << -1 << strOK << "" << GetMsgText(706) << false;
    // Function code 05 passes with a cleared address, which reaches the parser as 0, while 03 is
    // stopped with message 706.
    QTest::newRow("write needs no start address") << "05 00 01" << -1 << strOK << "0:050001" << "" << true;
    QTest::newRow("read with start address") << "03 04 06 78" << 100 << strOK << "100:03040678" << "" << true;
    QTest::newRow("0x prefixes") << "0x03 0x04 0x06" << 7 << strOK << "7:030406" << "" << true;
    // The frame is parsed once here, but any answer other than exactly OK becomes the toast and
    // keeps the dialog open.
    QTest::newRow("parser refuses: answer shown, dialog stays")
        << "03 04 06" << 1 << "Illegal length, invalid frame." << "1:030406" << "Illegal length, invalid frame."
        << false;
    QTest::newRow("answer is case-sensitive") << "03 04 06" << 1 << "ok" << "1:030406" << "ok" << false;
}

void TstValueDialogs::testFrameInputChecksBeforeParsing()
{
    QFETCH(QString, pdu);
    QFETCH(int, address);
    QFETCH(QString, answer);
    QFETCH(QString, parsed);
    QFETCH(QString, toast);
    QFETCH(bool, accepted);

    ToastRecorder objToasts;
    CDlgTestFrameInput objDialog;
    QStringList objParsed;
    // The signal returns a value, so the lambda's answer goes straight back to the dialog. This
    // works because a connection without a receiver object is a direct call.
    QObject::connect(&objDialog, &CDlgTestFrameInput::siParseRawFrame,
                     [&](quint16 nAddr, const QByteArray &objData) {
                         objParsed << QString("%1:%2").arg(nAddr).arg(QString(objData.toHex()));
                         return answer;
                     });
    const int nCode = RunDialog(&objDialog, [&](QDialog *pShown) {
        auto *pSpin = pShown->findChild<QSpinBox *>();
        // A spin box cannot hold "no value" as a number, so the missing address is made by
        // emptying its inner line edit.
        if (address >= 0)
            pSpin->setValue(address);
        else
            pSpin->findChild<QLineEdit *>()->clear();
        QTest::keyClicks(pShown->findChild<QTextEdit *>(), pdu);
    }, MSG_SUBMIT);
    QCOMPARE(nCode == QDialog::Accepted, accepted);
    // Comparing whole lists also proves the number of signals: none for a refused input, exactly
    // one otherwise.
    QCOMPARE(objParsed, parsed.isEmpty() ? QStringList{} : QStringList{parsed});
    QCOMPARE(objToasts.shown(), toast.isEmpty() ? QStringList{} : QStringList{toast});
}

void TstValueDialogs::screenshots()
{
    // The language is set before the dialogs are built, so texts fetched in their constructors
    // follow it.
    for (int nLang : {0, 1}) {
        LanguageScope objLang(nLang);
        CDlgOneEdit objOneEdit(GetMsgText(933), QString("Pumps"));
        QVERIFY(!SaveScreenshot(&objOneEdit, "devcfg", "oneedit").isEmpty());
        CDlgInputMultiData objMulti("1 2 3.5 -4");
        QVERIFY(!SaveScreenshot(&objMulti, "devcfg", "inputmultidata").isEmpty());
        CDlgInputMultiData objMultiEmpty("");
        QVERIFY(!SaveScreenshot(&objMultiEmpty, "devcfg", "inputmultidata-hint").isEmpty());
        CDlgTestFrameInput objFrame;
        QVERIFY(!SaveScreenshot(&objFrame, "devcfg", "testframeinput").isEmpty());
    }
}

// Widgets need a QApplication, which this macro creates when the widgets module is in use.
QTEST_MAIN(TstValueDialogs)
#include "tst_valuedialogs.moc"
