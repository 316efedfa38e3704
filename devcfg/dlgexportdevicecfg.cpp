/*
 * Collects a short description of one device in an editable table and exports the device's
 * configuration with it to a template file. BuildUI makes the rows from ATTACH_ROWS; a click on
 * the button runs slExportCfg, which reads the table back, checks it and hands it to ExportFile.
 * There the same texts also form the proposed file name. SetDeviceID has to be called before the
 * export, since both the type in the name and the exported data follow m_nDeviceID.
 */
#include "devcfg/dlgexportdevicecfg.h"

#include "app/enumlabel.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/lastfolder.h"
#include "model/devicestore.h"
#include "widgets/kvtablewidget.h"
#include "widgets/tblcolumncfg.h"

#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The titles column is wide enough for the longest title in either language.
const TBL_COLUMN_CFG_S ATTACH_COLUMNS[] = {
    {0, 240, false, false, 139},
    {1, 250, false, false, 114},
};

struct ATTACH_ROW_S
{
    int nTitleMsg;
    const char *pInitial;
};

// The order is fixed: ReadAttach takes rows 0 to 4 as factory, name, model, version and author,
// the field order of DEV_ATTACH_INFO_S. A row moved here would land in the wrong field.
const ATTACH_ROW_S ATTACH_ROWS[] = {
    {494, ""}, {495, ""}, {496, ""}, {497, "V1.0"}, {1025, "Lina"},
};

constexpr int TEMPLATE_TYPE_ENUM = 23;

} // namespace

// Swaps one character for one in its own copy of the text: "a/b:c" becomes "a_b_c". Dots next to
// other characters stay, as in "V1.0", while ".." becomes "__"; an empty text stays empty.
QString CDlgExportDeviceCfg::SafeFileNamePart(QString strText)
{
    for (QChar &objChar : strText)
    {
        const ushort nCode = objChar.unicode();
        if (nCode < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(objChar))
            objChar = '_';
    }
    // A part made only of dots would name the folder or its parent.
    if (!strText.isEmpty() && strText.count('.') == strText.size())
        strText.fill('_');
    return strText;
}

CDlgExportDeviceCfg::CDlgExportDeviceCfg(QWidget *pParent) : QDialog(pParent)
{
    BuildUI();
}

void CDlgExportDeviceCfg::BuildUI()
{
    setWindowTitle(GetMsgText(430));
    setModal(true);
    setMinimumHeight(300);

    m_pTable = new CKvTableWidget(this);
    m_pTable->setObjectName("attachTable");
    m_pTable->InitColumns(ATTACH_COLUMNS, 2);
    m_pTable->setMinimumWidth(m_pTable->maximumWidth());
    m_pTable->setRowCount(int(std::size(ATTACH_ROWS)));
    for (int nRow = 0; nRow < int(std::size(ATTACH_ROWS)); ++nRow)
    {
        auto *pTitle = new QTableWidgetItem(GetMsgText(ATTACH_ROWS[nRow].nTitleMsg));
        pTitle->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pTitle->setFlags(Qt::ItemIsEnabled);
        m_pTable->setItem(nRow, 0, pTitle);
        auto *pValue = new QTableWidgetItem(QString::fromUtf8(ATTACH_ROWS[nRow].pInitial));
        pValue->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pValue->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
        m_pTable->setItem(nRow, 1, pValue);
    }

    m_pActionButton = new QPushButton(GetMsgText(376), this);
    m_pActionButton->setObjectName("greenButton");
    m_pActionButton->setFixedHeight(30);
    connect(m_pActionButton, &QPushButton::clicked, this, &CDlgExportDeviceCfg::slExportCfg);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addWidget(m_pTable, 0, Qt::AlignHCenter);
    pLayout->addWidget(m_pActionButton);
}

DEV_ATTACH_INFO_S CDlgExportDeviceCfg::ReadAttach() const
{
    const auto cell = [this](int nRow) {
        const QTableWidgetItem *pItem = m_pTable->item(nRow, 1);
        // A cell without an item reads as empty text, which CheckAttach reports for the first four
        // rows.
        return pItem ? pItem->text() : QString();
    };
    return {cell(0), cell(1), cell(2), cell(3), cell(4)};
}

// Goes through the fields in row order, so with name and version both empty the user is told of
// the name (488) first. An empty author still gives 0.
int CDlgExportDeviceCfg::CheckAttach(const DEV_ATTACH_INFO_S &stInfo)
{
    if (stInfo.strFactory.isEmpty())
        return 487;
    if (stInfo.strDeviceName.isEmpty())
        return 488;
    if (stInfo.strDeviceModel.isEmpty())
        return 489;
    if (stInfo.strCfgVersion.isEmpty())
        return 490;
    return 0;
}

QString CDlgExportDeviceCfg::ProposeFilePath(const QString &strFolder, const QString &strTypeText,
                                             const DEV_ATTACH_INFO_S &stInfo)
{
    // Type "Meter", factory "A/B", name "Pump", model "X1" and version "V1.0" in folder "." give
    // "./[Meter]A_B_Pump_X1_V1.0". The folder goes in unchanged, because its separators have to
    // survive.
    const QString strName = "[" + SafeFileNamePart(strTypeText) + "]" + SafeFileNamePart(stInfo.strFactory) + "_"
        + SafeFileNamePart(stInfo.strDeviceName) + "_" + SafeFileNamePart(stInfo.strDeviceModel) + "_"
        + SafeFileNamePart(stInfo.strCfgVersion);
    return strFolder + "/" + strName;
}

void CDlgExportDeviceCfg::slExportCfg()
{
    const DEV_ATTACH_INFO_S stInfo = ReadAttach();
    if (const int nMsg = CheckAttach(stInfo))
    {
        ShowToast(GetMsgText(nMsg));
        return;
    }
    ExportFile(stInfo);
}

void CDlgExportDeviceCfg::ExportFile(const DEV_ATTACH_INFO_S &stInfo)
{
    // Where templates were last chosen, else the working folder.
    const QString strProposed =
        ProposeFilePath(QStringLiteral("."), GetEnumName(TEMPLATE_TYPE_ENUM, GetDeviceType(m_nDeviceID)), stInfo);
    const QString strPath = PromptSaveFile(this, GetMsgText(491), FILE_KIND_TEMPLATE, strProposed, "(*.dtkorvant)");
    // An empty path means no file was chosen, so nothing is written and no toast appears.
    if (strPath.isEmpty())
        return;
    const TMPL_ATTACH_S stAttach{stInfo.strFactory, stInfo.strDeviceName, stInfo.strDeviceModel,
                                 stInfo.strCfgVersion};
    const QString strResult = ExportDeviceTemplateFile(m_nDeviceID, strPath, &stAttach);
    // The result is a text: "OK" for success, anything else is shown after the failure message.
    if (strResult == "OK")
        ShowToast(GetMsgText(493) + strPath);
    else
        ShowToast(GetMsgText(492) + strResult);
}
