#include "model/profilevaluebound.h"

#include "app/threadstop.h"
#include "model/profiletext.h"

#include <QByteArray>

#include <cstring>

namespace {

// How many bytes are looked over between two questions for a quit request.
constexpr qint64 STOP_CHECK_BYTES = 4 * 1024 * 1024;
// At most this much of a name is shown.
constexpr qint64 MAX_NAME_SHOWN = 64;

bool IsNameEnd(char cChar)
{
    return IsXmlBlank(cChar) || cChar == '=' || cChar == '>' || cChar == '/' || cChar == '"' || cChar == '\'';
}

// One look over the bytes, tag by tag, along the boundaries the parser
// itself keeps: an attribute value runs to its closing quote, whatever it
// holds ('<' and '>' too), a text to the next tag, a CDATA section to its
// "]]>"; comments, declarations and processing instructions hold no value.
// Every search goes in steps of a few megabytes, so a value of gigabytes
// neither delays a quit nor stays resident whole.
class CValueScan
{
public:
    CValueScan(const char *pData, qint64 nSize, qint64 nMaxBytes, const std::function<void(qint64)> &fnPassed)
        : m_pData(pData), m_nSize(nSize), m_nMaxBytes(nMaxBytes), m_fnPassed(fnPassed)
    {
    }

    PROFILE_OVERSIZE_S Run()
    {
        PROFILE_OVERSIZE_S stFound;
        // Bytes before the first tag are no value of any element.
        qint64 nTag = Find(0, m_nSize, '<');
        while (nTag < m_nSize && !m_bStopped) {
            const qint64 nText = LookAtMarkup(nTag, stFound);
            if (stFound.bFound || nText >= m_nSize)
                break;
            nTag = Find(nText, m_nSize, '<');
            if (nTag - nText > m_nMaxBytes) {
                stFound.nBytes = DecodedBytes(nText, nTag);
                if (stFound.nBytes > m_nMaxBytes && !m_bStopped) {
                    stFound.bFound = true;
                    stFound.strElement = NameText(m_nElement, m_nElementEnd);
                    break;
                }
            }
        }
        if (!stFound.bFound || m_bStopped) {
            PROFILE_OVERSIZE_S stNone;
            stNone.bStopped = m_bStopped;
            return stNone;
        }
        return stFound;
    }

private:
    // The first cByte in [nFrom, nTo), else nTo (also when stopped).
    qint64 Find(qint64 nFrom, qint64 nTo, char cByte)
    {
        while (nFrom < nTo && !m_bStopped) {
            const qint64 nEnd = qMin(nTo, nFrom + STOP_CHECK_BYTES - m_nSinceCheck);
            const void *pFound = std::memchr(m_pData + nFrom, cByte, size_t(nEnd - nFrom));
            const qint64 nAt = pFound ? static_cast<const char *>(pFound) - m_pData : nEnd;
            m_nSinceCheck += nAt - nFrom;
            if (m_nSinceCheck >= STOP_CHECK_BYTES)
                Passed(nAt);
            if (pFound)
                return nAt;
            nFrom = nEnd;
        }
        return nTo;
    }

    // Where the text pText begins at or after nFrom, else the end.
    qint64 FindText(qint64 nFrom, const char *pText)
    {
        const qint64 nLen = qint64(std::strlen(pText));
        for (qint64 nAt = Find(nFrom, m_nSize, pText[0]); nAt < m_nSize; nAt = Find(nAt + 1, m_nSize, pText[0])) {
            if (m_nSize - nAt >= nLen && std::memcmp(m_pData + nAt, pText, size_t(nLen)) == 0)
                return nAt;
        }
        return m_nSize;
    }

    bool StartsWith(qint64 nPos, const char *pText) const
    {
        const qint64 nLen = qint64(std::strlen(pText));
        return m_nSize - nPos >= nLen && std::memcmp(m_pData + nPos, pText, size_t(nLen)) == 0;
    }

    void Passed(qint64 nPos)
    {
        m_nSinceCheck = 0;
        if (m_fnPassed)
            m_fnPassed(nPos);
        m_bStopped = IsStopOrQuitRequested();
    }

    qint64 NameEnd(qint64 nPos) const
    {
        while (nPos < m_nSize && !IsNameEnd(m_pData[nPos]))
            ++nPos;
        return nPos;
    }

    QString NameText(qint64 nBegin, qint64 nEnd) const
    {
        return QString::fromUtf8(m_pData + nBegin, int(qMin(nEnd - nBegin, MAX_NAME_SHOWN)));
    }

