#pragma once

// The device manager thread. For now it only runs an event loop; it reports
// that it runs so start-up can go on.

#include <QThread>

#include <atomic>

class CDeviceMgrThread : public QThread
{
    Q_OBJECT

public:
    explicit CDeviceMgrThread(QObject *pParent = nullptr) : QThread(pParent) {}

    // Set once the thread is ready; main waits for it.
    std::atomic<bool> bStarted{false};

protected:
    void run() override;
};
