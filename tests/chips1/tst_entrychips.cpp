// The value entry and label chips: what they show of the values read, what
// they ask, what they write, and what they tell the user when a write fails.

#include "app/msgtable.h"
#include "board/chiparithsum.h"
#include "board/chipcommbox.h"
#include "board/chipdatalabel.h"
#include "board/chiplabelrules.h"
#include "board/chipmultictrl.h"
#include "board/chipslider.h"
#include "chipfixture.h"
#include "devcfg/dlgoneedit.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/projectstore.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "widgets/rulerslidergeometry.h"

#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QAbstractItemView>
#include <QTest>

namespace {

// Device number for the tests that need no point record. They bind IDs from 100 up on it, while
// titles and drop-down entries come from a real record and so use AddPoint.
constexpr quint32 DEV = 1;

// Binds(3) gives points 100, 101 and 102 in that order, and the expected write lists count on the
// order. Binds(0) gives an empty list, which is how the tables ask for a chip without a binding.
QList<CHIP_DATA_BIND_S> Binds(int nCount)
{
    QList<CHIP_DATA_BIND_S> lstBinds;
    for (int i = 0; i < nCount; ++i)
        lstBinds << Bind(DEV, 100 + i);
    return lstBinds;
}

// Turns each recorded write into one text, in the order the writes were made, so a row can check
// target, value, order and count in one compare. An empty value still leaves an entry such as
// "100=".
QStringList WrittenValues(const RecordingAgent &objAgent)
{
    QStringList lstValues;
    for (const RECORDED_WRITE_S &stWrite : objAgent.m_lstWrites)
        lstValues << QString("%1=%2").arg(stWrite.nDataID).arg(stWrite.strValue);
    return lstValues;
}

// A host device with one point of that name and show type; answers its ID.
quint32 AddPoint(quint32 &nDevice, const QString &strName, quint16 nShowType = 0,
                 const QList<DATA_ENUM_ITEM_S> &lstEnums = {})
{
    // The device number comes back through the reference, so callers start from 0 and bind with it
    // only after this function. Name, show type and entries are set between InitNewDataCfg and
    // InsertDeviceDataCfg, so the inserted record carries them.
    AddHostDeviceCfg("Boiler", nDevice);
    DEVICE_DATA_PARA_S stData;
    InitNewDataCfg(nDevice, stData, 0);
    stData.Name = strName;
    stData.ShowType = nShowType;
    stData.ENUMS = lstEnums;
    InsertDeviceDataCfg(nDevice, stData, 0);
    return stData.ID;
}

// Each entry's value equals its position in the list: 0 Stop, 1 Run, 2 Fault. The drop-down rows
// can therefore use one number both as an index and as the value shown after the name.
QList<DATA_ENUM_ITEM_S> ModeEntries()
{
    return {{0, "Stop", 0}, {1, "Run", 0}, {2, "Fault", 0}};
}

// Answers the input dialog as a user: "" cancels it, any other text is
// typed in place of the shown value ("<empty>" types nothing) and confirmed.
// The value the dialog opened with is kept in strShown.
void AnswerInput(ScriptedPrompts &objPrompts, const QString &strEntry, QString &strShown)
{
    // The handler runs later, when the double-click opens the dialog. The entry is therefore
    // copied, while strShown is written through a reference, so the caller's string must still
    // exist at that moment.
    objPrompts.onDialog([strEntry, &strShown](QDialog *pDialog) {
        auto *pEdit = pDialog->findChild<QLineEdit *>();
        // A dialog without a line edit leaves a text that matches no row's expected start value,
        // so the test fails on the compare instead of using a null pointer.
        strShown = pEdit != nullptr ? pEdit->text() : QString("<no edit>");
        if (strEntry.isEmpty() || pEdit == nullptr)
            return int(QDialog::Rejected);
        // An empty entry already means cancel, so confirming an empty field needs a mark of its
        // own.
        pEdit->setText(strEntry == "<empty>" ? QString() : strEntry);
        return int(QDialog::Accepted);
    });
}

// The tests look at dialogs, writes and toasts right after this call, so prompts must be scripted
// and the agent and toast log must exist before it. The resize gives a widget that was never shown
// a known area to hit; for 200 by 50 the centre is (99, 24).
void DoubleClick(QWidget *pWidget)
{
    pWidget->resize(200, 50);
    QTest::mouseDClick(pWidget, Qt::LeftButton, Qt::NoModifier, pWidget->rect().center());
}

} // namespace

