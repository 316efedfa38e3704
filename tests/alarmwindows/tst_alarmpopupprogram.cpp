// The real korvant under Xvfb with a major alarm that needs a manual
// confirmation and whose condition already holds when the program starts:
// the core services find it before the main window listens (its build is
// held a moment, as on a slow machine, while their passes run every 100 ms),
// and its pop-up must still appear once the window is up. Skipped without
// the X tools.

#include "support/profileedit.h"
#include "support/windowdriver/windowdriver.h"

#include "app/msgids.h"
#include "app/syspara.h"

#include <QFile>
#include <QTest>

using namespace match;

namespace {

const char *const ALARM_NAME = "Flow above zero";

// A major alarm (level 0) to be confirmed by hand on the demo slave's Flow,
// a fixed 12.5: "? > 0" holds from the first pass.
bool AddHeldMajorAlarm(QByteArray &objXml)
{
    // In place of the demo's own alarms.
    const QByteArray objCondition =
        R"(isDes="false" desDv1="0" desData1="0" desDv2="0" desData2="0" />)";
    return profileedit::ReplaceElement(
        objXml, "ALARM_LIST",
        "<ALARM_LIST>\n\t\t<ALARM ID=\"1\" Name=\"" + QByteArray(ALARM_NAME)
            + R"(" Type="Process" Level="0" GenTime="0" ClearTime="0" Ralation12="0" Ralation23="0" )"
              R"(Confirm="1" Sound="0">)"
              "\n\t\t\t<OUT />\n\t\t\t"
              R"(<Condition1 isValid="true" DeviceID="1" DataID="6" Type="0" Th1="0" Th2="" Rd1="" Rd2="" )"
            + objCondition + "\n\t\t\t"
            + R"(<Condition2 isValid="false" DeviceID="0" DataID="0" Type="0" Th1="" Th2="" Rd1="" Rd2="" )"
            + objCondition + "\n\t\t\t"
            + R"(<Condition3 isValid="false" DeviceID="0" DataID="0" Type="0" Th1="" Th2="" Rd1="" Rd2="" )"
            + objCondition
            + "\n\t\t</ALARM>\n\t\t<TYPELIST>\n\t\t\t<Type Name=\"Process\" />\n\t\t</TYPELIST>\n\t</ALARM_LIST>");
}

void TurnPopUpsOn(const QString &strDir)
{
    QFile objIni(strDir + "/app_para.ini");
    if (objIni.open(QIODevice::Append))
        objIni.write("[AlarmData]\nAlarmDataPopUp=1\n");
}

} // namespace

class TestAlarmPopupProgram : public QObject
{
    Q_OBJECT

public:
    TestAlarmPopupProgram() { g_stSysPara.Language = 1; }

private slots:
    void alarmHeldAtStartPopsUp();

private:
    CWindowDriver m_objDriver;
};

void TestAlarmPopupProgram::alarmHeldAtStartPopsUp()
{
    KORVANT_SKIP_WITHOUT_X_TOOLS();
    CWindowDriver::DISPLAY_SETUP_S stSetup;
    stSetup.nSlowMainWindowMs = 1500;
    m_objDriver.SetUp(stSetup);
    QVERIFY2(m_objDriver.Start(AddHeldMajorAlarm, TurnPopUpsOn), qPrintable(m_objDriver.Error()));
    const WidgetMatch fnPopup = InWindow("CDlgAlarmPopTip", Both(OfClass("QLabel"), WithText(ALARM_NAME)));
    if (m_objDriver.WaitFind(fnPopup).isEmpty()) {
        m_objDriver.Shot("alarm-held-at-start");
        QFAIL(qPrintable("no pop-up for the alarm that held at start: " + QString::fromUtf8(m_objDriver.ProgramLog())));
    }
    // It is the real pop-up: OK closes it.
    QVERIFY(m_objDriver.Click(Button("CDlgAlarmPopTip", MSG_OK)));
    QVERIFY(m_objDriver.WaitGone(OfClass("CDlgAlarmPopTip")));
    QVERIFY(m_objDriver.Stop());
}

QTEST_MAIN(TestAlarmPopupProgram)
#include "tst_alarmpopupprogram.moc"
