#include "comm/descriptornotifier.h"

#include <QEvent>

CDescriptorNotifier::CDescriptorNotifier(qintptr nDescriptor, Type eType, std::function<void()> fnHandler,
                                         QObject *parent)
    : QSocketNotifier(nDescriptor, eType, parent), fnHandler(std::move(fnHandler))
{
    Reregister();
}

CDescriptorNotifier::CDescriptorNotifier(qintptr nDescriptor, Type eType, void (*pfnHandler)(void *),
                                         void *pContext, QObject *parent)
    : QSocketNotifier(nDescriptor, eType, parent), pfnHandler(pfnHandler), pContext(pContext)
{
    Reregister();
}

void CDescriptorNotifier::Reregister()
{
    // The base registered itself while it was no more than a
    // QSocketNotifier: registered again now, the loop knows its handler.
    if (isEnabled()) {
        setEnabled(false);
        setEnabled(true);
    }
}

bool CDescriptorNotifier::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::SockAct || pEvent->type() == QEvent::SockClose) {
        Activate();
        return true;
    }
    return QSocketNotifier::event(pEvent);
}
