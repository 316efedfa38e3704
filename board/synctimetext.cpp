/*
 * Turns a date and time into clock text, either formatted directly or as the hex of 16-bit words.
 */
#include "board/synctimetext.h"

#include "app/byteorder.h"

#include <QByteArray>

bool BuildSyncTimeText(const QDateTime &objTime, int nFormat, QString &strText)
{
    if (nFormat == 0) {
        strText = objTime.toString("yyyy-MM-dd hh:mm:ss");
        return true;
    }
    // Rejected before strText is touched.
    if (nFormat != 1 && nFormat != 2)
        return false;
    const QDate objDate = objTime.date();
    const QTime objClock = objTime.time();
    const int arrWords[] = {objDate.year(),    objDate.month(),    objDate.day(),
                            objClock.hour(),   objClock.minute(),  objClock.second(),
                            objDate.dayOfWeek()};
    // Format 1 takes the first six words and format 2 all seven, so the weekday must stay last.
    const int nWords = nFormat == 1 ? 6 : 7;
    QByteArray objBytes;
    for (int i = 0; i < nWords; ++i)
        objBytes += UShortToBytes(static_cast<quint16>(arrWords[i]), 0);
    strText = ByteArrayToHexStr(objBytes);
    return true;
}
