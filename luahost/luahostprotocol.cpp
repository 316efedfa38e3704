/*
 * Turns request and reply frames into bytes and back, and shares the host's progress through
 * memory. AppendLuaHostFrame and ParseLuaHostFrame must agree on field order and widths for each
 * kind, and AppendLuaHostCall writes the call layout by hand, so a change to that layout belongs
 * in all three. The parser takes one frame per call from the front of a buffer and reports how
 * many bytes to skip. MarkLuaHostStart and ReadLuaHostProgress work as a pair around one sequence
 * counter with a single writer.
 */
#include "luahost/luahostprotocol.h"

#include <cstring>
#include <ctime>

namespace {

template <typename T>
void Put(std::string &strOut, T value)
{
    strOut.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

// Reads the fields of one frame's body in order; any read past the end
// marks the frame bad.
class CFieldReader
{
public:
    CFieldReader(const char *pData, size_t nSize) : m_pData(pData), m_nLeft(nSize) {}

    template <typename T>
    T Take()
    {
        // A short read yields zero and sets a flag that is never cleared, so the caller can take
        // all fields and ask Complete once.
        T value{};
        if (m_nLeft < sizeof(T)) {
            m_bBad = true;
            return value;
        }
        // Copied, not cast: fields follow each other unpadded, so the pointer may be misaligned
        // for T.
        std::memcpy(&value, m_pData, sizeof(T));
        m_pData += sizeof(T);
        m_nLeft -= sizeof(T);
        return value;
    }
    void TakeRest(std::string &strText)
    {
        strText.assign(m_pData, m_nLeft);
        m_pData += m_nLeft;
        m_nLeft = 0;
    }
    void TakeNumbers(std::vector<double> &vecNumbers)
    {
        const uint32_t nCount = Take<uint32_t>();
        // The count is bounded before the vector grows and must match the remaining bytes exactly:
        // 3 numbers need 24 bytes, no more and no less.
        if (m_bBad || nCount > LUA_HOST_MAX_ARGS || m_nLeft != size_t(nCount) * sizeof(double)) {
            m_bBad = true;
            return;
        }
        vecNumbers.resize(nCount);
        if (nCount > 0)
            std::memcpy(vecNumbers.data(), m_pData, m_nLeft);
        m_pData += m_nLeft;
        m_nLeft = 0;
    }
    // Whether every field was there and nothing is left over.
    bool Complete() const { return !m_bBad && m_nLeft == 0; }

private:
    const char *m_pData;
    size_t m_nLeft;
    bool m_bBad = false;
};

} // namespace

void AppendLuaHostFrame(std::string &strOut, const LUA_HOST_FRAME_S &stFrame)
{
    const size_t nStart = strOut.size();
    // A placeholder for the length, which is known only once the fields are written; nStart is
    // kept because strOut may already hold earlier frames.
    Put<uint32_t>(strOut, 0);
    Put<uint8_t>(strOut, stFrame.enKind);
    Put<uint32_t>(strOut, stFrame.nSlot);
    switch (stFrame.enKind) {
    case LUA_HOST_LOAD:
        Put<uint32_t>(strOut, stFrame.nBudgetMs);
        Put<uint64_t>(strOut, stFrame.nMemoryLimit);
        strOut += stFrame.strText;
        break;
    case LUA_HOST_CALL:
        Put<uint32_t>(strOut, stFrame.nBudgetMs);
        Put<uint32_t>(strOut, uint32_t(stFrame.vecNumbers.size()));
        for (double fNumber : stFrame.vecNumbers)
            Put<double>(strOut, fNumber);
        break;
    case LUA_HOST_CLOSE:
        Put<uint32_t>(strOut, stFrame.nBudgetMs);
        break;
    case LUA_HOST_LOADED:
        Put<uint8_t>(strOut, stFrame.bOk);
        if (!stFrame.bOk)
            strOut += stFrame.strText;
        break;
    case LUA_HOST_CALLED:
        Put<uint8_t>(strOut, stFrame.bOk);
        if (stFrame.bOk) {
            Put<uint32_t>(strOut, uint32_t(stFrame.vecNumbers.size()));
            for (double fNumber : stFrame.vecNumbers)
                Put<double>(strOut, fNumber);
        } else {
            strOut += stFrame.strText;
        }
        break;
    case LUA_HOST_CLOSED:
        Put<uint8_t>(strOut, stFrame.bOk);
        break;
    }
    // Excludes the length field itself: a close request has 1 + 4 + 4 = 9 here and takes 13 bytes
    // in all.
    const uint32_t nLength = uint32_t(strOut.size() - nStart - sizeof(uint32_t));
    std::memcpy(&strOut[nStart], &nLength, sizeof(nLength));
}

void AppendLuaHostCall(std::string &strOut, uint32_t nSlot, uint32_t nBudgetMs, const double *pArgs, size_t nArgs)
{
    // Kind byte, then slot, budget and count, then the arguments; two of them give 1 + 12 + 16 =
    // 29.
    const uint32_t nLength = uint32_t(1 + 3 * sizeof(uint32_t) + nArgs * sizeof(double));
    Put<uint32_t>(strOut, nLength);
    Put<uint8_t>(strOut, LUA_HOST_CALL);
    Put<uint32_t>(strOut, nSlot);
    Put<uint32_t>(strOut, nBudgetMs);
    Put<uint32_t>(strOut, uint32_t(nArgs));
    strOut.append(reinterpret_cast<const char *>(pArgs), nArgs * sizeof(double));
}

void MarkLuaHostStart(LUA_HOST_PROGRESS_S &stProgress, uint64_t nStarted, uint64_t nCpuNs)
{
    // A sequence lock: the reader takes the two words only when the
    // sequence was even and the same before and after.
    const uint64_t nSequence = stProgress.nSequence.load(std::memory_order_relaxed);
    // The odd value must be visible before either word changes; the fence below keeps that order,
    // and the last store publishes both words with the next even value.
    stProgress.nSequence.store(nSequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    stProgress.nStarted.store(nStarted, std::memory_order_relaxed);
    stProgress.nStartCpuNs.store(nCpuNs, std::memory_order_relaxed);
    stProgress.nSequence.store(nSequence + 2, std::memory_order_release);
}

bool ReadLuaHostProgress(const LUA_HOST_PROGRESS_S &stProgress, uint64_t &nStarted, uint64_t &nStartCpuNs)
{
    // A host stopped or killed in the middle of its write never finishes
    // it: a few tries, then the caller keeps what it knew.
    for (int nTry = 0; nTry < 100; ++nTry) {
        const uint64_t nBefore = stProgress.nSequence.load(std::memory_order_acquire);
        const uint64_t nReadStarted = stProgress.nStarted.load(std::memory_order_relaxed);
        const uint64_t nReadCpuNs = stProgress.nStartCpuNs.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // The fence keeps this second look after both word reads; 4 before and 5 or 6 after means
        // the words may be mixed, so it tries again.
        if (nBefore % 2 == 0 && stProgress.nSequence.load(std::memory_order_relaxed) == nBefore) {
            nStarted = nReadStarted;
            nStartCpuNs = nReadCpuNs;
            return true;
        }
    }
    return false;
}

uint64_t LuaHostCpuNs()
{
    timespec stCpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &stCpu);
    // Seconds and nanoseconds joined: 2 s and 5 ns give 2000000005.
    return uint64_t(stCpu.tv_sec) * 1000000000ull + uint64_t(stCpu.tv_nsec);
}

// While more bytes are needed, stFrame and nUsed stay untouched; nUsed is set only with a whole
// frame. nMaxFrame must be at least 4, or the unsigned bound below wraps around.
LUA_HOST_PARSE_EN ParseLuaHostFrame(const char *pData, size_t nSize, uint32_t nMaxFrame, LUA_HOST_FRAME_S &stFrame,
                                    size_t &nUsed)
{
    uint32_t nLength = 0;
    if (nSize < sizeof(nLength))
        return LUA_HOST_PARSE_MORE;
    std::memcpy(&nLength, pData, sizeof(nLength));
    // Checked before waiting for the rest: a wrong length never makes the
    // reader hold out for gigabytes.
    if (nLength > nMaxFrame - sizeof(nLength))
        return LUA_HOST_PARSE_BAD;
    if (nSize - sizeof(nLength) < nLength)
        return LUA_HOST_PARSE_MORE;

    CFieldReader objReader(pData + sizeof(nLength), nLength);
    const uint8_t nKind = objReader.Take<uint8_t>();
    stFrame.nSlot = objReader.Take<uint32_t>();
    // Budget and memory limit are not reset here, so after a kind that lacks them they still hold
    // an earlier frame's values.
    stFrame.bOk = false;
    stFrame.strText.clear();
    stFrame.vecNumbers.clear();
    switch (nKind) {
    case LUA_HOST_LOAD:
        stFrame.nBudgetMs = objReader.Take<uint32_t>();
        stFrame.nMemoryLimit = objReader.Take<uint64_t>();
        objReader.TakeRest(stFrame.strText);
        break;
    case LUA_HOST_CALL:
        stFrame.nBudgetMs = objReader.Take<uint32_t>();
        objReader.TakeNumbers(stFrame.vecNumbers);
        break;
    case LUA_HOST_CLOSE:
        stFrame.nBudgetMs = objReader.Take<uint32_t>();
        break;
    case LUA_HOST_LOADED:
    case LUA_HOST_CALLED: {
        const uint8_t nOk = objReader.Take<uint8_t>();
        if (nOk > 1)
            return LUA_HOST_PARSE_BAD;
        stFrame.bOk = nOk == 1;
        if (stFrame.bOk && nKind == LUA_HOST_CALLED)
            objReader.TakeNumbers(stFrame.vecNumbers);
        else if (!stFrame.bOk)
            objReader.TakeRest(stFrame.strText);
        break;
    }
    case LUA_HOST_CLOSED: {
        const uint8_t nOk = objReader.Take<uint8_t>();
        if (nOk > 1)
            return LUA_HOST_PARSE_BAD;
        stFrame.bOk = nOk == 1;
        break;
    }
    default:
        return LUA_HOST_PARSE_BAD;
    }
    // Catches both missing fields and leftover bytes, for instance text behind a successful load
    // reply.
    if (!objReader.Complete())
        return LUA_HOST_PARSE_BAD;
    stFrame.enKind = LUA_HOST_FRAME_EN(nKind);
    nUsed = sizeof(nLength) + nLength;
    return LUA_HOST_PARSE_FRAME;
}

std::string CutUtf8(const std::string &strText, size_t nMax)
{
    if (strText.size() <= nMax)
        return strText;
    // This index is in range because the text is longer than nMax. Cutting the bytes 61 C3 A9 at 2
    // finds A9, steps back to C3 and keeps only 61.
    size_t nEnd = nMax;
    // Back off continuation bytes (10xxxxxx) to the start of the character
    // that the cut would split.
    while (nEnd > 0 && (static_cast<unsigned char>(strText[nEnd]) & 0xC0) == 0x80)
        --nEnd;
    return strText.substr(0, nEnd);
}
