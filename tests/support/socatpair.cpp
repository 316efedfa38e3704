/*
 * Starts one socat process joining two raw pseudo terminals, ready once both link paths exist.
 */
#include "support/socatpair.h"

#include <QFileInfo>

bool SocatPair::start()
{
    const QStringList objArgs{
        "-d", "-d",
        QString("pty,raw,echo=0,link=%1").arg(pathA()),
        QString("pty,raw,echo=0,link=%1").arg(pathB()),
    };
    return m_objSocat.start("socat", objArgs, [this] {
        return QFileInfo::exists(pathA()) && QFileInfo::exists(pathB());
    });
}
