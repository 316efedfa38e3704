/*
 * Qt Test suite for the chips that show a single text, value or state: date-time (5), static text
 * (18), device state (21), state light (24), multi tag (34) and data panel (36), plus the function
 * that builds the clock sync text. The chips are made with parameter texts and bindings, fed
 * through UpdateValue, slots or a double click, and checked by their getters. Tests that depend on
 * the time replace the clock source, which cleanup() puts back. RecordingAgent supplies device
 * states and write answers and logs the writes.
 */
#include "app/clock.h"
#include "app/msgtable.h"
#include "board/chipdatapanel.h"
#include "board/chipdatetime.h"
#include "board/chipdevicestate.h"
#include "board/chipmultitag.h"
#include "board/chipstatelight.h"
#include "board/chiptext.h"
#include "board/synctimetext.h"
#include "chipfixture.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/projectstore.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/languagescope.h"

#include <QImage>
#include <QTest>

#include <memory>

namespace {

// A fixed moment chosen to show padding and weekday: 13 December 2026 is a Sunday, and hour 6 and
// second 9 have one digit. It has the form of a clock source, so it can be passed to
// SetClockSource or called directly.
QDateTime SundayMorning()
{
    return QDateTime(QDate(2026, 12, 13), QTime(6, 58, 9));
}

// A device with one data point of that name; answers the point's ID.
quint32 AddPoint(quint32 &nDevice, const QString &strDevice, const QString &strPoint)
{
    // nDevice is an output: the new device's ID is stored there and used by the calls below. A
    // caller must therefore not read it before this function has returned.
    AddHostDeviceCfg(strDevice, nDevice);
    DEVICE_DATA_PARA_S stData;
    InitNewDataCfg(nDevice, stData, 0);
    stData.Name = strPoint;
    InsertDeviceDataCfg(nDevice, stData, 0);
    return stData.ID;
}

} // namespace

class TestValueChips : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitGuiTestLook(); }
    void init() { ClearProjectCfg(); }
    // Runs after each test and data row, even when a failed check has left the test early. Without
    // it a fixed clock would stay in place for the tests that follow.
    void cleanup() { SetClockSource(nullptr); }

    void syncTextFollowsFormat_data();
    void syncTextFollowsFormat();
    void doubleClickSyncTellsOnlyFullSuccess_data();
    void doubleClickSyncTellsOnlyFullSuccess();
    void autoSyncRunsEveryIntervalTicks_data();
    void autoSyncRunsEveryIntervalTicks();
    void staticTextAppliesKeys_data();
    void staticTextAppliesKeys();
    void dataPanelTitleAndValue_data();
    void dataPanelTitleAndValue();
    void deviceStateColours_data();
    void deviceStateColours();
    void deviceStateFollowsOnlyItsDevice();
    void stateLightShowsOpenAndCloseOnly_data();
    void stateLightShowsOpenAndCloseOnly();
    void stateLightBlinkSwitchedOnWhileLit();
    void multiTagColours_data();
    void multiTagColours();
    void dateTimeShowsEveryDigit_data();
    void dateTimeShowsEveryDigit();
    void screenshotsAtDefaults();
};

void TestValueChips::syncTextFollowsFormat_data()
{
    QTest::addColumn<int>("nFormat");
    QTest::addColumn<bool>("bMade");
    QTest::addColumn<QString>("strText");
    QTest::newRow("date-time text") << 0 << true << "2026-12-13 06:58:09";
    // Each field is a 16-bit word in hex, high byte first, with a blank after each byte, the last
    // one included. 2026 is 0x07EA and gives "07 EA", month 12 gives "00 0C" and minute 58 gives
    // "00 3A". Format 2 adds the weekday, where Sunday is 7.
    QTest::newRow("six words") << 1 << true << "07 EA 00 0C 00 0D 00 06 00 3A 00 09 ";
    QTest::newRow("seven words, Sunday") << 2 << true << "07 EA 00 0C 00 0D 00 06 00 3A 00 09 00 07 ";
    QTest::newRow("unknown format") << 3 << false << "";
    QTest::newRow("negative format") << -1 << false << "";
}

