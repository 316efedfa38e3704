/*
 * Edits the MQTT links, their publication and subscription topics, and the fields and data points
 * of a publication. Changes go to the configuration store as they are made: a handler fetches the
 * current record, changes it, and writes it back, so there is no OK or Cancel step. Two pieces of
 * state steer the handlers: the selected link, which is known only by the background of its row,
 * and the open topic, held in m_nCurrTopicID and m_bCurrTopicIsPub. OpenTopic() sets the latter
 * and swaps the link page for the topic page. Connecting is left to the core services by signal,
 * and the button follows their state reports in slLinkState().
 */
#include "services/dlgmqttparamgr.h"

#include "app/enumlabel.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "comm/runtimerecords.h"
#include "devcfg/dlgenumselect.h"
#include "devcfg/dlgmultidatasel.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/mqttstore.h"
#include "services/corefunc.h"
#include "services/mqttdlgrules.h"
#include "services/mqttpswdelegate.h"
#include "widgets/kvtablewidget.h"
#include "widgets/switchbutton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Title for columns whose title is not seen: the hidden ID columns, and the link list, whose whole
// header is hidden.
constexpr int MSG_NO_TITLE = 1;
constexpr int MSG_VALUE = 114;
constexpr int MSG_INTERVAL = 136;
constexpr int MSG_ARGUMENTS = 139;
constexpr int MSG_CTRL = 171;
constexpr int MSG_ADD_DEVICE = 469;
constexpr int MSG_DEL_DEVICE = 476;
constexpr int MSG_SELECT_MQTT_DATA = 666;
constexpr int MSG_PUB_TOPIC = 766;
constexpr int MSG_SUB_TOPIC = 767;
constexpr int MSG_ADD_PUB_TOPIC = 790;
constexpr int MSG_DEL_PUB_TOPIC = 791;
constexpr int MSG_ADD_SUB_TOPIC = 792;
constexpr int MSG_DEL_SUB_TOPIC = 793;
constexpr int MSG_RETAIN = 795;
constexpr int MSG_FORMAT = 796;
constexpr int MSG_SEL_VERSION = 797;
constexpr int MSG_SEL_QOS = 801;
constexpr int MSG_SEL_FORMAT = 804;
constexpr int MSG_FIELD_NAME = 805;
constexpr int MSG_FIELD_TYPE = 806;
constexpr int MSG_ADD_FIELD = 807;
constexpr int MSG_DEL_FIELDS = 808;
constexpr int MSG_SEL_FIELD_TYPE = 812;

// Keys of the value lists. The same key has to go to GetEnumName() for the cell and to
// ChooseEnum() for the dialog, or the cell would show a name from another list.
constexpr int ENUM_MQTT_VERSION = 9;
constexpr int ENUM_MQTT_QOS = 10;
constexpr int ENUM_MQTT_FIELD_TYPE = 11;
constexpr int ENUM_MQTT_FORMAT = 12;

// Most data points one publication topic carries.
constexpr int MAX_TOPIC_DATAS = 400;
// Master, slave and host devices alike.
constexpr int ALL_DEVICE_TYPES = 7;

// Background of the selected link and of the Edit cells in the topic lists. CurrentLinkID() tests
// only whether a link's name cell has a brush at all, so the colour itself can be changed freely.
const QColor MARK_COLOR(0, 255, 255);

// Rows of the link parameter table.
enum LINK_PARA_ROW_EN {
    // The values are row numbers of the table and also indexes into LINK_ROW_LABELS, so a new row
    // needs its label at the same position.
    LINK_ROW_CLIENT_ID = 0,
    LINK_ROW_HOST,
    LINK_ROW_PORT,
    LINK_ROW_USER,
    LINK_ROW_PASSWORD,
    LINK_ROW_VERSION,
    LINK_ROW_KEEPALIVE,
    LINK_ROW_CLEAN_SESSION,
    LINK_ROW_COUNT
};

// Rows of the topic parameter table: 0 to 4 publication, 5 to 7 subscription.
enum TOPIC_PARA_ROW_EN {
    TOPIC_ROW_PERIOD = 0,
    TOPIC_ROW_PUB_QOS,
    TOPIC_ROW_ZIP,
    TOPIC_ROW_RETAIN,
    TOPIC_ROW_PUB_FORMAT,
    TOPIC_ROW_SUB_QOS,
    TOPIC_ROW_UNZIP,
    TOPIC_ROW_SUB_FORMAT,
    TOPIC_ROW_COUNT
};
// OpenTopic() shows the rows on one side of this limit and hides those on the other. Publication
// rows therefore have to stay together before it and subscription rows from it on.
constexpr int FIRST_SUB_ROW = TOPIC_ROW_SUB_QOS;

// A width of 0 makes SetUpTable() hide the column. Column 1 carries the link's ID this way, and
// the handlers read it back with ItemID().
const TBL_COLUMN_CFG_S LINK_COLUMNS[] = {
    {0, 200, false, false, MSG_NO_TITLE},
    {1, 0, false, false, MSG_NO_TITLE},
};
const TBL_COLUMN_CFG_S PARA_COLUMNS[] = {
    {0, 150, false, false, MSG_ARGUMENTS},
    {1, 150, false, false, MSG_VALUE},
};
// Column 0 is the name with its check box, column 1 the Edit cell that opens the topic, and hidden
// column 2 the topic's ID. The subscription table uses the same layout, which lets both share
// AddTopicRow(), RenameTopic(), OpenTopic() and RemoveCheckedTopics().
const TBL_COLUMN_CFG_S PUB_TOPIC_COLUMNS[] = {
    {0, 150, false, false, MSG_PUB_TOPIC},
    {1, 50, false, false, MSG_CTRL},
    {2, 0, false, false, MSG_NO_TITLE},
};
const TBL_COLUMN_CFG_S SUB_TOPIC_COLUMNS[] = {
    {0, 150, false, false, MSG_SUB_TOPIC},
    {1, 50, false, false, MSG_CTRL},
    {2, 0, false, false, MSG_NO_TITLE},
};
// Here the hidden ID comes first, in column 0, and the check box for deleting sits in the name
// column, column 2.
const TBL_COLUMN_CFG_S FIELD_COLUMNS[] = {
    {0, 0, false, false, MSG_NO_TITLE},
    {1, 100, false, false, MSG_FIELD_TYPE},
    {2, 150, false, false, MSG_FIELD_NAME},
    {3, 100, false, false, MSG_VALUE},
};
const TBL_COLUMN_CFG_S TOPIC_DATA_COLUMNS[] = {
    {0, 120, false, false, MSG_DEVICE},
    {1, 120, false, false, MSG_DATA},
};

// Labels of the link parameter rows: a message, or a plain text when 0.
const int LINK_ROW_LABELS[LINK_ROW_COUNT] = {768, 769, 770, 771, 772, 773, 774, 775};
// A non-null pText is used as it stands and nMsgID is then ignored; with a null pText the message
// is looked up.
struct TOPIC_ROW_LABEL_S
{
    int nMsgID;
    const char *pText;
};
const TOPIC_ROW_LABEL_S TOPIC_ROW_LABELS[TOPIC_ROW_COUNT] = {
    {MSG_INTERVAL, nullptr}, {0, "Qos"}, {0, "Zip"},   {MSG_RETAIN, nullptr},
    {MSG_FORMAT, nullptr},   {0, "Qos"}, {0, "Unzip"}, {MSG_FORMAT, nullptr},
};

