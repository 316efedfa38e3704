#include "app/msgbox.h"

#include "app/msgtable.h"
#include "app/prompt.h"
#include "app/platform/snackbar.h"

#include <QDebug>
#include <QMessageBox>
#include <QPushButton>

QPointer<CSnackbar> g_pSnackbar;

namespace {

constexpr int MSG_OK = 3;
constexpr int MSG_CANCEL = 4;
constexpr int MSG_YES = 243;
constexpr int MSG_NO = 244;

// The shared look of the questions: stay on top, room for the text.
void PrepareQuestion(QMessageBox &objBox, const QString &strText)
{
    objBox.setIcon(QMessageBox::Question);
    objBox.setWindowFlags(Qt::WindowStaysOnTopHint);
    objBox.setStyleSheet("QLabel {min-height:100px;}");
    objBox.setText(strText);
}

} // namespace

void ShowMsgBox(const QString &strText)
{
    PROMPT_ANSWER_S stAnswer;
    if (AskResponder({PROMPT_MSG_BOX, strText, QString(), QString(), nullptr}, stAnswer))
        return;
    QMessageBox objBox(QMessageBox::Critical, QString(), strText, QMessageBox::Ok);
    objBox.setStyleSheet("QLabel {min-height:48px;}");
    objBox.setDefaultButton(QMessageBox::Ok);
    objBox.button(QMessageBox::Ok)->setText(GetMsgText(MSG_OK));
    objBox.exec();
}

bool AskYesNo(const QString &strText, const QString &strInfo)
{
    PROMPT_ANSWER_S stAnswer;
    if (AskResponder({PROMPT_YES_NO, strText, strInfo, QString(), nullptr}, stAnswer))
        return stAnswer.nCode == 1;
    QMessageBox objBox;
    PrepareQuestion(objBox, strText);
    objBox.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    objBox.setDefaultButton(QMessageBox::Yes);
    objBox.setEscapeButton(QMessageBox::No);
    objBox.button(QMessageBox::Yes)->setText(GetMsgText(MSG_YES));
    objBox.button(QMessageBox::No)->setText(GetMsgText(MSG_NO));
    if (!strInfo.isEmpty())
        objBox.setInformativeText(strInfo);
    const bool bYes = objBox.exec() == QMessageBox::Yes;
    // Closed by a quit signal: the safe answer, whatever the box last held.
    return bYes && !ArePromptsUnattended();
}

bool AskYesNoCancel(const QString &strText, bool *pbCancel)
{
    PROMPT_ANSWER_S stAnswer;
    if (AskResponder({PROMPT_YES_NO_CANCEL, strText, QString(), QString(), nullptr}, stAnswer)) {
        if (stAnswer.nCode < 0 && pbCancel != nullptr)
            *pbCancel = true;
        return stAnswer.nCode == 1;
    }
    // The No button carries the Cancel caption: as the only button of the
    // no-role it is also what Escape and the close button choose.
    QMessageBox objBox;
    PrepareQuestion(objBox, strText);
    objBox.setStandardButtons(QMessageBox::Yes | QMessageBox::Discard | QMessageBox::No);
    objBox.setDefaultButton(QMessageBox::Yes);
    objBox.setEscapeButton(QMessageBox::No);
    objBox.button(QMessageBox::Yes)->setText(GetMsgText(MSG_YES));
    objBox.button(QMessageBox::Discard)->setText(GetMsgText(MSG_NO));
    objBox.button(QMessageBox::No)->setText(GetMsgText(MSG_CANCEL));
    const int nAnswer = objBox.exec();
    // Closed by a quit signal: cancelled, whatever the box last held.
    const bool bCancelled = nAnswer == QMessageBox::No || ArePromptsUnattended();
    if (bCancelled && pbCancel != nullptr)
        *pbCancel = true;
    return nAnswer == QMessageBox::Yes && !bCancelled;
}

void CreateSnackbar(QWidget *pParent)
{
    // The parent owns the toast; without one it would show nowhere and leak.
    if (pParent == nullptr)
        return;
    g_pSnackbar = new CSnackbar;
    g_pSnackbar->setParent(pParent);
    g_pSnackbar->setClickToDismissMode(true);
    g_pSnackbar->setFont(pParent->font());
}

namespace {
const char *const WINDOW_TOAST_NAME = "windowToast";

CSnackbar *WindowToast(QWidget *pWindow)
{
    return pWindow->findChild<CSnackbar *>(QLatin1String(WINDOW_TOAST_NAME), Qt::FindDirectChildrenOnly);
}
} // namespace

void CreateWindowToast(QWidget *pWindow)
{
    if (pWindow == nullptr || WindowToast(pWindow) != nullptr)
        return;
    auto *pToast = new CSnackbar;
    pToast->setObjectName(QLatin1String(WINDOW_TOAST_NAME));
    pToast->setParent(pWindow);
    pToast->setClickToDismissMode(true);
    pToast->setFont(pWindow->font());
}

void ShowToastOver(const QWidget *pFrom, const QString &strText)
{
    for (QWidget *pWindow = pFrom != nullptr ? pFrom->window() : nullptr; pWindow != nullptr;
         pWindow = pWindow->parentWidget() != nullptr ? pWindow->parentWidget()->window() : nullptr) {
        if (CSnackbar *pToast = WindowToast(pWindow)) {
            pToast->addMessage(strText);
            return;
        }
    }
    ShowToast(strText);
}

void ShowToast(const QString &strText)
{
    if (g_pSnackbar.isNull()) {
        qDebug() << "Toast without snackbar:" << strText;
        return;
    }
    g_pSnackbar->addMessage(strText);
}
