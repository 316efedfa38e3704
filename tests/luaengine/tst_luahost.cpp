// The Lua script host on its own: the frames it speaks, read whole however
// the bytes arrive and refused when they are no frame, and the built
// korvant-luahost driven through its pipes as the program drives it:
// answers in order, its end at the end of its requests, on a broken frame,
// and when its parent is not who started it.

#include "luahost/luahostprotocol.h"
#include "support/buildtree.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QFile>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

LUA_HOST_FRAME_S Frame(LUA_HOST_FRAME_EN enKind, quint32 nSlot, bool bOk = false, const std::string &strText = {},
                       const std::vector<double> &vecNumbers = {})
{
    LUA_HOST_FRAME_S stFrame;
    stFrame.enKind = enKind;
    stFrame.nSlot = nSlot;
    stFrame.nBudgetMs = 200;
    stFrame.nMemoryLimit = enKind == LUA_HOST_LOAD ? 1234567 : 0;
    stFrame.bOk = bOk;
    stFrame.strText = strText;
    stFrame.vecNumbers = vecNumbers;
    return stFrame;
}

// The fields a frame of its kind carries compare equal.
bool SameFrame(const LUA_HOST_FRAME_S &stA, const LUA_HOST_FRAME_S &stB)
{
    if (stA.enKind != stB.enKind || stA.nSlot != stB.nSlot || stA.strText != stB.strText
        || stA.vecNumbers != stB.vecNumbers)
        return false;
    if (stA.enKind == LUA_HOST_LOAD)
        return stA.nBudgetMs == stB.nBudgetMs && stA.nMemoryLimit == stB.nMemoryLimit;
    if (stA.enKind == LUA_HOST_CALL || stA.enKind == LUA_HOST_CLOSE)
        return stA.nBudgetMs == stB.nBudgetMs;
    return stA.bOk == stB.bOk;
}

std::string Bytes(const LUA_HOST_FRAME_S &stFrame)
{
    std::string strOut;
    AppendLuaHostFrame(strOut, stFrame);
    return strOut;
}

// A frame by hand: length, kind, slot, then the body given.
std::string RawFrame(uint8_t nKind, const std::string &strBody, int nLengthDelta = 0)
{
    std::string strOut(4, '\0');
    strOut += char(nKind);
    const uint32_t nSlot = 7;
    strOut.append(reinterpret_cast<const char *>(&nSlot), 4);
    strOut += strBody;
    const uint32_t nLength = uint32_t(int(strOut.size()) - 4 + nLengthDelta);
    std::memcpy(&strOut[0], &nLength, 4);
    return strOut;
}

template <typename T>
std::string Field(T value)
{
    return std::string(reinterpret_cast<const char *>(&value), sizeof(T));
}

