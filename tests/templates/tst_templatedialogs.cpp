// The about dialog's feedback, the state lamp, the template export dialog,
// and the template actions of the Modbus data-point table, whose cloud
// entries say there is no template service.
#include "app/msgtable.h"
#include "app/platform/desktopopener.h"
#include "app/syspara.h"
#include "comm/backendlink.h"
#include "datatables/datatablefixture.h"
#include "devcfg/dlgdevicedatamb.h"
#include "devcfg/dlgdevicesel.h"
#include "devcfg/dlgexportdevicecfg.h"
#include "devcfgbasic/toastrecorder.h"
#include "mainwin/dlgwelcome.h"
#include "services/backcommmgr.h"
#include "model/devicetemplate.h"
#include "profile/profilefixture.h"
#include "support/fakebackend.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"
#include "widgets/ctlstatelight.h"
#include "widgets/kvtablewidget.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTcpServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

// Runs widget tests by calling the dialogs' slots directly and reading back what they show, store
// or send. Before every test function and data row, init() clears the project and seeds three
// fresh devices, while one device manager thread started in initTestCase() serves the whole run.
// Toasts are recorded and compared with GetMsgText(), so a row names a message number instead of a
// text. File prompts and modal dialogs are answered by a script that must be set up before the
// slot is called, because the slot blocks on them. Backend traffic goes to a fake server on the
// local machine, with the link settings swapped for the length of a test.
class LinkScope
{
public:
    // The current settings are copied in the initializer list, before the body replaces them. The
    // destructor puts them back, so a check that fails and returns early still leaves the next
    // test with the old link.
    LinkScope(quint16 nTemplatePort, quint16 nFeedbackPort) : m_stSaved(GetBackendLinkCfg())
    {
        // Just the host and these two ports are set; the other fields keep the initial values of
        // the struct.
        BACKEND_LINK_CFG_S stCfg;
        stCfg.Host = "127.0.0.1";
        stCfg.TemplatePort = nTemplatePort;
        stCfg.FeedbackPort = nFeedbackPort;
        SetBackendLinkCfg(stCfg);
    }
    ~LinkScope() { SetBackendLinkCfg(m_stSaved); }

private:
    BACKEND_LINK_CFG_S m_stSaved;
};

// Yields a port on which nothing listens. Port 0 lets the system pick a free one, and the server
// closes on return, so a connection to that number is refused. The number is not reserved: use it
// soon, as another program may take it.
quint16 ClosedPort()
{
    QTcpServer objServer;
    objServer.listen(QHostAddress::LocalHost, 0);
    return objServer.serverPort();
}

// Each spy entry is the argument list of one emission: the device ID first, then the command. The
// order of emission is kept, so comparing with a one-element list also proves that the device got
// no second command.
QList<int> CommandsTo(const QSignalSpy &objSpy, quint32 nDeviceID)
{
    QList<int> lstCmds;
    for (const QList<QVariant> &objArgs : objSpy)
    {
        if (objArgs.at(0).toUInt() == nDeviceID)
            lstCmds << objArgs.at(1).toInt();
    }
    return lstCmds;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs each one with the slot
// of the same name plus _data, which supplies its rows. A renamed test needs its _data slot
// renamed too, or it runs without rows.
class TestTemplateDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void lampStyleFollowsHeight_data();
    void lampStyleFollowsHeight();
    void lampBlinks();
    void lampSizes_data();
    void lampSizes();
    void lampScreenshots();

    void feedbackRules_data();
    void feedbackRules();
    void feedbackToClosedPortShows1071();
    void welcomeOpensWebSiteAndShows();

    void exportRefusesMissingFields_data();
    void exportRefusesMissingFields();
    void exportProposesSafeNames_data();
    void exportProposesSafeNames();
    void exportWritesReadableFile();
    void exportScreenshots();


    void copyConfigToDevices_data();
    void copyConfigToDevices();
    void templateFileImport_data();
    void templateFileImport();
    void cloudEntriesSayThereIsNoService_data();
    void cloudEntriesSayThereIsNoService();
    void statusReportOnlyWithHost();

private:
    // Started in initTestCase() and ended in cleanupTestCase(); it must have stopped before this
    // object is destroyed.
    CDeviceMgrThread m_objThread;
    QTemporaryDir m_objKeys;
    // Shared by the export and import tests, which use different file names in it. The folder goes
    // away with the test object.
    QTemporaryDir m_objDir;
    // IDs of the seeded devices, valid for the current row only, since init() clears the project
    // and seeds again.
    quint32 m_nMaster = 0;
    quint32 m_nSlave = 0;
    quint32 m_nThird = 0;
};

