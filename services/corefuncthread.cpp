#include "services/corefuncthread.h"

#include "services/corefunc.h"

#include <QtDebug>

void CCoreFuncThread::run()
{
    CCoreFunc::GetInstance()->Init();
    bStarted = true;
    if (!isInterruptionRequested())
        exec();
    qDebug("Core Func Thread Exit!");
    CCoreFunc::DeleteInstance();
}
