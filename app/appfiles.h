#pragma once

// Where the program's files are. The layout is decided once, at start, from
// where the program file is:
// - installed: the program in a folder named "bin" with "../share/korvant"
//   beside it, under any prefix (/usr, /usr/local, ~/.local, an unpacked
//   package). The files shipped with it are read from share/korvant; what it
//   writes goes to the user's folders: the system parameters and the recent
//   list to $XDG_CONFIG_HOME/korvant, the data folder (databases, flows) to
//   $XDG_DATA_HOME/korvant, the log to $XDG_STATE_HOME/korvant/log_file.
//   Nothing is written under the prefix.
// - portable: anything else, a build folder included. Every file is read
//   and written beside the program file.

#include <QProcessEnvironment>
#include <QString>

struct APP_FILES_S
{
    bool bInstalled = false;
    QString strProgramDir;   // the folder of the program file
    QString strShareDir;     // shipped, read-only: demo profiles, node styles, sounds, manual
    QString strConfigDir;    // app_para.ini and recent
    QString strDataDir;      // the data folder while none is configured: db_file/
    QString strStateDir;     // the folder that holds log_file/
};

// Every folder is strProgramDir.
APP_FILES_S PortableAppFiles(const QString &strProgramDir);

// The layout of a program file in strProgramDir, the XDG folders taken from
// objEnv (a variable unset, empty or not an absolute path gives its default
// under HOME).
APP_FILES_S LocateAppFiles(const QString &strProgramDir,
                           const QProcessEnvironment &objEnv = QProcessEnvironment::systemEnvironment());

// The layout with every folder the run writes to (the system parameters,
// the recent list, the data folder, the log) in strDir, the shipped files
// where they are: a simulator service keeps to a folder of its own, apart
// from other simulators and the desktop program (--data-dir).
APP_FILES_S OwnFolderAppFiles(const APP_FILES_S &stFiles, const QString &strDir);

// Set once by main before any other thread runs (tests set it too).
void SetAppFiles(const APP_FILES_S &stFiles);
// What SetAppFiles set; before that, the portable layout beside the running
// program. Any thread.
APP_FILES_S GetAppFiles();

// Where a file dialog proposes to put a file the user makes (a profile, a
// flow): the data folder of an installed program, else the desktop.
QString GetUserFilesDir();

// Qt's own dialogs keep what they remember (the file dialog's last folder
// and view, the colour dialog's custom colours) in QtProject.conf: in the
// configuration folder of the layout set, not in the user's config root.
// Called by main after SetAppFiles, before any such dialog.
void KeepQtSettingsInConfigDir();
