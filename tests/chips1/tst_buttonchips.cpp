/*
 * Builds button-like dashboard chips, drives them with simulated mouse events or with values read
 * from a device, and checks what they write, show or open. Write tests put a RecordingAgent in
 * place of the runtime before the click, so a write is answered at once from a script and recorded
 * in order. Toasts, question boxes and opened links are likewise captured instead of reaching the
 * user. The slots ending in _data supply the rows and the slot of the same name runs once per row.
 * Project configuration is shared state, so it is cleared before each run, and tests that need
 * pages or points add them before making the chip.
 */
#include "app/msgtable.h"
#include "app/platform/desktopopener.h"
#include "board/chipcmdbtn.h"
#include "board/chiplinkbtn.h"
#include "board/chippagetab.h"
#include "board/chippicswitch.h"
#include "board/chipresetbtn.h"
#include "board/chipswitch.h"
#include "board/chipswitchbtn.h"
#include "chipfixture.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/pagestore.h"
#include "model/projectstore.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Consecutive points of device 1, counted from 100: Binds(3) gives 100, 101 and 102, and Binds(0)
// gives the empty list used for unbound chips. Expected writes such as "101=7" depend on this
// numbering.
QList<CHIP_DATA_BIND_S> Binds(int nCount)
{
    QList<CHIP_DATA_BIND_S> lstBinds;
    for (int i = 0; i < nCount; ++i)
        lstBinds << Bind(1, 100 + i);
    return lstBinds;
}

// Flattens the recorded writes to "point=value" in the order they arrived, so one comparison
// checks targets, values and sequence. The device is left out, since Binds uses device 1
// throughout. An empty value stays visible as "100=".
QStringList WrittenValues(const RecordingAgent &objAgent)
{
    QStringList lstValues;
    for (const RECORDED_WRITE_S &stWrite : objAgent.m_lstWrites)
        lstValues << QString("%1=%2").arg(stWrite.nDataID).arg(stWrite.strValue);
    return lstValues;
}

// A click in the middle of the widget, as the user makes it.
void ClickChip(QWidget *pWidget)
{
    // The widget is not shown or laid out here, so it gets a fixed size first; the centre is then
    // computed from that size and lies inside the chip.
    pWidget->resize(120, 50);
    QTest::mouseClick(pWidget, Qt::LeftButton, Qt::NoModifier, pWidget->rect().center());
}

} // namespace

// Qt Test finds the private slots by name through the meta-object. A test slot and its _data
// partner must therefore keep matching names, and a renamed partner would leave the test without
// its columns.
class TestButtonChips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }
    // Qt Test calls init before every data row, not just before every test function, so pages and
    // devices added by one row are gone in the next.
    void init() { ClearProjectCfg(); }

    void commandButtonWritesUntilFirstFailure_data();
    void commandButtonWritesUntilFirstFailure();
    void commandButtonCaption_data();
    void commandButtonCaption();
    void commandAndResetButtonsTakeTheirLookKeys_data();
    void commandAndResetButtonsTakeTheirLookKeys();
    void resetButtonWritesOnPressAndRelease_data();
    void resetButtonWritesOnPressAndRelease();
    void switchAsksThenWritesWithoutChangingLook_data();
    void switchAsksThenWritesWithoutChangingLook();
    void switchesFollowReadValues_data();
    void switchesFollowReadValues();
    void switchButtonToggles_data();
    void switchButtonToggles();
    void linkButtonOpensOnlyWebAndMail_data();
    void linkButtonOpensOnlyWebAndMail();
    void pageTabSwitchesOnPressAndShowsPageInEditMode();
    void screenshotsAtDefaults();
};

