#pragma once

// The text shown when an export or print could not be done: the failure
// message, the file and, when known, why.

#include <QString>

QString ExportErrorText(const QString &strFileName, const QString &strReason = QString());

// Stores the text in *pstrError when the caller asked for it.
void SetExportError(QString *pstrError, const QString &strFileName, const QString &strReason = QString());

// A table without rows: nothing is written or printed, and this says so.
QString ExportEmptyText();
void SetExportEmpty(QString *pstrError);
