/*
 * Counts nested emissions and delivered values of one cascade and refuses more once a limit is
 * reached. Each successful enter must be paired with a leave; when the depth returns to zero, the
 * cuts are logged and the counters start again.
 */
#include "nodes/propagationguard.h"

#include "nodes/stackroom.h"

#include <QDebug>

#include <algorithm>

namespace QtNodes {

void PropagationGuard::drop(NodeId nNodeId)
{
    // Only the first cut of a cascade names the node for the log line.
    if (m_nDropped == 0)
        m_nFirstDropNode = nNodeId;
    ++m_nDropped;
    ++m_nTotalDropped;
}

bool PropagationGuard::stackTooDeep()
{
    const qint64 nRoom = stackRoomLeft();
    // With an 8 MiB stack, emissions stop below 1 MiB of room; with 1 MiB, an eighth would be 128
    // KiB, so the 256 KiB minimum applies.
    if (nRoom >= 0)
        return nRoom < std::max(MIN_STACK_ROOM, stackSize() / 8);
    const quintptr nFrame = quintptr(__builtin_frame_address(0));
    // With unknown bounds, the outermost frame is the reference point, and the distance down from
    // it measures the stack used.
    if (m_nDepth == 0)
        m_nOutermostFrame = nFrame;
    return m_nOutermostFrame > nFrame && qint64(m_nOutermostFrame - nFrame) > STACK_BUDGET_UNKNOWN;
}

bool PropagationGuard::enter(NodeId nNodeId)
{
    int &nNesting = m_objNesting[nNodeId];
    if (nNesting >= MAX_NESTING_PER_NODE || m_nDeliveries >= MAX_DELIVERIES || stackTooDeep()) {
        // The lookup above inserted a zero entry for a node not yet nested. Removing it ends the
        // life of the nNesting reference, so it must not be used afterwards.
        if (nNesting == 0)
            m_objNesting.remove(nNodeId);
        drop(nNodeId);
        // Refused as the outermost emission itself: no leave follows.
        if (m_nDepth == 0)
            finishOutermost();
        return false;
    }
    ++nNesting;
    ++m_nDepth;
    return true;
}

void PropagationGuard::leave(NodeId nNodeId)
{
    const auto itNesting = m_objNesting.find(nNodeId);
    if (itNesting != m_objNesting.end() && --itNesting.value() <= 0)
        m_objNesting.erase(itNesting);
    // Inner emissions stop here; the counters must last until the outermost one ends.
    if (--m_nDepth > 0)
        return;
    finishOutermost();
}

void PropagationGuard::finishOutermost()
{
    if (m_nDropped > 0) {
        qWarning().noquote() << QString("Value propagation cut at node %1 (a loop, or a chain deeper than the stack"
                                        " allows): %2 values delivered, %3 emissions or deliveries dropped")
                                    .arg(m_nFirstDropNode)
                                    .arg(m_nDeliveries)
                                    .arg(m_nDropped);
    }
    // The total of drops is left alone, as it spans all cascades.
    m_objNesting.clear();
    m_nDepth = 0;
    m_nDeliveries = 0;
    m_nDropped = 0;
    m_nFirstDropNode = InvalidNodeId;
}

bool PropagationGuard::allowDelivery(NodeId nNodeId)
{
    if (m_nDeliveries >= MAX_DELIVERIES) {
        drop(nNodeId);
        return false;
    }
    ++m_nDeliveries;
    return true;
}

} // namespace QtNodes
