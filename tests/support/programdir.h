#pragma once

// A working folder for one run of the built korvant program in a test: a
// copy of the program (it finds its files beside itself) and an
// app_para.ini that picks the language.

#include <QString>

bool PrepareProgramDir(const QString &strDir, const QString &strProgram, int nLanguage);

// The folder, made if need be, where a program test keeps its screenshots
// for an area: <test binary dir>/screenshots/<area>; empty when it cannot be made.
QString ProgramScreenshotDir(const QString &strArea);
