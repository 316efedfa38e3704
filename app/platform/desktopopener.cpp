/*
 * Sends requests to open a URL or local path through one replaceable process-wide function, with
 * QDesktopServices used while that function is empty.
 */
#include "app/platform/desktopopener.h"

#include <QDesktopServices>

namespace {

DesktopOpener &Opener()
{
    static DesktopOpener s_fnOpener;
    return s_fnOpener;
}

} // namespace

DesktopOpener SetDesktopOpener(DesktopOpener fnOpener)
{
    DesktopOpener fnOld = Opener();
    Opener() = std::move(fnOpener);
    return fnOld;
}

bool OpenDesktopUrl(const QUrl &objUrl)
{
    // A copy keeps the running opener alive even if it installs another.
    const DesktopOpener fnOpener = Opener();
    if (fnOpener)
        return fnOpener(objUrl);
    return QDesktopServices::openUrl(objUrl);
}

bool OpenDesktopPath(const QString &strLocalPath)
{
    return OpenDesktopUrl(QUrl::fromLocalFile(strLocalPath));
}
