/*
 * Feeds flow values into an embedded command table and keeps the node's input ports in step with
 * the table's rows. setInputData sends port 0 to the table's write mode and each later port to one
 * row. Editing the table reaches slCfgChanged, while load fills the table itself; both then call
 * ApplyRowCount. The port methods answer from m_nRows, so that count has to change only between
 * the paired port signals.
 */
#include "flow/flowmodelmulticmd.h"

#include "flow/decimaldata.h"
#include "flow/multipointlist.h"
#include "flow/ndbitdata.h"

#include <QJsonObject>

using QtNodes::PortIndex;
using QtNodes::PortType;

CFlowModelMultiCMD::CFlowModelMultiCMD()
    : m_pTable(new CNdMultiCmdTable())
{
    connect(m_pTable.data(), &CNdMultiCmdTable::siDataChanged, this, &CFlowModelMultiCMD::slCfgChanged);
}

CFlowModelMultiCMD::~CFlowModelMultiCMD()
{
    // Once a node item has embedded the table it owns it.
    if (m_pTable && !m_pTable->parent() && !m_pTable->graphicsProxyWidget())
        delete m_pTable.data();
}

unsigned int CFlowModelMultiCMD::portCount(PortType enPortType) const
{
    // The extra port is the switch. m_nRows is used rather than the table's live count, which may
    // already have moved on before the ports are announced.
    return enPortType == PortType::In ? unsigned(m_nRows + 1) : 0;
}

bool CFlowModelMultiCMD::portCaptionVisible(PortType, PortIndex) const
{
    return true;
}

QString CFlowModelMultiCMD::portCaption(PortType enPortType, PortIndex nIndex) const
{
    // Ports run from 0 to m_nRows inclusive, so an index equal to m_nRows is still valid.
    if (enPortType != PortType::In || nIndex > unsigned(m_nRows))
        return QString();
    return nIndex == 0 ? QStringLiteral("sw") : CNdMultiCmdTable::RowLabel(int(nIndex) - 1);
}

QtNodes::NodeDataType CFlowModelMultiCMD::dataType(PortType, PortIndex nIndex) const
{
    return nIndex == 0 ? CNDBITData().type() : DecimalData().type();
}

void CFlowModelMultiCMD::setInputData(const QString &strValue, PortIndex nIndex)
{
    if (!m_pTable)
        return;
    // Row ports start at 1, so port 3 sets table row 2.
    if (nIndex >= 1) {
        m_pTable->SetCmdValue(int(nIndex) - 1, strValue);
        return;
    }
    // An empty switch value means no switch is in use, so the table goes back to writing on each
    // change.
    if (strValue.isEmpty()) {
        m_pTable->SetWriteOnChange(true);
        return;
    }
    m_pTable->SetWriteOnChange(false);
    // Only the exact text "1" triggers the batch. Any other non-empty value, such as "0", just
    // keeps the rows collecting.
    if (strValue == QLatin1String("1"))
        m_pTable->WriteCmds();
}

QWidget *CFlowModelMultiCMD::embeddedWidget()
{
    return m_pTable.data();
}

QJsonObject CFlowModelMultiCMD::save() const
{
    QJsonObject objJson = NodeDelegateModel::save();
    objJson["datas"] = SavePointList(m_pTable ? m_pTable->GetDevDatas() : QList<KV_DEV_DATA_S>());
    return objJson;
}

void CFlowModelMultiCMD::load(const QJsonObject &objJson)
{
    if (!m_pTable)
        return;
    // The table must be filled first, because ApplyRowCount reads its row count.
    m_pTable->SetDevDatas(LoadPointList(objJson.value("datas"), CNdMultiCmdTable::kMaxPoints));
    ApplyRowCount();
    emit embeddedWidgetSizeUpdated();
}

void CFlowModelMultiCMD::ApplyRowCount()
{
    const int nNew = m_pTable ? m_pTable->rowCount() : 0;
    const int nOld = m_nRows;
    if (nNew < nOld) {
        // Going from 5 rows to 3 removes ports 4 to 5, since port 0 is the switch. m_nRows changes
        // between the two signals, so portCount gives the old count before the removal and the new
        // one after it.
        emit portsAboutToBeDeleted(PortType::In, PortIndex(nNew + 1), PortIndex(nOld));
        m_nRows = nNew;
        emit portsDeleted();
    } else if (nNew > nOld) {
        // Going from 3 rows to 5 adds ports 4 to 5.
        emit portsAboutToBeInserted(PortType::In, PortIndex(nOld + 1), PortIndex(nNew));
        m_nRows = nNew;
        emit portsInserted();
    }
}

void CFlowModelMultiCMD::slCfgChanged()
{
    ApplyRowCount();
    emit embeddedWidgetSizeUpdated();
    // Covers the switch as well as the rows, and runs after ApplyRowCount so the indexes match the
    // new ports.
    for (int nPort = 0; nPort <= m_nRows; ++nPort)
        emit siUpdateInputData(PortIndex(nPort));
}
