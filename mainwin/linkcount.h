#pragma once

// The frame counters of one channel or one device and the loss figures
// drawn from them.

#include <QString>

struct LINK_COUNT_S
{
    quint32 nNormalSend = 0;
    quint32 nNormalRecv = 0;
    quint32 nTimeout = 0;
    quint32 nFailedSend = 0;
    quint32 nErrorReply = 0;
    quint32 nErrorFrame = 0;
    quint32 nErrorCheck = 0;
    // Connections of masters a server channel refused, replaced with a newer
    // one, or closed for time (counted per channel only).
    quint32 nRefused = 0;
    quint32 nReplaced = 0;
    quint32 nLinkTimeout = 0;
    quint32 nDenied = 0;        // requests a TLS client's role does not allow
    bool bLossCurve = false;
};

// Counts one frame event of that kind (1..10); errors of kind 0 and unknown
// kinds count nothing. False when nothing was counted.
bool CountLinkEvent(LINK_COUNT_S &stCount, int nKind);
// Counts one connection event (LINK_EVENT_EN: 0 refused, 1 replaced, 2
// timed out); false for any other.
bool CountConnectionEvent(LINK_COUNT_S &stCount, int nEvent);
// Zeroes the counters and keeps the loss-curve flag.
void ResetLinkCount(LINK_COUNT_S &stCount);
// Requests sent that got neither a reply nor an error reply.
quint32 LinkLossCount(const LINK_COUNT_S &stCount);
// The lost share of the sent requests, "12.50%"; "0.00%" with nothing sent.
QString LinkLossRateText(const LINK_COUNT_S &stCount);
