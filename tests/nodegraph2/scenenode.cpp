/*
 * Supplies nodes whose look, ports and widget are described by a table of kinds instead of a class
 * for each. The registry creates a node from a copy of its kind, and the node answers the model's
 * questions from that copy. Incoming values are only written to the shared journal; nothing is
 * computed from them, so an output changes only when a test calls setOutput(). A second part adds
 * locking of nodes on top of the data-flow model's own flags.
 */
#include "scenenode.h"

#include "app/msgtable.h"

#include <QFrame>

using namespace QtNodes;

// Fills one empty string per output type, so that setOutput() finds an entry for each valid port.
SceneNode::SceneNode(SceneNodeKind objKind, std::shared_ptr<QStringList> pJournal)
    : m_objKind(std::move(objKind))
    , m_pJournal(std::move(pJournal))
{
    for (int i = 0; i < m_objKind.objOutTypes.size(); ++i)
        m_objOutputs.append(QString());
}

// The guarded pointer turns null when the widget is destroyed elsewhere, so a widget that went
// down with its proxy is not deleted twice.
SceneNode::~SceneNode()
{
    // The node item's proxy owns a widget it was given; one never shown is ours.
    if (m_pWidget && !m_pWidget->graphicsProxyWidget())
        delete m_pWidget.data();
}

// Message id 0 counts as set; only a negative id falls back to the fixed caption.
QString SceneNode::caption() const
{
    return m_objKind.nCaptionMsgId >= 0 ? GetMsgText(m_objKind.nCaptionMsgId) : m_objKind.strCaption;
}

bool SceneNode::portCaptionVisible(PortType enPortType, PortIndex nIndex) const
{
    return !portCaption(enPortType, nIndex).isEmpty();
}

// value() gives an empty string past the end of the list, so a kind may leave out labels: the
// output of "Tall" has none and its caption is therefore hidden.
QString SceneNode::portCaption(PortType enPortType, PortIndex nIndex) const
{
    const QStringList &objLabels = enPortType == PortType::In ? m_objKind.objInLabels : m_objKind.objOutLabels;
    return objLabels.value(int(nIndex));
}

// A port type that is neither In nor Out has no ports.
unsigned int SceneNode::portCount(PortType enPortType) const
{
    if (enPortType == PortType::In)
        return unsigned(m_objKind.objInTypes.size());
    if (enPortType == PortType::Out)
        return unsigned(m_objKind.objOutTypes.size());
    return 0;
}

// The same string serves as id and as name of the type. An index out of range gives an empty type.
NodeDataType SceneNode::dataType(PortType enPortType, PortIndex nIndex) const
{
    const QStringList &objTypes = enPortType == PortType::In ? m_objKind.objInTypes : m_objKind.objOutTypes;
    const QString strId = objTypes.value(int(nIndex));
    return NodeDataType{strId, strId};
}

// Appends a line such as "Add#3.0=5", where 0 is the input port. The kind's name stands in while
// no tag is set.
void SceneNode::setInputData(const QString &strValue, PortIndex nIndex)
{
    m_pJournal->append(QString("%1.%2=%3").arg(m_strTag.isEmpty() ? name() : m_strTag).arg(nIndex).arg(strValue));
}

// Creates the frame on the first call and then returns the same one. A kind that sets no size has
// QSize's default of -1 by -1, which is invalid and means no widget.
QWidget *SceneNode::embeddedWidget()
{
    if (!m_objKind.objWidgetSize.isValid())
        return nullptr;
    if (!m_pWidget) {
        auto *pFrame = new QFrame;
        pFrame->setFrameShape(QFrame::Box);
        pFrame->setAttribute(Qt::WA_TranslucentBackground);
        pFrame->setMinimumSize(10, 10);
        pFrame->resize(m_objKind.objWidgetSize);
        if (m_objKind.bExpandingWidget)
            pFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        m_pWidget = pFrame;
    }
    return m_pWidget.data();
}

// The index must be below the number of outputs, as operator[] does not extend the list. The value
// is stored before the signal, so a receiver that calls outputData() at once gets the new one.
void SceneNode::setOutput(PortIndex nIndex, const QString &strValue)
{
    m_objOutputs[int(nIndex)] = strValue;
    emit dataUpdated(nIndex);
}

NodeFlags LockingGraphModel::nodeFlags(NodeId nNodeId) const
{
    NodeFlags objFlags = DataFlowGraphModel::nodeFlags(nNodeId);
    // Adds to the flags of the base model and never clears any of them.
    if (m_objLocked.contains(nNodeId))
        objFlags |= NodeFlag::Locked;
    return objFlags;
}

