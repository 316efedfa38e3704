/*
 * Turns each post into a queued call on the held object, under the one mutex Clear also takes.
 */
#include "comm/posttarget.h"

#include <QObject>

std::shared_ptr<CPostTarget> CPostTarget::Create(QObject *pObj)
{
    return std::shared_ptr<CPostTarget>(new CPostTarget(pObj));
}

CPostTarget::CPostTarget(QObject *pObj) : pObj(pObj)
{
}

bool CPostTarget::Post(const std::function<void(QObject *)> &fnWork)
{
    QMutexLocker objLock(&objMutex);
    if (!pObj)
        return false;
    QObject *pTarget = pObj;
    // The lambda holds its own copy of fnWork, so the caller's may end first.
    QMetaObject::invokeMethod(pTarget, [fnWork, pTarget] { fnWork(pTarget); }, Qt::QueuedConnection);
    return true;
}

void CPostTarget::Clear()
{
    QMutexLocker objLock(&objMutex);
    pObj = nullptr;
}