void TestValueChips::syncTextFollowsFormat()
{
    QFETCH(int, nFormat);
    QFETCH(bool, bMade);
    QFETCH(QString, strText);
    // Starts empty, so the cases with an unknown format also show that a refused call leaves no
    // partial text behind.
    QString strMade;
    QCOMPARE(BuildSyncTimeText(SundayMorning(), nFormat, strMade), bMade);
    QCOMPARE(strMade, strText);
}

void TestValueChips::doubleClickSyncTellsOnlyFullSuccess_data()
{
    // One toast sums up the whole sync. Success is told only if every write was answered OK;
    // otherwise the refusing answer is shown as it came, and the bindings after it are still
    // written. An unknown format and an empty binding list each have a message of their own and
    // write nothing.
    QTest::addColumn<QString>("strFormat");
    QTest::addColumn<int>("nBinds");
    QTest::addColumn<QStringList>("lstAnswers");
    QTest::addColumn<int>("nWrites");
    QTest::addColumn<QString>("strToast");
    QTest::newRow("all answered OK") << "1" << 2 << QStringList{"OK", "OK"} << 2 << GetMsgText(760);
    QTest::newRow("second refused, all still written")
        << "1" << 3 << QStringList{"OK", "Device offline!", "OK"} << 3 << "Device offline!";
    QTest::newRow("unknown format writes nothing") << "3" << 2 << QStringList{} << 0 << GetMsgText(745);
    QTest::newRow("no bindings") << "1" << 0 << QStringList{} << 0 << GetMsgText(759);
}

void TestValueChips::doubleClickSyncTellsOnlyFullSuccess()
{
    QFETCH(QString, strFormat);
    QFETCH(int, nBinds);
    QFETCH(QStringList, lstAnswers);
    QFETCH(int, nWrites);
    QFETCH(QString, strToast);
    // The clock is fixed before the double click, because the text written to the points is built
    // from the current time.
    SetClockSource(&SundayMorning);
    RecordingAgent objAgent;
    objAgent.m_lstAnswers = lstAnswers;
    QList<CHIP_DATA_BIND_S> lstBinds;
    for (int i = 0; i < nBinds; ++i)
        lstBinds << Bind(1, 10 + i);
    std::unique_ptr<CChipDateTime> pChip(MakeChip<CChipDateTime>(5, "stt::" + strFormat + ";", lstBinds));
    QVERIFY(pChip);
    // Created after the chip, so only toasts from the double click are collected.
    ToastLog objToasts;
    QTest::mouseDClick(pChip.get(), Qt::LeftButton);
    // QCOMPARE leaves the test on a mismatch, so the loop below can index the log without going
    // past its end. The IDs 10, 11, ... also prove that the writes follow the order of the
    // bindings.
    QCOMPARE(objAgent.m_lstWrites.size(), nWrites);
    for (int i = 0; i < nWrites; ++i) {
        QCOMPARE(objAgent.m_lstWrites[i].nDataID, quint32(10 + i));
        QCOMPARE(objAgent.m_lstWrites[i].strValue, QString("07 EA 00 0C 00 0D 00 06 00 3A 00 09 "));
    }
    QCOMPARE(objToasts.texts(), QStringList{strToast});
}

void TestValueChips::autoSyncRunsEveryIntervalTicks_data()
{
    QTest::addColumn<QString>("strParas");
    QTest::addColumn<int>("nTicks");
    QTest::addColumn<int>("nWrites");
    QTest::newRow("off never syncs") << "asyn_t::OFF;synt_intvl::1;" << 6 << 0;
    // Seven ticks at an interval of 3 give two writes: ticks 3 and 6 complete an interval and tick
    // 7 begins the next. The first write thus comes after a full interval, not on the first tick.
    QTest::newRow("every third tick") << "asyn_t::ON;synt_intvl::3;" << 7 << 2;
    // An interval of 0 must neither stop the sync nor divide by zero. It behaves like 1, so four
    // ticks give four writes.
    QTest::newRow("interval 0 is every tick") << "asyn_t::ON;synt_intvl::0;" << 4 << 4;
    // This switch reads the opposite way to the ones that need an exact "ON": only "OFF" turns it
    // off, so lower-case "on" works.
    QTest::newRow("any text but OFF is on") << "asyn_t::on;synt_intvl::2;" << 4 << 2;
}