// Qt Test runs the private slots in order and repeats a test for each row of the slot with the
// same name plus "_data". Values go in through UpdateValue and are checked on the widget. User
// actions are checked at three places: ScriptedPrompts for what is asked, RecordingAgent for what
// is written and ToastLog for what is told. These helpers are locals of each test, so no record of
// one row reaches the next.
class TestEntryChips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }
    // Qt Test calls init before every data row, not just once for each test function, so each row
    // begins with a cleared project before AddPoint puts its own device in.
    void init() { ClearProjectCfg(); }

    void labelUnitRules_data();
    void labelUnitRules();
    void dataLabelWritesEnteredValue_data();
    void dataLabelWritesEnteredValue();
    void batchControlShowsValueOnlyWhenAllTookIt_data();
    void batchControlShowsValueOnlyWhenAllTookIt();
    void labelTitles_data();
    void labelTitles();
    void labelKeysApplied();
    void sumTagAddsLastValues_data();
    void sumTagAddsLastValues();
    void sliderAsksThenWrites_data();
    void sliderAsksThenWrites();
    void sliderFollowsReadValues_data();
    void sliderFollowsReadValues();
    void sliderReleasedByUserAsksAndIgnoresValuesWhileHeld();
    void dropDownEntries_data();
    void dropDownEntries();
    void dropDownShowsReadNamesAndWritesChosenName_data();
    void dropDownShowsReadNamesAndWritesChosenName();
    void screenshotsAtDefaults();
};

void TestEntryChips::labelUnitRules_data()
{
    QTest::addColumn<QString>("strLine");
    QTest::addColumn<QString>("strUnit");
    QTest::addColumn<QString>("strValue");
    // What is taken off is the blank together with the unit: " V" is found once in "12 V" and
    // twice in "1 V 2 V", but not in "12V". Without a unit only a blank would be left to look for,
    // and there just the last one goes, so "1 2 " keeps its inner blank.
    QTest::newRow("unit taken off") << "12 V" << "V" << "12";
    QTest::newRow("every blank-unit goes") << "1 V 2 V" << "V" << "1 2";
    QTest::newRow("unit without blank stays") << "12V" << "V" << "12V";
    QTest::newRow("no unit: only the last blank goes") << "1 2 " << "" << "1 2";
    QTest::newRow("no unit, no blank") << "12" << "" << "12";
}

void TestEntryChips::labelUnitRules()
{
    QFETCH(QString, strLine);
    QFETCH(QString, strUnit);
    QFETCH(QString, strValue);
    QCOMPARE(StripLabelUnit(strLine, strUnit), strValue);
    // Building a line and stripping it must give the value back: "12V" with unit "V" becomes "12V
    // V" and then "12V" again. A new row's expected value must not itself contain the blank and
    // unit, or this check cannot hold.
    QCOMPARE(StripLabelUnit(LabelValueLine(strValue, strUnit), strUnit), strValue);
}

// Each row starts after a read value of 12. The entry is only used where a dialog is expected; in
// the rows with "-" it is never typed.
void TestEntryChips::dataLabelWritesEnteredValue_data()
{
    QTest::addColumn<QString>("strParas");
    QTest::addColumn<int>("nBinds");
    QTest::addColumn<QString>("strEntry");   // "" cancels; none asked when no dialog is expected
    QTest::addColumn<QStringList>("lstAnswers");
    QTest::addColumn<QString>("strShown");   // the dialog's starting value; "-" when none opens
    QTest::addColumn<QStringList>("lstWrites");
    QTest::addColumn<QStringList>("lstToasts");
    const QStringList lstNone;
    QTest::newRow("12 V opens with 12, 13 is written")
        << "uint::V;" << 1 << "13" << lstNone << "12" << QStringList{"100=13"} << lstNone;
    // The entry is compared with the value without its unit: "12 V" is stripped to 12, so
    // confirming 12 is no change. The batch control differs here and writes an unchanged value
    // again.
    QTest::newRow("the same value writes nothing") << "uint::V;" << 1 << "12" << lstNone << "12" << lstNone << lstNone;
    QTest::newRow("cancel writes nothing") << "uint::V;" << 1 << "" << lstNone << "12" << lstNone << lstNone;
    QTest::newRow("no unit") << "" << 1 << "7" << lstNone << "12" << QStringList{"100=7"} << lstNone;
    QTest::newRow("refused write toasted as it came")
        << "uint::V;" << 1 << "13" << QStringList{"Device offline!"} << "12" << QStringList{"100=13"}
        << QStringList{"Device offline!"};
    // The chip does not hold back an empty entry. It is written as "100=", and the agent's answer
    // is what reaches the user.
    QTest::newRow("empty entry refused by the runtime")
        << "uint::V;" << 1 << "<empty>" << QStringList{"EMPTYDATA"} << "12" << QStringList{"100="}
        << QStringList{"EMPTYDATA"};
    QTest::newRow("user control off ignores the double-click")
        << "uint::V;ro::OFF;" << 1 << "13" << lstNone << "-" << lstNone << lstNone;
    // Without the key the label can be edited, yet "on" blocks the entry just as "OFF" does, so
    // the letter case of this text matters.
    QTest::newRow("lower-case on is off") << "ro::on;" << 1 << "13" << lstNone << "-" << lstNone << lstNone;
    // Without a binding the user gets message 745 instead of a dialog. The text is looked up by
    // its number, so the row does not depend on the wording.
    QTest::newRow("no binding") << "uint::V;" << 0 << "13" << lstNone << "-" << lstNone
                                << QStringList{GetMsgText(745)};
}

