/*
 * Lists device templates from a cloud service and imports the clicked one into the device given at
 * construction. The view tab selects the query: two views ask by the code of the current kind tab,
 * the third waits for a search text. Answers fill the table through ShowTemplates, and the table
 * is the only place they are kept, so an import reads the template's ID back from a hidden column.
 * A successful import is announced with siUpdateCfg.
 */
#include "devcfg/dlgcloudshare.h"

#include "app/msgbox.h"
#include "app/msgtable.h"
#include "model/devicetemplate.h"
#include "widgets/ctlstatelight.h"
#include "widgets/kvtablewidget.h"
#include "widgets/searchbox.h"
#include "widgets/tblcolumncfg.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// nValue doubles as the tab position, so the entries must run upwards from 0 without gaps. The
// code, not the visible name, is what goes into the query.
const CLOUD_DEV_KIND_S DEV_KINDS[] = {
    {0, 1035, "SENSOR"}, {1, 1036, "METER"}, {2, 1037, "PLC"},  {3, 1038, "ACTOR"},
    {4, 1039, "FCOVT"},  {5, 1040, "INVT"},  {6, 307, "ELSE"},
};

// ShowTemplates fills the cells by position, so its text array must keep this order and length.
// The last column carries the template ID and is hidden in BuildUI.
const TBL_COLUMN_CFG_S TMPL_COLUMNS[] = {
    {0, 60, false, false, 115},   {1, 100, false, false, 182}, {2, 150, false, false, 1022},
    {3, 150, false, false, 116},  {4, 150, false, false, 1023}, {5, 100, false, false, 1024},
    {6, 100, false, false, 1025}, {7, 80, false, false, 1026},  {8, 80, false, false, 1027},
    {9, 80, false, false, 171},   {10, 0, false, false, 1},
};

enum
{
    // The view values are tab positions and must match the order of the addTab calls; the column
    // values are positions in TMPL_COLUMNS.
    VIEW_RECOMMENDED = 0,
    VIEW_DOWNLOADS = 1,
    VIEW_SEARCH = 2,
    COL_IMPORT = 9,
    SHARE_COL_ID = 10,
};

} // namespace

CDlgCloudShare::CDlgCloudShare(quint32 nDeviceID, QWidget *pParent) : QDialog(pParent), m_nDeviceID(nDeviceID)
{
    BuildUI();
    // The tabs were connected only after they were filled, so no signal has loaded anything yet.
    // The first tab is current at this point, which makes this the recommended view for the first
    // kind.
    slInfoDesChanged(m_pViewTabs->currentIndex());
    if (IsCloudOnline())
    {
        // BuildUI leaves the lamp grey with its own tooltip; this turns it green once, when the
        // dialog is created.
        m_pOnlineLamp->SetStateColor(QColor::fromRgba(0xFF008000u));
        m_pOnlineLamp->setToolTip(GetMsgText(1028));
    }
}

void CDlgCloudShare::BuildUI()
{
    setWindowTitle(GetMsgText(431));
    setMinimumHeight(600);

    m_pViewTabs = new QTabBar(this);
    m_pViewTabs->setObjectName("viewTabs");
    m_pViewTabs->setFixedHeight(40);
    QFont objFont = m_pViewTabs->font();
    objFont.setPixelSize(20);
    objFont.setWeight(QFont::Bold);
    m_pViewTabs->setFont(objFont);
    m_pViewTabs->addTab(GetMsgText(1020));
    m_pViewTabs->addTab(GetMsgText(1021));
    m_pViewTabs->addTab(GetMsgText(1019));

    m_pKindTabs = new QTabBar(this);
    m_pKindTabs->setObjectName("kindTabs");
    m_pKindTabs->setFixedHeight(30);
    // insertTab appends when the position lies beyond the end, so only ascending values put each
    // tab where GetCurKindCode looks for it.
    for (const CLOUD_DEV_KIND_S &stKind : DEV_KINDS)
        m_pKindTabs->insertTab(stKind.nValue, GetMsgText(stKind.nNameMsgID));

    m_pOnlineLamp = new CCtlStateLight(this);
    m_pOnlineLamp->setObjectName("onlineLamp");
    m_pOnlineLamp->setFixedSize(30, 30);
    m_pOnlineLamp->SetTextVisible(false);
    m_pOnlineLamp->SetStateColor(QColor::fromRgba(0xFFCCCCCCu));
    m_pOnlineLamp->setToolTip(GetMsgText(1029));

    m_pSearchBox = new CSearchBox(this);
    m_pSearchBox->setObjectName("searchBox");
    connect(m_pSearchBox, &CSearchBox::siSearch, this, &CDlgCloudShare::slSearch);

    m_pTable = new CKvTableWidget(this);
    m_pTable->setObjectName("templateTable");
    m_pTable->InitColumns(TMPL_COLUMNS, int(std::size(TMPL_COLUMNS)));
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The 20 extra pixels leave room for the vertical scroll bar, which is always shown and would
    // otherwise cover part of the columns.
    m_pTable->setFixedWidth(m_pTable->maximumWidth() + 20);
    m_pTable->setColumnHidden(SHARE_COL_ID, true);
    connect(m_pTable, &QTableWidget::cellClicked, this, &CDlgCloudShare::slTblcellClicked);

    auto *pTopRow = new QHBoxLayout;
    pTopRow->setSpacing(20);
    pTopRow->setContentsMargins(0, 0, 0, 0);
    pTopRow->addWidget(m_pViewTabs);
    pTopRow->addStretch();
    pTopRow->addWidget(m_pOnlineLamp);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addLayout(pTopRow);
    pLayout->addWidget(m_pSearchBox);
    pLayout->addWidget(m_pKindTabs);
    pLayout->addWidget(m_pTable);

    // Connected last, so that building the tabs runs no query.
    connect(m_pViewTabs, &QTabBar::currentChanged, this, &CDlgCloudShare::slInfoDesChanged);
    connect(m_pKindTabs, &QTabBar::currentChanged, this, &CDlgCloudShare::slDevTypeChanged);
}

