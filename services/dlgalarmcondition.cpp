/*
 * Edits three alarm conditions side by side, joined by two AND/OR buttons, on a copy of the alarm
 * held in m_stAlarm. Picked device and data points go into that copy at once, while switches,
 * modes, thresholds and relations stay in the widgets until GetResult merges the two. The enable,
 * mode and dynamic settings decide which rows a table shows. OK runs each condition through
 * AlarmCondRefusal before the dialog is accepted; storing the outcome is left to the caller, which
 * fetches it with GetResult.
 */
#include "services/dlgalarmcondition.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/syspara.h"
#include "devcfg/dlgmultidatasel.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "widgets/kvtablewidget.h"
#include "widgets/pubcombobox.h"
#include "widgets/switchbutton.h"
#include "widgets/textfit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MSG_CONDITION_TITLE = 342;
constexpr int MSG_NORMAL_USER = 367;
constexpr int ENUM_TRIGGER_MODE = 22;
// Data-point pick dialog: masters, slaves and host devices.

const TBL_COLUMN_CFG_S s_arrCondColumns[] = {
    {0, 150, false, false, 139},
    {1, 150, false, false, 114},
};

// Message numbers of the row captions, indexed by row. Their order must match the COND_ROW
// constants, as must astrValues in FillConditionTable.
const int s_arrRowLabels[COND_ROW_COUNT] = {207, 174, 173, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218};

// These texts are also the state of the relation buttons: the click slots and GetResult compare
// the button's text with AND_TEXT. A button showing any other wording would be read as OR.
const char AND_TEXT[] = "AND";
const char OR_TEXT[] = "OR";

// 0 is AND and any other number is OR. GetResult returns just 0 or 1, so a stored 5 shows as OR
// and comes back as 1.
QString RelationText(quint32 nRelation)
{
    return QString::fromLatin1(nRelation != 0 ? OR_TEXT : AND_TEXT);
}

SwitchButton *NewSwitch(bool bChecked)
{
    auto *pSwitch = new SwitchButton;
    pSwitch->setButtonStyle(SwitchButton::ButtonStyle_Rect);
    pSwitch->setShowText(true);
    pSwitch->setReadOnly(false);
    pSwitch->setChecked(bChecked);
    return pSwitch;
}

} // namespace

// Each table must be filled before its row rules are applied, because ApplyRowRules reads the
// switches and the mode box that FillConditionTable creates.
CDlgAlarmCondition::CDlgAlarmCondition(const ALARM_PARA_S &stAlarm, QWidget *pParent)
    : QDialog(pParent), m_stAlarm(stAlarm)
{
    BuildUI();
    for (int i = 0; i < 3; ++i) {
        FillConditionTable(i);
        ApplyRowRules(i);
    }
    m_pRelation12->setText(RelationText(m_stAlarm.Ralation12));
    m_pRelation23->setText(RelationText(m_stAlarm.Ralation23));
    // Opened from anywhere, the editor still stores nothing for a normal user.
    if (GetUserType() != USER_TYPE_ADMIN)
        m_pOkBtn->setEnabled(false);
}

