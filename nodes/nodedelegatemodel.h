#pragma once

// The behaviour of one node: its ports and their data types, its captions,
// an optional embedded widget, its settings and the computation from input
// texts to output texts. The graph model owns it, feeds its inputs through
// setInputData and hands every output it announces with dataUpdated on to
// the inputs connected to it before the emission returns.

#include "nodes/connectionid.h"
#include "nodes/definitions.h"
#include "nodes/nodedatatype.h"
#include "nodes/nodestyle.h"
#include "nodes/serializable.h"

#include <QObject>
#include <QString>

class QWidget;

namespace QtNodes {

class NodeDelegateModel : public QObject, public Serializable
{
    Q_OBJECT

public:
    // No parent, not ready, a copy of the process-wide node style.
    NodeDelegateModel();
    ~NodeDelegateModel() override;

    virtual bool captionVisible() const;
    virtual QString caption() const = 0;
    virtual bool portCaptionVisible(PortType enPortType, PortIndex nIndex) const;
    virtual QString portCaption(PortType enPortType, PortIndex nIndex) const;
    // The model name: unique per node type, the registry key and the
    // "model-name" of saved nodes.
    virtual QString name() const = 0;
    virtual void setReady(bool bReady);
    virtual unsigned int portCount(PortType enPortType) const = 0;
    virtual NodeDataType dataType(PortType enPortType, PortIndex nIndex) const = 0;
    // Many for outputs, One for inputs: an input is fed by one connection.
    virtual ConnectionPolicy portConnectionPolicy(PortType enPortType, PortIndex nIndex) const;
    // A value reaches input nIndex; the empty text means "no value". Node
    // types check nIndex against their port count.
    virtual void setInputData(const QString &strValue, PortIndex nIndex) = 0;
    // The current text of output nIndex, at any time.
    virtual QString outputData(PortIndex nIndex);
    virtual QWidget *embeddedWidget() = 0;
    virtual bool resizable() const;

    // Set once the node may act on its inputs: at once for nodes made in the
    // editor, after the whole file for nodes of a flow file. Never cleared.
    bool isReady() const { return m_bReady; }
    const NodeStyle &nodeStyle() const { return m_objNodeStyle; }

    // The node's id in its graph, given when it joins one, before its
    // settings load; InvalidNodeId until then.
    NodeId nodeId() const { return m_nNodeId; }
    virtual void setNodeId(NodeId nId) { m_nNodeId = nId; }

    // {"model-name": name()}; node types with settings add their keys.
    QJsonObject save() const override;
    void load(const QJsonObject &objJson) override;

public slots:
    virtual void inputConnectionCreated(const QtNodes::ConnectionId &objConnection);
    virtual void inputConnectionDeleted(const QtNodes::ConnectionId &objConnection);
    virtual void outputConnectionCreated(const QtNodes::ConnectionId &objConnection);
    virtual void outputConnectionDeleted(const QtNodes::ConnectionId &objConnection);

signals:
    void dataUpdated(QtNodes::PortIndex index);
    void siUpdateInputData(QtNodes::PortIndex index);
    void dataInvalidated(QtNodes::PortIndex index);
    void computingStarted();
    void computingFinished();
    void embeddedWidgetSizeUpdated();
    // Emitted while portCount still answers the old count.
    void portsAboutToBeDeleted(QtNodes::PortType portType, QtNodes::PortIndex first, QtNodes::PortIndex last);
    void portsDeleted();
    void portsAboutToBeInserted(QtNodes::PortType portType, QtNodes::PortIndex first, QtNodes::PortIndex last);
    void portsInserted();

private:
    bool m_bReady = false;
    NodeId m_nNodeId = InvalidNodeId;
    NodeStyle m_objNodeStyle;
};

} // namespace QtNodes
