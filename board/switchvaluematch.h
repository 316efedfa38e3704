#pragma once

// Whether a value read from a device is a switch chip's "openV" or "closeV":
// a point shown with decimals reads "1.0" where the switch is set up with
// "1", so two numbers compare as numbers; anything else compares as text.

#include <QString>

bool IsSwitchValue(const QString &strValue, const QString &strSetting);
