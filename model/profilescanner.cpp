/*
 * Finds the byte ranges of the DEVICE elements in a profile's raw XML, without building a tree.
 * One forward pass runs through prolog, root and epilog; all steps share the position m_nPos, and
 * each expects it where the step before left it. Any construct outside the narrow form accepted
 * here makes a step return false, which travels up to Scan and yields a default layout. The pass
 * is no full XML check: end tag names, for instance, are not compared with their start tags.
 */
#include "model/profilescanner.h"

#include "model/profiletext.h"

#include <cstring>

namespace {

constexpr char LIST_NAME[] = "DEVICE_LIST";
constexpr char DEVICE_NAME[] = "DEVICE";

class CScanner
{
public:
    CScanner(const char *pData, qint64 nSize) : m_pData(pData), m_nSize(nSize) {}

    PROFILE_LAYOUT_S Scan()
    {
        PROFILE_LAYOUT_S stLayout;
        if (m_nSize >= 3 && std::memcmp(m_pData, "\xEF\xBB\xBF", 3) == 0)
            return stLayout;
        // A failed scan returns a fresh layout, because DeviceList may already have stored ranges
        // in stLayout before the failure.
        if (!SkipProlog() || !Root(stLayout) || !SkipEpilog())
            return PROFILE_LAYOUT_S();
        // A document without devices can pass the scan and still not be chunked.
        stLayout.bChunked = !stLayout.vecDevices.isEmpty();
        return stLayout;
    }

private:
    bool AtEnd() const { return m_nPos >= m_nSize; }
    bool Sees(const char *szText) const
    {
        const qint64 nLen = qint64(std::strlen(szText));
        // The length test comes first so that memcmp never reads beyond the buffer.
        return m_nSize - m_nPos >= nLen && std::memcmp(m_pData + m_nPos, szText, size_t(nLen)) == 0;
    }
    void SkipBlanks()
    {
        while (!AtEnd() && IsXmlBlank(m_pData[m_nPos]))
            ++m_nPos;
    }
    // Moves past the next szEnd; false when there is none. The first
    // character is found with memchr: the sanitizers check memmem's whole
    // haystack on every call, which made the scan of a large file quadratic.
    bool SkipPast(const char *szEnd)
    {
        const qint64 nLen = qint64(std::strlen(szEnd));
        qint64 nFrom = m_nPos;
        while (m_nSize - nFrom >= nLen) {
            // The count ends the search at the last offset where szEnd still fits: with 10 bytes,
            // nFrom 0 and a 3-byte szEnd, offsets 0 to 7 are searched.
            const void *pFirst = std::memchr(m_pData + nFrom, szEnd[0], size_t(m_nSize - nLen - nFrom + 1));
            if (pFirst == nullptr)
                return false;
            const qint64 nAt = static_cast<const char *>(pFirst) - m_pData;
            if (std::memcmp(m_pData + nAt, szEnd, size_t(nLen)) == 0) {
                m_nPos = nAt + nLen;
                return true;
            }
            // Advancing by one byte, not by nLen, finds overlapping matches: in "--->" the compare
            // fails at 0 and succeeds at 1.
            nFrom = nAt + 1;
        }
        return false;
    }

    // Before and after the root: blanks, processing instructions, comments.
    bool SkipMisc()
    {
        for (;;) {
            SkipBlanks();
            if (Sees("<?")) {
                if (!SkipPast("?>"))
                    return false;
            } else if (Sees("<!--")) {
                if (!SkipPast("-->"))
                    return false;
            } else {
                return true;
            }
        }
    }
    // SkipMisc has already consumed comments, so a "<!" left here is another declaration, such as
    // a DOCTYPE, and ends the scan.
    bool SkipProlog() { return SkipMisc() && Sees("<") && !Sees("<!"); }
    bool SkipEpilog() { return SkipMisc() && AtEnd(); }

    // A start tag at m_nPos ('<' seen, not an end tag): its name, and
    // whether it closes itself. m_nPos ends after '>'.
    bool StartTag(const char *&pName, qint64 &nNameLen, bool &bEmpty)
    {
        ++m_nPos;
        const qint64 nNameBegin = m_nPos;
        while (!AtEnd() && !IsXmlBlank(m_pData[m_nPos]) && m_pData[m_nPos] != '>' && m_pData[m_nPos] != '/')
            ++m_nPos;
        pName = m_pData + nNameBegin;
        nNameLen = m_nPos - nNameBegin;
        if (nNameLen == 0)
            return false;
        while (!AtEnd()) {
            const char cChar = m_pData[m_nPos];
            // A quoted value is jumped over whole, so a '>' or '/' inside it cannot end the tag.
            if (cChar == '"' || cChar == '\'') {
                const void *pClose = std::memchr(m_pData + m_nPos + 1, cChar, size_t(m_nSize - m_nPos - 1));
                if (pClose == nullptr)
                    return false;
                m_nPos = static_cast<const char *>(pClose) - m_pData + 1;
            } else if (cChar == '>') {
                // Looking back one byte stays inside the tag, since the name has at least one
                // character. For <A/> the name stops at '/', the loop steps over it, and '>' then
                // finds it behind.
                bEmpty = m_pData[m_nPos - 1] == '/';
                ++m_nPos;
                return true;
            } else if (cChar == '<') {
                return false;
            } else {
                ++m_nPos;
            }
        }
        return false;
    }

