/*
 * Shows the stored record of one chip in three tables and writes edits back through the project
 * store. ShowChipPara fills the tables from the store; an edit slot checks or clamps the cell
 * text, and ApplyChipPara then reads the cells back, stores place and record, and emits
 * siChipParaChanged. Enum values, bindings and the lock cannot be read back from cells, so their
 * slots store them first and ApplyChipPara carries them over from the record it rereads. Table
 * rows are matched to parameters and bindings by position, so row order must stay equal to list
 * order.
 */
#include "board/dlgchipspara.h"

#include "app/enumlabel.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "app/prompt.h"
#include "board/boardeditrules.h"
#include "board/chipdataselector.h"
#include "board/chipregistry.h"
#include "devcfg/dlgenumselect.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/pagestore.h"
#include "widgets/customcolordialog.h"
#include "widgets/kvswitchbutton.h"
#include "widgets/kvtablewidget.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int MSG_NO_CHIP_SELECTED = 1289;

const TBL_COLUMN_CFG_S s_arrParaColumns[CDlgChipsPara::COL_NUM] = {
    {CDlgChipsPara::COL_NAME, 150, false, false, 139},
    {CDlgChipsPara::COL_VALUE, 150, false, false, 114},
    {CDlgChipsPara::COL_KEY, 0, false, false, 115},
};

const TBL_COLUMN_CFG_S s_arrDataColumns[2] = {
    {0, 150, false, false, 174},
    {1, 150, false, false, 173},
};

const int s_arrStdRowMsgs[CHIP_STD_ROW_NUM] = {269, 270, 271, 272, 273};

constexpr int TABLE_MAX_WIDTH = 1000;
constexpr int DATA_TABLE_MIN_HEIGHT = 130;
// The parameters scroll in their own table: at this height the bound points
// and their Add and Remove stay in view on a 1230 x 720 window without the
// panel scrolling.
constexpr int EXTRO_TABLE_MIN_HEIGHT = 150;

// Enabled is the sole flag, so a name can be neither selected nor edited.
QTableWidgetItem *NewNameCell(const QString &strText)
{
    auto *pItem = new QTableWidgetItem(strText);
    pItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pItem->setFlags(Qt::ItemIsEnabled);
    return pItem;
}

// A cell that is not editable stays selectable, so it can still become the current cell that
// Delete and Backspace act on.
QTableWidgetItem *NewValueCell(const QString &strText, bool bEditable)
{
    auto *pItem = new QTableWidgetItem(strText);
    pItem->setTextAlignment(Qt::AlignCenter);
    Qt::ItemFlags enFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (bEditable)
        enFlags |= Qt::ItemIsEditable;
    pItem->setFlags(enFlags);
    return pItem;
}

// These kinds are typed straight into the cell. Colours, files, switches and enums are changed by
// a double click instead.
bool IsEditedInPlace(qint32 nEditType)
{
    return nEditType == CHIP_PARA_EDIT_TEXT || nEditType == CHIP_PARA_EDIT_INT
           || nEditType == CHIP_PARA_EDIT_DOUBLE;
}

void SetupParaTable(CKvTableWidget *pTable, const TBL_COLUMN_CFG_S *pColumns, int nCount)
{
    pTable->InitColumns(pColumns, nCount);
    // The maximum width left by InitColumns becomes the minimum before the maximum is raised. With
    // the two lines swapped the minimum would be 1000 as well, and the table could not shrink
    // below that.
    pTable->setMinimumWidth(pTable->maximumWidth());
    pTable->setMaximumWidth(TABLE_MAX_WIDTH);
    pTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

} // namespace

CDlgChipsPara::CDlgChipsPara(QWidget *pParent) : QWidget(pParent)
{
    // The widgets have to exist before ShowChipPara(0, 0), which clears the tables and sets the
    // title.
    BuildUI();
    ShowChipPara(0, 0);
}

