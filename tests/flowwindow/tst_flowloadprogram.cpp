// The real korvant under Xvfb with a flow file of 100,000 nodes, named by
// the profile or opened on the flow page: the window keeps answering while
// the flow loads in slices, and SIGTERM in the middle of the load ends the
// program within a second without writing over the flow file. Skipped
// without the X tools.

#include "support/profileedit.h"
#include "support/loadfixtures.h"
#include "support/programdir.h"
#include "support/windowdriver/windowdriver.h"

#include "app/syspara.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace match;

namespace {

constexpr int FLOW_NODES = 100000;
#ifdef KORVANT_SANITIZED_BUILD
constexpr int ANSWER_BOUND_MS = 8000;
constexpr int QUIT_BOUND_MS = 4000;
#else
// A window that answers within a second is not frozen, also on a loaded machine.
constexpr int ANSWER_BOUND_MS = 1000;
constexpr int QUIT_BOUND_MS = 1000;
#endif
constexpr int DUMPS = 10;
// The flow page's tab in the default order, and its Open command.
constexpr int FLOW_TAB = 4;
constexpr int MSG_OPEN_FLOW = 864;

} // namespace

class TestFlowLoadProgram : public QObject
{
    Q_OBJECT

public:
    TestFlowLoadProgram() { g_stSysPara.Language = 1; }

private slots:
    void windowAnswersWhileABigFlowLoads();
    void flowOpenedOnItsPageLoadsTheSameWay();

private:
    // The window answers while the flow's nodes come in, and SIGTERM then
    // ends the program within the bound, the flow file as it was.
    void AnswersWhileLoadingThenQuits(CWindowDriver &objDriver, const QString &strFlow);

    CWindowDriver m_objDriver;
};

void TestFlowLoadProgram::windowAnswersWhileABigFlowLoads()
{
    KORVANT_SKIP_WITHOUT_X_TOOLS();
    const QString strFlow = m_objDriver.FilePath("big.klcc");
    const QByteArray objFlow = BigFlowText(FLOW_NODES);
    const auto fnEdit = [&strFlow](QByteArray &objXml) {
        return profileedit::SetFlowPath(objXml, strFlow);
    };
    const auto fnPrepare = [&](const QString &) {
        QFile objFile(strFlow);
        if (objFile.open(QIODevice::WriteOnly))
            objFile.write(objFlow);
    };
    QVERIFY2(m_objDriver.Start(fnEdit, fnPrepare), qPrintable(m_objDriver.Error()));
    QCOMPARE(FileHash(strFlow), QCryptographicHash::hash(objFlow, QCryptographicHash::Sha1));
    AnswersWhileLoadingThenQuits(m_objDriver, strFlow);
}

// The flow page's own Open command loads a large file the same way.
void TestFlowLoadProgram::flowOpenedOnItsPageLoadsTheSameWay()
{
    KORVANT_SKIP_WITHOUT_X_TOOLS();
    CWindowDriver objDriver;
    const QString strFlow = objDriver.FilePath("opened.klcc");
    const auto fnPrepare = [&strFlow](const QString &) {
        QFile objFile(strFlow);
        if (objFile.open(QIODevice::WriteOnly))
            objFile.write(BigFlowText(FLOW_NODES));
    };
    // Without the demo's own flow: the one opened is the only one loaded.
    const auto fnEdit = [](QByteArray &objXml) { return profileedit::SetFlowPath(objXml, QString()); };
    QVERIFY2(objDriver.Start(fnEdit, fnPrepare), qPrintable(objDriver.Error()));
    QVERIFY(objDriver.ClickTab(FLOW_TAB));
    QVERIFY(objDriver.Click(ToolButton(MSG_OPEN_FLOW)));
    QVERIFY(!objDriver.WaitFind(OfClass("QFileDialog")).isEmpty());
    QVERIFY(objDriver.ChooseFile(strFlow));
    AnswersWhileLoadingThenQuits(objDriver, strFlow);
}

void TestFlowLoadProgram::AnswersWhileLoadingThenQuits(CWindowDriver &objDriver, const QString &strFlow)
{
    const QByteArray objFlowHash = FileHash(strFlow);
    const QString strDir = objDriver.FilePath(QString());
    QTRY_VERIFY_WITH_TIMEOUT(ProgramLogText(strDir).contains("Flow Parsed:"), CWindowDriver::WAIT_MS);
    qint64 nWorstMs = 0;
    for (int i = 0; i < DUMPS; ++i) {
        QElapsedTimer objAnswer;
        objAnswer.start();
        const bool bAnswered = !objDriver.Widgets().isEmpty();
        nWorstMs = qMax(nWorstMs, objAnswer.elapsed());
        QVERIFY2(bAnswered, "the window did not answer");
        QTest::qWait(100);
    }
    qInfo("slowest of %d answers while loading: %lld ms", DUMPS, nWorstMs);
    QVERIFY2(nWorstMs <= ANSWER_BOUND_MS, qPrintable(QString("an answer took %1 ms").arg(nWorstMs)));
    QVERIFY2(!ProgramLogText(strDir).contains("Flow Loaded:"), "the flow loaded before the window was asked");

    QElapsedTimer objSinceSignal;
    objSinceSignal.start();
    QVERIFY(objDriver.Stop());
    const qint64 nQuitMs = objSinceSignal.elapsed();
    qInfo("ended %lld ms after SIGTERM", nQuitMs);
    QVERIFY2(nQuitMs <= QUIT_BOUND_MS, qPrintable(QString("ended %1 ms after SIGTERM").arg(nQuitMs)));
    QCOMPARE(FileHash(strFlow), objFlowHash);
}

QTEST_MAIN(TestFlowLoadProgram)
#include "tst_flowloadprogram.moc"