void TestEntryChips::dataLabelWritesEnteredValue()
{
    QFETCH(QString, strParas);
    QFETCH(int, nBinds);
    QFETCH(QString, strEntry);
    QFETCH(QStringList, lstAnswers);
    QFETCH(QString, strShown);
    QFETCH(QStringList, lstWrites);
    QFETCH(QStringList, lstToasts);
    RecordingAgent objAgent;
    // Answers are used up one per write, in order. An empty list lets the writes succeed, which is
    // why the rows without answers expect no toast.
    objAgent.m_lstAnswers = lstAnswers;
    std::unique_ptr<CChipDataLabel> pChip(MakeChip<CChipDataLabel>(15, strParas, Binds(nBinds)));
    QVERIFY(pChip);
    // This reading gives the dialog its starting value. In the row without a binding it matches
    // nothing, and the line stays at its default.
    pChip->UpdateValue(DEV, 100, "12");
    const QString strLineBefore = pChip->text();
    ScriptedPrompts objPrompts;
    QString strOpened = "-";
    // A handler is scripted only when a dialog is expected. Otherwise strOpened keeps "-", and a
    // dialog that opens all the same is caught by the unexpected count.
    if (strShown != "-")
        AnswerInput(objPrompts, strEntry, strOpened);
    ToastLog objToasts;
    DoubleClick(pChip.get());
    QCOMPARE(strOpened, strShown);
    QCOMPARE(objPrompts.unexpected(), 0);
    QCOMPARE(WrittenValues(objAgent), lstWrites);
    QCOMPARE(objToasts.texts(), lstToasts);
    // The line follows the values read back, never the entry.
    QCOMPARE(pChip->text(), strLineBefore);
    pChip->UpdateValue(DEV, 100, "13");
    // A bound label follows the next reading even when user control is off, since that setting
    // only stops the entry. An unbound label does not move.
    QCOMPARE(pChip->text(), nBinds > 0 ? LabelValueLine("13", pChip->GetUnit()) : strLineBefore);
}

void TestEntryChips::batchControlShowsValueOnlyWhenAllTookIt_data()
{
    QTest::addColumn<QString>("strParas");
    QTest::addColumn<int>("nBinds");
    QTest::addColumn<QString>("strEntry");
    QTest::addColumn<QStringList>("lstAnswers");
    QTest::addColumn<QStringList>("lstWrites");
    QTest::addColumn<QStringList>("lstToasts");
    QTest::addColumn<QString>("strLine");
    const QStringList lstNone;
    // No value is read in this test, so the line starts as "0 V" from the defaults and can change
    // only through the entry itself.
    QTest::newRow("every binding in order, then the entered value shows")
        << "uint::V;" << 3 << "7" << lstNone << QStringList{"100=7", "101=7", "102=7"} << lstNone << "7 V";
    // Writing stops at the first answer that is not "OK". Point 100 has taken the 7 by then and is
    // not written back, 101 was tried, 102 is never reached, and the line stays as if nothing had
    // been entered.
    QTest::newRow("second fails: third not written, old line kept")
        << "uint::V;" << 3 << "7" << QStringList{"OK", "Write timeout!"} << QStringList{"100=7", "101=7"}
        << QStringList{"Write timeout!"} << "0 V";
    QTest::newRow("first fails: nothing more written")
        << "uint::V;" << 3 << "7" << QStringList{"Device offline!"} << QStringList{"100=7"}
        << QStringList{"Device offline!"} << "0 V";
    QTest::newRow("the current value is written again")
        << "uint::V;" << 2 << "0" << lstNone << QStringList{"100=0", "101=0"} << lstNone << "0 V";
    // The key that blocks the data tag has no effect here. The expected line ends in a blank
    // because the blank between value and unit is there even when the unit is empty.
    QTest::newRow("no user-control check") << "ro::OFF;" << 1 << "5" << lstNone << QStringList{"100=5"} << lstNone
                                           << "5 ";
    QTest::newRow("cancel writes nothing") << "uint::V;" << 3 << "" << lstNone << lstNone << lstNone << "0 V";
    QTest::newRow("no binding") << "uint::V;" << 0 << "7" << lstNone << lstNone << QStringList{GetMsgText(745)}
                                << "0 V";
}

void TestEntryChips::batchControlShowsValueOnlyWhenAllTookIt()
{
    QFETCH(QString, strParas);
    QFETCH(int, nBinds);
    QFETCH(QString, strEntry);
    QFETCH(QStringList, lstAnswers);
    QFETCH(QStringList, lstWrites);
    QFETCH(QStringList, lstToasts);
    QFETCH(QString, strLine);
    RecordingAgent objAgent;
    objAgent.m_lstAnswers = lstAnswers;
    std::unique_ptr<CChipMultiCtrl> pChip(MakeChip<CChipMultiCtrl>(32, strParas, Binds(nBinds)));
    QVERIFY(pChip);
    // No refresh is due even when true is passed. This fits a chip whose line comes from what the
    // user entered rather than from a reading.
    QVERIFY(!pChip->IsRefreshDue(true));
    ScriptedPrompts objPrompts;
    QString strOpened = "-";
    // Only the binding decides whether the dialog opens, as this chip does not look at the user
    // control key.
    if (nBinds > 0)
        AnswerInput(objPrompts, strEntry, strOpened);
    ToastLog objToasts;
    DoubleClick(pChip.get());
    // The dialog starts from the default line without its unit, so "0 V" opens as "0".
    QCOMPARE(strOpened, nBinds > 0 ? QString("0") : QString("-"));
    QCOMPARE(objPrompts.unexpected(), 0);
    QCOMPARE(WrittenValues(objAgent), lstWrites);
    QCOMPARE(objToasts.texts(), lstToasts);
    QCOMPARE(pChip->text(), strLine);
}

