#pragma once

// The text a date-time chip writes to set a device's clock: format 0 the
// date-time text, 1 six 16-bit words (year to second) as hex, 2 the same and
// the weekday (1 Monday .. 7 Sunday). Any other format gives no text.

#include <QDateTime>
#include <QString>

// False (and strText untouched) for a format without a text form.
bool BuildSyncTimeText(const QDateTime &objTime, int nFormat, QString &strText);
