/*
 * Limits how fast output Y may follow input X. RI and RD are only stored when they arrive and take
 * effect at the next X, which is compared with the last output over the time elapsed since then.
 * An empty X resets the node, so the X after it counts as the first and passes unlimited.
 */
#include "flow/flowmodelratectrl.h"

#include "flow/decimaldata.h"
#include "flow/flowvalues.h"

#include <cmath>

using QtNodes::PortIndex;
using QtNodes::PortType;

QString CFlowModelRateCtrl::caption() const
{
    return QStringLiteral("RATE-C");
}

QString CFlowModelRateCtrl::name() const
{
    return QStringLiteral("RateChangeCtrl");
}

unsigned int CFlowModelRateCtrl::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 3 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelRateCtrl::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelRateCtrl::portCaption(PortType enPortType, PortIndex nIndex) const
{
    static const char *const s_apszIn[] = {"X", "RI", "RD"};
    static const char *const s_apszOut[] = {"Y"};
    if (nIndex >= portCount(enPortType))
        return QString();
    return QString::fromLatin1(enPortType == PortType::In ? s_apszIn[nIndex] : s_apszOut[nIndex]);
}

QtNodes::NodeDataType CFlowModelRateCtrl::dataType(PortType, PortIndex) const
{
    return DecimalData().type();
}

void CFlowModelRateCtrl::setInputData(const QString &strValue, PortIndex nIndex)
{
    switch (nIndex) {
    case 1:
        m_strRI = strValue;
        return;
    case 2:
        m_strRD = strValue;
        return;
    case 0:
        break;
    default:
        return;
    }
    if (strValue.isEmpty()) {
        // Connected inputs keep their previous text.
        m_strLast.clear();
        m_strY.clear();
        return;
    }
    // There is no earlier output to limit against, so the text goes out unchanged and the clock
    // starts.
    if (m_strLast.isEmpty()) {
        m_strLast = strValue;
        m_objElapsed.start();
        m_strY = strValue;
        emit dataUpdated(0);
        return;
    }
    const double fLast = ReadFlowNumber(m_strLast);
    const double fX = ReadFlowNumber(strValue);
    // With zero elapsed time a change has an infinite rate, so a set limit holds the output at
    // fLast.
    const double fDt = double(m_objElapsed.elapsed()) / 1000.0;
    double fY = fX;
    // A rate is a speed: its sign is dropped, so a negative rate never
    // drives the output away from X.
    if (fX > fLast) {
        // An empty limit lets X through. With last 10, X 20, RI 2 and 3 s elapsed, 10 / 3 exceeds
        // 2 and the output is 16; after 5 s it is 20.
        if (!m_strRI.isEmpty()) {
            const double fRI = std::fabs(ReadFlowNumber(m_strRI));
            if (std::fabs(fX - fLast) / fDt > fRI)
                fY = fLast + fRI * fDt;
        }
    } else if (!m_strRD.isEmpty()) {
        const double fRD = std::fabs(ReadFlowNumber(m_strRD));
        if (std::fabs(fLast - fX) / fDt > fRD)
            fY = fLast - fRD * fDt;
    }
    m_strY = FormatFlowNumber(fY);
    emit dataUpdated(0);
    // The limited output, not X, is the base of the next step.
    m_strLast = m_strY;
    m_objElapsed.start();
}

QString CFlowModelRateCtrl::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelRateCtrl::embeddedWidget()
{
    return nullptr;
}
