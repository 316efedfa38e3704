/*
 * Handles the ports, the level memory and the timer for nodes that react to edges of a bit. T is
 * only stored and leaves a running timer alone; an X after a known level goes to the subclass
 * Compute(), which can test for an edge, set Y and start the timer, and which says whether to
 * announce.
 */
#include "flow/flowmodeldadbase.h"

#include "flow/decimaldata.h"
#include "flow/flowtimer.h"
#include "flow/flowvalues.h"
#include "flow/ndbitdata.h"

#include <cmath>
#include <limits>

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {

// The text's number truncated toward zero, kept within int (a T beyond
// 24 days is no delay a flow can wait for anyway).
int TruncatedInt(const QString &strValue)
{
    const double fValue = std::trunc(ReadFlowNumber(strValue));
    // NaN fails the ordered comparisons below, so it is caught here. The limits come before the
    // cast, since converting an out-of-range double to int is undefined. 1.9 becomes 1, and 3e9
    // becomes the int maximum.
    if (std::isnan(fValue))
        return 0;
    if (fValue >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (fValue <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(fValue);
}

} // namespace

CFlowModelDADBase::CFlowModelDADBase()
    : m_pTimer(new CFlowTimer(this))
{
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, &CFlowTimer::timeout, this, &CFlowModelDADBase::slTimeOut);
}

CFlowModelDADBase::~CFlowModelDADBase() = default;

unsigned int CFlowModelDADBase::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 2 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelDADBase::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelDADBase::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In && nIndex < 2)
        return nIndex == 0 ? QStringLiteral("T") : QStringLiteral("X");
    if (enPortType == PortType::Out && nIndex == 0)
        return QStringLiteral("Y");
    return QString();
}

QtNodes::NodeDataType CFlowModelDADBase::dataType(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In && nIndex == 0)
        return DecimalData().type();
    return CNDBITData().type();
}

void CFlowModelDADBase::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex == 0) {
        m_nT = strValue.isEmpty() ? -1 : TruncatedInt(strValue);
        return;
    }
    if (nIndex != 1)
        return;
    // toInt: "1.5" and "abc" are 0, as the node reads whole numbers only.
    const int nX = strValue.isEmpty() ? -1 : strValue.toInt();
    // An unset T, a T below 1 or an empty or negative X resets the node. The "0" is announced even
    // if Y was "0" already.
    if (m_nT < 1 || nX < 0) {
        m_nPrevX = -1;
        m_pTimer->stop();
        SetOutput(false);
        emit dataUpdated(0);
        return;
    }
    // Compute() runs before the level is stored, since the edge tests compare nX with the old
    // m_nPrevX. Stored first, a step from 0 to 1 would look like 1 to 1.
    const bool bAnnounce = m_nPrevX >= 0 && Compute(nX);
    m_nPrevX = nX;
    if (bAnnounce)
        emit dataUpdated(0);
}

QString CFlowModelDADBase::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelDADBase::embeddedWidget()
{
    return nullptr;
}

void CFlowModelDADBase::StartIfIdle()
{
    // A running timer keeps its end, so repeated calls do not push the expiry back.
    if (!m_pTimer->isActive())
        m_pTimer->start(m_nT);
}

void CFlowModelDADBase::StopTimer()
{
    m_pTimer->stop();
}

void CFlowModelDADBase::slTimeOut()
{
}
