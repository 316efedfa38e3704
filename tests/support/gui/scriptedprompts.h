#pragma once

// Answers the program's modal prompts (message boxes, dialogs, file
// dialogs) from a script, for the life of a scope, and records every prompt
// it saw. A prompt nobody scripted is answered with its safe default
// (no / cancel / rejected / no path) and counted as unexpected, so a test
// never hangs on a box and still sees it.

#include "app/prompt.h"

#include <QList>
#include <QString>
#include <functional>

class ScriptedPrompts
{
public:
    struct Seen
    {
        PROMPT_KIND_EN enKind;
        QString strText;
        QString strInfo;
        QString strDialogClass;
    };
    // Works the dialog as a user would (fill fields, click a button); the
    // answer is then the dialog's result() unless the step gives a code.
    using DialogAction = std::function<int(QDialog *)>;

    ScriptedPrompts();
    ~ScriptedPrompts();
    ScriptedPrompts(const ScriptedPrompts &) = delete;
    ScriptedPrompts &operator=(const ScriptedPrompts &) = delete;

    // Queues the answer for the next prompt of that kind.
    ScriptedPrompts &answer(PROMPT_KIND_EN enKind, int nCode, const QString &strPath = QString());
    ScriptedPrompts &answerYes() { return answer(PROMPT_YES_NO, 1); }
    ScriptedPrompts &answerNo() { return answer(PROMPT_YES_NO, 0); }
    ScriptedPrompts &answerPath(PROMPT_KIND_EN enKind, const QString &strPath) { return answer(enKind, 0, strPath); }
    ScriptedPrompts &onDialog(DialogAction fnAction);

    const QList<Seen> &seen() const { return m_objSeen; }
    int unexpected() const { return m_nUnexpected; }
    // Texts of the message boxes seen (all three kinds), in order.
    QStringList boxTexts() const;
    int pending() const { return m_objSteps.size(); }

private:
    struct Step
    {
        PROMPT_KIND_EN enKind;
        int nCode;
        QString strPath;
        DialogAction fnAction;
    };
    bool respond(const PROMPT_REQUEST_S &stRequest, PROMPT_ANSWER_S &stAnswer);

    QList<Step> m_objSteps;
    QList<Seen> m_objSeen;
    int m_nUnexpected = 0;
    PromptResponder m_fnPrevious;
};