void TestValueChips::autoSyncRunsEveryIntervalTicks()
{
    QFETCH(QString, strParas);
    QFETCH(int, nTicks);
    QFETCH(int, nWrites);
    RecordingAgent objAgent;
    std::unique_ptr<CChipDateTime> pChip(MakeChip<CChipDateTime>(5, strParas, {Bind(1, 1)}));
    // Drops whatever was written while the chip was being made, so that the count covers only the
    // ticks driven below.
    objAgent.m_lstWrites.clear();
    for (int i = 0; i < nTicks; ++i)
        pChip->slTimer();
    QCOMPARE(objAgent.m_lstWrites.size(), nWrites);
}

void TestValueChips::staticTextAppliesKeys_data()
{
    QTest::addColumn<QString>("strParas");
    QTest::addColumn<QString>("strText");
    QTest::addColumn<int>("nWeight");
    QTest::addColumn<int>("nPixels");
    QTest::addColumn<QColor>("objText");
    // Without any keys the chip shows "abc..." in black, normal weight, at 15 pixels. The other
    // rows each change some of these and expect the rest to stay.
    QTest::newRow("defaults") << "" << "abc..." << int(QFont::Normal) << 15 << QColor(Qt::black);
    QTest::newRow("bold exactly ON") << "t_bd::ON;fsize::22;" << "abc..." << int(QFont::Bold) << 22
                                     << QColor(Qt::black);
    QTest::newRow("lower-case on stays normal") << "t_bd::on;" << "abc..." << int(QFont::Normal) << 15
                                                << QColor(Qt::black);
    QTest::newRow("text and colour") << "text::Pump 3;color::#FF0000;" << "Pump 3" << int(QFont::Normal)
                                     << 15 << QColor(Qt::red);
}

void TestValueChips::staticTextAppliesKeys()
{
    QFETCH(QString, strParas);
    QFETCH(QString, strText);
    QFETCH(int, nWeight);
    QFETCH(int, nPixels);
    QFETCH(QColor, objText);
    std::unique_ptr<CChipText> pChip(MakeChip<CChipText>(18, strParas));
    QVERIFY(pChip);
    QCOMPARE(pChip->text(), strText);
    QCOMPARE(pChip->font().weight(), nWeight);
    QCOMPARE(pChip->font().pixelSize(), nPixels);
    QCOMPARE(pChip->palette().color(QPalette::WindowText), objText);
    // The text does not depend on live data, so the chip asks for no refresh even when true is
    // passed.
    QVERIFY(!pChip->IsRefreshDue(true));
}

void TestValueChips::dataPanelTitleAndValue_data()
{
    QTest::addColumn<QString>("strParas");
    QTest::addColumn<bool>("bOwnPoint");
    QTest::addColumn<QString>("strTitle");
    QTest::addColumn<QString>("strValue");
    // The value is shown exactly as received. "12.50" keeps its last zero, which a conversion to a
    // number and back would lose.
    QTest::newRow("point name as title, value unchanged") << "" << true << "Pressure" << "12.50";
    QTest::newRow("own title stays") << "tlname::Line 1;" << true << "Line 1" << "12.50";
    // The update goes to ID nData + 1, which is not bound, so the panel keeps "100", the text it
    // shows before any value arrives.
    QTest::newRow("another point's value ignored") << "" << false << "Pressure" << "100";
}

