#pragma once

// The folder each kind of file was last chosen in, kept with the system
// parameters, so that the file dialogs of a kind start there the next time,
// also after a restart. GUI thread only.

#include <QString>

enum FILE_KIND_EN {
    FILE_KIND_REGMAP = 0, // register maps, imported and exported
    FILE_KIND_TEMPLATE,   // device templates
    FILE_KIND_PEM,        // certificates and keys of TLS channels
    FILE_KIND_EXPORT,     // exported data and pictures: CSV, spreadsheets, screenshots, history exports
    FILE_KIND_COUNT
};

// The folder a file of the kind was last chosen in; empty before the first
// choice, or when that folder is gone.
QString LastFolder(FILE_KIND_EN enKind);
// Keeps a chosen path for its kind: the folder itself, or a file's folder
// (a file about to be saved need not exist yet).
void SetLastFolder(FILE_KIND_EN enKind, const QString &strPath);
// Where a dialog for the kind starts: the last folder of the kind in place
// of the folder of strProposed (a folder, a file's path, or empty), whose
// file name is kept; strProposed itself before any choice of the kind.
QString StartPathFor(FILE_KIND_EN enKind, const QString &strProposed);
