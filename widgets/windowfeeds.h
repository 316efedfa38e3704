#pragma once

// What the channels and devices report (states, values) reaches a part of
// the window only once the window can be seen. A run that never shows its
// window (headless) holds the parts' reports: they connect at the part's
// first showing and take the current state then, so a master that
// connects and polls costs the GUI thread nothing while nobody looks.
// Runs that show their window, and windows made on their own, connect at
// once.

#include <functional>

class QWidget;

// The composition root, before the window is built: its parts connect
// their reports only once they are shown.
void HoldWindowFeeds();
bool AreWindowFeedsHeld();

// fnConnect connects pWidget to its reports: now, unless they are held,
// else at pWidget's first showing, followed then by fnCatchUp, which takes
// what the reports would have brought meanwhile.
void ConnectWindowFeeds(QWidget *pWidget, const std::function<void()> &fnConnect,
                        const std::function<void()> &fnCatchUp);
