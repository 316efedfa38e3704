#pragma once

// The Lua script host's loop: reads the program's requests from their pipe,
// runs each on the script state of its slot in the order they came, and
// writes the answers back on the other: those of a batch of requests together when the
// batch is done, and every few milliseconds while it runs. Before each
// request it marks on the progress page which one it starts and when, so
// the program can tell a request that never ends from those answered before
// it. The loop ends when the program closes its end of the requests (it
// ended, or it is done with this host) or breaks the protocol.

#include "luahost/luahostprotocol.h"
#include "luahost/luascriptstate.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CLuaHostServer
{
public:
    enum EXIT_EN {
        EXIT_DONE = 0,      // the program closed its end
        EXIT_IO_FAILED = 1, // reading or writing a pipe failed
        EXIT_BAD_FRAME = 2, // the program sent what is no request
    };

    // pProgress: the page shared with the program; none in a test that
    // drives the host alone. nScriptMemory: what its scripts' states may be
    // granted together; 0 for no bound.
    // nFd: the requests; nOutFd: the answers.
    CLuaHostServer(int nFd, int nOutFd, LUA_HOST_PROGRESS_S *pProgress, size_t nScriptMemory);

    EXIT_EN Run();

private:
    // Runs one request and appends its answer; false for a frame that is
    // no request.
    bool Handle(const LUA_HOST_FRAME_S &stRequest, unsigned long long nStartCpuNs);
    bool WriteOut();
    // When a request starts, on the processor clock of the budgets; never
    // earlier than it did.
    unsigned long long StartCpuNs();

    int m_nFd;
    int m_nOutFd;
    LUA_HOST_PROGRESS_S *m_pProgress;
    uint64_t m_nStarted = 0;
    // The last read of the processor clock, and when it was made (the
    // monotonic clock).
    unsigned long long m_nCpuAtReadNs = 0;
    long long m_nCpuReadAtNs = 0;
    // What was read and not yet handled: the first m_nInLen bytes.
    std::vector<char> m_vecIn;
    size_t m_nInLen = 0;
    std::string m_strOut;
    LUA_HOST_FRAME_S m_stRequest;
    LUA_HOST_FRAME_S m_stReply;
    CLuaScriptState::HOST_MEMORY_S m_stMemory;
    bool m_bMemoryBound;
    std::unordered_map<uint32_t, std::unique_ptr<CLuaScriptState>> m_mapStates;
};
