#pragma once

// The process-wide Qt message handler. While the swlog setting is on, every
// debug, warning and critical message of every thread becomes one line
// "yyyy-MM-dd hh:mm:ss::text" of the month's file
// <folder>/log_file/Korvant_Log_yyyyMM.txt, the folder being the program's
// own or, installed, the user's state folder (app/appfiles.h). A message longer
// than 4096 characters is cut there, and the line says how long it was; its
// control characters are written as escapes (\n, \x1b), so a text from
// outside can never end the line and forge another. The log stays bounded:
// a file that would pass 10 MB moves aside as Korvant_Log_yyyyMM.1.txt (the
// ones before it to .2, .3, ...) and the month's file starts anew; of all
// the log files, the newest five are kept.

#include <QString>
#include <QtGlobal>

// The folder whose log_file folder takes the monthly files. Set once,
// before the handler is installed.
void SetLogAppDir(const QString &strDir);

void LogMessageHandler(QtMsgType enType, const QMessageLogContext &objContext,
                       const QString &strMsg);

// Writes the pending counts of the condensed logs and closes the open file;
// main calls it last at shut-down.
void CloseLogFile();

// The size past which a log file moves aside (tests only; 0 restores the
// 10 MB of the program).
void SetLogFileLimit(qint64 nBytes);
