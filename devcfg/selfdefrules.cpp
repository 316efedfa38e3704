/*
 * Rules for self-defined commands: which characters their hex text may hold, how it becomes bytes,
 * the next free ID, and whether a list has anything to send.
 */
#include "devcfg/selfdefrules.h"

#include "app/byteorder.h"

#include <QRegularExpression>

#include <algorithm>

QString GetPduPattern()
{
    return QStringLiteral("[a-f A-F 0-9 /\n\t]*");
}

bool IsPduTextAllowed(const QString &strText)
{
    // Anchored, so the whole text must match; empty text passes.
    static const QRegularExpression s_objPattern(QRegularExpression::anchoredPattern(GetPduPattern()));
    return s_objPattern.match(strText).hasMatch();
}

QByteArray PduTextToBytes(const QString &strText)
{
    return HexStrToByteArray(strText);
}

quint32 NextSelfCmdID(const QList<quint32> &objIDs)
{
    if (objIDs.isEmpty())
        return 1;
    // Gaps are not refilled: 1, 2, 5 gives 6.
    return *std::max_element(objIDs.begin(), objIDs.end()) + 1;
}

bool HasSendableSelfCmd(const QList<SELF_CMD_PARA_S> &lstCmds)
{
    return std::any_of(lstCmds.begin(), lstCmds.end(), [](const SELF_CMD_PARA_S &stCmd) {
        return stCmd.sel != 0 && !PduTextToBytes(stCmd.cmd).isEmpty();
    });
}
