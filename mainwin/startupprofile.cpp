#include "mainwin/startupprofile.h"

#include "app/msgbox.h"
#include "model/configrecords.h"
#include "model/profilefile.h"

void OpenStartupProfile(const QString &strPath)
{
    const QString strResult = ImportProfile(strPath);
    // The path stays ConfigFile, so the next start tries the mended file
    // again; until then the empty project must not be saved over it.
    SetProjectFromConfigFile(strResult == RESULT_OK);
    if (strResult != RESULT_OK)
        ShowMsgBox(strResult);
}
