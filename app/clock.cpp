/*
 * Serves wall time through one replaceable function pointer that both readers share.
 */
#include "app/clock.h"

#include <atomic>

namespace {

std::atomic<ClockSource> s_pClockSource{nullptr};

} // namespace

QDateTime CurrentDateTime()
{
    // Loaded once, so the null test and the call use the same pointer.
    const ClockSource pSource = s_pClockSource.load(std::memory_order_acquire);
    return pSource ? pSource() : QDateTime::currentDateTime();
}

qint64 CurrentMSecsSinceEpoch()
{
    const ClockSource pSource = s_pClockSource.load(std::memory_order_acquire);
    return pSource ? pSource().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

void SetClockSource(ClockSource pSource)
{
    s_pClockSource.store(pSource, std::memory_order_release);
}
