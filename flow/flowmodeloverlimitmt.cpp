/*
 * Watches X against a high and a low limit, with a dead band that stops the output from flickering
 * near a limit. setInputData stores H, L and DB as text and evaluates only when X arrives. Each
 * limit has its own alarm flag that remembers its state between values, and SetAlarm updates the
 * flag, sets Y and announces it.
 */
#include "flow/flowmodeloverlimitmt.h"

#include "flow/decimaldata.h"
#include "flow/ndbitdata.h"
#include "flow/flowvalues.h"

#include <cmath>

using QtNodes::PortIndex;
using QtNodes::PortType;

QString CFlowModelOverLimitMt::caption() const
{
    return QStringLiteral("H/L");
}

QString CFlowModelOverLimitMt::name() const
{
    return QStringLiteral("OverLimitMt");
}

unsigned int CFlowModelOverLimitMt::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 4 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelOverLimitMt::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelOverLimitMt::portCaption(PortType enPortType, PortIndex nIndex) const
{
    static const char *const s_apszIn[] = {"H", "L", "DB", "X"};
    static const char *const s_apszOut[] = {"Y"};
    // This check must come before the array lookups, which have 4 input and 1 output entries.
    // Other port types have a count of 0 and end here too.
    if (nIndex >= portCount(enPortType))
        return QString();
    return QString::fromLatin1(enPortType == PortType::In ? s_apszIn[nIndex] : s_apszOut[nIndex]);
}

QtNodes::NodeDataType CFlowModelOverLimitMt::dataType(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In)
        return DecimalData().type();
    return CNDBITData().type();
}

void CFlowModelOverLimitMt::setInputData(const QString &strValue, PortIndex nIndex)
{
    switch (nIndex) {
    // A new limit or dead band is only stored; it takes effect with the next X.
    case 0:
        m_strH = strValue;
        return;
    case 1:
        m_strL = strValue;
        return;
    case 2:
        m_strDB = strValue;
        return;
    case 3:
        break;
    default:
        return;
    }
    // Without an X, or with neither limit set, there is nothing to compare, so both alarms are
    // reset and "0" is announced, even if Y was already "0".
    if (strValue.isEmpty() || (m_strH.isEmpty() && m_strL.isEmpty())) {
        m_bHighAlarm = false;
        m_bLowAlarm = false;
        m_strY = QStringLiteral("0");
        emit dataUpdated(0);
        return;
    }
    const double fX = ReadFlowNumber(strValue);
    // The sign of DB is dropped, so -5 and 5 give the same band.
    const double fDB = std::fabs(ReadFlowNumber(m_strDB));
    if (!m_strH.isEmpty()) {
        const double fH = ReadFlowNumber(m_strH);
        // With H 100 and DB 5, 101 raises the alarm, 97 leaves it raised and 94 clears it. Both
        // comparisons are strict: exactly 100 does not raise it and exactly 95 does not clear it.
        if (m_bHighAlarm && fX < fH - fDB)
            SetAlarm(m_bHighAlarm, false);
        else if (!m_bHighAlarm && fX > fH)
            SetAlarm(m_bHighAlarm, true);
    }
    if (!m_strL.isEmpty()) {
        const double fL = ReadFlowNumber(m_strL);
        // The low side mirrors this: with L 10 and DB 2, 9 raises the alarm, 11 leaves it raised
        // and 13 clears it.
        if (m_bLowAlarm && fX > fL + fDB)
            SetAlarm(m_bLowAlarm, false);
        else if (!m_bLowAlarm && fX < fL)
            SetAlarm(m_bLowAlarm, true);
    }
}

QString CFlowModelOverLimitMt::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelOverLimitMt::embeddedWidget()
{
    return nullptr;
}

void CFlowModelOverLimitMt::SetAlarm(bool &bFlag, bool bRaised)
{
    bFlag = bRaised;
    m_strY = bRaised ? QStringLiteral("1") : QStringLiteral("0");
    emit dataUpdated(0);
}