// An empty strOpened means that nothing may be opened. Refusals must also show message 745,
// whereas an empty address is ignored without a toast.
void TestButtonChips::linkButtonOpensOnlyWebAndMail_data()
{
    QTest::addColumn<QString>("strUrl");
    QTest::addColumn<QString>("strOpened");
    QTest::addColumn<QStringList>("lstToasts");
    QTest::newRow("https") << "https://example.com/plant" << "https://example.com/plant" << QStringList{};
    // QUrl turns the scheme to lower case while parsing, which is why the expected text differs
    // from the input.
    QTest::newRow("http upper-case scheme") << "HTTP://example.com" << "http://example.com" << QStringList{};
    QTest::newRow("mailto") << "mailto:ops@example.com" << "mailto:ops@example.com" << QStringList{};
    QTest::newRow("empty does nothing") << "" << "" << QStringList{};
    QTest::newRow("local file refused") << "file:///usr/bin/xterm" << "" << QStringList{GetMsgText(745)};
    QTest::newRow("bare path refused") << "/etc/passwd" << "" << QStringList{GetMsgText(745)};
    QTest::newRow("other scheme refused") << "smb://host/share" << "" << QStringList{GetMsgText(745)};
    // An accepted scheme is not enough: three slashes leave the host empty, and the link must be
    // refused.
    QTest::newRow("http without host refused") << "http:///x" << "" << QStringList{GetMsgText(745)};
}

void TestButtonChips::linkButtonOpensOnlyWebAndMail()
{
    QFETCH(QString, strUrl);
    QFETCH(QString, strOpened);
    QFETCH(QStringList, lstToasts);
    QStringList lstOpened;
    // Captures the address instead of starting a desktop program, and returns true so that the
    // chip sees a successful opening. The previous opener is kept for restoring.
    const DesktopOpener fnBefore = SetDesktopOpener([&lstOpened](const QUrl &objUrl) {
        lstOpened << objUrl.toString();
        return true;
    });
    std::unique_ptr<CChipLinkBtn> pChip(MakeChip<CChipLinkBtn>(35, "url::" + strUrl + ";"));
    ToastLog objToasts;
    ClickChip(pChip.get());
    // Restored before the comparisons because a failing QCOMPARE returns from the function at
    // once. The lambda would then stay installed with a reference to the destroyed lstOpened.
    SetDesktopOpener(fnBefore);
    // The empty case must become an empty list; a list holding one empty string would not compare
    // equal to it.
    QCOMPARE(lstOpened, strOpened.isEmpty() ? QStringList{} : QStringList{strOpened});
    QCOMPARE(objToasts.texts(), lstToasts);
}

// Covers the tab's three duties in turn: naming its page, showing that name in edit mode alone,
// and reporting a page change on the mouse press.
void TestButtonChips::pageTabSwitchesOnPressAndShowsPageInEditMode()
{
    PAGE_PARA_S stPage;
    stPage.Name = "Pumps";
    AddPageCfg(stPage);
    // The page is stored first, because its ID goes into the parameter text and its name is looked
    // up for the super text.
    std::unique_ptr<CChipPageTab> pChip(MakeChip<CChipPageTab>(22, QString("pageid::%1;").arg(stPage.ID)));
    QCOMPARE(pChip->GetPageID(), qint32(stPage.ID));
    QCOMPARE(pChip->superText(), QString("Pumps-%1").arg(stPage.ID));
    QVERIFY(!pChip->showSuperText());
    pChip->SetEditMode(true);
    QVERIFY(pChip->showSuperText());
    pChip->SetEditMode(false);
    QVERIFY(!pChip->showSuperText());
    // Page 77 is not in the store, so the name part is empty and only the dash and the ID remain.
    // The change must also reach the signal, which carries 77 further down.
    pChip->setExtroParaValue("pageid", "77");
    QCOMPARE(pChip->superText(), QString("-77"));
    QSignalSpy objSpy(pChip.get(), &CChipPageTab::siPageChaned);
    pChip->resize(120, 50);
    // Only a press is sent. A tab that waited for the full click would leave the spy empty.
    QTest::mousePress(pChip.get(), Qt::LeftButton, Qt::NoModifier, pChip->rect().center());
    QCOMPARE(objSpy.count(), 1); // on the press, before any release
    QCOMPARE(objSpy.first().first().toInt(), 77);
    QVERIFY(!pChip->IsRefreshDue(true));
}

