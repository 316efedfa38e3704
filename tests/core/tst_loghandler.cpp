/*
 * Logs through the real message handler into a temporary folder and reads the month files back, so
 * what is checked is the bytes on disk. Around each test and each data row, init() makes a fresh
 * folder, freezes the clock and installs the handler, and cleanup() undoes it. The log switch, the
 * clock source, the log folder and the installed handler are program-wide, so a test that changes
 * one of them leans on that pair. Tests about time swap the clock instead of waiting. Writer
 * threads put the handler under concurrent use and termination, and a helper process takes the
 * fatal message, which ends whatever program raises it.
 */
#include "app/clock.h"
#include "app/loghandler.h"
#include "app/syspara.h"
#include "support/buildtree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <pthread.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// The last second of January; February() is the second right after it. Swapping one clock for the
// other crosses the month boundary without any waiting.
QDateTime January()
{
    return QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59));
}

QDateTime February()
{
    return QDateTime(QDate(2024, 2, 1), QTime(0, 0, 0));
}

// A clock that logs while the handler asks it for the time.
QDateTime LoggingClock()
{
    // This message is raised while the handler is still busy with another one. A handler that took
    // it would ask the clock again, and so on without end.
    qDebug("asked for the time");
    return January();
}

// A clock the test moves by hand.
QDateTime s_objMovableNow;

QDateTime MovableClock()
{
    return s_objMovableNow;
}

// Splits at newlines only, so a raw newline inside a message shows up as one line too many. The
// piece after the final newline is dropped. A file that cannot be opened and an empty file both
// give an empty list.
QStringList ReadLines(const QString &strPath)
{
    QFile objFile(strPath);
    if (!objFile.open(QIODevice::ReadOnly))
        return {};
    const QString strText = QString::fromUtf8(objFile.readAll());
    QStringList objLines = strText.split('\n');
    if (objLines.last().isEmpty())
        objLines.removeLast();
    return objLines;
}

// Logs numbered lines; one made to wait for its terminate does so once
// they are written.
class CLogWriter : public QThread
{
public:
    // The default padding of 150 is the length that the pattern in
    // manyThreadsAcrossMonthChangeWriteWholeLines() demands; change both together.
    CLogWriter(int nWriter, int nLines, int nPadSize = 150, bool bWaitForTerminate = false)
        : m_nWriter(nWriter), m_nLines(nLines), m_nPadSize(nPadSize), m_bWaitForTerminate(bWaitForTerminate)
    {
    }

    // Asked from the test's thread while run() is still going, hence the atomic flag.
    bool AllWritten() const { return m_bAllWritten.load(); }

protected:
    void run() override
    {
        const QByteArray objPad(m_nPadSize, 'x');
        for (int i = 0; i < m_nLines; ++i) {
            // Writer and line number make each text unique, so no line can be folded away as a
            // repeat and a missing or doubled one can be told.
            qDebug("W%d L%d %s", m_nWriter, i, objPad.constData());
            // Outside the log's own write, the one place a terminate can land.
            pthread_testcancel();
        }
        m_bAllWritten.store(true);
        // A terminate that found the thread ending (where a cancel cannot
        // unwind) would end the whole test program.
        while (m_bWaitForTerminate)
            QThread::msleep(5);
    }

private:
    int m_nWriter;
    int m_nLines;
    int m_nPadSize;
    bool m_bWaitForTerminate;
    std::atomic<bool> m_bAllWritten{false};
};

} // namespace

class LogHandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void messageBecomesOneLineOfTheMonthFile_data();
    void messageBecomesOneLineOfTheMonthFile();
    void firstMessageOfNewMonthGoesToNewFile();
    void controlCharactersAreEscaped_data();
    void controlCharactersAreEscaped();
    void fullFileMovesAsideAndTheNewestFiveAreKept();
    void noFileIsCreatedWhileLoggingIsOff();
    void unopenableFileLosesOnlyThatMessage();
    void messageRaisedInsideHandlerDoesNotReenter();
    void repeatedLineIsWrittenOnceASecondWithItsCount();
    void manyThreadsAcrossMonthChangeWriteWholeLines();
    void terminatedWriterLeavesLogUsable();
    void fatalMessageEndsProgramWithoutLine_data();
    void fatalMessageEndsProgramWithoutLine();

