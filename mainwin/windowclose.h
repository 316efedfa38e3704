#pragma once

// Closing every window of the program before it ends itself, the way a
// user's close would: each window runs its own close handling and may
// refuse (a save question answered Cancel). GUI thread only.

class QWidget;

// Closes every visible top-level window except pKeep, one at a time, and
// stops at the first that refuses. pFirst, when given, is asked before any
// other: the main window, whose save question may refuse, so that a refusal
// leaves every window open. True only when none but pKeep is still visible
// afterwards.
bool CloseTopLevelWindowsBut(const QWidget *pKeep, QWidget *pFirst = nullptr);