// None of the three flag sets contains ItemIsSelectable, so the view's own selection does not mark
// these cells. The selected link is marked by a background brush instead. ItemIsEnabled stays in
// all of them, as a disabled cell would not report a double-click.
constexpr Qt::ItemFlags SHOWN_ONLY = Qt::ItemIsEnabled;
constexpr Qt::ItemFlags EDITABLE = Qt::ItemIsEnabled | Qt::ItemIsEditable;
constexpr Qt::ItemFlags EDIT_AND_CHECK = Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable;

// The item belongs to nobody until the caller hands it to setItem(), after which the table deletes
// it.
QTableWidgetItem *NewItem(const QString &strText, Qt::ItemFlags enFlags)
{
    auto *pItem = new QTableWidgetItem(strText);
    pItem->setFlags(enFlags);
    pItem->setTextAlignment(Qt::AlignCenter);
    return pItem;
}

QTableWidgetItem *NewCheckableItem(const QString &strText)
{
    QTableWidgetItem *pItem = NewItem(strText, EDIT_AND_CHECK);
    // Needed for the box to appear: the flag alone only permits ticking, and a cell without a
    // check state is drawn without a box.
    pItem->setCheckState(Qt::Unchecked);
    return pItem;
}

// Returns 0 for a missing cell and for text that is not a number. CurrentLinkID() uses the same 0
// for no link, so callers can test one value.
quint32 ItemID(const QTableWidget *pTable, int nRow, int nColumn)
{
    const QTableWidgetItem *pItem = pTable->item(nRow, nColumn);
    return pItem != nullptr ? pItem->text().toUInt() : 0;
}

QString ItemText(const QTableWidget *pTable, int nRow, int nColumn)
{
    const QTableWidgetItem *pItem = pTable->item(nRow, nColumn);
    return pItem != nullptr ? pItem->text() : QString();
}

// The minimum width is the sum of the column widths plus 20 pixels, with the vertical scroll bar
// always present. For the publication topics that is 150 + 50 + 0 + 20 = 220. Columns of width 0
// add nothing and are hidden at the end, once InitColumns() has set the columns up.
void SetUpTable(CKvTableWidget *pTable, const TBL_COLUMN_CFG_S *pColumns, int nCount)
{
    pTable->InitColumns(pColumns, nCount);
    pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    int nWidth = 0;
    for (int i = 0; i < nCount; ++i)
        nWidth += pColumns[i].nWidth;
    pTable->setMinimumWidth(nWidth + 20);
    for (int i = 0; i < nCount; ++i)
        pTable->setColumnHidden(pColumns[i].nColumn, pColumns[i].nWidth == 0);
}

QVBoxLayout *NewColumnBox(QWidget *pOwner)
{
    auto *pBox = new QVBoxLayout(pOwner);
    pBox->setSpacing(5);
    pBox->setContentsMargins(0, 0, 0, 0);
    return pBox;
}

QHBoxLayout *NewRowBox(QWidget *pOwner)
{
    auto *pRow = new QHBoxLayout(pOwner);
    pRow->setSpacing(5);
    pRow->setContentsMargins(0, 0, 0, 0);
    return pRow;
}

} // namespace

CDlgMqttParaMgr::CDlgMqttParaMgr(QWidget *pParent) : QDialog(pParent)
{
    BuildUI();
    m_pTopicPage->hide();
    connect(m_pConnectBtn, &QPushButton::clicked, this, &CDlgMqttParaMgr::slConnect);
    // Automatic connections: queued, as the services run in a thread of their own.
    CCoreFunc *pCore = CCoreFunc::GetInstance();
    // These connections must exist before the rows are added below. AddLinkRow() selects the first
    // link, and SelectLink() emits siCallLinkState at once; connected later, that request would be
    // lost and the button would stay on its default state.
    connect(this, &CDlgMqttParaMgr::siLinkConnect, pCore, &CCoreFunc::slConnectMqtt);
    connect(this, &CDlgMqttParaMgr::siCallLinkState, pCore, &CCoreFunc::slMqttLinkStateReport);
    connect(this, &CDlgMqttParaMgr::siDelLink, pCore, &CCoreFunc::slMqttLinkDel);
    connect(pCore, &CCoreFunc::siMqttLinkState, this, &CDlgMqttParaMgr::slLinkState);
    // The first row added is selected, which asks for its link's state.
    m_pLinkTable->setRowCount(0);
    QList<MQTT_LINK_PARA_S> lstLinks;
    GetMqttLinkCfgs(lstLinks);
    for (const MQTT_LINK_PARA_S &stLink : qAsConst(lstLinks))
        AddLinkRow(stLink);
}

// The list panel and both pages sit side by side in one layout, and moving between pages is done
// by hiding and showing them. The constructor hides the topic page, so the dialog opens on the
// links.
void CDlgMqttParaMgr::BuildUI()
{
    setWindowTitle(QStringLiteral("MQTT"));
    setModal(true);
    setMinimumSize(1024, 600);
    auto *pMainBox = new QHBoxLayout(this);
    pMainBox->setSpacing(0);
    pMainBox->setContentsMargins(5, 5, 5, 5);
    pMainBox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pLinkListPanel = BuildLinkListPanel();
    m_pLinkPage = BuildLinkPage();
    m_pTopicPage = BuildTopicPage();
    pMainBox->addWidget(m_pLinkListPanel);
    pMainBox->addWidget(m_pLinkPage);
    pMainBox->addWidget(m_pTopicPage);
}

// Each pair is a message ID and an icon path, and the message serves as both label and tool tip.
// Actions keep the order of the list, which NewListColumn() relies on when it connects them by
// position.
QToolBar *CDlgMqttParaMgr::NewToolBar(const QList<QPair<int, const char *>> &lstActions)
{
    auto *pBar = new QToolBar(this);
    pBar->setIconSize(QSize(30, 30));
    pBar->setStyleSheet(QStringLiteral("QToolBar { spacing: 5px; }"));
    for (const auto &stAction : lstActions)
        pBar->addAction(QIcon(QString::fromLatin1(stAction.second)), GetMsgText(stAction.first))
            ->setToolTip(GetMsgText(stAction.first));
    return pBar;
}

// Builds a tool bar above a table and connects both to the slots named in stSpec. Action 0 is the
// add button and action 1 the delete button, as listed just above. The click and edit slots may be
// null, in which case the table is left unconnected for that event; the data point list uses this.
CDlgMqttParaMgr::LIST_COLUMN_S CDlgMqttParaMgr::NewListColumn(QWidget *pColumn, const LIST_COLUMN_SPEC_S &stSpec)
{
    QVBoxLayout *pBox = NewColumnBox(pColumn);
    QToolBar *pBar = NewToolBar({{stSpec.nAddMsg, ":/img/add"}, {stSpec.nDelMsg, ":/img/clear"}});
    connect(pBar->actions().at(0), &QAction::triggered, this, stSpec.pAdd);
    connect(pBar->actions().at(1), &QAction::triggered, this, stSpec.pDel);
    auto *pTable = new CKvTableWidget(pColumn);
    pTable->setObjectName(QString::fromLatin1(stSpec.pName));
    SetUpTable(pTable, stSpec.pColumns, stSpec.nColumns);
    if (stSpec.pClicked != nullptr)
        connect(pTable, &QTableWidget::cellClicked, this, stSpec.pClicked);
    if (stSpec.pEdited != nullptr)
        connect(pTable, &CKvTableWidget::siCellEdited, this, stSpec.pEdited);
    pBox->addWidget(pBar);
    pBox->addWidget(pTable);
    return {pBar, pTable};
}

SwitchButton *CDlgMqttParaMgr::NewSwitch()
{
    auto *pSwitch = new SwitchButton(this);
    pSwitch->setButtonStyle(SwitchButton::ButtonStyle_Rect);
    pSwitch->setShowText(true);
    pSwitch->setReadOnly(false);
    return pSwitch;
}

