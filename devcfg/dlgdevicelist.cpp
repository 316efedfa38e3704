#include "devcfg/dlgdevicelist.h"

#include "model/devicestore.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int DEVICE_ID_ROLE = Qt::UserRole + 1;

} // namespace

CDlgDeviceList::CDlgDeviceList(QWidget *pParent) : QWidget(pParent)
{
    m_pTree = new QTreeWidget(this);
    m_pTree->setHeaderHidden(true);
    m_pTree->setColumnCount(1);
    auto *pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pTree);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *pCurrent) { slCurrentItemChanged(pCurrent); });
}

QSize CDlgDeviceList::sizeHint() const
{
    return QSize(260, 400);
}

void CDlgDeviceList::InitDeviceList()
{
    FillTree();
    emit siDevListUpdated();
}

void CDlgDeviceList::slRefreshDeviceList()
{
    const quint32 nBefore = m_nCurrDeviceID;
    FillTree();
    if (nBefore != 0 && m_nCurrDeviceID == 0)
        emit siCurrActvDeviceChanged(0);
    emit siDevListUpdated();
}

void CDlgDeviceList::FillTree()
{
    const quint32 nKeep = m_nCurrDeviceID;
    QList<DEVICE_PARA_S> lstDevices;
    GetDeviceCfgs(lstDevices);

    const QSignalBlocker objBlock(m_pTree);
    m_pTree->clear();
    m_nCurrDeviceID = 0;
    QTreeWidgetItem *pKeep = nullptr;
    for (const DEVICE_PARA_S &stDevice : qAsConst(lstDevices)) {
        const QString strChannel = stDevice.PORTS.isEmpty() ? QString("--") : stDevice.PORTS.first();
        QList<QTreeWidgetItem *> lstFound = m_pTree->findItems(strChannel, Qt::MatchExactly);
        QTreeWidgetItem *pChannel = lstFound.isEmpty() ? new QTreeWidgetItem(m_pTree, {strChannel})
                                                       : lstFound.first();
        auto *pItem = new QTreeWidgetItem(pChannel, {stDevice.Name});
        pItem->setData(0, DEVICE_ID_ROLE, stDevice.ID);
        if (stDevice.ID == nKeep)
            pKeep = pItem;
    }
    m_pTree->expandAll();
    if (pKeep != nullptr) {
        m_pTree->setCurrentItem(pKeep);
        m_nCurrDeviceID = nKeep;
    }
}

void CDlgDeviceList::slCurrentItemChanged(QTreeWidgetItem *pCurrent)
{
    const quint32 nDeviceID = pCurrent != nullptr ? pCurrent->data(0, DEVICE_ID_ROLE).toUInt() : 0;
    if (nDeviceID == m_nCurrDeviceID)
        return;
    m_nCurrDeviceID = nDeviceID;
    emit siCurrActvDeviceChanged(nDeviceID);
}
