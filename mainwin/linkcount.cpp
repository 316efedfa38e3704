/*
 * Turns frame and connection events into increments on counters the caller owns, and works the
 * loss figures out from them. The counting functions return whether a counter moved. The loss
 * functions only read, so nothing has to be kept in step when a counter changes or is reset.
 */
#include "mainwin/linkcount.h"

#include "comm/runtimerecords.h"

bool CountLinkEvent(LINK_COUNT_S &stCount, int nKind)
{
    switch (nKind) {
    case 1:
        ++stCount.nNormalSend;
        return true;
    case 2:
        ++stCount.nNormalRecv;
        return true;
    case 3:
        ++stCount.nFailedSend;
        return true;
    case 4:
        ++stCount.nErrorReply;
        return true;
    case 5:
        ++stCount.nTimeout;
        return true;
    case 6:
        ++stCount.nErrorFrame;
        return true;
    // These three kinds share one counter and cannot be told apart afterwards.
    case 7:
    case 8:
    case 9:
        ++stCount.nErrorCheck;
        return true;
    case LINK_RECV_DENIED:
        ++stCount.nDenied;
        return true;
    default:
        return false;
    }
}

bool CountConnectionEvent(LINK_COUNT_S &stCount, int nEvent)
{
    switch (nEvent) {
    case 0:
        ++stCount.nRefused;
        return true;
    case 1:
        ++stCount.nReplaced;
        return true;
    case 2:
        ++stCount.nLinkTimeout;
        return true;
    default:
        return false;
    }
}

void ResetLinkCount(LINK_COUNT_S &stCount)
{
    // Read before the assignment below, which puts every member back to its default, this flag
    // too.
    const bool bLossCurve = stCount.bLossCurve;
    stCount = LINK_COUNT_S();
    stCount.bLossCurve = bLossCurve;
}

quint32 LinkLossCount(const LINK_COUNT_S &stCount)
{
    // In 64 bits: two counters near the top of their range must not wrap.
    const quint64 nAnswered = quint64(stCount.nNormalRecv) + stCount.nErrorReply;
    // More answers than requests give 0 instead of wrapping; 10 sent with 7 replies and 1 error
    // reply give 2.
    return stCount.nNormalSend > nAnswered ? quint32(stCount.nNormalSend - nAnswered) : 0;
}

QString LinkLossRateText(const LINK_COUNT_S &stCount)
{
    float fRate = 0.0f;
    // Guards the division; 8 sent and 1 lost give 12.50%.
    if (stCount.nNormalSend != 0)
        fRate = float(LinkLossCount(stCount)) / float(stCount.nNormalSend) * 100.0f;
    return QString::asprintf("%.2f%%", double(fRate));
}
