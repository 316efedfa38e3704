#pragma once

// The text of the program's CSV files: fields quoted as RFC 4180 writes
// them, the reading of such text back into records, and the code page of
// the files.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

class QTextCodec;

// GB18030: byte for byte GBK for every character GBK has (but the euro
// sign, one byte in GBK), and a code for every other one.
QTextCodec *CsvTextCodec();
// A file's text: GB18030, or GBK when it does not read as GB18030 (a file
// of an earlier version holding the euro sign).
QString DecodeCsvText(const QByteArray &baText);

// The field as it is written: a text holding the separator, a double
// quote or a line break goes in double quotes with its quotes doubled; any
// other text is written as it is.
QString CsvQuotedField(const QString &strText, QChar chSep);
// The fields quoted where needed and joined by the separator.
QString CsvJoinFields(const QStringList &lstFields, QChar chSep);

// The records of a CSV text: fields split at the separator, a field in
// double quotes keeping separators, line breaks and doubled quotes as
// text; a quote inside a field that does not start with one is text.
// Lines end with LF, CR LF or CR; empty lines give no record, and a
// separator at the very end of a line starts no further field.
// pLines, when given, receives the line (from 1) on which each record starts.
QList<QStringList> SplitCsvText(const QString &strText, QChar chSep, QList<int> *pLines = nullptr);