void CDlgChipsPara::BuildUI()
{
    m_pTitle = new QLabel(this);
    m_pTitle->setFixedHeight(30);
    m_pTitle->setAlignment(Qt::AlignCenter);
    // Dark text in both states: the band stays readable while the panel is
    // disabled with no chip selected.
    m_pTitle->setStyleSheet(QStringLiteral("QLabel{background-color:#80ffa0;color:#2F4F4F;}"));

    m_pLockSwitch = new CKvSwitchButton(this);
    m_pLockSwitch->setFixedHeight(30);
    m_pLockSwitch->setOpenTitle(GetMsgText(855));
    m_pLockSwitch->setCloseTitle(GetMsgText(856));
    // The switch never flips itself: a press asks for the other state.
    connect(m_pLockSwitch, &CKvSwitchButton::pressed, this, [this] {
        // slChipLock takes the wanted state from the switch, so the flip has to come first.
        m_pLockSwitch->setOpenState(!m_pLockSwitch->getOpenState());
        slChipLock();
    });

    m_pStdTable = new CKvTableWidget(this);
    SetupParaTable(m_pStdTable, s_arrParaColumns, COL_NUM);
    m_pStdTable->setColumnHidden(COL_KEY, true);
    m_pStdTable->setFixedHeight(182);
    m_pStdTable->setRowCount(CHIP_STD_ROW_NUM);
    // The items are created once and from then on only their text changes, so ShowChipPlace,
    // ClearStdValues and ApplyChipPara can use item() here without a null check.
    for (int nRow = 0; nRow < CHIP_STD_ROW_NUM; ++nRow) {
        m_pStdTable->setItem(nRow, COL_NAME, NewNameCell(GetMsgText(s_arrStdRowMsgs[nRow])));
        m_pStdTable->setItem(nRow, COL_VALUE, NewValueCell(QString(), true));
    }
    connect(m_pStdTable, &CKvTableWidget::siCellEdited, this, &CDlgChipsPara::slSTDParaTblCellChanged);

    m_pExtroTable = new CKvTableWidget(this);
    SetupParaTable(m_pExtroTable, s_arrParaColumns, COL_NUM);
    m_pExtroTable->setColumnHidden(COL_KEY, true);
    m_pExtroTable->setMinimumHeight(EXTRO_TABLE_MIN_HEIGHT);
    m_pExtroTable->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter lets Delete and Backspace empty an image file parameter while the table has the
    // focus.
    m_pExtroTable->installEventFilter(this);
    connect(m_pExtroTable, &CKvTableWidget::siCellEdited, this, &CDlgChipsPara::slExtroParaTblCellChanged);
    connect(m_pExtroTable, &QTableWidget::cellDoubleClicked, this,
            &CDlgChipsPara::slExtroParaTblCellDoubleClicked);
    connect(m_pExtroTable, &QWidget::customContextMenuRequested, this, &CDlgChipsPara::ShowExtroMenu);

    // Table and buttons share one parent so that ShowChipPara can hide them together for a chip
    // type that takes no bindings.
    m_pDataBlock = new QWidget(this);
    m_pDataTable = new CKvTableWidget(m_pDataBlock);
    SetupParaTable(m_pDataTable, s_arrDataColumns, 2);
    // Room for a few bound points also where the panel is squeezed.
    m_pDataTable->setMinimumHeight(DATA_TABLE_MIN_HEIGHT);
    connect(m_pDataTable, &QTableWidget::cellDoubleClicked, this, &CDlgChipsPara::slDataParaTblCellDoubleClicked);

    auto fnButton = [this](int nMsgID) {
        auto *pButton = new QPushButton(GetMsgText(nMsgID), m_pDataBlock);
        pButton->setObjectName(QStringLiteral("greenButton"));
        pButton->setFixedSize(120, 30);
        return pButton;
    };
    m_pAddBtn = fnButton(350);
    m_pDelBtn = fnButton(351);
    connect(m_pAddBtn, &QPushButton::clicked, this, &CDlgChipsPara::slAddData);
    connect(m_pDelBtn, &QPushButton::clicked, this, &CDlgChipsPara::slDelData);

    auto *pButtonRow = new QHBoxLayout;
    pButtonRow->setSpacing(5);
    pButtonRow->setContentsMargins(0, 0, 0, 0);
    pButtonRow->addWidget(m_pAddBtn);
    pButtonRow->addWidget(m_pDelBtn);
    auto *pDataLayout = new QVBoxLayout(m_pDataBlock);
    pDataLayout->setSpacing(5);
    pDataLayout->setContentsMargins(0, 0, 0, 0);
    pDataLayout->addWidget(m_pDataTable);
    pDataLayout->addLayout(pButtonRow);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(m_pTitle);
    pLayout->addWidget(m_pLockSwitch);
    pLayout->addWidget(m_pStdTable);
    // The parameters take most of the height; bindings are usually few.
    pLayout->addWidget(m_pExtroTable, 3);
    pLayout->addWidget(m_pDataBlock, 1);
}

