#pragma once

// A system call made in place, for the few a channel makes at every
// request. The C library's syscall() is a function of its own, in a page of
// its own: a thread that wakes every few milliseconds finds that page cold
// each time. On x86-64 the instruction is issued here; elsewhere the
// library's function does it. The result is the library's: -1 with errno
// set on a failure.

#include <cerrno>

#include <sys/syscall.h>
#include <unistd.h>

inline long RawSyscall(long nNumber, long nArg1, long nArg2, long nArg3, long nArg4 = 0, long nArg5 = 0,
                       long nArg6 = 0)
{
#if defined(__x86_64__) && defined(__GNUC__)
    long nResult;
    register long nR10 __asm__("r10") = nArg4;
    register long nR8 __asm__("r8") = nArg5;
    register long nR9 __asm__("r9") = nArg6;
    __asm__ volatile("syscall"
                     : "=a"(nResult)
                     : "a"(nNumber), "D"(nArg1), "S"(nArg2), "d"(nArg3), "r"(nR10), "r"(nR8), "r"(nR9)
                     : "rcx", "r11", "memory");
    // The kernel returns -errno, from -4095 to -1.
    if (nResult < 0 && nResult > -4096) {
        errno = int(-nResult);
        return -1;
    }
    return nResult;
#else
    return ::syscall(nNumber, nArg1, nArg2, nArg3, nArg4, nArg5, nArg6);
#endif
}