private:
    // The month is year and month without a separator, so January 2024 is "202401".
    QString LogPath(const QString &strMonth) const
    {
        return m_pDir->path() + "/log_file/Korvant_Log_" + strMonth + ".txt";
    }

    std::unique_ptr<QTemporaryDir> m_pDir;
    // The handler that was installed before init(); cleanup() puts it back so that later output
    // goes where it went before.
    QtMessageHandler m_pPrevHandler = nullptr;
};

// A text from outside (a broker's, a peer's, a script's) stays inside its
// own line, whatever characters it holds.
void LogHandlerTest::controlCharactersAreEscaped_data()
{
    QTest::addColumn<QString>("strMsg");
    QTest::addColumn<QString>("strLine");
    QTest::newRow("a line forged after a newline")
        << "Mqtt Write Failed: x\n2024-01-31 23:59:59::Startup Finished"
        << "Mqtt Write Failed: x\\n2024-01-31 23:59:59::Startup Finished";
    QTest::newRow("carriage return and tab") << "a\rb\tc" << "a\\rb\\tc";
    // Characters without a short escape are expected as \x and two hex digits, here 1b.
    QTest::newRow("terminal escape") << "\x1b[2Jred" << "\\x1b[2Jred";
    QTest::newRow("zero, DEL and a C1 control")
        << QString("a") + QChar(0) + "b" + QChar(0x7f) + "c" + QChar(0x85) + "d" << "a\\x00b\\x7fc\\x85d";
    QTest::newRow("unicode line separator") << QString("a") + QChar(0x2028) + "b" << "a\\u2028b";
    // A backslash is not doubled, so a log line cannot tell an escaped newline from a backslash
    // and an n that were in the message.
    QTest::newRow("plain text untouched") << QString::fromUtf8("温度 \\ %1") << QString::fromUtf8("温度 \\ %1");
}

void LogHandlerTest::controlCharactersAreEscaped()
{
    QFETCH(QString, strMsg);
    QFETCH(QString, strLine);
    // Without noquote() QDebug would put the text in quotes and escape it itself, and the
    // handler's own escaping would go untested.
    qDebug().noquote() << strMsg;
    QCOMPARE(ReadLines(LogPath("202401")), QStringList{"2024-01-31 23:59:59::" + strLine});
}

// A file that would pass its size moves aside with a number, the ones
// before it move on, and of all the files the newest five stay, across
// months too.
void LogHandlerTest::fullFileMovesAsideAndTheNewestFiveAreKept()
{
    constexpr qint64 LIMIT = 1000;
    SetLogFileLimit(LIMIT);
    // Runs on a failed check too, so the small limit does not reach the tests that follow.
    auto objRestore = qScopeGuard([] { SetLogFileLimit(0); });
    const auto log = [](int nFrom, int nTo) {
        for (int i = nFrom; i < nTo; ++i)
            qDebug("line %05d ......................", i);
    };
    // At 18 lines a file, 200 lines fill eleven files and put 2 lines in a twelfth, far more than
    // the five that may stay.
    log(0, 200);
    const QDir objDir(m_pDir->path() + "/log_file");
    // In name order ".1.txt" comes before ".txt", because a digit sorts before a letter; the
    // current file is therefore last.
    QCOMPARE(objDir.entryList(QDir::Files, QDir::Name),
             (QStringList{"Korvant_Log_202401.1.txt", "Korvant_Log_202401.2.txt", "Korvant_Log_202401.3.txt",
                          "Korvant_Log_202401.4.txt", "Korvant_Log_202401.txt"}));
    // The newest lines, in order, none lost among the files kept.
    QStringList lstLines;
    for (const QString &strName : {".4.txt", ".3.txt", ".2.txt", ".1.txt", ".txt"}) {
        QVERIFY(QFileInfo(objDir.filePath("Korvant_Log_202401" + QString(strName))).size() <= LIMIT);
        lstLines += ReadLines(objDir.filePath("Korvant_Log_202401" + QString(strName)));
    }
    // 55 bytes a line: 18 lines in each full file.
    const int nKept = 4 * int(LIMIT / 55) + 200 % int(LIMIT / 55);
    // 4 full files of 18 lines and 2 lines in the current one make 74, so the first line kept is
    // number 126. Number 4 is the oldest file, which is why the loop above reads from 4 down to
    // the unnumbered one.
    QCOMPARE(lstLines.size(), nKept);
    for (int i = 0; i < lstLines.size(); ++i)
        QCOMPARE(lstLines.at(i),
                 QString("2024-01-31 23:59:59::line %1 ......................").arg(200 - nKept + i, 5, 10, QChar('0')));

    // The 30 new lines make one full February file of 18 and a current one of 12. These two push
    // out the oldest two of January, numbers 4 and 3.
    SetClockSource(February);
    log(200, 230);
    QCOMPARE(objDir.entryList(QDir::Files, QDir::Name),
             (QStringList{"Korvant_Log_202401.1.txt", "Korvant_Log_202401.2.txt", "Korvant_Log_202401.txt",
                          "Korvant_Log_202402.1.txt", "Korvant_Log_202402.txt"}));
    QCOMPARE(ReadLines(LogPath("202402")).size(), 30 % int(LIMIT / 55));
}