void CDlgChipsPara::ShowChipPara(quint32 nPageID, quint32 nChipID)
{
    // The numbers are stored before anything else because the fill methods below read the members,
    // not the arguments.
    m_nPageID = nPageID;
    m_nChipID = nChipID;
    if (nPageID == 0 || nChipID == 0) {
        ClearStdValues();
        m_pExtroTable->setRowCount(0);
        m_pDataTable->setRowCount(0);
        // The band says why everything under it is empty.
        m_pTitle->setText(GetMsgText(MSG_NO_CHIP_SELECTED));
        setEnabled(false);
        return;
    }
    setEnabled(true);
    CHIP_PARA_S stChip;
    if (!GetChipCfg(nChipID, stChip)) {
        ShowToast(GetMsgText(667));
        // This goes one level deep at most: with zeros the branch above returns. It also drops the
        // number of the chip that could not be read.
        ShowChipPara(0, 0);
        return;
    }
    const CHIP_TYPE_INFO_S *pInfo = FindChipTypeInfo(stChip.Type);
    // A type without an entry leaves the title empty; the rest of the panel is still filled.
    m_pTitle->setText(pInfo != nullptr ? GetMsgText(pInfo->nNameMsgID) : QString());

    ShowChipPlace();
    FillExtroParas();
    const bool bHasData = GetChipMaxBindCount(stChip.Type) > 0;
    m_pDataBlock->setVisible(bHasData);
    if (bHasData)
        FillBindDatas(stChip);

    // ApplyLockState copies the switch into the record, so the switch must first take this chip's
    // own lock. Otherwise the state left over from the chip shown before would be stored here.
    m_pLockSwitch->setOpenState(stChip.lock != 0);
    ApplyLockState();
}

// Changes to other chips are ignored. For the shown chip just the standard rows are refreshed, so
// the parameter and binding tables keep their state, such as check marks.
void CDlgChipsPara::slChipPosChanged(quint32 nPageID, quint32 nChipID)
{
    if (nPageID == m_nPageID && nChipID == m_nChipID)
        ShowChipPlace();
}

// Without a stored place the cells keep their old text.
void CDlgChipsPara::ShowChipPlace()
{
    CHIP_PLACE_S stPlace;
    if (!GetChipPlace(m_nPageID, m_nChipID, stPlace))
        return;
    // The row number is the index into this array, so the rows from CHIP_STD_ROW_X to
    // CHIP_STD_ROW_H must be 0 to 3 in the order x, y, width, height.
    const int arrValues[] = {stPlace.PosX, stPlace.PosY, stPlace.Width, stPlace.Height};
    for (int nRow = CHIP_STD_ROW_X; nRow <= CHIP_STD_ROW_H; ++nRow)
        m_pStdTable->item(nRow, COL_VALUE)->setText(QString::number(arrValues[nRow]));
    CHIP_PARA_S stChip;
    // The period is stored in ticks but shown in seconds; ApplyChipPara converts it back.
    if (GetChipCfg(m_nChipID, stChip))
        m_pStdTable->item(CHIP_STD_ROW_INTVL, COL_VALUE)->setText(TicksToSecondsText(stChip.Intvl));
}