void CDlgAlarmCondition::BuildUI()
{
    setWindowTitle(GetMsgText(MSG_CONDITION_TITLE));
    setModal(true);
    setMinimumHeight(500);

    for (int i = 0; i < 3; ++i) {
        auto *pTable = new CKvTableWidget(this);
        pTable->InitColumns(s_arrCondColumns, 2);
        pTable->setMinimumWidth(pTable->maximumWidth());
        m_apTables[i] = pTable;
    }
    // cellDoubleClicked carries a row and a column but not the table, so each table has a slot of
    // its own that supplies the condition index.
    connect(m_apTables[0], &QTableWidget::cellDoubleClicked, this, &CDlgAlarmCondition::slCont1TblDoubleClicked);
    connect(m_apTables[1], &QTableWidget::cellDoubleClicked, this, &CDlgAlarmCondition::slCont2TblDoubleClicked);
    connect(m_apTables[2], &QTableWidget::cellDoubleClicked, this, &CDlgAlarmCondition::slCont3TblDoubleClicked);

    m_pRelation12 = new QPushButton(QString::fromLatin1(AND_TEXT), this);
    m_pRelation23 = new QPushButton(QString::fromLatin1(AND_TEXT), this);
    for (QPushButton *pButton : {m_pRelation12, m_pRelation23}) {
        pButton->setFixedSize(40, 200);
        pButton->setObjectName(QStringLiteral("greenButton"));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in
        // the dialog could then click one and flip a relation.
        pButton->setAutoDefault(false);
        // The narrow button keeps all of its width for "AND".
        pButton->setStyleSheet(QStringLiteral("QPushButton#greenButton { padding: 2px 0px; }"));
        // Both texts are passed because the label changes between them while the dialog is open.
        FitPushButtonTexts(pButton, {QString::fromLatin1(AND_TEXT), QString::fromLatin1(OR_TEXT)});
    }
    connect(m_pRelation12, &QPushButton::clicked, this, &CDlgAlarmCondition::slRatation1Proc);
    connect(m_pRelation23, &QPushButton::clicked, this, &CDlgAlarmCondition::slRatation2Proc);

    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn}) {
        pButton->setFixedSize(120, 30);
        pButton->setObjectName(QStringLiteral("greenButton"));
        pButton->setAutoDefault(false);
    }
    connect(m_pOkBtn, &QPushButton::clicked, this, &CDlgAlarmCondition::slConfirmState);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *pUpper = new QHBoxLayout;
    pUpper->setSpacing(5);
    pUpper->setContentsMargins(0, 0, 0, 0);
    pUpper->setAlignment(Qt::AlignCenter);
    pUpper->addWidget(m_apTables[0]);
    pUpper->addWidget(m_pRelation12);
    pUpper->addWidget(m_apTables[1]);
    pUpper->addWidget(m_pRelation23);
    pUpper->addWidget(m_apTables[2]);

    auto *pLower = new QHBoxLayout;
    pLower->setSpacing(10);
    pLower->setContentsMargins(0, 0, 0, 0);
    pLower->setAlignment(Qt::AlignCenter);
    pLower->addWidget(m_pOkBtn);
    pLower->addWidget(m_pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setAlignment(Qt::AlignCenter);
    pLayout->addLayout(pUpper);
    pLayout->addLayout(pLower);
}

// 0 and 1 select the first two conditions and any other index the third; callers pass 0 to 2. The
// reference points into m_stAlarm, so writing through it changes the edited copy.
ALARM_CONDITION_S &CDlgAlarmCondition::Condition(int nIndex)
{
    return nIndex == 0 ? m_stAlarm.Condition1 : (nIndex == 1 ? m_stAlarm.Condition2 : m_stAlarm.Condition3);
}

const ALARM_CONDITION_S &CDlgAlarmCondition::Condition(int nIndex) const
{
    return nIndex == 0 ? m_stAlarm.Condition1 : (nIndex == 1 ? m_stAlarm.Condition2 : m_stAlarm.Condition3);
}

// This and the next two accessors fetch the widgets back from column 1 of the table. They return
// null until FillConditionTable has placed them, so ApplyRowRules, FormOf and GetResult need a
// filled table.
SwitchButton *CDlgAlarmCondition::EnableSwitch(int nIndex) const
{
    return qobject_cast<SwitchButton *>(m_apTables[nIndex]->cellWidget(COND_ROW_ENABLE, 1));
}

SwitchButton *CDlgAlarmCondition::DynamicSwitch(int nIndex) const
{
    return qobject_cast<SwitchButton *>(m_apTables[nIndex]->cellWidget(COND_ROW_DYNAMIC, 1));
}

CPubComboBox *CDlgAlarmCondition::ModeBox(int nIndex) const
{
    return qobject_cast<CPubComboBox *>(m_apTables[nIndex]->cellWidget(COND_ROW_MODE, 1));
}

