#pragma once

// A node type for the scene tests: chosen caption (fixed or from the message
// table), ports with data types and labels, an optional embedded widget and
// resizability. Every value that reaches an input is written to a journal
// shared by the nodes of a test as "<caption>#<id>.<input>=<value>".

#include "nodes/dataflowgraphmodel.h"
#include "nodes/nodedelegatemodel.h"
#include "nodes/nodedelegatemodelregistry.h"

#include <QPointer>
#include <QSize>
#include <QStringList>

#include <memory>

struct SceneNodeKind
{
    QString strName;
    QString strCaption;
    int nCaptionMsgId = -1;  // when set, the caption is that message's text
    bool bCaptionVisible = true;
    QStringList objInTypes;
    QStringList objOutTypes;
    QStringList objInLabels;  // an empty label hides that port's caption
    QStringList objOutLabels;
    QSize objWidgetSize;  // none when invalid
    bool bExpandingWidget = false;
    bool bResizable = false;
};

class SceneNode : public QtNodes::NodeDelegateModel
{
    Q_OBJECT

public:
    SceneNode(SceneNodeKind objKind, std::shared_ptr<QStringList> pJournal);
    ~SceneNode() override;

    bool captionVisible() const override { return m_objKind.bCaptionVisible; }
    QString caption() const override;
    QString name() const override { return m_objKind.strName; }
    bool portCaptionVisible(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    QString portCaption(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    unsigned int portCount(QtNodes::PortType enPortType) const override;
    QtNodes::NodeDataType dataType(QtNodes::PortType enPortType, QtNodes::PortIndex nIndex) const override;
    void setInputData(const QString &strValue, QtNodes::PortIndex nIndex) override;
    QString outputData(QtNodes::PortIndex nIndex) override { return m_objOutputs.value(int(nIndex)); }
    QWidget *embeddedWidget() override;
    bool resizable() const override { return m_objKind.bResizable; }

    void setTag(const QString &strTag) { m_strTag = strTag; }
    void setOutput(QtNodes::PortIndex nIndex, const QString &strValue);
    QWidget *widget() const { return m_pWidget.data(); }

private:
    SceneNodeKind m_objKind;
    std::shared_ptr<QStringList> m_pJournal;
    QString m_strTag;
    QStringList m_objOutputs;
    QPointer<QWidget> m_pWidget;
};

// A data-flow model that can also lock nodes, as another graph model may.
class LockingGraphModel : public QtNodes::DataFlowGraphModel
{
    Q_OBJECT

public:
    using QtNodes::DataFlowGraphModel::DataFlowGraphModel;
    QtNodes::NodeFlags nodeFlags(QtNodes::NodeId nNodeId) const override;
    void setLocked(QtNodes::NodeId nNodeId, bool bLocked);

private:
    QSet<QtNodes::NodeId> m_objLocked;
};

// Every node type the scene tests use: "Src" (one decimal output),
// "Src2" (two), "SrcBool" (one bool output), "Add" (two decimal inputs, one
// output, labelled), "Sink" (one decimal input), "BoolSink", "Panel"
// (resizable, with a widget), "Fixed" (a widget, not resizable), "Bare"
// (nothing at all), "Tall" (three labelled inputs, one unlabelled output),
// "Long" (a long caption), "Hidden" (caption hidden, two inputs).
QList<SceneNodeKind> SceneNodeKinds();
std::shared_ptr<QtNodes::NodeDelegateModelRegistry> MakeSceneRegistry(const std::shared_ptr<QStringList> &pJournal);