void CDlgChipsPara::ClearStdValues()
{
    for (int nRow = 0; nRow < CHIP_STD_ROW_NUM; ++nRow)
        m_pStdTable->item(nRow, COL_VALUE)->setText(QString());
}

// Starts from the defaults of the chip's type and merges the stored text into them. FillExtroParas
// lays out its rows from this list and the edit slots build it again, so entry n belongs to table
// row n. When the chip cannot be read the list stays empty, which is what callers that ignore the
// result rely on: their row checks then fail.
bool CDlgChipsPara::BuildParaList(CHIP_PARA_S &stChip, CHIP_EXTRO_PARA_LIST &lstParas) const
{
    lstParas.clear();
    if (!GetChipCfg(m_nChipID, stChip))
        return false;
    GetChipDefaultParas(stChip.Type, lstParas);
    MergeExtroParas(stChip.ExtroPara, lstParas);
    return true;
}

// Brings a stored value into its shown form. Numbers pass through a conversion, so a text that is
// not a number shows as 0, and an enum shows its name instead of its number.
void CDlgChipsPara::ShowExtroValue(QTableWidgetItem *pItem, const CHIP_EXTRO_PARA_S &stPara)
{
    switch (stPara.nEditType) {
    case CHIP_PARA_EDIT_COLOR: {
        pItem->setText(stPara.strValue);
        // Only a colour that parses paints the cell; a bad text shows as typed.
        const QColor objColor = ColorFromText(stPara.strValue, QColor());
        pItem->setBackground(objColor.isValid() ? QBrush(objColor) : QBrush());
        // Text on a strong colour is picked for contrast: red 0, green 0, blue 128 has an HSL
        // lightness of 64, below 128, and gets white text. With an alpha of 96 or less the cell's
        // own background shows through, so the default text colour stays.
        if (objColor.isValid() && objColor.alpha() > 96)
            pItem->setForeground(objColor.lightness() < 128 ? Qt::white : Qt::black);
        else
            pItem->setForeground(QBrush());
        break;
    }
    case CHIP_PARA_EDIT_INT:
        pItem->setText(QString::number(stPara.strValue.toInt()));
        break;
    case CHIP_PARA_EDIT_DOUBLE:
        pItem->setText(QString::number(stPara.strValue.toDouble()));
        break;
    case CHIP_PARA_EDIT_ENUM:
        pItem->setText(GetEnumName(stPara.nEnumKey, stPara.strValue.toInt()));
        break;
    default:
        pItem->setText(stPara.strValue);
        break;
    }
    // The empty text for other kinds also removes a tooltip set earlier.
    pItem->setToolTip(stPara.nEditType == CHIP_PARA_EDIT_FILE ? BoundedShownText(stPara.strValue) : QString());
}

