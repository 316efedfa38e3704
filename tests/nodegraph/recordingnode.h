#pragma once

// A node type for the graph tests: ports of chosen data types, a behaviour,
// and a journal shared by all nodes of a test in which every value that
// arrives is written as "<label>.<input>=<value>" in arrival order.

#include "nodes/nodedelegatemodel.h"
#include "nodes/nodedelegatemodelregistry.h"

#include <QStringList>
#include <QVector>

#include <memory>

struct NodeJournal
{
    QStringList objArrivals;
    // The node's ready flag at each arrival, in the same order.
    QVector<bool> objReadyAtArrival;
    int nAlive = 0;
    int nMade = 0;
};

enum class NodeBehaviour {
    Sink,    // only records
    Relay,   // every output takes the last input and is announced, changed or not
    Settle,  // output = min(input + 1, limit), announced only when it changed
    Source,  // outputs are set by the test
};

struct NodeKind
{
    QString strName;
    QStringList objInTypes;
    QStringList objOutTypes;
    NodeBehaviour enBehaviour = NodeBehaviour::Sink;
    double fLimit = 0.0;
};

class RecordingNode : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    RecordingNode(NodeKind objKind, std::shared_ptr<NodeJournal> pJournal);
    ~RecordingNode() override;

    QString caption() const override { return m_objKind.strName; }
    QString name() const override { return m_objKind.strName; }
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override;
    QWidget *embeddedWidget() override { return nullptr; }

    // A setting kept in the saved form ("note"), to show that settings
    // round-trip; a source also takes it as its output when loaded.
    QJsonObject save() const override;
    void load(const QJsonObject &objJson) override;

    void setLabel(const QString &strLabel) { m_strLabel = strLabel; }
    QString label() const { return m_strLabel; }
    // Sets output nIndex and announces it.
    void setOutput(QtNodes::PortIndex nIndex, const QString &strValue);
    // Announces output nIndex again without changing it.
    void announce(QtNodes::PortIndex nIndex) { emit dataUpdated(nIndex); }
    void askInputAgain(QtNodes::PortIndex nIndex) { emit siUpdateInputData(nIndex); }
    QString lastInput(QtNodes::PortIndex nIndex) const { return m_objInputs.value(int(nIndex)); }
    int arrivals() const { return m_nArrivals; }
    // Removes or inserts ports of one side, announcing it as node types must.
    void removePorts(QtNodes::PortType enPortType, QtNodes::PortIndex nFirst, QtNodes::PortIndex nLast);
    void insertPorts(QtNodes::PortType enPortType, QtNodes::PortIndex nFirst, QtNodes::PortIndex nLast);
    QString note() const { return m_strNote; }
    void setNote(const QString &strNote) { m_strNote = strNote; }

private:
    QStringList &side(QtNodes::PortType enPortType);

    NodeKind m_objKind;
    std::shared_ptr<NodeJournal> m_pJournal;
    QString m_strLabel;
    QStringList m_objInputs;
    QStringList m_objOutputs;
    int m_nArrivals = 0;
    QString m_strNote;
};

// Registers one creator per kind under the category given with it.
void RegisterKinds(QtNodes::NodeDelegateModelRegistry &objRegistry, const QList<QPair<NodeKind, QString>> &objKinds,
                   const std::shared_ptr<NodeJournal> &pJournal);
