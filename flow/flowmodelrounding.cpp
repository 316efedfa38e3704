/*
 * Rounds x by the mode picked in an embedded selector. The selector's current index is the mode
 * itself: save stores it, load restores it and Compute passes it to RoundFlowNumber. A changed
 * selection, by the user or by load, reaches slTypeChanged, which recomputes the result.
 */
#include "flow/flowmodelrounding.h"

#include "app/msgtable.h"
#include "flow/flowvalues.h"

#include <QComboBox>
#include <QJsonObject>

#include <cmath>

namespace {

// The position in this list is the mode number, so reordering the entries would change the meaning
// of saved modes.
const int s_arrModeMsgIDs[] = {948, 949, 950, 951};
constexpr int MODE_COUNT = int(sizeof(s_arrModeMsgIDs) / sizeof(s_arrModeMsgIDs[0]));

// A stored mode that is not a whole number from 0 to 3 selects mode 0.
int ModeFromJson(const QJsonValue &objValue)
{
    // Only a JSON number is accepted; the text "2" gives mode 0, as 2.5 and 4 do below.
    if (!objValue.isDouble())
        return 0;
    const double fMode = objValue.toDouble();
    if (fMode != std::trunc(fMode) || fMode < 0 || fMode >= MODE_COUNT)
        return 0;
    return int(fMode);
}

} // namespace

CFlowModelRounding::CFlowModelRounding()
    : m_pCmbType(new QComboBox())
{
    m_pCmbType->setAttribute(Qt::WA_TranslucentBackground);
    m_pCmbType->setFixedSize(120, 30);
    for (int nMsgID : s_arrModeMsgIDs)
        m_pCmbType->addItem(GetMsgText(nMsgID));
    m_pCmbType->setCurrentIndex(0);
    // Connected after the list is filled, because adding the first item already changes the
    // current text and would trigger a recompute.
    connect(m_pCmbType.data(), &QComboBox::currentTextChanged, this, &CFlowModelRounding::slTypeChanged);
}

CFlowModelRounding::~CFlowModelRounding()
{
    // Once a node item has embedded the selector it owns it; a selector that
    // was never shown belongs to nobody else.
    if (m_pCmbType && !m_pCmbType->parent() && !m_pCmbType->graphicsProxyWidget())
        delete m_pCmbType.data();
}

QString CFlowModelRounding::caption() const
{
    return QStringLiteral("ROUND(x)");
}

QString CFlowModelRounding::name() const
{
    return QStringLiteral("Mtri_round");
}

QWidget *CFlowModelRounding::embeddedWidget()
{
    return m_pCmbType.data();
}

QJsonObject CFlowModelRounding::save() const
{
    QJsonObject objJson = CFlowModelOneMathBase::save();
    objJson.insert(QStringLiteral("type"), m_pCmbType ? m_pCmbType->currentIndex() : 0);
    return objJson;
}

void CFlowModelRounding::load(const QJsonObject &objJson)
{
    const auto itType = objJson.constFind(QStringLiteral("type"));
    // Without a stored type the current mode stays.
    if (itType == objJson.constEnd() || !m_pCmbType)
        return;
    const int nMode = ModeFromJson(itType.value());
    if (nMode != m_pCmbType->currentIndex())
        m_pCmbType->setCurrentIndex(nMode);
}

void CFlowModelRounding::Compute(double fX)
{
    double fY = 0;
    // A failed rounding clears the result, so no earlier value remains.
    if (m_pCmbType && RoundFlowNumber(fX, m_pCmbType->currentIndex(), fY))
        SetResult(fY);
    else
        ClearResult();
}

void CFlowModelRounding::slTypeChanged(const QString &)
{
    Recompute();
}
