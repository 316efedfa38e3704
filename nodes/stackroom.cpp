/*
 * Measures the current thread's stack from the bounds pthread reports, for a stack that grows
 * towards lower addresses.
 */
#include "nodes/stackroom.h"

#include <pthread.h>

#include <cstdint>

namespace QtNodes {

namespace {

struct StackBounds
{
    // The lowest address, which is where the stack ends; meaningful only when nSize is not -1.
    std::uintptr_t nLow = 0;
    qint64 nSize = -1;
};

// Read once per thread: the bounds do not change while it runs.
const StackBounds &ThreadStack()
{
    thread_local const StackBounds s_objBounds = []() {
        StackBounds objBounds;
        pthread_attr_t objAttr;
        if (pthread_getattr_np(pthread_self(), &objAttr) != 0)
            return objBounds;
        void *pLow = nullptr;
        size_t nSize = 0;
        if (pthread_attr_getstack(&objAttr, &pLow, &nSize) == 0) {
            objBounds.nLow = std::uintptr_t(pLow);
            objBounds.nSize = qint64(nSize);
        }
        // Needed once the attributes were obtained, even if reading the stack bounds from them
        // failed.
        pthread_attr_destroy(&objAttr);
        return objBounds;
    }();
    return s_objBounds;
}

} // namespace

qint64 stackRoomLeft()
{
    const StackBounds &objBounds = ThreadStack();
    if (objBounds.nSize < 0)
        return -1;
    const std::uintptr_t nFrame = std::uintptr_t(__builtin_frame_address(0));
    // The subtraction is unsigned, so a frame at or below the low end must give 0 instead of
    // wrapping round.
    return nFrame > objBounds.nLow ? qint64(nFrame - objBounds.nLow) : 0;
}

qint64 stackSize()
{
    return ThreadStack().nSize;
}

} // namespace QtNodes
