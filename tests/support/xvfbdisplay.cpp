#include "support/xvfbdisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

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

QString XvfbDisplay::missingTool(const QStringList &lstNames)
{
    for (const QString &strName : lstNames) {
        if (findTool(strName).isEmpty())
            return strName;
    }
    return QString();
}

QProcessEnvironment XvfbDisplay::environment() const
{
    QProcessEnvironment objEnv = QProcessEnvironment::systemEnvironment();
    objEnv.insert("DISPLAY", m_strDisplay);
    objEnv.insert("QT_QPA_PLATFORM", "xcb");
    return objEnv;
}

QByteArray XvfbDisplay::waitForWindow(const QString &strTitle, PeerProcess &objProgram, int nWaitMs) const
{
#ifdef KORVANT_SANITIZED_BUILD
    // The program starts several times slower under a sanitizer.
    nWaitMs *= 4;
#endif
    QByteArray objWindowID;
    QDeadlineTimer objDeadline(nWaitMs);
    while (objWindowID.isEmpty() && !objDeadline.hasExpired() && objProgram.isRunning()) {
        objWindowID = run("xdotool", {"search", "--onlyvisible", "--name", strTitle}).split('\n').value(0);
        if (objWindowID.isEmpty())
            QTest::qWait(100);
    }
    return objWindowID;
}

bool XvfbDisplay::saveWindowShot(const QByteArray &objWindowID, const QString &strPath) const
{
    QFile::remove(strPath);
    run("import", {"-window", QString(objWindowID), strPath});
    return QFile::exists(strPath);
}

void XvfbDisplay::clickAt(const QByteArray &objWindowID, const QPoint &objAt) const
{
    run("xdotool", {"mousemove", "--window", QString(objWindowID), QString::number(objAt.x()),
                    QString::number(objAt.y()), "click", "1"});
}
