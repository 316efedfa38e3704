#include "app/msgbox.h"

#include "app/msgtable.h"
#include "app/outsidetext.h"
#include "app/prompt.h"
#include "app/platform/snackbar.h"

#include <QApplication>
#include <QDebug>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

QPointer<CSnackbar> g_pSnackbar;

namespace {

// The window the user works in: a box opens centred over it, not in the
// middle of the screen.
QWidget *AskingWindow()
{
    QWidget *pWindow = QApplication::activeModalWidget();
    return pWindow != nullptr ? pWindow : QApplication::activeWindow();
}

// The program's name as it is written, in the title of its boxes (Qt would
// put the lower-case name of the executable there).
const char *const BOX_TITLE = "Korvant";

// The shared look of the questions: stay on top, room for the text.
void PrepareQuestion(QMessageBox &objBox, const QString &strText)
{
    objBox.setWindowTitle(QString::fromLatin1(BOX_TITLE));
    objBox.setIcon(QMessageBox::Question);
    objBox.setWindowFlag(Qt::WindowStaysOnTopHint);
    objBox.setStyleSheet("QLabel {min-height:100px;}");
    objBox.setText(strText);
}

} // namespace

void ShowMsgBox(const QString &strShown)
{
    const QString strText = BoundedShownText(strShown);
    PROMPT_ANSWER_S stAnswer;
    if (AskResponder({PROMPT_MSG_BOX, strText, QString(), QString(), nullptr}, stAnswer))
        return;
    QMessageBox objBox(QMessageBox::Critical, QString::fromLatin1(BOX_TITLE), strText, QMessageBox::Ok, AskingWindow());
    objBox.setStyleSheet("QLabel {min-height:48px;}");
    objBox.setDefaultButton(QMessageBox::Ok);
    objBox.button(QMessageBox::Ok)->setText(GetMsgText(MSG_OK));
    objBox.exec();
}

bool AskYesNo(const QString &strShown, const QString &strShownInfo)
{
    const QString strText = BoundedShownText(strShown);
    const QString strInfo = BoundedShownText(strShownInfo);
    PROMPT_ANSWER_S stAnswer;
    if (AskResponder({PROMPT_YES_NO, strText, strInfo, QString(), nullptr}, stAnswer))
        return stAnswer.nCode == 1;
    QMessageBox objBox(AskingWindow());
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

bool AskYesNoCancel(const QString &strShown, bool *pbCancel)
{
    const QString strText = BoundedShownText(strShown);
    PROMPT_ANSWER_S stAnswer;
    if (AskResponder({PROMPT_YES_NO_CANCEL, strText, QString(), QString(), nullptr}, stAnswer)) {
        if (stAnswer.nCode < 0 && pbCancel != nullptr)
            *pbCancel = true;
        return stAnswer.nCode == 1;
    }
    // The No button carries the Cancel caption: as the only button of the
    // no-role it is also what Escape and the close button choose.
    QMessageBox objBox(AskingWindow());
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
const char *const NEAR_TOAST_NAME = "nearToast";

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

void ShowToastNear(const QWidget *pFrom, const QString &strText)
{
    const QWidget *pTop = pFrom != nullptr ? pFrom->window() : nullptr;
    const QGraphicsProxyWidget *pProxy = pTop != nullptr ? pTop->graphicsProxyWidget() : nullptr;
    const QGraphicsScene *pScene = pProxy != nullptr ? pProxy->scene() : nullptr;
    QGraphicsView *pView = nullptr;
    if (pScene != nullptr) {
        for (QGraphicsView *pCandidate : pScene->views()) {
            if (pView == nullptr || pCandidate->isVisible())
                pView = pCandidate;
        }
    }
    if (pView == nullptr) {
        ShowToastOver(pFrom, strText);
        return;
    }
    // The item the widget stands in (a node) when there is one.
    const QGraphicsItem *pItem = pProxy->parentItem() != nullptr ? pProxy->parentItem() : pProxy;
    const QRect objInView = pView->mapFromScene(pItem->sceneBoundingRect()).boundingRect();
    auto *pToast = pView->findChild<CSnackbar *>(QLatin1String(NEAR_TOAST_NAME), Qt::FindDirectChildrenOnly);
    if (pToast == nullptr) {
        pToast = new CSnackbar;
        pToast->setObjectName(QLatin1String(NEAR_TOAST_NAME));
        pToast->setParent(pView);
        pToast->setClickToDismissMode(true);
        pToast->setFont(pView->window()->font());
    }
    pToast->addMessage(strText, objInView.translated(pView->viewport()->pos()));
}

void ShowNotice(const QString &strText)
{
    ShowToast(strText);
    if (!ArePromptsUnattended())
        return;
    const QByteArray objLine = BoundedShownText(strText).replace(QLatin1Char('\n'), QLatin1Char(' ')).toLocal8Bit() + '\n';
    std::fwrite(objLine.constData(), 1, size_t(objLine.size()), stderr);
    std::fflush(stderr);
}

void ShowToast(const QString &strText)
{
    if (g_pSnackbar.isNull()) {
        qDebug() << "Toast without snackbar:" << strText;
        return;
    }
    // The toast stands in the main window's title band. A dialog or window
    // the user works in may cover that band: the notice goes over it.
    QWidget *pActive = AskingWindow();
    if (pActive != nullptr && pActive != g_pSnackbar->window() && g_pSnackbar->window()->isVisible()) {
        CreateWindowToast(pActive);
        WindowToast(pActive)->addMessage(strText);
        return;
    }
    g_pSnackbar->addMessage(strText);
}