    static bool NameIs(const char *pName, qint64 nLen, const char *szWant)
    {
        // Comparing the length as well keeps DEVICE from matching DEVICE_LIST.
        return nLen == qint64(std::strlen(szWant)) && std::memcmp(pName, szWant, size_t(nLen)) == 0;
    }

    // Skips an element's content up to and including its end tag; only
    // elements and blanks or text are expected inside a device.
    bool SkipElementContent()
    {
        // Depth 1 stands for the element whose start tag the caller has read. In
        // <A><B/><C></C></A> it stays 1 at B, goes to 2 and back at C, and reaches 0 at </A>.
        int nDepth = 1;
        while (nDepth > 0) {
            const void *pLt = std::memchr(m_pData + m_nPos, '<', size_t(m_nSize - m_nPos));
            if (pLt == nullptr)
                return false;
            m_nPos = static_cast<const char *>(pLt) - m_pData;
            if (Sees("</")) {
                if (!SkipPast(">"))
                    return false;
                --nDepth;
            } else if (Sees("<!") || Sees("<?")) {
                return false;
            } else {
                const char *pName = nullptr;
                qint64 nLen = 0;
                bool bEmpty = false;
                if (!StartTag(pName, nLen, bEmpty))
                    return false;
                if (!bEmpty)
                    ++nDepth;
            }
        }
        return true;
    }

    // The device list's content: DEVICE elements and blanks only.
    bool DeviceList(PROFILE_LAYOUT_S &stLayout)
    {
        stLayout.nListContentBegin = m_nPos;
        for (;;) {
            SkipBlanks();
            if (AtEnd() || m_pData[m_nPos] != '<')
                return false;
            if (Sees("</")) {
                // The content range is half-open: it begins after the list's start tag and ends at
                // the '<' of its end tag.
                stLayout.nListContentEnd = m_nPos;
                return SkipPast(">");
            }
            if (Sees("<!") || Sees("<?"))
                return false;
            const qint64 nBegin = m_nPos;
            const char *pName = nullptr;
            qint64 nLen = 0;
            bool bEmpty = false;
            if (!StartTag(pName, nLen, bEmpty) || !NameIs(pName, nLen, DEVICE_NAME))
                return false;
            if (!bEmpty && !SkipElementContent())
                return false;
            // Each range runs from the device's '<' to just after its last '>'; a self-closing
            // device counts too.
            stLayout.vecDevices.append({nBegin, m_nPos});
        }
    }

    bool Root(PROFILE_LAYOUT_S &stLayout)
    {
        const char *pName = nullptr;
        qint64 nLen = 0;
        bool bEmpty = false;
        if (!StartTag(pName, nLen, bEmpty) || !NameIs(pName, nLen, PROFILE_ROOT_NAME))
            return false;
        if (bEmpty)
            return true;
        bool bListSeen = false;
        for (;;) {
            // Searching for the next '<' passes over any text between the root's children.
            const void *pLt = std::memchr(m_pData + m_nPos, '<', size_t(m_nSize - m_nPos));
            if (pLt == nullptr)
                return false;
            m_nPos = static_cast<const char *>(pLt) - m_pData;
            if (Sees("</"))
                return SkipPast(">");
            if (Sees("<!--")) {
                if (!SkipPast("-->"))
                    return false;
                continue;
            }
            if (Sees("<!") || Sees("<?"))
                return false;
            if (!StartTag(pName, nLen, bEmpty))
                return false;
            if (NameIs(pName, nLen, LIST_NAME)) {
                // A second list, even after an empty one, refuses the document, as the layout has
                // room for one content range.
                if (bListSeen)
                    return false;
                bListSeen = true;
                if (!bEmpty && !DeviceList(stLayout))
                    return false;
            } else if (!bEmpty && !SkipElementContent()) {
                return false;
            }
        }
    }

    // Borrowed from the caller and only read; the layout holds offsets from this start, not
    // pointers.
    const char *m_pData;
    qint64 m_nSize;
    qint64 m_nPos = 0;
};

} // namespace

PROFILE_LAYOUT_S ScanProfileLayout(const char *pData, qint64 nSize)
{
    if (pData == nullptr || nSize <= 0)
        return PROFILE_LAYOUT_S();
    return CScanner(pData, nSize).Scan();
}
