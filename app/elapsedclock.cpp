/*
 * Gives milliseconds from the steady clock or a replacement source, plus one shared advance, and
 * measures spans between two such readings. A counter holds just its start reading, so an advance
 * made while it runs lengthens its elapsed time.
 */
#include "app/elapsedclock.h"

#include "app/hotpath.h"

#include <atomic>
#include <chrono>

namespace {

std::atomic<qint64> s_nAdvanceMs{0};
std::atomic<MonotonicSource> s_pSource{nullptr};

} // namespace

qint64 MonotonicMSecs()
{
    // Pairs with the release store in SetMonotonicSource: what the setter wrote before it is
    // visible to the source called here.
    if (const MonotonicSource pSource = s_pSource.load(std::memory_order_acquire))
        return pSource() + s_nAdvanceMs.load(std::memory_order_relaxed);
    const auto objNow = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(objNow).count()
           + s_nAdvanceMs.load(std::memory_order_relaxed);
}

KV_HOT_PATH
qint64 MonotonicMSecsAt(qint64 nSteadyNs)
{
    if (const MonotonicSource pSource = s_pSource.load(std::memory_order_acquire))
        return pSource() + s_nAdvanceMs.load(std::memory_order_relaxed);
    // Whole milliseconds, the rest cut off: 2999999 ns count as 2.
    return nSteadyNs / 1000000 + s_nAdvanceMs.load(std::memory_order_relaxed);
}

void AdvanceMonotonicClock(qint64 nMs)
{
    s_nAdvanceMs.fetch_add(nMs, std::memory_order_relaxed);
}

void SetMonotonicSource(MonotonicSource pSource)
{
    s_pSource.store(pSource, std::memory_order_release);
}

void CElapsedClock::start()
{
    nStartMs = MonotonicMSecs();
}

qint64 CElapsedClock::restart()
{
    // One reading ends the old span and starts the new one, so no time is lost between them.
    const qint64 nNow = MonotonicMSecs();
    const qint64 nElapsed = isValid() ? nNow - nStartMs : 0;
    nStartMs = nNow;
    return nElapsed;
}

qint64 CElapsedClock::elapsed() const
{
    return isValid() ? MonotonicMSecs() - nStartMs : 0;
}
