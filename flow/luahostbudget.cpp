/*
 * Limits the CPU time of several places with one token bucket each, counted in seconds. Charge()
 * takes running totals, refills the buckets, subtracts the new use and pauses a place whose bucket
 * falls below zero; NextLookMs() says how soon to call again.
 */
#include "flow/luahostbudget.h"

#include <algorithm>
#include <cmath>

// The refill is set so that a full burst, the allowance for lateness and one window of refill add
// up to the place's share of that window. nPlaces must be above 0.
CLuaHostBudget::CLuaHostBudget(int nPlaces)
    : m_fPlaceShare(CPU_SHARE / nPlaces),
      m_fRefill((m_fPlaceShare * WINDOW_SECONDS - BURST_SECONDS - LATE_SECONDS) / WINDOW_SECONDS),
      m_vecPlaces(size_t(nPlaces))
{
}

void CLuaHostBudget::Charge(qint64 nNowNs, const std::vector<double> &vecUsed)
{
    // After a pause of the looks (nothing to do), the buckets have filled by
    // all the time that passed, up to their brim.
    const double fElapsed = m_nLastLookNs != 0 ? double(nNowNs - m_nLastLookNs) / 1e9 : 0.0;
    m_nLastLookNs = nNowNs;
    for (size_t i = 0; i < m_vecPlaces.size() && i < vecUsed.size(); ++i) {
        PLACE_S &stPlace = m_vecPlaces[i];
        // A total lower than the last one charges nothing, and counting goes on from the new
        // total.
        stPlace.fTokens = std::min(BURST_SECONDS, stPlace.fTokens + fElapsed * m_fRefill)
            - std::max(0.0, vecUsed[i] - stPlace.fCounted);
        stPlace.fCounted = vecUsed[i];
        if (stPlace.bPaused && nNowNs >= stPlace.nResumeAtNs)
            stPlace.bPaused = false;
        if (!stPlace.bPaused && stPlace.fTokens < 0.0) {
            // A debt of 0.2 s at a refill of 0.1 s per second gives a pause of 2 s.
            stPlace.bPaused = true;
            // The bucket makes up what was used beyond it.
            stPlace.nResumeAtNs = nNowNs + qint64(std::ceil(-stPlace.fTokens / m_fRefill * 1e9));
        }
    }
}

bool CLuaHostBudget::AnyPaused() const
{
    return std::any_of(m_vecPlaces.cbegin(), m_vecPlaces.cend(), [](const PLACE_S &stPlace) { return stPlace.bPaused; });
}

int CLuaHostBudget::NextLookMs(qint64 nNowNs) const
{
    double fNextMs = LOOK_MAX_MS;
    for (const PLACE_S &stPlace : m_vecPlaces) {
        // A paused place needs a look when its pause ends, a running one when a fully used core
        // would have emptied its bucket.
        const double fMs = stPlace.bPaused ? double(stPlace.nResumeAtNs - nNowNs) / 1e6
                                           : std::max(0.0, stPlace.fTokens) * 1000.0;
        fNextMs = std::min(fNextMs, fMs);
    }
    return std::clamp(int(std::ceil(fNextMs)), LOOK_MIN_MS, LOOK_MAX_MS);
}
