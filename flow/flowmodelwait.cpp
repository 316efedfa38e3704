/*
 * Keeps the latest two values and delays their announcement. setInputData() stores a text and then
 * leaves a running wait alone, starts a new one or announces the value at once; slDelayComing()
 * counts the timer's steps and announces what is held when the time is up. outputData() reads the
 * stored texts directly, so the delay lies in when dataUpdated is emitted.
 */
#include "flow/flowmodelwait.h"

#include "flow/decimaldata.h"
#include "flow/flowtimer.h"
#include "flow/ndbitdata.h"
#include "widgets/progresscolor.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {
constexpr int kStepMs = 100;
} // namespace

CFlowModelWait::CFlowModelWait()
    : m_pProgress(new ProgressColor())
    , m_pTimer(new CFlowTimer(this))
{
    m_pProgress->setFixedSize(115, 15);
    m_pProgress->setBarColor(QColor("#87CEEB"));
    m_pProgress->setLineColor(QColor("#1E90FF"));
    m_pProgress->setStyleSheet("background-color: transparent;");
    m_pProgress->setIsTextShow(false);
    m_pProgress->setRange(0.0, 100.0);
    m_pProgress->setValue(0.0);
    m_pTimer->setInterval(kStepMs);
    connect(m_pTimer, &CFlowTimer::timeout, this, &CFlowModelWait::slDelayComing);
}

CFlowModelWait::~CFlowModelWait()
{
    // Once a node item has embedded the bar it owns it.
    if (m_pProgress && !m_pProgress->parent() && !m_pProgress->graphicsProxyWidget())
        delete m_pProgress.data();
}

unsigned int CFlowModelWait::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 3 : enPortType == PortType::Out ? 2 : 0;
}

bool CFlowModelWait::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelWait::portCaption(PortType enPortType, PortIndex nIndex) const
{
    // Also keeps the index inside the table, as portCount() is at most 3. The two outputs share
    // the first two captions, A and D.
    if (nIndex >= portCount(enPortType))
        return QString();
    static const char *const s_apszIn[] = {"A", "D", "T"};
    return QLatin1String(s_apszIn[nIndex]);
}

QtNodes::NodeDataType CFlowModelWait::dataType(PortType, PortIndex nIndex) const
{
    return nIndex == 1 ? CNDBITData().type() : DecimalData().type();
}

void CFlowModelWait::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex > 2)
        return;
    if (nIndex == 2) {
        // An empty T sets the delay to 0 and stops a running wait, so the next A or D passes
        // straight through.
        if (strValue.isEmpty()) {
            m_nWaitMs = 0;
            EndWait();
        } else {
            // A T that arrives during a wait applies from the next step, since slDelayComing()
            // reads it afresh each time. Text that is no integer gives 0.
            m_nWaitMs = strValue.toInt();
        }
    } else if (nIndex == 0) {
        m_strA = strValue;
    } else {
        m_strD = strValue;
    }
    // A running wait releases what it holds when it ends.
    if (m_pTimer->isActive())
        return;
    // Input on any of the three ports starts a wait, a new T included.
    if (m_nWaitMs > kStepMs) {
        m_pTimer->start();
        m_nElapsedMs = 0;
        SetProgress(0.0);
        return;
    }
    EndWait();
    // Only A and D have an output of the same index; T has none.
    if (nIndex < 2)
        emit dataUpdated(nIndex);
}

QString CFlowModelWait::outputData(PortIndex nIndex)
{
    return nIndex == 0 ? m_strA : nIndex == 1 ? m_strD : QString();
}

QWidget *CFlowModelWait::embeddedWidget()
{
    return m_pProgress.data();
}

void CFlowModelWait::SetProgress(double fPercent)
{
    if (m_pProgress)
        m_pProgress->setValue(fPercent);
}

void CFlowModelWait::EndWait()
{
    m_pTimer->stop();
    SetProgress(100.0);
    m_nElapsedMs = 0;
}

void CFlowModelWait::slDelayComing()
{
    if (m_nWaitMs <= kStepMs) {
        EndWait();
        return;
    }
    m_nElapsedMs += kStepMs;
    // The time is rounded up to whole steps: with T = 250 the bar shows 40 and then 80 percent,
    // and the values leave at the third step, after 300 ms.
    SetProgress(m_nElapsedMs * 100.0 / m_nWaitMs);
    if (m_nElapsedMs < m_nWaitMs)
        return;
    // The timer stops before the signals go out, so a value that comes back to this node during
    // them can start a new wait instead of joining the old one.
    EndWait();
    if (!m_strA.isEmpty())
        emit dataUpdated(0);
    if (!m_strD.isEmpty())
        emit dataUpdated(1);
}
