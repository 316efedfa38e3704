#pragma once

// The thread of the device runtime. Its run function creates the port
// manager and the device manager, creates every configured device, reports
// that it is ready and then runs the event loop that serves the device
// agent, the 100 ms cycle and the results of the ports. When the loop ends
// it deletes the device manager (and with it every device) and the port
// manager.

#include <QThread>

#include <atomic>

class CDeviceMgrThread : public QThread
{
    Q_OBJECT

public:
    explicit CDeviceMgrThread(QObject *pParent = nullptr) : QThread(pParent) {}

    // Set once the managers exist and all devices are loaded; main waits for it.
    std::atomic<bool> bStarted{false};

protected:
    void run() override;
};
