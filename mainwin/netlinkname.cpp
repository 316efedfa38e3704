/*
 * Reads the number out of a channel name and proposes the next free name.
 */
#include "mainwin/netlinkname.h"

int GetNetLinkNumber(const QString &strName)
{
    bool bOk = false;
    // remove() edits in place, hence the copy.
    const int nNumber = QString(strName).remove(QStringLiteral("NET")).toInt(&bOk, 10);
    return bOk ? nNumber : 0;
}

QString ProposeNetLinkName(const QStringList &objNames)
{
    int nNumber = 0;
    for (const QString &strName : objNames) {
        if (!strName.contains(QLatin1String("NET")))
            continue;
        const int nListed = GetNetLinkNumber(strName);
        // With 1, 2, 5 listed, 2 + 1 < 5 stops the search and NET003 results.
        if (nNumber + 1 < nListed)
            break;
        nNumber = nListed;
    }
    return QString::asprintf("NET%03d", nNumber + 1);
}
