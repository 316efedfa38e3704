#pragma once

#include "support/peerprocess.h"

#include <QTemporaryDir>

// Two connected pseudo terminals made by socat, standing in for a serial
// cable. Killing socat makes both device paths vanish.
class SocatPair
{
public:
    bool start();
    void stop() { m_objSocat.stop(); }

    QString pathA() const { return m_objDir.path() + "/ttyA"; }
    QString pathB() const { return m_objDir.path() + "/ttyB"; }
    QString lastError() const { return m_objSocat.lastError(); }

private:
    QTemporaryDir m_objDir;
    PeerProcess m_objSocat;
};