void CDlgChipsPara::FillExtroParas()
{
    // Dropping the rows first leaves the table empty when the chip cannot be read.
    m_pExtroTable->setRowCount(0);
    CHIP_PARA_S stChip;
    CHIP_EXTRO_PARA_LIST lstParas;
    if (!BuildParaList(stChip, lstParas))
        return;
    m_pExtroTable->setVisible(!lstParas.isEmpty());
    m_pExtroTable->setRowCount(lstParas.size());
    for (int nRow = 0; nRow < lstParas.size(); ++nRow) {
        const CHIP_EXTRO_PARA_S &stPara = lstParas.at(nRow);
        m_pExtroTable->setItem(nRow, COL_NAME, NewNameCell(GetMsgText(stPara.nLabelMsgID)));
        QTableWidgetItem *pValue = NewValueCell(QString(), IsEditedInPlace(stPara.nEditType));
        ShowExtroValue(pValue, stPara);
        m_pExtroTable->setItem(nRow, COL_VALUE, pValue);
        m_pExtroTable->setItem(nRow, COL_KEY, NewValueCell(stPara.strKey, false));
        // Kept parameters are hidden rather than left out, because skipping them would shift the
        // later rows against the parameter list.
        m_pExtroTable->setRowHidden(nRow, stPara.nEditType == CHIP_PARA_EDIT_KEEP);
    }
    // The names column takes its longest name ("Adaptive Data Range") whole;
    // the values column, which stretches, gives up the room.
    const QAbstractItemView *pView = m_pExtroTable;
    // The call goes through the base class since QTableView declares sizeHintForColumn protected.
    // The configured 150 is the lower limit: a hint of 180 gives 180, a hint of 90 gives 150.
    m_pExtroTable->setColumnWidth(COL_NAME, std::max(s_arrParaColumns[COL_NAME].nWidth, pView->sizeHintForColumn(COL_NAME)));
}

void CDlgChipsPara::FillBindDatas(const CHIP_PARA_S &stChip)
{
    // Going through zero rows discards the old items, and with them their check marks. Row n then
    // stands for binding n, which slDelData depends on.
    m_pDataTable->setRowCount(0);
    m_pDataTable->setRowCount(stChip.DeviceData.size());
    for (int nRow = 0; nRow < stChip.DeviceData.size(); ++nRow) {
        const CHIP_DATA_BIND_S &stBind = stChip.DeviceData.at(nRow);
        QTableWidgetItem *pDevice = NewValueCell(GetDeviceName(stBind.DeviceID), false);
        // The check box marks a binding for slDelData and is not stored.
        pDevice->setFlags(pDevice->flags() | Qt::ItemIsUserCheckable);
        pDevice->setCheckState(Qt::Unchecked);
        m_pDataTable->setItem(nRow, 0, pDevice);
        m_pDataTable->setItem(nRow, 1, NewValueCell(GetDataLabel(stBind.DeviceID, stBind.DataID), false));
    }
}

// Takes the lock from the switch, disables what a locked chip must not change and stores the
// state. The switch itself stays enabled, or a locked chip could not be unlocked. ShowChipPara
// also comes through here, so showing a chip writes its record too; no signal is sent for that.
void CDlgChipsPara::ApplyLockState()
{
    CHIP_PARA_S stChip;
    if (!GetChipCfg(m_nChipID, stChip))
        return;
    const bool bLocked = m_pLockSwitch->getOpenState();
    m_pStdTable->setEnabled(!bLocked);
    m_pExtroTable->setEnabled(!bLocked);
    m_pDataTable->setEnabled(!bLocked);
    m_pAddBtn->setEnabled(!bLocked);
    m_pDelBtn->setEnabled(!bLocked);
    stChip.lock = bLocked ? 1 : 0;
    SetChipCfg(stChip);
}