QWidget *CDlgMqttParaMgr::BuildLinkListPanel()
{
    auto *pPanel = new QWidget(this);
    m_pLinkTable = NewListColumn(pPanel, {MSG_ADD_DEVICE, MSG_DEL_DEVICE, &CDlgMqttParaMgr::slAddLink,
                                          &CDlgMqttParaMgr::slDelLink, "mqttLinkTable", LINK_COLUMNS,
                                          int(std::size(LINK_COLUMNS)), &CDlgMqttParaMgr::slLinkListClicked,
                                          &CDlgMqttParaMgr::slLinkListEdited})
                       .pTable;
    m_pLinkTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pLinkTable->verticalHeader()->setDefaultSectionSize(40);
    m_pLinkTable->setIconSize(QSize(30, 30));
    m_pLinkTable->horizontalHeader()->setHidden(true);
    // The link list's minimum is 200 + 20 = 220 pixels, so the panel is fixed at 240 and the pages
    // get the rest of the dialog.
    pPanel->setFixedWidth(m_pLinkTable->minimumWidth() + 20);
    return pPanel;
}

// Builds the parameters of the selected link with the connect button above them, and the two topic
// lists beside them. Value cells are created once here and only refilled later, so ShowLink() can
// rely on their being there.
QWidget *CDlgMqttParaMgr::BuildLinkPage()
{
    auto *pPage = new QWidget(this);
    QHBoxLayout *pRow = NewRowBox(pPage);

    auto *pParaColumn = new QWidget(pPage);
    QVBoxLayout *pParaBox = NewColumnBox(pParaColumn);
    m_pConnectBtn = new QPushButton(GetMsgText(MSG_CONNECT), pParaColumn);
    m_pConnectBtn->setObjectName(QStringLiteral("checkedButton"));
    m_pConnectBtn->setFixedHeight(35);
    m_pConnectBtn->setCheckable(true);
    m_pConnectBtn->setChecked(false);
    m_pLinkParaTable = new CKvTableWidget(pParaColumn);
    m_pLinkParaTable->setObjectName(QStringLiteral("mqttLinkParaTable"));
    SetUpTable(m_pLinkParaTable, PARA_COLUMNS, int(std::size(PARA_COLUMNS)));
    m_pLinkParaTable->setRowCount(LINK_ROW_COUNT);
    for (int nRow = 0; nRow < LINK_ROW_COUNT; ++nRow) {
        QTableWidgetItem *pLabel = NewItem(GetMsgText(LINK_ROW_LABELS[nRow]), SHOWN_ONLY);
        pLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_pLinkParaTable->setItem(nRow, 0, pLabel);
        // The clean session row gets no value item, because a switch is placed in that cell
        // further down.
        if (nRow != LINK_ROW_CLEAN_SESSION) {
            // The version is chosen from a list on a double-click, so its cell must not open a
            // text editor.
            const bool bEditable = nRow != LINK_ROW_VERSION;
            m_pLinkParaTable->setItem(nRow, 1, NewItem(QString(), bEditable ? EDITABLE : SHOWN_ONLY));
        }
    }
    auto *pPswDelegate = new CMqttPswDelegate(m_pLinkParaTable);
    m_pLinkParaTable->setItemDelegateForRow(LINK_ROW_PASSWORD, pPswDelegate);
    // The password row has a delegate of its own. Passing its signal on as the table's
    // siCellEdited makes a password edit reach slLinkParaListEdited() by the same way as the other
    // cells.
    connect(pPswDelegate, &CTblItemDelegate::cellEditingFinished, m_pLinkParaTable, &CKvTableWidget::siCellEdited);
    m_pCleanSwitch = NewSwitch();
    m_pLinkParaTable->setCellWidget(LINK_ROW_CLEAN_SESSION, 1, m_pCleanSwitch);
    // Disabled until a link is selected; from then on ShowConnectState() decides.
    m_pLinkParaTable->setEnabled(false);
    connect(m_pLinkParaTable, &QTableWidget::cellDoubleClicked, this, &CDlgMqttParaMgr::slLinkParaListDClicked);
    // The slot takes no arguments, so the row and column of the edit are dropped. It reads the
    // whole table back, which is also why the switch below can share it.
    connect(m_pLinkParaTable, &CKvTableWidget::siCellEdited, this, &CDlgMqttParaMgr::slLinkParaListEdited);
    connect(m_pCleanSwitch, &SwitchButton::siClicked, this, &CDlgMqttParaMgr::slLinkParaListEdited);
    pParaBox->addWidget(m_pConnectBtn);
    pParaBox->addWidget(m_pLinkParaTable);

    auto *pPubColumn = new QWidget(pPage);
    m_pPubTopicTable =
        NewListColumn(pPubColumn, {MSG_ADD_PUB_TOPIC, MSG_DEL_PUB_TOPIC, &CDlgMqttParaMgr::slAddPubTopic,
                                   &CDlgMqttParaMgr::slDelPubTopic, "mqttPubTopicTable", PUB_TOPIC_COLUMNS,
                                   int(std::size(PUB_TOPIC_COLUMNS)), &CDlgMqttParaMgr::slPubTopicListClicked,
                                   &CDlgMqttParaMgr::slPubTopicListEdited})
            .pTable;

    auto *pSubColumn = new QWidget(pPage);
    m_pSubTopicTable =
        NewListColumn(pSubColumn, {MSG_ADD_SUB_TOPIC, MSG_DEL_SUB_TOPIC, &CDlgMqttParaMgr::slAddSubTopic,
                                   &CDlgMqttParaMgr::slDelSubTopic, "mqttSubTopicTable", SUB_TOPIC_COLUMNS,
                                   int(std::size(SUB_TOPIC_COLUMNS)), &CDlgMqttParaMgr::slSubTopicListClicked,
                                   &CDlgMqttParaMgr::slSubTopicListEdited})
            .pTable;

    pRow->addWidget(pParaColumn);
    pRow->addWidget(pPubColumn);
    pRow->addWidget(pSubColumn);
    return pPage;
}

