#include "app/csvtext.h"

#include <QTextCodec>

QTextCodec *CsvTextCodec()
{
    return QTextCodec::codecForName("GB18030");
}

QString DecodeCsvText(const QByteArray &baText)
{
    // The decoder marks what it cannot read with the replacement character.
    const QString strText = CsvTextCodec()->toUnicode(baText);
    const int nBad = strText.count(QChar::ReplacementCharacter);
    if (nBad == 0)
        return strText;
    QTextCodec *pGbk = QTextCodec::codecForName("GBK");
    if (pGbk == nullptr)
        return strText;
    const QString strGbk = pGbk->toUnicode(baText);
    return strGbk.count(QChar::ReplacementCharacter) < nBad ? strGbk : strText;
}

QString CsvQuotedField(const QString &strText, QChar chSep)
{
    for (const QChar ch : strText) {
        if (ch == chSep || ch == QLatin1Char('"') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            QString strQuoted = strText;
            strQuoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            return QLatin1Char('"') + strQuoted + QLatin1Char('"');
        }
    }
    return strText;
}

QString CsvJoinFields(const QStringList &lstFields, QChar chSep)
{
    QString strLine;
    for (int i = 0; i < lstFields.size(); ++i) {
        if (i > 0)
            strLine += chSep;
        strLine += CsvQuotedField(lstFields.at(i), chSep);
    }
    return strLine;
}

QList<QStringList> SplitCsvText(const QString &strText, QChar chSep, QList<int> *pLines)
{
    QList<QStringList> lstRecords;
    QStringList lstFields;
    QString strField;
    bool bInQuotes = false;
    // The field began with a quote: an empty one is still a field.
    bool bQuoted = false;
    // Something of the record has been read: a field, a separator or a quote.
    bool bRecord = false;
    // The line being read, and the one the record began on.
    int nLine = 1;
    int nRecordLine = 1;

    const auto fnEndField = [&] {
        lstFields.append(strField);
        strField.clear();
        bQuoted = false;
    };
    const auto fnEndRecord = [&] {
        if (bRecord) {
            // A separator at the end of a line starts no further field.
            if (!strField.isEmpty() || bQuoted || lstFields.isEmpty())
                fnEndField();
            lstRecords.append(lstFields);
            if (pLines != nullptr)
                pLines->append(nRecordLine);
        }
        lstFields.clear();
        strField.clear();
        bQuoted = false;
        bRecord = false;
    };
    const auto fnStartRecord = [&] {
        if (!bRecord)
            nRecordLine = nLine;
        bRecord = true;
    };

    const int nSize = strText.size();
    for (int i = 0; i < nSize; ++i) {
        const QChar ch = strText.at(i);
        if (bInQuotes) {
            if (ch != QLatin1Char('"')) {
                // A line break inside quotes is text, but still a line of the file.
                if (ch == QLatin1Char('\n')
                    || (ch == QLatin1Char('\r') && (i + 1 >= nSize || strText.at(i + 1) != QLatin1Char('\n'))))
                    ++nLine;
                strField += ch;
            } else if (i + 1 < nSize && strText.at(i + 1) == QLatin1Char('"')) {
                strField += ch;
                ++i;
            } else {
                bInQuotes = false;
            }
            continue;
        }
        if (ch == chSep) {
            fnEndField();
            fnStartRecord();
        } else if (ch == QLatin1Char('\n')) {
            fnEndRecord();
            ++nLine;
        } else if (ch == QLatin1Char('\r')) {
            fnEndRecord();
            ++nLine;
            if (i + 1 < nSize && strText.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (ch == QLatin1Char('"') && strField.isEmpty() && !bQuoted) {
            bInQuotes = true;
            bQuoted = true;
            fnStartRecord();
        } else {
            strField += ch;
            fnStartRecord();
        }
    }
    fnEndRecord();
    return lstRecords;
}
