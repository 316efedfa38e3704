/*
 * Splits CSV text that arrives in pieces into records and hands them to a callback. Feed is a
 * state machine over single characters whose state lives in members, so a field, a doubled quote
 * or a CR LF pair may straddle two calls. Finish must follow the last piece to deliver a record
 * without a closing line break. Once the callback returns false, both return false and no further
 * record is delivered.
 */
#include "app/csvrecordreader.h"

CCsvRecordReader::CCsvRecordReader(QChar chSep, RECORD_HANDLER fnRecord, int nMaxFieldChars, int nMaxFields)
    : m_chSep(chSep), m_fnRecord(std::move(fnRecord)), m_nMaxFieldChars(nMaxFieldChars), m_nMaxFields(nMaxFields)
{
}

bool CCsvRecordReader::Feed(const QChar *pText, int nSize)
{
    for (int i = 0; i < nSize && !m_bStopped; ++i) {
        const QChar ch = pText[i];
        const bool bAfterCR = m_bAfterCR;
        m_bAfterCR = ch == QLatin1Char('\r');
        // A quote inside quotes is decided by the character after it: another quote makes one
        // literal quote, anything else ends the quoting and is handled below.
        if (m_bQuoteWaits) {
            m_bQuoteWaits = false;
            if (ch == QLatin1Char('"')) {
                AppendChar(ch);
                continue;
            }
            m_bInQuotes = false;
        }
        if (m_bInQuotes) {
            if (ch == QLatin1Char('"')) {
                m_bQuoteWaits = true;
                continue;
            }
            // A line break inside quotes is text, but still a line of the file.
            if (ch == QLatin1Char('\r') || (ch == QLatin1Char('\n') && !bAfterCR))
                ++m_nLine;
            AppendChar(ch);
            continue;
        }
        if (ch == m_chSep) {
            EndField();
            StartRecord();
        } else if (ch == QLatin1Char('\n')) {
            // The LF of a CR LF: its line has ended already.
            if (!bAfterCR) {
                EndRecord();
                ++m_nLine;
            }
        } else if (ch == QLatin1Char('\r')) {
            EndRecord();
            ++m_nLine;
        } else if (ch == QLatin1Char('"') && m_nFieldLength == 0 && !m_bQuoted) {
            // m_bQuoted outlives the quotes, so "" still counts as a field though its length is 0.
            m_bInQuotes = true;
            m_bQuoted = true;
            StartRecord();
        } else {
            AppendChar(ch);
            StartRecord();
        }
    }
    return !m_bStopped;
}

bool CCsvRecordReader::Finish()
{
    m_bQuoteWaits = false;
    m_bInQuotes = false;
    if (!m_bStopped)
        EndRecord();
    return !m_bStopped;
}

void CCsvRecordReader::AppendChar(QChar ch)
{
    // Text past the limit is dropped but still counted, so the record reports the full length. A
    // negative limit means none.
    if (m_nMaxFieldChars < 0 || m_nFieldLength < m_nMaxFieldChars)
        m_strField += ch;
    ++m_nFieldLength;
}

void CCsvRecordReader::EndField()
{
    if (m_nMaxFields < 0 || m_stRecord.nFields < m_nMaxFields) {
        m_stRecord.lstFields.append(m_strField);
        m_stRecord.vecLengths.append(m_nFieldLength);
    }
    ++m_stRecord.nFields;
    m_strField.clear();
    m_nFieldLength = 0;
    m_bQuoted = false;
}

void CCsvRecordReader::EndRecord()
{
    // False for a blank line, which yields no record.
    if (m_bRecord) {
        // A separator at the end of a line starts no further field.
        if (m_nFieldLength != 0 || m_bQuoted || m_stRecord.nFields == 0)
            EndField();
        if (!m_fnRecord(m_stRecord))
            m_bStopped = true;
    }
    m_stRecord.lstFields.clear();
    m_stRecord.vecLengths.clear();
    m_stRecord.nFields = 0;
    m_strField.clear();
    m_nFieldLength = 0;
    m_bQuoted = false;
    m_bRecord = false;
}

void CCsvRecordReader::StartRecord()
{
    // Keeps the line of the record's start, since quoted line breaks advance m_nLine before its
    // end.
    if (!m_bRecord)
        m_stRecord.nLine = m_nLine;
    m_bRecord = true;
}
