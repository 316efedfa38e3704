#pragma once

// A working folder for one run of the built korvant program in a test: a
// copy of the program (it finds its files beside itself) and an
// app_para.ini that picks the language.

#include "support/peerprocess.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A copy of the program with its Lua script host (when the build has one
// beside it) and an app_para.ini that picks the language.
bool PrepareProgramDir(const QString &strDir, const QString &strProgram, int nLanguage);

// Copies the Lua script host that lies beside strProgram into strDir, where
// a copy of the program finds it; true also when there is none to copy.
bool CopyLuaHostBeside(const QString &strProgram, const QString &strDir);

// The build folder of the tests: the one CTest names, else the one the test
// was built in, so a test started by hand from any folder still writes there
// and never into the sources.
QString TestBuildDir();

// The folder, made if need be, where a test keeps its screenshots for an
// area: <build folder>/screenshots/<area>; empty when it cannot be made.
QString ProgramScreenshotDir(const QString &strArea);

// What the program wrote to its log in the folder (log_file/Korvant_Log_*.txt),
// the months in order.
QString ProgramLogText(const QString &strDir);

// Sends the demo profile's slave (port 5020) to nSlavePort and its master,
// which polls that slave, to another free port, so the slave answers the
// test's peer alone; false when the text has not each of them once.
bool MoveDemoSlaveTo(QByteArray &objXml, quint16 nSlavePort);

// The test's environment with Qt's offscreen platform: no display needed.
QProcessEnvironment HeadlessEnvironment();

// How long a test waits for the program to be up. Not a bound on its
// start-up: the program tests may run eight at a time on two cores, each
// starting a program and a display; a program that never comes up still
// fails, and the start-up's speed is measured in bench/.
constexpr int PROGRAM_START_WAIT_MS = 60000;

// Starts the program copied into strDir, with that folder as its working
// folder, and waits up to nWaitMs until its log says the start-up finished.
// False when it did not start, ended, or never got that far; the caller
// shows ProgramLogText() and the program's output.
bool StartProgramUntilUp(PeerProcess &objProgram, const QString &strDir, const QStringList &lstArgs,
                         const QProcessEnvironment &objEnv, int nWaitMs);
