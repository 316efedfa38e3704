/*
 * Turns CSV bytes into text, text into records, and fields back into a line. Joining puts each
 * field through the one quoting rule, while splitting leaves the parsing to CCsvRecordReader,
 * whose handler collects the records. No state is kept here between calls.
 */
#include "app/csvtext.h"

#include "app/csvrecordreader.h"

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
    // A tie keeps the GB18030 reading: with 3 bad characters there, GBK must give 2 or fewer to be
    // taken.
    return strGbk.count(QChar::ReplacementCharacter) < nBad ? strGbk : strText;
}

QString CsvQuotedField(const QString &strText, QChar chSep)
{
    for (const QChar ch : strText) {
        if (ch == chSep || ch == QLatin1Char('"') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            QString strQuoted = strText;
            // Doubled before the outer quotes go on, so those stay single: a"b becomes "a""b".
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
    CCsvRecordReader objReader(chSep, [&](const CSV_RECORD_S &stRecord) {
        lstRecords.append(stRecord.lstFields);
        if (pLines != nullptr)
            pLines->append(stRecord.nLine);
        return true;
    });
    objReader.Feed(strText);
    // Ends a last record whose line has no line break; without this it would be missing from the
    // list.
    objReader.Finish();
    return lstRecords;
}
