/*
 * Shows what importing a register map would do to a device and works it out again whenever an
 * option changes. BuildUI makes the widgets and connects them last; from then on a change of
 * encoding, notation, area rule or mode ends in slOptionsChanged, which gathers the options, asks
 * CRegMapImport for a plan and spreads it over the preview, the summary, the notes and the Import
 * button. m_objMap holds the map as read, m_stPlan the latest result. The device is not written
 * here: the caller takes GetPlan once the dialog is accepted.
 */
#include "devcfg/dlgimportregmap.h"

#include "app/msgtable.h"
#include "devcfg/regmapnotation.h"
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
constexpr int MSG_MAP_ENCODING = 1933;
constexpr int MSG_MAP_ADDRESSES = 1934;
// Base of a run of ids indexed by the notation: 1935 for Modicon, 1936 for from 0, 1937 for from
// 1. The run has to stay unbroken and in the order of the notation values.
constexpr int MSG_MAP_NOTATION_ITEMS = 1935;      // Modicon, from 0, from 1
constexpr int MSG_MAP_AREA_RULE = 1938;
constexpr int MSG_MAP_AREA_RULE_ITEMS = 1939;     // holding registers, by the read/write column
constexpr int MSG_MAP_NOTATION_STATED = 1941;     // one per notation
constexpr int MSG_MAP_EVERY_LINE_AREA = 1944;
constexpr int MSG_MAP_AREA_RULE_STATED = 1945;    // one per rule
constexpr int MSG_MAP_AREA_FROM_ADDRESS = 1947;
constexpr int MSG_MAP_AS_FOUND_ITEM = 1948;
constexpr int MSG_MAP_MODICON_FOR = 1949;
constexpr int MSG_MAP_FROM_0_ELSEWHERE = 1950;
constexpr int MSG_MAP_LINES_WITHOUT_AREA = 1951;
constexpr int MSG_MAP_CLAUSE_SEPARATOR = 1952;
constexpr int MSG_MAP_SENTENCE_END = 1953;

// The plain notation the user chose last, for the rest of the run.
int g_nMapPlainNotation = REGMAP_FROM_0;

// Widths of the preview's columns but the last, which takes the rest.
const int PreviewColumnWidths[] = {50, 80, 180, 110, 80, 80};

} // namespace

// The device and its points are const copies, so each plan is worked out against the same state
// while the dialog is open. BuildUI has to run first, as slOptionsChanged reads its boxes; the
// explicit call gives the first plan, because no signal is connected yet while BuildUI sets the
// boxes.
CDlgImportRegMap::CDlgImportRegMap(CRegMapImport objMap, const QString &strSource,
                                   const DEVICE_PARA_S &stDevice, const QList<DEVICE_DATA_PARA_S> &lstExisting,
                                   QWidget *pParent)
    : QDialog(pParent), m_objMap(std::move(objMap)), m_stDevice(stDevice), m_lstExisting(lstExisting)
{
    BuildUI(strSource);
    slOptionsChanged();
}