void TestTemplateDialogs::initTestCase()
{
    profilefixture::UseKeyFolder(m_objKeys.path());
    InitGuiTestLook();
    // Done before the thread starts, because queued signals between threads can carry only types
    // that Qt already knows.
    RegisterRuntimeMetaTypes();
    m_objThread.start();
    // start() returns before the thread has got going, so the tests wait up to five seconds for
    // its own flag.
    QTRY_VERIFY_WITH_TIMEOUT(m_objThread.bStarted, 5000);
    CDeviceAgent::GetInstance();
}

void TestTemplateDialogs::init()
{
    ClearProjectCfg();
    SetUserType(USER_TYPE_ADMIN);
    g_stSysPara.Language = 1;
    // The IDs come back in the order of the description: master, slave, second master. The tests
    // rely on that order.
    const QList<quint32> lstIDs = storefixture::SeedDevices("M NET2 1; S NET3 1; M NET2 2");
    m_nMaster = lstIDs.at(0);
    m_nSlave = lstIDs.at(1);
    m_nThird = lstIDs.at(2);
    // Only the first device gets points here; a test that needs them on another device seeds them
    // itself.
    datatablefixture::SeedPoints(m_nMaster, 4);
}

void TestTemplateDialogs::cleanupTestCase()
{
    m_objThread.quit();
    // The project is cleared after this wait, so that the thread is no longer working on it.
    m_objThread.wait(5000);
    ClearProjectCfg();
}

void TestTemplateDialogs::lampStyleFollowsHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("square");
    QTest::addColumn<QString>("style");

    // Colours are written as #AARRGGBB. The border is the lamp's red at alpha 0x32, which is 50 of
    // 255, and the face is the same red at full alpha.
    const QString strTail = "border-color: #32ff0000;background:#ffff0000;";
    // The radius of a round lamp is half its side, 40 giving 20 and 150 giving 75, while the
    // border grows more slowly, from 6 to 8 to 10. A square lamp of 40 keeps the border of 6 but
    // rounds its corners by just 4.
    QTest::newRow("40 px") << 40 << false << "border-radius: 20px; border:6px solid; " + strTail;
    QTest::newRow("80 px") << 80 << false << "border-radius: 40px; border:8px solid; " + strTail;
    QTest::newRow("150 px") << 150 << false << "border-radius: 75px; border:10px solid; " + strTail;
    QTest::newRow("40 px square") << 40 << true << "border-radius: 4px; border:6px solid; " + strTail;
}

void TestTemplateDialogs::lampStyleFollowsHeight()
{
    QFETCH(int, height);
    QFETCH(bool, square);
    QFETCH(QString, style);

    CCtlStateLight objLamp;
    objLamp.SetText("Pump");
    // The widget is wider than any of the heights, so the height limits the lamp and the rest of
    // the width is left to the caption.
    objLamp.resize(300, height);
    objLamp.show();
    objLamp.SetSquareShape(square);
    objLamp.SetStateColor(Qt::red);
    QCOMPARE(objLamp.LampSize(), QSize(height, height));
    QCOMPARE(objLamp.LampStyleSheet(), style);
}

