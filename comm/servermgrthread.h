#pragma once

// The thread of the TCP server manager: the manager, its listening sockets
// and every accepted connection until its hand-over live here.

#include <QSemaphore>
#include <QThread>

class CServerMgrThread : public QThread
{
    Q_OBJECT

public:
    using QThread::QThread;

    // Waits up to nWaitMs until run has created the manager, so that no
    // server port can ask for the manager before it exists in this thread.
    bool WaitForManager(int nWaitMs);

protected:
    void run() override;

private:
    QSemaphore objManagerReady;
};
