#include "app/platform/threadslice.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace {

// The kernel's scheduling attributes, as far as a time-sharing thread has them.
struct SCHED_ATTR_S
{
    std::uint32_t nSize;
    std::uint32_t nPolicy;
    std::uint64_t nFlags;
    std::int32_t nNice;
    std::uint32_t nPriority;
    std::uint64_t nRuntime;     // a time-sharing thread's turn, in ns
    std::uint64_t nDeadline;
    std::uint64_t nPeriod;
};

constexpr std::uint32_t POLICY_OTHER = 0;
constexpr std::uint32_t POLICY_BATCH = 3;
// The shortest turn the kernel grants.
constexpr std::uint64_t SHORT_TURN_NS = 100000;

bool GetAttr(qint64 nThreadID, SCHED_ATTR_S &stAttr)
{
#if defined(__linux__) && defined(SYS_sched_getattr)
    return syscall(SYS_sched_getattr, pid_t(nThreadID), &stAttr, sizeof stAttr, 0) == 0;
#else
    Q_UNUSED(nThreadID)
    Q_UNUSED(stAttr)
    return false;
#endif
}

} // namespace

bool RequestShortSchedTurns()
{
#if defined(__linux__) && defined(SYS_sched_setattr)
    SCHED_ATTR_S stAttr{};
    if (!GetAttr(0, stAttr))
        return false;
    // Real-time policies, set from outside, are left as they are; the nice
    // value goes back unchanged.
    if (stAttr.nPolicy != POLICY_OTHER && stAttr.nPolicy != POLICY_BATCH)
        return false;
    stAttr.nSize = sizeof stAttr;
    stAttr.nFlags = 0;
    stAttr.nRuntime = SHORT_TURN_NS;
    // Older kernels take the call and ignore the turn.
    return syscall(SYS_sched_setattr, 0, &stAttr, 0) == 0 && ThreadSchedTurnNs() == SHORT_TURN_NS;
#else
    return false;
#endif
}

quint64 ThreadSchedTurnNs(qint64 nThreadID)
{
    SCHED_ATTR_S stAttr{};
    if (!GetAttr(nThreadID, stAttr) || (stAttr.nPolicy != POLICY_OTHER && stAttr.nPolicy != POLICY_BATCH))
        return 0;
    return stAttr.nRuntime;
}
