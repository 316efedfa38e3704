#pragma once

// A QObject that other threads may post work to for as long as it lives:
// its owner clears the target (from the object's destructor) under the same
// lock the posting takes, so nothing is ever posted to an object that is
// going away, and what was posted before is discarded with the object.

#include <QMutex>

#include <functional>
#include <memory>

class QObject;

class CPostTarget
{
public:
    static std::shared_ptr<CPostTarget> Create(QObject *pObj);

    // Runs fnWork(target) in the target's thread, queued. False, and nothing
    // posted, once the target is gone.
    bool Post(const std::function<void(QObject *)> &fnWork);
    // The target's destructor calls this first.
    void Clear();

private:
    explicit CPostTarget(QObject *pObj);

    QMutex objMutex;
    QObject *pObj;
};
