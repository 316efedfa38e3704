#include "support/xvfbdisplay.h"

#include <QRegularExpression>

bool XvfbDisplay::start(int nWaitMs)
{
    // -displayfd: Xvfb picks a free number and writes it, on a line of its
    // own, once it accepts connections.
    const QRegularExpression objNumber("^(\\d+)$", QRegularExpression::MultilineOption);
    const bool bReady = m_objServer.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                                          [&] { return objNumber.match(QString::fromLatin1(m_objServer.output())).hasMatch(); },
                                          nWaitMs);
    if (bReady)
        m_strName = ":" + objNumber.match(QString::fromLatin1(m_objServer.output())).captured(1);
    return bReady;
}
