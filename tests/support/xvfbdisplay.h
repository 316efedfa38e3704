#pragma once

// An X server of its own (Xvfb) for a test that runs the korvant program on
// a real display, and the X tools (xdotool, import) run against it.

#include "support/peerprocess.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Skips the test function when Xvfb, xdotool or import (or one of the
// further programs named) is not installed.
#define KORVANT_SKIP_WITHOUT_X_TOOLS(...)                                                                      \
    do {                                                                                                       \
        const QString strMissingTool_ =                                                                        \
            XvfbDisplay::missingTool(QStringList{"Xvfb", "xdotool", "import"} + QStringList{__VA_ARGS__});    \
        if (!strMissingTool_.isEmpty())                                                                        \
            QSKIP(qPrintable(QString("%1 is not installed (see scripts/packages.txt)").arg(strMissingTool_))); \
    } while (0)

class XvfbDisplay
{
public:
    // The screen's size for the next start (1920x1080 unless set).
    void setScreenSize(const QSize &objSize) { m_objScreenSize = objSize; }
    QSize screenSize() const { return m_objScreenSize; }
    // Starts Xvfb on a display number nobody holds and waits until an X
    // client can connect to it and reads its screen size; a server that does
    // not get there is stopped and another started, a few times.
    bool start();
    QString display() const { return m_strDisplay; }

    // Runs a short X tool on this display; what it printed, empty on failure.
    QByteArray run(const QString &strProgram, const QStringList &lstArgs, int nWaitMs = 15000) const;

    // The path of a tool, empty when it is not installed.
    static QString findTool(const QString &strName);
    // The first of the tools that is not installed, empty when all are.
    static QString missingTool(const QStringList &lstNames);

    // The environment a Qt program needs to open its windows here.
    QProcessEnvironment environment() const;

    // The id of the visible window titled strTitle, waited for up to nWaitMs
    // while the program runs; empty when none appeared.
    QByteArray waitForWindow(const QString &strTitle, PeerProcess &objProgram, int nWaitMs) const;

    // Saves a screenshot of the window as the PNG strPath; an old file of
    // that name goes first, so a failed shot leaves none.
    bool saveWindowShot(const QByteArray &objWindowID, const QString &strPath) const;

    // A left click at a point of the window.
    void clickAt(const QByteArray &objWindowID, const QPoint &objAt) const;

private:
    static constexpr int START_TRIES = 3;
    bool startOnce();

    PeerProcess m_objServer;
    QByteArray m_objNumberText;
    QString m_strLastError;
    QString m_strDisplay;
    QSize m_objScreenSize{1920, 1080};
};
