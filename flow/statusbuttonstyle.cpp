/*
 * Builds the style sheet of a status button; any look other than success or error gets the grey
 * background.
 */
#include "flow/statusbuttonstyle.h"

QString StatusButtonStyle(STATUS_BUTTON_LOOK_EN enLook)
{
    const char *pBackground = "#696969";
    if (enLook == STATUS_BUTTON_SUCCESS)
        pBackground = "#2DBE60";
    else if (enLook == STATUS_BUTTON_ERROR)
        pBackground = "#E03030";
    return QStringLiteral("QPushButton{border:1px solid white;border-radius:4px;color:white;background-color:%1;}")
        .arg(QLatin1String(pBackground));
}
