#pragma once

// The thread of the core services: creates them, reports that it runs,
// runs their event loop and deletes them when the loop ends.

#include <QThread>

#include <atomic>

class CCoreFuncThread : public QThread
{
    Q_OBJECT

public:
    explicit CCoreFuncThread(QObject *pParent = nullptr) : QThread(pParent) {}

    // Set once the core services exist; main waits for it.
    std::atomic<bool> bStarted{false};

protected:
    void run() override;
};
