#pragma once

// Names of the daily history databases, their tables and columns, shared by
// the recorder and every reader of the files. A name read back from a file
// counts as ours only in the exact form these functions make; anything else
// in a day file belongs to someone else and is left alone.

#include <QDate>
#include <QString>

// The day of a file as "yyyyMMdd".
QString GetHisDataDayText(const QDate &objDate);
// Data folder + "/db_file/hisdata<yyyyMMdd>.db".
QString GetHisDataDbPath(const QDate &objDate);
// "hisdata_<device ID>".
QString GetHisDataTblName(quint32 nDeviceID);
// "D_<data ID>".
QString GetHisDataColName(quint32 nDataID);

// The device ID of a table named exactly as GetHisDataTblName makes it
// (no sign, no leading zero, within 32 bits, not 0); 0 for any other name.
quint32 HisDataTblDeviceID(const QString &strTable);
// The data ID of a column named exactly as GetHisDataColName makes it; 0
// for any other name.
quint32 HisDataColDataID(const QString &strColumn);
