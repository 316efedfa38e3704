#pragma once

// Trouble on a channel that a peer can cause at any rate, written to the
// log condensed per channel (CCondensedLog, topic "Channel"): a master's
// time-outs, exception answers and bad frames, its client links that
// broke, connections a server channel took, refused, replaced or closed, TLS failures, and requests
// its TLS clients were denied. The first event of a quiet
// channel is written at once; later ones are counted, one line per channel
// at most every 10 s. Any thread.

#include "comm/runtimerecords.h"

#include <QString>

// A frame event of a channel in master work: kinds 4 (exception answer),
// 5 (time-out) and 6 to 9 (bad frames) are written; others are not.
void LogMasterTrouble(const QString &strPortName, quint16 nAddr, LINK_PROC_ERR_EN enType,
                      const QByteArray &objFrame);

// A connection a server channel took or closed; strLinkName "address:port".
// A master that connects for each poll writes one line a channel every 10 s.
void LogLinkOpened(const QString &strPortName, const QString &strLinkName);
void LogLinkClosed(const QString &strPortName, const QString &strLinkName);

// A client channel's link to its server broke or could not be made;
// strWhy what the socket said. A channel that reconnects every 2 s to a
// server that is gone writes one line every 10 s.
void LogLinkBroken(const QString &strPortName, const QString &strWhy);

// A TLS client a server channel refused in its handshake (bRefused), a TLS
// link that ended on a failure after its handshake (bad records, a peer that
// closed mid-record), or a TLS master's handshake that failed; strPeer
// "address:port", strWhy the reason. Condensed per channel and reason, so
// each reason reaches the log in words whatever else the channel meets.
void LogTlsFailure(const QString &strPortName, const QString &strPeer, const QString &strWhy, bool bRefused);

// A request a TLS client's role does not allow, denied; strLinkName "address:port".
void LogDeniedRequest(const QString &strPortName, const QString &strLinkName, quint8 nFuncCode);

// A connection event; strLinkName "address:port", strWhy what happened.
void LogLinkEvent(const QString &strPortName, LINK_EVENT_EN enEvent, const QString &strLinkName,
                  const QString &strWhy);
