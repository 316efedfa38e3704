/*
 * Produces a timed "1" pulse on Y when the node's button is clicked. slMakePulse disables the
 * button, starts a single-shot timer and announces "1"; the timeout runs slEndPulse, which enables
 * the button again and announces "0". Input T does not start a pulse; it only sets the width,
 * which is kept in m_nWidthMs until the next click.
 */
#include "flow/flowmodelpulsebtn.h"

#include "app/msgtable.h"
#include "flow/decimaldata.h"
#include "flow/flowtimer.h"
#include "flow/flowvalues.h"
#include "flow/ndbitdata.h"

#include <QPushButton>

#include <cmath>

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {
// Used whenever T is empty; it must match the initial value of m_nWidthMs in the header, which
// applies until T first gets a value.
constexpr int kDefaultWidthMs = 100;
constexpr int kMinWidthMs = 10;
// About 24 days: the most a Qt timer takes.
constexpr double kMaxWidthMs = 2147483647.0;
} // namespace

CFlowModelPulseBtn::CFlowModelPulseBtn()
    : m_pButton(new QPushButton(GetMsgText(967)))
    , m_pTimer(new CFlowTimer(this))
{
    m_pButton->setObjectName("greenButton");
    m_pButton->setFixedSize(80, 30);
    connect(m_pButton.data(), &QPushButton::clicked, this, &CFlowModelPulseBtn::slMakePulse);
    // Without single shot the timer would keep firing and announce "0" again after each interval.
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, &CFlowTimer::timeout, this, &CFlowModelPulseBtn::slEndPulse);
}

CFlowModelPulseBtn::~CFlowModelPulseBtn()
{
    // Once a node item has embedded the button it owns it.
    if (m_pButton && !m_pButton->parent() && !m_pButton->graphicsProxyWidget())
        delete m_pButton.data();
}

unsigned int CFlowModelPulseBtn::portCount(PortType enPortType) const
{
    // One input and one output.
    return enPortType == PortType::None ? 0 : 1;
}

bool CFlowModelPulseBtn::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelPulseBtn::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (nIndex != 0)
        return QString();
    if (enPortType == PortType::In)
        return QStringLiteral("T");
    return enPortType == PortType::Out ? QStringLiteral("Y") : QString();
}

QtNodes::NodeDataType CFlowModelPulseBtn::dataType(PortType enPortType, PortIndex) const
{
    return enPortType == PortType::In ? DecimalData().type() : CNDBITData().type();
}

void CFlowModelPulseBtn::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex != 0)
        return;
    // Clearing T brings back the default rather than keeping the last width.
    if (strValue.isEmpty()) {
        m_nWidthMs = kDefaultWidthMs;
        return;
    }
    // The fraction is dropped, so 25.9 gives 25 ms. The range checks work on the double, because
    // converting an out-of-range double to int is undefined.
    const double fWidth = std::trunc(ReadFlowNumber(strValue));
    // nan and anything below 10 ms give the shortest pulse.
    if (!(fWidth >= kMinWidthMs))
        m_nWidthMs = kMinWidthMs;
    else
        m_nWidthMs = int(qMin(fWidth, kMaxWidthMs));
}

QString CFlowModelPulseBtn::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelPulseBtn::embeddedWidget()
{
    return m_pButton.data();
}

void CFlowModelPulseBtn::slMakePulse()
{
    // Disabled before the pulse is announced, so no click can come in while Y is "1".
    if (m_pButton)
        m_pButton->setEnabled(false);
    m_pTimer->stop();
    // The width is read here, so a new T during a pulse affects the next one only.
    m_pTimer->start(m_nWidthMs);
    // Y has to be set before dataUpdated, since receivers fetch it through outputData.
    m_strY = QStringLiteral("1");
    emit dataUpdated(0);
}

void CFlowModelPulseBtn::slEndPulse()
{
    // The button may be gone by the time the pulse ends; Y still has to return to "0".
    if (m_pButton)
        m_pButton->setEnabled(true);
    m_strY = QStringLiteral("0");
    emit dataUpdated(0);
}
