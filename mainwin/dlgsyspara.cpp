#include "mainwin/dlgsyspara.h"

#include "app/enumlabel.h"
#include "app/msgbox.h"
#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "app/prompt.h"
#include "app/restart.h"
#include "app/syspara.h"
#include "mainwin/windowclose.h"
#include "widgets/switchbutton.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <climits>

namespace {

constexpr int MSG_LANGUAGE = 277;
constexpr int MSG_DATA_PATH = 281;
constexpr int MSG_REFRESH_PORTS = 282;
constexpr int MSG_SCALING = 283;
constexpr int MSG_DEBUG_LOG = 284;
constexpr int MSG_PAD_MODE = 285;
constexpr int MSG_SYS_PARA_TITLE = 693;
constexpr int MSG_SELECT_DATA_PATH = 698;
constexpr int MSG_HIDE_MENU = 835;
constexpr int MSG_FONT_FAMILY = 1072;
constexpr int MSG_FONT_SIZE = 1073;
constexpr int FONT_SIZE_MIN = 10;
constexpr int FONT_SIZE_MAX = 30;

CDlgSysPara::LanguagePicker s_fnLanguagePicker;

// Permission bits say nothing for the superuser or a read-only mount, so
// the folder is tried with a file that is removed at once.
bool IsWritableFolder(const QString &strPath)
{
    if (!QFileInfo(strPath).isDir())
        return false;
    QTemporaryFile objProbe(QDir(strPath).filePath("probe_XXXXXX"));
    return objProbe.open();
}

} // namespace

void CDlgSysPara::SetLanguagePicker(LanguagePicker fnPicker)
{
    s_fnLanguagePicker = std::move(fnPicker);
}

bool CDlgSysPara::IsLanguagePickerInstalled()
{
    return bool(s_fnLanguagePicker);
}

CDlgSysPara::CDlgSysPara(QWidget *pParent) : QDialog(pParent)
{
    setModal(true);
    setWindowTitle(GetMsgText(MSG_SYS_PARA_TITLE));
    BuildUI();
}

void CDlgSysPara::BuildUI()
{
    m_pOkBtn = new QPushButton(GetMsgText(MSG_OK), this);
    m_pCancelBtn = new QPushButton(GetMsgText(MSG_CANCEL), this);
    for (QPushButton *pButton : {m_pOkBtn, m_pCancelBtn}) {
        pButton->setFixedSize(80, 30);
        pButton->setObjectName("greenButton");
    }
    m_pOkBtn->setFocus();
    m_pOkBtn->setDefault(true);
    connect(m_pOkBtn, &QPushButton::clicked, this, &CDlgSysPara::slConfirmset);
    connect(m_pCancelBtn, &QPushButton::clicked, this, &CDlgSysPara::reject);

    auto fnSwitch = [this](bool bOn) {
        auto *pSwitch = new SwitchButton(this);
        pSwitch->setButtonStyle(SwitchButton::ButtonStyle_Rect);
        pSwitch->setShowText(true);
        pSwitch->setReadOnly(false);
        pSwitch->setChecked(bOn);
        return pSwitch;
    };
    m_pLogSwitch = fnSwitch(g_stSysPara.swlog != 0);
    m_pScalingSwitch = fnSwitch(g_stSysPara.Scaling != 0);
    m_pRefreshSwitch = fnSwitch(g_stSysPara.DataUpdateFlag != 0);
    m_pPadModeSwitch = fnSwitch(g_stSysPara.RunMode != 0);
    m_pHideMenuSwitch = fnSwitch(g_stSysPara.HideMainMenu != 0);

    // The folder in use: without a setting of its own, the program's.
    m_pDataPathBtn = new QPushButton(GetDataPath(), this);
    m_pDataPathBtn->setToolTip(BoundedShownText(m_pDataPathBtn->text()));
    m_pLanguageBtn = new QPushButton(GetEnumName(ENUM_KEY_LANGUAGE, ShownLanguage()), this);
    for (QPushButton *pButton : {m_pLanguageBtn, m_pDataPathBtn})
        pButton->setObjectName("greenButton");
    connect(m_pLanguageBtn, &QPushButton::clicked, this, &CDlgSysPara::slLangIDChanged);
    connect(m_pDataPathBtn, &QPushButton::clicked, this, &CDlgSysPara::slSelDBPath);

    m_pFontBox = new QFontComboBox(this);
    m_pFontBox->setCurrentFont(QFont(g_stSysPara.fontfmly));
    m_strShownFamily = m_pFontBox->currentFont().family();
    m_pFontSizeBox = new QSpinBox(this);
    // Value first, range second: a stored size outside the range shows clamped.
    m_pFontSizeBox->setValue(int(qMin<quint32>(g_stSysPara.fontsize, INT_MAX)));
    m_pFontSizeBox->setRange(FONT_SIZE_MIN, FONT_SIZE_MAX);

    const struct
    {
        int nLabel;
        QWidget *pControl;
    } arrRows[] = {
        {MSG_LANGUAGE, m_pLanguageBtn},   {MSG_DATA_PATH, m_pDataPathBtn},  {MSG_REFRESH_PORTS, m_pRefreshSwitch},
        {MSG_PAD_MODE, m_pPadModeSwitch}, {MSG_HIDE_MENU, m_pHideMenuSwitch}, {MSG_SCALING, m_pScalingSwitch},
        {MSG_DEBUG_LOG, m_pLogSwitch},    {MSG_FONT_FAMILY, m_pFontBox},    {MSG_FONT_SIZE, m_pFontSizeBox},
    };
    auto *pGrid = new QGridLayout;
    pGrid->setContentsMargins(0, 0, 0, 0);
    pGrid->setVerticalSpacing(10);
    pGrid->setHorizontalSpacing(30);
    int nRow = 0;
    for (const auto &stRow : arrRows) {
        pGrid->addWidget(new QLabel(GetMsgText(stRow.nLabel), this), nRow, 0, Qt::AlignLeft | Qt::AlignVCenter);
        stRow.pControl->setFixedSize(200, 30);
        pGrid->addWidget(stRow.pControl, nRow, 1, Qt::AlignCenter);
        ++nRow;
    }

    auto *pButtons = new QHBoxLayout;
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->addWidget(m_pOkBtn);
    pButtons->addWidget(m_pCancelBtn);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(30);
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->addLayout(pGrid);
    pLayout->addLayout(pButtons);
}