void TestTemplateDialogs::lampBlinks()
{
    CCtlStateLight objLamp;
    objLamp.resize(100, 40);
    // The interval is 1000 ms divided by the frequency: 4 gives 250, and the initial 500 matches a
    // frequency of 2.
    QCOMPARE(objLamp.BlinkInterval(), 500);
    objLamp.SetShrinkFreq(4);
    QCOMPARE(objLamp.BlinkInterval(), 250);
    // Both 0 and 11 lie outside the accepted range and are ignored, so the 250 ms set before must
    // survive them.
    objLamp.SetShrinkFreq(0);
    objLamp.SetShrinkFreq(11);
    QCOMPARE(objLamp.BlinkInterval(), 250);

    objLamp.SetStateColor(Qt::red);
    objLamp.SetShrink(true);
    QVERIFY(objLamp.IsBlinking());
    // A colour change while blinking shows from the next step on.
    objLamp.SetStateColor(Qt::blue);
    QVERIFY(objLamp.LampStyleSheet().contains("#ffff0000"));
    // The blink step is called by name instead of waiting for the timer. No event loop runs
    // between these lines, so the timer cannot add a step of its own and the phase is known: the
    // first step dims to alpha 0x64, the second returns to full.
    QMetaObject::invokeMethod(&objLamp, "slShrinkCtrl");
    QVERIFY(objLamp.LampStyleSheet().contains("background:#640000ff"));
    QMetaObject::invokeMethod(&objLamp, "slShrinkCtrl");
    QVERIFY(objLamp.LampStyleSheet().contains("background:#ff0000ff"));
    // A third step leaves the lamp dimmed, so the check after stopping proves that
    // SetShrink(false) brings back the full colour from the dim phase.
    QMetaObject::invokeMethod(&objLamp, "slShrinkCtrl");
    objLamp.SetShrink(false);
    QVERIFY(!objLamp.IsBlinking());
    QVERIFY(objLamp.LampStyleSheet().contains("background:#ff0000ff"));
}

void TestTemplateDialogs::lampSizes_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("captionShown");
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<int>("minSide");
    QTest::addColumn<int>("maxSide");

    // With the caption hidden the lamp's side is the smaller of width and height: 120 by 50 gives
    // 50, and 30 by 90 gives 30. The position column is not used in these rows.
    QTest::newRow("caption hidden, wide") << 0 << false << QSize(120, 50) << 50 << 50;
    QTest::newRow("caption hidden, tall") << 0 << false << QSize(30, 90) << 30 << 30;
    // A caption above takes its height from the lamp, and that height depends on the font. Out of
    // 30 px the lamp may keep 6 to 10, hence a range instead of one number.
    QTest::newRow("caption above, low widget") << 2 << true << QSize(100, 30) << 6 << 10;
    QTest::newRow("caption right") << 1 << true << QSize(200, 36) << 36 << 36;
}

void TestTemplateDialogs::lampSizes()
{
    QFETCH(int, position);
    QFETCH(bool, captionShown);
    QFETCH(QSize, widget);
    QFETCH(int, minSide);
    QFETCH(int, maxSide);

    // A child, as the lamp is used: a window would keep a minimum width.
    QWidget objHost;
    objHost.resize(400, 300);
    CCtlStateLight objLamp(&objHost);
    objLamp.SetText("Level");
    objLamp.resize(widget);
    objHost.show();
    if (captionShown)
        objLamp.SetTextPosition(position);
    else
        objLamp.SetTextVisible(false);
    const QSize objLampSize = objLamp.LampSize();
    // The lamp must stay square whatever the shape of the widget, so one side is enough for the
    // range check below.
    QCOMPARE(objLampSize.width(), objLampSize.height());
    QVERIFY2(objLampSize.width() >= minSide && objLampSize.width() <= maxSide,
             qPrintable(QString::number(objLampSize.width())));
}

void TestTemplateDialogs::lampScreenshots()
{
    QWidget objHost;
    objHost.setStyleSheet("background: white;");
    auto *pLayout = new QHBoxLayout(&objHost);
    const struct
    {
        QRgb nColor;
        // A negative position is this table's own mark for a hidden caption; it is never passed to
        // the lamp.
        int nPosition;
        bool bSquare;
        const char *pText;
    } astLamps[] = {
        {0xFF808080u, 0, false, "Idle"},  {0xFF008000u, 1, false, "Running"}, {0xFFFF0000u, 2, false, "Alarm"},
        {0xFFFFA500u, 3, true, "Warning"}, {0xFFCCCCCCu, -1, false, ""},
    };
    for (const auto &stLamp : astLamps)
    {
        auto *pLamp = new CCtlStateLight(&objHost);
        // Captions at positions 0 and 1 stand beside the lamp and need the wider box. The five
        // boxes add up to 670 px, which leaves 90 of the host's 760 for margins and gaps.
        pLamp->setFixedSize(stLamp.nPosition == 0 || stLamp.nPosition == 1 ? 170 : 110, 70);
        pLamp->SetText(stLamp.pText);
        pLamp->SetSquareShape(stLamp.bSquare);
        pLamp->SetStateColor(QColor::fromRgba(stLamp.nColor));
        if (stLamp.nPosition < 0)
            pLamp->SetTextVisible(false);
        else
            pLamp->SetTextPosition(stLamp.nPosition);
        pLayout->addWidget(pLamp);
    }
    objHost.resize(760, 90);
    objHost.show();
    QVERIFY(QTest::qWaitForWindowExposed(&objHost));
    for (int nLang : {0, 1})
    {
        LanguageScope objLang(nLang);
        QVERIFY(!SaveScreenshot(&objHost, "templates", "lamp-states").isEmpty());
    }
}

