#pragma once

// korvant [options] [profile]: what the command line asks of one run. It is
// read before the application object exists (--headless picks the platform,
// and a bad line must end the program before any window could open).

#include <QString>
#include <QStringList>

enum COMMAND_ACTION_EN {
    COMMAND_RUN,        // start the program
    COMMAND_HELP,       // print the usage and end with 0
    COMMAND_VERSION,    // print the version and end with 0
    COMMAND_ERROR,      // print one line on stderr and end with 2
};

constexpr int COMMAND_EXIT_OK = 0;
constexpr int COMMAND_EXIT_BAD_LINE = 2;
// Another instance runs on the same data folder: this one ends at start.
constexpr int COMMAND_EXIT_SECOND_INSTANCE = 3;

struct COMMAND_LINE_S
{
    COMMAND_ACTION_EN enAction = COMMAND_RUN;
    bool bHeadless = false;
    int nLanguage = -1;       // 0 Chinese, 1 English; -1: the stored language
    QString strProfile;       // empty: the profile of the system parameters
    QString strOwnDir;        // --data-dir: the folder of every file the run writes; empty: the usual ones
    int nErrorMsg = 0;        // COMMAND_ERROR: the message id of the fault...
    QString strErrorArg;      // ...and the argument it names
};

// The arguments without the program name, read left to right: the first
// help, version or fault met decides, printed in the language a valid
// --lang anywhere asks for; "--" ends the options.
COMMAND_LINE_S ParseCommandLine(const QStringList &lstArgs);

// A profile named on the command line must be a file: otherwise the line
// becomes the fault that names it.
COMMAND_LINE_S CheckProfileArgument(const COMMAND_LINE_S &stLine);

// What a run that ends at once prints (in the current language) and its exit code.
QString CommandLineOutput(const COMMAND_LINE_S &stLine);
int CommandLineExitCode(const COMMAND_LINE_S &stLine);

// The arguments of the instance a restart starts: these, without the
// language of one run, so the language the user just picked wins.
QStringList RestartArguments(const QStringList &lstArgs);
