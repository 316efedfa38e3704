#include "app/loghandler.h"

#include "app/clock.h"
#include "app/syspara.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <pthread.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct LogFile
{
    QFile *pLogFile = nullptr;    // the open file, null when none is open
    QString strLogFilePath;       // path of the last file opened successfully
    QMutex objLogMutex;           // leaf lock over both fields and every write
    QString strAppDir;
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

void WriteLine(const QString &strPath, const QByteArray &objLine)
{
    LogFile &objLog = Log();
    CNoCancelScope objNoCancel;
    QMutexLocker objLock(&objLog.objLogMutex);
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

} // namespace

void SetLogAppDir(const QString &strAppDir)
{
    Log().strAppDir = strAppDir;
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
    const QDateTime objNow = CurrentDateTime();
    const QString strLine = QString("%1::%2\n").arg(objNow.toString("yyyy-MM-dd hh:mm:ss"), strMsg);
    const QString strPath = QString("%1/log_file/Korvant_Log_%2.txt")
                                .arg(Log().strAppDir, objNow.toString("yyyyMM"));
    WriteLine(strPath, strLine.toUtf8());
}

void CloseLogFile()
{
    LogFile &objLog = Log();
    QMutexLocker objLock(&objLog.objLogMutex);
    if (objLog.pLogFile) {
        objLog.pLogFile->close();
        delete objLog.pLogFile;
        objLog.pLogFile = nullptr;
    }
}
