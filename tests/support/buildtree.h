#pragma once

// Where a test or a benchmark finds the built program, the peers and helpers
// built with it, and the files of the checkout. Found at run time, so no path
// of the checkout reaches the compiler and a second clone of the same sources
// finds its objects in the compiler cache: CTest names the two folders
// (KORVANT_TEST_BIN_DIR, KORVANT_SOURCE_DIR); started by hand, the build
// folder is the nearest one above the executable that holds CMakeCache.txt,
// and the sources are the ones it was configured from.

#include <QString>

namespace buildtree {

QString BuildDir();
QString SourceDir();

// A path below the build folder or the sources.
QString BuiltFile(const QString &strRelative);
QString SourceFile(const QString &strRelative);

// The korvant program, with the demo profiles copied beside it.
QString Program();
// The libmodbus peers (a server, client and benchmark loop each).
QString ModbusRtuPeer();
QString ModbusTcpPeer();
// The Lua script host, built beside the program.
QString LuaHost();
// A helper program built into the same folder as the running executable.
QString Beside(const QString &strName);

} // namespace buildtree
