/*
 * Supplies the default behaviour of a node type, so that a subclass overrides only what differs.
 * By default the node's caption is visible, ports have no captions, outputs are empty and the size
 * is fixed.
 */
#include "nodes/nodedelegatemodel.h"

#include "nodes/styleset.h"

namespace QtNodes {

// The style is copied at construction, so a later change of the process-wide style does not reach
// this node.
NodeDelegateModel::NodeDelegateModel()
    : m_objNodeStyle(StyleSet::node())
{
}

NodeDelegateModel::~NodeDelegateModel() = default;

bool NodeDelegateModel::captionVisible() const
{
    return true;
}

bool NodeDelegateModel::portCaptionVisible(PortType enPortType, PortIndex nIndex) const
{
    return false;
}

QString NodeDelegateModel::portCaption(PortType enPortType, PortIndex nIndex) const
{
    return QString();
}

// GraphLoad calls this once all connections of a load have delivered; an override must call it
// too, or isReady stays false.
void NodeDelegateModel::setReady(bool bReady)
{
    m_bReady = bReady;
}

ConnectionPolicy NodeDelegateModel::portConnectionPolicy(PortType enPortType, PortIndex nIndex) const
{
    return enPortType == PortType::Out ? ConnectionPolicy::Many : ConnectionPolicy::One;
}

QString NodeDelegateModel::outputData(PortIndex nIndex)
{
    return QString();
}

bool NodeDelegateModel::resizable() const
{
    return false;
}

QJsonObject NodeDelegateModel::save() const
{
    QJsonObject objJson;
    // An override that adds settings must keep this key, which names the type to make the node
    // from.
    objJson["model-name"] = name();
    return objJson;
}

// The base has no settings, so there is nothing to restore.
void NodeDelegateModel::load(const QJsonObject &objJson)
{
}

void NodeDelegateModel::inputConnectionCreated(const ConnectionId &objConnection)
{
}

void NodeDelegateModel::inputConnectionDeleted(const ConnectionId &objConnection)
{
}

void NodeDelegateModel::outputConnectionCreated(const ConnectionId &objConnection)
{
}

void NodeDelegateModel::outputConnectionDeleted(const ConnectionId &objConnection)
{
}

} // namespace QtNodes
