/*
 * Provides a node with a single input that discards whatever arrives and has neither an output nor
 * a widget.
 */
#include "flow/flowmodelend.h"

#include "flow/decimaldata.h"

using QtNodes::PortIndex;
using QtNodes::PortType;

// With the node caption hidden, the visible port caption is what shows END.
bool CFlowModelEnd::captionVisible() const
{
    return false;
}

QString CFlowModelEnd::caption() const
{
    return QStringLiteral("END");
}

QString CFlowModelEnd::name() const
{
    return QStringLiteral("EndFlow");
}

unsigned int CFlowModelEnd::portCount(PortType enPortType) const
{
    return enPortType == PortType::In ? 1 : enPortType == PortType::Out ? 0 : 0;
}

bool CFlowModelEnd::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelEnd::portCaption(PortType enPortType, PortIndex nIndex) const
{
    static const char *const s_apszIn[] = {"END"};
    // Must come before the table access: the table has one entry, and an output index is always
    // out of range.
    if (nIndex >= portCount(enPortType))
        return QString();
    return QString::fromLatin1(s_apszIn[nIndex]);
}

QtNodes::NodeDataType CFlowModelEnd::dataType(PortType, PortIndex) const
{
    return DecimalData().type();
}

// Nothing is stored or announced, so an arriving value has no effect here.
void CFlowModelEnd::setInputData(const QString &, PortIndex)
{
}

QString CFlowModelEnd::outputData(PortIndex)
{
    return QString();
}

QWidget *CFlowModelEnd::embeddedWidget()
{
    return nullptr;
}
