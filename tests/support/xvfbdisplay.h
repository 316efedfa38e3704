#pragma once

#include "support/peerprocess.h"

#include <QString>

// A private X display (Xvfb on a free display number) for the length of one
// test, for running the program as it runs in front of a person.
class XvfbDisplay
{
public:
    // Starts Xvfb and waits up to nWaitMs until it takes connections; on
    // failure lastError() says why.
    bool start(int nWaitMs = 10000);
    // ":N", the value for DISPLAY; empty before start() succeeded.
    QString name() const { return m_strName; }
    QString lastError() const { return m_objServer.lastError(); }

private:
    PeerProcess m_objServer;
    QString m_strName;
};
