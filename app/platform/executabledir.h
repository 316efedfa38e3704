#pragma once

// The directory of the running program file, known before the application
// object exists: from /proc/self/exe, so a program started through a
// symbolic link or from PATH (where argv[0] is a bare name) still finds
// its own folder. argv[0] is the fallback where /proc is not mounted.

#include <QString>

QString GetExecutableDir(const char *pArgv0);