void TestTemplateDialogs::feedbackRules_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("toasts");
    QTest::addColumn<int>("sent");

    // Toast 1069 means refused and 1070 means sent. The length counted is that of the trimmed text
    // and must lie between 6 and 1000, both included; the third row trims to 5 characters and is
    // refused.
    QTest::newRow("5 characters") << QStringList{"abcde"} << QList<int>{1069} << 0;
    QTest::newRow("6 characters") << QStringList{"abcdef"} << QList<int>{1070} << 1;
    QTest::newRow("blanks do not count") << QStringList{"   abcde \n "} << QList<int>{1069} << 0;
    QTest::newRow("blanks only") << QStringList{"          "} << QList<int>{1069} << 0;
    QTest::newRow("1000 characters") << QStringList{QString(1000, 'x')} << QList<int>{1070} << 1;
    QTest::newRow("1001 characters") << QStringList{QString(1001, 'x')} << QList<int>{1069} << 0;
    // The repeat is recognised after trimming: the second text differs from the first only in its
    // outer blanks, so one request leaves and the second attempt gets 1069.
    QTest::newRow("repeat refused") << QStringList{"same text", " same text "} << QList<int>{1070, 1069} << 1;
    QTest::newRow("new text after repeat") << QStringList{"first note", "second note"} << QList<int>{1070, 1070} << 2;
}

void TestTemplateDialogs::feedbackRules()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, toasts);
    QFETCH(int, sent);

    FakeBackend objServer(FakeBackend::StreamMode);
    // Only the feedback port leads to the fake server; the template port is closed, so the
    // requests counted below can only be feedback.
    LinkScope objScope(ClosedPort(), objServer.port());
    ToastRecorder objToasts;
    CDlgWelcome objDlg;
    auto *pEdit = objDlg.findChild<QTextEdit *>("feedbackEdit");
    QVERIFY(pEdit);
    // One dialog takes all the texts in turn, as a user would type them; a new dialog for each
    // text would not be the case that the repeat rows describe.
    for (const QString &strText : texts)
    {
        pEdit->setPlainText(strText);
        objDlg.slSendTalk();
    }
    QStringList lstExpected;
    for (int nMsg : toasts)
        lstExpected << GetMsgText(nMsg);
    QTRY_COMPARE(objToasts.count(), toasts.size());
    QCOMPARE(objToasts.shown().value(0), lstExpected.first());
    // QTRY_COMPARE keeps the event loop running while it waits, so that socket traffic can still
    // arrive.
    QTRY_COMPARE(objServer.requests().size(), sent);
    // The box is not emptied after sending.
    QCOMPARE(pEdit->toPlainText(), texts.last());
}

void TestTemplateDialogs::feedbackToClosedPortShows1071()
{
    LinkScope objScope(ClosedPort(), ClosedPort());
    ToastRecorder objToasts;
    CDlgWelcome objDlg;
    objDlg.findChild<QTextEdit *>("feedbackEdit")->setPlainText("a useful remark");
    QElapsedTimer objTimer;
    objTimer.start();
    objDlg.slSendTalk();
    // A refused connection must be reported quickly, as the slot holds up the caller until it
    // returns. The toast is then compared without waiting, so it has to be there already when
    // slSendTalk() comes back.
    QVERIFY(objTimer.elapsed() < 700);
    QCOMPARE(objToasts.shown(), QStringList{GetMsgText(1071)});
}

