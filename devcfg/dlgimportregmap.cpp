#include "devcfg/dlgimportregmap.h"

#include "app/msgtable.h"
#include "devcfg/regmappreviewmodel.h"
#include "widgets/platform/kvradiobutton.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int MSG_IMPORT_MAP_TITLE = 1852;
constexpr int MSG_MAP_PASTED_ROWS = 1853;
constexpr int MSG_MAP_ADDR_BASE = 1784;
constexpr int MSG_MAP_APPEND = 1785;
constexpr int MSG_MAP_REPLACE_ALL = 1786;
constexpr int MSG_MAP_TO_ADD = 1793;
constexpr int MSG_MAP_TO_REPLACE = 1794;
constexpr int MSG_MAP_REFUSED = 1795;
constexpr int MSG_MAP_OVERLAPPING = 1796;
constexpr int MSG_MAP_TO_REMOVE = 1797;
constexpr int MSG_MAP_IGNORED = 1798;
constexpr int MSG_MAP_NO_DESCRIPTIONS = 1799;
constexpr int MSG_MAP_IMPORT = 1800;

// The base the user chose last, for the rest of the run.
int g_nMapAddrBase = 0;

// Widths of the preview's columns but the last, which takes the rest.
const int PreviewColumnWidths[] = {50, 80, 180, 110, 80, 80};

} // namespace

CDlgImportRegMap::CDlgImportRegMap(const CRegMapImport &objMap, const QString &strSource,
                                   const DEVICE_PARA_S &stDevice, const QList<DEVICE_DATA_PARA_S> &lstExisting,
                                   QWidget *pParent)
    : QDialog(pParent), m_objMap(objMap), m_stDevice(stDevice), m_lstExisting(lstExisting)
{
    BuildUI(strSource);
    slOptionsChanged();
}

