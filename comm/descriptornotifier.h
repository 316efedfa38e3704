#pragma once

// A socket notifier with one handler in place of its activated signal. In
// a channel thread's loop the handler is called straight when the
// descriptor is ready, without an event and a signal for every request,
// from the notifier's construction on; elsewhere it runs from the
// notifier's event as usual.

#include <QSocketNotifier>

#include <functional>

class CDescriptorNotifier : public QSocketNotifier
{
    Q_OBJECT

public:
    CDescriptorNotifier(qintptr nDescriptor, Type eType, std::function<void()> fnHandler, QObject *parent = nullptr);

    // The descriptor is ready.
    void Activate() { fnHandler(); }

protected:
    bool event(QEvent *pEvent) override;

private:
    std::function<void()> fnHandler;
};
