#include "app/prompt.h"

#include <QDialog>
#include <QFileDialog>

namespace {

PromptResponder &Responder()
{
    static PromptResponder s_fnResponder;
    return s_fnResponder;
}

} // namespace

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
    return fnResponder && fnResponder(stRequest, stAnswer);
}

int ExecDialog(QDialog *pDialog)
{
    if (pDialog == nullptr)
        return QDialog::Rejected;
    PROMPT_REQUEST_S stRequest;
    stRequest.enKind = PROMPT_DIALOG;
    stRequest.strText = pDialog->windowTitle();
    stRequest.pDialog = pDialog;
    PROMPT_ANSWER_S stAnswer;
    if (AskResponder(stRequest, stAnswer))
        return stAnswer.nCode;
    return pDialog->exec();
}

namespace {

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

} // namespace

QString PromptOpenFile(QWidget *pParent, const QString &strCaption, const QString &strDir,
                       const QString &strFilter)
{
    QString strPath;
    if (AskPath(PROMPT_OPEN_FILE, strCaption, strDir, strFilter, strPath))
        return strPath;
    return QFileDialog::getOpenFileName(pParent, strCaption, strDir, strFilter);
}

QString PromptSaveFile(QWidget *pParent, const QString &strCaption, const QString &strDir,
                       const QString &strFilter)
{
    QString strPath;
    if (AskPath(PROMPT_SAVE_FILE, strCaption, strDir, strFilter, strPath))
        return strPath;
    return QFileDialog::getSaveFileName(pParent, strCaption, strDir, strFilter);
}

QString PromptFolder(QWidget *pParent, const QString &strCaption, const QString &strDir)
{
    QString strPath;
    if (AskPath(PROMPT_OPEN_FOLDER, strCaption, strDir, QString(), strPath))
        return strPath;
    return QFileDialog::getExistingDirectory(pParent, strCaption, strDir);
}
