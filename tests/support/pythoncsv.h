#pragma once

// A CSV file as Python's csv module reads it: the independent reader the
// program's CSV files are checked against.

#include <QList>
#include <QString>
#include <QStringList>

// The records of the file, decoded with the codec named (Python's name,
// e.g. "gb18030") and split at the one-character separator; *pOk false
// (and no records) when Python could not read it.
QList<QStringList> ReadCsvWithPython(const QString &strFile, const QString &strSeparator,
                                     const QString &strEncoding = QStringLiteral("gb18030"), bool *pOk = nullptr);