void TestEntryChips::labelTitles_data()
{
    QTest::addColumn<int>("nType");
    QTest::addColumn<QString>("strParas");
    QTest::addColumn<int>("nBind"); // 0 none, 1 the named point, 2 a point without a record
    QTest::addColumn<QString>("strTitle");
    QTest::newRow("data tag: the point's name") << 15 << "" << 1 << "Pressure";
    QTest::newRow("data tag: a point without a record") << 15 << "" << 2 << "";
    QTest::newRow("data tag: no binding keeps it empty") << 15 << "" << 0 << "";
    // These two types are bound to "Pressure" as well, so the row would fail if they took the
    // point's name as the data tag does.
    QTest::newRow("batch control: tlname only") << 32 << "tlname::Pumps;" << 1 << "Pumps";
    QTest::newRow("sum tag: tlname only") << 23 << "tlname::Total;" << 1 << "Total";
}

void TestEntryChips::labelTitles()
{
    QFETCH(int, nType);
    QFETCH(QString, strParas);
    QFETCH(int, nBind);
    QFETCH(QString, strTitle);
    quint32 nDevice = 0;
    const quint32 nData = AddPoint(nDevice, "Pressure");
    QList<CHIP_DATA_BIND_S> lstBinds;
    // One point was added, so its ID plus 50 belongs to no record: a binding that is set but
    // cannot be looked up.
    if (nBind > 0)
        lstBinds << Bind(nDevice, nBind == 1 ? nData : nData + 50);
    // One pointer type serves the three chip types, so the batch control and the sum tag must be
    // CChipDataLabels too.
    std::unique_ptr<CChipDataLabel> pChip(MakeChip<CChipDataLabel>(nType, strParas, lstBinds));
    QVERIFY(pChip);
    QCOMPARE(pChip->superText(), strTitle);
}

void TestEntryChips::labelKeysApplied()
{
    std::unique_ptr<CChipDataLabel> pChip(MakeChip<CChipDataLabel>(15));
    // Defaults of the table, applied in order: "default" then "uint".
    QCOMPARE(pChip->text(), QString("0 "));
    QVERIFY(pChip->showSuperText());
    QCOMPARE(pChip->superTextAlign(), ColorButton::TextAlign_Center_Left);
    QCOMPARE(pChip->textAlign(), ColorButton::TextAlign_Center_Right);
    QCOMPARE(pChip->normalColor(), QColor("#FFEEEEEE"));
    QVERIFY(!pChip->IsReadOnly());
    // One string sets several keys, each as key::value and closed by a semicolon. The checks below
    // show that fsize reaches both value and title, and that tpos and vpos place the two
    // separately.
    pChip->SetExtroParas("default::5;uint::m3/h;fsize::30;shtl::OFF;tpos::0;vpos::8;vlcolor::#FF0000FF;"
                         "backcolor::no colour;");
    QCOMPARE(pChip->text(), QString("5 m3/h"));
    QCOMPARE(pChip->textFont().pixelSize(), 30);
    QCOMPARE(pChip->superTextFont().pixelSize(), 30);
    QCOMPARE(pChip->superTextFont().weight(), pChip->textFont().weight());
    QVERIFY(!pChip->showSuperText());
    QCOMPARE(pChip->superTextAlign(), ColorButton::TextAlign_Top_Left);
    QCOMPARE(pChip->textAlign(), ColorButton::TextAlign_Bottom_Right);
    // The colour text has its alpha part first, so #FF0000FF is opaque blue and not red with some
    // transparency.
    QCOMPARE(pChip->textColor(), QColor(0, 0, 255));
    // A text that is no colour leaves the colour as it was.
    QCOMPARE(pChip->normalColor(), QColor("#FFEEEEEE"));
    // The text is stored as given even though it changed no colour, so the stored parameter and
    // the shown colour may differ.
    QCOMPARE(pChip->GetExtroParaValue("backcolor"), QString("no colour"));
    // The unit applied again, or changed, does not pile up.
    pChip->setExtroParaValue("uint", "m3/h");
    // The old unit has to come off before the new one is put on, or the line would read "5 m3/h
    // m3/h".
    QCOMPARE(pChip->text(), QString("5 m3/h"));
    pChip->setExtroParaValue("uint", "l/s");
    QCOMPARE(pChip->text(), QString("5 l/s"));
    pChip->setExtroParaValue("uint", "");
    QCOMPARE(pChip->text(), QString("5 "));
}