// An empty lstAnswers lets the agent fall back to its default "OK". Any expected toast is either
// the agent's own answer or message 745, shown when there is nothing to write or nowhere to write
// it.
void TestButtonChips::commandButtonWritesUntilFirstFailure_data()
{
    QTest::addColumn<QString>("strCmd");
    QTest::addColumn<int>("nBinds");
    QTest::addColumn<QStringList>("lstAnswers");
    QTest::addColumn<QStringList>("lstWrites");
    QTest::addColumn<QStringList>("lstToasts");
    QTest::newRow("all three written") << "7" << 3 << QStringList{} << QStringList{"100=7", "101=7", "102=7"}
                                       << QStringList{};
    // Answers are used up one per write: point 100 takes "OK", point 101 takes the timeout, and
    // the loop must end there, so 102 is never requested.
    QTest::newRow("second fails, third not written")
        << "7" << 3 << QStringList{"OK", "Write timeout!"} << QStringList{"100=7", "101=7"}
        << QStringList{"Write timeout!"};
    QTest::newRow("no binding") << "7" << 0 << QStringList{} << QStringList{} << QStringList{GetMsgText(745)};
    QTest::newRow("no command value") << "" << 2 << QStringList{} << QStringList{}
                                      << QStringList{GetMsgText(745)};
}

void TestButtonChips::commandButtonWritesUntilFirstFailure()
{
    QFETCH(QString, strCmd);
    QFETCH(int, nBinds);
    QFETCH(QStringList, lstAnswers);
    QFETCH(QStringList, lstWrites);
    QFETCH(QStringList, lstToasts);
    RecordingAgent objAgent;
    objAgent.m_lstAnswers = lstAnswers;
    std::unique_ptr<CChipCMDBtn> pChip(MakeChip<CChipCMDBtn>(25, "cmd::" + strCmd + ";", Binds(nBinds)));
    QVERIFY(pChip);
    // The log has to exist before the click, since the toasts are raised while the click is
    // handled.
    ToastLog objToasts;
    ClickChip(pChip.get());
    QCOMPARE(WrittenValues(objAgent), lstWrites);
    QCOMPARE(objToasts.texts(), lstToasts);
}

// The caption comes from the chip's own text if there is one, otherwise from the name of the bound
// point, and stays empty if neither exists.
void TestButtonChips::commandButtonCaption_data()
{
    QTest::addColumn<QString>("strText");
    QTest::addColumn<bool>("bBound");
    QTest::addColumn<QString>("strCaption");
    QTest::newRow("empty caption shows the point name") << "" << true << "Valve";
    QTest::newRow("caption wins") << "Open all" << true << "Open all";
    QTest::newRow("no binding keeps an empty caption") << "" << false << "";
}

void TestButtonChips::commandButtonCaption()
{
    QFETCH(QString, strText);
    QFETCH(bool, bBound);
    QFETCH(QString, strCaption);
    // The device and its point must be stored before the chip is made, as the binding carries only
    // IDs and the name is found through them. The name is set after InitNewDataCfg, which prepares
    // the record.
    quint32 nDevice = 0;
    AddHostDeviceCfg("Boiler", nDevice);
    DEVICE_DATA_PARA_S stData;
    InitNewDataCfg(nDevice, stData, 0);
    stData.Name = "Valve";
    InsertDeviceDataCfg(nDevice, stData, 0);
    QList<CHIP_DATA_BIND_S> lstBinds;
    if (bBound)
        lstBinds << Bind(nDevice, stData.ID);
    // MakeChip applies the parameters before the bindings. An empty text therefore has to pick up
    // "Valve" even though the binding arrives later.
    std::unique_ptr<CChipCMDBtn> pChip(MakeChip<CChipCMDBtn>(25, "text::" + strText + ";", lstBinds));
    QCOMPARE(pChip->text(), strCaption);
}

