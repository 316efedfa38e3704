#pragma once

// The rules of the frame test window apart from its widgets: which text a
// PDU cell accepts, the bytes it stands for, the next command ID and
// whether anything can be sent.

#include "model/configrecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The characters a PDU cell accepts: hex digits, blanks, slashes, tabs and newlines.
QString GetPduPattern();
bool IsPduTextAllowed(const QString &strText);
// Hex digits only; an odd count gets a leading 0.
QByteArray PduTextToBytes(const QString &strText);
// The largest ID plus 1; 1 for none.
quint32 NextSelfCmdID(const QList<quint32> &objIDs);
// Whether some ticked command has a PDU of at least one byte.
bool HasSendableSelfCmd(const QList<SELF_CMD_PARA_S> &lstCmds);
