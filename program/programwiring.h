#pragma once

// The wiring of the libraries: the one place that knows them all. main runs
// both functions; the wiring test runs them the same way and checks that
// nothing the program must fill is left empty.

#include "mainwin/mainwinparts.h"

// Installs every seam through which a lower library reaches a higher one:
// selectors, pickers, openers and editors. GUI thread, before any window.
void InstallProgramSeams();

// The main window's pages, windows and hooks from the libraries above it.
// The major alarm source getter reads the core services, so the window is
// built from these only after their thread has started.
CMainWinParts MainWindowParts();
