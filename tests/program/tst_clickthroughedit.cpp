// The real korvant's editors driven through its window, control by control:
// the flow page's palette drops and node switches, the dashboard editor's
// palette drop and its panel's Add, Remove and double-click binding a point
// of the demo's live master device, the profile saved with that binding, and
// the language restart from the system parameters, after which the new
// instance shows the bound chip with its live value again. One row per
// control with the effect a user sees. Skipped without the X tools.

#include "support/profileedit.h"
#include "support/windowdriver/windowdriver.h"

#include "app/msgids.h"
#include "app/syspara.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>

using namespace match;

namespace {

constexpr int MSG_TIMER = 880;
constexpr int MSG_CLOCK = 881;
constexpr int MSG_DATA_TAG = 87;
constexpr int LANGUAGE_CHINESE = 0;
constexpr int LANGUAGE_ENGLISH = 1;
const char *const MASTER_DEVICE = "[M]NET002-001";

} // namespace

class TstClickThroughEdit : public QObject
{
    Q_OBJECT

public:
    TstClickThroughEdit() { g_stSysPara.Language = 1; }

private:
    CWindowDriver m_objDriver;
    QString m_strSavedProfile;

    // A point in the view of the flow page, as fractions of its size.
    QPoint FlowPoint(double dX, double dY)
    {
        const QRect objView = RectOf(m_objDriver.WaitFind(OfClass("QtNodes::GraphicsView")));
        return objView.topLeft() + QPoint(int(objView.width() * dX), int(objView.height() * dY));
    }
    QPoint BoardPoint(double dX, double dY)
    {
        const QRect objBoard = RectOf(m_objDriver.WaitFind(OfClass("CDlgSysBoard")));
        return objBoard.topLeft() + QPoint(int(objBoard.width() * dX), int(objBoard.height() * dY));
    }
    QList<QPoint> NodePositions();
    bool NodeAt(const QPoint &objAt);
    QList<QJsonObject> NodeSwitches(const QString &strWidget);
    bool SwitchIs(const QString &strWidget, int nIndex, bool bChecked);
    bool ClickSwitch(const QString &strWidget, int nIndex);
    // Waits until the node's shown controls of the class are as many as
    // nShown, each enabled or not as bEnabled says.
    bool NodeControlsAre(const QString &strWidget, const QString &strClass, int nShown, bool bEnabled);
    // The panel's table of bound points (device, point) of the chip being edited.
    QJsonObject BoundTable();
    QStringList BoundPoints();
    bool WaitBoundPoints(const QStringList &lstExpected);
    // The chip's value text changes while the program polls: two distinct numbers.
    bool ChipShowsLiveValue();

private slots:
    void initTestCase();
    void controlHasItsEffect_data();
    void controlHasItsEffect();
    void languageRestartBringsTheBoundChipBack();
    void cleanupTestCase();
};

QList<QPoint> TstClickThroughEdit::NodePositions()
{
    QList<QPoint> lstNodes;
    const QJsonObject objView = m_objDriver.Find(OfClass("QtNodes::GraphicsView"));
    for (const QJsonValue &objValue : objView.value("items").toArray()) {
        const QJsonObject objItem = objValue.toObject();
        if (objItem.value("cls").toString() == "QtNodes::NodeGraphicsObject") {
            const QJsonObject objPos = objItem.value("pos").toObject();
            lstNodes << QPoint(objPos.value("x").toInt(), objPos.value("y").toInt());
        }
    }
    return lstNodes;
}

bool TstClickThroughEdit::NodeAt(const QPoint &objAt)
{
    QDeadlineTimer objDeadline(CWindowDriver::WAIT_MS);
    for (;;) {
        for (const QPoint &objNode : NodePositions()) {
            if ((objNode - objAt).manhattanLength() <= 3)
                return true;
        }
        if (objDeadline.hasExpired()) {
            qWarning() << "nodes at" << NodePositions() << "none at" << objAt;
            return false;
        }
        QTest::qWait(100);
    }
}

QList<QJsonObject> TstClickThroughEdit::NodeSwitches(const QString &strWidget)
{
    QList<QJsonObject> lstSwitches = m_objDriver.FindAll(Both(OfClass("SwitchButton"), [&](const QJsonObject &objW) {
        return objW.value("winCls").toString() == strWidget;
    }));
    std::sort(lstSwitches.begin(), lstSwitches.end(),
              [](const QJsonObject &a, const QJsonObject &b) { return RectOf(a).y() < RectOf(b).y(); });
    return lstSwitches;
}