// One parameter table holds the rows of both topic kinds, and OpenTopic() hides those that do not
// apply. The field and data columns concern publications only, so their tool bars are kept as
// members to be hidden together with the tables.
QWidget *CDlgMqttParaMgr::BuildTopicPage()
{
    auto *pPage = new QWidget(this);
    QHBoxLayout *pRow = NewRowBox(pPage);

    auto *pParaColumn = new QWidget(pPage);
    QVBoxLayout *pParaBox = NewColumnBox(pParaColumn);
    auto *pHeader = new QHBoxLayout;
    pHeader->setSpacing(10);
    pHeader->setContentsMargins(0, 0, 0, 0);
    pHeader->setAlignment(Qt::AlignVCenter);
    auto *pBackBtn = new QPushButton(QIcon(QStringLiteral(":/img/left")), QString(), pParaColumn);
    pBackBtn->setObjectName(QStringLiteral("picBtn"));
    pBackBtn->setFixedSize(30, 30);
    connect(pBackBtn, &QPushButton::clicked, this, &CDlgMqttParaMgr::slRetLinkPage);
    m_pTopicTitle = new QLabel(pParaColumn);
    m_pTopicTitle->setObjectName(QStringLiteral("mqttTopicTitle"));
    m_pTopicTitle->setFixedHeight(35);
    m_pTopicTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pHeader->addWidget(pBackBtn);
    pHeader->addWidget(m_pTopicTitle, 1);
    m_pTopicParaTable = new CKvTableWidget(pParaColumn);
    m_pTopicParaTable->setObjectName(QStringLiteral("mqttTopicParaTable"));
    SetUpTable(m_pTopicParaTable, PARA_COLUMNS, int(std::size(PARA_COLUMNS)));
    m_pTopicParaTable->setRowCount(TOPIC_ROW_COUNT);
    for (int nRow = 0; nRow < TOPIC_ROW_COUNT; ++nRow) {
        const TOPIC_ROW_LABEL_S &stLabel = TOPIC_ROW_LABELS[nRow];
        const QString strLabel = stLabel.pText != nullptr ? QString::fromLatin1(stLabel.pText)
                                                          : GetMsgText(stLabel.nMsgID);
        QTableWidgetItem *pLabel = NewItem(strLabel, SHOWN_ONLY);
        pLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_pTopicParaTable->setItem(nRow, 0, pLabel);
        // Only the period is typed. QoS and format cells are read-only because
        // slTopicParaListDClicked() offers their values in a dialog, and the remaining rows get
        // switches instead of items.
        if (nRow == TOPIC_ROW_PERIOD)
            m_pTopicParaTable->setItem(nRow, 1, NewItem(QString(), EDITABLE));
        else if (nRow == TOPIC_ROW_PUB_QOS || nRow == TOPIC_ROW_PUB_FORMAT || nRow == TOPIC_ROW_SUB_QOS
                 || nRow == TOPIC_ROW_SUB_FORMAT)
            m_pTopicParaTable->setItem(nRow, 1, NewItem(QString(), SHOWN_ONLY));
    }
    m_pZipSwitch = NewSwitch();
    m_pRetainSwitch = NewSwitch();
    m_pUnzipSwitch = NewSwitch();
    m_pTopicParaTable->setCellWidget(TOPIC_ROW_ZIP, 1, m_pZipSwitch);
    m_pTopicParaTable->setCellWidget(TOPIC_ROW_RETAIN, 1, m_pRetainSwitch);
    m_pTopicParaTable->setCellWidget(TOPIC_ROW_UNZIP, 1, m_pUnzipSwitch);
    for (SwitchButton *pSwitch : {m_pZipSwitch, m_pRetainSwitch, m_pUnzipSwitch})
        connect(pSwitch, &SwitchButton::siClicked, this, &CDlgMqttParaMgr::slTopicParaListEdited);
    connect(m_pTopicParaTable, &QTableWidget::cellDoubleClicked, this, &CDlgMqttParaMgr::slTopicParaListDClicked);
    connect(m_pTopicParaTable, &CKvTableWidget::siCellEdited, this, &CDlgMqttParaMgr::slTopicParaListEdited);
    pParaBox->addLayout(pHeader);
    pParaBox->addWidget(m_pTopicParaTable);
    pParaBox->setAlignment(Qt::AlignLeft);

    auto *pFieldColumn = new QWidget(pPage);
    const LIST_COLUMN_S stFields =
        NewListColumn(pFieldColumn, {MSG_ADD_FIELD, MSG_DEL_FIELDS, &CDlgMqttParaMgr::slAddSelfFlag,
                                     &CDlgMqttParaMgr::slDelSelfFlag, "mqttFieldTable", FIELD_COLUMNS,
                                     int(std::size(FIELD_COLUMNS)), &CDlgMqttParaMgr::slSelfFlagsListClicked,
                                     &CDlgMqttParaMgr::slSelfFlagsListEdited});
    m_pSelfFlagBar = stFields.pBar;
    m_pSelfFlagTable = stFields.pTable;

    auto *pDataColumn = new QWidget(pPage);
    // The two null slots mean that clicks and edits in this list start nothing. Its rows are only
    // ticked, and the check marks are read when the delete button is pressed.
    const LIST_COLUMN_S stData = NewListColumn(
        pDataColumn, {MSG_ADD_DEVICE, MSG_DEL_DEVICE, &CDlgMqttParaMgr::slAddDeviceData,
                      &CDlgMqttParaMgr::slRemoveDeviceData, "mqttTopicDataTable", TOPIC_DATA_COLUMNS,
                      int(std::size(TOPIC_DATA_COLUMNS)), nullptr, nullptr});
    m_pTopicDataBar = stData.pBar;
    m_pTopicDataTable = stData.pTable;
    // The points' column takes the page's width left over, its device and
    // point names whole.
    m_pTopicDataTable->SetFillWidth(true);

    pRow->addWidget(pParaColumn);
    pRow->addWidget(pFieldColumn);
    pRow->addWidget(pDataColumn, 1);
    return pPage;
}

// Finds the selected link by looking for the row whose name cell has a background brush, and
// returns its ID from the hidden column, or 0 when no row is marked. SelectLink() is what sets and
// clears that brush, so giving another name cell a background would change which link the handlers
// write to.
quint32 CDlgMqttParaMgr::CurrentLinkID() const
{
    for (int nRow = 0; nRow < m_pLinkTable->rowCount(); ++nRow) {
        const QTableWidgetItem *pName = m_pLinkTable->item(nRow, 0);
        if (pName != nullptr && pName->background().style() != Qt::NoBrush)
            return ItemID(m_pLinkTable, nRow, 1);
    }
    return 0;
}

// Appends the link, and selects row 0 only if nothing is selected yet. Both cells have to be
// filled before that, because SelectLink() reads the ID from column 1.
void CDlgMqttParaMgr::AddLinkRow(const MQTT_LINK_PARA_S &stLink)
{
    const int nRow = m_pLinkTable->rowCount();
    m_pLinkTable->insertRow(nRow);
    m_pLinkTable->setItem(nRow, 0, NewItem(stLink.Name, EDITABLE));
    m_pLinkTable->setItem(nRow, 1, NewItem(QString::number(stLink.ID), SHOWN_ONLY));
    // Selecting enables the parameters; a later row must not enable them
    // again under a link already reported connected.
    if (CurrentLinkID() == 0)
        SelectLink(0);
}

// Marks one row, fills the link page from the store and asks the services for the link's state.
// The answer comes later through slLinkState(), which drops it if another link has been selected
// by then.
void CDlgMqttParaMgr::SelectLink(int nRow)
{
    // Runs over all rows so that the old mark is removed as the new one is set. An index outside
    // the table thus clears the selection before the method returns.
    for (int i = 0; i < m_pLinkTable->rowCount(); ++i) {
        if (QTableWidgetItem *pName = m_pLinkTable->item(i, 0))
            pName->setBackground(i == nRow ? QBrush(MARK_COLOR) : QBrush());
    }
    if (nRow < 0 || nRow >= m_pLinkTable->rowCount())
        return;
    const quint32 nLinkID = ItemID(m_pLinkTable, nRow, 1);
    // Until the services answer for this link, the button claims nothing.
    ShowConnectState(false);
    ShowLink(nLinkID);
    emit siCallLinkState(nLinkID);
}

// Fills the parameter table and rebuilds both topic lists from the stored record. If the link is
// not found, the page is left as it was.
void CDlgMqttParaMgr::ShowLink(quint32 nLinkID)
{
    MQTT_LINK_PARA_S stLink;
    if (!GetMqttLinkCfg(nLinkID, stLink))
        return;
    SetValueText(m_pLinkParaTable, LINK_ROW_CLIENT_ID, stLink.clientid);
    SetValueText(m_pLinkParaTable, LINK_ROW_HOST, stLink.host);
    SetValueText(m_pLinkParaTable, LINK_ROW_PORT, QString::number(stLink.port));
    SetValueText(m_pLinkParaTable, LINK_ROW_USER, stLink.user);
    // The password goes in through the delegate class, and slLinkParaListEdited() takes it out the
    // same way. Reading the cell's text in its place would bypass what the delegate keeps.
    CMqttPswDelegate::SetItemPassword(m_pLinkParaTable->item(LINK_ROW_PASSWORD, 1), stLink.psw);
    SetValueText(m_pLinkParaTable, LINK_ROW_VERSION, GetEnumName(ENUM_MQTT_VERSION, qint32(stLink.vsion)));
    SetValueText(m_pLinkParaTable, LINK_ROW_KEEPALIVE, QString::number(stLink.kpav));
    m_pCleanSwitch->setChecked(stLink.clnssn != 0);

    // The lists are emptied first, as the rows still belong to the link shown before.
    m_pPubTopicTable->setRowCount(0);
    for (const MQTT_PUB_TOPIC_S &stTopic : qAsConst(stLink.TOPICPUB))
        AddTopicRow(m_pPubTopicTable, stTopic.ID, stTopic.Name);
    m_pSubTopicTable->setRowCount(0);
    for (const MQTT_SUB_TOPIC_S &stTopic : qAsConst(stLink.TOPICSUB))
        AddTopicRow(m_pSubTopicTable, stTopic.ID, stTopic.Name);
}

