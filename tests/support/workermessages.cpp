/*
 * Installs a Qt message handler that hands the application thread's messages to the handler it
 * replaced and prints other threads' messages itself.
 */
#include "support/workermessages.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace
{
QtMessageHandler s_pfnPrevious = nullptr;

void HandleMessage(QtMsgType eType, const QMessageLogContext &stContext, const QString &strMsg)
{
    const QCoreApplication *pApp = QCoreApplication::instance();
    if (s_pfnPrevious && pApp && QThread::currentThread() == pApp->thread()) {
        s_pfnPrevious(eType, stContext, strMsg);
        return;
    }
    const QByteArray objLine = qFormatLogMessage(eType, stContext, strMsg).toLocal8Bit();
    std::fprintf(stderr, "%s\n", objLine.constData());
    if (eType == QtFatalMsg)
        std::abort();
}
} // namespace

void RouteWorkerMessagesToStderr()
{
    QtMessageHandler pfnOld = qInstallMessageHandler(HandleMessage);
    // A second call gets HandleMessage back as the old handler; storing it would make
    // HandleMessage call itself without end.
    if (pfnOld != HandleMessage)
        s_pfnPrevious = pfnOld;
}