void TestTemplateDialogs::welcomeOpensWebSiteAndShows()
{
    QList<QUrl> lstOpened;
    // Stands in for the system's opener: it records the address and reports success, so no browser
    // starts during the test.
    const DesktopOpener fnPrev = SetDesktopOpener([&](const QUrl &objUrl) {
        lstOpened << objUrl;
        return true;
    });
    for (int nLang : {0, 1})
    {
        LanguageScope objLang(nLang);
        CDlgWelcome objDlg;
        objDlg.slOpenWebSite();
        objDlg.resize(objDlg.sizeHint().expandedTo(QSize(640, 420)));
        objDlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
        QVERIFY(!SaveScreenshot(&objDlg, "templates", "welcome").isEmpty());
    }
    SetDesktopOpener(fnPrev);
    QCOMPARE(lstOpened.size(), 2);
    // Entry 1 was opened under language 1, the same language that init() set and in which
    // GetMsgText() answers here. Only the hosts are compared; fromUserInput() adds a scheme if the
    // message text has none.
    QCOMPARE(lstOpened.at(1).host(), QUrl::fromUserInput(GetMsgText(764)).host());
}

void TestTemplateDialogs::exportRefusesMissingFields_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("msg");

    // The values are manufacturer, name, model, version and author, in the order of both the
    // struct and the table rows. The first four are required and each has its own message; 0 means
    // accepted, as with an empty author.
    QTest::newRow("no manufacturer") << QStringList{"", "Pump", "P100", "V1.0", "Lina"} << 487;
    QTest::newRow("no name") << QStringList{"M", "", "P100", "V1.0", "Lina"} << 488;
    QTest::newRow("no model") << QStringList{"M", "Pump", "", "V1.0", "Lina"} << 489;
    QTest::newRow("version cleared") << QStringList{"M", "Pump", "P100", "", "Lina"} << 490;
    QTest::newRow("empty author") << QStringList{"M", "Pump", "P100", "V1.0", ""} << 0;
    // Unlike the feedback text, these fields are not trimmed before the check, so a single blank
    // passes.
    QTest::newRow("spaces count as filled") << QStringList{" ", " ", " ", " ", ""} << 0;
}

void TestTemplateDialogs::exportRefusesMissingFields()
{
    QFETCH(QStringList, values);
    QFETCH(int, msg);

    const DEV_ATTACH_INFO_S stInfo{values.at(0), values.at(1), values.at(2), values.at(3), values.at(4)};
    QCOMPARE(CDlgExportDeviceCfg::CheckAttach(stInfo), msg);
    // Accepted rows end here, since the dialog would go on to ask for a file, and no answer is
    // scripted.
    if (msg == 0)
        return;
    // Through the dialog: the toast, and no save prompt.
    ScriptedPrompts objPrompts;
    ToastRecorder objToasts;
    CDlgExportDeviceCfg objDlg;
    objDlg.SetDeviceID(m_nMaster);
    auto *pTable = objDlg.findChild<CKvTableWidget *>("attachTable");
    for (int nRow = 0; nRow < 5; ++nRow)
        pTable->item(nRow, 1)->setText(values.at(nRow));
    objDlg.slExportCfg();
    QCOMPARE(objToasts.shown(), QStringList{GetMsgText(msg)});
    QCOMPARE(objPrompts.seen().size(), 0);
}

void TestTemplateDialogs::exportProposesSafeNames_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("path");

    QTest::newRow("plain") << QStringList{"M", "Pump", "P100", "V1.0"} << "./[Master]M_Pump_P100_V1.0";
    // Characters that a file name cannot hold on common systems become underscores one by one:
    // "../.." turns into ".._.." and "v:1*" into "v_1_". No separator from a field is left, so the
    // path stays in the given folder.
    QTest::newRow("separators") << QStringList{"../..", "a/b", "c\\d", "v:1*"} << "./[Master].._.._a_b_c_d_v_1_";
    // A field made up of dots alone has each dot replaced: ".." gives two underscores and "."
    // gives one. With the joining underscores that makes three on either side of Pump. Dots inside
    // other text, as in V1.0, stay.
    QTest::newRow("dots only") << QStringList{"..", "Pump", ".", "V1.0"} << "./[Master]___Pump___V1.0";
}