void LogHandlerTest::init()
{
    // The folder, the clock and the switch are set before the handler goes in, so the first
    // message it gets already finds them in place.
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    QVERIFY(QDir(m_pDir->path()).mkdir("log_file"));
    g_stSysPara.swlog = 1;
    SetClockSource(January);
    SetLogAppDir(m_pDir->path());
    m_pPrevHandler = qInstallMessageHandler(LogMessageHandler);
}

void LogHandlerTest::cleanup()
{
    // The handler goes first, so nothing logged during the rest of the cleanup can open a file
    // again. The log is closed before its folder is deleted.
    qInstallMessageHandler(m_pPrevHandler);
    CloseLogFile();
    SetClockSource(nullptr);
    g_stSysPara.swlog = 1;
    m_pDir.reset();
}

void LogHandlerTest::messageBecomesOneLineOfTheMonthFile_data()
{
    QTest::addColumn<int>("nType");
    QTest::addColumn<QString>("strMsg");
    QTest::addColumn<QString>("strLine");
    QTest::newRow("debug") << int(QtDebugMsg) << "Codec For Locale: UTF-8"
                           << "2024-01-31 23:59:59::Codec For Locale: UTF-8";
    QTest::newRow("warning") << int(QtWarningMsg) << "w" << "2024-01-31 23:59:59::w";
    QTest::newRow("critical") << int(QtCriticalMsg) << "c" << "2024-01-31 23:59:59::c";
    // A percent sign with a digit must come through as it is, which would fail if the message were
    // used as a format for QString::arg().
    QTest::newRow("placeholders and Chinese kept")
        << int(QtDebugMsg) << QString::fromUtf8("温度 %1 %2") << QString::fromUtf8("2024-01-31 23:59:59::温度 %1 %2");
    // An empty expected line means that no file may appear at all.
    QTest::newRow("info not written") << int(QtInfoMsg) << "i" << "";
    // A path or a remark of megabytes from a file: its head, and how long it was.
    const QString strHead = QString(4096, QLatin1Char('p'));
    QTest::newRow("4096 characters kept whole") << int(QtDebugMsg) << strHead << "2024-01-31 23:59:59::" + strHead;
    // The 4096 characters of the head and 200000 more give the 204096 in the note; the count is of
    // the whole message, not of what was cut off.
    QTest::newRow("longer message cut with its length")
        << int(QtDebugMsg) << strHead + QString(200000, QLatin1Char('q'))
        << "2024-01-31 23:59:59::" + strHead + " [cut: 204096 characters in all]";
    // This character takes two UTF-16 units, at positions 4096 and 4097 after 4095 letters. A cut
    // at 4096 would leave half of it, so the head ends at 4095. The total is 4095 + 2 + 4 = 4101.
    const QString strWide = QString::fromUtf8("\xF0\x9F\x94\xA5");
    QTest::newRow("character outside the basic plane not split")
        << int(QtDebugMsg) << QString(4095, QLatin1Char('p')) + strWide + "tail"
        << "2024-01-31 23:59:59::" + QString(4095, QLatin1Char('p')) + " [cut: 4101 characters in all]";
}

void LogHandlerTest::messageBecomesOneLineOfTheMonthFile()
{
    QFETCH(int, nType);
    QFETCH(QString, strMsg);
    QFETCH(QString, strLine);
    // Called directly, not through qDebug(), so that one table can run through the message types.
    LogMessageHandler(QtMsgType(nType), QMessageLogContext(), strMsg);
    if (strLine.isEmpty()) {
        QVERIFY(!QFile::exists(LogPath("202401")));
        return;
    }
    QFile objFile(LogPath("202401"));
    QVERIFY(objFile.open(QIODevice::ReadOnly));
    // Compares raw bytes, so the closing newline and the UTF-8 encoding are checked as well.
    QCOMPARE(objFile.readAll(), (strLine + "\n").toUtf8());
}

