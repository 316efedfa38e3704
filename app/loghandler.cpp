#include "app/loghandler.h"

#include "app/clock.h"
#include "app/condensedlog.h"
#include "app/outsidetext.h"
#include "app/syspara.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <cstdlib>
#include <vector>

namespace {

// A line repeated within a second of its last writing is counted instead.
constexpr qint64 REPEAT_WINDOW_MS = 1000;
// A longer message (a path or a remark of megabytes read from a file) is cut
// to this many characters, so one message can neither swell the file nor
// hold the lock for long.
constexpr int MAX_LOG_MESSAGE_CHARS = 4096;
// A file moves aside before it passes this size; of all the files, this
// many newest are kept.
constexpr qint64 MAX_LOG_FILE_BYTES = 10 * 1024 * 1024;
constexpr int LOG_FILES_KEPT = 5;

struct REPEAT_S
{
    qint64 nWindowStart = 0;      // when the line or its count was last written
    int nCount = 0;               // repeats since then
};

struct LogFile
{
    QFile *pLogFile = nullptr;    // the open file, null when none is open
    QString strLogFilePath;       // path of the last file opened successfully
    qint64 nFileBytes = 0;        // the open file's size
    qint64 nFileLimit = MAX_LOG_FILE_BYTES;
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

// A log file's place from the newest: its month, newest first, then its
// number (the month's own file 0, the ones moved aside 1, 2, ...).
struct LOG_FILE_AGE_S
{
    QString strName;
    int nMonth = 0;
    int nNumber = 0;
};

// Under the log lock: of all log files in the folder, only the newest
// LOG_FILES_KEPT stay.
void PruneLogFilesLocked(QDir objDir)
{
    static const QRegularExpression s_objName(QStringLiteral("^Korvant_Log_(\\d{6})(?:\\.(\\d+))?\\.txt$"));
    std::vector<LOG_FILE_AGE_S> vecFiles;
    for (const QString &strName : objDir.entryList({QStringLiteral("Korvant_Log_*.txt")}, QDir::Files)) {
        const QRegularExpressionMatch objMatch = s_objName.match(strName);
        if (objMatch.hasMatch())
            vecFiles.push_back({strName, objMatch.captured(1).toInt(), objMatch.captured(2).toInt()});
    }
    if (int(vecFiles.size()) <= LOG_FILES_KEPT)
        return;
    std::sort(vecFiles.begin(), vecFiles.end(), [](const LOG_FILE_AGE_S &stA, const LOG_FILE_AGE_S &stB) {
        return stA.nMonth != stB.nMonth ? stA.nMonth > stB.nMonth : stA.nNumber < stB.nNumber;
    });
    for (size_t i = LOG_FILES_KEPT; i < vecFiles.size(); ++i)
        objDir.remove(vecFiles[i].strName);
}

// Under the log lock: the open file moves aside as .1, the ones aside move
// one number on, and the next line starts the month's file anew.
void MoveFileAsideLocked()
{
    LogFile &objLog = Log();
    delete objLog.pLogFile;
    objLog.pLogFile = nullptr;
    const QString strPath = objLog.strLogFilePath;
    objLog.strLogFilePath.clear();
    const QString strStem = strPath.left(strPath.size() - 4);
    const auto numbered = [&strStem](int nNumber) { return QString("%1.%2.txt").arg(strStem).arg(nNumber); };
    QFile::remove(numbered(LOG_FILES_KEPT - 1));
    for (int nNumber = LOG_FILES_KEPT - 2; nNumber >= 1; --nNumber)
        QFile::rename(numbered(nNumber), numbered(nNumber + 1));
    QFile::rename(strPath, numbered(1));
}

// Under the log lock.
void WriteLocked(const QString &strPath, const QByteArray &objLine)
{
    LogFile &objLog = Log();
    if (objLog.pLogFile && strPath == objLog.strLogFilePath && objLog.nFileBytes > 0
        && objLog.nFileBytes + objLine.size() > objLog.nFileLimit)
        MoveFileAsideLocked();
    if (strPath != objLog.strLogFilePath) {
        delete objLog.pLogFile;
        objLog.pLogFile = nullptr;
        auto *pFile = new QFile(strPath);
        if (pFile->open(QIODevice::WriteOnly | QIODevice::Append)) {
            objLog.pLogFile = pFile;
            objLog.strLogFilePath = strPath;
            objLog.nFileBytes = pFile->size();
            PruneLogFilesLocked(QFileInfo(strPath).dir());
        } else {
            delete pFile;
        }
    }
    if (objLog.pLogFile && objLog.pLogFile->isOpen()) {
        objLog.pLogFile->write(objLine);
        objLog.pLogFile->flush();
        objLog.nFileBytes += objLine.size();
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
    WriteMessage(CurrentDateTime(), EscapeControlCharacters(CutMessage(strMsg)));
}

void SetLogFileLimit(qint64 nBytes)
{
    LogFile &objLog = Log();
    QMutexLocker objLock(&objLog.objLogMutex);
    objLog.nFileLimit = nBytes > 0 ? nBytes : MAX_LOG_FILE_BYTES;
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