// Does nothing for a row without a value item, such as those that hold a switch.
void CDlgMqttParaMgr::SetValueText(CKvTableWidget *pTable, int nRow, const QString &strText)
{
    if (QTableWidgetItem *pItem = pTable->item(nRow, 1))
        pItem->setText(strText);
}

QString CDlgMqttParaMgr::ValueText(const CKvTableWidget *pTable, int nRow) const
{
    return ItemText(pTable, nRow, 1);
}

// Sets the button's check mark, its text and the lock on the parameters together, so they cannot
// disagree. The parameters are open only while the link is not connected and the list has at least
// one link; after the last link is deleted they are therefore locked too.
void CDlgMqttParaMgr::ShowConnectState(bool bConnected)
{
    m_pConnectBtn->setChecked(bConnected);
    m_pConnectBtn->setText(GetMsgText(bConnected ? MSG_CONNECTED : MSG_CONNECT));
    // A connected link runs with the parameters it was made with.
    m_pLinkParaTable->setEnabled(!bConnected && m_pLinkTable->rowCount() > 0);
}

// Fills the three columns shared by both topic lists. The ID in hidden column 2 is what later ties
// the row to the stored topic, since the name can be edited.
void CDlgMqttParaMgr::AddTopicRow(CKvTableWidget *pTable, quint32 nTopicID, const QString &strName)
{
    const int nRow = pTable->rowCount();
    pTable->insertRow(nRow);
    pTable->setItem(nRow, 0, NewCheckableItem(strName));
    QTableWidgetItem *pEdit = NewItem(GetMsgText(MSG_EDIT), SHOWN_ONLY);
    pEdit->setBackground(MARK_COLOR);
    pTable->setItem(nRow, 1, pEdit);
    pTable->setItem(nRow, 2, NewItem(QString::number(nTopicID), SHOWN_ONLY));
}

// AddMqttLinkCfg() fills in the new record, including the ID and name that the row shows. When it
// returns false no row appears, so the list stays in step with the store.
void CDlgMqttParaMgr::slAddLink()
{
    MQTT_LINK_PARA_S stLink;
    if (AddMqttLinkCfg(stLink))
        AddLinkRow(stLink);
}

// The ID is fetched first, because removing the marked row also removes the mark CurrentLinkID()
// looks for. After the record is deleted the services are told, and then the first remaining link
// is selected. With none left, the topic lists are emptied and the parameters locked.
void CDlgMqttParaMgr::slDelLink()
{
    const quint32 nLinkID = CurrentLinkID();
    if (nLinkID == 0)
        return;
    for (int nRow = 0; nRow < m_pLinkTable->rowCount(); ++nRow) {
        if (ItemID(m_pLinkTable, nRow, 1) == nLinkID) {
            m_pLinkTable->removeRow(nRow);
            // Stops at the row removed; the loop has no reason to go on with shifted row numbers.
            break;
        }
    }
    DeleteMqttLinkCfg(nLinkID);
    emit siDelLink(nLinkID);
    if (m_pLinkTable->rowCount() == 0) {
        m_pPubTopicTable->setRowCount(0);
        m_pSubTopicTable->setRowCount(0);
        ShowConnectState(false);
        return;
    }
    SelectLink(0);
}

// The link page is not refilled, since nothing edited on the topic page is shown there. State
// reports that arrive in between are still applied to the hidden button.
void CDlgMqttParaMgr::slRetLinkPage()
{
    m_pTopicPage->hide();
    m_pLinkPage->show();
    m_pLinkListPanel->show();
}

void CDlgMqttParaMgr::slEnterTopicPage()
{
    m_pTopicPage->show();
    m_pLinkPage->hide();
    m_pLinkListPanel->hide();
}

// Only the name column selects.
void CDlgMqttParaMgr::slLinkListClicked(int row, int column)
{
    if (column == 0)
        SelectLink(row);
}

void CDlgMqttParaMgr::slLinkListEdited(int row, int column)
{
    if (column != 0)
        return;
    MQTT_LINK_PARA_S stLink;
    if (!GetMqttLinkCfg(ItemID(m_pLinkTable, row, 1), stLink))
        return;
    QTableWidgetItem *pName = m_pLinkTable->item(row, 0);
    // An empty name is not accepted: the stored one is put back and nothing is written. An
    // unchanged name is not written either.
    if (pName->text().isEmpty()) {
        pName->setText(stLink.Name);
    } else if (pName->text() != stLink.Name) {
        stLink.Name = pName->text();
        SetMqttLinkCfg(stLink);
    }
}

// Handles the version row alone. Cancelling the dialog or choosing the value already set leaves
// both the store and the cell untouched.
void CDlgMqttParaMgr::slLinkParaListDClicked(int row, int column)
{
    if (row != LINK_ROW_VERSION || column != 1)
        return;
    MQTT_LINK_PARA_S stLink;
    if (!GetMqttLinkCfg(CurrentLinkID(), stLink))
        return;
    qint32 nChosen = 0;
    if (!ChooseEnum(ENUM_MQTT_VERSION, qint32(stLink.vsion), MSG_SEL_VERSION, nChosen)
        || quint32(nChosen) == stLink.vsion)
        return;
    stLink.vsion = quint32(nChosen);
    SetMqttLinkCfg(stLink);
    SetValueText(m_pLinkParaTable, LINK_ROW_VERSION, GetEnumName(ENUM_MQTT_VERSION, nChosen));
}

// Copies the whole parameter table into the record, whichever cell was edited. The version is left
// out on purpose: its cell holds a display name and not the number, so the value fetched from the
// store is kept.
void CDlgMqttParaMgr::slLinkParaListEdited()
{
    MQTT_LINK_PARA_S stLink;
    if (!GetMqttLinkCfg(CurrentLinkID(), stLink))
        return;
    stLink.clientid = ValueText(m_pLinkParaTable, LINK_ROW_CLIENT_ID);
    stLink.host = ValueText(m_pLinkParaTable, LINK_ROW_HOST);
    stLink.port = ParseMqttPort(ValueText(m_pLinkParaTable, LINK_ROW_PORT));
    stLink.user = ValueText(m_pLinkParaTable, LINK_ROW_USER);
    stLink.psw = CMqttPswDelegate::ItemPassword(m_pLinkParaTable->item(LINK_ROW_PASSWORD, 1));
    stLink.kpav = ParseMqttUnsigned(ValueText(m_pLinkParaTable, LINK_ROW_KEEPALIVE));
    stLink.clnssn = m_pCleanSwitch->checked() ? 1 : 0;
    SetMqttLinkCfg(stLink);
}

