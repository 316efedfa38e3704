#pragma once

#include <QStringList>

// The exit code by which the event loop asks main for a restart (the
// language switch ends the program with it).
constexpr int RESTART_EXIT_CODE = 56890;

// Starts a new, detached instance of this program with the arguments
// (without the program path) in the current working directory. Returns
// whether it started.
bool StartNewInstance(const QStringList &lstArgs);