// The keys are written exactly as the chips read them, unusual spellings included, because they
// are matched as text. Each is checked through the Qt property it sets.
void TestButtonChips::commandAndResetButtonsTakeTheirLookKeys_data()
{
    QTest::addColumn<int>("nType");
    QTest::addColumn<QString>("strParas");
    QTest::addColumn<QByteArray>("objProperty");
    QTest::addColumn<QVariant>("objExpected");
    // Both chip types must accept the same keys, so the loop makes five rows for each, ten in all.
    for (const auto &stChip : {qMakePair(25, QByteArray("command")), qMakePair(33, QByteArray("reset"))}) {
        const int nType = stChip.first;
        const QByteArray objName = stChip.second;
        QTest::newRow(objName + " border colour") << nType << "bodercolor::#ff102030;" << QByteArray("borderColor")
                                                  << QVariant(QColor("#ff102030"));
        QTest::newRow(objName + " border width") << nType << "boderwidth::4;" << QByteArray("borderWidth")
                                                 << QVariant(4);
        QTest::newRow(objName + " border radius") << nType << "rd_b::9;" << QByteArray("borderRadius") << QVariant(9);
        QTest::newRow(objName + " text colour") << nType << "tlcolor::#ff00ff00;" << QByteArray("textColor")
                                                << QVariant(QColor("#ff00ff00"));
        // The expected value is just the pixel size; the test recognises textFont and checks the
        // bold weight separately.
        QTest::newRow(objName + " text size, bold") << nType << "fsize::31;" << QByteArray("textFont")
                                                    << QVariant(31);
    }
}

void TestButtonChips::commandAndResetButtonsTakeTheirLookKeys()
{
    QFETCH(int, nType);
    QFETCH(QString, strParas);
    QFETCH(QByteArray, objProperty);
    QFETCH(QVariant, objExpected);
    // The two classes share no pointer type that the conditional could deduce, so one branch is
    // cast to QWidget and the other converts to it. A null from MakeChip stays null through the
    // cast and is caught by the check below.
    std::unique_ptr<QWidget> pChip(nType == 25 ? static_cast<QWidget *>(MakeChip<CChipCMDBtn>(nType, strParas))
                                               : MakeChip<CChipResetBtn>(nType, strParas));
    QVERIFY(pChip != nullptr);
    const QVariant objValue = pChip->property(objProperty.constData());
    // A whole font would also compare family and other settings that the key does not touch, so
    // only size and weight are examined. Setting the size must leave the text bold.
    if (objProperty == "textFont") {
        QCOMPARE(objValue.value<QFont>().pixelSize(), objExpected.toInt());
        QCOMPARE(objValue.value<QFont>().weight(), int(QFont::Bold));
        return;
    }
    QCOMPARE(objValue, objExpected);
}

// The press writes openV to all bindings and the release writes closeV to all of them. With two
// bindings the order is 100=1, 101=1, 100=0, 101=0, not open and close per point.
void TestButtonChips::resetButtonWritesOnPressAndRelease_data()
{
    QTest::addColumn<QString>("strParas");
    QTest::addColumn<int>("nBinds");
    QTest::addColumn<QStringList>("lstWrites");
    QTest::addColumn<QStringList>("lstToasts");
    QTest::newRow("press then release, each to every binding")
        << "openV::1;closeV::0;" << 2 << QStringList{"100=1", "101=1", "100=0", "101=0"} << QStringList{};
    // The chip sends the empty value rather than filtering it, and a refused press must not hold
    // back the write on release.
    QTest::newRow("empty open value refused by the runtime")
        << "openV::;closeV::0;" << 1 << QStringList{"100=", "100=0"} << QStringList{"EMPTYDATA"};
    // Two toasts are expected because the press and the release each find no binding.
    QTest::newRow("no binding") << "" << 0 << QStringList{} << QStringList{GetMsgText(745), GetMsgText(745)};
}

void TestButtonChips::resetButtonWritesOnPressAndRelease()
{
    QFETCH(QString, strParas);
    QFETCH(int, nBinds);
    QFETCH(QStringList, lstWrites);
    QFETCH(QStringList, lstToasts);
    RecordingAgent objAgent;
    // Only the first write gets this answer. The release then takes the default "OK", which leaves
    // a single toast.
    if (strParas.startsWith("openV::;"))
        objAgent.m_lstAnswers = QStringList{"EMPTYDATA"};
    std::unique_ptr<CChipResetBtn> pChip(MakeChip<CChipResetBtn>(33, strParas, Binds(nBinds)));
    QVERIFY(pChip);
    ToastLog objToasts;
    pChip->resize(120, 50);
    QTest::mousePress(pChip.get(), Qt::LeftButton, Qt::NoModifier, pChip->rect().center());
    QTest::mouseRelease(pChip.get(), Qt::LeftButton, Qt::NoModifier, pChip->rect().center());
    QCOMPARE(WrittenValues(objAgent), lstWrites);
    QCOMPARE(objToasts.texts(), lstToasts);
}

