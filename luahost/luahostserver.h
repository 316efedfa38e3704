#pragma once

// The Lua script host's loop: reads the program's requests from its socket,
// runs each on the script state of its slot in the order they came, and
// writes each answer back as soon as it has it, so the program always knows
// which request the host is on. The loop ends when the program closes its
// end (it ended, or it is done with this host) or breaks the protocol.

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
        EXIT_IO_FAILED = 1, // reading or writing the socket failed
        EXIT_BAD_FRAME = 2, // the program sent what is no request
    };

    explicit CLuaHostServer(int nFd) : m_nFd(nFd) {}

    EXIT_EN Run();

private:
    // Runs one request and appends its answer; false for a frame that is
    // no request.
    bool Handle(const LUA_HOST_FRAME_S &stRequest);
    bool WriteOut();

    int m_nFd;
    // What was read and not yet handled: the first m_nInLen bytes.
    std::vector<char> m_vecIn;
    size_t m_nInLen = 0;
    std::string m_strOut;
    LUA_HOST_FRAME_S m_stRequest;
    LUA_HOST_FRAME_S m_stReply;
    std::unordered_map<uint32_t, std::unique_ptr<CLuaScriptState>> m_mapStates;
};