// The set is changed before the signal, so a listener asking nodeFlags() sees the new state. The
// signal is sent even when the state was already the wanted one.
void LockingGraphModel::setLocked(NodeId nNodeId, bool bLocked)
{
    if (bLocked)
        m_objLocked.insert(nNodeId);
    else
        m_objLocked.remove(nNodeId);
    emit nodeFlagsUpdated(nNodeId);
}

// Builds a fresh list on each call. Fields a block leaves out keep their defaults: no ports, no
// widget, visible caption, not resizable.
QList<SceneNodeKind> SceneNodeKinds()
{
    const QString d = "decimal";
    const QString b = "bool";
    QList<SceneNodeKind> objKinds;
    auto add = [&objKinds](SceneNodeKind objKind) { objKinds.append(objKind); };
    {
        SceneNodeKind s;
        s.strName = "Src";
        s.nCaptionMsgId = 114;
        s.objOutTypes = QStringList{d};
        s.objOutLabels = QStringList{"out"};
        add(s);
    }
    {
        SceneNodeKind s;
        s.strName = "Src2";
        s.strCaption = "Src2";
        s.objOutTypes = QStringList{d, d};
        add(s);
    }
    {
        SceneNodeKind s;
        s.strName = "SrcBool";
        s.nCaptionMsgId = 92;
        s.objOutTypes = QStringList{b};
        s.objOutLabels = QStringList{"bit"};
        add(s);
    }
    {
        SceneNodeKind s;
        s.strName = "Add";
        s.nCaptionMsgId = 350;
        s.objInTypes = QStringList{d, d};
        s.objInLabels = QStringList{"a", "b"};
        s.objOutTypes = QStringList{d};
        s.objOutLabels = QStringList{"sum"};
        add(s);
    }
    {
        SceneNodeKind s;
        s.strName = "Sink";
        s.nCaptionMsgId = 119;
        s.objInTypes = QStringList{d};
        s.objInLabels = QStringList{"in"};
        add(s);
    }
    {
        SceneNodeKind s;
        s.strName = "BoolSink";
        s.strCaption = "BoolSink";
        s.objInTypes = QStringList{b};
        add(s);
    }
    {
        SceneNodeKind s;
        s.strName = "Panel";
        s.nCaptionMsgId = 288;
        s.objInTypes = QStringList{d};
        s.objInLabels = QStringList{"in"};
        s.objWidgetSize = QSize(60, 40);
        s.bResizable = true;
        add(s);
    }
    {
        SceneNodeKind s;
        s.strName = "Fixed";
        s.strCaption = "Fixed";
        s.objInTypes = QStringList{d};
        s.objWidgetSize = QSize(60, 40);
        add(s);
    }
    {
        // Has neither ports nor caption nor widget, the smallest node a geometry can be asked
        // about.
        SceneNodeKind s;
        s.strName = "Bare";
        s.bCaptionVisible = false;
        add(s);
    }
    {
        SceneNodeKind s;
        s.strName = "Tall";
        s.strCaption = "Tall";
        s.objInTypes = QStringList{d, d, d};
        s.objInLabels = QStringList{"first", "second", "third"};
        s.objOutTypes = QStringList{d};
        add(s);
    }
    {
        SceneNodeKind s;
        s.strName = "Long";
        s.strCaption = "A caption far wider than any of its ports";
        s.objInTypes = QStringList{d};
        s.objOutTypes = QStringList{d};
        add(s);
    }
    {
        SceneNodeKind s;
        s.strName = "Hidden";
        s.bCaptionVisible = false;
        s.objInTypes = QStringList{d, d};
        add(s);
    }
    {
        // The one kind whose widget asks to expand vertically.
        SceneNodeKind s;
        s.strName = "Wide";
        s.strCaption = "Wide";
        s.objInTypes = QStringList{d};
        s.objWidgetSize = QSize(80, 120);
        s.bExpandingWidget = true;
        add(s);
    }
    return objKinds;
}

std::shared_ptr<NodeDelegateModelRegistry> MakeSceneRegistry(const std::shared_ptr<QStringList> &pJournal)
{
    auto pRegistry = std::make_shared<NodeDelegateModelRegistry>();
    for (const SceneNodeKind &objKind : SceneNodeKinds()) {
        // The lambda captures the kind by value, because it is called long after the loop variable
        // is gone. The journal pointer is shared, so all nodes made from this registry write to
        // the same list.
        pRegistry->registerModelType([objKind, pJournal]() { return std::make_unique<SceneNode>(objKind, pJournal); },
                                     "test");
    }
    return pRegistry;
}
