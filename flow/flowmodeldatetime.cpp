/*
 * Splits the current time into eight output texts, driven by a one-second timer. Each tick takes
 * one clock reading, shows it on the label, then stores and announces the parts one by one. The
 * stored texts serve both as the answers of outputData and as the memory that tells whether a slow
 * part has changed.
 */
#include "flow/flowmodeldatetime.h"

#include "app/clock.h"
#include "flow/decimaldata.h"
#include "flow/flowtextlook.h"

#include <QLabel>
#include <QTimer>

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {
// These values are port numbers, indexes into m_astrOut and indexes into the captions below, so
// all of them must keep the same order.
enum { OUT_Y, OUT_M, OUT_D, OUT_H, OUT_MIN, OUT_S, OUT_MS, OUT_W };
const char *const g_apszCaptions[] = {"Y", "M", "D", "h", "m", "s", "ms", "W"};
} // namespace

CFlowModelDateTime::CFlowModelDateTime()
    : m_pLabel(new QLabel())
{
    m_pLabel->setFixedSize(86, 86);
    m_pLabel->setStyleSheet(QStringLiteral("background-color: transparent; color: %1;").arg(FlowTextColor()));
    m_pLabel->setMargin(0);
    m_pLabel->setAlignment(Qt::AlignCenter);
    // The label's child, so the timer goes with the node item that owns the label.
    m_pTimer = new QTimer(m_pLabel.data());
    m_pTimer->setInterval(1000);
    connect(m_pTimer, &QTimer::timeout, this, &CFlowModelDateTime::slTimer);
    m_pTimer->start();
    slTimer();
}

CFlowModelDateTime::~CFlowModelDateTime()
{
    // A label that nobody has embedded is deleted here and takes its child timer along. An
    // embedded label lives on with its owner, so only the timer is stopped. If the label is
    // already gone, so is the timer, and m_pTimer must not be touched.
    if (m_pLabel && !m_pLabel->parent() && !m_pLabel->graphicsProxyWidget())
        delete m_pLabel.data();
    else if (m_pLabel)
        m_pTimer->stop();
}

unsigned int CFlowModelDateTime::portCount(PortType enPortType) const
{
    return enPortType == PortType::Out ? kOutputs : 0;
}

bool CFlowModelDateTime::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelDateTime::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType != PortType::Out || nIndex >= kOutputs)
        return QString();
    return QLatin1String(g_apszCaptions[nIndex]);
}

QtNodes::NodeDataType CFlowModelDateTime::dataType(PortType, PortIndex) const
{
    return DecimalData().type();
}

void CFlowModelDateTime::setInputData(const QString &, PortIndex)
{
}

QString CFlowModelDateTime::outputData(PortIndex nIndex)
{
    return nIndex < kOutputs ? m_astrOut[nIndex] : QString();
}

QWidget *CFlowModelDateTime::embeddedWidget()
{
    return m_pLabel.data();
}

void CFlowModelDateTime::slTimer()
{
    if (!isReady())
        return;
    // Date and time both come from this single reading, so they cannot fall on different sides of
    // midnight.
    const QDateTime objNow = CurrentDateTime();
    const QDate objDate = objNow.date();
    const QTime objTime = objNow.time();
    if (m_pLabel)
        m_pLabel->setText(objNow.toString("yyyy-MM-dd\nhh:mm:ss"));
    const struct
    {
        int nPort;
        int nValue;
    } astChanging[] = {
        {OUT_Y, objDate.year()},   {OUT_M, objDate.month()},  {OUT_D, objDate.day()},
        {OUT_W, objDate.dayOfWeek()}, {OUT_H, objTime.hour()}, {OUT_MIN, objTime.minute()},
    };
    // An empty output reads as 0, so hour 0 and minute 0 stay empty until
    // they first change.
    for (const auto &stPart : astChanging) {
        if (m_astrOut[stPart.nPort].toInt() == stPart.nValue)
            continue;
        // The text is stored before the signal, so a receiver that asks outputData at once gets
        // the new value.
        m_astrOut[stPart.nPort] = QString::number(stPart.nValue);
        emit dataUpdated(PortIndex(stPart.nPort));
    }
    m_astrOut[OUT_S] = QString::number(objTime.second());
    emit dataUpdated(OUT_S);
    m_astrOut[OUT_MS] = QString::number(objTime.msec());
    emit dataUpdated(OUT_MS);
}
