/*
 * Drives the Lua script dialog the way a user does, and tests its text field and syntax
 * highlighter on their own as well. A script goes into the dialog's constructor, a click on a
 * button starts a test run in a separate host process, and the outcome is read back from the
 * dialog's label, its visibility and its buttons. Since scripts run in child processes, their
 * processor time and their ending are read from the kernel's records of this process's children.
 * The host program has to be set before the first test run, and a run has to be over before its
 * result is read.
 */
#include "app/msgtable.h"
#include "flow/dlgluascriptinput.h"
#include "flow/kvautoindentplainedit.h"
#include "flow/luahostpool.h"
#include "flow/luahostprocess.h"
#include "flow/luasyntaxhighlighter.h"
#include "support/buildtree.h"
#include "support/gui/guitestenv.h"
#include "support/gui/screenshot.h"
#include "support/hostileluascripts.h"
#include "support/languagescope.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include <sys/resource.h>
#include <sys/wait.h>

namespace {

// Goes by the text a button shows at this moment, so a button whose text changes during a run is
// found only under its present one. Gives null if no button shows the text.
QPushButton *FindButton(QDialog &dlg, int nMsg)
{
    for (QPushButton *pButton : dlg.findChildren<QPushButton *>())
        if (pButton->text() == GetMsgText(nMsg))
            return pButton;
    return nullptr;
}

QString ResultText(QDialog &dlg)
{
    // An unnamed search takes the first label it meets, so this reads the result only as long as
    // the result label is the one met first.
    return dlg.findChild<QLabel *>()->text();
}

// Clicks the button (Pre-Test or OK) and waits, the window going on, until
// the test run it starts has ended.
void RunCheck(CDlgLuaScriptInput &dlg, int nMsg, int nWaitMs = 120000)
{
    QPushButton *pButton = FindButton(dlg, nMsg);
    // The check macros return from this helper only: the calling test goes on after a failure
    // here, with the failure already recorded.
    QVERIFY(pButton);
    pButton->click();
    // Events are handled between the looks, which a bare loop would not do. If the check is
    // already over when click() returns, the first look passes.
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.IsChecking(), nWaitMs);
}

// The format the highlighter left at one character of a block.
QTextCharFormat FormatAt(const QTextBlock &block, int nPos)
{
    // A syntax highlighter keeps its formats in the block's layout, not in the document's own
    // character formats, so a text cursor would not show them.
    const QVector<QTextLayout::FormatRange> vecRanges = block.layout()->formats();
    QTextCharFormat fmt;
    // Ranges are half open: start 4 with length 2 covers positions 4 and 5. Where several cover
    // the position the last one counts, and where none does the format stays empty, without a
    // foreground.
    for (const QTextLayout::FormatRange &range : vecRanges)
        if (nPos >= range.start && nPos < range.start + range.length)
            fmt = range.format;
    return fmt;
}

// The processor time the test runs' script hosts used, from the kernel's
// count of the reaped children of this process: the budget is processor
// time, whatever the clock does on a loaded machine.
class HostCpuMeter
{
public:
    // The kernel's count grows over the whole life of this process, so the hosts of earlier tests
    // are in it already. The value at the start is taken off later; make the meter before the run
    // it is to measure.
    HostCpuMeter() { m_nStartMs = ChildrenCpuMs(); }
    // Waits until no ended host is left to reap, then tells the time used.
    qint64 usedMs() const
    {
        (void)QTest::qWaitFor([] {
            // WNOWAIT only looks and leaves the exit status for the owner of the process to
            // collect; taking it here would rob that owner. A result other than 0 means that no
            // child exists, and si_pid 0 that children exist but none has ended. WNOHANG keeps the
            // look from blocking.
            siginfo_t stInfo{};
            return ::waitid(P_ALL, 0, &stInfo, WEXITED | WNOHANG | WNOWAIT) != 0 || stInfo.si_pid == 0;
        });
        // A child's time enters the count only when it is reaped, hence the wait before this. If
        // the wait runs out, the time counted so far is given.
        return ChildrenCpuMs() - m_nStartMs;
    }

private:
    static qint64 ChildrenCpuMs()
    {
        rusage stUsage{};
        ::getrusage(RUSAGE_CHILDREN, &stUsage);
        // User and system time are added, seconds and microseconds apart. With 1 s 600000 us of
        // user time and 0 s 500000 us of system time this gives 1000 + 1100 = 2100 ms.
        return (qint64(stUsage.ru_utime.tv_sec) + stUsage.ru_stime.tv_sec) * 1000
            + (stUsage.ru_utime.tv_usec + stUsage.ru_stime.tv_usec) / 1000;
    }
    qint64 m_nStartMs = 0;
};