void CDlgImportRegMap::BuildUI(const QString &strSource)
{
    setWindowTitle(GetMsgText(MSG_IMPORT_MAP_TITLE));
    setObjectName("dlgImportRegMap");
    setMinimumSize(860, 520);
    const bool bHost = m_stDevice.DeviceType == DEV_TYPE_HOST;

    auto *pSourceLabel = new QLabel(strSource.isEmpty() ? GetMsgText(MSG_MAP_PASTED_ROWS) : strSource, this);
    pSourceLabel->setObjectName("sourceLabel");
    pSourceLabel->setToolTip(strSource);
    pSourceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *pBaseLabel = new QLabel(GetMsgText(MSG_MAP_ADDR_BASE), this);
    m_pBaseBox = new QComboBox(this);
    m_pBaseBox->setObjectName("addrBaseBox");
    m_pBaseBox->addItems({QStringLiteral("0"), QStringLiteral("1")});
    m_pBaseBox->setCurrentIndex(g_nMapAddrBase == 1 ? 1 : 0);
    pBaseLabel->setVisible(!bHost);
    m_pBaseBox->setVisible(!bHost);

    // Sharing one parent makes the two buttons exclusive.
    auto *pModeBox = new QWidget(this);
    m_pAppendButton = new CKvRadioButton(GetMsgText(MSG_MAP_APPEND), pModeBox);
    m_pAppendButton->setObjectName("appendButton");
    m_pReplaceButton = new CKvRadioButton(GetMsgText(MSG_MAP_REPLACE_ALL), pModeBox);
    m_pReplaceButton->setObjectName("replaceButton");
    m_pAppendButton->setChecked(true);
    auto *pModeLayout = new QHBoxLayout(pModeBox);
    pModeLayout->setContentsMargins(0, 0, 0, 0);
    pModeLayout->setSpacing(20);
    pModeLayout->addWidget(m_pAppendButton);
    pModeLayout->addWidget(m_pReplaceButton);

    auto *pOptionLayout = new QHBoxLayout;
    pOptionLayout->setSpacing(10);
    pOptionLayout->addWidget(pBaseLabel);
    pOptionLayout->addWidget(m_pBaseBox);
    pOptionLayout->addSpacing(bHost ? 0 : 30);
    pOptionLayout->addWidget(pModeBox);
    pOptionLayout->addStretch(1);

    m_pSummaryLabel = new QLabel(this);
    m_pSummaryLabel->setObjectName("summaryLabel");
    m_pNoteLabel = new QLabel(this);
    m_pNoteLabel->setObjectName("noteLabel");
    m_pNoteLabel->setWordWrap(true);
    m_pNoteLabel->setStyleSheet("color: #8a4b00;");

    m_pModel = new CRegMapPreviewModel(this);
    m_pView = new QTableView(this);
    m_pView->setObjectName("previewView");
    m_pView->setModel(m_pModel);
    m_pView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pView->setWordWrap(false);
    m_pView->verticalHeader()->hide();
    m_pView->verticalHeader()->setDefaultSectionSize(26);
    for (int nColumn = 0; nColumn < int(std::size(PreviewColumnWidths)); ++nColumn)
        m_pView->setColumnWidth(nColumn, PreviewColumnWidths[nColumn]);
    m_pView->horizontalHeader()->setStretchLastSection(true);
    m_pView->setColumnHidden(CRegMapPreviewModel::COL_AREA, bHost);
    m_pView->setColumnHidden(CRegMapPreviewModel::COL_ADDRESS, bHost);

    m_pImportButton = new QPushButton(GetMsgText(MSG_MAP_IMPORT), this);
    m_pImportButton->setObjectName("greenButton");
    m_pImportButton->setFixedSize(120, 30);
    connect(m_pImportButton, &QPushButton::clicked, this, &QDialog::accept);
    auto *pCancelButton = new QPushButton(GetMsgText(MSG_CANCEL), this);
    pCancelButton->setObjectName("greenButton");
    pCancelButton->setFixedSize(120, 30);
    connect(pCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *pButtonLayout = new QHBoxLayout;
    pButtonLayout->setSpacing(50);
    pButtonLayout->addStretch(1);
    pButtonLayout->addWidget(m_pImportButton);
    pButtonLayout->addWidget(pCancelButton);
    pButtonLayout->addStretch(1);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(8);
    pLayout->setContentsMargins(8, 8, 8, 8);
    pLayout->addWidget(pSourceLabel);
    pLayout->addLayout(pOptionLayout);
    pLayout->addWidget(m_pSummaryLabel);
    pLayout->addWidget(m_pNoteLabel);
    pLayout->addWidget(m_pView, 1);
    pLayout->addLayout(pButtonLayout);

    connect(m_pBaseBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CDlgImportRegMap::slOptionsChanged);
    connect(m_pAppendButton, &QAbstractButton::toggled, this, &CDlgImportRegMap::slOptionsChanged);
}

bool CDlgImportRegMap::IsReplaceAll() const
{
    return m_pReplaceButton->isChecked();
}

void CDlgImportRegMap::slOptionsChanged()
{
    REGMAP_OPTIONS_S stOptions;
    stOptions.nDeviceType = int(m_stDevice.DeviceType);
    stOptions.nAddrOffset = m_stDevice.AddrOffset;
    stOptions.nAddrBase = m_pBaseBox->currentIndex();
    stOptions.bReplaceAll = IsReplaceAll();
    g_nMapAddrBase = stOptions.nAddrBase;
    m_stPlan = m_objMap.Plan(m_lstExisting, stOptions);
    m_pModel->SetPlan(m_stPlan, m_stDevice.AddrUIMode);

    QString strSummary = QString("%1 %2    %3 %4    %5 %6    %7 %8")
                             .arg(GetMsgText(MSG_MAP_TO_ADD))
                             .arg(m_stPlan.nAdded)
                             .arg(GetMsgText(MSG_MAP_TO_REPLACE))
                             .arg(m_stPlan.nReplaced)
                             .arg(GetMsgText(MSG_MAP_REFUSED))
                             .arg(m_stPlan.nRefused)
                             .arg(GetMsgText(MSG_MAP_OVERLAPPING))
                             .arg(m_stPlan.nOverlaps);
    if (stOptions.bReplaceAll)
        strSummary += QString("    %1 %2").arg(GetMsgText(MSG_MAP_TO_REMOVE)).arg(m_stPlan.nRemoved);
    m_pSummaryLabel->setText(strSummary);

    QStringList lstNotes;
    if (!m_stPlan.strError.isEmpty())
        lstNotes << m_stPlan.strError;
    if (!m_stPlan.lstIgnored.isEmpty())
        lstNotes << GetMsgText(MSG_MAP_IGNORED) + QLatin1Char(' ') + m_stPlan.lstIgnored.join(QStringLiteral(", "));
    if (m_stPlan.bDescriptions)
        lstNotes << GetMsgText(MSG_MAP_NO_DESCRIPTIONS);
    m_pNoteLabel->setText(lstNotes.join(QLatin1Char('\n')));
    m_pNoteLabel->setVisible(!lstNotes.isEmpty());
    m_pImportButton->setEnabled(m_stPlan.strError.isEmpty() && !m_stPlan.lstPoints.isEmpty());
}
