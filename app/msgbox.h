#pragma once

// The program-wide ways of putting a text in front of the user: modal boxes
// for failures and questions, and the toast (GUI thread only). Each shows at
// most MAX_SHOWN_TEXT_CHARS characters of a text (app/outsidetext.h), and
// how long the whole was: a name or value of megabytes from a file or a
// peer neither stalls the window nor fills the screen.

#include <QPointer>
#include <QString>

class CSnackbar;
class QWidget;

// A critical box with the text and one OK button; returns once it is closed.
void ShowMsgBox(const QString &strText);

// A yes/no question, kept on top; the informative text is shown under the
// question when not empty. True only when the user chose YES: NO, Escape
// and closing the box all answer false.
bool AskYesNo(const QString &strText, const QString &strInfo = QString());

// A YES / NO / Cancel question, kept on top. True for YES. Cancel, Escape and
// closing the box answer false and set *pbCancel; NO answers false and leaves
// *pbCancel alone, so callers clear the flag before asking.
bool AskYesNoCancel(const QString &strText, bool *pbCancel);

// The one toast of the process. It belongs to the widget given to
// CreateSnackbar and goes with it; the pointer then reads null.
extern QPointer<CSnackbar> g_pSnackbar;

// Creates the toast over pParent (the main window's title widget, once),
// dismissed by a click and drawn in the parent's font.
void CreateSnackbar(QWidget *pParent);

// Queues a notice on the toast and returns at once. Before CreateSnackbar,
// or after its parent is gone, the notice goes to the log instead.
void ShowToast(const QString &strText);

// A notice that must reach whoever runs the program, also without a
// display: the toast, and while nobody is at the screen (the prompts are
// unattended) one line on stderr as well.
void ShowNotice(const QString &strText);

// A toast of a window of its own (a tool window that may stand over the
// main window's title band, hiding its toast). Made once per window.
void CreateWindowToast(QWidget *pWindow);
// Queues the notice on the toast of pFrom's window, or of the nearest window
// under it that has one; without any, the program's toast (ShowToast).
void ShowToastOver(const QWidget *pFrom, const QString &strText);
// Queues the notice by the widget it is about. A widget drawn in a graphics
// scene (a flow node's) has its notice by its item in the scene's view; any
// other goes as ShowToastOver.
void ShowToastNear(const QWidget *pFrom, const QString &strText);
