/*
 * Passes each X through PolylineOutput with the node's points and announces the result as Y. The
 * points come from a saved flow through load or from an editor function that is shared by all
 * nodes of this class and opened by the button. Both paths refresh the point count on the button.
 * The editor has to be installed with SetPointsEditor before a click can change anything.
 */
#include "flow/flowmodelpolyctrl.h"

#include "flow/decimaldata.h"
#include "flow/polylinerule.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {

CFlowModelPolyCtrl::PointsEditor &PointsEditorHook()
{
    // A static inside the function is built on first use, so the hook is ready even if it is
    // reached while other static objects are still being constructed.
    static CFlowModelPolyCtrl::PointsEditor s_fnEditor;
    return s_fnEditor;
}

} // namespace

void CFlowModelPolyCtrl::SetPointsEditor(PointsEditor fnEditor)
{
    PointsEditorHook() = std::move(fnEditor);
}

bool CFlowModelPolyCtrl::IsPointsEditorInstalled()
{
    return bool(PointsEditorHook());
}

CFlowModelPolyCtrl::CFlowModelPolyCtrl()
    : m_pButton(new QPushButton())
{
    m_pButton->setFixedSize(60, 30);
    m_pButton->setObjectName(QStringLiteral("greenButton"));
    connect(m_pButton.data(), &QPushButton::clicked, this, &CFlowModelPolyCtrl::slCfgPoint);
    // A new node has no points yet, so the button starts as "P0".
    ShowPointCount();
}

CFlowModelPolyCtrl::~CFlowModelPolyCtrl()
{
    // Once a node item has embedded the button it owns it.
    if (m_pButton && !m_pButton->parent() && !m_pButton->graphicsProxyWidget())
        delete m_pButton.data();
}

QString CFlowModelPolyCtrl::caption() const
{
    return QStringLiteral("FX");
}

QString CFlowModelPolyCtrl::name() const
{
    return QStringLiteral("PolyCtrl");
}

unsigned int CFlowModelPolyCtrl::portCount(PortType enPortType) const
{
    return enPortType == PortType::In || enPortType == PortType::Out ? 1 : 0;
}

bool CFlowModelPolyCtrl::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelPolyCtrl::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (nIndex != 0)
        return QString();
    if (enPortType == PortType::In)
        return QStringLiteral("X");
    return enPortType == PortType::Out ? QStringLiteral("Y") : QString();
}

QtNodes::NodeDataType CFlowModelPolyCtrl::dataType(PortType, PortIndex) const
{
    return DecimalData().type();
}

void CFlowModelPolyCtrl::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex != 0)
        return;
    // The curve is evaluated afresh for each X. Empty text is not filtered here but passed on to
    // PolylineOutput.
    m_strY = PolylineOutput(strValue, m_vecPoints);
    emit dataUpdated(0);
}

QString CFlowModelPolyCtrl::outputData(PortIndex)
{
    return m_strY;
}

QWidget *CFlowModelPolyCtrl::embeddedWidget()
{
    return m_pButton.data();
}

QJsonObject CFlowModelPolyCtrl::save() const
{
    QJsonObject objJson = NodeDelegateModel::save();
    QJsonArray arrPoints;
    // Points are written in list order, which load keeps.
    for (const QPointF &objPoint : m_vecPoints)
        arrPoints.append(QJsonObject{{QStringLiteral("x"), objPoint.x()}, {QStringLiteral("y"), objPoint.y()}});
    objJson[QStringLiteral("points")] = arrPoints;
    return objJson;
}

void CFlowModelPolyCtrl::load(const QJsonObject &objJson)
{
    // Old points go first, so a flow without a "points" array leaves the node with none.
    m_vecPoints.clear();
    const QJsonArray arrPoints = objJson.value(QStringLiteral("points")).toArray();
    for (const QJsonValue &objValue : arrPoints) {
        // The limit counts accepted points, so skipped entries do not use it up.
        if (m_vecPoints.size() >= MAX_POINTS)
            break;
        if (!objValue.isObject())
            continue;
        const QJsonObject objPoint = objValue.toObject();
        m_vecPoints.append(QPointF(objPoint.value(QStringLiteral("x")).toDouble(),
                                   objPoint.value(QStringLiteral("y")).toDouble()));
    }
    ShowPointCount();
}

void CFlowModelPolyCtrl::slCfgPoint()
{
    const PointsEditor &fnEditor = PointsEditorHook();
    // Calling an empty std::function would throw, so a click without an editor ends here.
    if (!fnEditor)
        return;
    // The editor works on a copy, so whatever it changed before a cancel never reaches the curve
    // in use.
    QVector<QPointF> vecPoints = m_vecPoints;
    if (!fnEditor(vecPoints))
        return;
    // The editor's list is held to the same limit as a loaded one. Y is not recomputed here; the
    // new curve applies from the next X.
    m_vecPoints = vecPoints.mid(0, MAX_POINTS);
    ShowPointCount();
}

void CFlowModelPolyCtrl::ShowPointCount()
{
    // The QPointer is null once the button's owner has destroyed it.
    if (m_pButton)
        m_pButton->setText(QStringLiteral("P%1").arg(m_vecPoints.size()));
}
