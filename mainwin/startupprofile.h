#pragma once

#include <QString>

// Loads the profile named at start (an existing file) into the project
// store before the worker threads start; a failure is shown in a box, and
// the project is then marked as not the content of that file. The base of
// the modified test is taken in a thread of its own: wait for it
// (WaitProfileBaseline) before anything may change the project.
void OpenStartupProfile(const QString &strPath);
