#pragma once

// Reads CSV text into records as it comes, in pieces of any size: fields
// split at the separator, a field in double quotes keeping separators, line
// breaks and doubled quotes as text, a quote inside a field that does not
// start with one kept as text. Lines end with LF, CR LF or CR; empty lines
// give no record, and a separator at the very end of a line starts no
// further field. Each record is handed on as soon as its line ends, so a
// caller can count and stop while reading; a field keeps at most its first
// nMaxFieldChars characters and a record its first nMaxFields fields, the
// lengths and the count being those of the whole.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct CSV_RECORD_S
{
    QStringList lstFields;      // at most nMaxFields, each at most nMaxFieldChars long
    QVector<int> vecLengths;    // the whole length of each field kept
    int nFields = 0;            // fields of the record, kept or not
    int nLine = 0;              // the line (from 1) on which it starts
};

class CCsvRecordReader
{
public:
    // The handler takes each record; false stops the reading.
    using RECORD_HANDLER = std::function<bool(const CSV_RECORD_S &stRecord)>;

    // A bound of -1 keeps every field and character.
    CCsvRecordReader(QChar chSep, RECORD_HANDLER fnRecord, int nMaxFieldChars = -1, int nMaxFields = -1);

    // Reads on; false once the handler has stopped the reading.
    bool Feed(const QChar *pText, int nSize);
    bool Feed(const QString &strText) { return Feed(strText.constData(), strText.size()); }
    // The end of the text ends the last record; false when stopped.
    bool Finish();
    bool Stopped() const { return m_bStopped; }

private:
    void AppendChar(QChar ch);
    void EndField();
    void EndRecord();
    void StartRecord();

    const QChar m_chSep;
    const RECORD_HANDLER m_fnRecord;
    const int m_nMaxFieldChars;
    const int m_nMaxFields;

    CSV_RECORD_S m_stRecord;
    QString m_strField;
    int m_nFieldLength = 0;
    bool m_bInQuotes = false;
    // The field began with a quote: an empty one is still a field.
    bool m_bQuoted = false;
    // Something of the record has been read: a field, a separator or a quote.
    bool m_bRecord = false;
    // A quote inside quotes waits for the next character: a second one is text.
    bool m_bQuoteWaits = false;
    // The last character was a CR: an LF right after it ends no further line.
    bool m_bAfterCR = false;
    bool m_bStopped = false;
    int m_nLine = 1;
};
