#pragma once

// Opens a local file, a folder or a web page with the desktop's own program.
// Everything that opens one goes through here, so a test can record the
// calls instead of starting a viewer or a browser.

#include <QUrl>
#include <functional>

using DesktopOpener = std::function<bool(const QUrl &)>;

// Installs the opener (an empty function restores the desktop's); returns the one before.
// A seam with a real default: the program installs nothing here, tests do.
DesktopOpener SetDesktopOpener(DesktopOpener fnOpener);

// True when the desktop (or the installed opener) took the address.
bool OpenDesktopUrl(const QUrl &objUrl);
bool OpenDesktopPath(const QString &strLocalPath);
