#include "mainwin/startupprofile.h"

#include "app/msgbox.h"
#include "model/configrecords.h"
#include "model/profilefile.h"

void OpenStartupProfile(const QString &strPath)
{
    const QString strResult = ImportProfile(strPath);
    if (strResult != RESULT_OK)
        ShowMsgBox(strResult);
}