// korvant-luahost started on two pipes, the test holding their other ends,
// as the program starts it.
class CHostUnderTest
{
public:
    ~CHostUnderTest()
    {
        for (int nFd : {m_nOutFd, m_nInFd}) {
            if (nFd >= 0)
                ::close(nFd);
        }
        if (m_nPid > 0 && !m_bEnded) {
            ::kill(m_nPid, SIGKILL);
            ::waitpid(m_nPid, nullptr, 0);
        }
    }
    // nMemory: the host's memory limit; strOutput: a file that takes its
    // standard output, none to keep the test's; bTellAnswers: whether the
    // host is told where its answers go.
    bool Start(qint64 nParent = qint64(::getpid()), qint64 nMemory = 64 << 20, const QString &strOutput = QString(),
               bool bTellAnswers = true)
    {
        int anRequests[2];
        int anAnswers[2];
        if (::pipe2(anRequests, O_CLOEXEC) != 0)
            return false;
        if (::pipe2(anAnswers, O_CLOEXEC) != 0) {
            ::close(anRequests[0]);
            ::close(anRequests[1]);
            return false;
        }
        m_nOutFd = anRequests[1];
        m_nInFd = anAnswers[0];
        const QByteArray objParent = QByteArray::number(nParent);
        const QByteArray objMemory = QByteArray::number(nMemory);
        std::vector<char *> vecArgs{const_cast<char *>("korvant-luahost"), const_cast<char *>("--fd"),
                                    const_cast<char *>("3"), const_cast<char *>("--parent"),
                                    const_cast<char *>(objParent.constData()), const_cast<char *>("--memory"),
                                    const_cast<char *>(objMemory.constData())};
        if (bTellAnswers) {
            vecArgs.push_back(const_cast<char *>("--out"));
            vecArgs.push_back(const_cast<char *>("5"));
        }
        vecArgs.push_back(nullptr);
        posix_spawn_file_actions_t stActions;
        posix_spawn_file_actions_init(&stActions);
        posix_spawn_file_actions_adddup2(&stActions, anRequests[0], 3);
        posix_spawn_file_actions_adddup2(&stActions, anAnswers[1], 5);
        if (!strOutput.isEmpty())
            posix_spawn_file_actions_addopen(&stActions, STDOUT_FILENO, QFile::encodeName(strOutput).constData(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nError = ::posix_spawn(&m_nPid, QFile::encodeName(buildtree::LuaHost()).constData(), &stActions,
                                         nullptr, vecArgs.data(), environ);
        posix_spawn_file_actions_destroy(&stActions);
        ::close(anRequests[0]);
        ::close(anAnswers[1]);
        return nError == 0;
    }
    void Send(const std::string &strBytes)
    {
        QCOMPARE(::write(m_nOutFd, strBytes.data(), strBytes.size()), ssize_t(strBytes.size()));
    }
    // Sends the request and reads its answer.
    LUA_HOST_FRAME_S Ask(const LUA_HOST_FRAME_S &stRequest)
    {
        Send(Bytes(stRequest));
        LUA_HOST_FRAME_S stAnswer;
        if (!Receive(stAnswer))
            stAnswer.strText = "no answer";
        return stAnswer;
    }
    // The next answer, read whole; false when the answers ended first.
    bool Receive(LUA_HOST_FRAME_S &stFrame)
    {
        for (;;) {
            size_t nUsed = 0;
            const LUA_HOST_PARSE_EN enParse =
                ParseLuaHostFrame(m_strIn.data(), m_strIn.size(), LUA_HOST_MAX_REPLY, stFrame, nUsed);
            if (enParse == LUA_HOST_PARSE_FRAME) {
                m_strIn.erase(0, nUsed);
                return true;
            }
            if (enParse == LUA_HOST_PARSE_BAD)
                return false;
            char acBuffer[4096];
            const ssize_t nRead = ::read(m_nInFd, acBuffer, sizeof(acBuffer));
            if (nRead <= 0)
                return false;
            m_strIn.append(acBuffer, size_t(nRead));
        }
    }
    // The end of the requests.
    void CloseRequests()
    {
        ::close(m_nOutFd);
        m_nOutFd = -1;
    }
    // Waits up to nWaitMs for the host to end; its exit code, or -1 when it
    // did not end or ended by a signal.
    int WaitForExit(int nWaitMs)
    {
        QDeadlineTimer objDeadline(nWaitMs);
        int nStatus = 0;
        while (!objDeadline.hasExpired()) {
            if (::waitpid(m_nPid, &nStatus, WNOHANG) == m_nPid) {
                m_bEnded = true;
                return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
            }
            QThread::msleep(5);
        }
        return -1;
    }

private:
    pid_t m_nPid = 0;
    bool m_bEnded = false;
    int m_nOutFd = -1; // the requests
    int m_nInFd = -1;  // the answers
    std::string m_strIn;
};

const std::string SCRIPT = "n = 0\nfunction MainProc(a, b, c, d, e, f, g, h)\n"
                           "  n = n + 1\n  return n, a + b, 0, 0, 0, 0, 0, h\nend\n";

} // namespace

class TestLuaHost : public QObject
{
    Q_OBJECT

private slots:
    void framesReadBackWholeHoweverTheBytesArrive_data();
    void framesReadBackWholeHoweverTheBytesArrive();
    void framesThatAreNoFrameAreRefused_data();
    void framesThatAreNoFrameAreRefused();
    void errorTextsAreCutAtACharacter();
    void hostAnswersEveryRequestInOrder();
    void hostEnds_data();
    void hostEnds();
    void printWritesAFewKilobytesARun();
    void printWritesControlCharactersAsEscapes_data();
    void printWritesControlCharactersAsEscapes();
    void hostRefusesAScriptWhenItsScriptsHoldItsMemory();
};

void TestLuaHost::framesReadBackWholeHoweverTheBytesArrive_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("load") << 0;
    QTest::newRow("load of an empty script") << 1;
    QTest::newRow("load with a zero byte inside") << 2;
    QTest::newRow("call of eight") << 3;
    QTest::newRow("call of none") << 4;
    QTest::newRow("close") << 5;
    QTest::newRow("loaded") << 6;
    QTest::newRow("load failed") << 7;
    QTest::newRow("called") << 8;
    QTest::newRow("call failed with an empty text") << 9;
    QTest::newRow("closed") << 10;
}

