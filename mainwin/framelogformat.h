#pragma once

// The text of the frame log: how the bytes of a frame read for each
// framing, the kind texts and colours, the line of one event, its coloured
// form for the view and the name of the log file. No widget in here.

#include "comm/runtimerecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The kind of lines of text (channel states, TLS handshakes) among the frames.
constexpr int FRAME_KIND_STATE = LINK_INFO_TEXT;
// Kinds past the last have their own format: "Unknown Type:".
constexpr int FRAME_KIND_UNKNOWN = FRAME_KIND_STATE + 1;
// Character position of the closing bracket after a Modbus TCP header.
constexpr int TCP_HEADER_TEXT_LEN = 18;

// "01 03 00 0a": two lower-case hex digits per byte, one blank between.
QString FrameHexText(const QByteArray &objData);
// An ASCII frame: ":" then a blank, the characters in pairs each followed by
// a blank, a carriage return as "/r" and a line feed as "/n".
QString FrameAsciiText(const QByteArray &objData);
// A Modbus TCP frame: the hex text with its six header bytes in brackets;
// a shorter frame is padded with blanks up to the closing bracket.
QString FrameTcpText(const QByteArray &objData);
// The data text of a frame by the channel's framing (0 RTU, 1 ASCII, 2 and
// 3 Modbus TCP); bRaw gives the plain hex text whatever the framing.
QString FormatFrameBytes(const QByteArray &objData, quint16 nTransMode, bool bRaw);

QString GetFrameKindColor(int nKind);
// "SEND:" and the like for kinds 0..10; "Unknown Type:" for any other.
QString FrameKindText(int nKind);
// The text of a channel state on a state line.
QString FrameStateText(quint16 nState);
// "[yyyy-MM-dd hh:mm:ss-zzz]" in local time. The local time of a second is
// worked out once: the lines of a flood share their second.
QString FrameTimeText(qint64 nTimeMs);
// One log line: time, channel name, "-", then the kind text and data text
// (for a state line only the state text).
QString FrameLogLine(qint64 nTimeMs, const QString &strPortName, int nKind, const QString &strDataText);
// Where a frame belongs: the channel name, followed by the connection in
// parentheses when the channel serves several ("NET001(10.0.0.5:50123)").
QString FrameSourceText(const QString &strPortName, const QString &strLinkName);
// The connection part of such a text; empty for a channel name alone.
QString FrameSourceLink(const QString &strSource);
// A line as the view shows it, on one line of its own: control characters
// and line or paragraph separators from a peer's bytes are shown as U+FFFD.
QString FrameViewText(const QString &strLine);
// folder/KorvantFrameLog(yyyy-MM-dd hh_mm_ss).txt
QString FrameLogFileName(const QString &strFolder, const QDateTime &objTime);
