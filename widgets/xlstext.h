#pragma once

// The text of a spreadsheet file (the XML spreadsheet format with one
// worksheet) for an export job, one section at a time. Texts from the job are
// written as XML text: characters XML 1.0 does not allow are dropped, and
// &, < and > (in attributes also ") become the predefined entities.

#include "widgets/datacontent.h"

// The ten background colours of rows coloured in turn.
constexpr int XLS_ROW_COLOR_NUM = 10;
extern const char *const g_apszXlsRowColors[XLS_ROW_COLOR_NUM];

QString XmlText(const QString &strText);
QString XmlAttr(const QString &strText);

// "Number" or "String" for a cell text; leading zeros keep a text a string.
QString XlsCellType(const QString &strText, bool bNumberType);

QString XlsHeadText();
QString XlsDocumentText(const QString &strCreated);
QString XlsBorderText(const DATA_CONTENT_S &stJob);
QString XlsStyleText(const DATA_CONTENT_S &stJob);
// Worksheet and table start, the columns, the title and sub-title rows.
QString XlsTableText(const DATA_CONTENT_S &stJob);
QString XlsColumnRowText(const DATA_CONTENT_S &stJob);
// Rows coloured in turn take their colour from nColorIndex and advance it.
// Each row gives exactly one cell per column; missing cells are empty.
QString XlsCellRowsText(const DATA_CONTENT_S &stJob, const QList<QStringList> &lstRows, int &nColorIndex);
// The same for rows whose cells are joined by the job's separator.
QString XlsDataRowsText(const DATA_CONTENT_S &stJob, const QStringList &objRows, int &nColorIndex);
QString XlsGroupRowsText(const DATA_CONTENT_S &stJob, const QStringList &objContent,
                         const QStringList &objSubTitle1, const QStringList &objSubTitle2, int &nColorIndex);
QString XlsEndText(const DATA_CONTENT_S &stJob);
