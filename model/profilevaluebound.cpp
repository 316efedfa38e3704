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

// One look over the bytes. Every search goes in steps of a few megabytes,
// so a value of gigabytes neither delays a quit nor stays resident whole.
class CValueScan
{
public:
    CValueScan(const char *pData, qint64 nSize, qint64 nMaxBytes, const std::function<void(qint64)> &fnPassed)
        : m_pData(pData), m_nSize(nSize), m_nMaxBytes(nMaxBytes), m_fnPassed(fnPassed)
    {
    }

    PROFILE_OVERSIZE_S Run()
    {
        qint64 nTag = 0;
        while (nTag < m_nSize && !m_bStopped) {
            const qint64 nNext = Find(nTag + 1, m_nSize, '<');
            // Only a run this long between two tags can hold such a value;
            // bytes before the first tag are no value of any element.
            if (nNext - nTag > m_nMaxBytes && m_pData[nTag] == '<') {
                const PROFILE_OVERSIZE_S stFound = LookAtTag(nTag, nNext);
                if (stFound.bFound)
                    return stFound;
            }
            nTag = nNext;
        }
        PROFILE_OVERSIZE_S stNone;
        stNone.bStopped = m_bStopped;
        return stNone;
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

    void Passed(qint64 nPos)
    {
        m_nSinceCheck = 0;
        if (m_fnPassed)
            m_fnPassed(nPos);
        m_bStopped = IsStopOrQuitRequested();
    }

    // A name from nPos on; nPos moves past the whole name.
    QString ReadName(qint64 nEnd, qint64 &nPos) const
    {
        const qint64 nStart = nPos;
        while (nPos < nEnd && !IsNameEnd(m_pData[nPos]))
            ++nPos;
        return QString::fromUtf8(m_pData + nStart, int(qMin(nPos - nStart, MAX_NAME_SHOWN)));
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

    // The tag that begins at nTag ('<') and everything up to nNext (the next
    // '<' or the end): its attributes one by one, then the text behind it.
    PROFILE_OVERSIZE_S LookAtTag(qint64 nTag, qint64 nNext)
    {
        PROFILE_OVERSIZE_S stFound;
        qint64 nPos = nTag + 1;
        // Comments, declarations and processing instructions hold no values.
        if (nPos < nNext && (m_pData[nPos] == '!' || m_pData[nPos] == '?'))
            return stFound;
        const bool bEndTag = nPos < nNext && m_pData[nPos] == '/';
        if (bEndTag)
            ++nPos;
        stFound.strElement = ReadName(nNext, nPos);
        while (!bEndTag && nPos < nNext && !m_bStopped) {
            while (nPos < nNext && IsXmlBlank(m_pData[nPos]))
                ++nPos;
            if (nPos >= nNext || m_pData[nPos] == '>' || m_pData[nPos] == '/')
                break;
            const QString strAttribute = ReadName(nNext, nPos);
            while (nPos < nNext && (IsXmlBlank(m_pData[nPos]) || m_pData[nPos] == '='))
                ++nPos;
            if (nPos >= nNext || (m_pData[nPos] != '"' && m_pData[nPos] != '\''))
                return PROFILE_OVERSIZE_S();   // not well formed: the parser says so
            const qint64 nClose = Find(nPos + 1, nNext, m_pData[nPos]);
            if (nClose - nPos - 1 > m_nMaxBytes) {
                const qint64 nBytes = DecodedBytes(nPos + 1, nClose);
                if (nBytes > m_nMaxBytes && !m_bStopped) {
                    stFound.bFound = true;
                    stFound.strAttribute = strAttribute;
                    stFound.nBytes = nBytes;
                    return stFound;
                }
            }
            nPos = nClose + 1;
        }
        const qint64 nText = qMin(nNext, Find(nPos, nNext, '>') + 1);
        if (nNext - nText > m_nMaxBytes) {
            stFound.nBytes = DecodedBytes(nText, nNext);
            stFound.bFound = stFound.nBytes > m_nMaxBytes && !m_bStopped;
        }
        return stFound;
    }

    const char *m_pData;
    qint64 m_nSize;
    qint64 m_nMaxBytes;
    const std::function<void(qint64)> &m_fnPassed;
    qint64 m_nSinceCheck = 0;   // bytes looked over since the last question
    bool m_bStopped = false;
};

} // namespace

PROFILE_OVERSIZE_S FindOversizedValue(const char *pData, qint64 nSize, qint64 nMaxBytes,
                                      const std::function<void(qint64)> &fnPassed)
{
    return CValueScan(pData, nSize, nMaxBytes, fnPassed).Run();
}
