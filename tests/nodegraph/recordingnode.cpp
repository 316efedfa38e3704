/*
 * Implements a node that writes each arriving value to the shared journal and then acts by its
 * behaviour: it passes the value on, steps towards a limit, or does nothing more. Port types and
 * port values are kept in parallel lists, which the constructor and the two port-editing methods
 * keep at equal length. Output changes leave through dataUpdated.
 */
#include "recordingnode.h"

#include <QJsonObject>

using namespace QtNodes;

RecordingNode::RecordingNode(NodeKind objKind, std::shared_ptr<NodeJournal> pJournal)
    : m_objKind(std::move(objKind))
    , m_pJournal(std::move(pJournal))
{
    // One empty value per port, so that a port index is valid in the type list and in the value
    // list alike.
    for (int i = 0; i < m_objKind.objInTypes.size(); ++i)
        m_objInputs.append(QString());
    for (int i = 0; i < m_objKind.objOutTypes.size(); ++i)
        m_objOutputs.append(QString());
    ++m_pJournal->nAlive;
    ++m_pJournal->nMade;
}

RecordingNode::~RecordingNode()
{
    --m_pJournal->nAlive;
}

unsigned int RecordingNode::portCount(PortType enPortType) const
{
    switch (enPortType) {
    case PortType::In:
        return unsigned(m_objKind.objInTypes.size());
    case PortType::Out:
        return unsigned(m_objKind.objOutTypes.size());
    case PortType::None:
        break;
    }
    return 0;
}

NodeDataType RecordingNode::dataType(PortType enPortType, PortIndex nIndex) const
{
    // PortType::None picks the output list here, but the next check returns an empty type for it
    // before the list is read.
    const QStringList &objTypes = enPortType == PortType::In ? m_objKind.objInTypes : m_objKind.objOutTypes;
    if (enPortType == PortType::None || nIndex >= unsigned(objTypes.size()))
        return NodeDataType();
    const QString strId = objTypes.at(int(nIndex));
    return NodeDataType{strId, strId.left(1).toUpper() + strId.mid(1)};
}

void RecordingNode::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex >= unsigned(m_objInputs.size()))
        return;
    m_objInputs[int(nIndex)] = strValue;
    ++m_nArrivals;
    // Written before the switch: dataUpdated can set off arrivals further down, and their entries
    // have to follow this one.
    m_pJournal->objArrivals.append(QString("%1.%2=%3").arg(m_strLabel).arg(nIndex).arg(strValue));
    m_pJournal->objReadyAtArrival.append(isReady());
    switch (m_objKind.enBehaviour) {
    case NodeBehaviour::Relay:
        for (int i = 0; i < m_objOutputs.size(); ++i) {
            m_objOutputs[i] = strValue;
            emit dataUpdated(PortIndex(i));
        }
        break;
    case NodeBehaviour::Settle: {
        // Text that is no number reads as 0. With a limit of 5, input 4 gives 5, and input 5 gives
        // 5 again, which is not announced; that is what lets a loop of such nodes come to rest.
        const QString strNext = QString::number(qMin(strValue.toDouble() + 1.0, m_objKind.fLimit));
        for (int i = 0; i < m_objOutputs.size(); ++i) {
            if (m_objOutputs.at(i) == strNext)
                continue;
            m_objOutputs[i] = strNext;
            emit dataUpdated(PortIndex(i));
        }
        break;
    }
    case NodeBehaviour::Sink:
    case NodeBehaviour::Source:
        break;
    }
}

QString RecordingNode::outputData(PortIndex nIndex)
{
    return m_objOutputs.value(int(nIndex));
}

QJsonObject RecordingNode::save() const
{
    QJsonObject objJson = NodeDelegateModel::save();
    if (!m_strNote.isEmpty())
        objJson["note"] = m_strNote;
    return objJson;
}

void RecordingNode::load(const QJsonObject &objJson)
{
    m_strNote = objJson.value("note").toString();
    // A source restores its output from its settings and announces it, as
    // node types may do while a file loads.
    if (m_objKind.enBehaviour == NodeBehaviour::Source && !m_strNote.isEmpty()) {
        for (int i = 0; i < m_objOutputs.size(); ++i)
            setOutput(PortIndex(i), m_strNote);
    }
}

void RecordingNode::setOutput(PortIndex nIndex, const QString &strValue)
{
    if (nIndex >= unsigned(m_objOutputs.size()))
        return;
    m_objOutputs[int(nIndex)] = strValue;
    emit dataUpdated(nIndex);
}

QStringList &RecordingNode::side(PortType enPortType)
{
    return enPortType == PortType::In ? m_objKind.objInTypes : m_objKind.objOutTypes;
}

void RecordingNode::removePorts(PortType enPortType, PortIndex nFirst, PortIndex nLast)
{
    emit portsAboutToBeDeleted(enPortType, nFirst, nLast);
    QStringList &objTypes = side(enPortType);
    QStringList &objValues = enPortType == PortType::In ? m_objInputs : m_objOutputs;
    // Goes from the top down so that the indexes still to be removed do not shift. For ports 0 to
    // 1, n starts at 2, the body sees 1 and 0, and the unsigned count never has to go below nFirst
    // inside it.
    for (PortIndex n = nLast + 1; n-- > nFirst;) {
        if (n < unsigned(objTypes.size())) {
            objTypes.removeAt(int(n));
            objValues.removeAt(int(n));
        }
    }
    emit portsDeleted();
}

void RecordingNode::insertPorts(PortType enPortType, PortIndex nFirst, PortIndex nLast)
{
    emit portsAboutToBeInserted(enPortType, nFirst, nLast);
    QStringList &objTypes = side(enPortType);
    QStringList &objValues = enPortType == PortType::In ? m_objInputs : m_objOutputs;
    for (PortIndex n = nFirst; n <= nLast; ++n) {
        // New ports are decimal whatever their neighbours are. nFirst may be at most the present
        // number of ports.
        objTypes.insert(int(n), "decimal");
        objValues.insert(int(n), QString());
    }
    emit portsInserted();
}

void RegisterKinds(NodeDelegateModelRegistry &objRegistry, const QList<QPair<NodeKind, QString>> &objKinds,
                   const std::shared_ptr<NodeJournal> &pJournal)
{
    for (const auto &objEntry : objKinds) {
        // The creator outlives this loop, so it holds its own copy of the kind and a share in the
        // journal.
        const NodeKind objKind = objEntry.first;
        objRegistry.registerModelType([objKind, pJournal]() { return std::make_unique<RecordingNode>(objKind, pJournal); },
                                      objEntry.second);
    }
}