void LogHandlerTest::firstMessageOfNewMonthGoesToNewFile()
{
    qDebug("last of January");
    // No restart or close comes between the two messages: the handler has to notice the new month
    // by itself, with January's file already in use.
    SetClockSource(February);
    qDebug("first of February");
    QCOMPARE(ReadLines(LogPath("202401")), QStringList{"2024-01-31 23:59:59::last of January"});
    QCOMPARE(ReadLines(LogPath("202402")), QStringList{"2024-02-01 00:00:00::first of February"});
}

void LogHandlerTest::noFileIsCreatedWhileLoggingIsOff()
{
    g_stSysPara.swlog = 0;
    qDebug("not written");
    qWarning("not written");
    QVERIFY(QDir(m_pDir->path() + "/log_file").isEmpty());
}

void LogHandlerTest::unopenableFileLosesOnlyThatMessage()
{
    // Without its folder the file cannot be opened. The next message must try again rather than
    // remember the failure.
    QVERIFY(QDir(m_pDir->path() + "/log_file").removeRecursively());
    qDebug("lost");
    QVERIFY(QDir(m_pDir->path()).mkdir("log_file"));
    qDebug("kept");
    QCOMPARE(ReadLines(LogPath("202401")), QStringList{"2024-01-31 23:59:59::kept"});
}

void LogHandlerTest::messageRaisedInsideHandlerDoesNotReenter()
{
    SetClockSource(LoggingClock);
    qDebug("outer");
    QCOMPARE(ReadLines(LogPath("202401")), QStringList{"2024-01-31 23:59:59::outer"});
}

void LogHandlerTest::repeatedLineIsWrittenOnceASecondWithItsCount()
{
    s_objMovableNow = QDateTime(QDate(2024, 1, 15), QTime(10, 0, 0));
    SetClockSource(MovableClock);
    // The first of these is written at once and the other 999 are only counted.
    for (int i = 0; i < 1000; ++i)
        qDebug("Biger Quen Size!");
    qDebug("Server Start: 502");
    s_objMovableNow = s_objMovableNow.addMSecs(999);
    // Still inside the same second at 999 ms, so it is counted too and makes 1000. The different
    // message in between has not ended the count.
    qDebug("Biger Quen Size!");
    s_objMovableNow = s_objMovableNow.addMSecs(1);
    // A full second has passed, so the 1000 are written now, stamped with the present time. This
    // message itself starts the next count at 1.
    qDebug("Biger Quen Size!");
    qDebug("Server Start: 502");
    s_objMovableNow = s_objMovableNow.addSecs(1);
    // What the last second counted is written when the log closes.
    CloseLogFile();
    // The Biger lines account for all 1002 messages: 1 written at once, 1000 counted, and 1
    // counted last and written at the close. The second server line has no count, since nothing
    // was held back for it.
    QCOMPARE(ReadLines(LogPath("202401")),
             QStringList({"2024-01-15 10:00:00::Biger Quen Size!", "2024-01-15 10:00:00::Server Start: 502",
                          "2024-01-15 10:00:01::Biger Quen Size! (repeated 1000 times)",
                          "2024-01-15 10:00:01::Server Start: 502",
                          "2024-01-15 10:00:02::Biger Quen Size! (repeated 1 times)"}));
}

void LogHandlerTest::manyThreadsAcrossMonthChangeWriteWholeLines()
{
    const int nWriters = 8;
    const int nLines = 400;
    std::vector<std::unique_ptr<CLogWriter>> vecWriters;
    for (int i = 0; i < nWriters; ++i)
        vecWriters.push_back(std::make_unique<CLogWriter>(i, nLines));
    for (auto &pWriter : vecWriters)
        pWriter->start();
    // Gives the writers a moment to log under January. The checks hold however the lines split
    // between the two files.
    QThread::msleep(5);
    SetClockSource(February);
    for (auto &pWriter : vecWriters)
        QVERIFY(pWriter->wait(20000));

    const QRegularExpression objPattern("^2024-0(1-31 23:59:59|2-01 00:00:00)::W(\\d+) L(\\d+) x{150}$");
    QSet<QString> objSeen;
    const QStringList objLines = ReadLines(LogPath("202401")) + ReadLines(LogPath("202402"));
    for (const QString &strLine : objLines) {
        const QRegularExpressionMatch objMatch = objPattern.match(strLine);
        QVERIFY2(objMatch.hasMatch(), qPrintable("broken line: " + strLine.left(80)));
        objSeen.insert(objMatch.captured(2) + "/" + objMatch.captured(3));
    }
    // Both sizes must be 3200. The list alone would miss a lost line made up for by a doubled one;
    // the set counts each writer and line pair once.
    QCOMPARE(objLines.size(), nWriters * nLines);
    QCOMPARE(objSeen.size(), nWriters * nLines);
}