void TestTemplateDialogs::exportProposesSafeNames()
{
    QFETCH(QStringList, values);
    QFETCH(QString, path);

    const DEV_ATTACH_INFO_S stInfo{values.at(0), values.at(1), values.at(2), values.at(3), QString()};
    QCOMPARE(CDlgExportDeviceCfg::ProposeFilePath(".", "Master", stInfo), path);
}

void TestTemplateDialogs::exportWritesReadableFile()
{
    // No template chosen yet: the working folder.
    g_stSysPara.LastFolders[FILE_KIND_TEMPLATE].clear();
    const QString strPath = m_objDir.filePath("pump.dtkorvant");
    ScriptedPrompts objPrompts;
    // Two answers are queued, one for each export below: first a real path, then an empty one,
    // which stands for a cancelled prompt.
    objPrompts.answerPath(PROMPT_SAVE_FILE, strPath).answerPath(PROMPT_SAVE_FILE, QString());
    ToastRecorder objToasts;
    CDlgExportDeviceCfg objDlg;
    objDlg.SetDeviceID(m_nMaster);
    auto *pTable = objDlg.findChild<CKvTableWidget *>("attachTable");
    // Only three rows are typed in. The proposal still ends in V1.0, so the dialog must come with
    // the version filled in, and the author may stay empty.
    const QStringList lstValues{"M", "Pump", "P100"};
    for (int nRow = 0; nRow < 3; ++nRow)
        pTable->item(nRow, 1)->setText(lstValues.at(nRow));
    objDlg.slExportCfg();
    QCOMPARE(objPrompts.seen().value(0).strInfo, QString("./[Master]M_Pump_P100_V1.0"));
    QCOMPARE(objToasts.shown().value(0), GetMsgText(493) + strPath);
    // The file must be well-formed XML as well as hold the value typed in; an empty lint result
    // means no errors.
    QCOMPARE(profilefixture::XmlLintErrors(strPath), QString());
    QVERIFY(profilefixture::ReadAll(strPath).contains("Factory=\"M\""));
    // The next proposal starts in the chosen folder; a cancel writes nothing.
    objDlg.slExportCfg();
    QCOMPARE(objPrompts.seen().value(1).strInfo, m_objDir.path() + "/[Master]M_Pump_P100_V1.0");
    // The count is still 1 from the first export, so the cancelled one showed no toast either.
    QCOMPARE(objToasts.count(), 1);
}

void TestTemplateDialogs::exportScreenshots()
{
    for (int nLang : {0, 1})
    {
        LanguageScope objLang(nLang);
        CDlgExportDeviceCfg objDlg;
        objDlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&objDlg));
        QVERIFY(!SaveScreenshot(&objDlg, "templates", "export").isEmpty());
    }
}

void TestTemplateDialogs::copyConfigToDevices_data()
{
    QTest::addColumn<bool>("sourceHasPoints");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QList<int>>("toasts");

    QTest::newRow("none ticked") << true << QList<int>{} << QList<int>{458};
    QTest::newRow("two targets") << true << QList<int>{0, 1} << QList<int>{461};
    // Message 460 comes once for each target that had nothing to receive, and 461 closes the run,
    // so two targets give 460, 460, 461. With none ticked, 458 is the only toast.
    QTest::newRow("nothing to copy") << false << QList<int>{0, 1} << QList<int>{460, 460, 461};
}