void TestLuaHost::framesReadBackWholeHoweverTheBytesArrive()
{
    QFETCH(int, row);
    const QList<LUA_HOST_FRAME_S> lstFrames{
        Frame(LUA_HOST_LOAD, 1, false, SCRIPT),
        Frame(LUA_HOST_LOAD, 2, false, ""),
        Frame(LUA_HOST_LOAD, 3, false, std::string("x = 1\0tail", 10)),
        Frame(LUA_HOST_CALL, 4, false, "", {1, -2.5, 3e300, 0, 5, 6, 7, 8}),
        Frame(LUA_HOST_CALL, 5),
        Frame(LUA_HOST_CLOSE, 6),
        Frame(LUA_HOST_LOADED, 7, true),
        Frame(LUA_HOST_LOADED, 8, false, "[string \"x\"]:1: boom"),
        Frame(LUA_HOST_CALLED, 9, true, "", {8, 7, 6, 5, 4, 3, 2, 1}),
        Frame(LUA_HOST_CALLED, 10, false, ""),
        Frame(LUA_HOST_CLOSED, 11, true),
    };
    const LUA_HOST_FRAME_S &stSent = lstFrames.at(row);
    // Two frames back to back, cut at every byte: nothing is read before
    // the first is whole, and it is read alone.
    const std::string strOne = Bytes(stSent);
    const std::string strStream = strOne + Bytes(Frame(LUA_HOST_CLOSE, 99));
    for (size_t nCut = 0; nCut <= strStream.size(); ++nCut) {
        LUA_HOST_FRAME_S stRead;
        size_t nUsed = 0;
        const LUA_HOST_PARSE_EN enParse = ParseLuaHostFrame(strStream.data(), nCut, LUA_HOST_MAX_REQUEST, stRead, nUsed);
        if (nCut < strOne.size()) {
            QVERIFY2(enParse == LUA_HOST_PARSE_MORE, qPrintable(QString::number(nCut)));
            continue;
        }
        QCOMPARE(enParse, LUA_HOST_PARSE_FRAME);
        QCOMPARE(nUsed, strOne.size());
        QVERIFY(SameFrame(stRead, stSent));
    }
}

void TestLuaHost::framesThatAreNoFrameAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxFrame");
    const auto bytes = [](const std::string &str) { return QByteArray(str.data(), int(str.size())); };
    std::string strHuge(4, '\0');
    const uint32_t nHuge = LUA_HOST_MAX_REPLY;
    std::memcpy(&strHuge[0], &nHuge, 4);
    // Refused on the length alone: the reader never waits for the rest.
    QTest::newRow("longer than the reader takes") << bytes(strHuge) << int(LUA_HOST_MAX_REPLY);
    QTest::newRow("unknown kind") << bytes(RawFrame(9, Field<uint32_t>(200))) << int(LUA_HOST_MAX_REPLY);
    QTest::newRow("length shorter than a kind and slot") << bytes(RawFrame(LUA_HOST_CLOSE, "", -3)) << int(LUA_HOST_MAX_REPLY);
    QTest::newRow("close with bytes left over")
        << bytes(RawFrame(LUA_HOST_CLOSE, Field<uint32_t>(200) + "x")) << int(LUA_HOST_MAX_REPLY);
    QTest::newRow("call whose count passes its numbers")
        << bytes(RawFrame(LUA_HOST_CALL, Field<uint32_t>(200) + Field<uint32_t>(3) + Field<double>(1) + Field<double>(2)))
        << int(LUA_HOST_MAX_REPLY);
    QTest::newRow("call of more arguments than allowed")
        << bytes(RawFrame(LUA_HOST_CALL, Field<uint32_t>(200) + Field<uint32_t>(LUA_HOST_MAX_ARGS + 1)
                                             + std::string((LUA_HOST_MAX_ARGS + 1) * 8, '\0')))
        << int(LUA_HOST_MAX_REQUEST);
    QTest::newRow("answer whose ok is neither 0 nor 1") << bytes(RawFrame(LUA_HOST_CLOSED, Field<uint8_t>(2)))
                                                        << int(LUA_HOST_MAX_REPLY);
    QTest::newRow("load without its memory limit") << bytes(RawFrame(LUA_HOST_LOAD, Field<uint32_t>(200)))
                                                   << int(LUA_HOST_MAX_REPLY);
}