// The enable, mode and dynamic rows hold a widget and no item, so they give an empty string here.
// FormOf depends on that when it loops over all rows.
QString CDlgAlarmCondition::CellText(int nIndex, int nRow) const
{
    const QTableWidgetItem *pItem = m_apTables[nIndex]->item(nRow, 1);
    return pItem != nullptr ? pItem->text() : QString();
}

void CDlgAlarmCondition::SetCellText(int nIndex, int nRow, const QString &strText)
{
    if (QTableWidgetItem *pItem = m_apTables[nIndex]->item(nRow, 1))
        pItem->setText(strText);
}

void CDlgAlarmCondition::FillConditionTable(int nIndex)
{
    CKvTableWidget *pTable = m_apTables[nIndex];
    const ALARM_CONDITION_S &stCond = Condition(nIndex);
    pTable->clearContents();
    pTable->setRowCount(COND_ROW_COUNT);

    for (int nRow = 0; nRow < COND_ROW_COUNT; ++nRow) {
        auto *pLabel = new QTableWidgetItem(GetMsgText(s_arrRowLabels[nRow]));
        pLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pLabel->setFlags(Qt::ItemIsEnabled);
        pTable->setItem(nRow, 0, pLabel);
    }
    // One text per row, in row order. The three empty entries belong to the enable, mode and
    // dynamic rows, which get widgets further down instead of items.
    const QString astrValues[COND_ROW_COUNT] = {
        QString(),
        GetDeviceName(stCond.DeviceID),
        GetDataLabel(stCond.DeviceID, stCond.DataID),
        QString(),
        QString(),
        GetDeviceName(stCond.desDv1),
        GetDataLabel(stCond.desDv1, stCond.desData1),
        GetDeviceName(stCond.desDv2),
        GetDataLabel(stCond.desDv2, stCond.desData2),
        stCond.Th1,
        stCond.Th2,
        stCond.Rd1,
        stCond.Rd2,
    };
    for (int nRow = COND_ROW_DEVICE; nRow < COND_ROW_COUNT; ++nRow) {
        if (nRow == COND_ROW_MODE || nRow == COND_ROW_DYNAMIC)
            continue;
        auto *pItem = new QTableWidgetItem(astrValues[nRow]);
        // The threshold rows and those after them are typed by hand. The device and data rows
        // above them are read-only, and ChoosePoint fills them after a double click. This test
        // relies on no picked row being placed after COND_ROW_TH1.
        pItem->setFlags(nRow >= COND_ROW_TH1 ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable)
                                             : Qt::ItemIsEnabled);
        pTable->setItem(nRow, 1, pItem);
    }

    SwitchButton *pEnable = NewSwitch(stCond.isValid);
    SwitchButton *pDynamic = NewSwitch(stCond.isDes);
    auto *pMode = new CPubComboBox;
    pMode->SetEnumItems(ENUM_TRIGGER_MODE, quint16(stCond.Type));
    // setCellWidget gives the table ownership of the widgets, which is why they were created
    // without a parent.
    pTable->setCellWidget(COND_ROW_ENABLE, 1, pEnable);
    pTable->setCellWidget(COND_ROW_MODE, 1, pMode);
    pTable->setCellWidget(COND_ROW_DYNAMIC, 1, pDynamic);

    using Slot = void (CDlgAlarmCondition::*)();
    const Slot arrEnable[3] = {&CDlgAlarmCondition::slUpdateTbl1Enable, &CDlgAlarmCondition::slUpdateTbl2Enable,
                               &CDlgAlarmCondition::slUpdateTbl3Enable};
    const Slot arrRows[3] = {&CDlgAlarmCondition::slUpdateTbl1RowsState, &CDlgAlarmCondition::slUpdateTbl2RowsState,
                             &CDlgAlarmCondition::slUpdateTbl3RowsState};
    // Connected last, when the starting values are set and all three widgets sit in their cells:
    // the slots read every one of them back from the table.
    connect(pEnable, &SwitchButton::siClicked, this, arrEnable[nIndex]);
    connect(pDynamic, &SwitchButton::siClicked, this, arrRows[nIndex]);
    connect(pMode, &CPubComboBox::siUserIndexChanged, this, arrRows[nIndex]);
}

