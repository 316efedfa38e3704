/*
 * Runs a user's script on eight inputs and publishes eight results, through a CLuaManager that
 * answers by signal. A delivery goes from setInputData to Run, which turns the texts into numbers
 * and calls startCall; the answer reaches slRunFinished, which fills m_astrY and announces the
 * outputs. A script from the editor dialog or from a saved flow goes through LoadScript, and
 * slLoadFinished reports how that went. Failures show on the button by way of SetLook.
 */
#include "flow/flowmodellua.h"

#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "app/prompt.h"
#include "flow/decimaldata.h"
#include "flow/dlgluascriptinput.h"
#include "flow/flowvalues.h"
#include "flow/luamanager.h"
#include "flow/ndbitdata.h"

#include <QJsonObject>
#include <QPushButton>
#include <QVector>

#include <memory>

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {

constexpr int MSG_EDIT_SCRIPT = 1089;

} // namespace

CFlowModelLUA::CFlowModelLUA()
    : m_pEdit(new QPushButton())
    , m_pLua(new CLuaManager(this))
{
    m_pEdit->setFixedSize(80, 120);
    m_pEdit->setText(GetMsgText(MSG_EDIT_SCRIPT));
    connect(m_pEdit.data(), &QPushButton::clicked, this, &CFlowModelLUA::slShowScript);
    // SetLook skips a look equal to m_enLook, so the initial one has to be applied here.
    m_pEdit->setStyleSheet(StatusButtonStyle(m_enLook));
    connect(m_pLua, &CLuaManager::siLoadFinished, this, &CFlowModelLUA::slLoadFinished);
    connect(m_pLua, &CLuaManager::siCallFinished, this, &CFlowModelLUA::slRunFinished);
    connect(m_pLua, &CLuaManager::siScriptLost, this, &CFlowModelLUA::slScriptLost);
}

bool CFlowModelLUA::isBusy() const
{
    return m_pLua->isBusy();
}

CFlowModelLUA::~CFlowModelLUA()
{
    // Once a node item has embedded the button it owns it.
    if (m_pEdit && !m_pEdit->parent() && !m_pEdit->graphicsProxyWidget())
        delete m_pEdit.data();
}

QString CFlowModelLUA::caption() const
{
    // Without this check the number of the InvalidNodeId marker would appear in the caption.
    if (nodeId() == QtNodes::InvalidNodeId)
        return QStringLiteral("LUA");
    return QStringLiteral("LUA ") + QString::number(nodeId());
}

void CFlowModelLUA::setNodeId(QtNodes::NodeId nId)
{
    NodeDelegateModel::setNodeId(nId);
    m_pLua->setLogName(QString::number(nId));
}

QString CFlowModelLUA::name() const
{
    return QStringLiteral("luascript");
}

unsigned int CFlowModelLUA::portCount(PortType enPortType) const
{
    // T takes port 0, ahead of X1 to X8, which makes nine inputs; the X on port n is therefore
    // kept in m_astrX[n - 1].
    if (enPortType == PortType::In)
        return INPUT_COUNT + 1;
    return enPortType == PortType::Out ? INPUT_COUNT : 0;
}

bool CFlowModelLUA::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelLUA::portCaption(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In && nIndex == 0)
        return QStringLiteral("T");
    if (enPortType == PortType::In && nIndex <= INPUT_COUNT)
        return QStringLiteral("X%1").arg(nIndex);
    if (enPortType == PortType::Out && nIndex < INPUT_COUNT)
        return QStringLiteral("Y%1").arg(nIndex + 1);
    return QString();
}

QtNodes::NodeDataType CFlowModelLUA::dataType(PortType enPortType, PortIndex nIndex) const
{
    if (enPortType == PortType::In && nIndex == 0)
        return CNDBITData().type();
    return DecimalData().type();
}

void CFlowModelLUA::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (nIndex == 0) {
        // Any value runs, "0" too; a removed connection only clears T.
        m_strT = strValue;
        if (!m_strT.isEmpty())
            Run();
        return;
    }
    if (nIndex > INPUT_COUNT)
        return;
    QString &strX = m_astrX[nIndex - 1];
    // An unchanged X does not run the script again, whereas T runs it on every non-empty delivery,
    // repeated or not.
    if (strX == strValue)
        return;
    strX = strValue;
    // While T holds a text, a new X only waits in m_astrX. Clearing T does not run the script by
    // itself; the next change of an X does.
    if (m_strT.isEmpty())
        Run();
}

QString CFlowModelLUA::outputData(PortIndex nIndex)
{
    // An index past the last output reads Y8 instead of running off the array.
    return m_astrY[nIndex < INPUT_COUNT - 1 ? nIndex : INPUT_COUNT - 1];
}

QWidget *CFlowModelLUA::embeddedWidget()
{
    return m_pEdit.data();
}