// The script hosts this process runs now (zombies not counted).
int RunningHosts()
{
    // Counts the direct children of this process whatever program they run, so the number means
    // script hosts only while the tests start nothing else.
    int nRunning = 0;
    const QByteArray objSelf = QByteArray::number(qint64(::getpid()));
    for (const QString &strEntry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile objStat("/proc/" + strEntry + "/stat");
        // Entries of /proc that are no process have no such file to read, and a process may end
        // between the listing and this line; both are passed over.
        if (!objStat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray objLine = objStat.readAll();
        // The program name stands in brackets and may itself hold blanks or brackets, so the split
        // starts behind the last one. From "12 (a) b) S 77 1" remains "S 77 1": field 0 is the
        // state, field 1 the parent's id.
        const QList<QByteArray> lstFields = objLine.mid(objLine.lastIndexOf(')') + 2).split(' ');
        // A process that ended after the file was opened can leave an empty line, which splits
        // into a single field; the size check keeps field 1 from being read then.
        nRunning += lstFields.size() > 1 && lstFields.at(1) == objSelf && lstFields.at(0) != "Z" ? 1 : 0;
    }
    return nRunning;
}

// A test run ends within its processor-time budget and grace; what is left
// covers the host's start, its watchdog's look interval and a busy machine
// that answers the watchdog late.
constexpr qint64 RUN_CPU_BOUND_MS = CDlgLuaScriptInput::PRETEST_TIME_BUDGET_MS + CLuaHostProcess::OVERDUE_GRACE_MS + 900;
// On the clock a host that gets little of a loaded processor may take much
// longer, but never longer than the stall bound that ends a host which does
// not move on.
constexpr qint64 RUN_CLOCK_BOUND_MS =
    qint64(CLuaHostProcess::STALL_FACTOR) * (CDlgLuaScriptInput::PRETEST_TIME_BUDGET_MS + CLuaHostProcess::OVERDUE_GRACE_MS)
    + 3000;

} // namespace