void TestLuaHost::framesThatAreNoFrameAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxFrame);
    LUA_HOST_FRAME_S stRead;
    size_t nUsed = 0;
    QCOMPARE(ParseLuaHostFrame(bytes.constData(), size_t(bytes.size()), uint32_t(maxFrame), stRead, nUsed),
             LUA_HOST_PARSE_BAD);
}

void TestLuaHost::errorTextsAreCutAtACharacter()
{
    // "€" is three bytes: a cut inside it drops it whole.
    const std::string strText = "ab\xE2\x82\xAC" "cd";
    QCOMPARE(CutUtf8(strText, 100), strText);
    QCOMPARE(CutUtf8(strText, 5), std::string("ab\xE2\x82\xAC"));
    QCOMPARE(CutUtf8(strText, 4), std::string("ab"));
    QCOMPARE(CutUtf8(strText, 3), std::string("ab"));
    QCOMPARE(CutUtf8(strText, 2), std::string("ab"));
}

void TestLuaHost::hostAnswersEveryRequestInOrder()
{
    CHostUnderTest objHost;
    QVERIFY(objHost.Start());
    // Requests of two slots in one write; answers come in the same order.
    std::string strBatch;
    AppendLuaHostFrame(strBatch, Frame(LUA_HOST_LOAD, 1, false, SCRIPT));
    AppendLuaHostFrame(strBatch, Frame(LUA_HOST_LOAD, 2, false, "function MainProc() end"));
    AppendLuaHostFrame(strBatch, Frame(LUA_HOST_CALL, 1, false, "", {1, 2, 3, 4, 5, 6, 7, 8}));
    AppendLuaHostFrame(strBatch, Frame(LUA_HOST_CALL, 2, false, "", {1, 2, 3, 4, 5, 6, 7, 8}));
    AppendLuaHostFrame(strBatch, Frame(LUA_HOST_CALL, 1, false, "", {10, 20, 3, 4, 5, 6, 7, 9}));
    AppendLuaHostFrame(strBatch, Frame(LUA_HOST_CLOSE, 1));
    AppendLuaHostFrame(strBatch, Frame(LUA_HOST_CALL, 1, false, "", {1, 2, 3, 4, 5, 6, 7, 8}));
    objHost.Send(strBatch);

    const QList<LUA_HOST_FRAME_S> lstExpected{
        Frame(LUA_HOST_LOADED, 1, true),
        Frame(LUA_HOST_LOADED, 2, false, "The 'MainProc' function must accept 8 parameters, but it declares 0."),
        Frame(LUA_HOST_CALLED, 1, true, "", {1, 3, 0, 0, 0, 0, 0, 8}),
        Frame(LUA_HOST_CALLED, 2, false, "Lua state machine not initialized."),
        Frame(LUA_HOST_CALLED, 1, true, "", {2, 30, 0, 0, 0, 0, 0, 9}),
        Frame(LUA_HOST_CLOSED, 1, true),
        Frame(LUA_HOST_CALLED, 1, false, "Lua state machine not initialized."),
    };
    for (const LUA_HOST_FRAME_S &stExpected : lstExpected) {
        LUA_HOST_FRAME_S stAnswer;
        QVERIFY(objHost.Receive(stAnswer));
        QVERIFY2(SameFrame(stAnswer, stExpected), stAnswer.strText.c_str());
    }
    objHost.CloseRequests();
    QCOMPARE(objHost.WaitForExit(5000), 0);
}

