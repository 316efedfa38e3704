/*
 * Implements the shared part of a step-by-step PID controller. Inputs are kept as text; a new PV
 * runs the subclass Compute(), which can call Step() for the control sum and SetOutput() for the
 * result text, and a true return announces it. A changed set point or gain waits for the next PV.
 */
#include "flow/flowmodeldatapidbase.h"

#include "flow/decimaldata.h"
#include "flow/flowvalues.h"

#include <cmath>

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {
// The order gives the port numbers, the captions and the indexes into m_astrIn, so all of these
// must change together.
enum { IN_SP, IN_PV, IN_KP, IN_KI, IN_KD, IN_COUNT };
const char *const g_apszPidIn[IN_COUNT] = {"SP", "PV", "Kp", "Ki", "Kd"};
} // namespace

unsigned int CFlowModelDataPIDBase::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? IN_COUNT : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelDataPIDBase::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelDataPIDBase::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In && nIndex < IN_COUNT)
        return QLatin1String(g_apszPidIn[nIndex]);
    if (enPortType == PortType::Out && nIndex == 0)
        return QStringLiteral("Y");
    return QString();
}

QtNodes::NodeDataType CFlowModelDataPIDBase::dataType(PortType, PortIndex) const
{
    return DecimalData().type();
}

void CFlowModelDataPIDBase::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex >= IN_COUNT)
        return;
    m_astrIn[nIndex] = strValue;
    if (nIndex == IN_PV && Compute())
        emit dataUpdated(0);
}

QString CFlowModelDataPIDBase::outputData(PortIndex)
{
    return m_strY;
}

bool CFlowModelDataPIDBase::Step(double &fU, double &fPV)
{
    for (const QString &strIn : m_astrIn) {
        if (strIn.isEmpty()) {
            m_fPrevError = 0.0;
            m_fErrorSum = 0.0;
            return false;
        }
    }
    const double fSP = ReadFlowNumber(m_astrIn[IN_SP]);
    fPV = ReadFlowNumber(m_astrIn[IN_PV]);
    const double fKp = ReadFlowNumber(m_astrIn[IN_KP]);
    const double fKi = ReadFlowNumber(m_astrIn[IN_KI]);
    const double fKd = ReadFlowNumber(m_astrIn[IN_KD]);
    const double fError = fSP - fPV;
    const double fSum = m_fErrorSum + fError;
    // There is no time factor, so the effect of Ki and Kd depends on how often PV arrives. With SP
    // 10, PV 8, Kp 2, Ki 0.5, Kd 1 and a fresh state, error and sum are both 2 and fU is 4 + 1 + 2
    // = 7. The same PV again gives 4 + 2 + 0 = 6.
    fU = fKp * fError + fKi * fSum + fKd * (fError - m_fPrevError);
    // The output of a non-finite step still goes out (it says what came in),
    // but the state stays, so the next finite PV continues from it.
    if (std::isfinite(fError) && std::isfinite(fSum)) {
        m_fErrorSum = fSum;
        m_fPrevError = fError;
    }
    return true;
}

void CFlowModelDataPIDBase::SetOutput(double fY)
{
    m_strY = FormatFlowNumber(fY);
}
