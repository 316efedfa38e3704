#include "support/xvfbdisplay.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

bool XvfbDisplay::start()
{
    // Start from a number derived from the process id, so parallel runs
    // rarely meet; a number taken meanwhile makes Xvfb end, and the next is tried.
    const int nFirst = 100 + int(QCoreApplication::applicationPid() % 400);
    for (int nDisplay = nFirst; nDisplay < nFirst + 50; ++nDisplay) {
        if (QFile::exists(QString("/tmp/.X%1-lock").arg(nDisplay))
            || QFile::exists(QString("/tmp/.X11-unix/X%1").arg(nDisplay)))
            continue;
        const QString strSocket = QString("/tmp/.X11-unix/X%1").arg(nDisplay);
        const bool bUp = m_objServer.start(findTool("Xvfb"),
                                           {QString(":%1").arg(nDisplay), "-screen", "0", "1920x1080x24",
                                            "-nolisten", "tcp"},
                                           [strSocket] { return QFile::exists(strSocket); }, 5000);
        if (bUp) {
            m_strDisplay = QString(":%1").arg(nDisplay);
            return true;
        }
    }
    return false;
}

QByteArray XvfbDisplay::run(const QString &strProgram, const QStringList &lstArgs, int nWaitMs) const
{
    QProcess objProc;
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.insert("DISPLAY", m_strDisplay);
    objProc.setProcessEnvironment(objEnv);
    objProc.start(strProgram, lstArgs);
    if (!objProc.waitForFinished(nWaitMs) || objProc.exitCode() != 0)
        return QByteArray();
    return objProc.readAllStandardOutput().trimmed();
}

QString XvfbDisplay::findTool(const QString &strName)
{
    return QStandardPaths::findExecutable(strName);
}
