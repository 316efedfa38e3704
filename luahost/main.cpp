// korvant-luahost: runs the user scripts of korvant's logic flow in a
// process of its own, so that whatever a script does to the interpreter (a
// fault of the Lua library, a loop no hook reaches, memory it holds) ends
// or holds this process only, which the program then kills and replaces.
//
// Started by korvant only:
//   korvant-luahost --fd <requests> --out <answers> --parent <pid> --memory <bytes> --progress <fd>
// (the first two: the pipes the requests come on and the answers go back
// on; the last: a memory file holding the progress page both sides map). It
// serves the requests until the program closes their pipe, and never
// outlives the program: it dies with it (the parent-death signal, set
// before the parent is checked, so a program that ended in between is
// seen), and it ends at the end of its requests.

#include "luahost/luahostserver.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int EXIT_USAGE = 64;
constexpr int EXIT_ORPHAN = 65;

struct ARGS_S
{
    int nFd = -1;
    int nOutFd = -1;
    int nProgressFd = -1;
    long long nParent = -1;
    unsigned long long nMemory = 0;
};

bool ReadNumber(const char *pText, long long nMin, unsigned long long &nValue)
{
    char *pEnd = nullptr;
    errno = 0;
    const unsigned long long nRead = std::strtoull(pText, &pEnd, 10);
    if (errno != 0 || pEnd == pText || *pEnd != '\0' || pText[0] == '-' || nRead < (unsigned long long)nMin)
        return false;
    nValue = nRead;
    return true;
}

bool ParseArgs(int argc, char **argv, ARGS_S &stArgs)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string strName = argv[i];
        unsigned long long nValue = 0;
        if (!ReadNumber(argv[i + 1], 0, nValue))
            return false;
        if (strName == "--fd" && nValue >= 3 && nValue < 1024)
            stArgs.nFd = int(nValue);
        else if (strName == "--out" && nValue >= 3 && nValue < 1024)
            stArgs.nOutFd = int(nValue);
        else if (strName == "--parent" && nValue > 1)
            stArgs.nParent = (long long)nValue;
        else if (strName == "--memory")
            stArgs.nMemory = nValue;
        else if (strName == "--progress" && nValue >= 3 && nValue < 1024)
            stArgs.nProgressFd = int(nValue);
        else
            return false;
    }
    return argc % 2 == 1 && stArgs.nFd >= 3 && stArgs.nOutFd >= 3 && stArgs.nParent > 1 && stArgs.nOutFd != stArgs.nFd
        && stArgs.nProgressFd != stArgs.nFd && stArgs.nProgressFd != stArgs.nOutFd;
}

// The host's whole memory stays under this much: the backstop above what
// its scripts are granted (past it the system refuses memory, which a
// script sees as "not enough memory").
// Sanitizer builds reserve their shadow memory as data and run without it.
void LimitMemory(unsigned long long nBytes)
{
#ifndef KORVANT_SANITIZED_BUILD
    if (nBytes > 0) {
        const rlimit stLimit{rlim_t(nBytes), rlim_t(nBytes)};
        setrlimit(RLIMIT_DATA, &stLimit);
    }
#else
    (void)nBytes;
#endif
    // A script that breaks the library leaves no core file behind, neither
    // in a file nor through a core handler the system pipes it to.
    const rlimit stNoCore{0, 0};
    setrlimit(RLIMIT_CORE, &stNoCore);
    prctl(PR_SET_DUMPABLE, 0);
}

} // namespace

int main(int argc, char **argv)
{
    ARGS_S stArgs;
    if (!ParseArgs(argc, argv, stArgs)) {
        std::fprintf(stderr, "usage: %s --fd <requests> --out <answers> --parent <pid> [--memory <bytes>] [--progress <fd>]\n"
                             "korvant starts this program to run its Lua scripts.\n",
                     argc > 0 ? argv[0] : "korvant-luahost");
        return EXIT_USAGE;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != pid_t(stArgs.nParent))
        return EXIT_ORPHAN;
    // The program's Ctrl+C is the program's to handle: it ends this host.
    std::signal(SIGINT, SIG_IGN);
    // A program gone mid-write shows as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    // The progress page, mapped before its descriptor goes.
    LUA_HOST_PROGRESS_S *pProgress = nullptr;
    if (stArgs.nProgressFd >= 0) {
        void *pPage = mmap(nullptr, sizeof(LUA_HOST_PROGRESS_S), PROT_READ | PROT_WRITE, MAP_SHARED,
                           stArgs.nProgressFd, 0);
        if (pPage == MAP_FAILED)
            return EXIT_USAGE;
        pProgress = static_cast<LUA_HOST_PROGRESS_S *>(pPage);
    }
    // Nothing of the program's but the two pipes and the standard streams,
    // where a script's print goes as it went before.
    for (int nFd = 3; nFd < 1024; ++nFd) {
        if (nFd == stArgs.nFd || nFd == stArgs.nOutFd)
            continue;
        if (nFd > stArgs.nFd && nFd > stArgs.nOutFd && nFd > stArgs.nProgressFd) {
            closefrom(nFd);
            break;
        }
        close(nFd);
    }
    // Memory a script lets go of goes back to the system at once, so the
    // limit below counts what the scripts hold, not what they once held.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    LimitMemory(stArgs.nMemory);

    // What the system lets the host have, less what it holds itself, is
    // what its scripts may hold together.
    const unsigned long long nScripts = stArgs.nMemory == 0 ? 0
        : stArgs.nMemory > LUA_HOST_OWN_MEMORY ? stArgs.nMemory - LUA_HOST_OWN_MEMORY : 1;
    CLuaHostServer objServer(stArgs.nFd, stArgs.nOutFd, pProgress, size_t(nScripts));
    const int nExit = objServer.Run();
    std::fflush(stdout);
    return nExit;
}
