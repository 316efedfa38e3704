/*
 * Installs a responder for the program's prompts and answers each from a list of steps, matched by
 * kind. Every prompt is recorded before a step is looked for, so unexpected ones show up in the
 * record too.
 */
#include "support/gui/scriptedprompts.h"

#include <QDialog>

ScriptedPrompts::ScriptedPrompts()
{
    // The lambda holds this object's address, so it must not outlive the object; the destructor
    // puts the previous responder back. Nested scopes must therefore end in reverse order.
    m_fnPrevious = SetPromptResponder(
        [this](const PROMPT_REQUEST_S &stRequest, PROMPT_ANSWER_S &stAnswer) {
            return respond(stRequest, stAnswer);
        });
}

ScriptedPrompts::~ScriptedPrompts()
{
    SetPromptResponder(m_fnPrevious);
}

ScriptedPrompts &ScriptedPrompts::answer(PROMPT_KIND_EN enKind, int nCode, const QString &strPath)
{
    m_objSteps.append({enKind, nCode, strPath, {}});
    return *this;
}

ScriptedPrompts &ScriptedPrompts::onDialog(DialogAction fnAction)
{
    // Rejected is the answer only when the request carries no dialog to act on.
    m_objSteps.append({PROMPT_DIALOG, QDialog::Rejected, QString(), std::move(fnAction)});
    return *this;
}

QStringList ScriptedPrompts::boxTexts() const
{
    QStringList objTexts;
    for (const Seen &stSeen : m_objSeen) {
        if (stSeen.enKind == PROMPT_MSG_BOX || stSeen.enKind == PROMPT_YES_NO
            || stSeen.enKind == PROMPT_YES_NO_CANCEL)
            objTexts << stSeen.strText;
    }
    return objTexts;
}

bool ScriptedPrompts::respond(const PROMPT_REQUEST_S &stRequest, PROMPT_ANSWER_S &stAnswer)
{
    const QString strClass = stRequest.pDialog != nullptr
        ? QString::fromLatin1(stRequest.pDialog->metaObject()->className()) : QString();
    m_objSeen.append({stRequest.enKind, stRequest.strText, stRequest.strInfo, strClass});

    // The first step of the same kind wins, and steps of other kinds keep their place: with a
    // yes/no step queued before a dialog step, a dialog prompt takes the second.
    int nIndex = -1;
    for (int i = 0; i < m_objSteps.size(); ++i) {
        if (m_objSteps[i].enKind == stRequest.enKind) {
            nIndex = i;
            break;
        }
    }
    if (nIndex < 0) {
        ++m_nUnexpected;
        stAnswer = SafePromptAnswer(stRequest.enKind);
        return true;
    }
    // Taken off the list before the action runs, so a prompt raised inside the action cannot use
    // this step again.
    const Step stStep = m_objSteps.takeAt(nIndex);
    stAnswer.nCode = stStep.nCode;
    stAnswer.strPath = stStep.strPath;
    if (stStep.fnAction && stRequest.pDialog != nullptr) {
        stRequest.pDialog->setResult(QDialog::Rejected);
        stAnswer.nCode = stStep.fnAction(stRequest.pDialog);
    }
    return true;
}