void CDlgImportRegMap::BuildUI(const QString &strSource)
{
    setWindowTitle(GetMsgText(MSG_IMPORT_MAP_TITLE));
    setObjectName("dlgImportRegMap");
    setMinimumSize(860, 520);
    // For a host the notation, area and address parts are made but hidden, so slOptionsChanged can
    // read the boxes for any device type.
    const bool bHost = m_stDevice.DeviceType == DEV_TYPE_HOST;

    auto *pSourceLabel = new QLabel(strSource.isEmpty() ? GetMsgText(MSG_MAP_PASTED_ROWS) : strSource, this);
    pSourceLabel->setObjectName("sourceLabel");
    pSourceLabel->setToolTip(strSource);
    pSourceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The encoding of a file (pasted rows are text already).
    auto *pEncodingLabel = new QLabel(GetMsgText(MSG_MAP_ENCODING), this);
    m_pEncodingBox = new QComboBox(this);
    m_pEncodingBox->setObjectName("encodingBox");
    for (int nEncoding = 0; nEncoding < REGMAP_ENCODING_NUM; ++nEncoding)
        m_pEncodingBox->addItem(CRegMapImport::EncodingName(nEncoding));
    // A negative encoding falls back to the first item. The box is filled for pasted rows too,
    // where it stays hidden.
    m_pEncodingBox->setCurrentIndex(qMax(m_objMap.Encoding(), 0));
    pEncodingLabel->setVisible(m_objMap.HasBytes());
    m_pEncodingBox->setVisible(m_objMap.HasBytes());

    auto *pNotationLabel = new QLabel(GetMsgText(MSG_MAP_ADDRESSES), this);
    m_pNotationBox = new QComboBox(this);
    m_pNotationBox->setObjectName("notationBox");
    for (int nNotation = 0; nNotation < REGMAP_NOTATION_NUM; ++nNotation)
        m_pNotationBox->addItem(GetMsgText(MSG_MAP_NOTATION_ITEMS + nNotation));
    // Some areas in the Modicon notation and some not: that, as a choice of its own.
    const int nFound = m_objMap.FoundNotation();
    // The extra item gets the index after the plain ones, and slOptionsChanged compares that index
    // with REGMAP_AS_FOUND, so the constant has to equal REGMAP_NOTATION_NUM.
    if (nFound == REGMAP_AS_FOUND)
        m_pNotationBox->addItem(GetMsgText(MSG_MAP_AS_FOUND_ITEM));
    // A map found as from 0 opens with the plain notation used last: if from 1 was chosen in an
    // earlier import, this one starts at from 1 too. Any other finding is taken as it is.
    m_pNotationBox->setCurrentIndex(nFound == REGMAP_FROM_0 ? g_nMapPlainNotation : nFound);
    auto *pAreaRuleLabel = new QLabel(GetMsgText(MSG_MAP_AREA_RULE), this);
    m_pAreaRuleBox = new QComboBox(this);
    m_pAreaRuleBox->setObjectName("areaRuleBox");
    for (int nRule = 0; nRule < REGMAP_AREA_RULE_NUM; ++nRule)
        m_pAreaRuleBox->addItem(GetMsgText(MSG_MAP_AREA_RULE_ITEMS + nRule));
    for (QWidget *pWidget : std::initializer_list<QWidget *>{pNotationLabel, m_pNotationBox})
        pWidget->setVisible(!bHost);
    for (QWidget *pWidget : std::initializer_list<QWidget *>{pAreaRuleLabel, m_pAreaRuleBox})
        pWidget->setVisible(!bHost && m_objMap.HasLinesWithoutArea());

    auto *pReadLayout = new QHBoxLayout;
    pReadLayout->setSpacing(10);
    pReadLayout->addWidget(pEncodingLabel);
    pReadLayout->addWidget(m_pEncodingBox);
    // Hidden boxes take no room in the layout, so the gap after them is dropped too.
    pReadLayout->addSpacing(m_objMap.HasBytes() ? 20 : 0);
    pReadLayout->addWidget(pNotationLabel);
    pReadLayout->addWidget(m_pNotationBox);
    pReadLayout->addSpacing(20);
    pReadLayout->addWidget(pAreaRuleLabel);
    pReadLayout->addWidget(m_pAreaRuleBox);
    pReadLayout->addStretch(1);

    m_pNotationLabel = new QLabel(this);
    m_pNotationLabel->setObjectName("notationLabel");
    m_pNotationLabel->setWordWrap(true);
    m_pNotationLabel->setVisible(!bHost);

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
    // The model is set before the widths below, as the view has no columns to size or hide until
    // then.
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
    pLayout->addLayout(pReadLayout);
    pLayout->addLayout(pOptionLayout);
    pLayout->addWidget(m_pNotationLabel);
    pLayout->addWidget(m_pSummaryLabel);
    pLayout->addWidget(m_pNoteLabel);
    pLayout->addWidget(m_pView, 1);
    pLayout->addLayout(pButtonLayout);

    // Connected last, after the boxes have their start index. Adding the first item or setting an
    // index sends the signal, and slOptionsChanged would then run while the labels and the model
    // are not made yet.
    connect(m_pEncodingBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDlgImportRegMap::slEncodingChanged);
    connect(m_pNotationBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDlgImportRegMap::slOptionsChanged);
    connect(m_pAreaRuleBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CDlgImportRegMap::slOptionsChanged);
    // The two buttons exclude each other, so a switch either way toggles this one exactly once.
    // Connecting the other as well would work out each plan twice.
    connect(m_pAppendButton, &QAbstractButton::toggled, this, &CDlgImportRegMap::slOptionsChanged);
}

bool CDlgImportRegMap::IsReplaceAll() const
{
    return m_pReplaceButton->isChecked();
}

// Reading again comes first, because the plan, the notes and the notation line are all taken from
// m_objMap.
void CDlgImportRegMap::slEncodingChanged()
{
    // The file read again; the notation found may differ with the text.
    m_objMap.Reread(m_pEncodingBox->currentIndex());
    slOptionsChanged();
}