// Returns true only if the dialog was accepted with a value of 0 or more. After a false result
// nChosen must not be used, as it may hold the negative value that was turned down.
bool CDlgMqttParaMgr::ChooseEnum(int nEnumKey, int nCurrValue, int nTitleMsg, qint32 &nChosen)
{
    CDlgEnumSelect objDlg(nEnumKey, nCurrValue, GetMsgText(nTitleMsg), this);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return false;
    nChosen = objDlg.GetSelValue();
    return nChosen >= 0;
}

// The new topic is created under the selected link, and its row is added only once the store
// reports success. slAddSubTopic() works the same way.
void CDlgMqttParaMgr::slAddPubTopic()
{
    MQTT_PUB_TOPIC_S stTopic;
    if (AddMqttPubTopic(CurrentLinkID(), stTopic))
        AddTopicRow(m_pPubTopicTable, stTopic.ID, stTopic.Name);
}

void CDlgMqttParaMgr::slAddSubTopic()
{
    MQTT_SUB_TOPIC_S stTopic;
    if (AddMqttSubTopic(CurrentLinkID(), stTopic))
        AddTopicRow(m_pSubTopicTable, stTopic.ID, stTopic.Name);
}

void CDlgMqttParaMgr::RemoveCheckedTopics(CKvTableWidget *pTable, bool bPublication)
{
    const quint32 nLinkID = CurrentLinkID();
    if (nLinkID == 0)
        return;
    // Goes from the last row to the first, because removeRow() moves the rows below it up. With
    // rows 1 and 2 of four ticked, row 2 goes first and row 1 keeps its number; going forward,
    // removing row 1 would move the other ticked row to index 1, which has already been passed.
    for (int nRow = pTable->rowCount() - 1; nRow >= 0; --nRow) {
        const QTableWidgetItem *pName = pTable->item(nRow, 0);
        if (pName == nullptr || pName->checkState() != Qt::Checked)
            continue;
        const quint32 nTopicID = ItemID(pTable, nRow, 2);
        if (bPublication)
            DeleteMqttPubTopic(nLinkID, nTopicID);
        else
            DeleteMqttSubTopic(nLinkID, nTopicID);
        pTable->removeRow(nRow);
    }
}

void CDlgMqttParaMgr::slDelPubTopic()
{
    RemoveCheckedTopics(m_pPubTopicTable, true);
}

void CDlgMqttParaMgr::slDelSubTopic()
{
    RemoveCheckedTopics(m_pSubTopicTable, false);
}

// Handles a finished edit of a topic's name. The cell already shows the new text at this point, so
// a refused name has to be replaced there by the one that is kept.
void CDlgMqttParaMgr::RenameTopic(CKvTableWidget *pTable, bool bPublication, int nRow, int nColumn)
{
    const quint32 nLinkID = CurrentLinkID();
    QTableWidgetItem *pName = pTable->item(nRow, 0);
    if (nColumn != 0 || nLinkID == 0 || pName == nullptr)
        return;
    const quint32 nTopicID = ItemID(pTable, nRow, 2);
    const QString strName = pName->text();
    // Empty when the new name was accepted; otherwise the name to put back into the cell, followed
    // by the toast.
    QString strKept;
    if (bPublication) {
        MQTT_LINK_PARA_S stLink;
        MQTT_PUB_TOPIC_S stTopic;
        if (!GetMqttLinkCfg(nLinkID, stLink) || !GetMqttPubTopic(nLinkID, nTopicID, stTopic))
            return;
        // Two publications of one name would send twice to one topic.
        strKept = IsMqttPubTopicNameTaken(stLink, nTopicID, strName) ? stTopic.Name
                                                                     : RenameMqttPubTopic(nLinkID, nTopicID, strName);
    } else {
        strKept = RenameMqttSubTopic(nLinkID, nTopicID, strName);
    }
    if (strKept.isEmpty())
        return;
    pName->setText(strKept);
    ShowToast(GetMsgText(MSG_TOPIC_NAME_TAKEN));
}

void CDlgMqttParaMgr::slPubTopicListEdited(int row, int column)
{
    RenameTopic(m_pPubTopicTable, true, row, column);
}

void CDlgMqttParaMgr::slSubTopicListEdited(int row, int column)
{
    RenameTopic(m_pSubTopicTable, false, row, column);
}

// Opens the topic whose Edit cell was clicked; clicks in other columns end here. The link is
// fetched before any member changes, and the page is switched last, so a failed lookup leaves the
// user on the link page.
void CDlgMqttParaMgr::OpenTopic(CKvTableWidget *pTable, bool bPublication, int nRow, int nColumn)
{
    const quint32 nLinkID = CurrentLinkID();
    if (nColumn != 1 || nLinkID == 0 || nRow < 0 || nRow >= pTable->rowCount())
        return;
    MQTT_LINK_PARA_S stLink;
    if (!GetMqttLinkCfg(nLinkID, stLink))
        return;
    // Set before the tables are filled, as ShowTopicData() and ShowSelfFlags() find their topic by
    // this ID. The edit handlers of the topic page use both members as well.
    m_nCurrTopicID = ItemID(pTable, nRow, 2);
    m_bCurrTopicIsPub = bPublication;
    m_pTopicTitle->setText(ItemText(pTable, nRow, 0));
    m_pSelfFlagBar->setVisible(bPublication);
    m_pSelfFlagTable->setVisible(bPublication);
    m_pTopicDataBar->setVisible(bPublication);
    m_pTopicDataTable->setVisible(bPublication);
    // Hides a row when its kind differs from the topic's. For a publication, row 4 gives true !=
    // true, so it is shown, and row 5 gives true != false, so it is hidden. For a subscription the
    // results are reversed.
    for (int i = 0; i < TOPIC_ROW_COUNT; ++i)
        m_pTopicParaTable->setRowHidden(i, bPublication != (i < FIRST_SUB_ROW));
    if (bPublication) {
        MQTT_PUB_TOPIC_S stTopic;
        if (!GetMqttPubTopic(nLinkID, m_nCurrTopicID, stTopic))
            return;
        SetValueText(m_pTopicParaTable, TOPIC_ROW_PERIOD, QString::number(stTopic.period));
        SetValueText(m_pTopicParaTable, TOPIC_ROW_PUB_QOS, GetEnumName(ENUM_MQTT_QOS, stTopic.qos));
        m_pZipSwitch->setChecked(stTopic.zip != 0);
        m_pRetainSwitch->setChecked(stTopic.retain != 0);
        SetValueText(m_pTopicParaTable, TOPIC_ROW_PUB_FORMAT, GetEnumName(ENUM_MQTT_FORMAT, stTopic.format));
        ShowTopicData(stLink);
        ShowSelfFlags(stLink);
    } else {
        MQTT_SUB_TOPIC_S stTopic;
        if (!GetMqttSubTopic(nLinkID, m_nCurrTopicID, stTopic))
            return;
        SetValueText(m_pTopicParaTable, TOPIC_ROW_SUB_QOS, GetEnumName(ENUM_MQTT_QOS, stTopic.qos));
        m_pUnzipSwitch->setChecked(stTopic.unzip != 0);
        SetValueText(m_pTopicParaTable, TOPIC_ROW_SUB_FORMAT, GetEnumName(ENUM_MQTT_FORMAT, stTopic.format));
    }
    // Reached only when the topic was found and its values filled in, so the page does not appear
    // with those of the topic opened before.
    slEnterTopicPage();
}

void CDlgMqttParaMgr::slPubTopicListClicked(int row, int column)
{
    OpenTopic(m_pPubTopicTable, true, row, column);
}

void CDlgMqttParaMgr::slSubTopicListClicked(int row, int column)
{
    OpenTopic(m_pSubTopicTable, false, row, column);
}

