#pragma once

// The processor budget of the places of the Lua script host pool, as plain
// bookkeeping: the pool tells it what each place's hosts have used so far
// and what the clock says, and it says which place to pause and when to
// look again. Tests feed it made-up figures and a made-up clock.
//
// All places together may use CPU_SHARE of one core, measured over any
// stretch of WINDOW_SECONDS, and each place an equal part of that. Each
// place has a bucket of processor time: it fills at RefillPerSecond(),
// holds at most BURST_SECONDS, and what the place used is taken out at each
// look; a place whose bucket is empty is paused until the bucket has made up
// what the place used beyond it, and only that place. Over a window a place
// thus uses at most the refill of the window, the burst, and what it uses
// between running dry and the look that pauses it: the refill leaves room
// for the other two, and the next look comes as soon as a bucket could be
// dry (a host uses one core at most), so only a late timer adds to the last.

#include <QtGlobal>

#include <vector>

class CLuaHostBudget
{
public:
    static constexpr double CPU_SHARE = 0.5;
    static constexpr double WINDOW_SECONDS = 5.0;
    // What a place may use at once after it was idle: one run of a script
    // at its whole budget, so that a run's caller is not kept waiting for
    // the share to catch up.
    static constexpr double BURST_SECONDS = 0.25;
    // What a place may use past its empty bucket before the look that
    // pauses it: the shortest look and a timer that comes late.
    static constexpr double LATE_SECONDS = 0.02;
    static constexpr int LOOK_MIN_MS = 5;
    static constexpr int LOOK_MAX_MS = 100;

    explicit CLuaHostBudget(int nPlaces);

    // A place's part of CPU_SHARE, and the rate its bucket fills at.
    double PlaceShare() const { return m_fPlaceShare; }
    double RefillPerSecond() const { return m_fRefill; }

    // Charges what each place has used in all (seconds of processor time,
    // its ended hosts included) by nNowNs, and decides who is paused.
    void Charge(qint64 nNowNs, const std::vector<double> &vecUsed);
    bool IsPaused(int nPlace) const { return m_vecPlaces.at(size_t(nPlace)).bPaused; }
    bool AnyPaused() const;
    // When to look again: as soon as a running place's bucket could be dry,
    // or a paused one's made up.
    int NextLookMs(qint64 nNowNs) const;

private:
    struct PLACE_S
    {
        double fCounted = 0.0; // what it had used at the last look
        double fTokens = BURST_SECONDS;
        bool bPaused = false;
        qint64 nResumeAtNs = 0;
    };

    double m_fPlaceShare;
    double m_fRefill;
    std::vector<PLACE_S> m_vecPlaces;
    qint64 m_nLastLookNs = 0;
};
