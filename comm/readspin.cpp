#include "comm/readspin.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

std::atomic<quint64> s_nCaught{0};

} // namespace

bool CReadSpin::Due()
{
    if (nSkip == 0)
        return true;
    --nSkip;
    return false;
}

void CReadSpin::Caught()
{
    // Halved, not dropped: a master that is only now and then quick enough
    // still costs few windows.
    nBackoff /= 2;
    nSkip = 0;
    s_nCaught.fetch_add(1, std::memory_order_relaxed);
}

quint64 CReadSpin::CaughtTotal()
{
    return s_nCaught.load(std::memory_order_relaxed);
}

void CReadSpin::Missed()
{
    nBackoff = nBackoff == 0 ? 1 : std::min(2 * nBackoff, MAX_SKIPPED_WAITS);
    nSkip = nBackoff;
}

qint64 CReadSpin::NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