// Recomputes the visible rows from the enable switch, the mode and the dynamic switch. Hiding a
// row doesn't clear it: a threshold of "80" in a hidden row is still there when the row returns,
// and GetResult reads it either way.
void CDlgAlarmCondition::ApplyRowRules(int nIndex)
{
    const quint16 nShown = AlarmCondRowsShown(EnableSwitch(nIndex)->checked(), ModeBox(nIndex)->GetCurrItemID(),
                                              DynamicSwitch(nIndex)->checked());
    // The loop starts below the enable row, which therefore stays visible; otherwise a condition
    // that was switched off could not be switched on again.
    for (int nRow = COND_ROW_DEVICE; nRow < COND_ROW_COUNT; ++nRow)
        m_apTables[nIndex]->setRowHidden(nRow, !IsAlarmCondRowShown(nShown, nRow));
}

void CDlgAlarmCondition::slUpdateTbl1RowsState() { ApplyRowRules(0); }
void CDlgAlarmCondition::slUpdateTbl2RowsState() { ApplyRowRules(1); }
void CDlgAlarmCondition::slUpdateTbl3RowsState() { ApplyRowRules(2); }
void CDlgAlarmCondition::slUpdateTbl1Enable() { ApplyRowRules(0); }
void CDlgAlarmCondition::slUpdateTbl2Enable() { ApplyRowRules(1); }
void CDlgAlarmCondition::slUpdateTbl3Enable() { ApplyRowRules(2); }

// Gathers what AlarmCondRefusal judges. The device and data rows are passed as the names shown in
// the cells, not as IDs.
ALARM_COND_FORM_S CDlgAlarmCondition::FormOf(int nIndex) const
{
    ALARM_COND_FORM_S stForm;
    stForm.bEnable = EnableSwitch(nIndex)->checked();
    stForm.bDynamic = DynamicSwitch(nIndex)->checked();
    stForm.nMode = ModeBox(nIndex)->GetCurrItemID();
    for (int nRow = 0; nRow < COND_ROW_COUNT; ++nRow)
        stForm.astrRows[nRow] = CellText(nIndex, nRow);
    return stForm;
}

// The user type is asked again although the constructor disables OK, so that a call arriving by
// another way is refused too.
void CDlgAlarmCondition::slConfirmState()
{
    if (GetUserType() != USER_TYPE_ADMIN) {
        ShowToast(GetMsgText(MSG_NORMAL_USER));
        return;
    }
    for (int i = 0; i < 3; ++i) {
        // 0 means the condition is acceptable; anything else is the number of the message to show.
        // If the second condition is refused, its message appears, the third isn't examined and
        // the dialog stays open with all input kept.
        const int nRefusal = AlarmCondRefusal(FormOf(i));
        if (nRefusal != 0) {
            ShowToast(GetMsgText(nRefusal));
            return;
        }
    }
    accept();
}

// The new relation lives in the button text alone. m_stAlarm.Ralation12 keeps its old value, and
// GetResult works out the number from the text.
void CDlgAlarmCondition::slRatation1Proc()
{
    m_pRelation12->setText(QString::fromLatin1(m_pRelation12->text() == QLatin1String(AND_TEXT) ? OR_TEXT : AND_TEXT));
}

void CDlgAlarmCondition::slRatation2Proc()
{
    m_pRelation23->setText(QString::fromLatin1(m_pRelation23->text() == QLatin1String(AND_TEXT) ? OR_TEXT : AND_TEXT));
}

void CDlgAlarmCondition::slCont1TblDoubleClicked(int nRow, int nColumn) { ChoosePoint(0, nRow, nColumn); }
void CDlgAlarmCondition::slCont2TblDoubleClicked(int nRow, int nColumn) { ChoosePoint(1, nRow, nColumn); }
void CDlgAlarmCondition::slCont3TblDoubleClicked(int nRow, int nColumn) { ChoosePoint(2, nRow, nColumn); }

