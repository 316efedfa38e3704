#pragma once

// Where the editor's styles come from: the file ctrl_style among the
// program's shipped files (app/appfiles.h), else the copy of it compiled
// into the program. Without either
// the nodes would be transparent and their ports too small to hit.

#include <QByteArray>
#include <QString>

namespace QtNodes {

// The shipped files' folder + "/ctrl_style", unless set otherwise.
QString styleFilePath();
// Points the styles at another file (tests); an empty path restores the default.
void setStyleFilePath(const QString &strPath);

// The style file's bytes when it opens and holds a JSON object; otherwise,
// with a warning in the log, the built-in copy.
QByteArray styleFileContent();
// The built-in copy of ctrl_style.
QByteArray builtInStyleContent();

} // namespace QtNodes
