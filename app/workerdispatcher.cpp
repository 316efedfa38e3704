#include "app/workerdispatcher.h"

#include <QByteArray>

void SelectWorkerEventDispatcher()
{
#ifdef __SANITIZE_THREAD__
    // ThreadSanitizer sees a posted event handed to another thread only
    // through glib's wake-up (the hook in our sanitizer shim); under the UNIX
    // dispatcher every queued signal's arguments would be reported as a race.
    return;
#endif
    if (!qEnvironmentVariableIsSet("QT_NO_THREADED_GLIB"))
        qputenv("QT_NO_THREADED_GLIB", QByteArray("1"));
}