void CDlgSysPara::slConfirmset()
{
    g_stSysPara.DataUpdateFlag = m_pRefreshSwitch->checked() ? 1 : 0;
    if (m_pPadModeSwitch->checked() != (g_stSysPara.RunMode != 0)) {
        g_stSysPara.RunMode = m_pPadModeSwitch->checked() ? 1 : 0;
        emit siNewRunMode();
    }
    if (m_pHideMenuSwitch->checked() != (g_stSysPara.HideMainMenu != 0)) {
        g_stSysPara.HideMainMenu = m_pHideMenuSwitch->checked() ? 1 : 0;
        emit siNewHideMainMenu();
    }
    g_stSysPara.Scaling = m_pScalingSwitch->checked() ? 1 : 0;
    g_stSysPara.swlog = m_pLogSwitch->checked() ? 1 : 0;
    if (m_pDataPathBtn->text() != GetDataPath())
        g_stSysPara.DataPath.Set(m_pDataPathBtn->text());
    const QString strFamily = m_pFontBox->currentFont().family();
    if (strFamily != m_strShownFamily && strFamily != g_stSysPara.fontfmly)
        g_stSysPara.fontfmly = strFamily;
    g_stSysPara.fontsize = quint32(m_pFontSizeBox->value());
    ShowToast(GetMsgText(MSG_RESTART_TO_APPLY));
    accept();
}

int CDlgSysPara::ShownLanguage()
{
    // A language picked for the next start, else the one the window speaks.
    return GetChosenLanguage() >= 0 ? GetChosenLanguage() : int(g_stSysPara.Language);
}

void CDlgSysPara::slLangIDChanged()
{
    if (!s_fnLanguagePicker) {
        qWarning("The language picker is not installed");
        return;
    }
    const int nCurrLang = ShownLanguage();
    const int nNewLang = s_fnLanguagePicker(nCurrLang, this);
    // Nothing chosen (-1) or anything the message table has no column for
    // leaves the language alone.
    if (nNewLang < 0 || nNewLang >= MSG_LANGUAGE_NUM || nNewLang == nCurrLang)
        return;
    // The run keeps its language until the restart: the question, and
    // everything shown after a No, speak the language of the window.
    SetChosenLanguage(nNewLang);
    m_pLanguageBtn->setText(GetEnumName(ENUM_KEY_LANGUAGE, nNewLang));
    if (nNewLang != g_stSysPara.Language && AskYesNo(GetMsgText(MSG_ASK_RESTART)))
        RestartForLanguage();
}

void CDlgSysPara::RestartForLanguage()
{
    // The program must not end on its own with code 0 when the last window
    // goes, neither while they close nor after: that quit would replace the
    // restart code. It is set back only when a window stays open.
    const bool bQuitOnLast = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // This dialog goes first: while it runs modally the main window refuses
    // to close under it. Its other fields are dropped, as with Cancel.
    reject();
    QWidget *pMainWindow = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (!CloseTopLevelWindowsBut(this, pMainWindow)) {
        // A Cancel in a save question keeps the user's changes and the
        // program open; the new language comes with the next start.
        QGuiApplication::setQuitOnLastWindowClosed(bQuitOnLast);
        ShowToast(GetMsgText(MSG_RESTART_TO_APPLY));
        return;
    }
    QCoreApplication::exit(RESTART_EXIT_CODE);
}

void CDlgSysPara::slSelDBPath()
{
    const QString strCurrPath = m_pDataPathBtn->text();
    // A stored folder that is gone (or none) starts the dialog on the desktop.
    const QString strStart = !strCurrPath.isEmpty() && QFileInfo(strCurrPath).isDir() ? strCurrPath : GetDesktopPath();
    const QString strPath = PromptFolder(this, GetMsgText(MSG_SELECT_DATA_PATH), strStart);
    if (strPath.isEmpty())
        return;
    if (!IsWritableFolder(strPath)) {
        ShowToast(GetMsgText(MSG_FOLDER_NOT_WRITABLE));
        return;
    }
    m_pDataPathBtn->setText(strPath);
    m_pDataPathBtn->setToolTip(BoundedShownText(strPath));
}
