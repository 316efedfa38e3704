#pragma once

#include <QString>

// Loads the profile named at start (an existing file) into the project
// store before the worker threads start; a failure is shown in a box, and
// the project is then marked as not the content of that file.
void OpenStartupProfile(const QString &strPath);
