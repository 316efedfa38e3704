// The alarm summary counters over alarm tables written by the sqlite3 tool:
// what counts as active in either language, recounts on the core services'
// report, the confirm-all question, and databases that cannot answer.

#include "alarmdbfixture.h"

#include "app/msgtable.h"
#include "services/alarmwin.h"
#include "services/corefunc.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/gui/scriptedprompts.h"
#include "support/languagescope.h"

#include <QSignalSpy>

using namespace alarmdb;

// Drives the alarm summary window against a real database file and reads its counters back as
// button texts. Each test writes its rows first and then builds the window, which counts once on
// construction; later changes reach it through the siAlarmRecordChanged signal of the CCoreFunc
// singleton, which the tests emit themselves. Questions to the user are answered by a script. The
// declaration lets QList<ROW_S> travel through the test data tables and must stand at global
// scope, before its first use there.
Q_DECLARE_METATYPE(QList<alarmdb::ROW_S>)

namespace {

const QString T = QStringLiteral("2026-12-14 10:00:00:000");

// Total, Pending, Major, Minor, Tip as shown.
QStringList Counters(const CAlarmWin &objWin)
{
    return {objWin.TotalButton()->text(), objWin.PendingButton()->text(), objWin.MajorButton()->text(),
            objWin.MinorButton()->text(), objWin.TipButton()->text()};
}

// Only the level and the two states matter to the counters, so every row shares the same id, name
// and time.
ROW_S Row(const QString &strLevel, const char *szStateT, const char *szStateC)
{
    return ROW_S{1, QStringLiteral("Overflow"), strLevel, QLatin1String(szStateT), QLatin1String(szStateC), T};
}

} // namespace

class TestAlarmWin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void countersFollowTheTable_data();
    void countersFollowTheTable();
    void recountsWhenTheCoreServicesReport();
    void pendingDoubleClickConfirmsAllAfterAsking_data();
    void pendingDoubleClickConfirmsAllAfterAsking();
    void unreadableDatabaseKeepsTheTexts_data();
    void unreadableDatabaseKeepsTheTexts();
    void screenshots();

private:
    DataFolder *m_pFolder = nullptr;
};

// Qt Test runs this once before all other tests, so the look is set up before any window exists.
// The folder made here serves all tests, which is why each one writes its own rows.
void TestAlarmWin::initTestCase()
{
    InitGuiTestLook();
    m_pFolder = new DataFolder;
}

void TestAlarmWin::countersFollowTheTable_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QList<ROW_S>>("rows");
    QTest::addColumn<QStringList>("counters");
    const QString strMajorZh = QString::fromUtf8("重要");
    const QString strTipZh = QString::fromUtf8("提示");
    for (int nLanguage : {0, 1}) {
        const QByteArray strLang = nLanguage == 0 ? "zh: " : "en: ";
        QTest::newRow(strLang + "empty table") << nLanguage << QList<ROW_S>{} << QStringList{"0", "0", "0", "0", "0"};
        // The first three rows are active, which gives total 3 with one per level. The first and
        // third are unconfirmed, which gives pending 2. The last is recovered and confirmed and
        // counts nowhere.
        QTest::newRow(strLang + "one row per state")
            << nLanguage
            << QList<ROW_S>{Row("Major", "YES", "NO"), Row("Minor", "YES", "YES"), Row("Tip", "NO", "NO"),
                            Row("Major", "NO", "YES")}
            << QStringList{"3", "2", "1", "1", "1"};
        // The Chinese and the English name of a level add up in one counter: two major rows give
        // 2, whichever language is active.
        QTest::newRow(strLang + "rows of both languages")
            << nLanguage
            << QList<ROW_S>{Row(strMajorZh, "YES", "NO"), Row("Major", "YES", "YES"), Row(strTipZh, "NO", "NO")}
            << QStringList{"3", "2", "2", "0", "1"};
        // Neither "Severe" nor an empty level is a known name, so the total stays 0 while both
        // unconfirmed rows count as pending. Pending can thus exceed the total.
        QTest::newRow(strLang + "unknown level counts as pending only")
            << nLanguage << QList<ROW_S>{Row("Severe", "YES", "NO"), Row("", "NO", "NO")}
            << QStringList{"0", "2", "0", "0", "0"};
    }
}

void TestAlarmWin::countersFollowTheTable()
{
    QFETCH(int, language);
    QFETCH(QList<ROW_S>, rows);
    QFETCH(QStringList, counters);
    // Declared before the window, so the window is built under this language and destroyed before
    // the scope ends.
    LanguageScope objLanguage(language);
    WriteAlarmDb(rows);
    CAlarmWin objWin;
    QCOMPARE(Counters(objWin), counters);
    QCOMPARE(objWin.PendingButton()->superText(), GetMsgText(309));
    QCOMPARE(objWin.MajorButton()->superText(), GetMsgText(156));
}

void TestAlarmWin::recountsWhenTheCoreServicesReport()
{
    WriteAlarmDb({});
    CAlarmWin objWin;
    QCOMPARE(Counters(objWin), (QStringList{"0", "0", "0", "0", "0"}));
    WriteAlarmDb({Row("Major", "YES", "NO"), Row("Tip", "YES", "NO")});
    // Writing the file changes nothing by itself: the old text must stay until the signal arrives,
    // which shows that the signal causes the recount.
    QCOMPARE(objWin.TotalButton()->text(), QStringLiteral("0"));
    emit CCoreFunc::GetInstance()->siAlarmRecordChanged();
    // Compared straight after the emit with no event loop in between, so the recount has to run
    // within the signal call.
    QCOMPARE(Counters(objWin), (QStringList{"2", "2", "1", "0", "1"}));
}