void TestEntryChips::sumTagAddsLastValues_data()
{
    QTest::addColumn<QString>("strPreci");
    QTest::addColumn<QList<int>>("lstBinds");   // data IDs
    QTest::addColumn<QStringList>("lstReports"); // "dataID=value" in order
    QTest::addColumn<QString>("strLine");
    QTest::newRow("1.5 + 2.25, two decimals") << "2" << QList<int>{100, 101}
                                              << QStringList{"100=1.5", "101=2.25"} << "3.75 kW";
    // The sum is taken over the last value of each point, not over the reports: 4 for point 100
    // and 2 for point 101 give 6.00, where adding every report would give 7.
    QTest::newRow("a point reported twice keeps its last value")
        << "2" << QList<int>{100, 101} << QStringList{"100=1", "101=2", "100=4"} << "6.00 kW";
    // A report goes to the first binding that matches. The second binding of point 100 stays at 0,
    // so the sum is 5.00 and not 10.00.
    QTest::newRow("two bindings of one point: only the first follows")
        << "2" << QList<int>{100, 100} << QStringList{"100=5"} << "5.00 kW";
    QTest::newRow("no bindings: 0 with the decimals") << "2" << QList<int>{} << QStringList{"100=5"} << "0.00 kW";
    // A precision below zero is treated as zero, so 3.75 is rounded to 4.
    QTest::newRow("negative precision: no decimals")
        << "-3" << QList<int>{100, 101} << QStringList{"100=1.5", "101=2.25"} << "4 kW";
    // The bad text replaces the earlier 1.5 by 0 rather than leaving it in place, so only 2.25
    // remains.
    QTest::newRow("a text that is no number counts 0")
        << "2" << QList<int>{100, 101} << QStringList{"100=1.5", "101=2.25", "100=abc"} << "2.25 kW";
    QTest::newRow("nan, inf and empty count 0")
        << "1" << QList<int>{100, 101, 102} << QStringList{"100=nan", "101=inf", "102=", "103=9"} << "0.0 kW";
    QTest::newRow("other points are not added")
        << "1" << QList<int>{100} << QStringList{"100=2", "200=40"} << "2.0 kW";
}

void TestEntryChips::sumTagAddsLastValues()
{
    QFETCH(QString, strPreci);
    QFETCH(QList<int>, lstBinds);
    QFETCH(QStringList, lstReports);
    QFETCH(QString, strLine);
    QList<CHIP_DATA_BIND_S> lstBindDatas;
    for (int nData : lstBinds)
        lstBindDatas << Bind(DEV, quint32(nData));
    std::unique_ptr<CChipArithSum> pChip(MakeChip<CChipArithSum>(23, "uint::kW;preci::" + strPreci + ";",
                                                                 lstBindDatas));
    QVERIFY(pChip);
    // The ID is the part before the first equals sign and the value is all that follows it, so
    // "102=" reports an empty value.
    for (const QString &strReport : lstReports)
        pChip->UpdateValue(DEV, strReport.section('=', 0, 0).toUInt(), strReport.section('=', 1));
    QCOMPARE(pChip->text(), strLine);

    // Nothing is entered on a sum.
    RecordingAgent objAgent;
    // No answer is scripted, so a dialog opened by the double-click would show up among the
    // prompts seen.
    ScriptedPrompts objPrompts;
    DoubleClick(pChip.get());
    QCOMPARE(objPrompts.seen().size(), 0);
    QVERIFY(objAgent.m_lstWrites.isEmpty());
}

void TestEntryChips::sliderAsksThenWrites_data()
{
    QTest::addColumn<QString>("strPreci");
    QTest::addColumn<int>("nBinds");
    QTest::addColumn<double>("fReleased");
    QTest::addColumn<int>("nAnswer"); // -1: no question expected
    QTest::addColumn<QString>("strAsked");
    QTest::addColumn<QStringList>("lstAnswers");
    QTest::addColumn<QStringList>("lstWrites");
    QTest::addColumn<QStringList>("lstToasts");
    const QStringList lstNone;
    // The value is rounded to the slider's precision once, and the question and the write carry
    // the same text: 42.37 becomes 42.4 in both. The user confirms exactly what is sent.
    QTest::newRow("42.37 at one decimal: 42.4 asked and written")
        << "1" << 1 << 42.37 << 1 << "42.4" << lstNone << QStringList{"100=42.4"} << lstNone;
    QTest::newRow("no writes nothing") << "1" << 1 << 42.37 << 0 << "42.4" << lstNone << lstNone << lstNone;
    QTest::newRow("no decimals") << "0" << 1 << 42.6 << 1 << "43" << lstNone << QStringList{"100=43"} << lstNone;
    QTest::newRow("three decimals") << "3" << 1 << 7.0 << 1 << "7.000" << lstNone << QStringList{"100=7.000"}
                                    << lstNone;
    QTest::newRow("refused write toasted")
        << "1" << 1 << 5.0 << 1 << "5.0" << QStringList{"Illegal data value"} << QStringList{"100=5.0"}
        << QStringList{"Illegal data value"};
    // Unlike the labels, a slider without a binding stays silent, with no question and no message
    // 745.
    QTest::newRow("no binding: nothing at all") << "1" << 0 << 5.0 << -1 << "" << lstNone << lstNone << lstNone;
}