QJsonObject CFlowModelLUA::save() const
{
    QJsonObject objJson = NodeDelegateModel::save();
    objJson[QStringLiteral("txt")] = m_strScript;
    return objJson;
}

void CFlowModelLUA::load(const QJsonObject &objJson)
{
    // An empty script fails to load as well (it has no MainProc).
    LoadScript(objJson.value(QStringLiteral("txt")).toString());
}

void CFlowModelLUA::slShowScript()
{
    auto pDlg = std::make_unique<CDlgLuaScriptInput>(m_strScript);
    pDlg->SetLogName(m_pLua->logName());
    // Cancelling keeps the current script. Accepting loads the text again even if it was not
    // edited, as LoadScript does not compare.
    if (ExecDialog(pDlg.get()) != QDialog::Accepted)
        return;
    LoadScript(pDlg->GetScriptText());
}

void CFlowModelLUA::Run()
{
    // A run starts grey; only the look it ends with can be seen, so the
    // button is restyled once, and only when that look changes.
    bool bAnyInput = false;
    // With every X empty the script is not called, even when T triggers, and the outputs keep
    // their texts.
    for (const QString &strX : m_astrX)
        bAnyInput = bAnyInput || !strX.isEmpty();
    if (!bAnyInput) {
        // Runs still out end first, and their looks with them.
        if (m_pLua->isBusy())
            m_bGreyWhenAnswered = true;
        else
            SetLook(STATUS_BUTTON_NORMAL);
        return;
    }

    // A run with inputs withdraws a grey that is still pending, so that its own outcome decides
    // the look.
    m_bGreyWhenAnswered = false;
    QVector<double> vecArgs;
    vecArgs.reserve(INPUT_COUNT);
    // Empty inputs are passed on too, so the script gets eight numbers and each X keeps its
    // position.
    for (const QString &strX : m_astrX)
        vecArgs << ReadFlowNumber(strX);
    m_pLua->startCall(vecArgs);
}

void CFlowModelLUA::slRunFinished(bool bOk, const QVector<double> &vecResults, const QString &strErr)
{
    if (!bOk) {
        // A script that never loaded: why it did not is the useful text.
        const QString strLoadError = m_pLua->loadError();
        SetLook(STATUS_BUTTON_ERROR, !m_pLua->isLoaded() && !strLoadError.isEmpty() ? strLoadError : strErr);
    } else if (vecResults.size() != INPUT_COUNT) {
        // An answer without exactly eight results is not shown as a failure: the button turns
        // grey, and the outputs are neither changed nor announced.
        SetLook(STATUS_BUTTON_NORMAL);
    } else {
        SetLook(STATUS_BUTTON_SUCCESS);
        // All eight texts are stored before the first announcement; with a single loop, a receiver
        // of Y1 that also reads Y8 would get the text of an earlier run.
        for (int i = 0; i < INPUT_COUNT; ++i)
            m_astrY[i] = FormatFlowNumber(vecResults.at(i));
        for (int i = 0; i < INPUT_COUNT; ++i)
            emit dataUpdated(PortIndex(i));
    }
    // Waits until nothing is out. If the inputs were emptied with two runs out, the first answer
    // still shows its own look and the grey follows the last one.
    if (m_bGreyWhenAnswered && !m_pLua->isBusy()) {
        m_bGreyWhenAnswered = false;
        SetLook(STATUS_BUTTON_NORMAL);
    }
}

void CFlowModelLUA::LoadScript(const QString &strScript)
{
    // Kept before it is known whether it loads, so a script that fails is still saved and can be
    // corrected in the editor.
    m_strScript = strScript;
    SetLook(STATUS_BUTTON_NORMAL);
    m_pLua->startLoad(m_strScript);
}

void CFlowModelLUA::slLoadFinished(bool bOk, const QString &strErr)
{
    if (!bOk)
        SetLook(STATUS_BUTTON_ERROR, strErr);
}

void CFlowModelLUA::slScriptLost(const QString &strWhy)
{
    SetLook(STATUS_BUTTON_ERROR, strWhy);
}

void CFlowModelLUA::SetLook(STATUS_BUTTON_LOOK_EN enLook, const QString &strWhy)
{
    if (!m_pEdit)
        return;
    // Setting a style sheet makes Qt restyle the button, which is wasted work when frequent runs
    // end the same way.
    if (enLook != m_enLook) {
        m_enLook = enLook;
        m_pEdit->setStyleSheet(StatusButtonStyle(enLook));
    }
    const QString strShown = BoundedShownText(strWhy);
    // Compared apart from the look, because two failures in a row keep the button red but may have
    // different reasons.
    if (m_pEdit->toolTip() != strShown)
        m_pEdit->setToolTip(strShown);
}