// The question is answered with 1 for yes and 0 for no. Rows with -1 expect no question at all, as
// only the exact text "ON" makes these chips respond to the click.
void TestButtonChips::switchAsksThenWritesWithoutChangingLook_data()
{
    QTest::addColumn<int>("nType");
    QTest::addColumn<QString>("strRo");
    QTest::addColumn<int>("nAnswer"); // -1: no question expected
    QTest::addColumn<QStringList>("lstWrites");
    QTest::addColumn<QStringList>("lstToasts");
    QTest::newRow("switch, yes writes the open value") << 11 << "ON" << 1 << QStringList{"100=1"} << QStringList{};
    QTest::newRow("switch, no writes nothing") << 11 << "ON" << 0 << QStringList{} << QStringList{};
    QTest::newRow("switch, read-only ignores the click") << 11 << "OFF" << -1 << QStringList{} << QStringList{};
    QTest::newRow("switch, lower-case on is read-only") << 11 << "on" << -1 << QStringList{} << QStringList{};
    QTest::newRow("image switch, yes writes") << 16 << "ON" << 1 << QStringList{"100=1"} << QStringList{};
    QTest::newRow("image switch, not checkable") << 16 << "OFF" << -1 << QStringList{} << QStringList{};
    QTest::newRow("image switch, refused write toasted")
        << 16 << "ON" << 1 << QStringList{"100=1"} << QStringList{"Device offline!"};
}

void TestButtonChips::switchAsksThenWritesWithoutChangingLook()
{
    QFETCH(int, nType);
    QFETCH(QString, strRo);
    QFETCH(int, nAnswer);
    QFETCH(QStringList, lstWrites);
    QFETCH(QStringList, lstToasts);
    RecordingAgent objAgent;
    // The expected toast doubles as the agent's answer, so the row also proves that the refusal
    // text reaches the user unchanged.
    if (!lstToasts.isEmpty())
        objAgent.m_lstAnswers = lstToasts;
    const QString strParas = "openV::1;closeV::0;default::0;ro::" + strRo + ";";
    std::unique_ptr<QWidget> pWidget(CreateChipByType(nType, nullptr));
    // The row picks the class at run time, so configuration goes through the common CChipData
    // base, while pWidget keeps ownership of the same object.
    auto *pChip = dynamic_cast<CChipData *>(pWidget.get());
    pChip->SetExtroParas(strParas);
    pChip->SetBindDatas(Binds(1));
    // The answer is queued before the click because the question is asked and answered while the
    // click is being handled.
    ScriptedPrompts objPrompts;
    if (nAnswer >= 0)
        objPrompts.answer(PROMPT_YES_NO, nAnswer);
    ToastLog objToasts;
    ClickChip(pWidget.get());
    QCOMPARE(objPrompts.boxTexts(), nAnswer >= 0 ? QStringList{GetMsgText(86)} : QStringList{});
    QCOMPARE(objPrompts.unexpected(), 0);
    QCOMPARE(WrittenValues(objAgent), lstWrites);
    QCOMPARE(objToasts.texts(), lstToasts);
    // Still off: only a value read back turns it on.
    if (auto *pSwitch = qobject_cast<CChipSwitch *>(pWidget.get()))
        QVERIFY(!pSwitch->checked());
    if (auto *pPic = qobject_cast<CChipPicSwitch *>(pWidget.get()))
        QVERIFY(!pPic->isChecked());
}