void TestEntryChips::sliderAsksThenWrites()
{
    QFETCH(QString, strPreci);
    QFETCH(int, nBinds);
    QFETCH(double, fReleased);
    QFETCH(int, nAnswer);
    QFETCH(QString, strAsked);
    QFETCH(QStringList, lstAnswers);
    QFETCH(QStringList, lstWrites);
    QFETCH(QStringList, lstToasts);
    RecordingAgent objAgent;
    objAgent.m_lstAnswers = lstAnswers;
    std::unique_ptr<CChipSlider> pChip(MakeChip<CChipSlider>(19, "preci::" + strPreci + ";", Binds(nBinds)));
    QVERIFY(pChip);
    ScriptedPrompts objPrompts;
    if (nAnswer >= 0)
        objPrompts.answer(PROMPT_YES_NO, nAnswer);
    ToastLog objToasts;
    // Calling slSetValue goes straight to the ask-and-write step without mouse events. The drag
    // itself is covered by sliderReleasedByUserAsksAndIgnoresValuesWhileHeld.
    pChip->slSetValue(fReleased);
    QCOMPARE(objPrompts.boxTexts(), nAnswer >= 0 ? QStringList{GetMsgText(86) + ">>>>>" + strAsked} : QStringList{});
    QCOMPARE(objPrompts.unexpected(), 0);
    QCOMPARE(WrittenValues(objAgent), lstWrites);
    QCOMPARE(objToasts.texts(), lstToasts);
}

void TestEntryChips::sliderFollowsReadValues_data()
{
    QTest::addColumn<QString>("strParas");
    QTest::addColumn<QStringList>("lstReports"); // "dataID=value" in order
    QTest::addColumn<double>("fValue");
    QTest::newRow("the first binding's value") << "" << QStringList{"100=42"} << 42.0;
    QTest::newRow("another point moves nothing") << "" << QStringList{"100=42", "101=7"} << 42.0;
    QTest::newRow("a text that is no number moves it to 0") << "" << QStringList{"100=42", "100=abc"} << 0.0;
    // Two rules follow each other here: "nan" first counts as 0, and 0 then lies below the minimum
    // of 10 and is raised to it.
    QTest::newRow("no number, 0 clamped to the range") << "min::10;" << QStringList{"100=42", "100=nan"} << 10.0;
    QTest::newRow("above the range clamped") << "" << QStringList{"100=150"} << 100.0;
    // The larger maximum is needed because, as the row before shows, the range otherwise ends at
    // 100 and would not hold 250.
    QTest::newRow("default before any value") << "max::500;default::250;" << QStringList{} << 250.0;
}

void TestEntryChips::sliderFollowsReadValues()
{
    QFETCH(QString, strParas);
    QFETCH(QStringList, lstReports);
    QFETCH(double, fValue);
    std::unique_ptr<CChipSlider> pChip(MakeChip<CChipSlider>(19, strParas, Binds(1)));
    QVERIFY(pChip);
    for (const QString &strReport : lstReports)
        pChip->UpdateValue(DEV, strReport.section('=', 0, 0).toUInt(), strReport.section('=', 1));
    QCOMPARE(pChip->getValue(), fValue);
}

void TestEntryChips::sliderReleasedByUserAsksAndIgnoresValuesWhileHeld()
{
    RecordingAgent objAgent;
    std::unique_ptr<CChipSlider> pChip(MakeChip<CChipSlider>(19, "", Binds(1)));
    pChip->resize(300, 50);
    pChip->show();
    QVERIFY(QTest::qWaitForWindowExposed(pChip.get()));
    pChip->UpdateValue(DEV, 100, "10");
    // The handle's place depends on size and value, so it is asked for only after the window is
    // exposed and the 10 has been read.
    const QPoint objHandle = pChip->handleShape().objBody.center().toPoint();
    QTest::mousePress(pChip.get(), Qt::LeftButton, Qt::NoModifier, objHandle);
    QVERIFY(pChip->getPressed());
    // The move is built by hand to look like a drag: no button changes during it, but the left one
    // is among those held down.
    QMouseEvent objMove(QEvent::MouseMove, QPointF(150, objHandle.y()), pChip->mapToGlobal(QPoint(150, objHandle.y())),
                        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pChip.get(), &objMove);
    // A value read while the user holds the handle is not shown.
    pChip->UpdateValue(DEV, 100, "80");
    // The text is made with the slider's own precision, so it can be compared directly with the
    // question and with the written value.
    const QString strHeld = SliderValueText(pChip->getValue(), pChip->getPrecision());
    QVERIFY(strHeld != "80" && strHeld != "10");
    ScriptedPrompts objPrompts;
    // The release opens the question before mouseRelease returns, so the answer has to be ready
    // first.
    objPrompts.answerYes();
    QTest::mouseRelease(pChip.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, objHandle.y()));
    QCOMPARE(objPrompts.boxTexts(), QStringList{GetMsgText(86) + ">>>>>" + strHeld});
    QCOMPARE(WrittenValues(objAgent), QStringList{"100=" + strHeld});
    // Released, the next value read moves it again.
    pChip->UpdateValue(DEV, 100, "80");
    QCOMPARE(pChip->getValue(), 80.0);
}

