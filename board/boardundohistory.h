#pragma once

// The board editor's undo history of chip geometries: snapshots of
// {frame, chip rectangle}, newest last, at most 128. Frames are held
// guarded and the entries of a deleted frame are purged, so an undo after a
// delete never touches a frame that is gone.

#include <QList>
#include <QPointer>
#include <QRect>

class SelectWidget;

constexpr int BOARD_UNDO_MAX = 128;

struct BOARD_UNDO_ENTRY_S
{
    QPointer<SelectWidget> pFrame;
    QRect objChipRect;
};

using BOARD_UNDO_SNAPSHOT = QList<BOARD_UNDO_ENTRY_S>;

class CBoardUndoHistory
{
public:
    // An empty snapshot is not kept; beyond the maximum the oldest goes.
    void Push(const BOARD_UNDO_SNAPSHOT &lstSnapshot);
    // The newest snapshot, taken off; empty when there is none.
    BOARD_UNDO_SNAPSHOT TakeLast();
    void Purge(const SelectWidget *pFrame);
    void Clear() { m_lstSnapshots.clear(); }
    int Count() const { return m_lstSnapshots.size(); }

private:
    QList<BOARD_UNDO_SNAPSHOT> m_lstSnapshots;
};
