#pragma once

#include <QString>

// Loads the profile named at start (an existing file) into the project
// store before the worker threads start; a failure is shown in a box.
void OpenStartupProfile(const QString &strPath);