// Collects the whole panel into the store after an edit. Place and record are both read before the
// first write, so if either is missing nothing is changed and nothing is announced.
void CDlgChipsPara::ApplyChipPara()
{
    CHIP_PLACE_S stPlace;
    if (!GetChipPlace(m_nPageID, m_nChipID, stPlace))
        return;
    CHIP_PARA_S stChip;
    if (!GetChipCfg(m_nChipID, stChip))
        return;

    // toInt gives 0 for a text that is not a number. Edits by the user have been through
    // ClampChipStdText before they get here.
    stPlace.PosX = m_pStdTable->item(CHIP_STD_ROW_X, COL_VALUE)->text().toInt();
    stPlace.PosY = m_pStdTable->item(CHIP_STD_ROW_Y, COL_VALUE)->text().toInt();
    stPlace.Width = m_pStdTable->item(CHIP_STD_ROW_W, COL_VALUE)->text().toInt();
    stPlace.Height = m_pStdTable->item(CHIP_STD_ROW_H, COL_VALUE)->text().toInt();
    SetChipPlace(m_nPageID, stPlace);

    stChip.Intvl = RefreshSecondsToTicks(m_pStdTable->item(CHIP_STD_ROW_INTVL, COL_VALUE)->text());

    CHIP_PARA_S stStored;
    CHIP_EXTRO_PARA_LIST lstParas;
    // The fresh list supplies keys, edit kinds and stored values; the table supplies the texts
    // typed by the user.
    BuildParaList(stStored, lstParas);
    // With differing counts the rows can no longer be paired with parameters. The stored extra
    // parameters are then left alone, while place and refresh period are still saved.
    if (lstParas.size() != m_pExtroTable->rowCount()) {
        qDebug().noquote() << "Error: Invalid Chip Extro Size." << lstParas.size() << m_pExtroTable->rowCount();
    } else {
        for (int nRow = 0; nRow < lstParas.size(); ++nRow) {
            CHIP_EXTRO_PARA_S &stPara = lstParas[nRow];
            // A kept parameter has a hidden row, so its value comes from the store. An enum cell
            // holds a name, not the number, so the value already in the list stays. Other kinds
            // take the cell text as it stands.
            if (stPara.nEditType == CHIP_PARA_EDIT_KEEP)
                stPara.strValue = GetChipExtroParaValue(m_nChipID, stPara.strKey);
            else if (stPara.nEditType != CHIP_PARA_EDIT_ENUM)
                stPara.strValue = m_pExtroTable->item(nRow, COL_VALUE)->text();
        }
        stChip.ExtroPara = FormatExtroParas(lstParas);
    }
    // The record was read from the store above, so the lock and the bindings pass through
    // unchanged.
    SetChipCfg(stChip);
    // Sent after both writes, so a receiver that reads the store finds the new place and the new
    // record.
    emit siChipParaChanged(m_nChipID);
}

void CDlgChipsPara::slSTDParaTblCellChanged(int nRow, int nColumn)
{
    if (nColumn != COL_VALUE || nRow < 0 || nRow >= CHIP_STD_ROW_NUM)
        return;
    QTableWidgetItem *pItem = m_pStdTable->item(nRow, COL_VALUE);
    // The clamped text must be in the cell before ApplyChipPara runs, because that reads the cell
    // and not the text typed.
    pItem->setText(ClampChipStdText(nRow, pItem->text()));
    ApplyChipPara();
}

void CDlgChipsPara::slExtroParaTblCellChanged(int nRow, int nColumn)
{
    if (nColumn != COL_VALUE)
        return;
    CHIP_PARA_S stChip;
    CHIP_EXTRO_PARA_LIST lstParas;
    BuildParaList(stChip, lstParas);
    QTableWidgetItem *pItem = m_pExtroTable->item(nRow, COL_VALUE);
    if (nRow >= 0 && nRow < lstParas.size() && pItem != nullptr) {
        // The stored form has no escapes: such a text would break the record apart.
        if (!IsExtroParaTextValid(pItem->text())) {
            ShowToast(GetMsgText(705));
            // The list was built from the store, so this puts the last stored value back in place
            // of the refused text. Returning here keeps the refused text out of the record.
            ShowExtroValue(pItem, lstParas.at(nRow));
            return;
        }
        pItem->setText(ClampExtroParaText(lstParas.at(nRow), pItem->text()));
    }
    ApplyChipPara();
}

