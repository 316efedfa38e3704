/*
 * Applies fonts first, then the style sheet, through the program's functions.
 */
#include "support/gui/guitestenv.h"

#include "app/platform/applook.h"

void InitGuiTestLook()
{
    InstallFontSubstitutes();
    ApplyApplicationFont();
    LoadAppStyleSheet();
}
