/*
 * Keeps a bounded stack of geometry snapshots: pushing and undoing work at the end, and overflow
 * is dropped from the front.
 */
#include "board/boardundohistory.h"

#include "board/selectwidget.h"

void CBoardUndoHistory::Push(const BOARD_UNDO_SNAPSHOT &lstSnapshot)
{
    if (lstSnapshot.isEmpty())
        return;
    m_lstSnapshots.append(lstSnapshot);
    while (m_lstSnapshots.size() > BOARD_UNDO_MAX)
        m_lstSnapshots.removeFirst();
}

BOARD_UNDO_SNAPSHOT CBoardUndoHistory::TakeLast()
{
    if (m_lstSnapshots.isEmpty())
        return BOARD_UNDO_SNAPSHOT();
    return m_lstSnapshots.takeLast();
}

void CBoardUndoHistory::Purge(const SelectWidget *pFrame)
{
    for (BOARD_UNDO_SNAPSHOT &lstSnapshot : m_lstSnapshots) {
        // Going backwards keeps the indexes still to be visited valid after a removal.
        for (int i = lstSnapshot.size() - 1; i >= 0; --i) {
            if (lstSnapshot.at(i).pFrame == pFrame)
                lstSnapshot.removeAt(i);
        }
    }
}
