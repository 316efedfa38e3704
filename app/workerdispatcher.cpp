#include "app/workerdispatcher.h"

#include <QByteArray>

void SelectWorkerEventDispatcher()
{
    if (!qEnvironmentVariableIsSet("QT_NO_THREADED_GLIB"))
        qputenv("QT_NO_THREADED_GLIB", QByteArray("1"));
}