void TestAlarmWin::pendingDoubleClickConfirmsAllAfterAsking_data()
{
    QTest::addColumn<QList<ROW_S>>("rows");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("requests");
    const QList<ROW_S> lstPending{Row("Major", "YES", "NO")};
    QTest::newRow("pending, yes") << lstPending << "pending" << 1 << 1 << 1;
    QTest::newRow("pending, no") << lstPending << "pending" << 0 << 1 << 0;
    // The scripted answer is yes here and in the two rows below, so a missing request cannot be
    // put down to a refusal: the question must not come up at all.
    QTest::newRow("nothing pending asks nothing") << QList<ROW_S>{Row("Major", "YES", "YES")} << "pending" << 1 << 0
                                                  << 0;
    QTest::newRow("double-click on Total does nothing") << lstPending << "total" << 1 << 0 << 0;
    QTest::newRow("double-click on Major does nothing") << lstPending << "major" << 1 << 0 << 0;
}

void TestAlarmWin::pendingDoubleClickConfirmsAllAfterAsking()
{
    QFETCH(QList<ROW_S>, rows);
    QFETCH(QString, counter);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(int, requests);
    WriteAlarmDb(rows);
    CAlarmWin objWin;
    QSignalSpy objSpy(&objWin, &CAlarmWin::siAlarmConfirm);
    ScriptedPrompts objPrompts;
    // The answer has to be in place before the double-click, because the question is asked and
    // answered while that signal is being handled.
    objPrompts.answer(PROMPT_YES_NO, answer);
    ColorButton *pTarget = counter == QLatin1String("pending")
        ? objWin.PendingButton()
        : (counter == QLatin1String("total") ? objWin.TotalButton() : objWin.MajorButton());
    emit pTarget->siDoubleClicked();
    QCOMPARE(objPrompts.seen().size(), questions);
    // first() must not be called on an empty list, so the text is checked only where a question is
    // expected.
    if (questions > 0)
        QCOMPARE(objPrompts.seen().first().strText, GetMsgText(310));
    QCOMPARE(objSpy.count(), requests);
    // Confirming all is requested with the number 0, not with the id of the pending row, which is
    // 1.
    if (requests > 0)
        QCOMPARE(objSpy.first().first().toUInt(), 0u);
}

void TestAlarmWin::unreadableDatabaseKeepsTheTexts_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("file missing") << "missing";
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("no alarm table") << "notable";
}

void TestAlarmWin::unreadableDatabaseKeepsTheTexts()
{
    QFETCH(QString, damage);
    WriteAlarmDb({Row("Major", "YES", "NO")});
    CAlarmWin objWin;
    // The counters must hold non-zero texts before the damage; otherwise keeping them could not be
    // told from falling back to 0.
    QCOMPARE(Counters(objWin), (QStringList{"1", "1", "1", "0", "0"}));
    if (damage == QLatin1String("missing")) {
        RemoveAlarmDb();
    } else if (damage == QLatin1String("garbage")) {
        WriteGarbageDb();
    } else {
        // The old file goes first, so the new one is a valid database that has only the table
        // "other". Creating a table prints nothing, hence the empty output.
        RemoveAlarmDb();
        QCOMPARE(Sqlite(QStringLiteral("create table other(x integer);")), QStringList{});
    }
    emit CCoreFunc::GetInstance()->siAlarmRecordChanged();
    // A failed count leaves the last good texts standing. Zeros would claim that no alarm is
    // active.
    QCOMPARE(Counters(objWin), (QStringList{"1", "1", "1", "0", "0"}));
    // Once the file is back the counters follow it again.
    WriteAlarmDb({});
    emit CCoreFunc::GetInstance()->siAlarmRecordChanged();
    QCOMPARE(Counters(objWin), (QStringList{"0", "0", "0", "0", "0"}));
}

void TestAlarmWin::screenshots()
{
    for (int nLanguage : {0, 1}) {
        LanguageScope objLanguage(nLanguage);
        // These rows give total 4, pending 3, major 1, minor 1 and tip 2, so no counter in the
        // picture is zero.
        WriteAlarmDb({Row("Major", "YES", "NO"), Row("Minor", "YES", "YES"), Row("Tip", "NO", "NO"),
                      Row("Tip", "YES", "NO")});
        CAlarmWin objWin;
        objWin.resize(360, 200);
        // The picture is saved before the widths are checked, so it exists even when one of those
        // checks fails.
        QVERIFY(!SaveScreenshot(&objWin, QStringLiteral("alarms"), QStringLiteral("alarmwin")).isEmpty());
        // The counters share the panel evenly and none is squeezed out.
        QVERIFY(objWin.TotalButton()->width() > 100);
        QCOMPARE(objWin.MajorButton()->width(), objWin.TipButton()->width());
    }
}

// The window consists of widgets, so this test needs a full QApplication.
QTEST_MAIN(TestAlarmWin)
#include "tst_alarmwin.moc"
