#pragma once

// A worker thread for the ports of one kind (serial, TCP client, TCP server,
// UDP). It starts, stops and removes its ports on the port manager's queued
// signals and gives each port its 100 ms tick, which sleeps while none of
// its ports needs it. The TCP server ports' thread also keeps their
// listening sockets and accepts their connections.

#include <QList>
#include <QThread>

class CPortBase;
class CSleepingTick;

// Port thread kinds; also the nFlag of the port manager's thread signals.
enum : int {
    PORT_THREAD_INVALID = 0,
    PORT_THREAD_SERIAL = 1,
    PORT_THREAD_TCP_CLIENT = 2,
    PORT_THREAD_TCP_SERVER = 3,
    PORT_THREAD_UDP = 4,
};

class CPortThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int TICK_MS = 100;

    explicit CPortThread(int nThreadType);

public slots:
    void slAddPortObj(int nFlag, CPortBase *pPortObj);
    void slDelPortObj(int nFlag, CPortBase *pPortObj);
    void slPortCtrl(int nFlag, CPortBase *pPortObj, bool bIsOpen);
    // Ticks every port; false when none of them needs the next tick.
    bool sl100msTimerProc();

protected:
    void run() override;

private:
    void CloseAllPorts();

    QList<CPortBase *> lstPorts;
    int nThreadType;
    CSleepingTick *p100msTick = nullptr;
};