void TestLuaHost::hostEnds_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("at the end of its requests") << 0 << 0;
    QTest::newRow("on a frame that is no request") << 1 << 2;
    QTest::newRow("on an answer sent to it") << 2 << 2;
    QTest::newRow("when its parent is not who it was told") << 3 << 65;
    QTest::newRow("when it is not told where its answers go") << 4 << 64;
}

void TestLuaHost::hostEnds()
{
    QFETCH(int, how);
    QFETCH(int, exitCode);
    CHostUnderTest objHost;
    QVERIFY(objHost.Start(how == 3 ? qint64(::getppid()) : qint64(::getpid()), 64 << 20, QString(), how != 4));
    if (how == 0)
        objHost.CloseRequests();
    else if (how == 1)
        objHost.Send(RawFrame(9, Field<uint32_t>(200)));
    else if (how == 2)
        objHost.Send(Bytes(Frame(LUA_HOST_CLOSED, 1, true)));
    QCOMPARE(objHost.WaitForExit(5000), exitCode);
}

// A script's print writes what it is given, up to a few kilobytes a run;
// the rest is counted in a line of its own.
void TestLuaHost::printWritesAFewKilobytesARun()
{
    QTemporaryDir objDir;
    const QString strOutput = objDir.filePath("stdout");
    CHostUnderTest objHost;
    QVERIFY(objHost.Start(qint64(::getpid()), 64 << 20, strOutput));
    const std::string strScript = "function MainProc(a, b, c, d, e, f, g, h)\n"
                                  "  if a == 1 then print('small', 1, nil) return 1, 0, 0, 0, 0, 0, 0, 0 end\n"
                                  "  for i = 1, 100 do print(string.rep('p', 999)) end\n"
                                  "  return 2, 0, 0, 0, 0, 0, 0, 0\nend\n";
    QVERIFY(objHost.Ask(Frame(LUA_HOST_LOAD, 1, false, strScript)).bOk);
    for (double fArg : {1.0, 2.0, 2.0}) {
        const LUA_HOST_FRAME_S stAnswer = objHost.Ask(Frame(LUA_HOST_CALL, 1, false, "", {fArg, 0, 0, 0, 0, 0, 0, 0}));
        QVERIFY2(stAnswer.bOk, stAnswer.strText.c_str());
    }
    objHost.CloseRequests();
    QCOMPARE(objHost.WaitForExit(5000), 0);
    QFile objFile(strOutput);
    QVERIFY(objFile.open(QIODevice::ReadOnly));
    QByteArray objBounded;
    for (int i = 0; i < 5; ++i)
        objBounded += QByteArray(999, 'p') + '\n';
    // The line cut short is ended before the count.
    objBounded = objBounded.left(4096) + "\n[print: " + QByteArray::number(100 * 1000 - 4096)
        + " more bytes of this run left out]\n";
    QCOMPARE(objFile.readAll(), "small\t1\tnil\n" + objBounded + objBounded);
}

// A script's print goes to the program's standard output, often a
// terminal: its control characters are written as the log writes them, so
// no script clears the screen, retitles the terminal or starts a line that
// looks like the program's. print's own tabs and line end stay.
void TestLuaHost::printWritesControlCharactersAsEscapes_data()
{
    QTest::addColumn<QByteArray>("objArgs"); // print's arguments, in Lua
    QTest::addColumn<QByteArray>("objLine"); // what it writes
    QTest::newRow("clear screen") << QByteArray(R"('\27[2J\27[H')") << QByteArray(R"(\x1b[2J\x1b[H)");
    QTest::newRow("window title") << QByteArray(R"('\27]0;owned\7')") << QByteArray(R"(\x1b]0;owned\x07)");
    QTest::newRow("zero byte") << QByteArray(R"('a\0b')") << QByteArray(R"(a\x00b)");
    QTest::newRow("line ends and tabs inside a value, print's own tab kept")
        << QByteArray(R"('one\ntwo\r', 'a\tb')") << QByteArray("one\\ntwo\\r\ta\\tb");
    QTest::newRow("delete and a C1 control") << QByteArray(R"('\127\u{9b}2J')") << QByteArray(R"(\x7f\x9b2J)");
    QTest::newRow("line separators") << QByteArray(R"('\u{2028}\u{2029}')") << QByteArray(R"(\u2028\u2029)");
    QTest::newRow("bytes that are no UTF-8") << QByteArray(R"('\xff\xc3(')") << QByteArray(R"(\xff\xc3()");
    QTest::newRow("text stays as it is") << QByteArray(R"('温度 25.5 °C', 1, nil)")
                                         << QByteArray("温度 25.5 °C\t1\tnil");
}