void CDlgChipsPara::slExtroParaTblCellDoubleClicked(int nRow, int nColumn)
{
    if (nColumn != COL_VALUE)
        return;
    CHIP_PARA_S stChip;
    CHIP_EXTRO_PARA_LIST lstParas;
    BuildParaList(stChip, lstParas);
    // item() answers null for a cell outside the table, so the row can be checked after the call.
    QTableWidgetItem *pItem = m_pExtroTable->item(nRow, COL_VALUE);
    if (nRow < 0 || nRow >= lstParas.size() || pItem == nullptr)
        return;
    // A reference, so a new value set through it is part of lstParas when the enum case formats
    // the whole list.
    CHIP_EXTRO_PARA_S &stPara = lstParas[nRow];
    switch (stPara.nEditType) {
    case CHIP_PARA_EDIT_COLOR: {
        const QColor objOld = ColorFromText(pItem->text(), Qt::white);
        const QColor objNew = CustomColorDialog::getColor(objOld, this);
        // A cancelled picker answers the old colour: the text stays as stored.
        if (!objNew.isValid() || objNew == objOld)
            return;
        stPara.strValue = ColorToText(objNew);
        ShowExtroValue(pItem, stPara);
        break;
    }
    case CHIP_PARA_EDIT_FILE: {
        const QString strPath = PromptOpenFile(this, GetMsgText(411), pItem->text(), QString());
        // Cancel keeps the configured image; emptying it is its own action.
        if (strPath.isEmpty())
            return;
        if (!IsExtroParaTextValid(strPath)) {
            ShowToast(GetMsgText(705));
            return;
        }
        stPara.strValue = strPath;
        ShowExtroValue(pItem, stPara);
        break;
    }
    case CHIP_PARA_EDIT_SWITCH:
        // Any text other than "ON" turns into "ON", an empty cell included.
        pItem->setText(pItem->text() == QLatin1String("ON") ? QStringLiteral("OFF") : QStringLiteral("ON"));
        break;
    case CHIP_PARA_EDIT_ENUM: {
        CDlgEnumSelect objDialog(stPara.nEnumKey, stPara.strValue.toInt(), GetMsgText(666), this);
        if (ExecDialog(&objDialog) != QDialog::Accepted)
            return;
        const qint32 nValue = objDialog.GetSelValue();
        // A negative or unchanged choice writes nothing here.
        if (nValue >= 0 && nValue != stPara.strValue.toInt()) {
            stPara.strValue = QString::number(nValue);
            ShowExtroValue(pItem, stPara);
            // The number has to be in the store before ApplyChipPara, which takes enums from
            // there. Going from 1 to 3, the cell shows just the name of 3; without this write the
            // 1 would be read again and saved.
            stChip.ExtroPara = FormatExtroParas(lstParas);
            SetChipCfg(stChip);
        }
        break;
    }
    default:
        break;
    }
    ApplyChipPara();
}

// Empties the cell and lets ApplyChipPara store the empty text. A row of another kind, an already
// empty one, or the -1 that currentRow gives without a current cell ends without a write or a
// signal.
void CDlgChipsPara::slClearExtroFile(int nRow)
{
    CHIP_PARA_S stChip;
    CHIP_EXTRO_PARA_LIST lstParas;
    BuildParaList(stChip, lstParas);
    QTableWidgetItem *pItem = m_pExtroTable->item(nRow, COL_VALUE);
    if (nRow < 0 || nRow >= lstParas.size() || pItem == nullptr
        || lstParas.at(nRow).nEditType != CHIP_PARA_EDIT_FILE || pItem->text().isEmpty())
        return;
    // A copy is enough, because ApplyChipPara takes file values from the cell.
    CHIP_EXTRO_PARA_S stPara = lstParas.at(nRow);
    stPara.strValue.clear();
    ShowExtroValue(pItem, stPara);
    ApplyChipPara();
}