void TestTemplateDialogs::copyConfigToDevices()
{
    QFETCH(bool, sourceHasPoints);
    QFETCH(QList<int>, ticked);
    QFETCH(QList<int>, toasts);

    // init() gives points to the first master, so the row without points needs a newly added
    // device as its source.
    quint32 nSource = m_nMaster;
    if (!sourceHasPoints)
    {
        QList<quint32> lstNew;
        AddDeviceCfgs({"NET2"}, lstNew, DEV_TYPE_MB_MASTER, 9, 9);
        nSource = lstNew.value(0);
    }
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(nSource);
    ScriptedPrompts objPrompts;
    // The picker lists devices of running channels only; the rows stand
    // for the two other devices, ticked as the row says.
    objPrompts.onDialog([&](QDialog *pDlg) {
        CKvTableWidget *pSelTable = qobject_cast<CDlgDeviceSel *>(pDlg)->Table();
        pSelTable->setRowCount(2);
        const QList<quint32> lstOthers{m_nSlave, m_nThird};
        for (int nRow = 0; nRow < 2; ++nRow)
        {
            pSelTable->setItem(nRow, 0, new QTableWidgetItem(QString::number(lstOthers.at(nRow))));
            pSelTable->setItem(nRow, 2, CKvTableWidget::NewCheckItem(true, ticked.contains(nRow)));
        }
        return int(QDialog::Accepted);
    });
    // The confirming question is due only when a target is ticked. Without one no answer is
    // scripted, and a question that came all the same would show up in unexpected().
    if (!ticked.isEmpty())
        objPrompts.answerYes();
    ToastRecorder objToasts;
    // Created before the slot runs, so that no command sent during the copy is missed.
    QSignalSpy objCmds(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
    objTable.slShowDlgCopyCfg();
    QCOMPARE(objPrompts.unexpected(), 0);
    QTRY_COMPARE(objToasts.count(), toasts.size());
    // Only the start of the toast is compared, because further text may follow the message.
    QCOMPARE(objToasts.shown().value(0).left(GetMsgText(toasts.first()).size()), GetMsgText(toasts.first()));
    if (sourceHasPoints && ticked.size() == 2)
    {
        for (quint32 nTarget : {m_nSlave, m_nThird})
        {
            // Each target must end up with the source's points and be told exactly once to resume
            // its cyclic work.
            QCOMPARE(datatablefixture::StoredNames(nTarget), datatablefixture::StoredNames(m_nMaster));
            QCOMPARE(CommandsTo(objCmds, nTarget), QList<int>{CTRL_CMD_RESUME_CYCLIC});
        }
    }
}

void TestTemplateDialogs::templateFileImport_data()
{
    QTest::addColumn<QByteArray>("content");   // "template": the slave's own, exported
    QTest::addColumn<int>("toast");
    QTest::addColumn<QString>("reason");       // after the toast's message

    QTest::newRow("not a template") << QByteArray("just some notes, not a template") << 456 << "";
    // Message 457 reports a completed import and 456 a refused one. The word "template" is no file
    // content but a mark that makes the test export a real template first.
    QTest::newRow("template of another device") << QByteArray("template") << 457 << "";
    // Well-formed, but ID 7 appears twice. The file is refused as a whole, and the reason ends
    // with the ID in question.
    QTest::newRow("two points of one data ID")
        << QByteArray("<Korvant><DEVICE DeviceType=\"1\"><DATA_LIST><DATA ID=\"7\" Name=\"A\"/>"
                      "<DATA ID=\"7\" Name=\"B\"/></DATA_LIST></DEVICE></Korvant>")
        << 456 << GetMsgText(1138) + "7";
}

void TestTemplateDialogs::templateFileImport()
{
    QFETCH(QByteArray, content);
    QFETCH(int, toast);
    QFETCH(QString, reason);
    const bool isTemplate = content == "template";

    const QString strPath = m_objDir.filePath("import.dtkorvant");
    if (isTemplate)
    {
        // The slave gets 2 points against the master's 4, so equal names after the import cannot
        // come from a table that was left as it was.
        datatablefixture::SeedPoints(m_nSlave, 2);
        const TMPL_ATTACH_S stAttach{"M", "P", "X", "V"};
        QCOMPARE(ExportDeviceTemplateFile(m_nSlave, strPath, &stAttach), QString("OK"));
    }
    else
    {
        QVERIFY(profilefixture::WriteAll(strPath, content));
    }
    CDlgDeviceDataMB objTable;
    objTable.BuildUI();
    objTable.SetCurrDevice(m_nMaster);
    // Taken before the import, so that a refused file can be shown to have left the stored points
    // alone.
    const QStringList lstBefore = datatablefixture::StoredNames(m_nMaster);
    ScriptedPrompts objPrompts;
    // The path answers the file prompt and the yes answers the question that follows it.
    objPrompts.answerPath(PROMPT_OPEN_FILE, strPath).answerYes();
    ToastRecorder objToasts;
    QSignalSpy objCmds(CDeviceAgent::GetInstance(), &CDeviceAgent::siProcCtrlCMD);
    objTable.slShowDlgImportCfg();
    QCOMPARE(objPrompts.unexpected(), 0);
    QVERIFY(objToasts.shown().value(0).startsWith(GetMsgText(toast)));
    if (isTemplate)
    {
        QCOMPARE(datatablefixture::StoredNames(m_nMaster), datatablefixture::StoredNames(m_nSlave));
        QCOMPARE(CommandsTo(objCmds, m_nMaster), QList<int>{CTRL_CMD_RESUME_CYCLIC});
    }
    else
    {
        // The store's reason follows the message; nothing changed.
        QVERIFY(objToasts.shown().value(0).size() > GetMsgText(456).size());
        if (!reason.isEmpty())
            QCOMPARE(objToasts.shown().value(0), GetMsgText(456) + reason);
        QCOMPARE(datatablefixture::StoredNames(m_nMaster), lstBefore);
        // A refused import must not send a resume command either, as the device's points are
        // unchanged.
        QCOMPARE(CommandsTo(objCmds, m_nMaster), QList<int>{});
    }
}

void TestTemplateDialogs::cloudEntriesSayThereIsNoService_data()
{
    QTest::addColumn<int>("entry");
    // The number is that of the menu entry's text, by which the test finds the action.
    QTest::newRow("Download Template From Cloud") << 431;
    QTest::newRow("Share Template Via Cloud") << 432;
}

void TestTemplateDialogs::cloudEntriesSayThereIsNoService()
{
    QFETCH(int, entry);
    for (int nLang : {0, 1})
    {
        LanguageScope objLang(nLang);
        CDlgDeviceDataMB objTable;
        objTable.BuildUI();
        objTable.SetCurrDevice(m_nMaster);
        QAction *pEntry = nullptr;
        // The search goes by translated text, so the table has to be built inside the language
        // scope; a table built in the other language would have no match.
        for (QAction *pAction : objTable.findChildren<QAction *>())
        {
            if (pAction->text() == GetMsgText(entry))
                pEntry = pAction;
        }
        QVERIFY(pEntry != nullptr);
        ScriptedPrompts objPrompts;
        ToastRecorder objToasts;
        pEntry->trigger();
        // Said, and nothing opened.
        QCOMPARE(objToasts.shown(), QStringList{GetMsgText(1896)});
        QVERIFY(objPrompts.seen().isEmpty());
    }
}

void TestTemplateDialogs::statusReportOnlyWithHost()
{
    FakeBackend objServer(FakeBackend::StreamMode);
    const BACKEND_LINK_CFG_S stSaved = GetBackendLinkCfg();
    BACKEND_LINK_CFG_S stCfg;
    // Only the port is set and the host is left out, so the server could be reached but the link
    // must not try.
    stCfg.StatusPort = objServer.port();
    SetBackendLinkCfg(stCfg);
    CBackCommMgr *pMgr = CBackCommMgr::GetInstance();
    pMgr->StartLink();
    // That nothing connects can only be shown by giving it time; a waiting comparison would pass
    // at once on the initial 0.
    QTest::qWait(300);
    QCOMPARE(objServer.connections(), 0);

    stCfg.Host = "127.0.0.1";
    SetBackendLinkCfg(stCfg);
    pMgr->StartLink();
    QTRY_COMPARE(objServer.connections(), 1);
    // The server may count the connection before the client has handled its own side, so the
    // client gets a moment before it is asked to report.
    QTest::qWait(200);
    // What the link timer does five seconds on.
    pMgr->slCheckLinkState();
    QTRY_COMPARE(objServer.requests().size(), 1);
    // Put back before the checks on the content, which return from the test when they fail.
    SetBackendLinkCfg(stSaved);
    // The body is JSON packed in the format of qCompress(), which puts the unpacked length in
    // front of the zlib data.
    const QJsonObject objReport = QJsonDocument::fromJson(qUncompress(objServer.requests().first())).object();
    // keys() returns the names sorted, so the expected list must be in alphabetical order.
    // Comparing whole lists catches an added field as well as a lost one.
    QCOMPARE(objReport.keys(), (QStringList{"cname", "cpu", "id", "n_c", "n_f", "n_h", "pname", "tm", "ver"}));
    QCOMPARE(objReport.value("id").toString(), GetClientIdText());
}

QTEST_MAIN(TestTemplateDialogs)
#include "tst_templatedialogs.moc"
