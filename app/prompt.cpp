/*
 * Offers each prompt to AskResponder as a request first, and opens a real Qt dialog only when that
 * returns false. Two pieces of process-wide state decide the outcome, the installed responder and
 * the unattended flag, and the responder is asked before the flag counts. The flag can change
 * while a dialog is open, because a modal dialog runs its own event loop, so the functions here
 * read it again once the dialog has returned. The overloads that take a file kind wrap the plain
 * ones: they work out the start path before the prompt and remember the folder after it.
 */
#include "app/prompt.h"

#include <QDebug>
#include <QDialog>
#include <QFileDialog>

#include <cstdio>

namespace {

bool s_bUnattended = false;

// The function-local static is built at first use, so a responder can be installed at any point of
// start-up; the reference lets SetPromptResponder replace it in place.
PromptResponder &Responder()
{
    static PromptResponder s_fnResponder;
    return s_fnResponder;
}

// One line for stderr and the log: what the prompt asked and what it got.
QString UnattendedLine(const PROMPT_REQUEST_S &stRequest)
{
    QString strAsked = stRequest.strText;
    // The comparison relies on the order of PROMPT_KIND_EN, where the three box kinds come first.
    // For file dialogs strInfo is the start folder, which stays out of the line.
    if (stRequest.enKind <= PROMPT_YES_NO_CANCEL && !stRequest.strInfo.isEmpty())
        strAsked += QLatin1Char(' ') + stRequest.strInfo;
    switch (stRequest.enKind) {
    case PROMPT_MSG_BOX:
        return QStringLiteral("Message: ") + strAsked;
    case PROMPT_YES_NO:
        return QStringLiteral("Question: %1 -> No").arg(strAsked);
    case PROMPT_YES_NO_CANCEL:
        return QStringLiteral("Question: %1 -> Cancel").arg(strAsked);
    case PROMPT_DIALOG:
        return QStringLiteral("Dialog: %1 -> Rejected").arg(strAsked);
    default:
        return QStringLiteral("File dialog: %1 -> none").arg(strAsked);
    }
}

void ReportUnattended(const PROMPT_REQUEST_S &stRequest)
{
    const QString strLine = UnattendedLine(stRequest);
    std::fprintf(stderr, "%s\n", strLine.toLocal8Bit().constData());
    std::fflush(stderr);
    // Without noquote() the log would show the text in quotes, with its special characters
    // escaped.
    qWarning().noquote() << strLine;
}

} // namespace

PROMPT_ANSWER_S SafePromptAnswer(PROMPT_KIND_EN enKind)
{
    PROMPT_ANSWER_S stAnswer;
    // Zero already means OK for a message box, no for a yes/no question and QDialog::Rejected for
    // a dialog. Only the three-way question needs -1, since 0 would be a definite no there. The
    // path stays empty, which reads as cancelled.
    stAnswer.nCode = enKind == PROMPT_YES_NO_CANCEL ? -1 : 0;
    return stAnswer;
}

void SetPromptsUnattended(bool bOn)
{
    s_bUnattended = bOn;
}

bool ArePromptsUnattended()
{
    return s_bUnattended;
}

PromptResponder SetPromptResponder(PromptResponder fnResponder)
{
    PromptResponder fnOld = Responder();
    Responder() = std::move(fnResponder);
    return fnOld;
}

bool AskResponder(const PROMPT_REQUEST_S &stRequest, PROMPT_ANSWER_S &stAnswer)
{
    // A copy: the responder may install another one while it answers.
    const PromptResponder fnResponder = Responder();
    // A responder that declines while the prompts are unattended does not bring up the real
    // dialog: the safe answer below replaces whatever it left in stAnswer.
    if (fnResponder && fnResponder(stRequest, stAnswer))
        return true;
    if (!s_bUnattended)
        return false;
    ReportUnattended(stRequest);
    stAnswer = SafePromptAnswer(stRequest.enKind);
    return true;
}