void TestValueChips::dataPanelTitleAndValue()
{
    QFETCH(QString, strParas);
    QFETCH(bool, bOwnPoint);
    QFETCH(QString, strTitle);
    QFETCH(QString, strValue);
    quint32 nDevice = 0;
    const quint32 nData = AddPoint(nDevice, "Boiler", "Pressure");
    std::unique_ptr<CChipDataPanel> pChip(MakeChip<CChipDataPanel>(36, strParas, {Bind(nDevice, nData)}));
    QVERIFY(pChip);
    // The title comes from the point's record unless the tlname key gives one, so the point must
    // be in the store before the chip is made.
    pChip->UpdateValue(nDevice, bOwnPoint ? nData : nData + 1, "12.50");
    QCOMPARE(pChip->title(), strTitle);
    QCOMPARE(pChip->value(), strValue);
}

void TestValueChips::deviceStateColours_data()
{
    QTest::addColumn<int>("nState");
    QTest::addColumn<QColor>("objColor");
    QTest::newRow("0 idle") << 0 << QColor("#FFCCCCCC");
    QTest::newRow("1 running") << 1 << QColor("#FF005500");
    QTest::newRow("2 fault") << 2 << QColor("#FF0000FF");
    QTest::newRow("3 forbidden") << 3 << QColor("#FFAA00FF");
    QTest::newRow("4 link error") << 4 << QColor("#FFFFFF00");
    // State 5 has the colour of state 1, and 7 has the colour of 2. Such higher numbers must not
    // fall through to the idle colour.
    QTest::newRow("5 running") << 5 << QColor("#FF005500");
    QTest::newRow("7 fault") << 7 << QColor("#FF0000FF");
}

void TestValueChips::deviceStateColours()
{
    QFETCH(int, nState);
    QFETCH(QColor, objColor);
    RecordingAgent objAgent;
    quint32 nDevice = 0;
    AddHostDeviceCfg("Boiler", nDevice);
    // The state is put into the agent before the chip is made, because the chip is expected to
    // show it at once, without waiting for a state change signal.
    objAgent.m_hashStates[nDevice] = static_cast<quint16>(nState);
    // Link error and fault share a colour by default; told apart here.
    std::unique_ptr<CChipDeviceState> pChip(
        MakeChip<CChipDeviceState>(21, "dev_link::#FFFFFF00;dev_err::#FF0000FF;", {Bind(nDevice, 0)}));
    QVERIFY(pChip);
    QCOMPARE(pChip->GetText(), QString("Boiler"));
    QCOMPARE(pChip->GetStateColor(), objColor);
}

void TestValueChips::deviceStateFollowsOnlyItsDevice()
{
    RecordingAgent objAgent;
    // The agent knows a state for device 7 although the project has no such device. The colour
    // must work without a record, and only the name stays empty.
    objAgent.m_hashStates[7] = 0;
    std::unique_ptr<CChipDeviceState> pChip(MakeChip<CChipDeviceState>(21, "", {Bind(7, 0)}));
    QCOMPARE(pChip->GetText(), QString()); // unknown device: no name
    QCOMPARE(pChip->GetStateColor(), QColor("#FFCCCCCC"));
    // A change of device 8 must leave the colour alone. The same state sent for device 7 then
    // changes it, which proves that the first call was ignored because of the ID and not because
    // of the state.
    pChip->slDeviceStateChanged(8, 1);
    QCOMPARE(pChip->GetStateColor(), QColor("#FFCCCCCC"));
    pChip->slDeviceStateChanged(7, 1);
    QCOMPARE(pChip->GetStateColor(), QColor("#FF005500"));
}

void TestValueChips::stateLightShowsOpenAndCloseOnly_data()
{
    QTest::addColumn<QStringList>("lstValues");
    QTest::addColumn<QColor>("objColor");
    QTest::addColumn<bool>("bBlink");
    // By default "1" is the open value and "0" the close value. They are compared as text, so
    // "1.0" matches neither, and a value that matches neither leaves the last look in place.
    QTest::newRow("open value") << QStringList{"1"} << QColor("#FFFF0033") << false;
    QTest::newRow("close value") << QStringList{"1", "0"} << QColor("#FFCCCCCC") << false;
    QTest::newRow("neither keeps the look") << QStringList{"1", "2"} << QColor("#FFFF0033") << false;
    QTest::newRow("1.0 is not 1") << QStringList{"0", "1.0"} << QColor("#FFCCCCCC") << false;
}

