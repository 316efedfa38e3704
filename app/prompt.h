#pragma once

// The one way a modal question reaches the user: message boxes, modal
// dialogs and the file and folder dialogs all pass through here, so a test
// (or a run without anyone at the screen) can answer them in place of a
// person. Without a responder each call shows the real thing, unless the
// prompts are unattended (below). GUI thread only.

#include "app/lastfolder.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;

enum PROMPT_KIND_EN {
    PROMPT_MSG_BOX = 0,     // critical box with OK
    PROMPT_YES_NO,          // answer 1 for yes, 0 for no
    PROMPT_YES_NO_CANCEL,   // answer 1 yes, 0 no, -1 cancel
    PROMPT_DIALOG,          // a modal dialog; answer is its exec() code
    PROMPT_OPEN_FILE,       // answer text is the chosen path, empty for cancel
    PROMPT_SAVE_FILE,
    PROMPT_OPEN_FOLDER,
};

struct PROMPT_REQUEST_S
{
    PROMPT_KIND_EN enKind = PROMPT_MSG_BOX;
    QString strText;        // box text, or file dialog caption
    QString strInfo;        // informative text, or file dialog start folder
    QString strFilter;      // file dialogs
    QDialog *pDialog = nullptr;
};

struct PROMPT_ANSWER_S
{
    int nCode = 0;
    QString strPath;
};

// A responder answers in place of the user and returns true; returning
// false lets the real box or dialog show. With pDialog set, the responder
// may show the dialog, work its widgets and click its buttons; its answer
// code is then what exec() would have returned.
using PromptResponder = std::function<bool(const PROMPT_REQUEST_S &, PROMPT_ANSWER_S &)>;

// Installs the responder (an empty function removes it); returns the one before.
// A seam with a real default (the boxes and dialogs themselves): the program
// installs nothing here, tests do.
PromptResponder SetPromptResponder(PromptResponder fnResponder);

// Runs a modal dialog: dlg.exec(), unless a responder answers for it.
int ExecDialog(QDialog *pDialog);

// The file dialogs: the chosen path, or empty when cancelled.
QString PromptOpenFile(QWidget *pParent, const QString &strCaption, const QString &strDir,
                       const QString &strFilter);
QString PromptSaveFile(QWidget *pParent, const QString &strCaption, const QString &strDir,
                       const QString &strFilter);
QString PromptFolder(QWidget *pParent, const QString &strCaption, const QString &strDir);
// The same for a kind of file: the dialog starts in the folder a file of
// that kind was last chosen in (StartPathFor: strDir's file name kept,
// strDir itself before any choice), and the path chosen becomes that
// kind's last folder.
QString PromptOpenFile(QWidget *pParent, const QString &strCaption, FILE_KIND_EN enKind, const QString &strDir,
                       const QString &strFilter);
QString PromptSaveFile(QWidget *pParent, const QString &strCaption, FILE_KIND_EN enKind, const QString &strDir,
                       const QString &strFilter);
QString PromptFolder(QWidget *pParent, const QString &strCaption, FILE_KIND_EN enKind, const QString &strDir);

// The answer of a prompt nobody is there to answer: OK, no, cancel, a
// rejected dialog, no path; nothing the user did not confirm.
PROMPT_ANSWER_S SafePromptAnswer(PROMPT_KIND_EN enKind);

// Unattended prompts: nobody is at the screen (a run without a display) or
// the program is ending on a signal. Every prompt then gets its safe answer
// at once, and its text goes to stderr and the log; a prompt that is open
// when this is turned on gives the safe answer as it closes. The program
// turns it on; tests answer through their responder instead.
void SetPromptsUnattended(bool bOn);
bool ArePromptsUnattended();

// Used by the message boxes: true when a responder answered, or the prompts
// are unattended, with the answer.
bool AskResponder(const PROMPT_REQUEST_S &stRequest, PROMPT_ANSWER_S &stAnswer);
