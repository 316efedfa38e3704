#include "nodes/graphload.h"

#include "app/syspara.h"
#include "nodes/graphjson.h"

#include <QDebug>

namespace QtNodes {

GraphLoad::GraphLoad(DataFlowGraphModel &objModel, const QJsonObject &objGraphJson)
    : m_objModel(objModel)
    , m_objNodes(objGraphJson.value("nodes").toArray())
    , m_objConnectionsJson(objGraphJson.value("connections").toArray())
    , m_objBefore(objModel.allNodeIds())
{
    g_stSysPara.fnum = quint32(m_objNodes.size());
}

bool GraphLoad::loadNextNode()
{
    const QJsonObject objNodeJson = m_objNodes.at(m_nNext++).toObject();
    // loadNode skips these (with a log line); the user hears of them.
    const NodeId nId = nodeIdFromJson(objNodeJson);
    if (nId == InvalidNodeId || m_objModel.nodeExists(nId))
        m_objLeftOut.lstNodes.append(objNodeJson.value("id").toVariant().toString());
    return m_objModel.loadNode(true, objNodeJson, &m_strError);
}

// Checked in file order (the first connection into an input wins); made
// later from the sources downstream.
void GraphLoad::checkNextConnection()
{
    const ConnectionId objConnection = connectionIdFromJson(m_objConnectionsJson.at(m_nNext++).toObject());
    if (m_objModel.connectionExists(objConnection) || m_objSeen.contains(objConnection))
        return;
    QString strFault;
    const QPair<NodeId, PortIndex> objInput(objConnection.inNodeId, objConnection.inPortIndex);
    // Ports of different data types are joined as the file has them:
    // values travel as text, and the file is the user's.
    if (m_objModel.checkConnection(objConnection, &strFault, false) && m_objFedInputs.contains(objInput))
        strFault = QString("input %1 of node %2 is already fed").arg(objConnection.inPortIndex).arg(objConnection.inNodeId);
    if (!strFault.isEmpty()) {
        const QString strText = DataFlowGraphModel::connectionText(objConnection);
        qWarning().noquote() << "Flow connection" << strText << "dropped:" << strFault;
        m_objLeftOut.lstConnections.append(strText);
        return;
    }
    m_objSeen.insert(objConnection);
    m_objFedInputs.insert(objInput);
    m_objAccepted.append(objConnection);
}

GraphLoad::State GraphLoad::run(const std::function<bool()> &fnStop)
{
    while (m_enState == State::Running) {
        if (fnStop && fnStop())
            return m_enState;
        switch (m_enStep) {
        case Step::Nodes:
            if (m_nNext < m_objNodes.size()) {
                if (!loadNextNode()) {
                    m_objModel.removeNodesNotIn(m_objBefore);
                    m_enState = State::Failed;
                }
                break;
            }
            m_enStep = Step::CheckConnections;
            m_nNext = 0;
            break;
        case Step::CheckConnections:
            if (m_nNext < m_objConnectionsJson.size()) {
                checkNextConnection();
                break;
            }
            // Each new connection hands its source's settled text to an input
            // whose own outputs are not connected yet, so every connection
            // delivers once and a long chain loads in linear time whatever
            // its ids.
            m_objAccepted = DataFlowGraphModel::sourcesFirst(m_objAccepted);
            m_enStep = Step::Connections;
            m_nNext = 0;
            break;
        case Step::Connections:
            if (m_nNext < m_objAccepted.size()) {
                m_objModel.addConnection(m_objAccepted.at(m_nNext++));
                break;
            }
            // Nodes become ready after all connections have delivered.
            m_objToReady = m_objModel.allNodeIds().values().toVector();
            m_enStep = Step::Ready;
            m_nNext = 0;
            break;
        case Step::Ready:
            if (m_nNext < m_objToReady.size()) {
                if (NodeDelegateModel *pNode = m_objModel.delegateModel(m_objToReady.at(m_nNext)))
                    pNode->setReady(true);
                ++m_nNext;
                break;
            }
            m_enStep = Step::Over;
            m_enState = State::Loaded;
            break;
        case Step::Over:
            break;
        }
    }
    return m_enState;
}

} // namespace QtNodes