void TestValueChips::stateLightShowsOpenAndCloseOnly()
{
    QFETCH(QStringList, lstValues);
    QFETCH(QColor, objColor);
    QFETCH(bool, bBlink);
    std::unique_ptr<CChipStateLight> pChip(MakeChip<CChipStateLight>(24, "", {Bind(1, 2)}));
    for (const QString &strValue : lstValues)
        pChip->UpdateValue(1, 2, strValue);
    // This sends the open value to a point that is not bound. In the cases that end with the close
    // colour, a missing ID check would light the lamp here and fail the next line.
    pChip->UpdateValue(1, 3, "1"); // another point
    QCOMPARE(pChip->GetStateColor(), objColor);
    QCOMPARE(pChip->IsShrink(), bBlink);
}

void TestValueChips::stateLightBlinkSwitchedOnWhileLit()
{
    // Blinking needs two things at once: the openSk key set to ON and a lit lamp. The steps change
    // one of them at a time, and IsShrink() must follow each change without another value being
    // sent.
    std::unique_ptr<CChipStateLight> pChip(MakeChip<CChipStateLight>(24, "", {Bind(1, 2)}));
    pChip->ShowState("0");
    pChip->setExtroParaValue("openSk", "ON");
    QVERIFY(!pChip->IsShrink()); // waits for the next ON value
    pChip->ShowState("1");
    QVERIFY(pChip->IsShrink());
    pChip->setExtroParaValue("openSk", "OFF");
    QVERIFY(!pChip->IsShrink());
    pChip->setExtroParaValue("openSk", "ON");
    QVERIFY(pChip->IsShrink()); // lit: blinks at once
    // The key is still ON here, so it is the close value alone that ends the blinking.
    pChip->ShowState("0");
    QVERIFY(!pChip->IsShrink());
}

void TestValueChips::multiTagColours_data()
{
    QTest::addColumn<QString>("strValue");
    QTest::addColumn<QString>("strColorKey");
    QTest::newRow("0") << "0" << "tagc01";
    QTest::newRow("1") << "1" << "tagc02";
    // An empty value is compared like any other. The first two default tags are "0" and "1", so
    // the third is the first empty one and gives its colour.
    QTest::newRow("empty matches the first empty tag") << "" << "tagc03";
    // A value that matches no tag gets the separate colour tagcinvd instead of keeping the last
    // one, unlike the state light.
    QTest::newRow("5 is none") << "5" << "tagcinvd";
}

void TestValueChips::multiTagColours()
{
    QFETCH(QString, strValue);
    QFETCH(QString, strColorKey);
    std::unique_ptr<CChipMultiTag> pChip(MakeChip<CChipMultiTag>(34, "", {Bind(1, 2)}));
    QVERIFY(!pChip->IsTextVisible());
    pChip->UpdateValue(1, 2, strValue);
    // The expected colour is read from the chip's own parameters, so the test checks which tag was
    // picked and stays valid if the default colours change.
    QCOMPARE(pChip->GetStateColor(), QColor(pChip->GetExtroParaValue(strColorKey)));
}

// The date-time chip at its registry size and smaller: the segments of all
// nineteen characters, the last second digit included, lie inside the chip
// with the same margin left and right. The ink is measured on a rendering.
void TestValueChips::dateTimeShowsEveryDigit_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QSize>("size");
    QTest::newRow("zh 300x50") << 0 << QSize(300, 50);
    QTest::newRow("en 300x50") << 1 << QSize(300, 50);
    QTest::newRow("en 200x30") << 1 << QSize(200, 30);
    QTest::newRow("en 600x80") << 1 << QSize(600, 80);
}

