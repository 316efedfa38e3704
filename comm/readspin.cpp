#include "comm/readspin.h"

#include <algorithm>
#include <chrono>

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
