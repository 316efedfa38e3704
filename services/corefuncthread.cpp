/*
 * Creates the core services, runs their event loop unless a stop came first, then deletes them,
 * all inside this thread.
 */
#include "services/corefuncthread.h"

#include "app/quittrace.h"
#include "services/corefunc.h"

#include <QtDebug>

void CCoreFuncThread::run()
{
    CCoreFunc::GetInstance()->Init();
    bStarted = true;
    if (!isInterruptionRequested())
        exec();
    NoteQuitStage("core loop ended");
    qDebug("Core Func Thread Exit!");
    CCoreFunc::DeleteInstance();
    NoteQuitStage("core deleted");
}