// Values are fed in order and only the final state is compared. The switch and image switch keep
// their state on a value that matches neither setting, whereas the switch button is open on openV
// and closed on everything else.
void TestButtonChips::switchesFollowReadValues_data()
{
    QTest::addColumn<int>("nType");
    QTest::addColumn<QString>("strParas");
    QTest::addColumn<QStringList>("lstValues");
    QTest::addColumn<bool>("bOn");
    QTest::newRow("switch on") << 11 << "openV::1;closeV::0;" << QStringList{"1"} << true;
    QTest::newRow("switch off") << 11 << "openV::1;closeV::0;" << QStringList{"1", "0"} << false;
    QTest::newRow("switch, neither keeps on") << 11 << "openV::1;closeV::0;" << QStringList{"1", "2"} << true;
    // With both settings equal, "1" matches open and closed alike, and closed must win.
    QTest::newRow("switch, equal values end off") << 11 << "openV::1;closeV::1;" << QStringList{"1"} << false;
    QTest::newRow("image switch on") << 16 << "openV::1;closeV::0;" << QStringList{"1"} << true;
    QTest::newRow("image switch, neither keeps off") << 16 << "openV::1;closeV::0;" << QStringList{"5"} << false;
    QTest::newRow("switch button open") << 37 << "openV::1;closeV::0;" << QStringList{"1"} << true;
    QTest::newRow("switch button closed on other value")
        << 37 << "openV::1;closeV::0;" << QStringList{"1", "2"} << false;
    // A point shown with decimals reads "1.0" for the 1 the switch wrote.
    QTest::newRow("switch on at 1.0") << 11 << "openV::1;closeV::0;" << QStringList{"1.0"} << true;
    // The first value turns the switch on, so that ending off can only come from "0.000" matching
    // the closing value 0.
    QTest::newRow("switch off at 0.000") << 11 << "openV::1;closeV::0;" << QStringList{"1.0", "0.000"} << false;
    QTest::newRow("image switch on at 1.00") << 16 << "openV::1;closeV::0;" << QStringList{"1.00"} << true;
    QTest::newRow("switch button open at 1.0") << 37 << "openV::1;closeV::0;" << QStringList{"1.0"} << true;
    // Both sides are numbers, so 2.50 and 2.5 match by value although the texts differ.
    QTest::newRow("switch, numbers set with decimals") << 11 << "openV::2.50;closeV::0;" << QStringList{"2.5"} << true;
    // Without numbers the match is by exact text: "on" is not "ON", so the switch stays in its
    // initial off state.
    QTest::newRow("switch, texts compare exactly") << 11 << "openV::ON;closeV::OFF;" << QStringList{"on"} << false;
    QTest::newRow("switch button, text against a number")
        << 37 << "openV::ON;closeV::0;" << QStringList{"1"} << false;
}

void TestButtonChips::switchesFollowReadValues()
{
    QFETCH(int, nType);
    QFETCH(QString, strParas);
    QFETCH(QStringList, lstValues);
    QFETCH(bool, bOn);
    std::unique_ptr<QWidget> pWidget(CreateChipByType(nType, nullptr));
    auto *pChip = dynamic_cast<CChipData *>(pWidget.get());
    pChip->SetExtroParas(strParas);
    pChip->SetBindDatas(Binds(1));
    for (const QString &strValue : lstValues)
        pChip->UpdateValue(1, 100, strValue);
    // The chip is bound to point 100 alone, so this value for 101 must be ignored. It is chosen to
    // oppose the first value: after "1" comes "0", which would switch an "on" row off if the point
    // ID were not checked.
    pChip->UpdateValue(1, 101, lstValues.first() == "1" ? "0" : "1"); // another point
    bool bShown = false;
    if (auto *pSwitch = qobject_cast<CChipSwitch *>(pWidget.get()))
        bShown = pSwitch->checked();
    else if (auto *pPic = qobject_cast<CChipPicSwitch *>(pWidget.get()))
        bShown = pPic->isChecked();
    else if (auto *pBtn = qobject_cast<CChipSwitchBtn *>(pWidget.get()))
        bShown = pBtn->getOpenState();
    QCOMPARE(bShown, bOn);
}