// Turns the clicked row into a pair of ID fields inside m_stAlarm. A device row and its data row
// lead to the same pair and the same dialog, because the two IDs are chosen together. Clicks in
// the caption column or on any other row do nothing here, which leaves the threshold cells to
// their own editor.
void CDlgAlarmCondition::ChoosePoint(int nIndex, int nRow, int nColumn)
{
    if (nColumn != 1)
        return;
    ALARM_CONDITION_S &stCond = Condition(nIndex);
    quint32 *pDevice = nullptr;
    quint32 *pData = nullptr;
    int nDeviceRow = 0;
    if (nRow == COND_ROW_DEVICE || nRow == COND_ROW_DATA) {
        pDevice = &stCond.DeviceID;
        pData = &stCond.DataID;
        nDeviceRow = COND_ROW_DEVICE;
    } else if (nRow == COND_ROW_TARGET_DEV1 || nRow == COND_ROW_TARGET_DATA1) {
        pDevice = &stCond.desDv1;
        pData = &stCond.desData1;
        nDeviceRow = COND_ROW_TARGET_DEV1;
    } else if (nRow == COND_ROW_TARGET_DEV2 || nRow == COND_ROW_TARGET_DATA2) {
        pDevice = &stCond.desDv2;
        pData = &stCond.desData2;
        nDeviceRow = COND_ROW_TARGET_DEV2;
    } else {
        return;
    }
    QList<KV_DEV_DATA_S> lstGiven;
    // A pair of zeros counts as not set, so the dialog then opens with nothing preselected.
    if (*pDevice != 0 || *pData != 0) {
        KV_DEV_DATA_S stGiven;
        stGiven.nDeviceID = *pDevice;
        stGiven.nDataID = *pData;
        lstGiven << stGiven;
    }
    CDlgMultiDataSel objDlg(DEV_TYPE_ALL, 1, lstGiven, false, this);
    objDlg.SetShowSelfData(true);
    if (ExecDialog(&objDlg) != QDialog::Accepted)
        return;
    QList<KV_DEV_DATA_S> lstChosen;
    objDlg.GetSelDevDatas(lstChosen);
    // Accepting without a choice keeps the point that was set before.
    if (lstChosen.isEmpty())
        return;
    *pDevice = lstChosen.first().nDeviceID;
    *pData = lstChosen.first().nDataID;
    // The IDs are already in m_stAlarm; these calls just update what the user sees. The data row
    // must directly follow its device row in the COND_ROW order for nDeviceRow + 1 to hit it.
    SetCellText(nIndex, nDeviceRow, GetDeviceName(*pDevice));
    SetCellText(nIndex, nDeviceRow + 1, GetDataLabel(*pDevice, *pData));
}

// Starts from m_stAlarm, which already has the picked points, and lays the widget values over a
// copy. It can be called after the dialog has closed, as long as the dialog object still exists,
// since the widgets live with it.
ALARM_PARA_S CDlgAlarmCondition::GetResult() const
{
    ALARM_PARA_S stResult = m_stAlarm;
    for (int i = 0; i < 3; ++i) {
        ALARM_CONDITION_S &stCond = i == 0 ? stResult.Condition1 : (i == 1 ? stResult.Condition2 : stResult.Condition3);
        stCond.isValid = EnableSwitch(i)->checked();
        stCond.isDes = DynamicSwitch(i)->checked();
        // A negative item ID becomes 0; cast directly, -1 would turn into 4294967295.
        stCond.Type = quint32(qMax(0, ModeBox(i)->GetCurrItemID()));
        // Thresholds are taken over as typed text, without trimming or conversion to a number.
        stCond.Th1 = CellText(i, COND_ROW_TH1);
        stCond.Th2 = CellText(i, COND_ROW_TH2);
        stCond.Rd1 = CellText(i, COND_ROW_RD1);
        stCond.Rd2 = CellText(i, COND_ROW_RD2);
    }
    stResult.Ralation12 = m_pRelation12->text() == QLatin1String(AND_TEXT) ? 0 : 1;
    stResult.Ralation23 = m_pRelation23->text() == QLatin1String(AND_TEXT) ? 0 : 1;
    return stResult;
}
