#pragma once

// Nanoseconds of the monotonic clock: the time base of the channel loops and
// of the Lua script hosts, on both sides of a host's pipes. Plain C++ without
// Qt, so korvant-luahost, which links no Qt, uses it as korvant does.

#include <ctime>

inline long long NowNs()
{
    timespec stNow{};
    clock_gettime(CLOCK_MONOTONIC, &stNow);
    return static_cast<long long>(stNow.tv_sec) * 1000000000LL + stNow.tv_nsec;
}

// Milliseconds since the epoch by the wall clock, as QDateTime gives them,
// through the same clock call as NowNs (no other library code is touched).
inline long long WallMSecs()
{
    timespec stNow{};
    clock_gettime(CLOCK_REALTIME, &stNow);
    return static_cast<long long>(stNow.tv_sec) * 1000LL + stNow.tv_nsec / 1000000;
}
