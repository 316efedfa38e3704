/*
 * Holds the latest value text and lets a switch bit decide whether it is announced. Either input
 * is stored first and then the same test runs, so a new value and a switch being set take the same
 * path. The gate is on the announcement alone: outputData() returns the held text whatever the
 * switch says.
 */
#include "flow/flowmodeldatabuffer.h"

#include "flow/decimaldata.h"
#include "flow/ndbitdata.h"
#include "flow/flowvalues.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

QString CFlowModelDataBuffer::caption() const
{
    return QStringLiteral("BUFFER");
}

QString CFlowModelDataBuffer::name() const
{
    return QStringLiteral("DataBuffer");
}

unsigned int CFlowModelDataBuffer::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 2 : enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelDataBuffer::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelDataBuffer::portCaption(PortType enPortType, PortIndex nIndex) const
{
    static const char *const s_apszIn[] = {"X", "sw"};
    static const char *const s_apszOut[] = {""};
    if (nIndex >= portCount(enPortType))
        return QString();
    return QString::fromLatin1(enPortType == PortType::In ? s_apszIn[nIndex] : s_apszOut[nIndex]);
}

QtNodes::NodeDataType CFlowModelDataBuffer::dataType(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In)
        return nIndex == 1 ? CNDBITData().type() : DecimalData().type();
    return DecimalData().type();
}

void CFlowModelDataBuffer::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex == 0)
        m_strX = strValue;
    else if (nIndex == 1)
        m_strSw = strValue;
    else
        return;
    // With sw "0", X "3" and then X "4" announce nothing; sw "1" then makes one announcement, and
    // the text read is "4".
    if (IsFlowBitSet(m_strSw))
        emit dataUpdated(0);
}

QString CFlowModelDataBuffer::outputData(PortIndex)
{
    return m_strX;
}

QWidget *CFlowModelDataBuffer::embeddedWidget()
{
    return nullptr;
}