bool TstClickThroughEdit::SwitchIs(const QString &strWidget, int nIndex, bool bChecked)
{
    QDeadlineTimer objDeadline(CWindowDriver::WAIT_MS);
    for (;;) {
        const QJsonObject objSwitch = NodeSwitches(strWidget).value(nIndex);
        if (!objSwitch.isEmpty() && objSwitch.value("chk").toBool() == bChecked)
            return true;
        if (objDeadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
}

bool TstClickThroughEdit::ClickSwitch(const QString &strWidget, int nIndex)
{
    const QJsonObject objSwitch = NodeSwitches(strWidget).value(nIndex);
    if (objSwitch.isEmpty())
        return false;
    m_objDriver.ClickAt(RectOf(objSwitch).center());
    return true;
}

bool TstClickThroughEdit::NodeControlsAre(const QString &strWidget, const QString &strClass, int nShown, bool bEnabled)
{
    QDeadlineTimer objDeadline(CWindowDriver::WAIT_MS);
    for (;;) {
        const QList<QJsonObject> lstControls = m_objDriver.FindAll(Both(OfClass(strClass), [&](const QJsonObject &objW) {
            return objW.value("winCls").toString() == strWidget;
        }));
        if (lstControls.size() == nShown
            && std::all_of(lstControls.cbegin(), lstControls.cend(),
                           [&](const QJsonObject &objW) { return objW.value("en").toBool() == bEnabled; }))
            return true;
        if (objDeadline.hasExpired()) {
            qWarning("%s: %d %s, expected %d %s", qPrintable(strWidget), int(lstControls.size()), qPrintable(strClass),
                     nShown, bEnabled ? "enabled" : "disabled");
            return false;
        }
        QTest::qWait(100);
    }
}

QJsonObject TstClickThroughEdit::BoundTable()
{
    const QRect objPanel = RectOf(m_objDriver.Find(OfClass("CDlgChipsPara")));
    QList<QJsonObject> lstTables = m_objDriver.FindAll([&](const QJsonObject &objW) {
        return objW.value("cls").toString() == "CKvTableWidget" && objPanel.contains(RectOf(objW).center());
    });
    // The bound points are the lowest table of the panel.
    std::sort(lstTables.begin(), lstTables.end(),
              [](const QJsonObject &a, const QJsonObject &b) { return RectOf(a).y() > RectOf(b).y(); });
    return lstTables.value(0);
}

QStringList TstClickThroughEdit::BoundPoints()
{
    QStringList lstPoints;
    const QJsonObject objTable = BoundTable();
    for (int nRow = 0;; ++nRow) {
        const QJsonObject objDevice = CWindowDriver::Item(objTable, CWindowDriver::Cell(nRow, 0));
        if (objDevice.isEmpty())
            return lstPoints;
        lstPoints << objDevice.value("text").toString() + "/" +
                         CWindowDriver::Item(objTable, CWindowDriver::Cell(nRow, 1)).value("text").toString();
    }
}

bool TstClickThroughEdit::WaitBoundPoints(const QStringList &lstExpected)
{
    QDeadlineTimer objDeadline(CWindowDriver::WAIT_MS);
    while (BoundPoints() != lstExpected) {
        if (objDeadline.hasExpired()) {
            qWarning() << "the panel lists" << BoundPoints() << "not" << lstExpected;
            return false;
        }
        QTest::qWait(100);
    }
    return true;
}

bool TstClickThroughEdit::ChipShowsLiveValue()
{
    QStringList lstSeen;
    QDeadlineTimer objDeadline(CWindowDriver::WAIT_MS);
    while (lstSeen.size() < 2 && !objDeadline.hasExpired()) {
        const QString strValue = m_objDriver.Find(OfClass("CChipDataLabel")).value("text").toString().trimmed();
        bool bNumber = false;
        strValue.section(' ', 0, 0).toDouble(&bNumber);
        if (bNumber && !lstSeen.contains(strValue))
            lstSeen << strValue;
        QTest::qWait(200);
    }
    if (lstSeen.size() < 2)
        qWarning() << "the data tag showed" << lstSeen;
    return lstSeen.size() == 2;
}

void TstClickThroughEdit::initTestCase()
{
    KORVANT_SKIP_WITHOUT_X_TOOLS();
    // English for this run only: the language restart at the end must drop
    // it, or the new instance would not speak the language just picked.
    // The demo without its own dashboard page and flow: the rows build theirs.
    const auto fnBare = [](QByteArray &objXml) {
        return profileedit::SetFlowPath(objXml, QString())
               && profileedit::ReplaceElement(objXml, "SYS_DATA", R"(<SYS_DATA>
		<PAGE ID="1" Name="HOME" width="1920" hight="1080" BackColor="#FFFFFFFF" PicPath="" />
	</SYS_DATA>)");
    };
    QVERIFY2(m_objDriver.Start(fnBare, {}, {"--lang", "en"}), qPrintable(m_objDriver.Error()));
    m_strSavedProfile = m_objDriver.ProfilePath();
}

void TstClickThroughEdit::controlHasItsEffect_data()
{
    QTest::addColumn<QString>("strControl");
    QTest::addColumn<QString>("strEffect");
    const QList<QPair<const char *, const char *>> lstRows = {
        {"flow: Timer dropped at a point", "a Timer node lies where the pointer let go"},
        {"flow: Timer run switch", "the timer's period and unit are locked while it runs, then free again"},
        {"flow: Clock dropped at a point", "a Clock node lies there, the Timer stays where it was"},
        {"flow: Clock on and mode switches",
         "the cycle days show in place of the date; switched on, the clock's controls are locked, then free again"},
        {"dashboard: edit button", "the chip palette shows"},
        {"dashboard: Data Tag dropped at a point", "a data tag lies there, its panel lists no point"},
        {"dashboard panel: Add binds a point", "the selection; the picked point is listed"},
        {"dashboard panel: Remove unbinds it", "the checked point leaves the list"},
        {"dashboard panel: Add binds another point", "the live point is listed"},
        {"dashboard panel: double-click on the bound point", "the selection opens; Cancel keeps the point"},
        {"dashboard: the bound chip shows a live value", "out of editing, the tag's number moves"},
        {"main menu: Save Profile", "the file holds the placed tag and its binding"},
    };
    for (const auto &objRow : lstRows)
        QTest::newRow(objRow.first) << QString::fromLatin1(objRow.first) << QString::fromLatin1(objRow.second);
}

// The rows run in order on the one program: each leaves the window as the
// next expects it.
void TstClickThroughEdit::controlHasItsEffect()
{
    QFETCH(QString, strControl);
    QFETCH(QString, strEffect);
    if (!m_objDriver.Program().isRunning())
        QSKIP("the program is not running");
    CWindowDriver &objD = m_objDriver;
    const auto fnFailed = qScopeGuard([&] {
        if (QTest::currentTestFailed()) {
            qWarning("expected: %s", qPrintable(strEffect));
            objD.Shot(QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z]+"), "-"));
        }
    });

    if (strControl == "flow: Timer dropped at a point") {
        QVERIFY(objD.ClickTab(4));
        const QPoint objAt = FlowPoint(0.25, 0.25);
        objD.Drag(RectOf(objD.PaletteEntry(GetMsgText(MSG_TIMER))).center(), objAt);
        QVERIFY(NodeAt(objAt));
    } else if (strControl == "flow: Timer run switch") {
        // A running timer's period and unit cannot be changed.
        QVERIFY(SwitchIs("CWidgetTimer", 0, false));
        QVERIFY(NodeControlsAre("CWidgetTimer", "QSpinBox", 1, true));
        QVERIFY(ClickSwitch("CWidgetTimer", 0));
        QVERIFY(NodeControlsAre("CWidgetTimer", "QSpinBox", 1, false));
        QVERIFY(NodeControlsAre("CWidgetTimer", "QComboBox", 1, false));
        QVERIFY(ClickSwitch("CWidgetTimer", 0));
        QVERIFY(NodeControlsAre("CWidgetTimer", "QSpinBox", 1, true));
        QVERIFY(NodeControlsAre("CWidgetTimer", "QComboBox", 1, true));
    } else if (strControl == "flow: Clock dropped at a point") {
        const QPoint objAt = FlowPoint(0.6, 0.3);
        objD.Drag(RectOf(objD.PaletteEntry(GetMsgText(MSG_CLOCK))).center(), objAt);
        QVERIFY(NodeAt(objAt));
        QVERIFY(NodeAt(FlowPoint(0.25, 0.25)));
    } else if (strControl == "flow: Clock on and mode switches") {
        // The cycle mode shows its days in place of the date; a clock
        // switched on keeps its mode, date and time until it is off again.
        QVERIFY(NodeControlsAre("CWidgetClock", "QSpinBox", 0, true));
        QVERIFY(ClickSwitch("CWidgetClock", 1));
        QVERIFY(NodeControlsAre("CWidgetClock", "QSpinBox", 1, true));
        QVERIFY(ClickSwitch("CWidgetClock", 0));
        QVERIFY(NodeControlsAre("CWidgetClock", "QSpinBox", 1, false));
        QVERIFY(NodeControlsAre("CWidgetClock", "QPushButton", 1, false));
        QVERIFY(!NodeSwitches("CWidgetClock").value(1).value("en").toBool());
        QVERIFY(ClickSwitch("CWidgetClock", 0));
        QVERIFY(NodeControlsAre("CWidgetClock", "QSpinBox", 1, true));
        QVERIFY(NodeSwitches("CWidgetClock").value(1).value("en").toBool());
    } else if (strControl == "dashboard: edit button") {
        QVERIFY(objD.ClickTab(1));
        QVERIFY(!objD.WaitFind(OfClass("CDlgSysData")).isEmpty());
        QVERIFY(objD.Find(InWindow("CWTMainWidget", OfClass("CTreeContents"))).isEmpty());
        QVERIFY(objD.Click(Named("editButton")));
        QVERIFY(!objD.WaitFind(InWindow("CWTMainWidget", OfClass("CTreeContents"))).isEmpty());
    } else if (strControl == "dashboard: Data Tag dropped at a point") {
        const QPoint objAt = BoardPoint(0.3, 0.3);
        objD.Drag(RectOf(objD.PaletteEntry(GetMsgText(MSG_DATA_TAG))).center(), objAt);
        const QJsonObject objChip = objD.WaitFind(OfClass("SelectWidget"));
        QVERIFY(!objChip.isEmpty());
        QVERIFY2((RectOf(objChip).topLeft() - objAt).manhattanLength() <= 12,
                 qPrintable(QString("chip at %1,%2").arg(RectOf(objChip).x()).arg(RectOf(objChip).y())));
        QVERIFY(!objD.WaitFind(OfClass("CDlgChipsPara")).isEmpty());
        QCOMPARE(BoundPoints(), QStringList());
    } else if (strControl == "dashboard panel: Add binds a point") {
        QVERIFY(objD.Click(Button("CWTMainWidget", MSG_ADD)));
        QVERIFY(m_objDriver.PickPoint(MASTER_DEVICE, "Pressure"));
        QVERIFY(WaitBoundPoints({QString(MASTER_DEVICE) + "/Pressure"}));
    } else if (strControl == "dashboard panel: Remove unbinds it") {
        // The row's check box, then Remove.
        const QJsonObject objRow = CWindowDriver::Item(BoundTable(), CWindowDriver::Cell(0, 0));
        QVERIFY(!objRow.isEmpty());
        const QRect objBox = CheckBoxOf(objRow);
        QVERIFY2(!objBox.isEmpty() && RectOf(objRow).contains(objBox.center()), "the cell shows no check box");
        objD.ClickAt(objBox.center());
        QVERIFY(objD.Click(Button("CWTMainWidget", MSG_REMOVE)));
        QVERIFY(WaitBoundPoints({}));
    } else if (strControl == "dashboard panel: Add binds another point") {
        QVERIFY(objD.Click(Button("CWTMainWidget", MSG_ADD)));
        QVERIFY(m_objDriver.PickPoint(MASTER_DEVICE, "Temperature"));
        QVERIFY(WaitBoundPoints({QString(MASTER_DEVICE) + "/Temperature"}));
    } else if (strControl == "dashboard panel: double-click on the bound point") {
        // The selection opens on the bound point; Cancel keeps the binding.
        const QJsonObject objRow = CWindowDriver::Item(BoundTable(), CWindowDriver::Cell(0, 1));
        QVERIFY(!objRow.isEmpty());
        objD.ClickAt(RectOf(objRow).center(), 2);
        QVERIFY(objD.DialogOpensAndCloses("CDlgMultiDataSel"));
        QVERIFY(WaitBoundPoints({QString(MASTER_DEVICE) + "/Temperature"}));
    } else if (strControl == "dashboard: the bound chip shows a live value") {
        QVERIFY(objD.Click(Named("editButton")));
        QVERIFY(objD.WaitGone(InWindow("CWTMainWidget", OfClass("CTreeContents"))));
        QVERIFY(ChipShowsLiveValue());
    } else if (strControl == "main menu: Save Profile") {
        QFile objBefore(m_strSavedProfile);
        QVERIFY(objBefore.open(QIODevice::ReadOnly));
        const QByteArray objOld = objBefore.readAll();
        QVERIFY(objD.PickMenuEntry("saveAction"));
        const QByteArray objNew = objD.WaitFileChanged(m_strSavedProfile, objOld);
        QVERIFY(objNew != objOld);
        // The data tag placed on the home page and bound to the master's first point.
        const QString strXml = QString::fromUtf8(objNew);
        const QString strSysData = strXml.section("<SYS_DATA>", 1).section("</SYS_DATA>", 0, 0);
        QVERIFY2(strSysData.contains(QRegularExpression(R"(<PAGE ID="1"[^>]*>\s*<CHIPV ID=)")), qPrintable(strSysData));
        QVERIFY2(strSysData.contains(QRegularExpression(R"(<CHIPV [^>]*>\s*<DeviceData DeviceID="2" DataID="1")")),
                 qPrintable(strSysData));
    }
}

// Last, as it ends the program: the system parameters' language, Yes to the
// restart, No to the save questions; the program ends and a new one comes up
// in Chinese on the saved profile, with the bound chip showing its live
// value. The test then ends that detached instance by its process id.
void TstClickThroughEdit::languageRestartBringsTheBoundChipBack()
{
    if (!m_objDriver.Program().isRunning())
        QSKIP("the program is not running");
    CWindowDriver &objD = m_objDriver;
    QVERIFY(objD.PickMenuEntry("sysParaAction"));
    QVERIFY(objD.Click(InWindow("CDlgSysPara", Both(OfClass("QPushButton"), WithText("English")))));
    QVERIFY(objD.Click(InWindow("CDlgEnumSelect", WithText(QString::fromUtf8("中文")))));
    QVERIFY(objD.Click(Button("CDlgEnumSelect", MSG_OK)));
    // The window speaks English until the restart: so do the question and
    // the save questions of the profile and of the flow, whichever come: No;
    // the flow, never saved to a file, asks for one: Cancel.
    QVERIFY(objD.Answer(GetMsgTextIn(MSG_ASK_RESTART, LANGUAGE_ENGLISH), GetMsgTextIn(MSG_YES, LANGUAGE_ENGLISH)));
    const QString strNo = GetMsgTextIn(MSG_NO, LANGUAGE_ENGLISH);
    QDeadlineTimer objDeadline(CWindowDriver::WAIT_MS);
    while (objD.Program().isRunning() && !objDeadline.hasExpired()) {
        const QJsonObject objNo = objD.Find(InWindow("QMessageBox", Both(OfClass("QPushButton"), WithText(strNo))));
        if (!objNo.isEmpty())
            objD.ClickAt(RectOf(objNo).center());
        const QJsonObject objFileDialog = objD.Find(OfClass("QFileDialog"));
        if (!objFileDialog.isEmpty())
            objD.EscapeOver(objFileDialog);
        objD.Program().waitForEnd(300);
    }
    if (objD.Program().isRunning())
        objD.Shot("restart");
    QVERIFY2(!objD.Program().isRunning(), "the program did not end");
    // main returns 0 once it has started the new instance.
    QCOMPARE(objD.Program().process().exitCode(), 0);

    // The new instance, found by its program file, brings up its probe too;
    // cleanupTestCase ends it.
    qint64 nNewPid = 0;
    QDeadlineTimer objStarted(2 * CWindowDriver::WAIT_MS);
    while (nNewPid == 0 && !objStarted.hasExpired()) {
        nNewPid = objD.ProgramPids().value(0);
        if (nNewPid == 0)
            QTest::qWait(200);
    }
    QVERIFY2(nNewPid != 0, objD.ProgramLog().right(3000).constData());
    objD.FollowInstance(nNewPid);
    g_stSysPara.Language = LANGUAGE_CHINESE;
    QVERIFY(!objD.WaitFind(Both(Named("moreButton"), WithTip(GetMsgText(MSG_SHOW_MORE)))).isEmpty());
    QVERIFY(objD.ClickTab(1));
    QVERIFY(ChipShowsLiveValue());
}

void TstClickThroughEdit::cleanupTestCase()
{
    m_objDriver.Stop();
}

QTEST_MAIN(TstClickThroughEdit)
#include "tst_clickthroughedit.moc"
