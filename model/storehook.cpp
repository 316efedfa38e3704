/*
 * Runs the stored function under the same mutex that guards replacing it, so that function must
 * not call Set or Call on this hook.
 */
#include "model/storehook.h"

#include <QMutexLocker>

void CStoreHook::Set(const std::function<void()> &fnHook)
{
    QMutexLocker objLock(&m_objMutex);
    m_fnHook = fnHook;
}

void CStoreHook::Call()
{
    QMutexLocker objLock(&m_objMutex);
    if (m_fnHook)
        m_fnHook();
}