int ExecDialog(QDialog *pDialog)
{
    // A null dialog counts as rejected and the responder never hears of it.
    if (pDialog == nullptr)
        return QDialog::Rejected;
    PROMPT_REQUEST_S stRequest;
    stRequest.enKind = PROMPT_DIALOG;
    stRequest.strText = pDialog->windowTitle();
    stRequest.pDialog = pDialog;
    PROMPT_ANSWER_S stAnswer;
    if (AskResponder(stRequest, stAnswer))
        return stAnswer.nCode;
    const int nCode = pDialog->exec();
    // Ended by a quit signal while it was open: closed, and nothing taken from it.
    if (ArePromptsUnattended()) {
        pDialog->hide();
        return QDialog::Rejected;
    }
    return nCode;
}

namespace {

// True means strPath holds the final answer, which may be empty for a cancel. False leaves strPath
// untouched, and the caller then has to open the real dialog.
bool AskPath(PROMPT_KIND_EN enKind, const QString &strCaption, const QString &strDir,
             const QString &strFilter, QString &strPath)
{
    PROMPT_REQUEST_S stRequest;
    stRequest.enKind = enKind;
    stRequest.strText = strCaption;
    stRequest.strInfo = strDir;
    stRequest.strFilter = strFilter;
    PROMPT_ANSWER_S stAnswer;
    if (!AskResponder(stRequest, stAnswer))
        return false;
    strPath = stAnswer.strPath;
    return true;
}

// A chosen path is where the next dialog of its kind starts.
QString KeptForKind(FILE_KIND_EN enKind, const QString &strChosen)
{
    // An empty path is a cancelled or unattended prompt; the kind's last folder then stays as it
    // was.
    if (!strChosen.isEmpty())
        SetLastFolder(enKind, strChosen);
    return strChosen;
}

} // namespace

QString PromptOpenFile(QWidget *pParent, const QString &strCaption, const QString &strDir,
                       const QString &strFilter)
{
    QString strPath;
    if (AskPath(PROMPT_OPEN_FILE, strCaption, strDir, strFilter, strPath))
        return strPath;
    const QString strChosen = QFileDialog::getOpenFileName(pParent, strCaption, strDir, strFilter);
    // The flag is read after the dialog has closed, so a path picked in it is dropped if the
    // prompts became unattended meanwhile.
    return ArePromptsUnattended() ? QString() : strChosen;
}

QString PromptSaveFile(QWidget *pParent, const QString &strCaption, const QString &strDir,
                       const QString &strFilter)
{
    QString strPath;
    if (AskPath(PROMPT_SAVE_FILE, strCaption, strDir, strFilter, strPath))
        return strPath;
    const QString strChosen = QFileDialog::getSaveFileName(pParent, strCaption, strDir, strFilter);
    return ArePromptsUnattended() ? QString() : strChosen;
}

QString PromptFolder(QWidget *pParent, const QString &strCaption, const QString &strDir)
{
    QString strPath;
    if (AskPath(PROMPT_OPEN_FOLDER, strCaption, strDir, QString(), strPath))
        return strPath;
    const QString strChosen = QFileDialog::getExistingDirectory(pParent, strCaption, strDir);
    return ArePromptsUnattended() ? QString() : strChosen;
}

QString PromptOpenFile(QWidget *pParent, const QString &strCaption, FILE_KIND_EN enKind, const QString &strDir,
                       const QString &strFilter)
{
    // A path given by a responder comes back the same way as one picked by hand, so it too becomes
    // the kind's last folder.
    return KeptForKind(enKind, PromptOpenFile(pParent, strCaption, StartPathFor(enKind, strDir), strFilter));
}

QString PromptSaveFile(QWidget *pParent, const QString &strCaption, FILE_KIND_EN enKind, const QString &strDir,
                       const QString &strFilter)
{
    return KeptForKind(enKind, PromptSaveFile(pParent, strCaption, StartPathFor(enKind, strDir), strFilter));
}

QString PromptFolder(QWidget *pParent, const QString &strCaption, FILE_KIND_EN enKind, const QString &strDir)
{
    return KeptForKind(enKind, PromptFolder(pParent, strCaption, StartPathFor(enKind, strDir)));
}