// Returns an empty string when no entry matches, for instance when the tab bar has no current tab
// and reports -1.
QString CDlgCloudShare::GetCurKindCode() const
{
    for (const CLOUD_DEV_KIND_S &stKind : DEV_KINDS)
    {
        if (stKind.nValue == m_pKindTabs->currentIndex())
            return QString::fromLatin1(stKind.pCode);
    }
    return QString();
}

void CDlgCloudShare::ShowTemplates(const QList<CLOUD_TMPL_INFO_S> &lstTemplates)
{
    // Going through 0 deletes the old items first, so no row of an earlier answer is left among
    // the new ones.
    m_pTable->setRowCount(0);
    m_pTable->setRowCount(lstTemplates.size());
    for (int nRow = 0; nRow < lstTemplates.size(); ++nRow)
    {
        const CLOUD_TMPL_INFO_S &stT = lstTemplates.at(nRow);
        // One text per column in table order: the running number starts at 1, index 9 is the cell
        // that starts an import, and index 10 is the ID that the import reads.
        const QString astTexts[] = {QString::number(nRow + 1), stT.type, stT.fac, stT.name,
                                    stT.mdl, stT.ver, stT.aut, QString::number(stT.dnc),
                                    QString::number(stT.rec), GetMsgText(377), stT.id};
        for (int nCol = 0; nCol < int(std::size(astTexts)); ++nCol)
        {
            auto *pItem = new QTableWidgetItem(astTexts[nCol]);
            pItem->setTextAlignment(Qt::AlignCenter);
            // Enabled without the selectable or editable flag: the texts, and above all the hidden
            // ID, cannot be changed by hand.
            pItem->setFlags(Qt::ItemIsEnabled);
            if (nCol == COL_IMPORT)
                pItem->setBackground(QColor(0, 255, 255));
            m_pTable->setItem(nRow, nCol, pItem);
        }
    }
}

void CDlgCloudShare::slInfoDesChanged(int nIndex)
{
    // A search goes by name and not by kind, so the search box and the kind tabs take turns.
    m_pSearchBox->setVisible(nIndex == VIEW_SEARCH);
    m_pKindTabs->setVisible(nIndex != VIEW_SEARCH);
    // Emptied before the query, so a failed one leaves an empty table and not the rows of the
    // previous view.
    m_pTable->setRowCount(0);
    if (nIndex != VIEW_RECOMMENDED && nIndex != VIEW_DOWNLOADS)
        return;
    QList<CLOUD_TMPL_INFO_S> lstTemplates;
    if (QueryCloudTemplates(nIndex == VIEW_RECOMMENDED ? "REC" : "DNSH", GetCurKindCode(), lstTemplates))
        ShowTemplates(lstTemplates);
}

void CDlgCloudShare::slDevTypeChanged(int)
{
    // A new kind simply reruns the current view, which reads the kind code again.
    slInfoDesChanged(m_pViewTabs->currentIndex());
}

void CDlgCloudShare::slSearch(const QString &strTxt)
{
    // simplified() trims the ends and folds inner white space, so "  flow   meter " is searched as
    // "flow meter" and a text of blanks alone counts as empty.
    const QString strName = strTxt.simplified();
    if (strName.isEmpty())
    {
        ShowToast(GetMsgText(645));
        return;
    }
    QList<CLOUD_TMPL_INFO_S> lstTemplates;
    if (QueryCloudTemplates("SCH", strName, lstTemplates))
        ShowTemplates(lstTemplates);
}

void CDlgCloudShare::slTblcellClicked(int nRow, int nColumn)
{
    // Only the import column reacts, and the row is checked because its ID is read from the table
    // below.
    if (nColumn != COL_IMPORT || nRow < 0 || nRow >= m_pTable->rowCount())
        return;
    if (!AskYesNo(GetMsgText(455)))
        return;
    const QTableWidgetItem *pIdItem = m_pTable->item(nRow, SHARE_COL_ID);
    const QString strID = pIdItem ? pIdItem->text() : QString();
    if (strID.isEmpty())
    {
        ShowToast(GetMsgText(830));
        return;
    }
    // The document is data only: the normal template checks read it.
    QByteArray baData;
    QString strReason;
    // The steps run from left to right and stop at the first failure, so the import sees only data
    // that was downloaded and is not empty.
    if (DownloadCloudTemplate(strID, baData) && !baData.isEmpty()
        && ImportDeviceTemplateData(m_nDeviceID, baData, &strReason))
    {
        // Emitted only when the import has succeeded, so listeners are not told of a change that
        // did not happen.
        emit siUpdateCfg();
        ShowToast(GetMsgText(457));
        return;
    }
    // Only the import is handed strReason, so a failed or empty download leaves it empty and gets
    // the general message. A reason given by the import is appended to its own message.
    ShowToast(strReason.isEmpty() ? GetMsgText(443) : GetMsgText(456) + strReason);
}
