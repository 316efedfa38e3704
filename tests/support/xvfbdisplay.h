#pragma once

// An X server of its own (Xvfb) for a test that runs the korvant program on
// a real display, and the X tools (xdotool, import) run against it.

#include "support/peerprocess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class XvfbDisplay
{
public:
    // Starts Xvfb on a display number nobody holds and waits for its socket.
    bool start();
    QString display() const { return m_strDisplay; }

    // Runs a short X tool on this display; what it printed, empty on failure.
    QByteArray run(const QString &strProgram, const QStringList &lstArgs, int nWaitMs = 15000) const;

    // The path of a tool, empty when it is not installed.
    static QString findTool(const QString &strName);

private:
    PeerProcess m_objServer;
    QString m_strDisplay;
};
