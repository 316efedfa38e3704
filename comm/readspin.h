#pragma once

// Whether a channel that has answered everything it read keeps reading for
// a moment before it waits in its event loop. A master that polls back to
// back sends its next request within microseconds of the answer; waiting
// for it in the event loop costs the thread a sleep and a wake-up, which on
// many machines (virtual ones above all) takes longer than the whole
// exchange. A request caught that way keeps the channel reading on; a
// window that passes empty makes the channel skip the next waits, twice as
// many after each miss, so a master that pauses between requests costs
// next to nothing.

#include <QtGlobal>

class CReadSpin
{
public:
    // How long the channel keeps reading after its last answer.
    static constexpr qint64 WINDOW_NS = 100 * 1000;
    // The longest the channel keeps answering this way before it lets the
    // event loop run (timers, other channels of the thread, a stop).
    static constexpr qint64 SLICE_NS = 1000 * 1000;
    // A master that pauses between requests costs one window in this many
    // waits: at a request a millisecond, a tenth of a millisecond a second.
    static constexpr int MAX_SKIPPED_WAITS = 1024;

    // The channel is about to wait: whether to read on for a window first.
    bool Due();
    // A request came within the window.
    void Caught();
    // The window passed without one.
    void Missed();

    // Monotonic nanoseconds.
    static qint64 NowNs();
    // Requests caught by reading on, in every channel of the process so far.
    static quint64 CaughtTotal();

private:
    int nSkip = 0;
    int nBackoff = 0;
};