void CDlgChipsPara::ShowExtroMenu(const QPoint &objPos)
{
    const QModelIndex objIndex = m_pExtroTable->indexAt(objPos);
    if (!objIndex.isValid() || objIndex.column() != COL_VALUE)
        return;
    CHIP_PARA_S stChip;
    CHIP_EXTRO_PARA_LIST lstParas;
    BuildParaList(stChip, lstParas);
    if (objIndex.row() >= lstParas.size() || lstParas.at(objIndex.row()).nEditType != CHIP_PARA_EDIT_FILE)
        return;
    QMenu objMenu(this);
    QAction *pClear = objMenu.addAction(GetMsgText(530));
    pClear->setEnabled(!objIndex.data().toString().isEmpty());
    // The requested position is relative to the viewport, not to the table with its header, so it
    // is mapped from there. A dismissed menu answers null and clears nothing.
    if (objMenu.exec(m_pExtroTable->viewport()->mapToGlobal(objPos)) == pClear)
        slClearExtroFile(objIndex.row());
}

bool CDlgChipsPara::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // Keys typed into a cell editor go to the editor, not here.
    if (pWatched == m_pExtroTable && pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent *>(pEvent)->key();
        if (nKey == Qt::Key_Delete || nKey == Qt::Key_Backspace) {
            slClearExtroFile(m_pExtroTable->currentRow());
            // False passes the key on, so the table still handles it as usual.
            return false;
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

// Lets the user choose the bindings anew, starting from the present ones. A cancelled selection
// changes nothing.
void CDlgChipsPara::SelectBindDatas()
{
    CHIP_PARA_S stChip;
    if (!GetChipCfg(m_nChipID, stChip))
        return;
    QList<CHIP_DATA_BIND_S> lstSel;
    if (!SelectChipDatas(this, GetChipMaxBindCount(stChip.Type), stChip.DeviceData, lstSel))
        return;
    stChip.DeviceData = lstSel;
    // The new bindings must be stored before ApplyChipPara, which rereads the record and would
    // otherwise save the old ones.
    SetChipCfg(stChip);
    FillBindDatas(stChip);
    ApplyChipPara();
}

void CDlgChipsPara::slAddData()
{
    CHIP_PARA_S stChip;
    if (!GetChipCfg(m_nChipID, stChip))
        return;
    // With a limit of 4 and 4 rows shown, adding ends here with a message. A double click on a row
    // skips this check, so the bindings of a full chip can still be exchanged.
    if (m_pDataTable->rowCount() >= GetChipMaxBindCount(stChip.Type)) {
        ShowToast(GetMsgText(664));
        return;
    }
    SelectBindDatas();
}

void CDlgChipsPara::slDataParaTblCellDoubleClicked(int nRow, int nColumn)
{
    Q_UNUSED(nRow)
    Q_UNUSED(nColumn)
    SelectBindDatas();
}

// Builds the list of bindings to keep instead of removing rows one by one, so positions stay valid
// during the loop. With rows 0, 1 and 2 and row 1 checked, bindings 0 and 2 remain in their order.
void CDlgChipsPara::slDelData()
{
    CHIP_PARA_S stChip;
    if (!GetChipCfg(m_nChipID, stChip))
        return;
    QList<CHIP_DATA_BIND_S> lstKept;
    bool bAnyChecked = false;
    for (int nRow = 0; nRow < m_pDataTable->rowCount(); ++nRow) {
        const QTableWidgetItem *pItem = m_pDataTable->item(nRow, 0);
        const bool bChecked = pItem != nullptr && pItem->checkState() == Qt::Checked;
        bAnyChecked = bAnyChecked || bChecked;
        if (!bChecked && nRow < stChip.DeviceData.size())
            lstKept.append(stChip.DeviceData.at(nRow));
    }
    // With nothing checked the record stays untouched and the user gets a message.
    if (!bAnyChecked) {
        ShowToast(GetMsgText(666));
        return;
    }
    stChip.DeviceData = lstKept;
    SetChipCfg(stChip);
    FillBindDatas(stChip);
    ApplyChipPara();
}

void CDlgChipsPara::slChipLock()
{
    // ApplyLockState stores the new lock first; ApplyChipPara then reads it back with the record
    // and sends the signal that ApplyLockState leaves out.
    ApplyLockState();
    ApplyChipPara();
}
