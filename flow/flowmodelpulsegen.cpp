/*
 * Generates a timed train of alternating high and low levels on output Y. Parameters arriving at
 * S, N, HT and LT are only stored, while each arrival at X first stops the running train and a "1"
 * then calls slTimerProc directly to begin a new one. After that the timer calls the same slot at
 * the end of each phase, which either toggles the level and restarts the timer or ends the train.
 * m_nPhase below 0 marks the idle state and tells the slot to begin rather than continue.
 */
#include "flow/flowmodelpulsegen.h"

#include "flow/decimaldata.h"
#include "flow/flowtimer.h"
#include "flow/flowvalues.h"
#include "flow/ndbitdata.h"

#include <cmath>

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {

enum { IN_S, IN_N, IN_HT, IN_LT, IN_X, IN_COUNT };
const char *const g_apszPulseIn[IN_COUNT] = {"S", "N", "HT", "LT", "X"};

// The truncated number of a text when it lies in [nMin, nMax].
bool ReadInRange(const QString &strValue, int nMin, int nMax, int &nValue)
{
    const double fValue = std::trunc(ReadFlowNumber(strValue));
    // The negated form also rejects nan, for which both comparisons are false. The check comes
    // before the cast because converting an out-of-range double to int is undefined.
    if (!(fValue >= nMin && fValue <= nMax))
        return false;
    nValue = int(fValue);
    return true;
}

} // namespace

CFlowModelPulseGen::CFlowModelPulseGen()
    : m_pTimer(new CFlowTimer(this))
{
    // Single shot, because high and low phases differ in length and each one sets its own
    // interval.
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, &CFlowTimer::timeout, this, &CFlowModelPulseGen::slTimerProc);
}

unsigned int CFlowModelPulseGen::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? IN_COUNT : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelPulseGen::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelPulseGen::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In && nIndex < IN_COUNT)
        return QLatin1String(g_apszPulseIn[nIndex]);
    if (enPortType == PortType::Out && nIndex == 0)
        return QStringLiteral("Y");
    return QString();
}

QtNodes::NodeDataType CFlowModelPulseGen::dataType(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In && nIndex >= IN_N && nIndex <= IN_LT)
        return DecimalData().type();
    return CNDBITData().type();
}

void CFlowModelPulseGen::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex < IN_X) {
        m_astrPara[nIndex] = strValue;
        return;
    }
    if (nIndex != IN_X)
        return;
    // Resets m_nPhase to -1, without which slTimerProc would continue the old train instead of
    // starting one.
    StopTrain();
    if (strValue == QLatin1String("1"))
        slTimerProc();
}

QString CFlowModelPulseGen::outputData(PortIndex)
{
    return m_strY;
}

void CFlowModelPulseGen::StopTrain()
{
    m_pTimer->stop();
    m_strY.clear();
    m_nPhase = -1;
    m_nCount = 0;
}

void CFlowModelPulseGen::slTimerProc()
{
    for (const QString &strPara : m_astrPara) {
        if (strPara.isEmpty()) {
            StopTrain();
            return;
        }
    }
    // Parameters are read again on each timeout, so a changed HT or LT applies from the next
    // phase.
    int nPhases = 0;
    int nHighMs = 0;
    int nLowMs = 0;
    if (!ReadInRange(m_astrPara[IN_N], 1, 10000, nPhases) || !ReadInRange(m_astrPara[IN_HT], 1, 100000, nHighMs)
        || !ReadInRange(m_astrPara[IN_LT], 1, 100000, nLowMs)) {
        StopTrain();
        return;
    }
    if (m_nPhase < 0) {
        StopTrain();
        const bool bHigh = m_astrPara[IN_S] == QLatin1String("1");
        m_nPhase = bHigh ? 1 : 0;
        m_strY = bHigh ? QStringLiteral("1") : QStringLiteral("0");
        emit dataUpdated(0);
        m_pTimer->start(bHigh ? nHighMs : nLowMs);
        return;
    }
    // Counts finished phases: with S "1", N 3, HT 100 and LT 50 the levels are 1, 0, 1 and the
    // train ends after 250 ms.
    ++m_nCount;
    if (m_nCount >= nPhases) {
        // The last level is announced once more and stays downstream.
        emit dataUpdated(0);
        StopTrain();
        return;
    }
    m_nPhase = m_nPhase == 0 ? 1 : 0;
    m_strY = m_nPhase == 1 ? QStringLiteral("1") : QStringLiteral("0");
    emit dataUpdated(0);
    m_pTimer->start(m_nPhase == 1 ? nHighMs : nLowMs);
}
