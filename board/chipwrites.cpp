/*
 * Sends values to bound data points, taking the exact answer "OK" as success and toasting what
 * else comes back.
 */
#include "board/chipwrites.h"

#include "app/msgbox.h"
#include "device/deviceagent.h"

QString WriteBindsUntilFailure(const QList<CHIP_DATA_BIND_S> &lstBinds, const QString &strValue)
{
    for (const CHIP_DATA_BIND_S &stBind : lstBinds) {
        const QString strAnswer = WriteDeviceData(stBind.DeviceID, stBind.DataID, strValue);
        if (strAnswer != "OK") {
            ShowToast(strAnswer);
            // Bindings written before this one are not rolled back.
            return strAnswer;
        }
    }
    // An empty binding list also ends here.
    return "OK";
}

bool WriteBindValue(const CHIP_DATA_BIND_S &stBind, const QString &strValue)
{
    const QString strAnswer = WriteDeviceData(stBind.DeviceID, stBind.DataID, strValue);
    if (strAnswer == "OK")
        return true;
    ShowToast(strAnswer);
    return false;
}