void TestEntryChips::dropDownEntries_data()
{
    QTest::addColumn<QString>("strParas");
    QTest::addColumn<int>("nPoint"); // 0 none, 1 enumerated, 2 not enumerated, 3 no record
    QTest::addColumn<QStringList>("lstTexts");
    QTest::newRow("entries with their values") << "shabl::ON;" << 1 << QStringList{"Stop-0", "Run-1", "Fault-2"};
    QTest::newRow("entries by name") << "shabl::OFF;" << 1 << QStringList{"Stop", "Run", "Fault"};
    // The values are added only for the exact text "ON"; other spellings give the plain names.
    QTest::newRow("lower-case on shows names only") << "shabl::on;" << 1 << QStringList{"Stop", "Run", "Fault"};
    QTest::newRow("a point that is not enumerated") << "" << 2 << QStringList{};
    QTest::newRow("a binding without a record") << "" << 3 << QStringList{};
    QTest::newRow("no binding") << "" << 0 << QStringList{};
}

void TestEntryChips::dropDownEntries()
{
    QFETCH(QString, strParas);
    QFETCH(int, nPoint);
    QFETCH(QStringList, lstTexts);
    quint32 nDevice = 0;
    // The entries are stored in every row, also for the point that is not enumerated. An empty
    // list there shows that the show type decides, not the presence of entries.
    const quint32 nData = AddPoint(nDevice, "Mode", nPoint == 2 ? 0 : 7, ModeEntries());
    QList<CHIP_DATA_BIND_S> lstBinds;
    if (nPoint > 0)
        lstBinds << Bind(nDevice, nPoint == 3 ? nData + 50 : nData);
    RecordingAgent objAgent;
    std::unique_ptr<CChipCommbox> pChip(MakeChip<CChipCommbox>(31, strParas, lstBinds));
    QVERIFY(pChip);
    QStringList lstShown;
    for (int i = 0; i < pChip->count(); ++i)
        lstShown << pChip->itemText(i);
    QCOMPARE(lstShown, lstTexts);
    // The first entry shows until a value is read; filling writes nothing.
    QCOMPARE(pChip->currentIndex(), lstTexts.isEmpty() ? -1 : 0);
    QVERIFY(objAgent.m_lstWrites.isEmpty());
    // Only parsed colours reach the style sheet; the opened list gets its
    // own colours, so its entries never show white on the style's light grey.
    QCOMPARE(pChip->styleSheet(), QString("QComboBox {color:#FFFFFFFF; background: #FF28A745;}"));
    const QPalette objList = pChip->view()->palette();
    // Both groups are checked because the list may be drawn while its window is not the active
    // one. The marked entry swaps the two colours, so it stands out from the rest.
    for (QPalette::ColorGroup enGroup : {QPalette::Active, QPalette::Inactive}) {
        QCOMPARE(objList.color(enGroup, QPalette::Text), QColor("#FFFFFFFF"));
        QCOMPARE(objList.color(enGroup, QPalette::Base), QColor("#FF28A745"));
        QCOMPARE(objList.color(enGroup, QPalette::HighlightedText), QColor("#FF28A745"));
        QCOMPARE(objList.color(enGroup, QPalette::Highlight), QColor("#FFFFFFFF"));
    }
}

void TestEntryChips::dropDownShowsReadNamesAndWritesChosenName_data()
{
    QTest::addColumn<QStringList>("lstReports");
    QTest::addColumn<int>("nShown");
    QTest::addColumn<int>("nChosen"); // -1: no choice
    QTest::addColumn<QStringList>("lstAnswers");
    QTest::addColumn<QStringList>("lstWrites");
    QTest::addColumn<QStringList>("lstToasts");
    const QStringList lstNone;
    QTest::newRow("a read name is shown, nothing written") << QStringList{"Run"} << 1 << -1 << lstNone << lstNone
                                                           << lstNone;
    // "Fault" moves the box to index 2. "Paused" is no entry, so it must neither clear the choice
    // nor move it.
    QTest::newRow("an unknown name keeps the choice")
        << QStringList{"Fault", "Paused"} << 2 << -1 << lstNone << lstNone << lstNone;
    // "2" is the value of Fault, but no entry has that name, so the box stays on Run at index 1.
    QTest::newRow("a read value is matched by name, not number")
        << QStringList{"Run", "2"} << 1 << -1 << lstNone << lstNone << lstNone;
    // Readings and writes both use the entry's name, so choosing index 2 sends "Fault" and not 2.
    QTest::newRow("a choice writes the entry's name") << QStringList{"Run"} << 2 << 2 << lstNone
                                                      << QStringList{"Fault"} << lstNone;
    // The box stays on the refused entry and does not go back to index 0. The chosen index must
    // differ from the current one, because QComboBox signals only a real change.
    QTest::newRow("a refused choice is toasted")
        << QStringList{} << 1 << 1 << QStringList{"Device offline!"} << QStringList{"Run"}
        << QStringList{"Device offline!"};
}

