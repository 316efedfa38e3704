#pragma once

// A working folder for one run of the built korvant program in a test: a
// copy of the program (it finds its files beside itself) and an
// app_para.ini that picks the language.

#include <QString>

bool PrepareProgramDir(const QString &strDir, const QString &strProgram, int nLanguage);

// The build folder of the tests: the one CTest names, else the one this
// support library was built in, so a test started by hand from any folder
// still writes there and never into the sources.
QString TestBuildDir();

// The folder, made if need be, where a test keeps its screenshots for an
// area: <build folder>/screenshots/<area>; empty when it cannot be made.
QString ProgramScreenshotDir(const QString &strArea);
