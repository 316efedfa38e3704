#pragma once

// The frames between the korvant program and its Lua script host
// (korvant-luahost), over two pipes, one each way. A frame is a 32-bit length of
// what follows, a kind byte, the script's slot and the fields of its kind,
// in the machine's own byte order: both ends are built together and run on
// one machine. The program sends requests; the host answers each one, in
// the order they came. Neither side trusts the other's lengths: a frame
// longer than the reader's bound, or whose fields do not fill it exactly,
// is a fault that ends the link. No Qt and no Lua here: both sides use it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum LUA_HOST_FRAME_EN : uint8_t {
    // Program to host.
    LUA_HOST_LOAD = 1,  // budget, memory limit, script text: a fresh state in the slot
    LUA_HOST_CALL = 2,  // budget, arguments: MainProc of the slot's state
    LUA_HOST_CLOSE = 3, // closes the slot's state, running its finalizers
    // Host to program, one per request of the same kind.
    LUA_HOST_LOADED = 0x81, // ok, or the error text
    LUA_HOST_CALLED = 0x82, // ok and the results, or the error text
    LUA_HOST_CLOSED = 0x83,
};

struct LUA_HOST_FRAME_S
{
    LUA_HOST_FRAME_EN enKind = LUA_HOST_CALL;
    uint32_t nSlot = 0;
    uint32_t nBudgetMs = 0;     // requests
    uint64_t nMemoryLimit = 0;  // LUA_HOST_LOAD: the state's own cap in bytes
    bool bOk = false;           // replies
    std::string strText;        // LUA_HOST_LOAD: the script; a failed reply: the error
    std::vector<double> vecNumbers; // LUA_HOST_CALL: the arguments; LUA_HOST_CALLED: the results
};

// The longest script a host takes, in bytes of UTF-8: far beyond any
// script a person writes, far below what a host's memory holds.
constexpr uint32_t LUA_HOST_MAX_SCRIPT = 1024u * 1024u;
// Bounds of one frame (its length field included) as each side reads it:
// a request carries a whole script, a reply at most an error text.
constexpr uint32_t LUA_HOST_MAX_REQUEST = LUA_HOST_MAX_SCRIPT + 64u;
constexpr uint32_t LUA_HOST_MAX_REPLY = 64u * 1024u;
// What a host holds besides its scripts' states: its program's data, the
// request being read (a script at most) and its answers. The rest of its
// memory limit is what its scripts may be granted together.
constexpr uint64_t LUA_HOST_OWN_MEMORY = 8ull * 1024ull * 1024ull;
// An error text the host sends is cut to this many bytes (at a character
// boundary): a script can raise any value as its error.
constexpr size_t LUA_HOST_MAX_ERROR_TEXT = 4096;
// Arguments of one call; MainProc takes eight.
constexpr uint32_t LUA_HOST_MAX_ARGS = 255;

// Appends the frame to strOut.
void AppendLuaHostFrame(std::string &strOut, const LUA_HOST_FRAME_S &stFrame);
// Appends a call of the slot, as AppendLuaHostFrame does, without a frame.
void AppendLuaHostCall(std::string &strOut, uint32_t nSlot, uint32_t nBudgetMs, const double *pArgs, size_t nArgs);

// What the host is doing, in a page of memory that both sides map: how many
// requests it has started (the one it runs included) and its processor
// time when it started the last. The host writes it before each request,
// so the program knows which request runs and for how long, without a word
// on the pipes: the host writes its answers once a batch is done, and a
// request that never ends is still told apart from the ones before it.
struct LUA_HOST_PROGRESS_S
{
    // Odd while the host writes the two words below.
    std::atomic<uint64_t> nSequence{0};
    std::atomic<uint64_t> nStarted{0};
    std::atomic<uint64_t> nStartCpuNs{0};
};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the progress page needs lock-free words");

// The host's side: request number nStarted starts at processor time nCpuNs.
void MarkLuaHostStart(LUA_HOST_PROGRESS_S &stProgress, uint64_t nStarted, uint64_t nCpuNs);
// The program's side: the number of requests started and when the last did;
// false (nothing changed) when no whole reading could be had.
bool ReadLuaHostProgress(const LUA_HOST_PROGRESS_S &stProgress, uint64_t &nStarted, uint64_t &nStartCpuNs);

// The host's processor time in nanoseconds: the clock of the budgets.
uint64_t LuaHostCpuNs();

enum LUA_HOST_PARSE_EN {
    LUA_HOST_PARSE_FRAME, // stFrame holds the first frame; nUsed its size
    LUA_HOST_PARSE_MORE,  // the bytes end inside the first frame
    LUA_HOST_PARSE_BAD,   // not a frame: the link is broken
};

// Reads the first frame of the bytes, which is at most nMaxFrame bytes
// long. stFrame's strings and vectors keep their capacity from one frame to
// the next, so a reader that reuses one frame allocates nothing per call.
LUA_HOST_PARSE_EN ParseLuaHostFrame(const char *pData, size_t nSize, uint32_t nMaxFrame, LUA_HOST_FRAME_S &stFrame,
                                    size_t &nUsed);

// strText cut to at most nMax bytes without splitting a UTF-8 character.
std::string CutUtf8(const std::string &strText, size_t nMax);
