#pragma once

// The wall clock that time-dependent behaviour reads (the log's month, time
// texts, day starts). Tests replace its source to cross a month or a day
// without waiting for one.

#include <QDateTime>

using ClockSource = QDateTime (*)();

// The current local date and time from the installed source.
QDateTime CurrentDateTime();

// The same instant in milliseconds since the epoch. With no source installed
// this reads the clock alone: no time-zone rules are looked up (which read
// the zone file's status at every call).
qint64 CurrentMSecsSinceEpoch();

// Installs another source for every thread; null restores the system clock.
// A seam with a real default: the program installs nothing here, tests do.
void SetClockSource(ClockSource pSource);
