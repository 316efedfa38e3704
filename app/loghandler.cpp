#include "app/loghandler.h"

#include "app/clock.h"
#include "app/condensedlog.h"
#include "app/syspara.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <cstdlib>

namespace {

// A line repeated within a second of its last writing is counted instead.
constexpr qint64 REPEAT_WINDOW_MS = 1000;
// A longer message (a path or a remark of megabytes read from a file) is cut
// to this many characters, so one message can neither swell the file nor
// hold the lock for long.
constexpr int MAX_LOG_MESSAGE_CHARS = 4096;

struct REPEAT_S
{
    qint64 nWindowStart = 0;      // when the line or its count was last written
    int nCount = 0;               // repeats since then
};

struct LogFile
{
    QFile *pLogFile = nullptr;    // the open file, null when none is open
    QString strLogFilePath;       // path of the last file opened successfully
    QMutex objLogMutex;           // leaf lock over all fields and every write
    QString strAppDir;
    QHash<QString, REPEAT_S> mapRecent;   // lines written in the current window, by text
    qint64 nLastSweep = 0;                // when the windows were last looked over
    qint64 nNextSweep = 0;                // when the first of them ends
};

// Never destroyed: threads may still log while the process ends.
LogFile &Log()
{
    static LogFile *s_pLog = new LogFile;
    return *s_pLog;
}

// Keeps a QThread::terminate() (pthread_cancel) from ending this thread
// while it holds the log lock; the cancel takes effect right after.
class CNoCancelScope
{
public:
    CNoCancelScope() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &m_nOldState); }
    ~CNoCancelScope() { pthread_setcancelstate(m_nOldState, nullptr); }

private:
    int m_nOldState = PTHREAD_CANCEL_ENABLE;
};

QString LogPathAt(const QDateTime &objTime)
{
    return QString("%1/log_file/Korvant_Log_%2.txt").arg(Log().strAppDir, objTime.toString("yyyyMM"));
}

QByteArray LogLine(const QDateTime &objTime, const QString &strMsg)
{
    return QString("%1::%2\n").arg(objTime.toString("yyyy-MM-dd hh:mm:ss"), strMsg).toUtf8();
}

QString RepeatText(const QString &strMsg, int nCount)
{
    return QString("%1 (repeated %2 times)").arg(strMsg).arg(nCount);
}

// The message as it goes into the line: whole, or its head and how long it was.
QString CutMessage(const QString &strMsg)
{
    if (strMsg.size() <= MAX_LOG_MESSAGE_CHARS)
        return strMsg;
    int nKeep = MAX_LOG_MESSAGE_CHARS;
    // A character outside the basic plane is kept whole or not at all.
    if (strMsg.at(nKeep - 1).isHighSurrogate())
        --nKeep;
    return strMsg.left(nKeep) + QString(" [cut: %1 characters in all]").arg(strMsg.size());
}

bool WindowOver(const REPEAT_S &stRepeat, qint64 nNow)
{
    return nNow < stRepeat.nWindowStart || nNow - stRepeat.nWindowStart >= REPEAT_WINDOW_MS;
}

// Under the log lock.
void WriteLocked(const QString &strPath, const QByteArray &objLine)
{
    LogFile &objLog = Log();
    if (strPath != objLog.strLogFilePath) {
        delete objLog.pLogFile;
        objLog.pLogFile = nullptr;
        auto *pFile = new QFile(strPath);
        if (pFile->open(QIODevice::WriteOnly | QIODevice::Append)) {
            objLog.pLogFile = pFile;
            objLog.strLogFilePath = strPath;
        } else {
            delete pFile;
        }
    }
    if (objLog.pLogFile && objLog.pLogFile->isOpen()) {
        objLog.pLogFile->write(objLine);
        objLog.pLogFile->flush();
    }
}

// Under the log lock: the counts of windows that are over are written, and
// lines not repeated in them are forgotten.
void WriteRepeatCounts(const QDateTime &objNow, bool bAll)
{
    LogFile &objLog = Log();
    const qint64 nNow = objNow.toMSecsSinceEpoch();
    // Looked over only when a window ends (or the clock went back), not at every line.
    if (!bAll && nNow >= objLog.nLastSweep && nNow < objLog.nNextSweep)
        return;
    objLog.nLastSweep = nNow;
    objLog.nNextSweep = std::numeric_limits<qint64>::max();
    for (auto it = objLog.mapRecent.begin(); it != objLog.mapRecent.end();) {
        if (!bAll && !WindowOver(it.value(), nNow)) {
            objLog.nNextSweep = std::min(objLog.nNextSweep, it.value().nWindowStart + REPEAT_WINDOW_MS);
            ++it;
            continue;
        }
        if (it.value().nCount == 0) {
            it = objLog.mapRecent.erase(it);
            continue;
        }
        WriteLocked(LogPathAt(objNow), LogLine(objNow, RepeatText(it.key(), it.value().nCount)));
        it.value() = {nNow, 0};
        objLog.nNextSweep = std::min(objLog.nNextSweep, nNow + REPEAT_WINDOW_MS);
        ++it;
    }
}

// A flood of one line (a refused request, a bad frame) writes it once and
// then its count once a second, so the log grows with time, not with the flood.
void WriteMessage(const QDateTime &objNow, const QString &strMsg)
{
    LogFile &objLog = Log();
    CNoCancelScope objNoCancel;
    QMutexLocker objLock(&objLog.objLogMutex);
    WriteRepeatCounts(objNow, false);
    const auto it = objLog.mapRecent.find(strMsg);
    if (it != objLog.mapRecent.end()) {
        ++it.value().nCount;
        return;
    }
    const qint64 nNow = objNow.toMSecsSinceEpoch();
    objLog.mapRecent.insert(strMsg, {nNow, 0});
    objLog.nNextSweep = std::min(objLog.nNextSweep, nNow + REPEAT_WINDOW_MS);
    WriteLocked(LogPathAt(objNow), LogLine(objNow, strMsg));
}

} // namespace

void SetLogAppDir(const QString &strDir)
{
    Log().strAppDir = strDir;
}

void LogMessageHandler(QtMsgType enType, const QMessageLogContext &, const QString &strMsg)
{
    if (enType == QtFatalMsg) {
        std::fprintf(stderr, "Fatal: %s\n", strMsg.toLocal8Bit().constData());
        std::abort();
    }
    if (g_stSysPara.swlog == 0)
        return;
    if (enType != QtDebugMsg && enType != QtWarningMsg && enType != QtCriticalMsg)
        return;
    // A message raised in here (by the clock or the file layer) does not come
    // back: Qt's message output prints it to stderr while a handler runs on
    // the same thread, so the leaf lock below is never taken twice.
    WriteMessage(CurrentDateTime(), CutMessage(strMsg));
}

void CloseLogFile()
{
    // Their counts are log lines of their own, written through the handler.
    FlushCondensedLogs();
    const QDateTime objNow = CurrentDateTime();
    LogFile &objLog = Log();
    QMutexLocker objLock(&objLog.objLogMutex);
    WriteRepeatCounts(objNow, true);
    objLog.mapRecent.clear();
    if (objLog.pLogFile) {
        objLog.pLogFile->close();
        delete objLog.pLogFile;
        objLog.pLogFile = nullptr;
    }
}
