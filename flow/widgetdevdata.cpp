/*
 * Lets the user bind a node to one device data point and moves values between that point and the
 * node. Either button opens the selection dialog, whose result goes through SetDevData, the one
 * place that changes the ids. ReadValue and WriteValue use those ids and do nothing while no point
 * is chosen; both leave their outcome in the value label.
 */
#include "flow/widgetdevdata.h"

#include "app/msgtable.h"
#include "app/prompt.h"
#include "devcfg/dlgmultidatasel.h"
#include "device/deviceagent.h"
#include "flow/flowtextlook.h"
#include "model/datastore.h"
#include "model/devicestore.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Master, slave and host devices.
const QString kWriteOk = QStringLiteral("OK");
} // namespace

CWidgetDevData::CWidgetDevData(bool bShowSelfData, QWidget *pParent)
    : QWidget(pParent)
    , m_bShowSelfData(bShowSelfData)
{
    setAttribute(Qt::WA_TranslucentBackground);
    BuildUI();
}

void CWidgetDevData::BuildUI()
{
    m_pDeviceButton = new QPushButton(GetMsgText(649));
    m_pDeviceButton->setObjectName("greenButton");
    m_pDeviceButton->setFixedSize(150, 30);
    connect(m_pDeviceButton, &QPushButton::clicked, this, &CWidgetDevData::slDevDataSel);
    m_pDataButton = new QPushButton(GetMsgText(653));
    m_pDataButton->setObjectName("greenButton");
    m_pDataButton->setFixedSize(150, 30);
    connect(m_pDataButton, &QPushButton::clicked, this, &CWidgetDevData::slDevDataSel);
    // Stands until the first read or write replaces it.
    m_pValueLabel = new QLabel("--");
    m_pValueLabel->setFixedSize(150, 30);
    m_pValueLabel->setAlignment(Qt::AlignCenter);
    m_pValueLabel->setStyleSheet(QStringLiteral("QLabel{color:%1;}").arg(FlowTextColor()));

    auto *pColumn = new QVBoxLayout(this);
    pColumn->setSpacing(2);
    pColumn->setContentsMargins(0, 0, 0, 0);
    pColumn->setAlignment(Qt::AlignCenter);
    pColumn->addWidget(m_pDeviceButton);
    pColumn->addWidget(m_pDataButton);
    pColumn->addWidget(m_pValueLabel);
}

void CWidgetDevData::SetDevData(quint32 nDeviceID, quint32 nDataID)
{
    m_nDeviceID = nDeviceID;
    m_nDataID = nDataID;
    const QString strDevice = GetDeviceName(nDeviceID);
    const QString strData = strDevice.isEmpty() ? QString() : GetDataLabel(nDeviceID, nDataID);
    // An empty name or label counts as a missing device or point. Both ids then become 0 together,
    // so no half choice remains and HasPoint is false.
    if (strDevice.isEmpty() || strData.isEmpty()) {
        m_nDeviceID = 0;
        m_nDataID = 0;
        return;
    }
    m_pDeviceButton->setText(strDevice);
    m_pDataButton->setText(strData);
}

QString CWidgetDevData::ReadValue()
{
    // Without a point the label keeps its text and no device call is made.
    if (!HasPoint())
        return QString();
    QString strValue;
    GetDeviceData(m_nDeviceID, m_nDataID, strValue);
    m_pValueLabel->setText(strValue);
    return strValue;
}

void CWidgetDevData::WriteValue(const QString &strValue)
{
    if (!HasPoint())
        return;
    const QString strResult = WriteDeviceData(m_nDeviceID, m_nDataID, strValue);
    // Only the exact text OK counts as success; any other answer is shown in place of the value.
    // The method returns nothing, so the label is the only place where a failure appears.
    m_pValueLabel->setText(strResult == kWriteOk ? strValue : strResult);
}

void CWidgetDevData::slDevDataSel()
{
    KV_DEV_DATA_S stCurrent;
    stCurrent.nDeviceID = m_nDeviceID;
    stCurrent.nDataID = m_nDataID;
    // The present choice is passed in as the dialog's starting list, with a limit of one point,
    // which is why only the first result is used below.
    CDlgMultiDataSel objDlg(DEV_TYPE_ALL, 1, QList<KV_DEV_DATA_S>{stCurrent}, false);
    if (m_bShowSelfData)
        objDlg.SetShowSelfData(true);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    QList<KV_DEV_DATA_S> lstChosen;
    objDlg.GetSelDevDatas(lstChosen);
    // Accepting with nothing selected keeps the former point instead of clearing it.
    if (lstChosen.isEmpty())
        return;
    SetDevData(lstChosen.first().nDeviceID, lstChosen.first().nDataID);
}
