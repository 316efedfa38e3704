#include "luahost/luahostserver.h"

#include "app/nowns.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>

#include <unistd.h>

namespace {

constexpr size_t READ_CHUNK = 64 * 1024;
// Answers waiting longer than this go out before the batch is done.
constexpr long long PROGRESS_NS = 2000000;
// How often the processor clock (a system call) is read at most for the
// start of a request; see StartCpuNs.
constexpr long long CPU_READ_EVERY_NS = 1000000;

} // namespace

CLuaHostServer::CLuaHostServer(int nFd, int nOutFd, LUA_HOST_PROGRESS_S *pProgress, size_t nScriptMemory)
    : m_nFd(nFd), m_nOutFd(nOutFd), m_pProgress(pProgress), m_bMemoryBound(nScriptMemory > 0)
{
    m_stMemory.nFree = nScriptMemory;
}

CLuaHostServer::EXIT_EN CLuaHostServer::Run()
{
    for (;;) {
        // Every whole request read so far, in order.
        size_t nParsed = 0;
        long long nLastWrite = NowNs();
        for (;;) {
            size_t nUsed = 0;
            const LUA_HOST_PARSE_EN enParse = ParseLuaHostFrame(m_vecIn.data() + nParsed, m_nInLen - nParsed,
                                                                LUA_HOST_MAX_REQUEST, m_stRequest, nUsed);
            if (enParse == LUA_HOST_PARSE_BAD)
                return EXIT_BAD_FRAME;
            if (enParse == LUA_HOST_PARSE_MORE)
                break;
            nParsed += nUsed;
            const unsigned long long nStartCpuNs = StartCpuNs();
            if (m_pProgress)
                MarkLuaHostStart(*m_pProgress, ++m_nStarted, nStartCpuNs);
            if (!Handle(m_stRequest, nStartCpuNs))
                return EXIT_BAD_FRAME;
            if (!m_strOut.empty() && NowNs() - nLastWrite >= PROGRESS_NS) {
                if (!WriteOut())
                    return EXIT_IO_FAILED;
                nLastWrite = NowNs();
            }
        }
        if (!WriteOut())
            return EXIT_IO_FAILED;
        // The start of a request not read whole yet moves to the front.
        if (nParsed > 0) {
            std::memmove(m_vecIn.data(), m_vecIn.data() + nParsed, m_nInLen - nParsed);
            m_nInLen -= nParsed;
        }
        if (m_vecIn.size() - m_nInLen < READ_CHUNK)
            m_vecIn.resize(m_nInLen + READ_CHUNK);
        ssize_t nRead = 0;
        do {
            nRead = ::read(m_nFd, m_vecIn.data() + m_nInLen, m_vecIn.size() - m_nInLen);
        } while (nRead < 0 && errno == EINTR);
        if (nRead <= 0)
            return nRead == 0 ? EXIT_DONE : EXIT_IO_FAILED;
        m_nInLen += size_t(nRead);
    }
}

unsigned long long CLuaHostServer::StartCpuNs()
{
    // Between two reads, the processor time is at most what the last read
    // said and the wall-clock time since: a request is said to start at most
    // a read's interval later than it did, which gives it that much more
    // than its budget, far less than the grace the program allows.
    const long long nNow = NowNs();
    if (m_nCpuReadAtNs == 0 || nNow - m_nCpuReadAtNs >= CPU_READ_EVERY_NS) {
        m_nCpuAtReadNs = LuaHostCpuNs();
        m_nCpuReadAtNs = nNow;
        return m_nCpuAtReadNs;
    }
    return m_nCpuAtReadNs + static_cast<unsigned long long>(nNow - m_nCpuReadAtNs);
}

bool CLuaHostServer::Handle(const LUA_HOST_FRAME_S &stRequest, unsigned long long nStartCpuNs)
{
    m_stReply.nSlot = stRequest.nSlot;
    m_stReply.bOk = false;
    m_stReply.strText.clear();
    m_stReply.vecNumbers.clear();
    switch (stRequest.enKind) {
    case LUA_HOST_LOAD: {
        m_stReply.enKind = LUA_HOST_LOADED;
        std::unique_ptr<CLuaScriptState> &pState = m_mapStates[stRequest.nSlot];
        if (!pState)
            pState = std::make_unique<CLuaScriptState>(m_bMemoryBound ? &m_stMemory : nullptr);
        m_stReply.bOk = pState->Load(stRequest.strText, int(stRequest.nBudgetMs), nStartCpuNs,
                                     size_t(stRequest.nMemoryLimit), m_stReply.strText);
        if (!m_stReply.bOk)
            m_mapStates.erase(stRequest.nSlot);
        break;
    }
    case LUA_HOST_CALL: {
        m_stReply.enKind = LUA_HOST_CALLED;
        const auto itState = m_mapStates.find(stRequest.nSlot);
        if (itState == m_mapStates.end()) {
            m_stReply.strText = "Lua state machine not initialized.";
            break;
        }
        double adResults[CLuaScriptState::RESULT_COUNT];
        m_stReply.bOk = itState->second->Call(stRequest.vecNumbers.data(), stRequest.vecNumbers.size(),
                                              int(stRequest.nBudgetMs), nStartCpuNs, adResults, m_stReply.strText);
        if (m_stReply.bOk)
            m_stReply.vecNumbers.assign(std::begin(adResults), std::end(adResults));
        break;
    }
    case LUA_HOST_CLOSE:
        m_stReply.enKind = LUA_HOST_CLOSED;
        m_stReply.bOk = true;
        m_mapStates.erase(stRequest.nSlot);
        break;
    default:
        // An answer: the program sends none.
        return false;
    }
    if (!m_stReply.bOk)
        m_stReply.strText = CutUtf8(m_stReply.strText, LUA_HOST_MAX_ERROR_TEXT);
    AppendLuaHostFrame(m_strOut, m_stReply);
    return true;
}

bool CLuaHostServer::WriteOut()
{
    size_t nDone = 0;
    while (nDone < m_strOut.size()) {
        const ssize_t nWritten = ::write(m_nOutFd, m_strOut.data() + nDone, m_strOut.size() - nDone);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return false;
        nDone += size_t(nWritten);
    }
    m_strOut.clear();
    return true;
}