// strShown is the value read before the click, and the chip must write the opposite setting: shown
// 1 writes 0, shown 0 writes 1.
void TestButtonChips::switchButtonToggles_data()
{
    QTest::addColumn<QString>("strRo");
    QTest::addColumn<QString>("strShown");
    QTest::addColumn<int>("nBinds");
    QTest::addColumn<QStringList>("lstWrites");
    QTest::addColumn<QStringList>("lstToasts");
    QTest::newRow("open writes close") << "ON" << "1" << 1 << QStringList{"100=0"} << QStringList{};
    QTest::newRow("closed writes open") << "ON" << "0" << 1 << QStringList{"100=1"} << QStringList{};
    QTest::newRow("user control off") << "OFF" << "1" << 1 << QStringList{} << QStringList{};
    QTest::newRow("lower-case on is off") << "on" << "1" << 1 << QStringList{} << QStringList{};
}

void TestButtonChips::switchButtonToggles()
{
    QFETCH(QString, strRo);
    QFETCH(QString, strShown);
    QFETCH(int, nBinds);
    QFETCH(QStringList, lstWrites);
    QFETCH(QStringList, lstToasts);
    RecordingAgent objAgent;
    std::unique_ptr<CChipSwitchBtn> pChip(
        MakeChip<CChipSwitchBtn>(37, "openV::1;closeV::0;ro::" + strRo + ";", Binds(nBinds)));
    // The state has to be set before the click, since it decides which of the two values is
    // written.
    pChip->UpdateValue(1, 100, strShown);
    ScriptedPrompts objPrompts;
    ToastLog objToasts;
    ClickChip(pChip.get());
    // Unlike the switch and the image switch, this button writes without asking, so no answer is
    // scripted and no box may appear.
    QCOMPARE(objPrompts.seen().size(), 0);
    QCOMPARE(WrittenValues(objAgent), lstWrites);
    QCOMPARE(objToasts.texts(), lstToasts);
    // The click alone must not flip the state. In the first row 100=0 has been written, yet the
    // button remains open until a new value is read.
    QCOMPARE(pChip->getOpenState(), strShown == "1");
}

void TestButtonChips::screenshotsAtDefaults()
{
    // Gives the chips a real point to bind to, so that a chip which shows a point name can find
    // one.
    quint32 nDevice = 0;
    AddHostDeviceCfg("Boiler", nDevice);
    DEVICE_DATA_PARA_S stData;
    InitNewDataCfg(nDevice, stData, 0);
    stData.Name = "Valve";
    InsertDeviceDataCfg(nDevice, stData, 0);
    const struct {
        int nType;
        const char *pszName;
    } arrChips[] = {{25, "command-button"}, {33, "reset-button"}, {11, "switch"},
                    {16, "image-switch"},   {37, "switch-button"},
                    {22, "page-tab"},       {35, "link-button"}};
    // Chips are created anew inside the language scope, so texts chosen at construction are in the
    // language being pictured.
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        for (const auto &stChip : arrChips) {
            const CHIP_TYPE_INFO_S *pInfo = FindChipTypeInfo(stChip.nType);
            std::unique_ptr<QWidget> pWidget(CreateChipByType(stChip.nType, nullptr));
            auto *pChip = dynamic_cast<CChipData *>(pWidget.get());
            QVERIFY(pChip);
            // Feeds the chip its own defaults back, as MakeChip does, so the picture shows the
            // state after the parameters have been applied and not merely constructed.
            pChip->SetExtroParas(pChip->GetExtroParas());
            pChip->SetBindDatas({Bind(nDevice, stData.ID)});
            // Sized from the registry entry before rendering; the same width and height go into
            // the picture's name, in the form switch-WIDTHxHEIGHT.
            pWidget->resize(pInfo->nDefWidth, pInfo->nDefHeight);
            SaveScreenshot(pWidget.get(), "chips",
                           QString("%1-%2x%3").arg(stChip.pszName).arg(pInfo->nDefWidth).arg(pInfo->nDefHeight));
        }
    }
}

// Supplies main with an application object, which widgets require. The moc include after it is
// needed because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestButtonChips)
#include "tst_buttonchips.moc"
