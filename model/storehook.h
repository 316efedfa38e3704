#pragma once

// A function a store calls after something was added to it, so whoever
// works on what it holds and sleeps while it holds none learns of it. Set,
// cleared and called from any thread; once clearing has returned, the old
// function is never called again.

#include <QMutex>

#include <functional>

class CStoreHook
{
public:
    void Set(const std::function<void()> &fnHook);
    void Call();

private:
    // Held while the function runs.
    QMutex m_objMutex;
    std::function<void()> m_fnHook;
};