void TestEntryChips::dropDownShowsReadNamesAndWritesChosenName()
{
    QFETCH(QStringList, lstReports);
    QFETCH(int, nShown);
    QFETCH(int, nChosen);
    QFETCH(QStringList, lstAnswers);
    QFETCH(QStringList, lstWrites);
    QFETCH(QStringList, lstToasts);
    quint32 nDevice = 0;
    const quint32 nData = AddPoint(nDevice, "Mode", 7, ModeEntries());
    RecordingAgent objAgent;
    objAgent.m_lstAnswers = lstAnswers;
    std::unique_ptr<CChipCommbox> pChip(MakeChip<CChipCommbox>(31, "", {Bind(nDevice, nData)}));
    ToastLog objToasts;
    for (const QString &strValue : lstReports)
        pChip->UpdateValue(nDevice, nData, strValue);
    // "Stop" is a valid entry name, so a chip that ignored the point ID would jump to index 0
    // here.
    pChip->UpdateValue(nDevice, nData + 1, "Stop"); // another point
    if (nChosen >= 0)
        pChip->setCurrentIndex(nChosen); // as the user's pick in the list
    QCOMPARE(pChip->currentIndex(), nShown);
    QStringList lstWritten;
    // The ID is given out when the point is added, so it is compared with nData instead of a fixed
    // "100=" text.
    for (const RECORDED_WRITE_S &stWrite : objAgent.m_lstWrites) {
        QCOMPARE(stWrite.nDataID, nData);
        lstWritten << stWrite.strValue;
    }
    QCOMPARE(lstWritten, lstWrites);
    QCOMPARE(objToasts.texts(), lstToasts);
}

// Takes pictures of the five chips in both languages. The checks only ask that each picture was
// saved and do not compare its content.
void TestEntryChips::screenshotsAtDefaults()
{
    quint32 nDevice = 0;
    const quint32 nData = AddPoint(nDevice, "Mode", 7, ModeEntries());
    const struct {
        int nType;
        const char *pszName;
        const char *pszValue;
    } arrChips[] = {{15, "data-tag", "Run"},
                    {32, "batch-control", "Run"},
                    {23, "sum-tag", "12.5"},
                    {19, "slider", "42"},
                    {31, "drop-down-list", "Run"}};
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        for (const auto &stChip : arrChips) {
            const CHIP_TYPE_INFO_S *pInfo = FindChipTypeInfo(stChip.nType);
            // The chip is created by its type number as a plain QWidget, which the pointer owns.
            // CChipData is reached by a cast and only borrowed, so it must not be deleted
            // separately.
            std::unique_ptr<QWidget> pWidget(CreateChipByType(stChip.nType, nullptr));
            auto *pChip = dynamic_cast<CChipData *>(pWidget.get());
            QVERIFY(pChip);
            // Setting the chip's own parameters again applies the defaults to the widget before it
            // is drawn.
            pChip->SetExtroParas(pChip->GetExtroParas());
            // The binding has to be set before the value, as a reading for a point that is not
            // bound is not shown.
            pChip->SetBindDatas({Bind(nDevice, nData)});
            pChip->UpdateValue(nDevice, nData, stChip.pszValue);
            pWidget->resize(pInfo->nDefWidth, pInfo->nDefHeight);
            QVERIFY(!SaveScreenshot(pWidget.get(), "chips", stChip.pszName).isEmpty());
        }
        // A data tag whose point's name fills most of the line: name and value apart.
        quint32 nLongDevice = 0;
        // init does not run between the two languages, so each pass adds another device. The name
        // follows the language, which keeps the long title in step with the picture.
        const quint32 nLong = AddPoint(nLongDevice, nLanguage == 0 ? QString::fromUtf8("保持寄存器 2") : "Holding Reg. 2");
        std::unique_ptr<QWidget> pTag(CreateChipByType(15, nullptr));
        auto *pTagChip = dynamic_cast<CChipData *>(pTag.get());
        QVERIFY(pTagChip);
        pTagChip->SetExtroParas(pTagChip->GetExtroParas());
        pTagChip->SetBindDatas({Bind(nLongDevice, nLong)});
        pTagChip->UpdateValue(nLongDevice, nLong, "1234.0");
        pTag->resize(200, 50);
        QVERIFY(!SaveScreenshot(pTag.get(), "chips", "data-tag-long-name").isEmpty());
        // The drop-down list opened, as the user picks an entry: its window alone.
        std::unique_ptr<CChipCommbox> pDrop(MakeChip<CChipCommbox>(31, "", {Bind(nDevice, nData)}));
        pDrop->resize(200, 50);
        pDrop->show();
        QVERIFY(QTest::qWaitForWindowExposed(pDrop.get()));
        pDrop->showPopup();
        // An opened combo box shows its list in a separate top-level window, so that window is
        // waited for and saved instead of the box.
        QWidget *pList = pDrop->view()->window();
        QVERIFY(QTest::qWaitForWindowExposed(pList));
        // The mouse over the second entry marks it.
        pDrop->view()->selectionModel()->setCurrentIndex(pDrop->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        QVERIFY(!SaveScreenshot(pList, "chips", "drop-down-list-open-200x50").isEmpty());
        // The list is closed while the box still exists, before the next language pass builds a
        // new one.
        pDrop->hidePopup();
    }
}

// Supplies main with the application object that widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file rather than a header.
QTEST_MAIN(TestEntryChips)
#include "tst_entrychips.moc"
