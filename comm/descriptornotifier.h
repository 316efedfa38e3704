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
    // The handler as a plain function of a context: one call where a
    // descriptor is ready for every request.
    CDescriptorNotifier(qintptr nDescriptor, Type eType, void (*pfnHandler)(void *), void *pContext,
                        QObject *parent = nullptr);

    // The descriptor is ready.
    void Activate()
    {
        if (pfnHandler)
            pfnHandler(pContext);
        else
            fnHandler();
    }

protected:
    bool event(QEvent *pEvent) override;

private:
    // Registered again, so a channel thread's loop knows the handler.
    void Reregister();

    void (*pfnHandler)(void *) = nullptr;
    void *pContext = nullptr;
    std::function<void()> fnHandler;
};