// Qt Test runs the private slots as tests, and a slot with the ending _data fills the table whose
// rows its namesake is run with. The names and types in QFETCH must match the columns added there.
// The tests build their own dialogs and editors; what they share is the host program and this
// process's children.
class TestLuaEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InitGuiTestLook();
        // Has to come before the first test run, so that the runs start the host from the build
        // tree.
        CLuaHostPool::SetHostProgram(buildtree::LuaHost());
    }

    void baseScriptIsTheTemplate()
    {
        const QString strBase = CDlgLuaScriptInput::BaseScript();
        // The length pins the lines between the two ends checked below: 51 characters up to the
        // end of the function line, 8 lines "    Y1 = 0;" of 12 each with their line breaks, 1 for
        // the blank line, 42 for the return line and 3 for "end" make 193.
        QCOMPARE(strBase.size(), 193);
        QVERIFY(strBase.startsWith(QStringLiteral("\nfunction MainProc(X1, X2, X3, X4, X5, X6, X7, X8)\n    Y1 = 0;\n")));
        QVERIFY(strBase.endsWith(QStringLiteral("    Y8 = 0;\n\n    return Y1, Y2, Y3, Y4, Y5, Y6, Y7, Y8\nend")));
    }

    void editorOpensWithScriptOrTemplate_data()
    {
        QTest::addColumn<QString>("strGiven");
        QTest::addColumn<QString>("strShown");
        QTest::newRow("empty shows the template") << QString() << CDlgLuaScriptInput::BaseScript();
        // The tab and the closing line break are there to show that nothing is trimmed or
        // converted on the way in and out.
        QTest::newRow("script unchanged") << QStringLiteral("function MainProc(a)\n\treturn 1\nend\n")
                                          << QStringLiteral("function MainProc(a)\n\treturn 1\nend\n");
    }
    void editorOpensWithScriptOrTemplate()
    {
        QFETCH(QString, strGiven);
        QFETCH(QString, strShown);
        CDlgLuaScriptInput dlg(strGiven);
        QCOMPARE(dlg.GetScriptText(), strShown);
    }

    void addMainAppendsTemplateEachTime()
    {
        CDlgLuaScriptInput dlg(QStringLiteral("-- mine"));
        QPushButton *pAdd = FindButton(dlg, 1091);
        QVERIFY(pAdd);
        pAdd->click();
        pAdd->click();
        const QString strBase = CDlgLuaScriptInput::BaseScript();
        // The given text has no line break at its end, so one is put before the template at both
        // clicks. The template starts with a line break of its own, which leaves a blank line: 7 +
        // 1 + 193 + 1 + 193 = 395 characters.
        QCOMPARE(dlg.GetScriptText(), QStringLiteral("-- mine\n") + strBase + QLatin1Char('\n') + strBase);
    }

    // Pre-Test and OK: only a passing script closes the dialog, and a
    // runaway or refused script leaves it open with the engine's message.
    void preTestAndConfirm_data()
    {
        QTest::addColumn<QString>("strScript");
        // Any text starts with the empty text, so a row that gives QString() here asks only that
        // the result is not "OK"; bAccepted decides it.
        QTest::addColumn<QString>("strResultStart");
        QTest::addColumn<bool>("bAccepted");
        QTest::newRow("template") << QString() << QStringLiteral("OK") << true;
        // Lua does not raise an error when a number is divided by zero, so such a script has to
        // pass.
        QTest::newRow("division by X1-1 is infinity")
            << QStringLiteral("function MainProc(X1,X2,X3,X4,X5,X6,X7,X8)\n  return 1/(X1-1),0,0,0,0,0,0,0\nend")
            << QStringLiteral("OK") << true;
        // The comment never runs and the rest is the template, which passes alone. The refusal
        // therefore comes from the script's text, not from what it does.
        QTest::newRow("os.execute even in a comment")
            << QStringLiteral("-- os.execute\n") + CDlgLuaScriptInput::BaseScript()
            << QStringLiteral("The script contains dangerous code: ") << false;
        QTest::newRow("syntax error") << QStringLiteral("function MainProc(") << QString() << false;
        QTest::newRow("endless loop in MainProc")
            << QStringLiteral("function MainProc(X1,X2,X3,X4,X5,X6,X7,X8)\n  while true do end\nend") << QString()
            << false;
        // This loop runs while the script is loaded, before any MainProc could be defined or
        // called.
        QTest::newRow("endless loop in the main chunk") << QStringLiteral("while true do end") << QString() << false;
        // Escape and "Lua" are how a precompiled chunk begins. The hex escape ends before the L,
        // which is no hex digit.
        QTest::newRow("binary chunk") << QStringLiteral("\x1bLua") << QString() << false;
        // The template begins with a line break, which ends the long comment, so this would be a
        // valid script but for its size: 3 + 1048576 + 193 = 1048772 characters, over the 1048576
        // of a megabyte.
        QTest::newRow("script over a megabyte")
            << QStringLiteral("-- ") + QString(1024 * 1024, QLatin1Char('x')) + CDlgLuaScriptInput::BaseScript()
            << GetMsgText(1158) << false;
    }
    void preTestAndConfirm()
    {
        QFETCH(QString, strScript);
        QFETCH(QString, strResultStart);
        QFETCH(bool, bAccepted);
        CDlgLuaScriptInput dlg(strScript);
        dlg.show();
        QElapsedTimer timer;
        timer.start();
        // Made before the first click and read after the second run, so it covers the hosts of
        // both.
        const HostCpuMeter objCpu;
        RunCheck(dlg, 1090);
        const QString strPreTest = ResultText(dlg);
        QVERIFY(strPreTest.startsWith(strResultStart));
        // Exactly "OK" is demanded for a pass, as a message that merely starts with it would
        // satisfy the check above.
        QCOMPARE(strPreTest == QLatin1String("OK"), bAccepted);
        // OK tests the script again instead of relying on the Pre-Test before it. A failing script
        // has to leave the dialog open with the same text in the label, which the next three
        // checks look at.
        RunCheck(dlg, 3);
        QCOMPARE(dlg.result() == QDialog::Accepted, bAccepted);
        QCOMPARE(dlg.isVisible(), !bAccepted);
        QCOMPARE(ResultText(dlg), strPreTest);
        // Both runs together stay within two test budgets.
        const qint64 nCpuMs = objCpu.usedMs();
        QVERIFY2(nCpuMs < 2 * RUN_CPU_BOUND_MS, qPrintable(QString::number(nCpuMs)));
        QVERIFY2(timer.elapsed() < 2 * RUN_CLOCK_BOUND_MS, qPrintable(QString::number(timer.elapsed())));
    }

    // What no hook reaches, in the test run's load, call or closing, ends
    // the test run after its budget with the engine's message.
    void preTestOfHostileScriptShowsWhyItFailed_data()
    {
        QTest::addColumn<QString>("strScript");
        // The result label's text starts with one of these.
        QTest::addColumn<QStringList>("lstResultStarts");
        // An unknown name gives an empty script, which the test refuses at its start. Without that
        // check the dialog would show its template, and a renamed script would go untested.
        const auto script = [](const QString &strName) {
            for (const HOSTILE_LUA_SCRIPT_S &stScript : HostileLuaScripts())
                if (strName == QLatin1String(stScript.pName))
                    return stScript.strScript;
            return QString();
        };
        // The message ends with the budget in milliseconds, so a row with this start fails if the
        // run was ended for some other reason.
        const QString strStopped = GetMsgText(1150) + QString::number(CDlgLuaScriptInput::PRETEST_TIME_BUDGET_MS);
#ifdef KORVANT_SANITIZED_BUILD
        // A sanitizer catches the overflow itself and ends the host its own way.
        const QString strSegv = GetMsgText(1151);
#else
        const QString strSegv = GetMsgText(1151) + GetMsgText(1159) + "SIGSEGV";
#endif
        // The loop starts only when the state is closed, after load and call are done, and it is
        // reported by a message of its own rather than by strStopped.
        QTest::newRow("finalizer that loops when the state is closed")
            << script("finalizer that loops when the state is closed") << QStringList{GetMsgText(1137)};
        QTest::newRow("finalizer that loops in a collection during the call")
            << script("finalizer that loops in a collection during the call") << QStringList{strStopped};
        // Repeating a text of no length takes no memory, so only the time budget can end this
        // call.
        QTest::newRow("string.rep in MainProc") << script("string.rep of the empty text 1e12 times") << QStringList{strStopped};
        // There is no b in the text, so the matcher tries the ways to share up to 20000 letters
        // among five lazy items, all inside one library call. Standing before the template, it
        // runs during the load.
        QTest::newRow("string.find backtracking in the main chunk")
            << QStringLiteral("string.find(string.rep('a', 20000), '.-.-.-.-.-b')\n") + CDlgLuaScriptInput::BaseScript()
            << QStringList{strStopped};
        // The stack outgrows the test's memory, or Lua's stack limit comes
        // first where the host has no system limit (a sanitizer build).
        QTest::newRow("deep recursion") << script("deep recursion")
                                        << QStringList{"not enough memory", "[string "};
        // The fault kills the host process and not this one, which is why the label can name the
        // signal.
        QTest::newRow("library fault in MainProc")
            << script("string.gmatch called again after a pattern too complex") << QStringList{strSegv};
        QTest::newRow("library fault in the main chunk")
            << LuaGmatchFault() + QLatin1Char('\n') + CDlgLuaScriptInput::BaseScript() << QStringList{strSegv};
        // Reaching the memory limit inside a finalizer does not fail the run: this row expects a
        // pass.
        QTest::newRow("finalizer that allocates up to the memory limit")
            << script("finalizer that allocates up to the memory limit") << QStringList{"OK"};
    }
    void preTestOfHostileScriptShowsWhyItFailed()
    {
        QFETCH(QString, strScript);
        QFETCH(QStringList, lstResultStarts);
        QVERIFY(!strScript.isEmpty());
        CDlgLuaScriptInput dlg(strScript);
        dlg.show();
        QElapsedTimer timer;
        timer.start();
        const HostCpuMeter objCpu;
        RunCheck(dlg, 1090);
        const QString strResult = ResultText(dlg);
        QVERIFY2(std::any_of(lstResultStarts.cbegin(), lstResultStarts.cend(),
                             [&](const QString &strStart) { return strResult.startsWith(strStart); }),
                 qPrintable(strResult));
        const qint64 nCpuMs = objCpu.usedMs();
        QVERIFY2(nCpuMs < RUN_CPU_BOUND_MS, qPrintable(QString::number(nCpuMs)));
        QVERIFY2(timer.elapsed() < RUN_CLOCK_BOUND_MS, qPrintable(QString::number(timer.elapsed())));
        // Pre-Test leaves the dialog open even where the script passes, as in the row that expects
        // "OK".
        QVERIFY(dlg.isVisible());
    }

    // The test run goes on while the window does: a click returns at once,
    // the script cannot be changed meanwhile, and Stop Test (or closing the
    // dialog) ends the run and its host at once.
    void preTestRunsWhileTheWindowGoesOn_data()
    {
        QTest::addColumn<bool>("bCloseDialog");
        QTest::newRow("Stop Test") << false;
        QTest::newRow("Cancel closes the dialog") << true;
    }
    void preTestRunsWhileTheWindowGoesOn()
    {
        QFETCH(bool, bCloseDialog);
        // The run has to last longer than the wait of 400 ms below, so the script must not end by
        // itself.
        CDlgLuaScriptInput dlg(QStringLiteral("function MainProc(X1,X2,X3,X4,X5,X6,X7,X8)\n  while true do end\nend"));
        dlg.show();
        QElapsedTimer objClock;
        objClock.start();
        // Clicked directly, since RunCheck would wait for the run to end.
        FindButton(dlg, 1090)->click();
        QVERIFY2(objClock.elapsed() < 1000, qPrintable(QString::number(objClock.elapsed())));
        QVERIFY(dlg.IsChecking());
        QCOMPARE(ResultText(dlg), GetMsgText(1166));
        // Were the text editable or OK enabled during the run, the script taken over could differ
        // from the one being tested.
        QVERIFY(dlg.findChild<CKvAutoIndentPlainEdit *>()->isReadOnly());
        QVERIFY(!FindButton(dlg, 3)->isEnabled());
        // The window's events go on: a timer of 20 ms fires again and again.
        int nTicks = 0;
        QTimer objTick;
        connect(&objTick, &QTimer::timeout, [&nTicks] { ++nTicks; });
        objTick.start(20);
        QTest::qWait(400);
        // In 400 ms a timer of 20 ms can fire about 20 times; asking for 5 leaves room for a busy
        // machine, yet a blocked window would give none.
        QVERIFY2(nTicks >= 5, qPrintable(QString::number(nTicks)));
        QVERIFY(dlg.IsChecking());
        // Hosts of earlier tests would be counted too, so this also needs them gone by now.
        QCOMPARE(RunningHosts(), 1);

        // Started anew so that the bound at the end measures the stop alone, not the wait before
        // it.
        objClock.restart();
        if (bCloseDialog) {
            FindButton(dlg, 4)->click();
            QVERIFY(!dlg.isVisible());
        } else {
            FindButton(dlg, 1165)->click();
            QCOMPARE(ResultText(dlg), GetMsgText(1167));
            QVERIFY(!dlg.findChild<CKvAutoIndentPlainEdit *>()->isReadOnly());
            // The stop button's text has given way to that of Pre-Test, so a new run can be
            // started.
            QVERIFY(FindButton(dlg, 1090));
        }
        // Checked without handling events in between: both ways must end the check within the
        // click itself.
        QVERIFY(!dlg.IsChecking());
        // The host process ends a little later, so it is polled for. The wait is longer than the
        // bound of 1000 ms below, so a host that ends late is reported with the time it took.
        QTRY_COMPARE_WITH_TIMEOUT(RunningHosts(), 0, 2000);
        QVERIFY2(objClock.elapsed() < 1000, qPrintable(QString::number(objClock.elapsed())));
    }

    void returnKeepsLeadingBlanksAndTabs_data()
    {
        QTest::addColumn<QString>("strLine");
        QTest::addColumn<QString>("strIndent");
        QTest::newRow("tab and two blanks") << QStringLiteral("\t  x = 1") << QStringLiteral("\t  ");
        QTest::newRow("four blanks") << QStringLiteral("    y = 2") << QStringLiteral("    ");
        QTest::newRow("no indent") << QStringLiteral("z = 3") << QString();
        // The whole line counts as its indent here, as nothing else follows the blanks.
        QTest::newRow("blank-only line") << QStringLiteral("  ") << QStringLiteral("  ");
    }
    void returnKeepsLeadingBlanksAndTabs()
    {
        QFETCH(QString, strLine);
        QFETCH(QString, strIndent);
        CKvAutoIndentPlainEdit edit;
        edit.setPlainText(strLine);
        // After setPlainText the cursor stands at the start, where Return would push the line down
        // instead of opening a new one below it.
        edit.moveCursor(QTextCursor::End);
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.toPlainText(), strLine + QLatin1Char('\n') + strIndent);
        // The keypad's Enter is pressed on a line that holds nothing but the indent, which has to
        // be passed on once more.
        QTest::keyClick(&edit, Qt::Key_Enter);
        QCOMPARE(edit.toPlainText(), strLine + QLatin1Char('\n') + strIndent + QLatin1Char('\n') + strIndent);
    }

    void tabInsertsATab()
    {
        // The key has to reach the text as a character and not move the focus.
        CKvAutoIndentPlainEdit edit;
        QTest::keyClick(&edit, Qt::Key_Tab);
        QCOMPARE(edit.toPlainText(), QStringLiteral("\t"));
    }

    // Colour at one position of one block; later rules win where they overlap.
    void highlighterColours_data()
    {
        QTest::addColumn<QString>("strText");
        QTest::addColumn<int>("nBlock");
        QTest::addColumn<QString>("strAt");
        QTest::addColumn<int>("nColor");
        QTest::addColumn<bool>("bItalic");
        // The state the block is left in: 1 if a long comment is still open at its end, so that
        // the next block starts inside it, otherwise 0.
        QTest::addColumn<int>("nState");

        QTest::newRow("entry name") << QStringLiteral("Y1 = X8") << 0 << QStringLiteral("X8") << int(Qt::darkGreen)
                                    << false << 0;
        QTest::newRow("keyword") << QStringLiteral("local a") << 0 << QStringLiteral("local") << int(Qt::darkBlue)
                                 << false << 0;
        // Black stands for no colour at all: the test then checks that no foreground was set.
        QTest::newRow("X9 is no entry") << QStringLiteral("X9 = 1") << 0 << QStringLiteral("X9") << int(Qt::black)
                                        << false << 0;
        QTest::newRow("line comment") << QStringLiteral("a = b -- note") << 0 << QStringLiteral("note")
                                      << int(Qt::darkGreen) << true << 0;
        // The number's format replaces that of the comment as a whole, so the italic goes along
        // with the green.
        QTest::newRow("number inside a comment") << QStringLiteral("-- 42 here") << 0 << QStringLiteral("42")
                                                 << int(Qt::darkCyan) << false << 0;
        QTest::newRow("call inside a comment") << QStringLiteral("-- see foo(1)") << 0 << QStringLiteral("foo")
                                               << int(Qt::darkRed) << false << 0;
        // The two hyphens start a comment at position 6 that runs to the end of the line. The
        // string, positions 4 to 9, is coloured over it afterwards, so b at 8 is magenta while
        // "tail" at 11 in the next row stays green.
        QTest::newRow("string with two hyphens") << QStringLiteral("s = 'a--b' tail") << 0 << QStringLiteral("b'")
                                                 << int(Qt::darkMagenta) << false << 0;
        QTest::newRow("after the string stays comment") << QStringLiteral("s = 'a--b' tail") << 0
                                                        << QStringLiteral("tail") << int(Qt::darkGreen) << true << 0;
        QTest::newRow("double-quoted string") << QStringLiteral("s = \"abc\"") << 0 << QStringLiteral("abc")
                                              << int(Qt::darkMagenta) << false << 0;
        QTest::newRow("decimal number") << QStringLiteral("a = 3.25") << 0 << QStringLiteral("25")
                                        << int(Qt::darkCyan) << false << 0;
        // A word directly before an opening bracket is coloured as a call, and that wins over the
        // keyword's colour.
        QTest::newRow("anonymous function is a call") << QStringLiteral("f = function(a) end") << 0
                                                      << QStringLiteral("function") << int(Qt::darkRed) << false << 0;
        QTest::newRow("open comment ends inside") << QStringLiteral("a = 1 --[[ start") << 0
                                                  << QStringLiteral("start") << int(Qt::darkGreen) << true << 1;
        // Inside a long comment the keyword loses its colour, unlike the number in a line comment
        // above. The block has no opening mark of its own; it knows of the comment only from the
        // state of the block before.
        QTest::newRow("next block stays comment") << QStringLiteral("--[[ start\nlocal x = 5\nend ]] b = 2") << 1
                                                  << QStringLiteral("local") << int(Qt::darkGreen) << true << 1;
        QTest::newRow("closing block ends comment") << QStringLiteral("--[[ start\nx\ny ]] b = 2") << 2
                                                    << QStringLiteral("y") << int(Qt::darkGreen) << true << 0;
        // Colouring as a comment has to stop right behind the closing brackets and not at the end
        // of the block.
        QTest::newRow("code after the close") << QStringLiteral("--[[ start\nx\ny ]] while") << 2
                                              << QStringLiteral("while") << int(Qt::darkBlue) << false << 0;
        QTest::newRow("closed on one line") << QStringLiteral("--[[ a ]] local") << 0 << QStringLiteral("a")
                                            << int(Qt::darkGreen) << true << 0;
        // The search for an opening has to go on behind a closed comment, or the state would be
        // left at 0 and the next block be taken for code.
        QTest::newRow("second opening on one line") << QStringLiteral("--[[ a ]] b --[[ c") << 0
                                                    << QStringLiteral("c") << int(Qt::darkGreen) << true << 1;
    }
    void highlighterColours()
    {
        QFETCH(QString, strText);
        QFETCH(int, nBlock);
        QFETCH(QString, strAt);
        QFETCH(int, nColor);
        QFETCH(bool, bItalic);
        QFETCH(int, nState);

        QTextDocument doc;
        doc.setPlainText(strText);
        LuaSyntaxHighlighter highlighter(&doc);
        // On its own the highlighter does its first pass only later, from the event loop, which
        // this test does not run. Without this call there would be no formats to read.
        highlighter.rehighlight();
        const QTextBlock block = doc.findBlockByNumber(nBlock);
        // Takes the last occurrence in the block; a text that is not there gives -1 and fails the
        // row instead of reading a wrong place.
        const int nPos = block.text().lastIndexOf(strAt);
        QVERIFY(nPos >= 0);
        const QTextCharFormat fmt = FormatAt(block, nPos);
        const QColor expected = nColor == int(Qt::black) ? QColor() : QColor(Qt::GlobalColor(nColor));
        if (expected.isValid())
            QCOMPARE(fmt.foreground().color(), expected);
        else
            QVERIFY(!fmt.hasProperty(QTextFormat::ForegroundBrush));
        QCOMPARE(fmt.fontItalic(), bItalic);
        QCOMPARE(block.userState(), nState);
    }

    void screenshotOfTheEditor_data()
    {
        QTest::addColumn<int>("nLanguage");
        QTest::newRow("zh") << 0;
        QTest::newRow("en") << 1;
    }
    void screenshotOfTheEditor()
    {
        QFETCH(int, nLanguage);
        // Has to stand before the dialog, so that the dialog's texts and those RunCheck looks for
        // come from the same language.
        LanguageScope language(nLanguage);
        // Shows the colouring cases together: a comment over two lines, a line comment, a string
        // with two hyphens, numbers, keywords and a call.
        CDlgLuaScriptInput dlg(QStringLiteral("--[[ Scales the first input\n   and counts the calls ]]\n"
                                              "local nCalls = 0\n"
                                              "function MainProc(X1, X2, X3, X4, X5, X6, X7, X8)\n"
                                              "    nCalls = nCalls + 1 -- one more call\n"
                                              "    local s = 'gain--x'\n"
                                              "    Y1 = math.floor(X1 * 2.5)\n"
                                              "    Y2 = nCalls\n"
                                              "    return Y1, Y2, 0, 0, 0, 0, 0, 0\n"
                                              "end"));
        dlg.resize(800, 600);
        dlg.show();
        RunCheck(dlg, 1090);
        QCOMPARE(ResultText(dlg), QStringLiteral("OK"));
        // Every button whole in its language ("添加Main函数" is the longest).
        for (const QPushButton *pButton : dlg.findChildren<QPushButton *>())
            QVERIFY2(pButton->width() >= pButton->sizeHint().width(), qPrintable(pButton->text()));
        // An empty return value means that no picture was saved.
        QVERIFY(!SaveScreenshot(&dlg, QStringLiteral("flow"), QStringLiteral("lua-script-editor")).isEmpty());
    }
};

// Makes the main function with the application object that widgets need. The include after it
// brings in the meta-object code of the class, which is declared in this source file and not in a
// header.
QTEST_MAIN(TestLuaEditor)
#include "tst_luaeditor.moc"