void TestLuaHost::printWritesControlCharactersAsEscapes()
{
    QFETCH(QByteArray, objArgs);
    QFETCH(QByteArray, objLine);
    QTemporaryDir objDir;
    const QString strOutput = objDir.filePath("stdout");
    CHostUnderTest objHost;
    QVERIFY(objHost.Start(qint64(::getpid()), 64 << 20, strOutput));
    const std::string strScript = "function MainProc(a, b, c, d, e, f, g, h)\n  print(" + objArgs.toStdString()
        + ")\n  return 1, 0, 0, 0, 0, 0, 0, 0\nend\n";
    const LUA_HOST_FRAME_S stLoaded = objHost.Ask(Frame(LUA_HOST_LOAD, 1, false, strScript));
    QVERIFY2(stLoaded.bOk, stLoaded.strText.c_str());
    const LUA_HOST_FRAME_S stAnswer = objHost.Ask(Frame(LUA_HOST_CALL, 1, false, "", {1, 0, 0, 0, 0, 0, 0, 0}));
    QVERIFY2(stAnswer.bOk, stAnswer.strText.c_str());
    objHost.CloseRequests();
    QCOMPARE(objHost.WaitForExit(5000), 0);
    QFile objFile(strOutput);
    QVERIFY(objFile.open(QIODevice::ReadOnly));
    QCOMPARE(objFile.readAll(), objLine + '\n');
}

// What a host's scripts are granted together stays within the host's
// budget: a script that grows past what is left fails alone, and a new
// script finds the host full and is refused, until the first one goes.
void TestLuaHost::hostRefusesAScriptWhenItsScriptsHoldItsMemory()
{
    constexpr qint64 SCRIPTS_MB = 4;
    CHostUnderTest objHost;
    QVERIFY(objHost.Start(qint64(::getpid()), qint64(LUA_HOST_OWN_MEMORY) + (SCRIPTS_MB << 20)));
    const std::string strGrow = "grown = {}\nfunction MainProc(a, b, c, d, e, f, g, h)\n"
                                "  grown[#grown + 1] = string.rep('g', 100000) .. #grown\n"
                                "  return #grown, 0, 0, 0, 0, 0, 0, 0\nend\n";
    // Its own bound far above the host's: the host's budget is what stops it.
    LUA_HOST_FRAME_S stLoad = Frame(LUA_HOST_LOAD, 1, false, strGrow);
    stLoad.nMemoryLimit = 64 << 20;
    QVERIFY(objHost.Ask(stLoad).bOk);
    int nGrown = 0;
    LUA_HOST_FRAME_S stAnswer;
    while (nGrown < 100 && (stAnswer = objHost.Ask(Frame(LUA_HOST_CALL, 1, false, "", {0, 0, 0, 0, 0, 0, 0, 0}))).bOk)
        nGrown = int(stAnswer.vecNumbers.front());
    QCOMPARE(stAnswer.strText, std::string("not enough memory"));
    QVERIFY2(nGrown > 20 && nGrown < 40, qPrintable(QString::number(nGrown)));
    QCOMPARE(objHost.Ask(Frame(LUA_HOST_LOAD, 2, false, SCRIPT)).strText,
             std::string("The script host has no memory left for another script."));
    QVERIFY(objHost.Ask(Frame(LUA_HOST_CLOSE, 1)).bOk);
    QVERIFY(objHost.Ask(Frame(LUA_HOST_LOAD, 2, false, SCRIPT)).bOk);
}

QTEST_GUILESS_MAIN(TestLuaHost)
#include "tst_luahost.moc"