void TestValueChips::dateTimeShowsEveryDigit()
{
    QFETCH(int, language);
    QFETCH(QSize, size);
    LanguageScope objLanguage(language);
    // 17:32:58: an 8 at the very end lights every segment of the last digit.
    SetClockSource([] { return QDateTime(QDate(2026, 3, 8), QTime(17, 32, 58)); });
    std::unique_ptr<CChipDateTime> pChip(MakeChip<CChipDateTime>(5));
    pChip->resize(size);
    // The white background makes every dark pixel ink, so the outermost dark columns show where
    // the drawn characters really begin and end.
    QImage objImage(size, QImage::Format_ARGB32);
    objImage.fill(Qt::white);
    pChip->render(&objImage);
    SetClockSource(nullptr);
    // Both limits start outside the image on the wrong side, so the first dark pixel sets both. If
    // none is found, nRight stays -1 and the check after the loops reports it.
    int nLeft = size.width();
    int nRight = -1;
    for (int x = 0; x < size.width(); ++x) {
        for (int y = 0; y < size.height(); ++y) {
            // Only pixels darker than mid-grey count, so the pale edge of a smoothed line does not
            // widen the measured ink.
            if (qGray(objImage.pixel(x, y)) < 128) {
                nLeft = qMin(nLeft, x);
                nRight = qMax(nRight, x);
            }
        }
    }
    QVERIFY2(nRight >= 0, "nothing drawn");
    QVERIFY2(nLeft >= 1 && nRight <= size.width() - 2, qPrintable(QString("ink %1..%2").arg(nLeft).arg(nRight)));
    // Compares the free columns on both sides. In a 300-pixel chip with ink from 6 to 291, 6 are
    // free on the left and 300 - 1 - 291 = 8 on the right; the difference of 2 is within the 4
    // allowed.
    QVERIFY2(qAbs(nLeft - (size.width() - 1 - nRight)) <= 4, qPrintable(QString("ink %1..%2").arg(nLeft).arg(nRight)));
    // The 19 characters take at least nine tenths of what the margins leave.
    QVERIFY(nRight - nLeft >= 0.9 * (size.width() - 2 * nLeft));
}

void TestValueChips::screenshotsAtDefaults()
{
    SetClockSource(&SundayMorning);
    RecordingAgent objAgent;
    quint32 nDevice = 0;
    const quint32 nData = AddPoint(nDevice, "Boiler", "Pressure");
    // State 1 is set before the chips are made, so the device chip is pictured in its running
    // colour.
    objAgent.m_hashStates[nDevice] = 1;
    // One row for each picture: chip type, file name part and extra parameters. Only the device
    // chip differs from its defaults, with its tag switched on.
    const struct {
        int nType;
        const char *pszName;
        const char *pszParas;
    } arrChips[] = {{18, "static-text", ""},     {36, "data-panel", ""},
                    {5, "date-time", ""},        {21, "device-status", "tagshow::ON;"},
                    {24, "status-led", ""}, {34, "status-tag", ""}};
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        for (const auto &stChip : arrChips) {
            const CHIP_TYPE_INFO_S *pInfo = FindChipTypeInfo(stChip.nType);
            std::unique_ptr<QWidget> pWidget(CreateChipByType(stChip.nType, nullptr));
            // A cast across to the chip's second base class. It gives a null pointer for a type
            // that is not a CChipData, which the next line catches; the object still belongs to
            // pWidget.
            auto *pChip = dynamic_cast<CChipData *>(pWidget.get());
            QVERIFY(pChip);
            pChip->SetExtroParas(pChip->GetExtroParas());
            pChip->SetExtroParas(stChip.pszParas);
            // The six chips share one binding and one value. The device chip uses the device ID,
            // while the static text needs neither.
            pChip->SetBindDatas({Bind(nDevice, nData)});
            pChip->UpdateValue(nDevice, nData, "12.50");
            // The size comes from the type registry and is repeated in the picture's name, so a
            // changed default size produces a new file name.
            pWidget->resize(pInfo->nDefWidth, pInfo->nDefHeight);
            SaveScreenshot(pWidget.get(), "chips",
                           QString("%1-%2x%3").arg(stChip.pszName).arg(pInfo->nDefWidth).arg(pInfo->nDefHeight));
        }
    }
}

// Supplies main(). The include after it brings in the meta-object code that a Q_OBJECT class
// declared in a .cpp file needs to link.
QTEST_MAIN(TestValueChips)
#include "tst_valuechips.moc"
