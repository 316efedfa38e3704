#pragma once

// The slot of a process-wide object that several threads may ask for first:
// the object is made once, on first use, even when two threads ask at the
// same time, and deleted on request.

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

template <typename T>
class CSharedInstance
{
public:
    // fnMake builds the object when there is none.
    template <typename Make>
    T *Get(Make fnMake)
    {
        if (T *pObj = m_pObj.load(std::memory_order_acquire))
            return pObj;
        QMutexLocker objLock(&m_objMutex);
        T *pObj = m_pObj.load(std::memory_order_relaxed);
        if (!pObj) {
            pObj = fnMake();
            m_pObj.store(pObj, std::memory_order_release);
        }
        return pObj;
    }

    // Calls fnUse with the object, if there is one, and keeps it from being
    // deleted meanwhile; makes none.
    template <typename Use>
    void Visit(Use fnUse)
    {
        QMutexLocker objLock(&m_objMutex);
        if (T *pObj = m_pObj.load(std::memory_order_acquire))
            fnUse(pObj);
    }

    void Delete()
    {
        QMutexLocker objLock(&m_objMutex);
        delete m_pObj.exchange(nullptr, std::memory_order_acq_rel);
    }

private:
    QMutex m_objMutex;
    std::atomic<T *> m_pObj{nullptr};
};
