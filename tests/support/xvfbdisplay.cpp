#include "support/xvfbdisplay.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

bool XvfbDisplay::start()
{
    for (int nTry = 1; nTry <= START_TRIES; ++nTry) {
        if (startOnce())
            return true;
        qWarning("Xvfb try %d of %d: %s", nTry, START_TRIES, qPrintable(m_strLastError));
        m_objServer.stop();
    }
    return false;
}

bool XvfbDisplay::startOnce()
{
    // Xvfb picks a display number nobody holds and prints it once it takes
    // connections (its errors go to stderr, apart). A number picked here
    // could be taken by a parallel run between the check and the start.
    const auto fnNumber = [this] {
        const QByteArray objOut = m_objServer.process().readAllStandardOutput();
        m_objNumberText += objOut;
        // Only a whole line: the number and its line end come in two writes.
        if (!m_objNumberText.contains('\n'))
            return -1;
        bool bNumber = false;
        const int nDisplay = m_objNumberText.left(m_objNumberText.indexOf('\n')).trimmed().toInt(&bNumber);
        return bNumber ? nDisplay : -1;
    };
    m_objNumberText.clear();
    m_strDisplay.clear();
    const QString strScreen = QString("%1x%2x24").arg(m_objScreenSize.width()).arg(m_objScreenSize.height());
    // Its own stdout for the number, not merged with its messages; no reset
    // when its last client leaves, so a tool that looked at it and went
    // never leaves the program to meet a server that is starting anew.
    if (!m_objServer.start(findTool("Xvfb"),
                           {"-displayfd", "1", "-screen", "0", strScreen, "-nolisten", "tcp", "-noreset"},
                           [&fnNumber] { return fnNumber() >= 0; }, 10000, false)) {
        m_strLastError = m_objServer.lastError() + QString::fromLocal8Bit(m_objServer.process().readAllStandardError());
        return false;
    }
    m_strDisplay = QString(":%1").arg(fnNumber());
    // Announced is not yet reachable for everyone: a client is let in and
    // shown the screen before the program may start on it.
    const QByteArray objGeometry = run("xdotool", {"getdisplaygeometry"}, 10000);
    const QByteArray objWanted = QString("%1 %2").arg(m_objScreenSize.width()).arg(m_objScreenSize.height()).toLatin1();
    if (objGeometry != objWanted) {
        m_strLastError = QString("display %1 answered \"%2\" for its size; Xvfb said: %3")
                             .arg(m_strDisplay, QString::fromLatin1(objGeometry),
                                  QString::fromLocal8Bit(m_objServer.process().readAllStandardError()));
        m_strDisplay.clear();
        return false;
    }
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
