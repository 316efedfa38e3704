#pragma once

// Reading the daily history files: a read-only connection per day under a
// reader's own prefix, and the data columns a device's table really has in
// that file. Names read from a file are used only in the exact forms the
// recorder makes ("hisdata_<n>", "D_<n>"), and always quoted.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// strPrefix + "yyyyMMdd" of the day.
QString HisDayConnName(const QString &strPrefix, const QDate &objDay);

// The day's connection under that name, added read-only when missing and
// opened; an invalid handle when the day has no file.
QSqlDatabase OpenHisDayDb(const QString &strConn, const QDate &objDay);

// Removes the connection; every query and handle on it must be gone first.
void CloseHisDayDb(const QString &strConn);

// The name in double quotes; only our own names reach here.
QString QuotedHisName(const QString &strName);

// The "D_<n>" columns of the device's table in that file, in table order;
// empty when the table is missing or the file cannot be read.
QStringList HisDayDataColumns(const QSqlDatabase &objDb, quint32 nDeviceID);
