/*
 * Runs two linked combo boxes and reports the ID of the device chosen. SetDevList groups the
 * devices by port name in m_mapChannels, slChannlChanged turns the channel box's index back into a
 * place in that map and refills the device box, and a change there goes out as siCurrDevChanged.
 * Channels are found by position alone, so the box has to keep the map's key order after its first
 * entry.
 */
#include "devcfg/wgdevsel.h"

#include "app/msgtable.h"
#include "model/devicestore.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>

#include <algorithm>

namespace {

constexpr int BOX_MIN_HEIGHT = 30;

} // namespace

CWgDevSel::CWgDevSel(QWidget *pParent) : QWidget(pParent)
{
    BuildUI();
}

CWgDevSel::~CWgDevSel() = default;

void CWgDevSel::BuildUI()
{
    m_pChannelBox = new QComboBox(this);
    m_pChannelBox->setMinimumHeight(BOX_MIN_HEIGHT);
    m_pDeviceBox = new QComboBox(this);
    m_pDeviceBox->setMinimumHeight(BOX_MIN_HEIGHT);

    auto *pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pChannelBox);
    pLayout->addWidget(m_pDeviceBox);
}

void CWgDevSel::SetDevList(const QList<quint32> &lstDevIDs)
{
    // Clearing and filling would otherwise run the slots on half-built contents. It also keeps the
    // connects at the end from piling up, which would run each slot several times after repeated
    // calls.
    disconnect(m_pChannelBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &CWgDevSel::slChannlChanged);
    disconnect(m_pDeviceBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &CWgDevSel::slDeviceChanged);

    m_pChannelBox->clear();
    m_pDeviceBox->clear();
    m_mapChannels.clear();
    m_pChannelBox->insertItem(0, GetMsgText(MSG_ALL_CHANNEL));
    for (quint32 nDevID : lstDevIDs) {
        // A device with several port names is entered under each of them; one without a port name
        // appears nowhere in the boxes.
        const QStringList lstPorts = GetDevicePortNames(nDevID);
        for (const QString &strPort : lstPorts)
            m_mapChannels[strPort].append(nDevID);
    }
    for (auto it = m_mapChannels.cbegin(); it != m_mapChannels.cend(); ++it) {
        const QString strRemarks = GetPortRemarks(it.key());
        m_pChannelBox->addItem(strRemarks.isEmpty() ? it.key() : strRemarks);
    }

    m_pChannelBox->setCurrentIndex(0);
    // With the signals disconnected nothing happens by itself, so the device box is filled by
    // hand, and the emit after it reports the result once.
    slChannlChanged();
    emit siCurrDevChanged(CurrentDeviceID());

    connect(m_pChannelBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CWgDevSel::slChannlChanged);
    connect(m_pDeviceBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CWgDevSel::slDeviceChanged);
}

void CWgDevSel::slChannlChanged()
{
    const int nIndex = m_pChannelBox->currentIndex();
    if (nIndex < 0)
        return;

    QList<quint32> lstDevIDs;
    if (nIndex == 0) {
        for (const QList<quint32> &lstChannel : qAsConst(m_mapChannels))
            lstDevIDs.append(lstChannel);
        // std::unique removes only neighbouring repeats, so the sort must come first: 7, 3, 7
        // becomes 3, 7, 7 and then 3, 7.
        std::sort(lstDevIDs.begin(), lstDevIDs.end());
        lstDevIDs.erase(std::unique(lstDevIDs.begin(), lstDevIDs.end()), lstDevIDs.end());
    } else {
        if (m_mapChannels.size() < nIndex) {
            qDebug() << "Invalid Channl Num:" << nIndex << m_mapChannels.size();
            return;
        }
        // Entry 0 stands for all channels, so box index 2 is the map's second key.
        lstDevIDs = (m_mapChannels.cbegin() + (nIndex - 1)).value();
    }

    m_pDeviceBox->clear();
    for (quint32 nDevID : qAsConst(lstDevIDs))
        m_pDeviceBox->addItem(GetDeviceName(nDevID), nDevID);
    m_pDeviceBox->setCurrentIndex(0);
}

void CWgDevSel::slDeviceChanged()
{
    emit siCurrDevChanged(CurrentDeviceID());
}

// With nothing selected the data is an invalid QVariant, and the result is 0.
quint32 CWgDevSel::CurrentDeviceID() const
{
    // The entry's own ID: a lookup by the shown name would give the first
    // device of that name for every entry that shares it.
    return m_pDeviceBox->currentData().toUInt();
}
