#include "support/xvfbdisplay.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

bool XvfbDisplay::start()
{
    // Xvfb picks a display number nobody holds under its own lock and prints
    // it once it takes connections. A number picked here could be taken by a
    // parallel run between the check and the start, and that run's socket
    // would then pass for ours until its server went away.
    const auto fnNumber = [this] {
        for (const QByteArray &objLine : m_objServer.output().split('\n')) {
            bool bNumber = false;
            const int nDisplay = objLine.trimmed().toInt(&bNumber);
            if (bNumber && nDisplay >= 0)
                return nDisplay;
        }
        return -1;
    };
    const QString strScreen = QString("%1x%2x24").arg(m_objScreenSize.width()).arg(m_objScreenSize.height());
    if (!m_objServer.start(findTool("Xvfb"), {"-displayfd", "1", "-screen", "0", strScreen, "-nolisten", "tcp"},
                           [&fnNumber] { return fnNumber() >= 0; }, 10000)) {
        qWarning("%s", qPrintable(m_objServer.lastError()));
        return false;
    }
    m_strDisplay = QString(":%1").arg(fnNumber());
    return true;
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
    if (objWindowID.isEmpty() && objProgram.isRunning()) {
        // What the display shows instead, for the failure to say.
        QStringList lstShown;
        for (const QByteArray &objID : run("xdotool", {"search", "--onlyvisible", "--name", "."}).split('\n'))
            lstShown << QString::fromUtf8(run("xdotool", {"getwindowname", QString(objID)}));
        qWarning("no window \"%s\" on %s within %d ms; visible: %s", qPrintable(strTitle), qPrintable(m_strDisplay),
                 nWaitMs, qPrintable(lstShown.join(" | ")));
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
