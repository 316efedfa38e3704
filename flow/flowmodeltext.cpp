#include "flow/flowmodeltext.h"

#include "flow/decimaldata.h"
#include "flow/flowtextlook.h"
#include "widgets/editlabel.h"

#include <QJsonObject>

#include <algorithm>

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {

const QString KEY_TEXT = QStringLiteral("txt");
const QString KEY_HEIGHT = QStringLiteral("height");
const QString KEY_WIDTH = QStringLiteral("width");

constexpr int MIN_WIDTH = 100;
constexpr int MIN_HEIGHT = 30;

} // namespace

CFlowModelText::CFlowModelText()
    : m_pLabel(new CEditLabel())
{
    ApplyFlowTextLook(m_pLabel);
    m_pLabel->setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    // A fixed starting size, so a node saved before it was ever shown does
    // not store a window's default size.
    m_pLabel->resize(MIN_WIDTH, MIN_HEIGHT);
    m_pLabel->setWordWrap(true);
    m_pLabel->m_bEditable = true;
}

CFlowModelText::~CFlowModelText()
{
    // Once a node item has embedded the label it owns it.
    if (m_pLabel && !m_pLabel->parent() && !m_pLabel->graphicsProxyWidget())
        delete m_pLabel.data();
}

QString CFlowModelText::caption() const
{
    return QStringLiteral("TEXT");
}

QString CFlowModelText::name() const
{
    return QStringLiteral("Text");
}

unsigned int CFlowModelText::portCount(PortType) const
{
    return 0;
}

bool CFlowModelText::portCaptionVisible(PortType, PortIndex) const
{
    return false;
}

QString CFlowModelText::portCaption(PortType, PortIndex) const
{
    return QString();
}

QtNodes::NodeDataType CFlowModelText::dataType(PortType, PortIndex) const
{
    return DecimalData().type();
}

void CFlowModelText::setInputData(const QString &, PortIndex)
{
}

QWidget *CFlowModelText::embeddedWidget()
{
    return m_pLabel.data();
}

bool CFlowModelText::resizable() const
{
    return true;
}

QJsonObject CFlowModelText::save() const
{
    QJsonObject objJson = QtNodes::NodeDelegateModel::save();
    if (m_pLabel) {
        objJson.insert(KEY_TEXT, m_pLabel->text());
        objJson.insert(KEY_HEIGHT, QString::number(m_pLabel->height()));
        objJson.insert(KEY_WIDTH, QString::number(m_pLabel->width()));
    }
    return objJson;
}

void CFlowModelText::load(const QJsonObject &objJson)
{
    if (!m_pLabel)
        return;
    if (objJson.contains(KEY_TEXT))
        m_pLabel->setText(objJson.value(KEY_TEXT).toString());
    if (!objJson.contains(KEY_HEIGHT) || !objJson.contains(KEY_WIDTH))
        return;
    // A number stored as a JSON number reads as an empty text, so 0; the
    // label's minimum size then holds.
    const int nHeight = objJson.value(KEY_HEIGHT).toString().toInt();
    const int nWidth = objJson.value(KEY_WIDTH).toString().toInt();
    m_pLabel->resize(std::clamp(nWidth, 0, MAX_SIDE), std::clamp(nHeight, 0, MAX_SIDE));
    emit embeddedWidgetSizeUpdated();
}
