#pragma once

// Bounds one cascade of values. Delivery stays synchronous and depth first,
// but a loop of nodes that keep announcing would recurse until the stack
// runs out: a node may re-enter its own emission only so deep, one
// outermost emission may hand over only so many values, and no emission
// starts when the stack is nearly used up (a long loop reaches that before
// either count). What is cut is dropped, with one log line when the
// outermost emission ends. Loops that pass through a timer start a new
// outermost emission each time and are not affected.

#include "nodes/definitions.h"

#include <QHash>

namespace QtNodes {

class PropagationGuard
{
public:
    static constexpr int MAX_NESTING_PER_NODE = 64;
    static constexpr qint64 MAX_DELIVERIES = 100000;
    // Stack kept free for the nodes' own work: an eighth of the stack, at
    // least this much. Where the stack size is unknown, a cascade may use
    // STACK_BUDGET_UNKNOWN below its outermost emission.
    static constexpr qint64 MIN_STACK_ROOM = 256 * 1024;
    static constexpr qint64 STACK_BUDGET_UNKNOWN = 4 * 1024 * 1024;

    // Before a node's emission is served. False: drop it (and do not call
    // leave); true: call leave when it is done.
    bool enter(NodeId nNodeId);
    void leave(NodeId nNodeId);
    // Before each value an emission of nNodeId hands over. False: drop it
    // and the rest of that emission.
    bool allowDelivery(NodeId nNodeId);

    // Emissions and deliveries cut since the process started (for tests and figures).
    qint64 totalDropped() const { return m_nTotalDropped; }

private:
    void drop(NodeId nNodeId);
    bool stackTooDeep();
    // Writes the one log line of what was cut and starts afresh.
    void finishOutermost();

    QHash<NodeId, int> m_objNesting;
    int m_nDepth = 0;
    qint64 m_nDeliveries = 0;
    qint64 m_nDropped = 0;
    qint64 m_nTotalDropped = 0;
    NodeId m_nFirstDropNode = InvalidNodeId;
    quintptr m_nOutermostFrame = 0;
};

} // namespace QtNodes
