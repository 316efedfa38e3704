/*
 * Delays two lanes of texts that share one T, one elapsed flag and two timers. The timers release
 * nothing themselves: they only switch the flag, and an arriving value then pushes out the oldest
 * one of its lane.
 */
#include "flow/flowmodeldelay.h"

#include "flow/decimaldata.h"
#include "flow/flowtimer.h"
#include "flow/ndbitdata.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {
constexpr int kIdleMs = 5000;
constexpr int kPassThroughBelowMs = 10;
} // namespace

CFlowModelDelay::CFlowModelDelay()
    : m_pDelayTimer(new CFlowTimer(this))
    , m_pIdleTimer(new CFlowTimer(this))
{
    m_pDelayTimer->setSingleShot(true);
    m_pIdleTimer->setSingleShot(true);
    connect(m_pDelayTimer, &CFlowTimer::timeout, this, &CFlowModelDelay::slDelayComing);
    connect(m_pIdleTimer, &CFlowTimer::timeout, this, &CFlowModelDelay::slResetComing);
}

unsigned int CFlowModelDelay::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 3 : enPortType == PortType::Out ? 2 : 0;
}

bool CFlowModelDelay::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelDelay::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (nIndex >= portCount(enPortType))
        return QString();
    // The outputs use the first two entries, A and D, of the same table.
    static const char *const s_apszIn[] = {"A", "D", "T"};
    return QLatin1String(s_apszIn[nIndex]);
}

QtNodes::NodeDataType CFlowModelDelay::dataType(PortType, PortIndex nIndex) const
{
    return nIndex == 1 ? CNDBITData().type() : DecimalData().type();
}

void CFlowModelDelay::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex == 2) {
        // Text that is no integer also gives 0, which means straight pass-through.
        const int nT = strValue.isEmpty() ? 0 : strValue.toInt();
        if (nT != m_nT) {
            m_nT = nT;
            ResetQueues();
        }
        return;
    }
    if (nIndex > 1)
        return;
    // An empty text on either lane empties both queues and ends the elapsed state.
    if (strValue.isEmpty()) {
        ResetQueues();
    } else if (m_nT < kPassThroughBelowMs) {
        m_astrOut[nIndex] = strValue;
        emit dataUpdated(nIndex);
    } else {
        // Appending comes first, so takeFirst always finds an entry. With T = 100 and values at 0,
        // 40, 80 and 120 ms, the first three wait and the fourth releases the first.
        m_alstQueue[nIndex].append(strValue);
        if (m_bElapsed) {
            m_astrOut[nIndex] = m_alstQueue[nIndex].takeFirst();
            // Only the first value starts the timer; later ones do not prolong the filling.
            emit dataUpdated(nIndex);
        } else if (!m_pDelayTimer->isActive()) {
            m_pDelayTimer->start(m_nT);
        }
    }
    m_pIdleTimer->stop();
    m_pIdleTimer->start(kIdleMs);
}

QString CFlowModelDelay::outputData(PortIndex nIndex)
{
    return nIndex == 0 ? m_astrOut[0] : m_astrOut[1];
}

void CFlowModelDelay::ResetQueues()
{
    m_alstQueue[0].clear();
    m_alstQueue[1].clear();
    m_bElapsed = false;
    m_pDelayTimer->stop();
    m_pIdleTimer->stop();
}

void CFlowModelDelay::slDelayComing()
{
    m_bElapsed = true;
}

void CFlowModelDelay::slResetComing()
{
    // Only the flag is reset; texts still queued stay ahead of new ones.
    m_bElapsed = false;
}