// Rebuilds the point list of the open publication from the record passed in. Callers that have
// just changed the record pass their own copy, so the list shows what they stored.
void CDlgMqttParaMgr::ShowTopicData(const MQTT_LINK_PARA_S &stLink)
{
    m_pTopicDataTable->setRowCount(0);
    // Points into stLink, so it is valid only as long as the caller's record. It stays null when
    // the topic is not among the link's publications, and the list is then left empty.
    const MQTT_PUB_TOPIC_S *pTopic = nullptr;
    for (const MQTT_PUB_TOPIC_S &stTopic : stLink.TOPICPUB) {
        if (stTopic.ID == m_nCurrTopicID)
            pTopic = &stTopic;
    }
    if (pTopic == nullptr)
        return;
    for (const DEVICE_DATA_REF_S &stRef : pTopic->DATAS) {
        const QString strData = GetDataLabel(stRef.DeviceID, stRef.DataID);
        const int nRow = m_pTopicDataTable->rowCount();
        m_pTopicDataTable->insertRow(nRow);
        QTableWidgetItem *pDevice = NewItem(GetDeviceName(stRef.DeviceID), Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        pDevice->setCheckState(Qt::Unchecked);
        // The reference itself, so a row whose point is gone still maps back.
        pDevice->setData(Qt::UserRole, stRef.DeviceID);
        pDevice->setData(Qt::UserRole + 1, stRef.DataID);
        m_pTopicDataTable->setItem(nRow, 0, pDevice);
        m_pTopicDataTable->setItem(nRow, 1, NewItem(strData, SHOWN_ONLY));
    }
    // Done once after the last row, since the widths depend on the names now in the table.
    m_pTopicDataTable->FitColumns();
}

// Lists the fields of the open publication; the loop passes over the link's other topics, and the
// list stays empty if none matches.
void CDlgMqttParaMgr::ShowSelfFlags(const MQTT_LINK_PARA_S &stLink)
{
    m_pSelfFlagTable->setRowCount(0);
    for (const MQTT_PUB_TOPIC_S &stTopic : stLink.TOPICPUB) {
        if (stTopic.ID != m_nCurrTopicID)
            continue;
        for (const MQTT_SELF_FLAG_S &stFlag : stTopic.TAGS)
            AddSelfFlagRow(stFlag.ID, stFlag.Type, stFlag.Name, stFlag.Value);
    }
}

// Shared by the full rebuild and by slAddSelfFlag(). The type number is shown as its name, so
// handlers that need the number fetch the field from the store by the ID in hidden column 0.
void CDlgMqttParaMgr::AddSelfFlagRow(quint32 nFlagID, quint32 nType, const QString &strName, const QString &strValue)
{
    const int nRow = m_pSelfFlagTable->rowCount();
    m_pSelfFlagTable->insertRow(nRow);
    m_pSelfFlagTable->setItem(nRow, 0, NewItem(QString::number(nFlagID), SHOWN_ONLY));
    m_pSelfFlagTable->setItem(nRow, 1, NewItem(GetEnumName(ENUM_MQTT_FIELD_TYPE, qint32(nType)), SHOWN_ONLY));
    m_pSelfFlagTable->setItem(nRow, 2, NewCheckableItem(strName));
    m_pSelfFlagTable->setItem(nRow, 3, NewItem(strValue, EDITABLE));
}

// Reads back what is typed or switched: period, retain and zip for a publication, unzip for a
// subscription. QoS and format are not touched, as their cells show names and
// slTopicParaListDClicked() stores them.
void CDlgMqttParaMgr::slTopicParaListEdited()
{
    MQTT_LINK_PARA_S stLink;
    if (!GetMqttLinkCfg(CurrentLinkID(), stLink))
        return;
    // The kind is tested first so that the ID is looked up only among topics of the kind that is
    // open.
    if (m_bCurrTopicIsPub) {
        for (MQTT_PUB_TOPIC_S &stTopic : stLink.TOPICPUB) {
            if (stTopic.ID != m_nCurrTopicID)
                continue;
            stTopic.period = ParseMqttUnsigned(ValueText(m_pTopicParaTable, TOPIC_ROW_PERIOD));
            stTopic.retain = m_pRetainSwitch->checked() ? 1 : 0;
            stTopic.zip = m_pZipSwitch->checked() ? 1 : 0;
        }
    } else {
        for (MQTT_SUB_TOPIC_S &stTopic : stLink.TOPICSUB) {
            if (stTopic.ID == m_nCurrTopicID)
                stTopic.unzip = m_pUnzipSwitch->checked() ? 1 : 0;
        }
    }
    SetMqttLinkCfg(stLink);
}

// Offers the list of values for a QoS or format cell. The method first works out which field of
// which topic the row stands for, then runs one shared path of choosing, storing and showing.
void CDlgMqttParaMgr::slTopicParaListDClicked(int row, int column)
{
    if (column != 1)
        return;
    MQTT_LINK_PARA_S stLink;
    if (!GetMqttLinkCfg(CurrentLinkID(), stLink))
        return;
    MQTT_PUB_TOPIC_S *pPub = nullptr;
    // Iterates by reference because the pointers must lead into stLink itself. A value written
    // through a copy would be missing from the record stored below.
    for (MQTT_PUB_TOPIC_S &stTopic : stLink.TOPICPUB) {
        if (stTopic.ID == m_nCurrTopicID)
            pPub = &stTopic;
    }
    MQTT_SUB_TOPIC_S *pSub = nullptr;
    for (MQTT_SUB_TOPIC_S &stTopic : stLink.TOPICSUB) {
        if (stTopic.ID == m_nCurrTopicID)
            pSub = &stTopic;
    }
    // Stays null for rows that have no value list, such as the period, and also when the topic is
    // not found; the method then ends without a dialog. The two presets below suit the QoS rows,
    // and the format rows replace them. A double-click on row 4 of a publication thus ends with
    // pValue at its format and the format list.
    quint16 *pValue = nullptr;
    int nEnumKey = ENUM_MQTT_QOS;
    int nTitleMsg = MSG_SEL_QOS;
    if (row == TOPIC_ROW_PUB_QOS && m_bCurrTopicIsPub && pPub != nullptr) {
        pValue = &pPub->qos;
    } else if (row == TOPIC_ROW_PUB_FORMAT && m_bCurrTopicIsPub && pPub != nullptr) {
        pValue = &pPub->format;
        nEnumKey = ENUM_MQTT_FORMAT;
        nTitleMsg = MSG_SEL_FORMAT;
    } else if (row == TOPIC_ROW_SUB_QOS && !m_bCurrTopicIsPub && pSub != nullptr) {
        pValue = &pSub->qos;
    } else if (row == TOPIC_ROW_SUB_FORMAT && !m_bCurrTopicIsPub && pSub != nullptr) {
        pValue = &pSub->format;
        nEnumKey = ENUM_MQTT_FORMAT;
        nTitleMsg = MSG_SEL_FORMAT;
    }
    if (pValue == nullptr)
        return;
    // Receives the choice as a signed number for comparison with the current value; choosing the
    // same value again writes nothing.
    qint32 nChosen = 0;
    if (!ChooseEnum(nEnumKey, *pValue, nTitleMsg, nChosen) || nChosen == *pValue)
        return;
    *pValue = quint16(nChosen);
    SetMqttLinkCfg(stLink);
    SetValueText(m_pTopicParaTable, row, GetEnumName(nEnumKey, nChosen));
}

// The dialog starts with the points the topic already has, and its result replaces the whole list.
// Points deselected there are therefore removed as well as new ones added. Subscriptions carry no
// points, so the method ends at once for them.
void CDlgMqttParaMgr::slAddDeviceData()
{
    const quint32 nLinkID = CurrentLinkID();
    MQTT_LINK_PARA_S stLink;
    if (!m_bCurrTopicIsPub || !GetMqttLinkCfg(nLinkID, stLink))
        return;
    for (MQTT_PUB_TOPIC_S &stTopic : stLink.TOPICPUB) {
        if (stTopic.ID != m_nCurrTopicID)
            continue;
        QList<KV_DEV_DATA_S> lstSel;
        for (const DEVICE_DATA_REF_S &stRef : qAsConst(stTopic.DATAS))
            lstSel.append({stRef.DeviceID, stRef.DataID});
        CDlgMultiDataSel objDlg(ALL_DEVICE_TYPES, MAX_TOPIC_DATAS, lstSel, false, this);
        if (ExecDialog(&objDlg) != QDialog::Accepted)
            return;
        objDlg.GetSelDevDatas(lstSel);
        // Cleared only after the dialog was accepted, so a cancelled choice keeps the old points.
        stTopic.DATAS.clear();
        for (const KV_DEV_DATA_S &stSel : qAsConst(lstSel))
            stTopic.DATAS.append({stSel.nDeviceID, stSel.nDataID});
        SetMqttLinkCfg(stLink);
        ShowTopicData(stLink);
        return;
    }
}

// Builds the list of points to keep from the rows not ticked and stores it in place of the old
// one. With five rows and two ticked, three references are kept.
void CDlgMqttParaMgr::slRemoveDeviceData()
{
    const quint32 nLinkID = CurrentLinkID();
    MQTT_LINK_PARA_S stLink;
    if (!m_bCurrTopicIsPub || !GetMqttLinkCfg(nLinkID, stLink))
        return;
    QList<DEVICE_DATA_REF_S> lstKept;
    for (int nRow = 0; nRow < m_pTopicDataTable->rowCount(); ++nRow) {
        const QTableWidgetItem *pDevice = m_pTopicDataTable->item(nRow, 0);
        // The IDs come from the item data set in ShowTopicData(), since the visible names cannot
        // be turned back into a reference.
        if (pDevice != nullptr && pDevice->checkState() != Qt::Checked)
            lstKept.append({pDevice->data(Qt::UserRole).toUInt(), pDevice->data(Qt::UserRole + 1).toUInt()});
    }
    // Equal counts mean that no row was ticked: with five rows and none ticked, five are kept. An
    // empty table gives 0 and 0 and ends here too, with the same request to select something.
    if (lstKept.size() == m_pTopicDataTable->rowCount()) {
        ShowToast(GetMsgText(MSG_SELECT_MQTT_DATA));
        return;
    }
    for (MQTT_PUB_TOPIC_S &stTopic : stLink.TOPICPUB) {
        if (stTopic.ID == m_nCurrTopicID)
            stTopic.DATAS = lstKept;
    }
    SetMqttLinkCfg(stLink);
    ShowTopicData(stLink);
}

// The kind is tested before the store is called, so no field is created while a subscription is
// open.
void CDlgMqttParaMgr::slAddSelfFlag()
{
    MQTT_SELF_FLAG_S stFlag;
    if (m_bCurrTopicIsPub && AddMqttSelfFlag(CurrentLinkID(), m_nCurrTopicID, stFlag))
        AddSelfFlagRow(stFlag.ID, stFlag.Type, stFlag.Name, stFlag.Value);
}

void CDlgMqttParaMgr::slDelSelfFlag()
{
    const quint32 nLinkID = CurrentLinkID();
    // Backwards for the same reason as in RemoveCheckedTopics(): a removed row must not shift
    // those still to be visited. The check mark is in the name column and the ID in column 0.
    for (int nRow = m_pSelfFlagTable->rowCount() - 1; nRow >= 0; --nRow) {
        const QTableWidgetItem *pName = m_pSelfFlagTable->item(nRow, 2);
        if (pName == nullptr || pName->checkState() != Qt::Checked)
            continue;
        DeleteMqttSelfFlag(nLinkID, m_nCurrTopicID, ItemID(m_pSelfFlagTable, nRow, 0));
        m_pSelfFlagTable->removeRow(nRow);
    }
}

// A single click on the type cell opens the list of types. A new type brings its own default name
// and value, which replace whatever the user had entered; choosing the present type changes
// nothing.
void CDlgMqttParaMgr::slSelfFlagsListClicked(int row, int column)
{
    if (column != 1)
        return;
    const quint32 nLinkID = CurrentLinkID();
    MQTT_SELF_FLAG_S stFlag;
    if (!GetMqttSelfFlag(nLinkID, m_nCurrTopicID, ItemID(m_pSelfFlagTable, row, 0), stFlag))
        return;
    qint32 nChosen = 0;
    if (!ChooseEnum(ENUM_MQTT_FIELD_TYPE, qint32(stFlag.Type), MSG_SEL_FIELD_TYPE, nChosen)
        || quint32(nChosen) == stFlag.Type)
        return;
    QString strName;
    QString strValue;
    // Fills both strings for the new type. They go into the cells and into the record, so the
    // table and the store show the same field.
    GetMqttFieldDefaults(quint32(nChosen), strName, strValue);
    m_pSelfFlagTable->item(row, 2)->setText(strName);
    m_pSelfFlagTable->item(row, 3)->setText(strValue);
    stFlag.Type = quint32(nChosen);
    stFlag.Name = strName;
    stFlag.Value = strValue;
    SetMqttSelfFlag(nLinkID, m_nCurrTopicID, stFlag);
    m_pSelfFlagTable->item(row, 1)->setText(GetEnumName(ENUM_MQTT_FIELD_TYPE, nChosen));
}

// Stores an edited name or value; the type column is left to slSelfFlagsListClicked(). The record
// is fetched first so that the type and ID in it are kept.
void CDlgMqttParaMgr::slSelfFlagsListEdited(int row, int column)
{
    if (column != 2 && column != 3)
        return;
    const quint32 nLinkID = CurrentLinkID();
    MQTT_SELF_FLAG_S stFlag;
    if (!GetMqttSelfFlag(nLinkID, m_nCurrTopicID, ItemID(m_pSelfFlagTable, row, 0), stFlag))
        return;
    QTableWidgetItem *pName = m_pSelfFlagTable->item(row, 2);
    // An empty name is replaced by the stored one before the record is written. The value has no
    // such rule and may be empty.
    if (pName->text().isEmpty())
        pName->setText(stFlag.Name);
    stFlag.Name = pName->text();
    stFlag.Value = ItemText(m_pSelfFlagTable, row, 3);
    SetMqttSelfFlag(nLinkID, m_nCurrTopicID, stFlag);
}

// Sends the request and leaves the button showing the state as last reported. For a link not
// connected, the click checks the button, bIsConnect becomes true, the check mark is taken back,
// and the request goes out with true. The button changes when slLinkState() receives the report.
void CDlgMqttParaMgr::slConnect()
{
    const quint32 nLinkID = CurrentLinkID();
    if (nLinkID == 0) {
        // With no link selected there is nothing to connect, so the check mark set by the click is
        // taken back.
        m_pConnectBtn->setChecked(false);
        return;
    }
    // The click has toggled the button; only the state report moves it.
    const bool bIsConnect = m_pConnectBtn->isChecked();
    m_pConnectBtn->setChecked(!bIsConnect);
    emit siLinkConnect(nLinkID, bIsConnect);
}

// Reports can concern links other than the one shown, and these are dropped; SelectLink() asks
// again when such a link is selected. A state of 0 means connected, and other values show the link
// as not connected.
void CDlgMqttParaMgr::slLinkState(quint32 nLinkID, int nCurrState)
{
    if (nLinkID == 0 || nLinkID != CurrentLinkID())
        return;
    ShowConnectState(nCurrState == 0);
}