    // The bytes of text a value written in [nBegin, nEnd) holds once its
    // character references are read: each stands for one character.
    qint64 DecodedBytes(qint64 nBegin, qint64 nEnd)
    {
        qint64 nBytes = nEnd - nBegin;
        for (qint64 nAmp = Find(nBegin, nEnd, '&'); nAmp < nEnd; nAmp = Find(nAmp + 1, nEnd, '&')) {
            const void *pSemi = std::memchr(m_pData + nAmp, ';', size_t(qMin<qint64>(nEnd - nAmp, 12)));
            if (pSemi == nullptr)
                continue;
            const qint64 nSemi = static_cast<const char *>(pSemi) - m_pData;
            qint64 nChar = 1;
            if (nSemi - nAmp > 2 && m_pData[nAmp + 1] == '#') {
                const bool bHex = m_pData[nAmp + 2] == 'x';
                const int nDigits = int(nSemi - nAmp - (bHex ? 3 : 2));
                const uint nCode = QByteArray(m_pData + nSemi - nDigits, nDigits).toUInt(nullptr, bHex ? 16 : 10);
                nChar = nCode < 0x80 ? 1 : nCode < 0x800 ? 2 : nCode < 0x10000 ? 3 : 4;
            }
            nBytes -= nSemi - nAmp + 1 - nChar;
        }
        return nBytes;
    }

    // The markup that begins at nTag ('<'): its values looked at; where the
    // text after it begins (the end when it does not end).
    qint64 LookAtMarkup(qint64 nTag, PROFILE_OVERSIZE_S &stFound)
    {
        if (StartsWith(nTag, "<!--"))
            return FindText(nTag + 4, "-->") + 3;
        if (StartsWith(nTag, "<![CDATA[")) {
            const qint64 nEnd = FindText(nTag + 9, "]]>");
            if (nEnd < m_nSize && nEnd - nTag - 9 > m_nMaxBytes) {
                stFound.bFound = true;
                stFound.strElement = NameText(m_nElement, m_nElementEnd);
                stFound.nBytes = nEnd - nTag - 9;
            }
            return nEnd + 3;
        }
        if (StartsWith(nTag, "<?"))
            return FindText(nTag + 2, "?>") + 2;
        if (StartsWith(nTag, "<!"))
            return SkipDeclaration(nTag + 2);
        return LookAtTag(nTag, stFound);
    }

    // A declaration (a document type), its quoted parts and bracketed
    // internal subset included; where it ends.
    qint64 SkipDeclaration(qint64 nPos)
    {
        int nDepth = 0;
        while (nPos < m_nSize && !m_bStopped) {
            const char cChar = m_pData[nPos];
            if (cChar == '"' || cChar == '\'') {
                nPos = Find(nPos + 1, m_nSize, cChar) + 1;
                continue;
            }
            if (cChar == '[')
                ++nDepth;
            else if (cChar == ']')
                --nDepth;
            else if (cChar == '>' && nDepth <= 0)
                return nPos + 1;
            ++nPos;
        }
        return m_nSize;
    }

    // A start or end tag: its name, then its attributes one by one, each
    // value to its closing quote.
    qint64 LookAtTag(qint64 nTag, PROFILE_OVERSIZE_S &stFound)
    {
        qint64 nPos = nTag + 1;
        const bool bEndTag = nPos < m_nSize && m_pData[nPos] == '/';
        if (bEndTag)
            ++nPos;
        m_nElement = nPos;
        m_nElementEnd = nPos = NameEnd(nPos);
        if (bEndTag)
            return Find(nPos, m_nSize, '>') + 1;
        while (nPos < m_nSize && !m_bStopped) {
            while (nPos < m_nSize && IsXmlBlank(m_pData[nPos]))
                ++nPos;
            if (nPos >= m_nSize)
                break;
            if (m_pData[nPos] == '>')
                return nPos + 1;
            if (m_pData[nPos] == '/')
                return Find(nPos, m_nSize, '>') + 1;
            const qint64 nName = nPos;
            const qint64 nNameEnd = nPos = NameEnd(nPos);
            while (nPos < m_nSize && (IsXmlBlank(m_pData[nPos]) || m_pData[nPos] == '='))
                ++nPos;
            // Not well formed: the parser says so.
            if (nPos >= m_nSize || (m_pData[nPos] != '"' && m_pData[nPos] != '\'') || nName == nNameEnd)
                break;
            const qint64 nClose = Find(nPos + 1, m_nSize, m_pData[nPos]);
            if (nClose - nPos - 1 > m_nMaxBytes) {
                const qint64 nBytes = DecodedBytes(nPos + 1, nClose);
                if (nBytes > m_nMaxBytes && !m_bStopped) {
                    stFound.bFound = true;
                    stFound.strElement = NameText(m_nElement, m_nElementEnd);
                    stFound.strAttribute = NameText(nName, nNameEnd);
                    stFound.nBytes = nBytes;
                    return m_nSize;
                }
            }
            nPos = nClose + 1;
        }
        return m_nSize;
    }

    const char *m_pData;
    qint64 m_nSize;
    qint64 m_nMaxBytes;
    const std::function<void(qint64)> &m_fnPassed;
    qint64 m_nSinceCheck = 0;   // bytes looked over since the last question
    bool m_bStopped = false;
    // The name of the last tag: the element a text after it belongs to.
    qint64 m_nElement = 0;
    qint64 m_nElementEnd = 0;
};

} // namespace

PROFILE_OVERSIZE_S FindOversizedValue(const char *pData, qint64 nSize, qint64 nMaxBytes,
                                      const std::function<void(qint64)> &fnPassed)
{
    return CValueScan(pData, nSize, nMaxBytes, fnPassed).Run();
}
