#include "mainwin/startupprofile.h"

#include "app/msgbox.h"
#include "app/threadstop.h"
#include "model/configrecords.h"
#include "model/profilefile.h"

void OpenStartupProfile(const QString &strPath)
{
    // The base of the modified test is taken while start-up goes on.
    const QString strResult = ImportProfile(strPath, true);
    // The path stays ConfigFile, so the next start tries the mended file
    // again; until then the empty project must not be saved over it.
    SetProjectFromConfigFile(strResult == RESULT_OK);
    // A load a quit request stopped is no fault to tell: the program ends.
    if (strResult != RESULT_OK && !IsStopOrQuitRequested())
        ShowMsgBox(strResult);
}
