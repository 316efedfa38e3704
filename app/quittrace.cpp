/*
 * Prints the time from the quit signal to each stage reached, provided a signal time is recorded
 * and tracing was on at the first call.
 */
#include "app/quittrace.h"

#include "app/platform/quitsignalnotifier.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

void NoteQuitStage(const char *szStage)
{
    static const bool s_bTrace = std::getenv("KORVANT_QUIT_TRACE") != nullptr;
    const qint64 nSignal = CQuitSignalNotifier::QuitSignalNsecs();
    if (!s_bTrace || nSignal == 0)
        return;
    timespec stNow {};
    ::clock_gettime(CLOCK_MONOTONIC, &stNow);
    // Both times are in nanoseconds, so a difference of 12500000 prints as 12.5.
    const double fMs = double(qint64(stNow.tv_sec) * 1000000000 + stNow.tv_nsec - nSignal) / 1e6;
    char aLine[160];
    const int nLength = std::snprintf(aLine, sizeof(aLine), "quit trace: %s %.1f\n", szStage, fMs);
    // One write a line, so the lines of several threads do not mix.
    [[maybe_unused]] const ssize_t nWritten = ::write(STDERR_FILENO, aLine, size_t(nLength));
}
