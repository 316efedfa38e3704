#pragma once

// Writes of the operating chips through the device agent, with the answer
// looked at: every answer other than "OK" is told to the user as it came.

#include "model/configrecords.h"

#include <QList>
#include <QString>

// Writes the value to each binding in order and stops at the first answer
// other than "OK", which is toasted and returned; "OK" when all answered so.
QString WriteBindsUntilFailure(const QList<CHIP_DATA_BIND_S> &lstBinds, const QString &strValue);

// One write to one binding; a non-"OK" answer is toasted. True on "OK".
bool WriteBindValue(const CHIP_DATA_BIND_S &stBind, const QString &strValue);