void LogHandlerTest::terminatedWriterLeavesLogUsable()
{
    // Long lines (just under the length where a message is cut) keep the
    // writer inside the log's write most of the time, so the terminate
    // usually arrives there.
    const QString strPath = LogPath("202401");
    for (int nRound = 0; nRound < 5; ++nRound) {
        // The round serves as writer number, so texts differ between rounds. Under the frozen
        // clock a repeated text would be counted instead of written. With 4000 characters of
        // padding a message stays below the cut at 4096.
        CLogWriter objWriter(nRound, 1000, 4000, true);
        // A check that fails ends the round early: the writer, which would
        // wait on, is ended all the same.
        const auto objEndWriter = qScopeGuard([&objWriter] {
            objWriter.terminate();
            objWriter.wait(5000);
        });
        const qint64 nSizeBefore = QFileInfo(strPath).size();
        objWriter.start();
        // 256 KiB is about 65 of these lines, so the writer is well under way. A writer that has
        // finished all its lines also ends the wait.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(strPath).size() > nSizeBefore + 256 * 1024
                                     || objWriter.AllWritten(), 5000);
        objWriter.terminate();
        QVERIFY(objWriter.wait(5000));
        // Hangs or gets lost if the terminated thread left a lock held or the log in a
        // half-changed state.
        qDebug("after round %d", nRound);
    }
    const QRegularExpression objPattern("^2024-01-31 23:59:59::(W\\d+ L\\d+ x{4000}|after round \\d+)$");
    const QStringList objLines = ReadLines(strPath);
    for (const QString &strLine : objLines)
        QVERIFY2(objPattern.match(strLine).hasMatch(), qPrintable("broken line: " + strLine.left(80)));
    QCOMPARE(objLines.last(), QString("2024-01-31 23:59:59::after round 4"));
}

void LogHandlerTest::fatalMessageEndsProgramWithoutLine_data()
{
    QTest::addColumn<QString>("strSwLog");
    QTest::addColumn<QStringList>("objLines");
    QTest::newRow("log on") << "1" << QStringList{"::before the fatal message"};
    QTest::newRow("log off") << "0" << QStringList{};
}

void LogHandlerTest::fatalMessageEndsProgramWithoutLine()
{
    QFETCH(QString, strSwLog);
    QFETCH(QStringList, objLines);
    QProcess objProc;
    // The fatal message would end the test program itself, so another process raises it. The
    // frozen clock of this process does not apply there.
    objProc.start(buildtree::Beside("logfatalhelper"), {m_pDir->path(), strSwLog});
    QVERIFY(objProc.waitForFinished(10000));
    QCOMPARE(objProc.exitStatus(), QProcess::CrashExit);
    QVERIFY(objProc.readAllStandardError().contains("fatal message"));

    const QStringList objFiles = QDir(m_pDir->path() + "/log_file").entryList(QDir::Files);
    // The list serves twice: one expected line also means one file, and an empty list means no
    // file.
    QCOMPARE(objFiles.size(), objLines.size());
    if (objLines.isEmpty())
        return;
    // Takes whichever file is there and compares only the end of the line, because month and time
    // are not known here. The single line also shows that the fatal message was not written.
    const QStringList objWritten = ReadLines(m_pDir->path() + "/log_file/" + objFiles.first());
    QCOMPARE(objWritten.size(), 1);
    QVERIFY(objWritten.first().endsWith(objLines.first()));
}

int RunLogHandlerTest(int argc, char *argv[])
{
    LogHandlerTest objTest;
    return QTest::qExec(&objTest, argc, argv);
}

#include "tst_loghandler.moc"