// Builds one sentence from two parts, the notation and the area rule, with the separator between
// them and the end mark after. It looks at m_objMap as well as the options.
QString CDlgImportRegMap::NotationText(const REGMAP_OPTIONS_S &stOptions) const
{
    const QString strAnd = GetMsgText(MSG_MAP_CLAUSE_SEPARATOR);
    QString strNotation;
    // Mixed notations need a branch of their own: as index 3 the value would give 1941 + 3 = 1944,
    // the id of another message. From 0 gives 1942.
    if (stOptions.nNotation == REGMAP_AS_FOUND) {
        QStringList lstAreas;
        // MAP_NO_BLOCK stands in this list for the lines that name no area, so it gets a text of
        // its own instead of an area name.
        for (int nArea : m_objMap.ModiconAreas())
            lstAreas << (nArea == MAP_NO_BLOCK ? GetMsgText(MSG_MAP_LINES_WITHOUT_AREA) : MapAreaText(quint16(nArea)));
        strNotation = GetMsgText(MSG_MAP_MODICON_FOR) + QLatin1Char(' ') + lstAreas.join(QStringLiteral(", ")) + strAnd
                      + GetMsgText(MSG_MAP_FROM_0_ELSEWHERE);
    } else {
        strNotation = GetMsgText(MSG_MAP_NOTATION_STATED + stOptions.nNotation);
    }
    QString strArea;
    const QString strRule = GetMsgText(MSG_MAP_AREA_RULE_STATED + stOptions.nAreaRule);
    // Three cases: no line lacks an area; some do, but their addresses are read as Modicon; or the
    // rule alone decides. A Modicon address such as 40001 carries its area in the leading digit,
    // so there the address is named first and the rule after it.
    if (!m_objMap.HasLinesWithoutArea())
        strArea = GetMsgText(MSG_MAP_EVERY_LINE_AREA);
    else if (stOptions.nNotation == REGMAP_MODICON
             || (stOptions.nNotation == REGMAP_AS_FOUND && m_objMap.ModiconAreas().contains(MAP_NO_BLOCK)))
        strArea = GetMsgText(MSG_MAP_AREA_FROM_ADDRESS) + QLatin1Char(' ') + strRule;
    else
        strArea = GetMsgText(MSG_MAP_LINES_WITHOUT_AREA) + QStringLiteral(": ") + strRule;
    return strNotation + strAnd + strArea + GetMsgText(MSG_MAP_SENTENCE_END);
}

void CDlgImportRegMap::slOptionsChanged()
{
    REGMAP_OPTIONS_S stOptions;
    stOptions.nDeviceType = int(m_stDevice.DeviceType);
    stOptions.nAddrOffset = m_stDevice.AddrOffset;
    // Box indexes serve directly as notation and rule values, so the items have to keep the order
    // of those constants.
    stOptions.nNotation = m_pNotationBox->currentIndex();
    stOptions.nAreaRule = m_pAreaRuleBox->currentIndex();
    stOptions.bReplaceAll = IsReplaceAll();
    // Modicon and mixed notations leave the remembered value alone, so the last plain choice
    // outlives them.
    if (stOptions.nNotation == REGMAP_FROM_0 || stOptions.nNotation == REGMAP_FROM_1)
        g_nMapPlainNotation = stOptions.nNotation;
    m_pNotationLabel->setText(NotationText(stOptions));
    // A file read again in an encoding that gives no map shows why.
    m_stPlan = m_objMap.Error().isEmpty() ? m_objMap.Plan(m_lstExisting, stOptions) : REGMAP_PLAN_S();
    // An empty plan goes to the model too, so the lines of an earlier reading do not stay on view
    // next to an error.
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
    // Points are removed only when the map takes the place of the device's own, so the count is
    // left out when appending.
    if (stOptions.bReplaceAll)
        strSummary += QString("    %1 %2").arg(GetMsgText(MSG_MAP_TO_REMOVE)).arg(m_stPlan.nRemoved);
    m_pSummaryLabel->setText(strSummary);

    QStringList lstNotes;
    if (!m_objMap.Error().isEmpty())
        lstNotes << m_objMap.Error();
    if (!m_stPlan.strError.isEmpty())
        lstNotes << m_stPlan.strError;
    if (!m_stPlan.lstIgnored.isEmpty())
        lstNotes << GetMsgText(MSG_MAP_IGNORED) + QLatin1Char(' ') + m_stPlan.lstIgnored.join(QStringLiteral(", "));
    if (m_stPlan.bDescriptions)
        lstNotes << GetMsgText(MSG_MAP_NO_DESCRIPTIONS);
    m_pNoteLabel->setText(CRegMapImport::Shortened(lstNotes.join(QLatin1Char('\n'))));
    m_pNoteLabel->setVisible(!lstNotes.isEmpty());
    // Needs a map read without error, a plan without error and at least one point. With
    // replace-all this also keeps a map that yields no points from being imported over the present
    // ones.
    m_pImportButton->setEnabled(m_objMap.Error().isEmpty() && m_stPlan.strError.isEmpty()
                                && !m_stPlan.lstPoints.isEmpty());
}
