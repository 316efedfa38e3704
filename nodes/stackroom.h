#pragma once

// How much of the current thread's stack is still free below the caller.
// Value propagation runs depth first on the stack, so a very long chain or
// loop of nodes must stop before the stack is used up.

#include <QtGlobal>

namespace QtNodes {

// Bytes between the caller's frame and the end of this thread's stack;
// -1 when the system does not tell.
qint64 stackRoomLeft();
// The size of this thread's stack; -1 when the system does not tell.
qint64 stackSize();

} // namespace QtNodes
